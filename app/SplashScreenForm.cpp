/*
 * Paints the program's picture and runs a modal start-up splash driven by four timers. The step
 * timer moves the progress bar, the minimum timer holds back an early close, the maximum timer
 * forces one, and the fade timer lowers the opacity. showEvent resets this state and starts the
 * timers; the ways to close meet in FinishClose, which sets FClosing before it ends the dialog. In
 * events mode the owner drives the steps with StepOn and StepOff and asks for the close through
 * CloseWithFadeIfNeed.
 */
#include "app/SplashScreenForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int kEventsStepInterval = 10;
constexpr int kFreeStepInterval = 100;
constexpr int kFadeStep = 5;
}

QPixmap TarvoPicture(QSize size)
{
    // A new QPixmap of a given size holds undefined pixels, so the gradient has to cover the whole
    // rectangle before anything else is drawn.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0.0, QColor(0x12, 0x3a, 0x63));
    gradient.setColorAt(1.0, QColor(0x2f, 0x80, 0xb8));
    painter.fillRect(pixmap.rect(), gradient);
    // A level gauge: a tank with its filling and the radar's echo arcs.
    const int h = size.height();
    const QRectF tank(size.width() * 0.72, h * 0.18, size.width() * 0.16, h * 0.62);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(tank, 6, 6);
    const QRectF filling(tank.left() + 3, tank.top() + tank.height() * 0.45, tank.width() - 6, tank.height() * 0.55 - 3);
    painter.fillRect(filling, QColor(120, 200, 255, 170));
    for (int i = 1; i <= 3; ++i) {
        const qreal r = tank.width() * 0.18 * i;
        // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock: 140
        // degrees from 200 pass through 270, so the bow bulges downward to the filling.
        painter.drawArc(QRectF(tank.center().x() - r, tank.top() + 8 - r / 2, 2 * r, r), 200 * 16, 140 * 16);
    }
    QFont font = painter.font();
    // A sixth of the height, but at least 12 pixels: 323 gives 53, while 48 would give 8 and is
    // raised to 12.
    font.setPixelSize(qMax(12, h / 6));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(size.width() * 0.06, h * 0.04, size.width() * 0.6, h * 0.26), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Tarvo2"));
    return pixmap;
}

