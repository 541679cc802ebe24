/*
 * Lets the user pick one port from a list of "caption=port name" lines; FSelectedComPort holds the
 * pick. FItems, the combo box rows and FHints run parallel by index, so a row's number finds its
 * line and its tooltip. A pick in the box updates FSelectedComPort through SelectionChanged, while
 * the code that fills or sets the box blocks its signals so that the stored port survives.
 */
#include "app/TQM719SelectedBTPortForm.h"

#include "app/ModemButtonRowView.h"
#include "core/MessageService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The value is behind the last '=': an alias may hold one, a port name never does.
QString EntryCaption(const QString& line)
{
    const int eq = line.lastIndexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString EntryValue(const QString& line)
{
    // "Desk=A=COM7" splits into the caption "Desk=A" and the value "COM7". A line without "=" has
    // an empty value, so picking it still counts as no port in OkGombClick.
    const int eq = line.lastIndexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

} // namespace

TTQM719SelectedBTPortForm::TTQM719SelectedBTPortForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Selected Bluetooth Comport..."));
    MsgLabel = new QLabel(
        QStringLiteral("Please select from the list of Bluetooth communications port which they subsequently want to use!"), this);
    MsgLabel->setWordWrap(true);
    SelectedBTComPortCaptionLabel = new QLabel(QStringLiteral("Selected Comport:"), this);
    SelectedBTComPortComboBox = new QComboBox(this);
    SelectedBTComPortComboBox->installEventFilter(this);
    OkGomb = new QPushButton(QStringLiteral("Ok"), this);
    CancelGomb = new QPushButton(QStringLiteral("Cancel"), this);

    auto* row = new QHBoxLayout;
    row->addWidget(SelectedBTComPortCaptionLabel);
    row->addWidget(SelectedBTComPortComboBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MsgLabel);
    layout->addLayout(row);
    layout->addLayout(ModemButtonRow({ OkGomb, CancelGomb }));

    connect(SelectedBTComPortComboBox, &QComboBox::currentIndexChanged, this, [this](int i) { SelectionChanged(i); });
    connect(OkGomb, &QPushButton::clicked, this, [this] { OkGombClick(); });
    connect(CancelGomb, &QPushButton::clicked, this, &QDialog::reject);
}

void TTQM719SelectedBTPortForm::SetSelectedComPort(const QString& port)
{
    FSelectedComPort = port;
    int found = -1;
    for (int i = 0; i < FItems.size() && found < 0; ++i)
        if (!port.isEmpty() && EntryValue(FItems[i]) == port)
            found = i;
    // Without the block, selecting row -1 for an unlisted port would run SelectionChanged and wipe
    // the name just stored.
    const QSignalBlocker block(SelectedBTComPortComboBox);
    SelectedBTComPortComboBox->setCurrentIndex(found);
}

void TTQM719SelectedBTPortForm::SetComPortItemsList(const QStringList& lines)
{
    FItems = lines;
    {
        // clear() and the first addItem both move the current row; unblocked, that would overwrite
        // FSelectedComPort before SetSelectedComPort below can look it up.
        const QSignalBlocker block(SelectedBTComPortComboBox);
        SelectedBTComPortComboBox->clear();
        for (const QString& line : lines)
            SelectedBTComPortComboBox->addItem(EntryCaption(line));
    }
    if (lines.isEmpty())
        FSelectedComPort.clear();
    SetSelectedComPort(FSelectedComPort);
    // clear() dropped the tooltips together with the old rows.
    SetComPortItemsHintsList(FHints);
}

void TTQM719SelectedBTPortForm::SetComPortItemsHintsList(const QStringList& hints)
{
    FHints = hints;
    for (int i = 0; i < SelectedBTComPortComboBox->count(); ++i)
        SelectedBTComPortComboBox->setItemData(i, i < hints.size() ? hints[i] : QString(), Qt::ToolTipRole);
}

void TTQM719SelectedBTPortForm::SelectionChanged(int index)
{
    FSelectedComPort = index >= 0 && index < FItems.size() ? EntryValue(FItems[index]) : QString();
}

void TTQM719SelectedBTPortForm::showEvent(QShowEvent* e)
{
    // Signals are on here, so taking the lone entry also stores its port through SelectionChanged.
    if (SelectedBTComPortComboBox->currentIndex() < 0 && SelectedBTComPortComboBox->count() == 1)
        SelectedBTComPortComboBox->setCurrentIndex(0);
    QDialog::showEvent(e);
}

bool TTQM719SelectedBTPortForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == SelectedBTComPortComboBox && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // With no row chosen the key goes on to the dialog as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SelectedBTComPortComboBox->currentIndex() >= 0) {
            OkGomb->click();
            // Handled here, so the dialog does not act on the same key a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TTQM719SelectedBTPortForm::OkGombClick()
{
    if (FSelectedComPort.isEmpty()) {
        ShowMessage(this, mk_Warning, QStringLiteral("Please select Comport!"));
        SelectedBTComPortComboBox->setFocus();
        return;
    }
    accept();
}
