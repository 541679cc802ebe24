/*
 * Shows a status word and an error word as two lists of sixteen rows, one row per bit, each list
 * in its own roll-out. A changed pair is stored and painted by UpdateDeviceErrorAndStatusFields,
 * which lays the form's colour arrays over the item table, lets StatusRows work out the rows and
 * then colours the roll-out buttons. Folding or opening a roll-out repaints the same way, because
 * the button colour depends on the folded state, and brings "Collapse all" in line.
 */
#include "windows/ZorGenStatusAndErrorForm.h"

#include "windows/ColorComboBoxView.h"
#include "windows/RollOutView.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBitListMinWidth = 230;

// The roll-outs' column: as tall as its contents until that would leave the
// screen, then it scrolls. It asks the window to resize whenever a roll-out
// opens or closes.
class TStatusRollOutArea final : public QScrollArea {
public:
    explicit TStatusRollOutArea(QWidget* parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        // Room for the window's title bar, its bottom row and margins.
        constexpr int kReserved = 120;
        // With 1040 pixels available the room is 920: contents 700 high are returned as they are,
        // contents 1000 high give 920 plus the width of the scroll bar that then appears. The
        // height returned for scrolling contents is at least 100.
        const int room = screen() ? screen()->availableGeometry().height() - kReserved : content.height();
        if (content.height() <= room)
            return content;
        return { content.width() + verticalScrollBar()->sizeHint().width(), std::max(room, 100) };
    }
    // With the minimum equal to the hint, the window's layout cannot squeeze the column into
    // scrolling while the screen still has room.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // QScrollArea filters the events of its content widget. A LayoutRequest there means the
        // contents' size may have changed, and updateGeometry() makes the outer layout ask for the
        // hint again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Wide enough for its longest entry.
void FitBitListWidth(QListWidget* list, int minimum)
{
    const int widest = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(0);
    // The column hint covers the items only, so the frame is added on both sides; the horizontal
    // scroll bar is off and a longer text would be cut.
    list->setMinimumWidth(std::max(minimum, widest + 2 * list->frameWidth() + 4));
}

QListWidget* MakeBitList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Display only: no selection, no focus, items not user-checkable.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sixteen items are made once, and FillList later rewrites them by index.
    for (int i = 0; i < 16; ++i) {
        auto* item = new QListWidgetItem(list);
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        item->setForeground(Qt::black);
    }
    list->setMinimumWidth(kBitListMinWidth);
    // Needs the items above, since the height is taken from row 0. All sixteen rows must fit,
    // because the vertical scroll bar is off as well.
    list->setFixedHeight(16 * list->sizeHintForRow(0) + 2 * list->frameWidth() + 2);
    return list;
}

} // namespace

TZorGenDeviceStatusANDErrorForm::TZorGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID)
    : TZorGenDeviceStatusANDErrorForm(node, aNodeID, aDeviceID, ZorGenStatusErrorItems())
{
}

TZorGenDeviceStatusANDErrorForm::TZorGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID,
                                                                 const TStatusErrorItemTable& items)
    : TGenDeviceStatusANDErrorForm(node, aNodeID, aDeviceID), FItems(items)
{
    auto* main = new QVBoxLayout(this);
    auto* rollOuts = new TStatusRollOutArea(this);
    auto* column = new QWidget(rollOuts);
    FRollOutLayout = new QVBoxLayout(column);
    FRollOutLayout->setContentsMargins(0, 0, 0, 0);
    FRollOutLayout->setSpacing(2);
    rollOuts->setWidget(column);
    main->addWidget(rollOuts);

    DeviceStatus_Roll = new TRollOutView(tr("Status"), this);
    Status_CheckListBox = MakeBitList(DeviceStatus_Roll);
    DeviceStatus_Roll->ContentLayout()->addWidget(Status_CheckListBox);
    DeviceErrors_Roll = new TRollOutView(tr("Errors"), this);
    Errors_CheckListBox = MakeBitList(DeviceErrors_Roll);
    DeviceErrors_Roll->ContentLayout()->addWidget(Errors_CheckListBox);
    DeviceErrors_Roll->SetCollapsed(true);
    FRollOutLayout->addWidget(DeviceStatus_Roll);
    FRollOutLayout->addWidget(DeviceErrors_Roll);

    auto* bottom = new QHBoxLayout;
    Collapse_CheckBox = new QCheckBox(tr("Collapse all"), this);
    RefreshGomb = new QPushButton(tr("Refresh"), this);
    bottom->addWidget(Collapse_CheckBox);
    bottom->addStretch();
    bottom->addWidget(RefreshGomb);
    main->addLayout(bottom);

    // Set only now because the handler writes to the check box and to both lists, which must exist
    // by then.
    for (TRollOutView* roll : { DeviceStatus_Roll, DeviceErrors_Roll })
        roll->OnCollapsedChanged = [this](bool) {
            RollOutCollapsedChanged();
            UpdateDeviceErrorAndStatusFields();
        };
    // toggled also fires when the program sets the box, so FEventDisabled tells such a change from
    // a click.
    connect(Collapse_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!FEventDisabled)
            SetAllFieldsCollapsed(on);
    });
    connect(RefreshGomb, &QPushButton::clicked, this, [this] { RequestRefresh(); });
    // Comes last, when all widgets exist. During construction virtual calls stop at this class, so
    // overrides in derived forms are not reached from here.
    Init();
}