TBaseSplashScreenForm::TBaseSplashScreenForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    // The size is fixed first because the picture is painted once at size() and is not scaled
    // later.
    setFixedSize(558, 323);
    FPicture = TarvoPicture(size());

    FTitleLabel = new QLabel(tr("Tarvo Configuration Software"), this);
    QFont titleFont = FTitleLabel->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    FTitleLabel->setFont(titleFont);
    FVersionLabel = new QLabel(this);
    FDateLabel = new QLabel(this);
    FStatusLabel = new QLabel(this);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setTextVisible(false);
    FProgressBar->setMaximumHeight(14);

    auto* info = new QGridLayout;
    info->addWidget(new QLabel(tr("Version:"), this), 0, 0);
    info->addWidget(FVersionLabel, 0, 1);
    info->addWidget(new QLabel(tr("Date:"), this), 1, 0);
    info->addWidget(FDateLabel, 1, 1);
    info->setColumnStretch(2, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    bottom->setAutoFillBackground(true);
    auto* bottomLayout = new QVBoxLayout(bottom);
    auto* waitRow = new QHBoxLayout;
    waitRow->addWidget(new QLabel(tr("Loading progress...   Please wait!"), bottom));
    waitRow->addWidget(FStatusLabel, 1);
    bottomLayout->addLayout(waitRow);
    bottomLayout->addWidget(FProgressBar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(24, 110, 24, 8);
    top->addWidget(FTitleLabel);
    top->addLayout(info);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addWidget(bottom);
    // findChildren also returns the labels inside the bottom panel; the parent test leaves those
    // in their normal colour, as only the others lie on the dark picture.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->parentWidget() == this)
            label->setStyleSheet(QStringLiteral("color: white;"));

    FStepTimer.setSingleShot(true);
    FStepTimer.setInterval(kFreeStepInterval);
    FFadeTimer.setInterval(2);
    FMinScreenTimer.setSingleShot(true);
    FMaxScreenTimer.setSingleShot(true);
    connect(&FStepTimer, &QTimer::timeout, this, [this] { StepTimerTick(); });
    connect(&FFadeTimer, &QTimer::timeout, this, [this] { FadeTimerTick(); });
    connect(&FMinScreenTimer, &QTimer::timeout, this, [this] { MinScreenTimerTick(); });
    connect(&FMaxScreenTimer, &QTimer::timeout, this, [this] { MaxScreenTimerTick(); });
    // A range of 0 to 0 makes QProgressBar show its busy look until SetDelay or the owner gives a
    // real maximum.
    SetProgressBarStatus(0, 0);
}

QString TBaseSplashScreenForm::Version() const { return FVersionLabel->text(); }
void TBaseSplashScreenForm::SetVersion(const QString& value) { FVersionLabel->setText(value); }
QString TBaseSplashScreenForm::Datum() const { return FDateLabel->text(); }
void TBaseSplashScreenForm::SetDatum(const QString& value) { FDateLabel->setText(value); }
QString TBaseSplashScreenForm::StatusText() const { return FStatusLabel->text(); }
int TBaseSplashScreenForm::ProgressPosition() const { return FProgressBar->value(); }
int TBaseSplashScreenForm::ProgressMaximum() const { return FProgressBar->maximum(); }

// FDelayTime counts down while FSetDelayTime keeps the start value: 2000 gives 200 steps, and
// after 50 ticks the bar stands at 200 - 150 = 50. A negative value becomes 0.
void TBaseSplashScreenForm::SetDelay(int value)
{
    FDelayTime = qMax(0, value / 10);
    FSetDelayTime = FDelayTime;
    SetProgressBarStatus(0, FSetDelayTime);
    FOneStepOn = false;
}

void TBaseSplashScreenForm::SetEventsModeOn(bool value)
{
    if (FEventsModOn == value)
        return;
    FEventsModOn = value;
    FStepTimer.setInterval(value ? kEventsStepInterval : kFreeStepInterval);
    if (!value)
        FOneStepOn = false;
}

void TBaseSplashScreenForm::SetLoadProgressStatusLabelStr(const QString& msg)
{
    FStatusLabel->setText(msg);
}

void TBaseSplashScreenForm::SetProgressBarStatus(int akt_poz, int max_poz)
{
    // The maximum goes first: QProgressBar ignores a value outside its range, so when the maximum
    // grows from 10 to 100, a position of 50 set before it would be lost.
    FProgressBar->setMaximum(max_poz);
    FProgressBar->setValue(akt_poz);
}

void TBaseSplashScreenForm::SetProgressBarStatusAndStatusLabel(int akt_poz, int max_poz, const QString& msg)
{
    SetProgressBarStatus(akt_poz, max_poz);
    SetLoadProgressStatusLabelStr(msg);
}

// Lets the steps run on in events mode; a StepOff that has not taken effect yet is cancelled here.
void TBaseSplashScreenForm::StepOn()
{
    if (!FEventsModOn || FClosing)
        return;
    FOneStepOn = false;
    FStepTimer.start();
}

// Does not stop the timer but marks the pending tick as the last one: StepTimerTick still moves
// the bar once and then does not restart.
void TBaseSplashScreenForm::StepOff()
{
    if (!FEventsModOn || FOneStepOn || !FStepTimer.isActive())
        return;
    FOneStepOn = true;
    FLastStepPoz = FDelayTime;
}

void TBaseSplashScreenForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (parentWidget() && parentWidget()->isVisible())
        move(parentWidget()->geometry().center() - rect().center());
    FCloseTime = 255;
    setWindowOpacity(1.0);
    FClosing = false;
    FStepTimer.setInterval(FEventsModOn ? kEventsStepInterval : kFreeStepInterval);
    if (!FEventsModOn)
        FStepTimer.start();
    FMinScreenTimeElapsed = false;
    FCloseAtMinScreenTimerElapsed = false;
    FMinScreenTimer.setInterval(FMinScreenTime);
    if (FMinScreenTimerEnabled)
        FMinScreenTimer.start();
    if (FMaxScreenTime > 0)
        FMaxScreenTimer.start(FMaxScreenTime);
    // Once per showing, after the dialog's own loop runs: the handler starts the scan.
    if (!FShownRaised) {
        FShownRaised = true;
        QTimer::singleShot(0, this, [this] { CallNotify(OnSplashScreenShow, nullptr); });
    }
}

