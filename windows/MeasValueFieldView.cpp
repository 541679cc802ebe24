#include "windows/MeasValueFieldView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// As a label sets its text: no room above or below, a pixel at each side.
constexpr int kFieldMargin = 1;
}

TMeasValueField::TMeasValueField(const QString& text, QWidget* parent)
    : QWidget(parent)
    , FText(text)
{
    // Opaque, and filled by its own paint (one painter per repaint, not two):
    // repainting a value never repaints what lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Prepare();
    FHintWidth = NeededWidth();
}

QFont TMeasValueField::TextFont() const
{
    // Latin values need no shaping, and laying them out is most of their cost.
    QFont f = font();
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    return f;
}

void TMeasValueField::Prepare()
{
    FPieces.SetFont(TextFont());
    FTextWidth = int(std::ceil(FPieces.Width(FText)));
    FPrepared = true;
}

int TMeasValueField::NeededWidth() const
{
    return FTextWidth + 2 * kFieldMargin;
}

bool TMeasValueField::Fits() const
{
    return NeededWidth() <= width();
}

void TMeasValueField::setText(const QString& text)
{
    if (text == FText)
        return;
    const QString before = FText;
    const bool drawnWhole = FPrepared && Fits();
    FText = text;
    FPrepared = false;
    // Laid out when it is drawn: a hidden window's values cost nothing.
    if (!drawnWhole || !isVisible()) {
        update();
        return;
    }
    Prepare();
    if (NeededWidth() > FHintWidth || !Fits()) {
        FPrepared = false; // the paint asks for room or cuts the value
        update();
        return;
    }
    // A value drawn as the last one was up to its first changed digit is
    // repainted from there: most polls change only the last digits.
    update(FPieces.ChangedArea(before, FText, kFieldMargin, rect()));
}

QSize TMeasValueField::sizeHint() const
{
    return {FHintWidth, fontMetrics().height()};
}

QSize TMeasValueField::minimumSizeHint() const
{
    return sizeHint();
}

void TMeasValueField::paintEvent(QPaintEvent* event)
{
    if (!FPrepared) {
        Prepare();
        // A value longer than any before asks for room once; it is cut until then.
        if (NeededWidth() > FHintWidth) {
            FHintWidth = NeededWidth();
            updateGeometry();
        }
    }
    QPainter p(this);
    p.fillRect(event->rect(), palette().brush(backgroundRole()));
    p.setFont(FPieces.Font());
    p.setPen(palette().color(foregroundRole()));
    const int y = (height() - int(std::ceil(FPieces.Height()))) / 2;
    if (Fits()) {
        FPieces.Draw(p, QPointF(kFieldMargin, y), FText, event->rect());
        return;
    }
    const QRect area = rect().adjusted(kFieldMargin, 0, -kFieldMargin, 0);
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(FText, Qt::ElideRight, area.width()));
}

void TMeasValueField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        Prepare();
        FHintWidth = NeededWidth();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
