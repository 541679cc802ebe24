#pragma once
// The texts of a parameter list whose caption, value or unit cell is cut by
// its column (headings span the row and are left out).
#include "files/ParameterRowsView.h"

#include <QFontMetrics>
#include <QStringList>

inline QStringList CutParameterCells(const TParameterRowsView* view)
{
    QStringList cut;
    const TParameterRowsModel* rows = view->Rows();
    for (int m = 0; m < rows->rowCount(); ++m) {
        if (rows->IsHeading(m))
            continue;
        for (int c : {TParameterRowsModel::colCaption, TParameterRowsModel::colValue, TParameterRowsModel::colUnit}) {
            const QModelIndex index = rows->index(m, c);
            QFont font = view->font();
            font.setBold(index.data(prm_Bold).toBool());
            if (QFontMetrics(font).horizontalAdvance(index.data().toString()) >= view->columnWidth(c))
                cut << index.data().toString();
        }
    }
    return cut;
}
