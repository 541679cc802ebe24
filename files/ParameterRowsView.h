#pragma once
// The check list of parameter rows both parameter lists use: group headings
// across the row, bad statuses bold red, changed rows bold, service rows blue,
// optional state images; Enter and double click ask for an edit.
#include "files/ParameterRowsModel.h"

#include <QTreeView>
#include <functional>

class TParameterRowsView : public QTreeView {
    Q_OBJECT
public:
    TParameterRowsView(TParameterRowsModel* rows, QWidget* parent = nullptr);

    TParameterRowsModel* Rows() const { return FRows; }
    // The parameter row of the current index; -1 on a heading or none.
    int SelectedRow() const;
    // Makes a parameter row current; false when it has none.
    bool SelectRow(int row);
    bool ShowStatesImages() const { return FShowStatesImages; }
    void SetShowStatesImages(bool on);
    // The width the view needs to show caption, value and unit whole and
    // the status in `statusWidth` beside them, without scrolling sideways.
    int WidthShowingAllColumns(int statusWidth) const;

    // Enter without modifiers or a double click on a parameter row.
    std::function<void()> OnEditRequest;
    // Right click: where, in the view's coordinates.
    std::function<void(const QPoint& pos)> OnPopupRequest;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SpanHeadings();

    TParameterRowsModel* FRows;
    bool FShowStatesImages = false;
};
