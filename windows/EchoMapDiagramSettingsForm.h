#pragma once
// The diagram settings of the echo chart windows: the chart look editor with a
// page for the colour of the selected echo (the series tagged
// kSelectedEchoSeriesTag), kept in the file as the selected-item colour.
#include "windows/GenDiagramSettingsForm.h"

class QGroupBox;

class TEchoMapDiagramSettingsForm : public TGenDiagramSettingsForm {
    Q_OBJECT
public:
    explicit TEchoMapDiagramSettingsForm(QWidget* owner = nullptr);

    void ApplySettingsToChart() override;
    void RebuildFromChart() override;
    void RefreshControlsFromChart() override;
    bool LoadAdditionalSettingsFromIniFile(const TIniFile* ini, const QString& section) override;

    QWidget* DiagramSettings_SelectedEchoSettings = nullptr;
    QGroupBox* SelectedEchoFormatSettings_GroupBox = nullptr;
    TColorComboBoxView* SelectedEchoColor_ColorComboBox = nullptr;

private:
    void SelectedEchoColorFromChart();

    QTreeWidgetItem* FSelectedEchoItem = nullptr;
};
