#pragma once
// The parameter editor's list: one flat parameter table (the device's or the
// one loaded from a file) as a grouped check list with a status text and a
// state image per parameter. It follows the table through its event links.
#include "core/parametercontener.h"
#include "files/ParameterRowsModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class TParameterRowsView;

class TParameterList_Frame : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TParameterList_Frame(QWidget* parent = nullptr);
    ~TParameterList_Frame() override;

    TParameterHolder* ParameterHolder() const { return FParameterHolder.data(); }
    void SetParameterHolder(TParameterHolder* value);
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    void SetUserSecurityLevel(uint8_t value);
    bool ParametersEditable() const { return FEditableParameters; }
    void SetParametersEditable(bool value) { FEditableParameters = value; }
    bool ShowStatesImages() const { return FVisibleStatesImages; }
    void SetShowStatesImages(bool value);
    int AktParameterNum() const { return FRows->Count(); }
    void SetFocusParameterListView();

    void EditSelectedParameter();
    void SetSelectedToDefaultValue();
    void SetSelectedToLastValue();
    // Makes a parameter's row current (false: no row).
    bool SelectParameter(int number);

    // A check changed by the user or a selection command.
    std::function<void()> OnItemChecked;

    QAction* Action_SelectAll = nullptr;
    QAction* Action_DeselectAll = nullptr;
    QAction* Action_SelectInvert = nullptr;
    QAction* Action_SelectAllParam = nullptr;
    QAction* Action_SelectAllInfoParam = nullptr;
    QAction* Action_EditParameters = nullptr;
    QAction* Action_SetDefaultValue = nullptr;
    QAction* Action_SetLastValue = nullptr;
    QAction* Action_SaveToFile = nullptr;
    QAction* Action_LoadFromFile = nullptr;
    QAction* Action_GroupViewModeOn = nullptr;

    TParameterRowsModel* Rows() const { return FRows.get(); }
    TParameterRowsView* ParameterListView() const { return FParameterListView; }
    QMenu* PopupMenu() const { return ParameterPopupMenu; }

private:
    void Rebuild();
    void RefreshRow(TParameterItem* item);
    void RowChecked(int row, bool checked);
    void SelectionChanged();
    void SetSelectionActionsEnabled(bool on);
    void RefreshSaveAction();
    TParameterItem* SelectedItem() const;
    bool CanCheck(const TParameterItem* item) const;
    bool MayEdit(TParameterItem* item);

    bool FEditableParameters = true;
    bool FGroupViewModeOn = true;
    uint8_t FUserSecurityLevel = 17;
    QPointer<TParameterHolder> FParameterHolder;
    std::unique_ptr<TParameterHolderEventLinks> FParamHolderEventsLink;
    bool FVisibleStatesImages = true;
    bool FRebuilding = false;

    std::unique_ptr<TParameterRowsModel> FRows;
    TParameterRowsView* FParameterListView = nullptr;
    QMenu* ParameterPopupMenu = nullptr;
};
