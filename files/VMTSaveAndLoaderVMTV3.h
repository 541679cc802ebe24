#pragma once
// Second-generation linearisation-table files: one XML writer for the own and
// plain forms (the device block follows AddDevInfoOn), CSV, and the older text
// form read only. A load fills a scratch table and replaces the shown one only
// when it is clean.
#include "core/DevFajlSaveLoadSettings.h"
#include "files/SaveAndLoader.h"
#include "files/VMTFileForms.h"
#include "tables/VMTContainerV3.h"

#include <QPointer>

enum TSLVMTMode { tvmtslMode_All, tvmtslMode_Valid };

class TVMTSLSettings : public TDeviceFajlSaveLoadSettings {
public:
    explicit TVMTSLSettings(QObject* owner = nullptr);
    TSLVMTMode SaveModeSettings() const { return FSLVMTMode; }
    void SetSaveModeSettings(TSLVMTMode value) { FSLVMTMode = value; }
    // Write the device block, and require it when reading.
    bool AddDevInfoOn() const { return FAddDevInfoOn; }
    void SetAddDevInfoOn(bool value) { FAddDevInfoOn = value; }
    bool IsSaveFileTypeSupported(TDefaultSaveFajlTypes value) const override { return value <= dsft_CSVFile; }
    bool IsLoadFileTypeSupported(TDefaultLoadFajlTypes value) const override { return value <= dlft_CSVFile; }

private:
    TSLVMTMode FSLVMTMode = tvmtslMode_Valid;
    bool FAddDevInfoOn = true;
};

class TVMTSaveAndLoaderVMTV3 : public TSaveAndLoader {
public:
    explicit TVMTSaveAndLoaderVMTV3(QObject* owner = nullptr);

    TVMTableHolder_V3* SavingVMTHolder() const { return FMentendoVMTHolder; }
    void SetSavingVMTHolder(TVMTableHolder_V3* value) { FMentendoVMTHolder = value; }
    TVMTSLSettings* SaveAndLoadSettings() const { return FSaveLoadSettings; }
    TDeviceFajlSaveLoadSettings* Settings() const override { return FSaveLoadSettings; }

protected:
    bool TextFormKnown() const override { return true; }
    int SaveFormFor(const QString& fileName) const override;
    bool CreateMissingFolders() const override { return true; }
    int CountSelection() const override;
    int WriteForm(int form, QByteArray& bytes, int selected) override;
    int ReadFile(const QString& fileName, const QByteArray& bytes) override;

private:
    bool IsSelected(const TVMTableItem_V3* it) const;
    int ReadXml(const QByteArray& bytes);
    int ReadRows(const TVMTTextRead& rows);
    int Commit(int code, const TVMTableHolder_V3& scratch, int taken, bool completion, bool userValuesLoaded);
    void PrepareScratch(TVMTableHolder_V3& scratch) const;

    QPointer<TVMTableHolder_V3> FMentendoVMTHolder;
    TVMTSLSettings* FSaveLoadSettings = nullptr;
};
