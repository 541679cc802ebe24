/*
 * A dialog around one check list frame. Callers attach their mapping through CheckListFrame(); the
 * frame and both buttons are children of the dialog and die with it.
 */
#pragma once
// The modal list of archived fields ("Archive Save List").
#include <QDialog>

class TArchiveCheckListFrame;
class QPushButton;

class TArchiveListSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TArchiveListSettingsForm(QWidget* parent = nullptr);

    TArchiveCheckListFrame* CheckListFrame() const { return FFrame; }
    QPushButton* OkGomb = nullptr;
    QPushButton* MegsemGomb = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TArchiveCheckListFrame* FFrame;
};
