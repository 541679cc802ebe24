#pragma once
// "Set PIN code...": the new pairing PIN of the modem's Bluetooth module,
// typed twice. OK only closes with a PIN the module takes as it stands.
#include "app/TQM719ModuleTextChecks.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TBTModulSetPINCodeForm : public QDialog {
public:
    explicit TBTModulSetPINCodeForm(QWidget* parent = nullptr);

    bool PasswordHide() const;
    void SetPasswordHide(bool hide);
    // The accepted PIN; 0 until OK took one.
    uint16_t PINCode() const { return FPasswordNum; }
    // The accepted PIN as the module gets it: always four digits.
    QString PINCodeInStr() const { return FPINText; }

    QGroupBox* SetPINCodesGroupBox;
    QLabel* PINCodeCaptionLabel;
    QLineEdit* PINCodeEdit;
    QLabel* RetryPINCodeCaptionLabel;
    QLineEdit* RetryPINCodeEdit;
    QCheckBox* HidePasswordCheckBox;
    QPushButton* OKGomb;
    QPushButton* CancelGomb;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OKGombClick();

    TTQM719PINSyntaxErr FSyntaxErrCode = pinErr_None;
    uint16_t FPasswordNum = 0;
    QString FPINText;
};
