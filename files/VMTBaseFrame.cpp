/*
 * Carries the device and file actions of a table frame, while derived frames supply the table, the
 * loader and the rules for refreshing buttons. Deleting takes two steps: a request to the host
 * sets a pending flag, and the host's later report either empties the table or drops the request.
 * Loading and saving bind the loader first and unbind it at the end. The button setters tolerate a
 * frame whose panel was never built.
 */
#include "files/VMTBaseFrame.h"

#include "core/MessageService.h"
#include "files/SaveAndLoader.h"
#include "files/VMTButtonPanelView.h"
#include "files/VMTFileChooserDialog.h"

#include <QBoxLayout>
#include <QPushButton>

TVMTBaseFrame::TVMTBaseFrame(QWidget* parent)
    : QFrame(parent)
{
}

void TVMTBaseFrame::SetDelAllGombEnabled(bool value)
{
    // Remembers the host's wish; the derived frame's RefreshDelAllButton then brings the button up
    // to date.
    FDeleteGombEnabled = value;
    RefreshDelAllButton();
}

void TVMTBaseFrame::RefreshButtonsState()
{
    RefreshDelAllButton();
    RefreshSendAndSaveButtons();
}

void TVMTBaseFrame::SetButtonsEnabledState(bool on)
{
    // Stored apart from the widgets, so ButtonsEnabledState answers even without a panel.
    FGombokEnabled = on;
    SetButtonsEnabled(on);
}

void TVMTBaseFrame::DeleteAllVMTFromDevice()
{
    bool DelEnabled = true;
    // The handler may clear the flag to call the delete off. Without a handler the request still
    // becomes pending.
    if (OnVMTDelAllButton)
        OnVMTDelAllButton(this, DelEnabled);
    FDelAllPending = DelEnabled && HasTable();
}

void TVMTBaseFrame::DeleteAllVMTFromDeviceEnded(bool aDeviceConfirmed)
{
    const bool pending = FDelAllPending;
    // Cleared before the table is emptied, so each request is used up by one report. A second
    // confirmation, or one that nobody asked for, deletes nothing.
    FDelAllPending = false;
    if (pending && aDeviceConfirmed && HasTable())
        DeleteAllConfirmed();
    // Runs for a refused delete as well, so the buttons are refreshed whatever the device
    // answered.
    RefreshButtonsState();
}

void TVMTBaseFrame::SetUpTableLoader()
{
    TSaveAndLoader* loader = TableLoader();
    loader->Settings()->SetTitle(QStringLiteral("VMT (Linarisation table)"));
    // The handler captures this, so it must not be called after the frame is gone. Only an
    // explicit Yes lets the load go on.
    loader->OnLoadedDeviceInfoMismatch = [this](TObject*, const TDeviceIdentData*, const TDeviceIdentData*,
                                                bool& LoadingContinue) {
        LoadingContinue = AskUser(this, mk_Warning,
                                  tr("The device type does not match the current one!\r\nAre you sure you want to "
                                     "continue loading the data from the file?"),
                                  mb_Yes | mb_No, mb_No)
            == mb_Yes;
    };
}

void TVMTBaseFrame::LoadTableFile(const QString& fileName, const QString& failedText, bool showErrors)
{
    BindLoader(true);
    // Only a positive result counts as loaded; zero is handled as a failure, like a negative code.
    if (TableLoader()->LoadFromFile(fileName) > 0) {
        // The derived frame adapts to the new points first, then the buttons follow, and only then
        // does the host hear of the change. A host handler thus finds the frame up to date.
        TableLoaded();
        RefreshSendAndSaveButtons();
        CallNotify(OnVMTItemChange, this);
        // What the load changed of the file's values, or what the user should check of it.
        if (const QString note = TableLoader()->LoadNote(); !note.isEmpty())
            ShowMessage(this, mk_Information, note);
    } else {
        // Every load that took nothing says so, but one the user stopped at the device question.
        const int code = TableLoader()->LastErrorCodeATLoad();
        const QString detail = TableLoader()->LastLoadErrorDetail();
        // The user has just answered the device question, so a refusal there gets no second
        // message. Other failures show failedText, with the loader's detail on a new line if there
        // is one.
        if (code != slerr::DeviceMismatch && showErrors)
            ShowMessage(this, mk_Warning, detail.isEmpty() ? failedText : failedText + QStringLiteral("\r\n") + detail);
    }
    // Reached after success and failure alike, and only once the note or error has been read from
    // the loader.
    BindLoader(false);
}

void TVMTBaseFrame::SaveTableFile(bool showErrors)
{
    BindLoader(true);
    SaveVMTTableWithDialog(this, TableLoader(), showErrors);
    BindLoader(false);
}

// ---- the button panel

void TVMTBaseFrame::BuildButtonPanel(QBoxLayout* into, const QString& panelName, const QString& groupCaption,
                                     const std::function<void()>& load, const std::function<void()>& save)
{
    const TVMTButtonPanel p = NewVMTButtonPanel(this, panelName, groupCaption);
    VMT_LekerGomb = p.Get;
    VMT_ElkuldGomb = p.Send;
    VMT_DelAllGomb = p.DelAll;
    VMT_BetoltGomb = p.Load;
    VMT_MentesGomb = p.Save;
    into->addWidget(p.Panel);
    // Get and Send reach the derived frame's overrides through virtual calls; the file buttons run
    // the callbacks passed in.
    connect(VMT_LekerGomb, &QPushButton::clicked, this, [this] { GetVMTFromDevice(); });
    connect(VMT_ElkuldGomb, &QPushButton::clicked, this, [this] { SendVMTToDevice(); });
    connect(VMT_DelAllGomb, &QPushButton::clicked, this, [this] { DeleteAllVMTFromDevice(); });
    connect(VMT_BetoltGomb, &QPushButton::clicked, this, load);
    connect(VMT_MentesGomb, &QPushButton::clicked, this, save);
}

void TVMTBaseFrame::SetSendAndSaveButtonsEnabled(bool on)
{
    // BuildButtonPanel sets all five pointers together, so one null check covers Save too.
    if (!VMT_ElkuldGomb)
        return;
    // Send also needs a list that takes edits, Save does not: with on true and ListEnabled()
    // false, Send is off and Save is on.
    VMT_ElkuldGomb->setEnabled(on && ListEnabled());
    VMT_MentesGomb->setEnabled(on);
}

void TVMTBaseFrame::SetDelAllButtonEnabled(bool on)
{
    if (VMT_DelAllGomb)
        VMT_DelAllGomb->setEnabled(on && ListEnabled());
}

void TVMTBaseFrame::SetButtonsEnabled(bool on)
{
    if (!VMT_LekerGomb)
        return;
    // Switching on is not the reverse of switching off. Get and Load come back unconditionally,
    // but Del All depends on the stored wish and the list, and Send and Save on the derived
    // frame's rule.
    if (on) {
        VMT_LekerGomb->setEnabled(true);
        VMT_BetoltGomb->setEnabled(true);
        SetDelAllButtonEnabled(FDeleteGombEnabled);
        RefreshSendAndSaveButtons();
    } else {
        for (QPushButton* b : { VMT_LekerGomb, VMT_ElkuldGomb, VMT_DelAllGomb, VMT_BetoltGomb, VMT_MentesGomb })
            b->setEnabled(false);
    }
}
