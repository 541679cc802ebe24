#pragma once
// First-generation linearisation-table files: own ".lin" XML with the device
// block, plain XML and CSV; the older text form is read only. A load fills a
// scratch table and replaces the shown one only when it is clean.
#include "core/DevFajlSaveLoadSettings.h"
#include "files/VMTTableSaveAndLoader.h"
#include "tables/VMTContainer.h"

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

// How the first generation reaches its points: the holder is the list.
struct TVMTFirstGenTable {
    using THolder = TVMTHolder;
    using TList = TVMTHolder;
    using TItem = TVMTItem;
    static TList* List(THolder* holder) { return holder; }
    static QString InputUnit(const TList& list) { return list.InputDimStr(); }
    static QString OutputUnit(const TList& list) { return list.OutputDimStr(); }
    static void PrepareScratch(THolder& scratch, const TList& target);
    static TVMTFileUnit Unit(const TList& list, bool output)
    {
        return output ? TVMTFileUnit { list.OutputDimStr(), list.OutputDimCode() }
                      : TVMTFileUnit { list.InputDimStr(), list.InputDimCode() };
    }
    static void SetUnits(TList& list, const TVMTFileUnit& input, const TVMTFileUnit& output)
    {
        list.SetInputAndOutputDimUnit(input.text, input.code, output.text, output.code);
    }
    // The scratch table was made with the shown one's limit and follow-codes flag.
    static void TakePoints(THolder& target, const THolder& scratch) { target.Assign(&scratch); }
    // The points are single precision.
    static TItem* AddTextPoint(TList& list, const TVMTFilePoint& p)
    {
        return list.AddNewItem(float(p.input), float(p.output), QString());
    }
    static void AfterCommit(THolder&, bool) {}
    // The first generation keeps each point's units as the file gives them.
    static bool ToDeviceUnits(TList&, const TList&, QString&, QString&) { return true; }
};

class TVMTSaveAndLoader : public TVMTTableSaveAndLoader<TVMTFirstGenTable> {
public:
    explicit TVMTSaveAndLoader(QObject* owner = nullptr);

    TVMTSaveLoadSettingsClass* SaveAndLoadSettings() const { return FVMTSaveLoadSettingsClass; }
    TDeviceFajlSaveLoadSettings* Settings() const override { return FVMTSaveLoadSettingsClass; }

    // Own ".lin" XML, ".csv", plain ".xml", and the older text form, read only
    // and known by its content only.
    static TFileFormTable Forms();
    TFileFormTable FileForms() const override { return Forms(); }

protected:
    bool SaveAllPoints() const override { return FVMTSaveLoadSettingsClass->SaveModeSettings() == svmt_All; }
    int ReadFile(const QString& fileName, const QByteArray& bytes) override;

private:
    int WriteXml(bool ownForm, QByteArray& bytes, int selected);
    int WriteOwnXml(QByteArray& bytes, int selected) { return WriteXml(true, bytes, selected); }
    int WritePlainXml(QByteArray& bytes, int selected) { return WriteXml(false, bytes, selected); }
    int ReadXml(const QByteArray& bytes, bool ownForm);
    int ReadOwnXml(const QByteArray& bytes) { return ReadXml(bytes, true); }
    int ReadPlainXml(const QByteArray& bytes) { return ReadXml(bytes, false); }

    TVMTSaveLoadSettingsClass* FVMTSaveLoadSettingsClass = nullptr;
};
