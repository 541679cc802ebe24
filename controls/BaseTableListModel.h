#pragma once
// List model over a device table (TBaseTableItems, shown through its holder
// or directly): one row per table row, kept in step through an event link,
// the row state as an image index, and the pop-up's operations carried out
// on the table.
#include "controls/MyCustomListModel.h"
#include "core/BaseTableHolder.h"

#include <QPointer>
#include <memory>

constexpr int kColTagNo = 1001;
constexpr int kColTagStatus = 1002;

// Value/valid display setting of a table view.
class TCustomBaseTLVShowValueValidSettings {
public:
    virtual ~TCustomBaseTLVShowValueValidSettings() = default;
    virtual bool ShowNotValidValue() const { return FShowNotValidValue; }
    void SetShowNotValidValue(bool v) { Set(FShowNotValidValue, v); }
    const QString& NotValidValueReplacmentText() const { return FNotValidValueReplacmentText; }
    void SetNotValidValueReplacmentText(const QString& v) { Set(FNotValidValueReplacmentText, v); }
    virtual void Assign(const TCustomBaseTLVShowValueValidSettings& source);
    // The owning view repaints.
    std::function<void()> OnChanged;

protected:
    template <class T>
    void Set(T& f, const T& v)
    {
        if (f == v)
            return;
        f = v;
        if (OnChanged)
            OnChanged();
    }
    bool BaseShowNotValidValue() const { return FShowNotValidValue; }

private:
    bool FShowNotValidValue = false;
    QString FNotValidValueReplacmentText = QStringLiteral("-");
};

class TCustomBaseTableListModel : public TMyCustomListModel {
    Q_OBJECT
public:
    explicit TCustomBaseTableListModel(QObject* parent = nullptr);
    ~TCustomBaseTableListModel() override;

    // ---- the table
    TCustomBaseTableHolder* BaseTableHolder() const { return FBaseTableHolder.data(); }
    void SetBaseTableHolder(TCustomBaseTableHolder* holder);
    void SetBaseTableItems(TBaseTableItems* items);
    // The holder's table, else the directly set one.
    TBaseTableItems* Table() const;
    bool HasTable() const override { return Table() != nullptr; }
    TBaseTableItem* ItemAt(int row) const;

    // ---- rows
    int RowCount() const override;
    QString CellText(int row, int tag) const override;
    int ImageIndex(int row) const override;
    QString RowKeyText(int row) const override;
    bool RowChecked(int row) const override;
    void SetRowChecked(int row, bool checked) override;

    // ---- settings
    bool StatusColumnOn() const { return FStatusColumnOn; }
    void SetStatusColumnOn(bool on);
    int StatusColumnIndex() const { return FStatusColumnIndex; }
    void SetStatusColumnIndex(int index) { FStatusColumnIndex = index; }
    bool ShowRenumberingMenu() const { return PopupMenu().GetPopupMenuItemVisible(emt_Renumbering); }
    void SetShowRenumberingMenu(bool on);
    void SetItemMoveModeEnabled(bool on);
    TCustomBaseTLVShowValueValidSettings* ValueValidVisibilitySettings() const { return FValueValid.get(); }
    void SetValueValidVisibilitySettings(const TCustomBaseTLVShowValueValidSettings& s) { FValueValid->Assign(s); }

    // Image index for each row state (the view's image list).
    int GetImageIndexByItemState(TBaseTableItemItemState state) const;
    int ImageIndex_NotInicializedItem = 5;
    int ImageIndex_NewItemValueChanged = 4;
    int ImageIndex_ItemValueChanged = 4;
    int ImageIndex_ItemOk = 1;
    int ImageIndex_ItemOkDownloaded = 0;
    int ImageIndex_ItemValueWrong = 2;

    // ---- pop-up
    void UpdateEditModePopupMenuItems(const TListSelection& sel) override;
    void DeleteItems(const TListSelection& sel) override;
    // Asks before anything is cleared.
    void DeleteItemsContents(const TListSelection& sel) override;
    void DeleteEmptyItems() override;
    void RenumberItems() override;
    void CheckedAll() override;
    void UnCheckedAll() override;
    void InvertChecked() override;
    int MoveItem(const TListSelection& sel, bool up) override;
    // Add and insert on a full table say why they add nothing.
    QString ItemRefusalText(int tag) const override;

protected:
    void CreateDefaultColumns();
    void SetStatusColumnOnFlag(bool on) { FStatusColumnOn = on; }
    void ApplyEditModeOnAccessSettings(TEditModeOnAccessSettings set) override;
    virtual std::unique_ptr<TCustomBaseTLVShowValueValidSettings> CreateValueValidVisibilitySettings();
    // Called once by descendants' constructors (virtual factory).
    void InitValueValidSettings();
    bool EditReady() const { return EditModeOn() && Table(); }
    // Copies the view's selection into the items' Selected flags.
    void CopySelectionToItems(const TListSelection& sel);
    // Replacement text or the formatted value.
    QString ValueOrReplacement(bool show, const QString& format, double value) const;

private:
    void Attach(TBaseTableItems* items);
    void Detach();
    void ConnectLink();

    QPointer<TCustomBaseTableHolder> FBaseTableHolder;
    QMetaObject::Connection FHolderGone;
    TBaseTableItems* FBaseTableItems = nullptr; // set directly, not owned
    std::unique_ptr<TBaseTableEventLinks> FLink;
    std::unique_ptr<TCustomBaseTLVShowValueValidSettings> FValueValid;
    bool FStatusColumnOn = false;
    int FStatusColumnIndex = -1;
};
