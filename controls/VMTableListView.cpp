#include "controls/VMTableListView.h"

TVMTableListView::TVMTableListView(QWidget* parent)
    : TCustomBaseTableListView(new TVMTableListModel, parent)
{
}
