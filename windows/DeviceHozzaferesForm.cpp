/*
 * Shows the progress of device work in a dialog that its owner drives and hides. Texts and
 * positions come in through the update methods, which touch the bar only while it is switched on,
 * and a one-cycle message takes the place of the next text. Cancel and Escape meet in AbortClick,
 * which passes the request to OnAbortDevice and leaves the dialog open. Placement against the
 * owner is remembered and applied when the dialog is shown that way, or at once if it is already
 * visible.
 */
#include "windows/DeviceHozzaferesForm.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kHeightWithCancel = 180;
constexpr int kHeightWithoutCancel = 143;
} // namespace

TDeviceHozzaferesForm::TDeviceHozzaferesForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DeviceHozzaferesForm"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 6, 9, 6);
    layout->setSpacing(4);
    MessageTitleLabel = new QLabel(tr("Device read/write progress..."), this);
    QFont bold = MessageTitleLabel->font();
    bold.setBold(true);
    MessageTitleLabel->setFont(bold);
    MessageTitleLabel->setAlignment(Qt::AlignCenter);
    WaitLabel = new QLabel(tr("Please wait!"), this);
    WaitLabel->setAlignment(Qt::AlignCenter);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    MessageLabel = new QLabel(this);
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setWordWrap(true);
    CancelGomb = new QPushButton(tr("Cancel"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // Cancel and abort the work.
    CancelGomb->setAutoDefault(false);
    CancelGomb->hide();
    connect(CancelGomb, &QPushButton::clicked, this, [this] { AbortClick(); });
    layout->addWidget(MessageTitleLabel);
    layout->addWidget(WaitLabel);
    layout->addWidget(bevel);
    layout->addWidget(ProgressBar);
    layout->addWidget(MessageLabel);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelGomb);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(360, kHeightWithoutCancel);
}

QString TDeviceHozzaferesForm::DefaultTitle()
{
    return tr("Device read / write in progress...");
}

void TDeviceHozzaferesForm::SetMessageTitle(const QString& text)
{
    MessageTitleLabel->setText(text.isEmpty() ? DefaultTitle() : text);
}

QString TDeviceHozzaferesForm::MessageTitle() const
{
    return MessageTitleLabel->text();
}

void TDeviceHozzaferesForm::SetMessageStr(const QString& text)
{
    // The one-cycle text wins once and is then cleared: with Saving set, a call with Reading shows
    // Saving, and the call after that shows its own text.
    MessageLabel->setText(FixMessageStr.isEmpty() ? text : FixMessageStr);
    FixMessageStr.clear();
}

QString TDeviceHozzaferesForm::MessageStr() const
{
    return MessageLabel->text();
}

void TDeviceHozzaferesForm::SetProgressBarState(int maximum, bool visible)
{
    // Kept apart from the bar's isVisible(), which is false while the dialog itself is hidden;
    // updates made before showing would otherwise be lost.
    FProgressVisible = visible;
    // A maximum of 0 or less gives the range 0 to 0, which Qt draws as a busy indicator.
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(visible);
}

void TDeviceHozzaferesForm::UpdateForm(const QString& text, int position, int maximum)
{
    SetMessageStr(text);
    UpdateProgressBar(maximum, position);
    // Painted directly, without waiting for the event loop; the overload without a maximum leaves
    // painting to Qt.
    if (isVisible())
        repaint();
}

void TDeviceHozzaferesForm::UpdateForm(const QString& text, int position)
{
    SetMessageStr(text);
    // Clamped to the maximum already set: 150 against a maximum of 100 shows 100.
    if (FProgressVisible)
        ProgressBar->setValue(qBound(0, position, ProgressBar->maximum()));
}

void TDeviceHozzaferesForm::UpdateProgressbarMax(int maximum)
{
    // The value stays if it fits the new range; otherwise Qt resets the bar.
    if (FProgressVisible)
        ProgressBar->setRange(0, qMax(0, maximum));
}

void TDeviceHozzaferesForm::UpdateProgressBar(int maximum, int position)
{
    if (!FProgressVisible)
        return;
    // The range goes first, because QProgressBar ignores a value outside its current range.
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(qBound(0, position, qMax(0, maximum)));
}

void TDeviceHozzaferesForm::SetCancelAbortGombVisible(bool visible)
{
    FCancelGombEnabled = visible;
    CancelGomb->setVisible(visible);
    resize(width(), visible ? kHeightWithCancel : kHeightWithoutCancel);
}

void TDeviceHozzaferesForm::SetOwnerFormPozSettings(TFormPozType placement)
{
    if (placement == FOwnerFormPoz)
        return;
    FOwnerFormPoz = placement;
    // While hidden, the placement is only stored, and ShowInOwnerFormPoz uses it later.
    if (isVisible() && parentWidget())
        FormRepozToOwnerFormPoz(parentWidget(), FOwnerFormPoz);
}

void TDeviceHozzaferesForm::Show()
{
    ProgressBar->setValue(0);
    // Kept: the next message is replaced by it too.
    if (!FixMessageStr.isEmpty())
        MessageLabel->setText(FixMessageStr);
    show();
    raise();
}

// Without an owner the dialog is not even shown. Show comes before the placing, since that step
// activates and paints only a visible dialog.
void TDeviceHozzaferesForm::ShowInOwnerFormPoz()
{
    if (!parentWidget())
        return;
    Show();
    FormRepozToOwnerFormPoz(parentWidget(), FOwnerFormPoz);
}

void TDeviceHozzaferesForm::FormRepozToOwnerFormPoz(QObject* component, TFormPozType placement)
{
    // Against anything but a widget the dialog stays where it is.
    if (auto* form = qobject_cast<QWidget*>(component); form && form != this) {
        // A child widget's own geometry is relative to its parent, so its rectangle is mapped to
        // the screen; a window is measured with its frame.
        const QRect reference
            = form->isWindow() ? form->frameGeometry() : QRect(form->mapToGlobal(QPoint(0, 0)), form->size());
        move(FormPozTopLeft(frameGeometry(), reference, placement));
    }
    if (isVisible()) {
        if (!isActiveWindow())
            activateWindow();
        // Painted now: the device work that follows keeps the event loop busy.
        repaint();
    }
}

void TDeviceHozzaferesForm::AbortClick()
{
    if (!OnAbortDevice)
        return;
    // Written straight to the label, so a waiting one-cycle message neither replaces it nor is
    // used up. It precedes the handler, whose own message can then stand.
    MessageLabel->setText(tr("The aborting in progress"));
    OnAbortDevice(this);
}

int TDeviceHozzaferesForm::ProgressPosition() const
{
    return ProgressBar->value();
}

int TDeviceHozzaferesForm::ProgressMaximum() const
{
    return ProgressBar->maximum();
}

void TDeviceHozzaferesForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The base reject is not called, because it would hide the dialog while the work goes on.
void TDeviceHozzaferesForm::reject()
{
    // Never closes: the owner hides the dialog when its work ends.
    if (FCancelGombEnabled)
        AbortClick();
}

// Spontaneous events come from the window system, a close() in the program sends the other kind.
// QDialog's handler is bypassed because it calls reject and, finding the dialog still visible,
// would ignore the close.
void TDeviceHozzaferesForm::closeEvent(QCloseEvent* event)
{
    // The user cannot close it (Alt+F4); hide() from the owner still works.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // The owner closes it: no abort request (the dialog's own close would reject).
    QWidget::closeEvent(event);
}
