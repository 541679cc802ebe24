#pragma once
// The editor frames of a first-generation linearisation table: the list of
// points with its popup menu and point editor, the table check, files, and the
// events by which the host reads, writes and deletes the table in the device
// (the frame never talks to the device). TVMT_Frame adds the button panel.
#include "files/VMTBaseFrame.h"
#include "files/VMTSaveAndLoader.h"
#include "tables/VMTContainer.h"

class QAction;
class QGroupBox;
class QHBoxLayout;
class QMenu;
class QTableView;
class TVMTEditForm;
class TVMTListRowsModel;

class TVMTList_Frame : public TVMTBaseFrame {
    Q_OBJECT
public:
    explicit TVMTList_Frame(QWidget* parent = nullptr);
    ~TVMTList_Frame() override;

    TVMTHolder* VMT_Holders() const { return FVMTHolder.data(); }
    void SetVMT_Holders(TVMTHolder* value);
    void SetVMT_DeviceInfo(TDeviceIdentData* value);
    QString InputDim() const;
    void SetInputDim(const QString& value);
    QString OutputDim() const;
    void SetOutputDim(const QString& value);

    void SelectVMTItem(int item_index);
    virtual bool CheckVMTTable(int& ErrorCode, int& ErrorHely);

    // Point commands of the popup menu and keys.
    void EditSelectedVMTItem();
    void AddVMTItem();
    void InsertVMTItem();
    void ClearVMTItemValue(int index);
    void ClearSelectedVMTItemValues();
    void ClearAllVMTItemValues();
    void DeleteVMTItem(int index);
    void DeleteSelectedVMTItems();
    void DeleteEmptyVMTItems();
    void SelectAllRows();
    void DeselectAllRows();
    void InvertRowSelection();
    void RenumberRows();
    QList<int> SelectedRows() const;

    void GetVMTFromDevice() override;
    void SendVMTToDevice() override;
    void LoadVMTListFromFile();
    void SaveVMTListToFile();

    // Enables the menu's items as when it opens.
    void UpdatePopupMenu();

    QGroupBox* VMTList_GroupBox = nullptr;
    QTableView* VMT_TableListView = nullptr;
    TVMTListRowsModel* Rows() const { return FRows; }
    QMenu* VMTPopupMenu = nullptr;
    QAction* EditVMTItem1 = nullptr;
    QAction* AddNewVMTItem1 = nullptr;
    QAction* InsertNewVMTItem1 = nullptr;
    QAction* DeleteItemValue1 = nullptr;
    QAction* DeleteItem1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* DeSelectAll1 = nullptr;
    QAction* SelectInvert1 = nullptr;
    QAction* DeleteAllItemValue1 = nullptr;
    QAction* AllEmptyItemsDel1 = nullptr;
    QAction* ReNumbering1 = nullptr;
    QAction* GetVMTitemsfromthedevice1 = nullptr;
    QAction* SendVMTitemstothedevice1 = nullptr;
    QAction* Delallfromdevice1 = nullptr;
    QAction* Loadfromfile1 = nullptr;
    QAction* Savetofile1 = nullptr;

protected:
    bool HasTable() const override { return FVMTHolder; }
    // The device's table is empty: the points stay, their values go.
    void DeleteAllConfirmed() override { ClearAllVMTItemValues(); }
    void BindLoader(bool bound) override;
    TSaveAndLoader* TableLoader() const override { return FVMTSaveLoaders; }
    void RefreshSendAndSaveButtons() override;
    void RefreshDelAllButton() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QHBoxLayout* BodyLayout() const { return FBodyLayout; }

private:
    void BuildPopupMenu();
    // Runs the point editor; false when cancelled.
    bool RunEditor(float& source, const QString& sourceDim, float& output, const QString& outputDim,
                   int number, QString* sourceDimOut = nullptr, QString* outputDimOut = nullptr);
    bool AddOrInsert(int at);
    void ClearAllStatus();
    void Changed() { CallNotify(OnVMTItemChange, this); }

    QPointer<TVMTHolder> FVMTHolder;
    TVMTListRowsModel* FRows = nullptr;
    TVMTSaveAndLoader* FVMTSaveLoaders = nullptr;
    QHBoxLayout* FBodyLayout = nullptr;
};

class TVMT_Frame : public TVMTList_Frame {
    Q_OBJECT
public:
    explicit TVMT_Frame(QWidget* parent = nullptr);

    using TVMTList_Frame::VMT_LekerGomb;
    using TVMTList_Frame::VMT_ElkuldGomb;
    using TVMTList_Frame::VMT_DelAllGomb;
    using TVMTList_Frame::VMT_BetoltGomb;
    using TVMTList_Frame::VMT_MentesGomb;
};
