/*
 * Builds a warning dialog with a Yes and a No button and steers stray key presses towards No. Yes
 * ends the dialog with mrYes, while No rejects it, as Escape does. Each showing puts the focus
 * back on No.
 */
#include "files/UserFigyKritikusParamChangeForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TUserFigyKritikusParamChangeForm::TUserFigyKritikusParamChangeForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("UserFigyKritikusParamChangeForm"));
    setWindowTitle(tr("Attention..."));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Attention!"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    for (const QString& text :
         { tr("You want to change the critical parameters of the measurement system. Are you sure to continue?"),
           tr("If you want to change the calibration and the critical parameters, click the \"Yes\" button."),
           tr("If not, click \"No\" to exit!") }) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    YesGomb = new QPushButton(tr("Yes"), this);
    NoGomb = new QPushButton(tr("No"), this);
    // With autoDefault off, Enter falls through to the default button, No, even while Yes has the
    // focus. Yes therefore takes a click, its mnemonic or Space.
    YesGomb->setAutoDefault(false);
    NoGomb->setDefault(true);
    buttons->addWidget(YesGomb);
    buttons->addWidget(NoGomb);
    layout->addLayout(buttons);
    connect(YesGomb, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(NoGomb, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}

void TUserFigyKritikusParamChangeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog shown a second time would otherwise keep the focus where it was left, possibly on
    // Yes.
    NoGomb->setFocus();
}
