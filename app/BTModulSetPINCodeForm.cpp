/*
 * Takes a PIN typed twice and closes with OK only when CheckTQM719PIN accepts the pair. Both edits
 * share one echo mode, which also serves as the stored hide state. The accepted PIN is kept as
 * number and text, readable after closing, until a later OK try replaces or clears it.
 */
#include "app/BTModulSetPINCodeForm.h"

#include "app/ModemButtonRowView.h"
#include "core/MessageService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBTModulSetPINCodeForm::TBTModulSetPINCodeForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set PIN code..."));
    SetPINCodesGroupBox = new QGroupBox(this);
    PINCodeCaptionLabel = new QLabel(QStringLiteral("Password:"), SetPINCodesGroupBox);
    PINCodeEdit = new QLineEdit(SetPINCodesGroupBox);
    RetryPINCodeCaptionLabel = new QLabel(QStringLiteral("Password retry:"), SetPINCodesGroupBox);
    RetryPINCodeEdit = new QLineEdit(SetPINCodesGroupBox);
    HidePasswordCheckBox = new QCheckBox(QStringLiteral("Hide password"), SetPINCodesGroupBox);
    auto* grid = new QGridLayout(SetPINCodesGroupBox);
    grid->addWidget(PINCodeCaptionLabel, 0, 0);
    grid->addWidget(PINCodeEdit, 0, 1);
    grid->addWidget(RetryPINCodeCaptionLabel, 1, 0);
    grid->addWidget(RetryPINCodeEdit, 1, 1);
    grid->addWidget(HidePasswordCheckBox, 2, 1);

    OKGomb = new QPushButton(QStringLiteral("Ok"), this);
    CancelGomb = new QPushButton(QStringLiteral("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SetPINCodesGroupBox);
    layout->addLayout(ModemButtonRow({ OKGomb, CancelGomb }));

    // SetPasswordHide sets this box again, but toggled fires only on a change, so the round trip
    // ends there.
    connect(HidePasswordCheckBox, &QCheckBox::toggled, this, [this](bool on) { SetPasswordHide(on); });
    connect(PINCodeEdit, &QLineEdit::returnPressed, this, [this] {
        if (!PINCodeEdit->text().isEmpty())
            RetryPINCodeEdit->setFocus();
    });
    connect(RetryPINCodeEdit, &QLineEdit::returnPressed, this, [this] {
        if (!RetryPINCodeEdit->text().isEmpty())
            OKGomb->click();
    });
    connect(OKGomb, &QPushButton::clicked, this, [this] { OKGombClick(); });
    connect(CancelGomb, &QPushButton::clicked, this, &QDialog::reject);
    // Brings the edits and the box, which starts unchecked, to the same state. Checking it calls
    // SetPasswordHide a second time with the same value, which changes nothing.
    SetPasswordHide(true);
}

bool TBTModulSetPINCodeForm::PasswordHide() const
{
    return PINCodeEdit->echoMode() == QLineEdit::Password;
}

void TBTModulSetPINCodeForm::SetPasswordHide(bool hide)
{
    const QLineEdit::EchoMode mode = hide ? QLineEdit::Password : QLineEdit::Normal;
    PINCodeEdit->setEchoMode(mode);
    RetryPINCodeEdit->setEchoMode(mode);
    HidePasswordCheckBox->setChecked(hide);
}

// Only the typed text is emptied on each show. The accepted values stay, so after a cancelled
// reopening the getters still give the earlier PIN and a caller has to go by the dialog's result.
void TBTModulSetPINCodeForm::showEvent(QShowEvent* e)
{
    PINCodeEdit->clear();
    RetryPINCodeEdit->clear();
    PINCodeEdit->setFocus();
    QDialog::showEvent(e);
}

void TBTModulSetPINCodeForm::OKGombClick()
{
    const QString pin = PINCodeEdit->text();
    FSyntaxErrCode = CheckTQM719PIN(pin, RetryPINCodeEdit->text());
    if (FSyntaxErrCode != pinErr_None) {
        // A refused try also drops a PIN accepted earlier, so the getters give 0 and an empty
        // text.
        FPasswordNum = 0;
        FPINText.clear();
        ShowMessage(this, mk_Warning, TQM719PINErrorText(FSyntaxErrCode));
        (FSyntaxErrCode == pinErr_RetryEmpty ? RetryPINCodeEdit : PINCodeEdit)->setFocus();
        return;
    }
    // The number loses leading zeros: "0042" becomes 42 here, while FPINText keeps "0042". Four
    // digits reach 9999 at most, which fits 16 bits.
    FPasswordNum = static_cast<uint16_t>(pin.toUInt());
    FPINText = pin;
    accept();
}
