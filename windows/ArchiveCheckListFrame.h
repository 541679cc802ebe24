#pragma once
// A check list of the archived fields: ticking a field archives it. Follows
// the mapping through its own link, so several lists may show one mapping.
#include "windows/ArchiveSettings.h"

#include <QWidget>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;

class TArchiveCheckListFrame : public QWidget {
    Q_OBJECT
public:
    explicit TArchiveCheckListFrame(QWidget* parent = nullptr);
    ~TArchiveCheckListFrame() override;

    // Unregisters from the old mapping, registers with the new one and refills.
    void SetMapping(TDataFieldsMapping* mapping);
    // Titles and visibility of the chart's series, for "Select Visible Series".
    using TSeriesVisibility = std::function<std::vector<std::pair<QString, bool>>()>;
    void SetSeriesList(TSeriesVisibility seriesList);

    void SelectAll();
    void DeselectAll();
    void SelectInvert();
    void SelectVisibleSeries();

    QListWidget* List() const { return FList; }
    QAction* SelectVisibleSeriesAction() const { return FSelectVisible; }

private:
    void Refill();
    QListWidgetItem* EntryOf(int indexID) const;
    void AddEntry(const TMappingDataFieldsItem* item);
    void SetAllTicks(const std::function<bool(bool)>& tick);

    TDataFieldsMapping* FMapping = nullptr;
    TDataFieldItemLinks FLink;
    TSeriesVisibility FSeriesList;
    QListWidget* FList;
    QMenu* FMenu;
    QAction* FSelectVisible;
    bool FFilling = false;
};
