/*
 * Puts the check list frame above an Ok and a Cancel button. Ticks reach the mapping as they are
 * made, so the buttons hand nothing over and only set the dialog's result.
 */
#include "windows/ArchiveListSettingsForm.h"

#include "windows/ArchiveCheckListFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TArchiveListSettingsForm::TArchiveListSettingsForm(QWidget* parent)
    : QDialog(parent)
    , FFrame(new TArchiveCheckListFrame(this))
{
    setWindowTitle(tr("Archive Save List"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FFrame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkGomb = new QPushButton(tr("Ok"), this);
    MegsemGomb = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(OkGomb);
    buttons->addWidget(MegsemGomb);
    layout->addLayout(buttons);
    connect(OkGomb, &QPushButton::clicked, this, &QDialog::accept);
    connect(MegsemGomb, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 320);
}

void TArchiveListSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the list after the base class has handled the event, so the keyboard starts on
    // the rows and not on a button.
    FFrame->List()->setFocus();
}

void TArchiveListSettingsForm::keyPressEvent(QKeyEvent* event)
{
    const bool esc = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    const bool altF4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier;
    // Modifiers must match exactly. Other keys, such as Enter for the default button, are left to
    // QDialog.
    if (esc || altF4) {
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
