/*
 * Builds and runs a stacked password dialog whose subclass supplies the contents and the check.
 * The subclass constructor adds texts and entries in display order and then calls FinishLayout.
 * The entry list ties the rest together: the hide switch, the clearing on show and the Enter
 * handling all work through it.
 */
#include "windows/PasswordEntryDialog.h"

#include "core/MessageService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The line edit takes over the changed input, so small letters turn into capitals as they are
// typed. The result is Acceptable for every text, so the check is left to OkClick.
QValidator::State TUpperCaseValidator::validate(QString& input, int&) const
{
    input = input.toUpper();
    return Acceptable;
}

TPasswordEntryDialog::TPasswordEntryDialog(QWidget* owner, const QString& okCaption) : QDialog(owner)
{
    FLayout = new QVBoxLayout(this);
    setMinimumWidth(340);
    HidePass = new QCheckBox(tr("Hide password"), this);
    HidePass->setChecked(true);
    OkGomb = new QPushButton(okCaption, this);
    OkGomb->setDefault(true);
    CancelGomb = new QPushButton(tr("Cancel"), this);
    // OK does not close the dialog by itself: the subclass's OkClick has to call accept().
    connect(OkGomb, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelGomb, &QPushButton::clicked, this, &QDialog::reject);
    connect(HidePass, &QCheckBox::toggled, this, [this](bool hide) {
        for (QLineEdit* e : std::as_const(FEntries))
            e->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    });
}

QLabel* TPasswordEntryDialog::AddText(const QString& text, bool bold)
{
    auto* label = new QLabel(text, this);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    FLayout->addWidget(label);
    return label;
}

QLineEdit* TPasswordEntryDialog::AddEntry(bool upperCase, int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(maxLength);
    // The toggle handler reaches only entries already in the list, so a new one takes the switch's
    // present state here.
    edit->setEchoMode(HidePass->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
    if (upperCase)
        edit->setValidator(new TUpperCaseValidator(edit));
    edit->installEventFilter(this);
    FEntries << edit;
    FLayout->addWidget(edit);
    return edit;
}

void TPasswordEntryDialog::FinishLayout()
{
    FLayout->addWidget(HidePass);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkGomb);
    buttons->addWidget(CancelGomb);
    FLayout->addLayout(buttons);
}

bool TPasswordEntryDialog::PasswordHide() const
{
    return HidePass->isChecked();
}

void TPasswordEntryDialog::SetPasswordHide(bool hide)
{
    HidePass->setChecked(hide);
}

int TPasswordEntryDialog::Execute()
{
    return MessageService().ExecForm(this);
}

void TPasswordEntryDialog::Refuse(const QString& warning, QLineEdit* focus)
{
    ShowMessage(this, mk_Warning, warning);
    if (focus)
        focus->setFocus();
}

void TPasswordEntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Clearing on each show keeps a reused dialog from offering the text typed last time.
    for (QLineEdit* e : std::as_const(FEntries))
        e->clear();
    if (!FEntries.isEmpty())
        FEntries.first()->setFocus();
    // Centres on the owner's top-level window: with its centre at (500, 400), a dialog of 340 x
    // 200 moves to (331, 301).
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
}

bool TPasswordEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A watched object that is no line edit casts to null, which is not in the list and gives -1.
    const int index = FEntries.indexOf(qobject_cast<QLineEdit*>(watched));
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The key never reaches the default button: OK is pressed only on purpose.
    if (!FEntries[index]->text().isEmpty()) {
        // With two entries, Enter in entry 0 leads to entry 1; in entry 1 the next index 2 is past
        // the end, so OK gets the focus.
        QWidget* next = index + 1 < FEntries.size() ? static_cast<QWidget*>(FEntries[index + 1]) : OkGomb;
        next->setFocus(Qt::TabFocusReason);
    }
    // Enter is consumed for an empty entry too, where the focus simply stays.
    return true;
}
