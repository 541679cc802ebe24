#include "windows/EchoMapDiagramSettingsForm.h"

#include "core/IniFile.h"
#include "windows/ColorComboBoxView.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTreeWidget>

TEchoMapDiagramSettingsForm::TEchoMapDiagramSettingsForm(QWidget* owner) : TGenDiagramSettingsForm(owner)
{
    setObjectName(QStringLiteral("EchoMapDiagramSettingsForm"));
    SelectedEchoFormatSettings_GroupBox = new QGroupBox(tr("Format"));
    auto* form = new QFormLayout(SelectedEchoFormatSettings_GroupBox);
    SelectedEchoColor_ColorComboBox = new TColorComboBoxView(SelectedEchoFormatSettings_GroupBox);
    SelectedEchoColor_ColorComboBox->SetColor(TColors::clRed);
    SelectedEchoColor_ColorComboBox->OnChange = [this] { SetSettingsChangedOn(); };
    form->addRow(tr("Colour:"), SelectedEchoColor_ColorComboBox);
    DiagramSettings_SelectedEchoSettings = AddPage(tr("Diagram - Selected Echo Settings"), nullptr,
                                                   tr("Selected Echo"), SelectedEchoFormatSettings_GroupBox,
                                                   &FSelectedEchoItem);
    DiagramSettingsTreeView->setCurrentItem(FSelectedEchoItem);
    SetSelectedItemOn(true);
}

void TEchoMapDiagramSettingsForm::SelectedEchoColorFromChart()
{
    if (!Chart())
        return;
    if (const TDiagramSeries* selected = Chart()->SeriesByTag(kSelectedEchoSeriesTag)) {
        SelectedEchoColor_ColorComboBox->SetColor(selected->Color);
        ClearSettingsChanged();
    }
}

void TEchoMapDiagramSettingsForm::ApplySettingsToChart()
{
    if (SettingsChanged() && Chart()) {
        if (TDiagramSeries* selected = Chart()->SeriesByTag(kSelectedEchoSeriesTag)) {
            selected->Color = SelectedEchoColor_ColorComboBox->Color();
            SetSelectedItemColor(selected->Color);
        }
    }
    TGenDiagramSettingsForm::ApplySettingsToChart();
}

void TEchoMapDiagramSettingsForm::RebuildFromChart()
{
    SelectedEchoColorFromChart();
    TGenDiagramSettingsForm::RebuildFromChart();
}

void TEchoMapDiagramSettingsForm::RefreshControlsFromChart()
{
    SelectedEchoColorFromChart();
    TGenDiagramSettingsForm::RefreshControlsFromChart();
}

bool TEchoMapDiagramSettingsForm::LoadAdditionalSettingsFromIniFile(const TIniFile* ini, const QString& section)
{
    // The selected echo has no series section of its own: its stored colour
    // comes back through the selected-item colour.
    if (ini && Chart() && TDiagramSettingsIni::HasSelectedItemColor(*ini, section) &&
        SelectedItemColor() != TColors::clNone)
        if (TDiagramSeries* selected = Chart()->SeriesByTag(kSelectedEchoSeriesTag))
            selected->Color = SelectedItemColor();
    return TGenDiagramSettingsForm::LoadAdditionalSettingsFromIniFile(ini, section);
}
