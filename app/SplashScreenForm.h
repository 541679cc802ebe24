#pragma once
// The splash screen shown during the start-up port scan, and the picture it
// shares with the about box.
#include "core/MyBaseComp.h"

#include <QDialog>
#include <QPixmap>
#include <QTimer>

class QLabel;
class QProgressBar;
class QWidget;

// The program's picture, painted at the given size.
QPixmap TarvoPicture(QSize size);

class TBaseSplashScreenForm : public QDialog {
    Q_OBJECT

public:
    explicit TBaseSplashScreenForm(QWidget* owner = nullptr);

    QString Version() const;
    void SetVersion(const QString& value);
    QString Datum() const;
    void SetDatum(const QString& value);
    // ms; stored as steps of 10 ms.
    int Delay() const { return FDelayTime; }
    void SetDelay(int value);
    int DelayMinScreenTime() const { return FMinScreenTime; }
    void SetDelayMinScreenTime(int value) { FMinScreenTime = value; }
    // Upper bound of the time on screen: then the splash closes even when
    // nobody asked (a scan that never ends must not hang the start). 0: none.
    void SetDelayMaxScreenTime(int value) { FMaxScreenTime = value; }
    bool FadeCloseMode() const { return FCloseFadeMode; }
    void SetFadeCloseMode(bool value) { FCloseFadeMode = value; }
    bool EventsModeOn() const { return FEventsModOn; }
    void SetEventsModeOn(bool value);
    // Interval of a fade step (2 ms); tests shorten nothing else.
    void SetFadeInterval(int ms) { FFadeTimer.setInterval(ms); }

    TNotifyEvent OnSplashScreenShow;

    void SetLoadProgressStatusLabelStr(const QString& msg);
    void SetProgressBarStatus(int akt_poz, int max_poz);
    void SetProgressBarStatusAndStatusLabel(int akt_poz, int max_poz, const QString& msg);
    void StepOn();
    void StepOff();
    void CloseWithFadeIfNeed();

    // For the owner and for tests.
    QString StatusText() const;
    int ProgressPosition() const;
    int ProgressMaximum() const;
    bool IsFading() const { return FFadeTimer.isActive(); }
    bool IsClosePending() const { return FCloseAtMinScreenTimerElapsed; }
    int CloseTime() const { return FCloseTime; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

    QLabel* FTitleLabel = nullptr;

private:
    void StepTimerTick();
    void FadeTimerTick();
    void MinScreenTimerTick();
    void MaxScreenTimerTick();
    void StartFade();
    void FinishClose();

    QLabel* FVersionLabel = nullptr;
    QLabel* FDateLabel = nullptr;
    QLabel* FStatusLabel = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QTimer FStepTimer;
    QTimer FFadeTimer;
    QTimer FMinScreenTimer;
    QTimer FMaxScreenTimer;
    QPixmap FPicture;

    int FDelayTime = 0;
    int FSetDelayTime = 0;
    bool FEventsModOn = false;
    bool FOneStepOn = false;
    int FLastStepPoz = -1;
    bool FCloseFadeMode = false;
    int FCloseTime = 255;
    int FMinScreenTime = 1000;
    int FMaxScreenTime = 30000;
    bool FMinScreenTimerEnabled = true;
    bool FMinScreenTimeElapsed = false;
    bool FCloseAtMinScreenTimerElapsed = false;
    bool FClosing = false;
    bool FShownRaised = false;
};

// The program's splash: the base with the title hidden.
class TFormSplashScreen : public TBaseSplashScreenForm {
    Q_OBJECT

public:
    explicit TFormSplashScreen(QWidget* owner = nullptr);
};
