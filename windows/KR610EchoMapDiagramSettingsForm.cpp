/*
 * Adds a page with one colour choice to the echo map diagram settings and carries that colour to
 * and from the ini file along with the base class's settings.
 */
#include "windows/KR610EchoMapDiagramSettingsForm.h"

#include "core/IniFile.h"
#include "windows/ColorComboBoxView.h"

#include <QFormLayout>
#include <QGroupBox>

namespace {
// The spelling is part of the file format: another key would no longer find colours already saved.
const QString kPolarityColorKey = QStringLiteral("PolartyColor");
}

TKR610EchoMapDiagramSettingsForm::TKR610EchoMapDiagramSettingsForm(QWidget* owner)
    : TEchoMapDiagramSettingsForm(owner)
{
    setObjectName(QStringLiteral("KR610EchoMapDiagramSettingsForm"));
    auto* group = new QGroupBox(tr("Colour"));
    auto* form = new QFormLayout(group);
    PolarityColorColorComboBox = new TColorComboBoxView(group);
    PolarityColorColorComboBox->SetColor(TColors::clRed);
    // Hooked up after the default is set, so the default cannot mark the settings as changed.
    PolarityColorColorComboBox->OnChange = [this] { SetSettingsChangedOn(); };
    form->addRow(tr("Colour:"), PolarityColorColorComboBox);
    AddPage(tr("Polarity Color settings"), nullptr, tr("Polarity Color settings"), group);
}

TColor TKR610EchoMapDiagramSettingsForm::PolarityColor() const
{
    return PolarityColorColorComboBox->Color();
}

void TKR610EchoMapDiagramSettingsForm::SetPolarityColor(TColor value)
{
    PolarityColorColorComboBox->SetColor(value);
}

bool TKR610EchoMapDiagramSettingsForm::SaveAdditionalSettingsToIniFile(TIniFile* ini, const QString& section)
{
    // If the base class fails, the colour is not written either.
    if (!TEchoMapDiagramSettingsForm::SaveAdditionalSettingsToIniFile(ini, section))
        return false;
    TDiagramSettingsIni::WriteColor(*ini, section, kPolarityColorKey, PolarityColor());
    return true;
}

bool TKR610EchoMapDiagramSettingsForm::LoadAdditionalSettingsFromIniFile(const TIniFile* ini, const QString& section)
{
    // Without an ini, or when no colour comes back, the present one stays; the base class loads in
    // either case and decides the result.
    if (ini)
        if (const auto color = TDiagramSettingsIni::Color(*ini, section, kPolarityColorKey, TColors::clRed))
            SetPolarityColor(*color);
    return TEchoMapDiagramSettingsForm::LoadAdditionalSettingsFromIniFile(ini, section);
}
