/*
 * Guards changes to the file settings and copies them from one object to another. A default type
 * is stored only when the matching support test accepts it; a refused value leaves the old one in
 * place, and the caller gets no signal.
 */
#include "core/DevFajlSaveLoadSettings.h"

#include "core/ProgramVersion.h"

TDeviceFajlSaveLoadSettings::TDeviceFajlSaveLoadSettings(QObject* owner)
    : TComponent(owner)
{
}

void TDeviceFajlSaveLoadSettings::SetDefaultSaveFileType(TDefaultSaveFajlTypes value)
{
    if (IsSaveFileTypeSupported(value))
        FDefaultSaveFileType = value;
}

void TDeviceFajlSaveLoadSettings::SetDefaultLoadFileType(TDefaultLoadFajlTypes value)
{
    if (IsLoadFileTypeSupported(value))
        FDefaultLoadFileType = value;
}

QString TDeviceFajlSaveLoadSettings::VersionNumber() const
{
    return FAutoVersionNum ? GetProgramVersionStr() : FVersionNum;
}

void TDeviceFajlSaveLoadSettings::SetVersionNumber(const QString& value)
{
    // In automatic mode the value is dropped, not kept for later, so switch the mode off before
    // setting a number.
    if (!FAutoVersionNum)
        FVersionNum = value;
}

bool TDeviceFajlSaveLoadSettings::IsSaveFileTypeSupported(TDefaultSaveFajlTypes value) const
{
    // A range test: it relies on dsft_AutoByExt being the first enumerator and dsft_TEXTFile the
    // last.
    return value >= dsft_AutoByExt && value <= dsft_TEXTFile;
}

bool TDeviceFajlSaveLoadSettings::IsLoadFileTypeSupported(TDefaultLoadFajlTypes value) const
{
    return value >= dlft_AutoByExt && value <= dlft_TEXTFile;
}

bool TDeviceFajlSaveLoadSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TDeviceFajlSaveLoadSettings*>(dest);
    if (!d)
        return false;
    // Fields are written directly, so the target's own support tests do not run. The version
    // settings and the actual saved and loaded types stay as the target has them.
    d->FTitle = FTitle;
    d->FDefaultSaveFileType = FDefaultSaveFileType;
    d->FDefaultLoadFileType = FDefaultLoadFileType;
    d->FSysDefFileExt = FSysDefFileExt;
    d->FCRCCheckSumOn = FCRCCheckSumOn;
    return true;
}
