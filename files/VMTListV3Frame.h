#pragma once
// The editor frames of a second-generation linearisation table: the list with
// its point editor, the table check, files, and the events by which the host
// reads, writes and deletes the table in the device (the frame never talks to
// the device). TVMT_FrameV3 adds the button panel.
#include "files/VMTBaseFrame.h"
#include "files/VMTSaveAndLoaderVMTV3.h"
#include "tables/VMTContainerV3.h"

#include <memory>

class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class TVMTableListView;

class TVMTList_FrameV3 : public TVMTBaseFrame {
    Q_OBJECT
public:
    explicit TVMTList_FrameV3(QWidget* parent = nullptr);
    ~TVMTList_FrameV3() override;

    TVMTableHolder_V3* VMT_Holders() const { return FVMTHolder.data(); }
    void SetVMT_Holders(TVMTableHolder_V3* value);
    void SetVMT_DeviceInfo(TDeviceIdentData* value);
    TVMTDataMode VMTDataMode() const { return FVMTDataMode; }
    void SetVMTDataMode(TVMTDataMode value) { FVMTDataMode = value; }
    QString InputDim() const;
    void SetInputDim(const QString& value);
    QString OutputDim() const;
    void SetOutputDim(const QString& value);

    void SelectVMTItem(int aItemIndex);
    virtual bool CheckVMTTable(int& ErrorCode, int& ErrorHely);
    // What the last failed check found, in the values the user typed; empty when none.
    const QString& CheckVMTTableDetail() const { return FCheckDetail; }
    void SetListEnabled(bool on);
    bool ListEnabled() const override;

    void GetVMTFromDevice() override;
    void SendVMTToDevice() override;
    void LoadVMTListFromFile(bool ShowErrors);
    void SaveVMTListToFile(bool ShowErrors);

    TVMTableListView* VMTableListView = nullptr;
    QGroupBox* VMTList_GroupBox = nullptr;

protected:
    bool HasTable() const override { return FVMTHolder && FVMTHolder->VMTable(); }
    // The device keeps its first point as (1, 1), and the table took that from
    // its answers: the list shows what the device holds, no empty list.
    void DeleteAllConfirmed() override {}
    void BindLoader(bool bound) override;
    // What the points a file gave say of their device values and units.
    void TableLoaded() override;
    TSaveAndLoader* TableLoader() const override { return FVMTSaveLoaders; }
    virtual void DoVMTHolderBeginUpdate() {}
    virtual void DoVMTHolderEndUpdate() {}
    virtual void DoVMTHolderEndDownload() {}
    virtual void DoListEnabledChanged(bool on);

    void RefreshSendAndSaveButtons() override;
    void RefreshDelAllButton() override;
    bool HasPoints() const;
    // The detail of a failed check: the blamed point as the user typed it.
    virtual QString CheckDetail(int ErrorCode, int ErrorHely) const;
    // The row of the filled point before this row when it reads an output of 0
    // and is the third filled point or a later one; 0 otherwise.
    int LateZeroOutputBefore(int row) const;
    QString FCheckDetail;
    // The chosen file and the 1-based filter; false when cancelled.
    bool RunFileDialog(bool save, const QString& title, QString& fileName, int& filterIndex);
    bool EditPoint(TVMTableItem_V3* item);
    // A point the editor took, in the data it ended in.
    virtual void PointEdited(TVMTableItem_V3* /*item*/, TVMTDataMode /*editedIn*/) {}
    // A point of the table changed (the device's answer, an edit).
    virtual void PointChanged(TVMTableItem_V3* /*item*/) {}
    // The list shows the user values: a saved table keeps them.
    virtual bool ShowsUserValues() const { return false; }

    // Rows: the unit panel on top, then the list with the right-hand panel.
    QVBoxLayout* TopLayout() const { return FTopLayout; }
    QHBoxLayout* BodyLayout() const { return FBodyLayout; }

    // The frame's own right-hand panel of the device and file buttons.
    void BuildButtonPanel(const QString& groupCaption);

public:
    // The panel's buttons; null without the panel.
    QPushButton* GetButton() const { return VMT_LekerGomb; }
    QPushButton* SendButton() const { return VMT_ElkuldGomb; }
    QPushButton* DelAllButton() const { return VMT_DelAllGomb; }
    QPushButton* LoadButton() const { return VMT_BetoltGomb; }
    QPushButton* SaveButton() const { return VMT_MentesGomb; }

private:
    void VMTHolderChanged();

    bool FListEnabledWanted = true; // the on/off frames switch the list
    QPointer<TVMTableHolder_V3> FVMTHolder;
    std::unique_ptr<TBaseTableEventLinks> FLinkVMTHolder;
    TVMTDataMode FVMTDataMode = tvmtd_DevData;
    TVMTSaveAndLoaderVMTV3* FVMTSaveLoaders = nullptr;
    QVBoxLayout* FTopLayout = nullptr;
    QHBoxLayout* FBodyLayout = nullptr;
};

class TVMT_FrameV3 : public TVMTList_FrameV3 {
    Q_OBJECT
public:
    explicit TVMT_FrameV3(QWidget* parent = nullptr);
};
