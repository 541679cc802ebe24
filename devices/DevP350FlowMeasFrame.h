#pragma once
// TDevP350FlowMeasFrame: open-channel flow measurement of the P350 family:
// the Parshall flume choice with its picture, the distance of the Q=0 level
// (P46) and the flume's P41 and P42.
#include <QFrame>

class QGroupBox;
class QLabel;
class TMyPHComboBoxForDTM;
class TMyPHSpinEditForDTM;
class TParameterHolderV3;

class TDevP350FlowMeasFrame : public QFrame {
    Q_OBJECT

public:
    explicit TDevP350FlowMeasFrame(QWidget* parent = nullptr);

    void SetParameterHolder(TParameterHolderV3* holder);
    // The picture now shown; empty when the image is cleared.
    QString FlumePictureName() const { return FFlumePicture; }

    TMyPHComboBoxForDTM* ParshallCsatorna = nullptr;
    TMyPHSpinEditForDTM* DistanceBetweenTransducerfaceandLevel = nullptr;
    TMyPHSpinEditForDTM* P41SpinEdit = nullptr;
    TMyPHSpinEditForDTM* P42SpinEdit = nullptr;
    QLabel* ParshaFlumeImage = nullptr;

private:
    void RefreshFlumePicture();

    QString FFlumePicture;
};
