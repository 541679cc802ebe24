#pragma once
// The editor frames of a second-generation linearisation table: the list with
// its point editor, the table check, files, and the events by which the host
// reads, writes and deletes the table in the device (the frame never talks to
// the device). TVMT_FrameV3 adds the button panel.
#include "files/VMTFrameFiles.h"
#include "files/VMTSaveAndLoaderVMTV3.h"
#include "tables/VMTContainerV3.h"

#include <QFrame>
#include <QPointer>
#include <memory>

class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class TDeviceIdentData;
class TVMTableListView;

class TVMTList_FrameV3 : public QFrame, public TObject {
    Q_OBJECT
public:
    explicit TVMTList_FrameV3(QWidget* parent = nullptr);
    ~TVMTList_FrameV3() override;

    TVMTableHolder_V3* VMT_Holders() const { return FVMTHolder.data(); }
    void SetVMT_Holders(TVMTableHolder_V3* value);
    TDeviceIdentData* VMT_DeviceInfo() const { return FDeviceInfo.data(); }
    void SetVMT_DeviceInfo(TDeviceIdentData* value);
    bool DelAllGombEnabled() const { return FDeleteGombEnabled; }
    void SetDelAllGombEnabled(bool value);
    TVMTDataMode VMTDataMode() const { return FVMTDataMode; }
    void SetVMTDataMode(TVMTDataMode value) { FVMTDataMode = value; }
    bool LehetNullaKetOutElem() const { return FLehetNullaKetOutElem; }
    void SetLehetNullaKetOutElem(bool value) { FLehetNullaKetOutElem = value; }
    QString InputDim() const;
    void SetInputDim(const QString& value);
    QString OutputDim() const;
    void SetOutputDim(const QString& value);
    bool ButtonsEnabledState() const { return FGombokEnabled; }

    TChangeVMT_Event OnVMTItemChange;
    TDownloadStart_Event OnVMTGetButton;
    TUploadStart_Event OnVMTSendButton;
    TDeleteAll_Event OnVMTDelAllButton;

    void SelectVMTItem(int aItemIndex);
    virtual bool CheckVMTTable(int& ErrorCode, int& ErrorHely);
    void SetListEnabled(bool on);
    bool ListEnabled() const;

    void GetVMTFromDevice();
    void SendVMTToDevice();
    // Asks the host; the points go only when the host reports the device's
    // confirmation through DeleteAllVMTFromDeviceEnded.
    void DeleteAllVMTFromDevice();
    void DeleteAllVMTFromDeviceEnded(bool aDeviceConfirmed);
    bool DeleteAllPending() const { return FDelAllPending; }
    void LoadVMTListFromFile(bool ShowErrors);
    void SaveVMTListToFile(bool ShowErrors);

    TVMTableListView* VMTableListView = nullptr;
    QGroupBox* VMTList_GroupBox = nullptr;
    TVMTSaveAndLoaderVMTV3* SaveLoader() const { return FVMTSaveLoaders; }

protected:
    virtual void RefreshButtonsState();
    // Without the button panel these do nothing.
    virtual void SetSendAndSaveButtonsEnabled(bool on) { PanelSetSendAndSaveButtonsEnabled(on); }
    virtual void SetDelAllButtonEnabled(bool on) { PanelSetDelAllButtonEnabled(on); }
    virtual void SetButtonsEnabled(bool on) { PanelSetButtonsEnabled(on); }
    virtual void DoVMTHolderBeginUpdate() {}
    virtual void DoVMTHolderEndUpdate() {}
    virtual void DoVMTHolderEndDownload() {}
    virtual void DoListEnabledChanged(bool on);

    void RefreshSendAndSaveButtons();
    void RefreshDelAllButton();
    void SetButtonsEnabledState(bool on);
    bool HasPoints() const;
    // The chosen file and the 1-based filter; false when cancelled.
    bool RunFileDialog(bool save, const QString& title, QString& fileName, int& filterIndex);
    bool EditPoint(TVMTableItem_V3* item);

    // Rows: the unit panel on top, then the list with the right-hand panel.
    QVBoxLayout* TopLayout() const { return FTopLayout; }
    QHBoxLayout* BodyLayout() const { return FBodyLayout; }

    // The frame's own right-hand panel of the device and file buttons.
    void BuildButtonPanel(const QString& groupCaption);
    QPushButton* VMT_LekerGomb = nullptr;
    QPushButton* VMT_ElkuldGomb = nullptr;
    QPushButton* VMT_DelAllGomb = nullptr;
    QPushButton* VMT_BetoltGomb = nullptr;
    QPushButton* VMT_MentesGomb = nullptr;
    // The button overrides of the panel frames.
    void PanelSetSendAndSaveButtonsEnabled(bool on);
    void PanelSetDelAllButtonEnabled(bool on);
    void PanelSetButtonsEnabled(bool on);

public:
    // The panel's buttons; null without the panel.
    QPushButton* GetButton() const { return VMT_LekerGomb; }
    QPushButton* SendButton() const { return VMT_ElkuldGomb; }
    QPushButton* DelAllButton() const { return VMT_DelAllGomb; }
    QPushButton* LoadButton() const { return VMT_BetoltGomb; }
    QPushButton* SaveButton() const { return VMT_MentesGomb; }

private:
    void VMTHolderChanged();

    bool FGombokEnabled = false;
    bool FDeleteGombEnabled = false;
    bool FDelAllPending = false;
    bool FListEnabledWanted = true; // the on/off frames switch the list
    QPointer<TDeviceIdentData> FDeviceInfo;
    QPointer<TVMTableHolder_V3> FVMTHolder;
    std::unique_ptr<TBaseTableEventLinks> FLinkVMTHolder;
    TVMTDataMode FVMTDataMode = tvmtd_DevData;
    bool FLehetNullaKetOutElem = false;
    TVMTSaveAndLoaderVMTV3* FVMTSaveLoaders = nullptr;
    QVBoxLayout* FTopLayout = nullptr;
    QHBoxLayout* FBodyLayout = nullptr;
};

class TVMT_FrameV3 : public TVMTList_FrameV3 {
    Q_OBJECT
public:
    explicit TVMT_FrameV3(QWidget* parent = nullptr);
};
