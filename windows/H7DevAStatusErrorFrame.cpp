#include "windows/H7DevAStatusErrorFrame.h"

#include "windows/RollOutView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kH7FrameMinWidth = 330;
} // namespace

TH7DevAStatusErrorFrame::TH7DevAStatusErrorFrame(QWidget* parent)
    : QScrollArea(parent), FBody(nullptr),
      FAStatusErrorHolderEventLink(std::make_unique<TAdditionalTransStatusErrorEventLink>())
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(kH7FrameMinWidth, 320);
    FAStatusErrorHolderEventLink->OnEndUpdate = [this](TObject*) { DisplayFields(); };
    SetRollOuts(H7GenericRollOuts());
}

TH7DevAStatusErrorFrame::~TH7DevAStatusErrorFrame()
{
    SetDeviceErrorAndStatus(nullptr);
}

void TH7DevAStatusErrorFrame::SetRollOuts(const std::vector<TH7RollOutItem>& items)
{
    FBound.clear(); // setWidget frees the old body with its controls
    FBody = new QWidget;
    auto* layout = new QVBoxLayout(FBody);
    layout->setSpacing(2);
    for (const TH7RollOutItem& item : items) {
        auto* roll = new TRollOutView(item.Caption, FBody);
        auto* row = new QHBoxLayout;
        auto* hex = new QLabel(QStringLiteral("-"), roll);
        hex->setMinimumWidth(28);
        hex->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        row->addWidget(hex);
        QListWidget* bits = nullptr;
        if (!item.Bits.isEmpty()) {
            bits = new QListWidget(roll);
            bits->setSelectionMode(QAbstractItemView::NoSelection);
            bits->setFocusPolicy(Qt::NoFocus);
            for (const QString& text : item.Bits) {
                auto* it = new QListWidgetItem(text, bits);
                it->setFlags(Qt::ItemIsEnabled); // display only: not user-checkable
                it->setCheckState(Qt::Unchecked);
            }
            bits->setFixedHeight(int(item.Bits.size()) * bits->sizeHintForRow(0) + 2 * bits->frameWidth() + 2);
            // Every bit's name whole.
            bits->setMinimumWidth(static_cast<QAbstractItemView*>(bits)->sizeHintForColumn(0) + 2 * bits->frameWidth() + 4);
            row->addWidget(bits, 1);
        } else {
            row->addStretch();
        }
        roll->ContentLayout()->addLayout(row);
        roll->setEnabled(item.Enabled);
        roll->SetCollapsed(!item.Enabled);
        layout->addWidget(roll);
        FBound.push_back({ item.ByteIndex, roll, hex, bits });
    }
    layout->addStretch();
    setWidget(FBody);
    setMinimumWidth(std::max(kH7FrameMinWidth, FBody->sizeHint().width() + verticalScrollBar()->sizeHint().width()
                                                 + 2 * frameWidth()));
    DisplayFields();
}

void TH7DevAStatusErrorFrame::SetDeviceErrorAndStatus(TBaseStatusAndErrorHolder* holder)
{
    if (holder == FAdditionalStatusErrorHolder.data() && holder)
        return;
    if (FAdditionalStatusErrorHolder)
        FAdditionalStatusErrorHolder->UnRegisterLink(FAStatusErrorHolderEventLink.get());
    FAdditionalStatusErrorHolder = holder;
    if (!holder) {
        ClearFields();
        return;
    }
    DisplayFields();
    holder->RegisterLink(FAStatusErrorHolderEventLink.get());
}

void TH7DevAStatusErrorFrame::ClearFields()
{
    for (const TBound& b : FBound) {
        b.Hex->setText(QStringLiteral("-"));
        b.Hex->setEnabled(false);
        if (b.Bits)
            for (int i = 0; i < b.Bits->count(); ++i)
                b.Bits->item(i)->setCheckState(Qt::Unchecked);
    }
}

void TH7DevAStatusErrorFrame::DisplayFields()
{
    ClearFields();
    const TBaseStatusAndErrorHolder* holder = FAdditionalStatusErrorHolder.data();
    if (!holder)
        return;
    for (const TBound& b : FBound) {
        if (b.ByteIndex < 0)
            continue;
        const TH7ByteView view = H7ByteView(holder, b.ByteIndex);
        b.Hex->setEnabled(view.TextEnabled);
        b.Hex->setText(view.Hex);
        if (b.Bits)
            for (int i = 0; i < b.Bits->count() && i < 8; ++i)
                b.Bits->item(i)->setCheckState(view.Bits[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
}

const TH7DevAStatusErrorFrame::TBound* TH7DevAStatusErrorFrame::Find(int byteIndex) const
{
    for (const TBound& b : FBound)
        if (b.ByteIndex == byteIndex)
            return &b;
    return nullptr;
}

QString TH7DevAStatusErrorFrame::HexText(int byteIndex) const
{
    const TBound* b = Find(byteIndex);
    return b ? b->Hex->text() : QString();
}

bool TH7DevAStatusErrorFrame::HexEnabled(int byteIndex) const
{
    const TBound* b = Find(byteIndex);
    return b && b->Hex->isEnabled();
}

QListWidget* TH7DevAStatusErrorFrame::BitList(int byteIndex) const
{
    const TBound* b = Find(byteIndex);
    return b ? b->Bits : nullptr;
}

TRollOutView* TH7DevAStatusErrorFrame::RollOut(int byteIndex) const
{
    const TBound* b = Find(byteIndex);
    return b ? b->Roll : nullptr;
}