void TBaseSplashScreenForm::StepTimerTick()
{
    FStepTimer.stop();
    if (FDelayTime > 0)
        --FDelayTime;
    FProgressBar->setValue(FSetDelayTime - FDelayTime);
    // In events mode reaching 0 closes nothing; the owner or the maximum timer has to do that.
    if (FDelayTime > 0) {
        if (!FOneStepOn)
            FStepTimer.start();
    } else if (!FEventsModOn) {
        if (FCloseFadeMode)
            StartFade();
        else
            FinishClose();
    }
    FOneStepOn = false;
}

void TBaseSplashScreenForm::CloseWithFadeIfNeed()
{
    // The work is done: a bar left part way would contradict the text.
    FStepTimer.stop();
    FDelayTime = 0;
    FProgressBar->setValue(FProgressBar->maximum());
    // A close asked for before the minimum time is over is only noted; MinScreenTimerTick calls
    // this method again when the timer runs out.
    if (FMinScreenTimerEnabled && FMinScreenTimer.isActive() && !FMinScreenTimeElapsed && !FCloseAtMinScreenTimerElapsed) {
        FCloseAtMinScreenTimerElapsed = true;
        return;
    }
    if (FCloseFadeMode && FCloseTime != 0) {
        StartFade();
        return;
    }
    FinishClose();
}

void TBaseSplashScreenForm::MinScreenTimerTick()
{
    FMinScreenTimer.stop();
    FMinScreenTimeElapsed = true;
    if (FMinScreenTimerEnabled && FCloseAtMinScreenTimerElapsed)
        CloseWithFadeIfNeed();
}

void TBaseSplashScreenForm::MaxScreenTimerTick()
{
    // With the minimum timer stopped, CloseWithFadeIfNeed cannot put the close off again.
    FMinScreenTimer.stop();
    FMinScreenTimeElapsed = true;
    CloseWithFadeIfNeed();
}

void TBaseSplashScreenForm::StartFade()
{
    if (FFadeTimer.isActive() || !FCloseFadeMode)
        return;
    FCloseTime = 255;
    setWindowOpacity(1.0);
    FFadeTimer.start();
}

void TBaseSplashScreenForm::FadeTimerTick()
{
    // From 255 in steps of 5 the fade takes 51 ticks; the first one sets an opacity of 250 / 255,
    // about 0.98.
    if (FCloseTime != 0)
        FCloseTime = qMax(0, FCloseTime - kFadeStep);
    setWindowOpacity(FCloseTime / 255.0);
    if (FCloseTime != 0)
        return;
    FFadeTimer.stop();
    FinishClose();
}

void TBaseSplashScreenForm::FinishClose()
{
    // Set before done(), so that reject() and closeEvent() no longer hold the dialog open.
    FClosing = true;
    FStepTimer.stop();
    FMinScreenTimer.stop();
    FMaxScreenTimer.stop();
    FFadeTimer.stop();
    done(QDialog::Accepted);
}

void TBaseSplashScreenForm::closeEvent(QCloseEvent* event)
{
    // Only our own close (or a finished fade) ends the splash.
    if (!FClosing && (FCloseFadeMode && FCloseTime != 0)) {
        event->ignore();
        return;
    }
    // With the fade off, the base calls reject(), which does nothing while FClosing is false, and
    // then ignores the event because the dialog is still visible.
    QDialog::closeEvent(event);
}

void TBaseSplashScreenForm::keyPressEvent(QKeyEvent* event)
{
    // Swallows the keys so that Esc does not reach QDialog and end the splash.
    event->accept();
}

void TBaseSplashScreenForm::reject()
{
    if (FClosing)
        QDialog::reject();
}

void TBaseSplashScreenForm::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, FPicture);
    QDialog::paintEvent(event);
}

TFormSplashScreen::TFormSplashScreen(QWidget* owner)
    : TBaseSplashScreenForm(owner)
{
    FTitleLabel->hide();
}
