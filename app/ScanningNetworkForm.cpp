/*
 * Builds a stay-on-top dialog that shows a detection's progress as a message, a bar and a row of
 * two-character cells. InitState has to come first, because it sets both the number of cells and
 * the range of the bar; until then updates have no cell to write to. Each
 * UpdateLabelsAndProgressBar call then rewrites one cell in FFoundDeviceStr, and ShowCells copies
 * that string to its label. The button, the Escape key and reject all end in AbortClick, which
 * only passes the wish on through OnAbortNetworkScanning.
 */
#include "app/ScanningNetworkForm.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TScanningNetworkForm::TScanningNetworkForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ScanningNetworkForm"));
    setWindowTitle(tr("Scanning network..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    FGroupBox = new QGroupBox(this);
    auto* box = new QVBoxLayout(FGroupBox);
    ScanningNetworkLabel = new QLabel(tr("Scanning network..."), FGroupBox);
    QFont bold = ScanningNetworkLabel->font();
    bold.setBold(true);
    ScanningNetworkLabel->setFont(bold);
    KeremVarjonLabel = new QLabel(tr("Please wait..."), FGroupBox);
    MessageScanningLabel = new QLabel(FGroupBox);
    FoundDeviceMsgLabel = new QLabel(FGroupBox);
    FoundDeviceMsgLabel->setWordWrap(true);
    // If the family is missing, the style hint makes Qt pick another typewriter font. Equal
    // character widths keep the cells in place when "__" turns into digits.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    FoundDeviceMsgLabel->setFont(mono);
    ScanningNetworkProgressBar = new QProgressBar(FGroupBox);
    ScanningNetworkProgressBar->setRange(0, 15);
    ScanningNetworkProgressBar->setTextVisible(false);
    // Blue at the start, red at the end of the range.
    ScanningNetworkProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 blue, stop:1 red); }"));
    box->addWidget(ScanningNetworkLabel);
    box->addWidget(KeremVarjonLabel);
    box->addWidget(MessageScanningLabel);
    box->addWidget(FoundDeviceMsgLabel);
    box->addWidget(ScanningNetworkProgressBar);
    layout->addWidget(FGroupBox);
    ScanningNetworkAbortGomb = new QPushButton(tr("Abort"), this);
    connect(ScanningNetworkAbortGomb, &QPushButton::clicked, this, [this] { AbortClick(); });
    layout->addWidget(ScanningNetworkAbortGomb, 0, Qt::AlignHCenter);
    resize(420, 220);
}

// Both ends count: max_poz 3 gives four cells, 12 characters, and a bar from 0 to 3. A negative
// max_poz is taken as 0 and still leaves one cell.
void TScanningNetworkForm::InitState(int max_poz)
{
    max_poz = qMax(0, max_poz);
    FFoundDeviceStr.clear();
    for (int i = 0; i <= max_poz; ++i)
        FFoundDeviceStr += QStringLiteral("__ ");
    ShowCells();
    ScanningNetworkProgressBar->setRange(0, max_poz);
    ScanningNetworkProgressBar->setValue(0);
    if (isVisible())
        FGroupBox->adjustSize();
}

void TScanningNetworkForm::UpdateLabelsAndProgressBar(const QString& message_label, int progress_pos, int found_device_state)
{
    MessageScanningLabel->setText(message_label);
    // Clamped because QProgressBar ignores a value outside its range and would stay where it was.
    ScanningNetworkProgressBar->setValue(qBound(ScanningNetworkProgressBar->minimum(), progress_pos,
                                                ScanningNetworkProgressBar->maximum()));
    // Cell of address pos: characters 3*pos+1 and 3*pos+2 (1-based).
    if (progress_pos < 0 || FFoundDeviceStr.size() < 3 * progress_pos + 2)
        return;
    // Any state other than 1 or 2 puts the cell back to "__".
    QString cell = QStringLiteral("__");
    if (found_device_state == 1)
        cell = QStringLiteral("xx");
    else if (found_device_state == 2)
        cell = QStringLiteral("%1").arg(progress_pos, 2, 10, QLatin1Char('0')).right(2);
    // Position 5 replaces characters 15 and 16 (0-based) with "05" and leaves the space at 17. The
    // length never changes, so the other cells stay put; position 100 would show its last two
    // digits, "00".
    FFoundDeviceStr.replace(3 * progress_pos, 2, cell);
    ShowCells();
}

void TScanningNetworkForm::UpdateLabels(const QString& message_label)
{
    MessageScanningLabel->setText(message_label);
}

void TScanningNetworkForm::ShowFormCenterOnOwner()
{
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    if (QWidget* owner = parentWidget()) {
        // move() takes screen coordinates for a window but parent coordinates for an embedded
        // widget.
        const QPoint centre = isWindow() ? owner->mapToGlobal(owner->rect().center()) : owner->rect().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    if (wasVisible) {
        show();
        // Hiding gave up the keyboard focus, which Escape needs to reach this dialog.
        setFocus();
    }
}

void TScanningNetworkForm::AbortClick()
{
    if (!OnAbortNetworkScanning)
        return;
    // Set before the callback, so a message the callback sets itself is not overwritten.
    MessageScanningLabel->setText(tr("The aborting in progress..."));
    OnAbortNetworkScanning(this);
}

QString TScanningNetworkForm::MessageText() const
{
    return MessageScanningLabel->text();
}

int TScanningNetworkForm::ProgressPosition() const
{
    return ScanningNetworkProgressBar->value();
}

int TScanningNetworkForm::ProgressMaximum() const
{
    return ScanningNetworkProgressBar->maximum();
}

void TScanningNetworkForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        AbortClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog sends a close request here too. The base reject is not called, so the dialog stays open.
void TScanningNetworkForm::reject()
{
    // Escape presses Abort; the dialog closes when the detection ends.
    AbortClick();
}

void TScanningNetworkForm::ShowCells()
{
    FoundDeviceMsgLabel->setText(FFoundDeviceStr);
}
