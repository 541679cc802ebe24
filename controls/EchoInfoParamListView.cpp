#include "controls/EchoInfoParamListView.h"

TEchoInfoParamListView::TEchoInfoParamListView(QWidget* parent)
    : TMyCustomListViewV2(new TEchoInfoParamListModel, parent)
{
}
