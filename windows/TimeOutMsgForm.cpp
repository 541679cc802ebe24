/*
 * Shows a notice that counts down and ends itself. Show and ShowModal both go through Prepare,
 * which loads the texts and the count; showEvent then starts the timer, whose ticks rewrite the
 * message and finally call EndForm. The OK button ends in EndForm too, which picks the way out by
 * FModal. While OK is hidden, user attempts to close are refused in reject and closeEvent, but the
 * program's own closing still passes.
 */
#include "windows/TimeOutMsgForm.h"

#include "core/MessageService.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TTimeOutMsgForm::TTimeOutMsgForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TimeOutMsgForm"));
    auto* layout = new QVBoxLayout(this);
    MessageTitleLabel = new QLabel(this);
    QFont titleFont = MessageTitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSize(12);
    MessageTitleLabel->setFont(titleFont);
    MessageTitleLabel->setAlignment(Qt::AlignCenter);
    auto* topBevel = new QFrame(this);
    topBevel->setFrameShape(QFrame::HLine);
    topBevel->setFrameShadow(QFrame::Sunken);
    MessageLabel = new QLabel(this);
    QFont bold = MessageLabel->font();
    bold.setBold(true);
    MessageLabel->setFont(bold);
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setWordWrap(true);
    OkGomb = new QToolButton(this);
    OkGomb->setText(tr("Ok"));
    OkGomb->setMinimumWidth(75);
    connect(OkGomb, &QToolButton::clicked, this, [this] { EndForm(); });
    layout->addWidget(MessageTitleLabel);
    layout->addWidget(topBevel);
    layout->addWidget(MessageLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkGomb);
    buttons->addStretch();
    layout->addLayout(buttons);
    AutoCloseTimer = new QTimer(this);
    connect(AutoCloseTimer, &QTimer::timeout, this, [this] { AutoCloseTimerTick(); });
    resize(340, 150);
}

void TTimeOutMsgForm::Prepare(const QString& aFormCaption, const QString& aMsgTitle, const QString& aMsg,
                              uint16_t aTimeOutTimeInSec)
{
    setWindowTitle(aFormCaption);
    MessageTitleLabel->setText(aMsgTitle);
    FMsgLabelMsgText = aMsg;
    FCountDown.Start(aTimeOutTimeInSec);
    // Must follow the start of the count-down, since the text is built from the remaining seconds.
    RewriteMessage();
    AutoCloseTimer->stop();
    AutoCloseTimer->setInterval(FTickMs);
    // Centres the notice on the owner's top-level window, frame included; without an owner the
    // position is left alone.
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
}

void TTimeOutMsgForm::Show(const QString& aFormCaption, const QString& aMsgTitle, const QString& aMsg,
                           uint16_t aTimeOutTimeInSec)
{
    Prepare(aFormCaption, aMsgTitle, aMsg, aTimeOutTimeInSec);
    FModal = false;
    setModal(false);
    show();
}

int TTimeOutMsgForm::ShowModal(const QString& aFormCaption, const QString& aMsgTitle, const QString& aMsg,
                               uint16_t aTimeOutTimeInSec)
{
    Prepare(aFormCaption, aMsgTitle, aMsg, aTimeOutTimeInSec);
    // Set before the form runs, because EndForm reads it while the form is up to choose accept()
    // over close().
    FModal = true;
    const int result = MessageService().ExecForm(this);
    FModal = false;
    return result;
}

bool TTimeOutMsgForm::OkGombVisible() const
{
    return FOkVisible;
}

void TTimeOutMsgForm::SetOkGombVisible(bool visible)
{
    FOkVisible = visible;
    OkGomb->setVisible(visible);
    // Read before the flags change: afterwards the window is already hidden and would not be shown
    // again. That second show() passes through showEvent, so the current tick starts anew while
    // the seconds left are kept.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowSystemMenuHint, visible);
    setWindowFlag(Qt::WindowCloseButtonHint, visible);
    if (shown)
        show(); // changing the frame's buttons hides a window
}

void TTimeOutMsgForm::TemporaryDisableOkGombVisibility()
{
    // Remembers whether OK was offered, so that the restoring call does not bring up a button that
    // was hidden beforehand. Calls do not nest: a second one would remember the hidden state.
    FOkGombVisibleYet = FOkVisible;
    if (FOkVisible)
        SetOkGombVisible(false);
}

void TTimeOutMsgForm::RestoryOkGombVisibility()
{
    if (FOkGombVisibleYet)
        SetOkGombVisible(true);
}

void TTimeOutMsgForm::SetShowRemaningTimeOnInMsgText(bool on)
{
    FShowRemaningTimeOnInMsgText = on;
    // A hidden form needs no rewrite here; Prepare builds the text before the next showing.
    if (on && isVisible())
        RewriteMessage();
}

QString TTimeOutMsgForm::MessageText() const
{
    return MessageLabel->text();
}

QString TTimeOutMsgForm::MessageTitleText() const
{
    return MessageTitleLabel->text();
}

bool TTimeOutMsgForm::TimerActive() const
{
    return AutoCloseTimer->isActive();
}

void TTimeOutMsgForm::RewriteMessage()
{
    MessageLabel->setText(FillRemainingTime(FMsgLabelMsgText, FCountDown.Remaining(), FShowRemaningTimeOnInMsgText));
}

void TTimeOutMsgForm::AutoCloseTimerTick()
{
    // With a time-out of 2 the first tick leaves 1 and the second leaves 0 and ends the notice. A
    // time-out of 0 still stays up for one tick.
    const bool ended = FCountDown.Tick();
    if (FShowRemaningTimeOnInMsgText)
        RewriteMessage();
    if (ended) {
        AutoCloseTimer->stop();
        EndForm();
    }
}

void TTimeOutMsgForm::EndForm()
{
    // accept() gives the modal caller result 1 and does not pass through reject(), so a time-out
    // works with OK hidden too. close() sends a close event that is not spontaneous, which
    // closeEvent lets through.
    if (FModal)
        accept();
    else
        close();
}

void TTimeOutMsgForm::done(int result)
{
    // Accepting and rejecting both arrive here; a plain close() is covered by closeEvent, which
    // stops the timer itself.
    AutoCloseTimer->stop();
    QDialog::done(result);
}

void TTimeOutMsgForm::reject()
{
    if (FOkVisible)
        QDialog::reject();
}

void TTimeOutMsgForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    AutoCloseTimer->start(FTickMs);
}

void TTimeOutMsgForm::closeEvent(QCloseEvent* event)
{
    // Without OK the user cannot close the notice; its caller always can.
    if (event->spontaneous() && !FOkVisible) {
        event->ignore();
        return;
    }
    AutoCloseTimer->stop();
    // QDialog's own handler would call reject(), which does nothing while OK is hidden, and the
    // program's close() would then fail. The QWidget handler avoids that.
    QWidget::closeEvent(event);
}
