#pragma once
// Second-generation linearisation-table files: one XML writer for the own and
// plain forms (the device block follows AddDevInfoOn), CSV, and the older text
// form read only. A load fills a scratch table and replaces the shown one only
// when it is clean.
#include "core/DevFajlSaveLoadSettings.h"
#include "files/VMTTableSaveAndLoader.h"
#include "files/VMTUserDataConvert.h"
#include "tables/VMTContainerV3.h"

#include <functional>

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

// How the second generation reaches its points: the holder's table, whose
// points keep user values beside the device's.
struct TVMTSecondGenTable {
    using THolder = TVMTableHolder_V3;
    using TList = TVMTableItems_V3;
    using TItem = TVMTableItem_V3;
    static TList* List(THolder* holder) { return holder->VMTable(); }
    static QString InputUnit(const TList& list) { return VMTUnitLabel(list.ColumnUnit(vmtcInput)); }
    static QString OutputUnit(const TList& list) { return VMTUnitLabel(list.ColumnUnit(vmtcOutput)); }
    static void PrepareScratch(THolder& scratch, const TList& target);
    static TVMTFileUnit Unit(const TList& list, bool output)
    {
        const TVMTUnit u = list.ColumnUnit(output ? vmtcOutput : vmtcInput);
        return { u.Str, u.Code };
    }
    static void SetUnits(TList& list, const TVMTFileUnit& input, const TVMTFileUnit& output)
    {
        list.SetInputAndOutputValueUnit(input.text, input.code, output.text, output.code);
    }
    static void TakePoints(THolder& target, const THolder& scratch) { target.VMTable()->TakePointsOf(*scratch.VMTable()); }
    // A text form has no user values: they start as the device's.
    static TItem* AddTextPoint(TList& list, const TVMTFilePoint& p);
    static void AfterCommit(THolder& holder, bool userValuesLoaded) { holder.SetUserValuesLoadedVolt(userValuesLoaded); }
    // The points' device values into the units of the target's device table,
    // where those are known: note says which conversions were made; false,
    // with why, for a point whose unit cannot be converted into them.
    static bool ToDeviceUnits(TList& points, const TList& target, QString& note, QString& why);
};

class TVMTSaveAndLoaderVMTV3 : public TVMTTableSaveAndLoader<TVMTSecondGenTable> {
public:
    explicit TVMTSaveAndLoaderVMTV3(QObject* owner = nullptr);

    TVMTSLSettings* SaveAndLoadSettings() const { return FSaveLoadSettings; }
    TDeviceFajlSaveLoadSettings* Settings() const override { return FSaveLoadSettings; }

    // ".lin" and plain ".xml" (one XML form; the device block follows
    // AddDevInfoOn), ".csv", and the older text form, read only by its content:
    // a ".txt" name is never written, and read by its content as the first
    // generation reads it.
    static TFileFormTable Forms();
    TFileFormTable FileForms() const override { return Forms(); }
    // The frame shows the user values: the XML form keeps them, and their
    // units, beside the device values.
    void SetUserValuesSaved(bool value) { FUserValuesSaved = value; }
    // The table file writes the held table's user columns, which the CSV form
    // (device columns only) leaves out.
    bool UserColumnsSaved() const
    {
        const TList* list = HeldList();
        return list && list->Count() > 0 && (list->UserValueModeUsedOn() || FUserValuesSaved);
    }

    // The device values of the points typed in the user's units and not yet
    // calculated (TVMTableItem_V3::DevValuesUnknown), one pair per point of the
    // table; false, with why, where they cannot be calculated. The frame with
    // the unit panel gives it.
    using TTypedDevValues = std::function<bool(const TVMTableItems_V3& table, std::vector<TVMTDevPair>& pairs, QString& why)>;
    void SetTypedDevValues(TTypedDevValues calc) { FTypedDevValues = std::move(calc); }
    // Why the table file (which holds every point's device values) cannot be
    // written of the held table; empty when it can.
    QString TypedValuesRefusal() const;

protected:
    bool CreateMissingFolders() const override { return true; }
    bool SaveAllPoints() const override { return FSaveLoadSettings->SaveModeSettings() == tvmtslMode_All; }
    int ReadFile(const QString& fileName, const QByteArray& bytes) override;

private:
    int WriteXml(QByteArray& bytes, int selected);
    int ReadXml(const QByteArray& bytes);
    // In a file with user values: a point names both of its pair or neither.
    static TVMTXmlItemCheck CheckUserPair(const pugi::xml_node& n);
    // The units of a point element read into the point, each text and code one unit.
    TVMTXmlItemCheck TakeUnits(const pugi::xml_node& n, const QByteArray& bytes, TVMTableItem_V3& point);

    // The typed points' device values (empty when none is uncalculated); false with why.
    bool TypedDeviceValues(std::vector<TVMTDevPair>& pairs, QString& why) const;

    TVMTSLSettings* FSaveLoadSettings = nullptr;
    bool FUserValuesSaved = false;
    TTypedDevValues FTypedDevValues;
};