// Painting takes its colours from these two arrays, so a colour in FItems has an effect only once
// it is copied here.
void TZorGenDeviceStatusANDErrorForm::InitStatusColors()
{
    for (size_t i = 0; i < 16; ++i) {
        FDeviceStatusArrayColor[i] = FItems.Status[i].Color;
        FDeviceErrorArrayColor[i] = FItems.Error[i].Color;
    }
}

void TZorGenDeviceStatusANDErrorForm::SetDeviceErrorAndStatus(const THART_ERRSTAT& value)
{
    if (value.error == FDeviceStatusAndErrors.error && value.status == FDeviceStatusAndErrors.status)
        return;
    FDeviceStatusAndErrors = value;
    UpdateDeviceErrorAndStatusFields();
}

void TZorGenDeviceStatusANDErrorForm::FillList(QListWidget* list, const TStatusRows& rows)
{
    const QColor own = list->palette().color(QPalette::Base);
    for (int i = 0; i < 16; ++i) {
        QListWidgetItem* item = list->item(i);
        item->setText(rows[size_t(i)].Text);
        item->setCheckState(rows[size_t(i)].Checked ? Qt::Checked : Qt::Unchecked);
        const TColor fill = rows[size_t(i)].Fill;
        // clNone must set the list's own colour explicitly: a row that was filled before and is
        // now unchecked would otherwise keep its old fill.
        item->setBackground(fill == TColors::clNone ? own : TColorToQColor(fill));
    }
    // Follows the texts, because the width is measured from the longest one.
    FitBitListWidth(list, kBitListMinWidth);
    ++FRepaintCount;
}

void TZorGenDeviceStatusANDErrorForm::UpdateDeviceErrorAndStatusFields()
{
    // Works on copies, so that the colours put in below leave the table itself as it was.
    TStatusBitItems status = FItems.Status;
    TStatusBitItems errors = FItems.Error;
    for (size_t i = 0; i < 16; ++i) {
        status[i].Color = FDeviceStatusArrayColor[i];
        errors[i].Color = FDeviceErrorArrayColor[i];
    }
    FillList(Status_CheckListBox, StatusRows(FItems.Context, status, FDeviceStatusAndErrors.status));
    DeviceStatus_Roll->SetButtonColor(TColorToQColor(
        RollOutButtonColor(DeviceStatus_Roll->Collapsed(), FDeviceStatusAndErrors.status, TColors::clLime)));
    FillList(Errors_CheckListBox, StatusRows(FItems.Context, errors, FDeviceStatusAndErrors.error));
    DeviceErrors_Roll->SetButtonColor(TColorToQColor(
        RollOutButtonColor(DeviceErrors_Roll->Collapsed(), FDeviceStatusAndErrors.error, TColors::clRed)));
}

void TZorGenDeviceStatusANDErrorForm::RefreshEnabledChanged(bool value)
{
    RefreshGomb->setEnabled(value);
}

void TZorGenDeviceStatusANDErrorForm::SetStatusFieldsCollapsedState(bool value)
{
    DeviceStatus_Roll->SetCollapsed(value);
}

void TZorGenDeviceStatusANDErrorForm::SetErrorFieldsCollapsedState(bool value)
{
    DeviceErrors_Roll->SetCollapsed(value);
}

// Virtual, so "Collapse all" also reaches the roll-outs that a derived form adds in its override.
void TZorGenDeviceStatusANDErrorForm::SetAllFieldsCollapsed(bool value)
{
    SetStatusFieldsCollapsedState(value);
    SetErrorFieldsCollapsedState(value);
}

bool TZorGenDeviceStatusANDErrorForm::IsAllFieldsCollapsed() const
{
    return DeviceStatus_Roll->Collapsed() && DeviceErrors_Roll->Collapsed();
}

bool TZorGenDeviceStatusANDErrorForm::IsAllFieldsExpanded() const
{
    // Not the opposite of IsAllFieldsCollapsed: with one roll-out open and one folded both return
    // false.
    return !DeviceStatus_Roll->Collapsed() && !DeviceErrors_Roll->Collapsed();
}

void TZorGenDeviceStatusANDErrorForm::RollOutCollapsedChanged()
{
    // Without the flag, opening one of two folded roll-outs would untick the box, toggled would
    // call SetAllFieldsCollapsed(false), and the other roll-out would open too.
    FEventDisabled = true;
    Collapse_CheckBox->setChecked(IsAllFieldsCollapsed());
    FEventDisabled = false;
}
