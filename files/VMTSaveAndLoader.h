#pragma once
// First-generation linearisation-table files: own ".lin" XML with the device
// block, plain XML and CSV; the older text form is read only. A load fills a
// scratch table and replaces the shown one only when it is clean.
#include "core/DevFajlSaveLoadSettings.h"
#include "files/SaveAndLoader.h"
#include "files/VMTFileForms.h"
#include "tables/VMTContainer.h"

#include <QPointer>

enum TSaved_VMT_ITEM_TYPE { svmt_All, svmt_Valid };

class TVMTSaveLoadSettingsClass : public TDeviceFajlSaveLoadSettings {
public:
    explicit TVMTSaveLoadSettingsClass(QObject* owner = nullptr);
    TSaved_VMT_ITEM_TYPE SaveModeSettings() const { return FVMTSavedItemTypeSettings; }
    void SetSaveModeSettings(TSaved_VMT_ITEM_TYPE value) { FVMTSavedItemTypeSettings = value; }
    bool IsSaveFileTypeSupported(TDefaultSaveFajlTypes value) const override { return value <= dsft_CSVFile; }
    bool IsLoadFileTypeSupported(TDefaultLoadFajlTypes value) const override { return value <= dlft_CSVFile; }

private:
    TSaved_VMT_ITEM_TYPE FVMTSavedItemTypeSettings = svmt_Valid;
};

class TVMTSaveAndLoader : public TSaveAndLoader {
public:
    explicit TVMTSaveAndLoader(QObject* owner = nullptr);

    TVMTHolder* SavingVMTHolder() const { return FMentendoVMTHolder; }
    void SetSavingVMTHolder(TVMTHolder* value) { FMentendoVMTHolder = value; }
    TVMTSaveLoadSettingsClass* SaveAndLoadSettings() const { return FVMTSaveLoadSettingsClass; }
    TDeviceFajlSaveLoadSettings* Settings() const override { return FVMTSaveLoadSettingsClass; }

protected:
    int CountSelection() const override;
    int WriteForm(int form, QByteArray& bytes, int selected) override;
    int ReadFile(const QString& fileName, const QByteArray& bytes) override;

private:
    bool IsSelected(const TVMTItem* it) const;
    int ReadXml(const QByteArray& bytes, bool ownForm);
    int ReadRows(const TVMTTextRead& rows);
    int Commit(int code, const TVMTHolder& scratch, int taken, bool completion);
    void PrepareScratch(TVMTHolder& scratch) const;

    QPointer<TVMTHolder> FMentendoVMTHolder;
    TVMTSaveLoadSettingsClass* FVMTSaveLoadSettingsClass = nullptr;
};
