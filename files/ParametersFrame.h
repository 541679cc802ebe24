#pragma once
// The parameters frame of the maker's programming windows: the device's flat
// parameter table as a grouped check list. The user checks what to read, send
// or save and edits one value at a time; the frame marks the parameters for
// download/upload and raises events, its host runs the batches and reports
// each value or error back.
// The flat table's header stays out of this one: the programming windows that
// hold the frame also see the newer parameter model, whose names clash with it.
#include "files/VMTFrameFiles.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTZorGeneric.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

class QAction;
class QMenu;
class QPushButton;
class TParameterHolder;
class TParameterHolderEventLinks;
class TParameterItem;
class TParameterRowsModel;
class TParameterRowsView;
class TParameterSaveAndLoader;

using TChange_Event = std::function<void(TObject* Sender, uint8_t pszam, float pvalue)>;
// SetDefaultValue comes in true.
using TDefaultStart_Event = std::function<void(TObject* Sender, bool& SetDefaultValue)>;

class TParameters_Frame : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TParameters_Frame(QWidget* parent = nullptr);
    ~TParameters_Frame() override;

    TParameterHolder* ParameterHolder() const;
    void SetParameterHolder(TParameterHolder* value);
    TDeviceIdentData* DeviceInfo() const { return FDeviceInfo.data(); }
    void SetDeviceInfo(TDeviceIdentData* value);
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    void SetUserSecurityLevel(uint8_t value);
    bool GroupOnParameters() const { return FGroupViewOn; }
    void SetGroupOnParameters(bool value);
    bool DefaultGombUseable() const { return FDefaultGombEnabled; }
    void SetDefaultGombUseable(bool value);

    int ParametersNum() const { return FParametersNum; }
    int GetParamCheckedNum() const;
    TParameterItem* GetParameterItemATPIndexNum(int PIndexNum) const;

    // Reports from the host. A number the device's commands cannot carry is refused (false).
    bool UpdateParameterItem(int index, const THART_ZorGenericParamItem& param_item);
    bool UpdateParameterItemATError(int index, const QString& error_str);
    void RefreshAllParameterItemFromParametersHolder();
    void UpdateAllParameterItemFromParametersHolderAtUsedState() { RebuildParameterList(); }

    void ParametersGetButtonClick();
    void ParametersSendButtonClick();
    // The host has changes of its own waiting (another page's): "Send" takes
    // them too, so it is offered without a checked row.
    void SetSendOffered(bool on);
    void ParametersDefaultButtonClick();
    QString ShowSaveDialogAndGetSaveFileName();
    void SaveParamToFileExecute(const QString& aFileName);
    bool LoadParamFromFileExecute();
    void SaveButtonClick();

    // Row commands, also from the pop-up menu.
    void CheckAllRows();
    void UncheckAllRows();
    void InvertRowChecks();
    void CheckOnlyParameterRows();
    void CheckOnlyInfoParameterRows();
    void EditSelectedParameter();
    void SetSelectedParameterToDefault();
    void SetSelectedParameterToLastValue();
    // Selects the row of a parameter (-1: none); true when it has a row.
    bool SelectParameter(int number);
    int SelectedRow() const;

    // Enables the pop-up commands as opening the menu does.
    void RefreshPopupCommands();

    TChange_Event OnParametersChange;
    TDownloadStart_Event OnParametersGetButton;
    TUploadStart_Event OnParametersSendButton;
    TDefaultStart_Event OnParametersDefaultButton;

    // For tests and the host.
    TParameterRowsModel* Rows() const { return FRows.get(); }
    TParameterRowsView* ParameterListView() const { return FParameterListView; }
    QPushButton* GetButton() const { return ParameterekLekerGomb; }
    QPushButton* SendButton() const { return ParameterekKuldesGomb; }
    QPushButton* LoadButton() const { return LoadParameterersFromFileGomb; }
    QPushButton* SaveButton() const { return SaveParamterersToFileGomb; }
    QMenu* PopupMenu() const { return ParameterPopupMenu; }
    QAction* EditAction() const { return FEditAction; }
    QAction* SetDefaultAction() const { return FSetDefaultAction; }
    TParameterSaveAndLoader* SaveAndLoader() const { return FParameterSaveAndLoader; }

private:
    void FillParameterList();
    void RebuildParameterList();
    void BuildList(bool fresh);
    void ItemChanged(TParameterItem* item);
    void RewriteReportedRow(TParameterItem* item);
    void RowChecked(int row, bool checked);
    void RefreshGetSendSaveButtons();
    TParameterItem* SelectedItem() const;
    bool MayEdit(TParameterItem* item);
    void SetRowStatus(int row, const QString& status);
    void ResetSelectedTo(TParameterItem* it, bool toDefault);

    uint8_t FUserSecurityLevel = 0;
    int FParametersNum = 0;
    bool FGroupViewOn = true;
    QPointer<TParameterHolder> FParameterHolder;
    std::unique_ptr<TParameterHolderEventLinks> FParameterHolderEventLink;
    QPointer<TDeviceIdentData> FDeviceInfo;
    bool FDefaultGombEnabled = true;
    bool FUpdatingProgress = false;
    bool FSendOffered = false;
    // Rows an edit ticked: the tick goes once the device holds the value.
    std::set<const TParameterItem*> FEditTicked;

    std::unique_ptr<TParameterRowsModel> FRows;
    TParameterRowsView* FParameterListView = nullptr;
    QPushButton* ParameterekLekerGomb = nullptr;
    QPushButton* ParameterekKuldesGomb = nullptr;
    QPushButton* ParameterekDefaultraGomb = nullptr;
    QPushButton* LoadParameterersFromFileGomb = nullptr;
    QPushButton* SaveParamterersToFileGomb = nullptr;
    QMenu* ParameterPopupMenu = nullptr;
    QList<QAction*> FCheckActions;
    QAction* FEditAction = nullptr;
    QAction* FSetDefaultAction = nullptr;
    QAction* FSetLastAction = nullptr;
    TParameterSaveAndLoader* FParameterSaveAndLoader = nullptr;
};
