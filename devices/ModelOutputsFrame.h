#pragma once
// The current and relay outputs of the model programming windows: 4 and
// 20 mA assignment (P10, P11), fix current (P8), the current generator's
// modes (P12 digits), relay mode and function (P13 digits), EN and DEN
// (P14, P15), delay (P16) and, on the P350 family, the pulse constant (P17)
// with its unit. A picture shows how the relay follows the level.
// TOutputsFrameP350 chooses the picture by the boxes' positions,
// TOutputsFrameKR610 by their values.
#include <QFrame>

class QGroupBox;
class QLabel;
class TMyPHComboBoxForDTM;
class TMyPHSpinEditForDTM;
class TParameterHolderV3;

class TModelOutputsFrame : public QFrame {
    Q_OBJECT

public:
    void SetParameterHolder(TParameterHolderV3* holder);
    bool RelayBoxVisible() const;
    void SetRelayBoxVisible(bool visible);
    // The picture now shown; empty when the image is cleared.
    QString RelayPictureName() const { return FRelayPicture; }

    QGroupBox* CurrentOutputGroup = nullptr;
    TMyPHSpinEditForDTM* Assignment20mAValue = nullptr;
    TMyPHSpinEditForDTM* Assignment4mAValue = nullptr;
    TMyPHSpinEditForDTM* FixOutputCurrent = nullptr;
    TMyPHComboBoxForDTM* ErrorIndicationByCurrentOutput = nullptr;
    TMyPHComboBoxForDTM* CurrentGeneratorMode = nullptr;
    TMyPHComboBoxForDTM* RecoveryMode = nullptr; // P350 family only
    QGroupBox* ReleSettingsGroupBox = nullptr;
    TMyPHComboBoxForDTM* RelayModeValue = nullptr;
    TMyPHComboBoxForDTM* RelayFunctionValue = nullptr;
    TMyPHComboBoxForDTM* RelayInvertedValue = nullptr; // KR610 only
    QLabel* RelayDiagramImage = nullptr;
    TMyPHSpinEditForDTM* RelayParamValueEn = nullptr;
    TMyPHSpinEditForDTM* RelayParamValueDen = nullptr;
    TMyPHSpinEditForDTM* RelayDelayTimeValue = nullptr;
    TMyPHSpinEditForDTM* RelayPulseFactorValue = nullptr; // P350 family only
    TMyPHComboBoxForDTM* RelayPulseFactorUnits = nullptr; // P350 family only

protected:
    explicit TModelOutputsFrame(QWidget* parent, bool p350Family);
    void RefreshRelayPicture();
    virtual QString RelayPictureFor(bool enAboveDen) const = 0;

private:
    QString FRelayPicture;
};

class TOutputsFrameP350 : public TModelOutputsFrame {
    Q_OBJECT

public:
    explicit TOutputsFrameP350(QWidget* parent = nullptr);

protected:
    QString RelayPictureFor(bool enAboveDen) const override;
};

class TOutputsFrameKR610 : public TModelOutputsFrame {
    Q_OBJECT

public:
    explicit TOutputsFrameKR610(QWidget* parent = nullptr);

protected:
    QString RelayPictureFor(bool enAboveDen) const override;
};
