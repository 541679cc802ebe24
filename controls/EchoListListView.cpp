#include "controls/EchoListListView.h"

TEchoListListView::TEchoListListView(QWidget* parent)
    : TCustomBaseTableListView(new TEchoListListModel, parent)
    , FSelectedPeakSettings(std::make_unique<TBaseStyleColorSettings>(this, QColor(), QColor(), QColor()))
{
    const QFont f = font();
    FSelectedPeakSettings->SetTextStyle(f.bold(), f.italic(), f.underline(), f.strikeOut());
}

void TEchoListListView::DrawCellHook(const QModelIndex& index, bool highlighted, TListCellColors& colors) const
{
    if (!index.data(lmr_SelectedPeak).toBool())
        return;
    const TBaseStyleColorSettings* s = FSelectedPeakSettings.get();
    colors.Font = s->ApplyTextStyle(colors.Font);
    // A selected or focused row keeps its highlight where the whole row shows it.
    if (!isEnabled() || (highlighted && (selectionBehavior() == QAbstractItemView::SelectRows || index.column() == 0)))
        return;
    if (s->Color().isValid())
        colors.Brush = s->Color();
    if (s->BorderColor().isValid())
        colors.Pen = s->BorderColor();
    if (s->TextColor().isValid())
        colors.Text = s->TextColor();
}
