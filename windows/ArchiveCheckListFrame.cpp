/*
 * Shows a mapping's fields as checkable rows and keeps both sides in step. A user's tick goes
 * through itemChanged to SetActive on the mapped item, while additions, changes and deletions in
 * the mapping come back through FLink's callbacks and alter the rows. FFilling is raised while the
 * code itself writes to a row, so that such writes are not taken for user ticks. The IndexID kept
 * under Qt::UserRole ties a row to its item.
 */
#include "windows/ArchiveCheckListFrame.h"

#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

TArchiveCheckListFrame::TArchiveCheckListFrame(QWidget* parent)
    : QWidget(parent)
    , FList(new QListWidget(this))
    , FMenu(new QMenu(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FList);
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    FMenu->addAction(tr("Select All"), this, &TArchiveCheckListFrame::SelectAll);
    FMenu->addAction(tr("Deselect All"), this, &TArchiveCheckListFrame::DeselectAll);
    FMenu->addAction(tr("Select Invert"), this, &TArchiveCheckListFrame::SelectInvert);
    FSelectVisible = FMenu->addAction(tr("Select Visible Series"), this, &TArchiveCheckListFrame::SelectVisibleSeries);
    FSelectVisible->setVisible(false);
    // For a scroll area the position arrives in viewport coordinates, so it is mapped from the
    // viewport and not from the list.
    connect(FList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FMenu->popup(FList->viewport()->mapToGlobal(at)); });
    // SetActive reports the change back through OnChangedItem, which rewrites the state the row
    // already shows, so the round ends there.
    connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
        if (FFilling || !FMapping)
            return;
        const int id = entry->data(Qt::UserRole).toInt();
        if (TMappingDataFieldsItem* item = FMapping->GetItem(id - 1))
            item->SetActive(entry->checkState() == Qt::Checked);
    });

    FLink.OnAddItem = [this](TObject*, TMappingDataFieldsItem* item) { AddEntry(item); };
    FLink.OnChangedItem = [this](TObject*, TMappingDataFieldsItem* item) {
        if (QListWidgetItem* entry = EntryOf(item->IndexID())) {
            FFilling = true;
            entry->setText(item->FieldName());
            entry->setCheckState(item->Active() ? Qt::Checked : Qt::Unchecked);
            FFilling = false;
        }
    };
    // Deleting a QListWidgetItem also takes it out of its list. If no row has the id, EntryOf
    // gives null and the delete does nothing.
    FLink.OnDelItem = [this](TObject*, int id, const QString&) { delete EntryOf(id); };
}

// The link leaves the mapping by itself, also when the mapping went first.
TArchiveCheckListFrame::~TArchiveCheckListFrame() = default;

void TArchiveCheckListFrame::SetMapping(TDataFieldsMapping* mapping)
{
    if (FMapping)
        FMapping->UnRegisterLink(&FLink);
    FMapping = mapping;
    if (FMapping)
        FMapping->RegisterLink(&FLink);
    Refill();
}

void TArchiveCheckListFrame::SetSeriesList(TSeriesVisibility seriesList)
{
    // An empty function hides the menu entry, as there are then no series to ask about.
    FSeriesList = std::move(seriesList);
    FSelectVisible->setVisible(static_cast<bool>(FSeriesList));
}

void TArchiveCheckListFrame::Refill()
{
    FFilling = true;
    FList->clear();
    FFilling = false;
    if (!FMapping)
        return;
    for (int i = 0; i < FMapping->Count(); ++i)
        AddEntry(FMapping->GetItem(i));
}

void TArchiveCheckListFrame::AddEntry(const TMappingDataFieldsItem* item)
{
    // Passing FList inserts the row at once, so the setters after it can already emit itemChanged.
    // The flag keeps the handler away from the half-built row.
    FFilling = true;
    auto* entry = new QListWidgetItem(item->FieldName(), FList);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(item->Active() ? Qt::Checked : Qt::Unchecked);
    entry->setData(Qt::UserRole, item->IndexID());
    FFilling = false;
}

QListWidgetItem* TArchiveCheckListFrame::EntryOf(int indexID) const
{
    for (int i = 0; i < FList->count(); ++i)
        if (FList->item(i)->data(Qt::UserRole).toInt() == indexID)
            return FList->item(i);
    return nullptr;
}

void TArchiveCheckListFrame::SetAllTicks(const std::function<bool(bool)>& tick)
{
    for (int i = 0; i < FList->count(); ++i) {
        QListWidgetItem* entry = FList->item(i);
        entry->setCheckState(tick(entry->checkState() == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
    }
}

void TArchiveCheckListFrame::SelectAll()
{
    // With a mapping the items are changed and the ticks follow through FLink. Without one the
    // ticks are set directly.
    if (FMapping)
        FMapping->SetAllActive();
    else
        SetAllTicks([](bool) { return true; });
}

void TArchiveCheckListFrame::DeselectAll()
{
    if (FMapping)
        FMapping->SetAllInActive();
    else
        SetAllTicks([](bool) { return false; });
}

void TArchiveCheckListFrame::SelectInvert()
{
    if (FMapping)
        FMapping->SetAllInvert();
    else
        SetAllTicks([](bool on) { return !on; });
}

void TArchiveCheckListFrame::SelectVisibleSeries()
{
    if (!FMapping || !FSeriesList)
        return;
    // Titles are matched against field names, not series names. A title without a field is
    // skipped, and a field whose title is not listed keeps its state.
    for (const auto& [title, visible] : FSeriesList())
        if (TMappingDataFieldsItem* item = FMapping->GetItemByFieldName(title))
            item->SetActive(visible);
}
