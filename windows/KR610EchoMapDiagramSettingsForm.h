#pragma once
// The KR610 echo window's diagram settings: one more page for the colour in
// which the echo map's negative-polarity samples are drawn.
#include "windows/EchoMapDiagramSettingsForm.h"

class TKR610EchoMapDiagramSettingsForm : public TEchoMapDiagramSettingsForm {
    Q_OBJECT
public:
    explicit TKR610EchoMapDiagramSettingsForm(QWidget* owner = nullptr);

    TColor PolarityColor() const;
    void SetPolarityColor(TColor value);

    bool SaveAdditionalSettingsToIniFile(TIniFile* ini, const QString& section) override;
    bool LoadAdditionalSettingsFromIniFile(const TIniFile* ini, const QString& section) override;

    TColorComboBoxView* PolarityColorColorComboBox = nullptr;
};
