#pragma once
// List model of a second-generation linearisation table: number, device and
// user values with their units, status. Edits go through the owner's events on
// a scratch point that is taken back only when the owner reports success.
#include "controls/BaseTableListModel.h"
#include "tables/VMTContainerV3.h"

enum TVMTShowValueType { tvmt_ShowValue_StatusField, tvmt_ShowValue_DevValues, tvmt_ShowValue_UserValues };
using TVMTShowValueTypes = uint8_t; // bit k = member k
constexpr TVMTShowValueTypes VmtBit(TVMTShowValueType t) { return uint8_t(1u << t); }
enum TVMTEditValueType { tvmtEdit_DevValues, tvmtEdit_UserValues };

using TVMTableLVItemModifyEvent = std::function<void(TObject* Sender, TVMTableItem_V3* Item,
                                                     TVMTEditValueType WhichFieldEdit, bool& ModifySuccess)>;

// Column tags of the view.
enum TVMTColumnTag : int {
    vmtTag_Source = 1003, vmtTag_SourceUnit, vmtTag_Output, vmtTag_OutputUnit,
    vmtTag_UserSource, vmtTag_UserSourceUnit, vmtTag_UserOutput, vmtTag_UserOutputUnit
};

class TVMTLVShowValueValidSettings : public TCustomBaseTLVShowValueValidSettings {
public:
    // True only when the base flag and at least one of the four are set.
    bool ShowNotValidValue() const override;
    bool ShowNotValidSourceValue() const { return FShow[0]; }
    void SetShowNotValidSourceValue(bool v) { Set(FShow[0], v); }
    bool ShowNotValidOutputValue() const { return FShow[1]; }
    void SetShowNotValidOutputValue(bool v) { Set(FShow[1], v); }
    bool ShowNotValidUserSourceValue() const { return FShow[2]; }
    void SetShowNotValidUserSourceValue(bool v) { Set(FShow[2], v); }
    bool ShowNotValidUserOutputValue() const { return FShow[3]; }
    void SetShowNotValidUserOutputValue(bool v) { Set(FShow[3], v); }
    bool ShowNotValid(TVMTColumn c) const { return FShow[c]; }
    void Assign(const TCustomBaseTLVShowValueValidSettings& source) override;

private:
    std::array<bool, 4> FShow {};
};

class TVMTableListModel : public TCustomBaseTableListModel {
    Q_OBJECT
public:
    explicit TVMTableListModel(QObject* parent = nullptr);

    TVMTableHolder_V3* VMTableHolder() const { return dynamic_cast<TVMTableHolder_V3*>(BaseTableHolder()); }
    void SetVMTableHolder(TVMTableHolder_V3* holder) { SetBaseTableHolder(holder); }
    TVMTableItems_V3* VMTable() const { return dynamic_cast<TVMTableItems_V3*>(Table()); }
    TVMTableItem_V3* PointAt(int row) const;

    TVMTShowValueTypes ShowValuesSettings() const { return FShowValuesSettings; }
    void SetShowValuesSettings(TVMTShowValueTypes set);
    TVMTLVShowValueValidSettings* VMTValueValidSettings() const
    {
        return static_cast<TVMTLVShowValueValidSettings*>(ValueValidVisibilitySettings());
    }

    // Common decimals; the four per-column ones follow unless per-column formats are on.
    void SetDecimalNum(int n) override;
    void SetColumnDecimalNum(TVMTColumn c, int n);
    int DecimalNumSource() const { return FColumnDecimals[vmtcInput]; }
    void SetDecimalNumSource(int n) { SetColumnDecimalNum(vmtcInput, n); }
    int DecimalNumOutput() const { return FColumnDecimals[vmtcOutput]; }
    void SetDecimalNumOutput(int n) { SetColumnDecimalNum(vmtcOutput, n); }
    int UserDecimalNumSource() const { return FColumnDecimals[vmtcUserInput]; }
    void SetUserDecimalNumSource(int n) { SetColumnDecimalNum(vmtcUserInput, n); }
    int UserDecimalNumOutput() const { return FColumnDecimals[vmtcUserOutput]; }
    void SetUserDecimalNumOutput(int n) { SetColumnDecimalNum(vmtcUserOutput, n); }
    bool DifferentFormatSettings() const { return FDifferentFormatSettingsOn; }
    void SetDifferentFormatSettings(bool on);
    // Wanted positions of the eight value and unit columns (1 to 8 at start).
    int ColumnItemIndex(int tag) const { return FColumnPositions[size_t(tag - vmtTag_Source)]; }

    // A row beyond the points the device holds says so in its status and looks refused.
    QString CellText(int row, int tag) const override;
    int ImageIndex(int row) const override;
    // The row's texts in the order of the shown groups (number first).
    QStringList RowSubItems(int row) const;
    QString ItemRefusalText(int tag) const override;

    TVMTableLVItemModifyEvent OnUserEditItem;
    TVMTableLVItemModifyEvent OnUserAddItem;
    TVMTableLVItemModifyEvent OnUserInsertItem;
    void EditItem(const TListSelection& sel) override;
    void AddNewItem(const TListSelection& sel) override;
    void InsertNewItem(const TListSelection& sel) override;
    // The "No." column counts the rows again after an insert or a delete.
    void DeleteItems(const TListSelection& sel) override;

protected:
    std::unique_ptr<TCustomBaseTLVShowValueValidSettings> CreateValueValidVisibilitySettings() override;

private:
    void CreateVMTDefaultColumns();
    QString ValueText(const TVMTableItem_V3* p, TVMTColumn c) const;
    // The row stands beyond the points the device holds (the table's maximum).
    bool BeyondDevice(int row) const;
    // A new point with the table's column units, numbered count + 1.
    void InitScratchPoint(TVMTableItem_V3& p) const;
    bool Ask(const TVMTableLVItemModifyEvent& handler, TVMTableItem_V3* scratch);

    TVMTShowValueTypes FShowValuesSettings = VmtBit(tvmt_ShowValue_DevValues);
    TVMTEditValueType FVMTEditValueSettings = tvmtEdit_DevValues;
    std::array<int, 4> FColumnDecimals { 3, 3, 3, 3 };
    std::array<QString, 4> FColumnFormats;
    std::array<int, 8> FColumnPositions { 1, 2, 3, 4, 5, 6, 7, 8 };
    bool FDifferentFormatSettingsOn = false;
};
