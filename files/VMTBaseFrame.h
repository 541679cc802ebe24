#pragma once
// What the editor frames of both linearisation-table generations share: the
// host's events, the delete that empties the table only after the device
// confirmed it, the loads and saves through the generation's loader, and the
// right-hand panel of device and file buttons with the rules that enable them.
// The list of points and how it is edited are the generation's own.
#include "files/VMTFrameFiles.h"

#include <QFrame>
#include <QPointer>

class QBoxLayout;
class QPushButton;
class TDeviceIdentData;
class TSaveAndLoader;

class TVMTBaseFrame : public QFrame, public TObject {
    Q_OBJECT
public:
    explicit TVMTBaseFrame(QWidget* parent = nullptr);

    TDeviceIdentData* VMT_DeviceInfo() const { return FDeviceInfo.data(); }
    bool DelAllGombEnabled() const { return FDeleteGombEnabled; }
    void SetDelAllGombEnabled(bool value);
    bool LehetNullaKetOutElem() const { return FLehetNullaKetOutElem; }
    void SetLehetNullaKetOutElem(bool value) { FLehetNullaKetOutElem = value; }
    bool ButtonsEnabledState() const { return FGombokEnabled; }
    // The list takes edits; the send and delete buttons follow it.
    virtual bool ListEnabled() const { return true; }

    TChangeVMT_Event OnVMTItemChange;
    TDownloadStart_Event OnVMTGetButton;
    TUploadStart_Event OnVMTSendButton;
    TDeleteAll_Event OnVMTDelAllButton;

    virtual void GetVMTFromDevice() = 0;
    virtual void SendVMTToDevice() = 0;
    // Asks the host; the points go only when the host reports the device's
    // confirmation through DeleteAllVMTFromDeviceEnded.
    void DeleteAllVMTFromDevice();
    void DeleteAllVMTFromDeviceEnded(bool aDeviceConfirmed);
    bool DeleteAllPending() const { return FDelAllPending; }

protected:
    // Whether there is a table to work on.
    virtual bool HasTable() const = 0;
    // The device emptied its table: so does the frame's.
    virtual void DeleteAllConfirmed() = 0;
    // Binds the table and the device to the loader for one load or save, or unbinds them.
    virtual void BindLoader(bool bound) = 0;
    virtual TSaveAndLoader* TableLoader() const = 0;
    virtual void RefreshSendAndSaveButtons() = 0;
    virtual void RefreshDelAllButton() = 0;
    virtual void RefreshButtonsState();

    // Without the button panel these do nothing.
    virtual void SetSendAndSaveButtonsEnabled(bool on);
    virtual void SetDelAllButtonEnabled(bool on);
    virtual void SetButtonsEnabled(bool on);
    void SetButtonsEnabledState(bool on);
    // A new table: nothing waits for the device any more.
    void ForgetPendingDelete() { FDelAllPending = false; }

    // The loader's file kind, and the question before a file of another device type loads.
    void SetUpTableLoader();
    // The panel beside the list; its file buttons run load and save.
    void BuildButtonPanel(QBoxLayout* into, const QString& panelName, const QString& groupCaption,
                          const std::function<void()>& load, const std::function<void()>& save);
    // A load through the bound loader; a failure other than a refused device
    // is told with failedText when showErrors.
    void LoadTableFile(const QString& fileName, const QString& failedText, bool showErrors);
    // A file's points are in the table now, before the change is announced.
    virtual void TableLoaded() {}
    void SaveTableFile(bool showErrors);

    QPushButton* VMT_LekerGomb = nullptr;
    QPushButton* VMT_ElkuldGomb = nullptr;
    QPushButton* VMT_DelAllGomb = nullptr;
    QPushButton* VMT_BetoltGomb = nullptr;
    QPushButton* VMT_MentesGomb = nullptr;
    QPointer<TDeviceIdentData> FDeviceInfo;

private:
    bool FGombokEnabled = false;
    bool FDeleteGombEnabled = false;
    bool FDelAllPending = false;
    bool FLehetNullaKetOutElem = false;
};
