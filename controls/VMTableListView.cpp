#include "controls/VMTableListView.h"

TVMTableListView::TVMTableListView(QWidget* parent)
    : TCustomBaseTableListView(new TVMTableListModel, parent)
{
    // A unit such as "CuMtr" or a caption such as "Source (User)" shows whole.
    SetColumnsFitContents(true);
}
