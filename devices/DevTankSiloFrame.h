#pragma once
// TDevTankSiloFrame: the tank and silo shape page part of the KR610 window:
// shape and bottom (P40 digits A and B) with their picture, the five
// dimensions P41 to P45, and the notice shown while the device calculates
// from its VMT table (P40 digit D). TP350DevTankSiloFrame is the P350
// family's variant with its own shape numbering and calculation-mode box.
#include <QFrame>

#include <array>

class QGroupBox;
class QLabel;
class TMyPHCheckBox;
class TMyPHComboBoxForDTM;
class TMyPHSpinEditForDTM;
class TParameterHolderV3;

class TDevTankSiloFrame : public QFrame {
    Q_OBJECT

public:
    explicit TDevTankSiloFrame(QWidget* parent = nullptr);
    ~TDevTankSiloFrame() override;

    virtual void SetParameterHolder(TParameterHolderV3* holder);
    bool MsgLabelVisible() const { return FMsgLabelVisible; }
    void SetMsgLabelVisible(bool visible);
    // The picture now shown; empty when the image is cleared.
    QString TankPictureName() const { return FTankPicture; }

    QGroupBox* ShapeGroup = nullptr;
    TMyPHComboBoxForDTM* TartalyAlakzat = nullptr;
    TMyPHComboBoxForDTM* TartalyAlakzatBValue = nullptr;
    QGroupBox* DiagramGroup = nullptr;
    QLabel* TartalyAlakzatImage = nullptr;
    QGroupBox* DimensionsGroup = nullptr;
    std::array<TMyPHSpinEditForDTM*, 5> TartalyDimenzioP41_P45 {};
    QGroupBox* Top0MsgGroupBox = nullptr;
    // Hidden: checked while P40 digit D says the device calculates from its table.
    TMyPHCheckBox* VMTOnStateCheckBox = nullptr;

protected:
    TDevTankSiloFrame(QWidget* parent, bool p350Family);
    void RefreshTankPicture();
    void RefreshMsgGroup();

    const bool FP350Family;
    TParameterHolderV3* FHolder = nullptr;

private:
    bool FMsgLabelVisible = true;
    QString FTankPicture;
};

class TP350DevTankSiloFrame : public TDevTankSiloFrame {
    Q_OBJECT

public:
    explicit TP350DevTankSiloFrame(QWidget* parent = nullptr);
    void SetParameterHolder(TParameterHolderV3* holder) override;

    TMyPHComboBoxForDTM* CalculationModeVMTOnOff = nullptr;
};
