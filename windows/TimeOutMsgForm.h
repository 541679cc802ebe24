#pragma once
// A small stay-on-top notice with a title and a message that closes itself
// when its count-down of whole seconds runs out, or earlier by its OK button
// or its caller. The message may show the remaining time.
#include "windows/TimeOutMessageText.h"

#include <QDialog>

class QLabel;
class QTimer;
class QToolButton;

class TTimeOutMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimeOutMsgForm(QWidget* owner = nullptr);

    void Show(const QString& aFormCaption, const QString& aMsgTitle, const QString& aMsg, uint16_t aTimeOutTimeInSec);
    // Through the message service; the form's result (1 by OK or time-out).
    int ShowModal(const QString& aFormCaption, const QString& aMsgTitle, const QString& aMsg, uint16_t aTimeOutTimeInSec);

    // The close box is offered exactly while OK is.
    bool OkGombVisible() const;
    void SetOkGombVisible(bool visible);
    void TemporaryDisableOkGombVisibility();
    void RestoryOkGombVisibility();

    bool ShowRemaningTimeOnInMsgText() const { return FShowRemaningTimeOnInMsgText; }
    void SetShowRemaningTimeOnInMsgText(bool on);

    int32_t RemainingSeconds() const { return FCountDown.Remaining(); }
    QString MessageText() const;
    QString MessageTitleText() const;
    QToolButton* OkButton() const { return OkGomb; }
    bool TimerActive() const;
    // One second; tests shorten it.
    void SetTickIntervalMs(int ms) { FTickMs = ms; }

public slots:
    void done(int result) override;
    // Escape ends the notice only while OK is offered.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Prepare(const QString& aFormCaption, const QString& aMsgTitle, const QString& aMsg, uint16_t aTimeOutTimeInSec);
    void AutoCloseTimerTick();
    void EndForm();
    void RewriteMessage();

    QToolButton* OkGomb = nullptr;
    QLabel* MessageTitleLabel = nullptr;
    QLabel* MessageLabel = nullptr;
    QTimer* AutoCloseTimer = nullptr;
    QString FMsgLabelMsgText;
    bool FOkGombVisibleYet = false;
    bool FOkVisible = true;
    bool FShowRemaningTimeOnInMsgText = false;
    bool FModal = false;
    TTimeOutCountDown FCountDown;
    int FTickMs = 1000;
};
