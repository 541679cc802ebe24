#pragma once
// List model of the echo-map info parameters: number and caption, value and
// unit. Rows the user's security level may not read stay empty and can be
// neither selected, edited, deleted nor copied out.
#include "controls/BaseTableListModel.h"
#include "tables/EchomapInfoParams.h"

#include <map>
#include <vector>

using TEchoInfoParamLVItemModifyEvent =
    std::function<void(TObject* Sender, TEchoMapInfoParamItem* Item, bool& ModifySuccess)>;

enum TEchoInfoParamColumnTag : int { eipTag_Name = 1001, eipTag_Value, eipTag_Unit };

class TEchoInfoParamListModel : public TMyCustomListModel {
    Q_OBJECT
public:
    explicit TEchoInfoParamListModel(QObject* parent = nullptr);
    ~TEchoInfoParamListModel() override;

    TEchoMapInfoParameters* EchoInfoParamHolder() const { return FHolder.data(); }
    void SetEchoInfoParamHolder(TEchoMapInfoParameters* holder);
    TEchoMapInfoParamItems* ParamItems() const { return FHolder ? FHolder->EchoMapInfoParameters() : nullptr; }
    TEchoMapInfoParamItem* ParamAt(int row) const;
    bool HasTable() const override { return ParamItems() != nullptr; }

    bool CheckUserSecurityLevel() const { return FCheckUserSecurityLevel; }
    void SetCheckUserSecurityLevel(bool on);
    // The security check is active: switched on here and in the holder.
    bool SecurityCheckActive() const;
    bool RowReadable(int row) const;
    // An own value that nothing has given yet: not valid and still at the
    // unread value -1 (a model that never asks for the parameter, a page not
    // read). The row says so instead of showing -1 as a wrong value.
    static bool ValueNotGiven(const TEchoMapInfoParamItem& item);
    static QString NotGivenText();
    bool RowWriteable(int row) const;
    TCustomBaseTLVShowValueValidSettings* ValueValidVisibilitySettings() { return &FValueValid; }
    // Parameters whose values are whole numbers (counters, codes): shown
    // without decimals.
    void SetIntegerParams(std::vector<int> numbers);
    // Parameters with decimals of their own (as their definition shows them
    // on every page); the others are shown with DecimalNum.
    void SetParamDecimals(std::map<int, int> decimals);
    int ValueDecimals(int paramNumber) const;

    int ImageIndex_ItemValueChanged = 4;
    int ImageIndex_ItemOk = 1;
    int ImageIndex_ItemValueWrong = 2;
    int ImageIndex_ItemInsecure = 0; // kept for the forms; no row uses it
    int ImageIndex_ItemRefused = 6;  // the device refused the value waiting to be sent

    int RowCount() const override;
    QString CellText(int row, int tag) const override;
    // A row whose value is refused says why, on every cell, as the other pages' hints do.
    QString CellHint(int row, int tag) const override;
    int ImageIndex(int row) const override;
    bool RowHidden(int row) const override { return !RowReadable(row); }
    QString RowKeyText(int row) const override;
    bool RowChecked(int row) const override;
    void SetRowChecked(int row, bool checked) override;

    TEchoInfoParamLVItemModifyEvent OnUserEditItem;
    TEchoInfoParamLVItemModifyEvent OnUserAddItem;
    TEchoInfoParamLVItemModifyEvent OnUserInsertItem;
    void UpdateEditModePopupMenuItems(const TListSelection& sel) override;
    void EditItem(const TListSelection& sel) override;
    void AddNewItem(const TListSelection& sel) override;
    void InsertNewItem(const TListSelection& sel) override;
    void DeleteItems(const TListSelection& sel) override;
    void CheckedAll() override;
    void UnCheckedAll() override;
    void InvertChecked() override;

private:
    void ConnectLink();
    bool Ask(const TEchoInfoParamLVItemModifyEvent& handler, TEchoMapInfoParamItem* item);

    QPointer<TEchoMapInfoParameters> FHolder;
    QMetaObject::Connection FHolderGone;
    std::unique_ptr<TEchoMapInfoParamItemsEventLink> FLink;
    TCustomBaseTLVShowValueValidSettings FValueValid;
    bool FCheckUserSecurityLevel = true;
    std::vector<int> FIntegerParams;
    std::map<int, int> FParamDecimals;
};
