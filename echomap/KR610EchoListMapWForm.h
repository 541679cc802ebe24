#pragma once
// The KR610's echo diagram window: the P350 window with the interface
// threshold line (series 6), the echo map's negative-polarity samples in a
// colour of their own, every echo-list item drawn, and the gain-stage note.
#include "echomap/P350EchoListMapWForm.h"

class QCheckBox;

class TKR610EchoListMapWForm : public TP350EchoListMapWForm {
    Q_OBJECT
public:
    explicit TKR610EchoListMapWForm(QWidget* parent = nullptr, const QString& settingsFileName = QString());

    static constexpr int kInterfaceThresholdSeries = 6;
    // The settings dialog's colour, red when there is no dialog.
    QColor GetPolarityColor() const;
    int PolaritySampleCount() const;

    QCheckBox* ShowNegSignalCheckBox = nullptr;

protected:
    TGenDiagramSettingsForm* CreateDiagramSettingsForm() override;
    void DrawEchoMapSamples() override;
    bool DrawEchoListItemOfInvalidValue() const override { return true; }
    bool HasInterfaceThreshold() const override { return true; }
    TZorEchoModel EchoModel() const override { return TZorEchoModel::KR610; }
    void DrawThresholdLine() override;
    void DrawInfoParamMarkers() override;

private:
    void DrawInterfaceThresholdLine();

    QCPGraph* FInterfaceSeries = nullptr;
    QCPGraph* FPolaritySamples = nullptr;
};
