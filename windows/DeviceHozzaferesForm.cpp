#include "windows/DeviceHozzaferesForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TDeviceHozzaferesForm::TDeviceHozzaferesForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DeviceHozzaferesForm"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    FTitleLabel = new QLabel(DefaultTitle(), this);
    QFont bold = FTitleLabel->font();
    bold.setBold(true);
    FTitleLabel->setFont(bold);
    FMessageLabel = new QLabel(this);
    FMessageLabel->setWordWrap(true);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setTextVisible(false);
    FProgressBar->hide();
    FCancelButton = new QPushButton(tr("Cancel"), this);
    FCancelButton->hide();
    connect(FCancelButton, &QPushButton::clicked, this, [this] { AbortClick(); });
    layout->addWidget(FTitleLabel);
    layout->addWidget(FMessageLabel);
    layout->addWidget(FProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(360, 143);
}

QString TDeviceHozzaferesForm::DefaultTitle()
{
    return tr("Device read / write in progress...");
}

void TDeviceHozzaferesForm::SetMessageTitle(const QString& text)
{
    FTitleLabel->setText(text.isEmpty() ? DefaultTitle() : text);
}

QString TDeviceHozzaferesForm::MessageTitle() const
{
    return FTitleLabel->text();
}

void TDeviceHozzaferesForm::SetMessageStr(const QString& text)
{
    if (!FFixedOneCycleMessage.isEmpty()) {
        FMessageLabel->setText(FFixedOneCycleMessage);
        FFixedOneCycleMessage.clear();
        return;
    }
    FMessageLabel->setText(text);
}

QString TDeviceHozzaferesForm::MessageStr() const
{
    return FMessageLabel->text();
}

void TDeviceHozzaferesForm::SetProgressBarState(int maximum, bool visible)
{
    FProgressVisible = visible;
    FProgressBar->setRange(0, qMax(0, maximum));
    FProgressBar->setValue(0);
    FProgressBar->setVisible(visible);
}

void TDeviceHozzaferesForm::UpdateForm(const QString& text, int position, int maximum)
{
    SetMessageStr(text);
    if (FProgressVisible) {
        FProgressBar->setRange(0, qMax(0, maximum));
        FProgressBar->setValue(qBound(0, position, qMax(0, maximum)));
    }
    update();
}

void TDeviceHozzaferesForm::UpdateProgressbarMax(int maximum)
{
    if (FProgressVisible)
        FProgressBar->setRange(0, qMax(0, maximum));
}

void TDeviceHozzaferesForm::SetCancelAbortGombVisible(bool visible)
{
    FCancelVisible = visible;
    FCancelButton->setVisible(visible);
    resize(width(), visible ? 180 : 143);
}

void TDeviceHozzaferesForm::FormRepozToOwnerFormPoz(QWidget* ownerForm, TFormPozition position)
{
    if (!ownerForm || position != fp_Center)
        return;
    QPoint centre = ownerForm->mapToGlobal(ownerForm->rect().center());
    if (!isWindow() && parentWidget())
        centre = parentWidget()->mapFromGlobal(centre);
    move(centre.x() - width() / 2, centre.y() - height() / 2);
}

void TDeviceHozzaferesForm::ShowProgress()
{
    FProgressBar->setValue(0);
    if (!FFixedOneCycleMessage.isEmpty())
        SetMessageStr(QString());
    show();
    raise();
}

void TDeviceHozzaferesForm::AbortClick()
{
    if (!OnAbortRequest)
        return;
    FMessageLabel->setText(tr("The aborting in progress"));
    OnAbortRequest(this);
}

bool TDeviceHozzaferesForm::ProgressBarVisible() const
{
    return FProgressVisible;
}

int TDeviceHozzaferesForm::ProgressPosition() const
{
    return FProgressBar->value();
}

int TDeviceHozzaferesForm::ProgressMaximum() const
{
    return FProgressBar->maximum();
}

void TDeviceHozzaferesForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        AbortClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDeviceHozzaferesForm::reject()
{
    // Escape reaches here too; the dialog closes only when its owner says so.
    AbortClick();
}

void TDeviceHozzaferesForm::closeEvent(QCloseEvent* event)
{
    // The user cannot close it (Alt+F4); hide() from the owner still works.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
