/*
 * Declares the confirmation dialog and the result code that means consent.
 */
#pragma once
// "Attention...": confirms a change of a calibration parameter.
#include <QDialog>

class QPushButton;

class TUserFigyKritikusParamChangeForm : public QDialog {
    Q_OBJECT
public:
    // Not QDialog::Accepted, which is 1: callers must compare the result of exec() with this
    // value.
    static constexpr int mrYes = 6;

    explicit TUserFigyKritikusParamChangeForm(QWidget* owner = nullptr);

    QPushButton* YesButton() const { return YesGomb; }
    QPushButton* NoButton() const { return NoGomb; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* YesGomb = nullptr;
    QPushButton* NoGomb = nullptr;
};
