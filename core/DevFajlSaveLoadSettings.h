/*
 * Keeps the choices for saving and loading in one component: the wanted default types beside the
 * types actually used, plus title, extension, checksum switch and version number. The default
 * types pass through virtual support tests before they are stored, while the other setters store
 * what they get, apart from the version number, which depends on the automatic mode.
 */
#pragma once
// What a saver writes into a file's header and which file form it uses.
#include "core/MyBaseComp.h"

#include <QString>

// Support tests compare against the first and last enumerator, so a new type belongs between them.
enum TDefaultSaveFajlTypes { dsft_AutoByExt, dsft_SysDefFile, dsft_XMLFile, dsft_CSVFile, dsft_TEXTFile };
enum TDefaultLoadFajlTypes { dlft_AutoByExt, dlft_SysDefFile, dlft_XMLFile, dlft_CSVFile, dlft_TEXTFile };
// Zero means no type recorded yet, where the default enums have "by extension"; values 1 to 4 name
// the same forms in the same order in all four enums.
enum TSavedFajlTypes { sft_NotDefined, sft_SysDefFile, sft_XMLFile, sft_CSVFile, sft_TEXTFile };
enum TLoadedFajlTypes { lft_Unknown, lft_SysDefFile, lft_XMLFile, lft_CSVFile, lft_TEXTFile };

class TDeviceFajlSaveLoadSettings : public TComponent {
public:
    explicit TDeviceFajlSaveLoadSettings(QObject* owner = nullptr);

    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    TDefaultSaveFajlTypes DefaultSaveFileType() const { return FDefaultSaveFileType; }
    void SetDefaultSaveFileType(TDefaultSaveFajlTypes value);
    TDefaultLoadFajlTypes DefaultLoadFileType() const { return FDefaultLoadFileType; }
    void SetDefaultLoadFileType(TDefaultLoadFajlTypes value);
    QString DefaultFileExt() const { return FSysDefFileExt; }
    void SetDefaultFileExt(const QString& value) { FSysDefFileExt = value; }
    bool CRCCheckSumOn() const { return FCRCCheckSumOn; }
    void SetCRCCheckSumOn(bool value) { FCRCCheckSumOn = value; }

    // The program's own version while automatic; writes count only when not.
    QString VersionNumber() const;
    void SetVersionNumber(const QString& value);
    bool VersionNumberAuto() const { return FAutoVersionNum; }
    // Leaves the stored number alone: switching on hides it behind the program's version,
    // switching off brings it back.
    void SetVersionNumberAuto(bool value) { FAutoVersionNum = value; }
    bool VersionNumberIncludeOn() const { return FIncludeVersionNumberOn; }
    void SetVersionNumberIncludeOn(bool value) { FIncludeVersionNumberOn = value; }

    void SetSavedFileType(TSavedFajlTypes value) { FAktSaveFileType = value; }
    TSavedFajlTypes GetSavedFileType() const { return FAktSaveFileType; }
    void SetLoadedFileType(TLoadedFajlTypes value) { FAktLoadFileType = value; }
    TLoadedFajlTypes GetLoadedFileType() const { return FAktLoadFileType; }

    // Override to change which types a derived class takes; SetDefaultSaveFileType asks this on
    // every write, but the initial value and AssignTo do not.
    virtual bool IsSaveFileTypeSupported(TDefaultSaveFajlTypes value) const;
    virtual bool IsLoadFileTypeSupported(TDefaultLoadFajlTypes value) const;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    QString FTitle;
    QString FVersionNum;
    bool FAutoVersionNum = true;
    bool FIncludeVersionNumberOn = true;
    bool FCRCCheckSumOn = false;
    TDefaultSaveFajlTypes FDefaultSaveFileType = dsft_AutoByExt;
    TDefaultLoadFajlTypes FDefaultLoadFileType = dlft_AutoByExt;
    TSavedFajlTypes FAktSaveFileType = sft_NotDefined;
    TLoadedFajlTypes FAktLoadFileType = lft_Unknown;
    // Held with its leading dot, unlike the extension FileNameWithExtension takes, which adds the
    // dot itself.
    QString FSysDefFileExt = QStringLiteral(".xml");
};
