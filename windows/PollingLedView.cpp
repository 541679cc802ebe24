#include "windows/PollingLedView.h"

#include <QPainter>

TPollingLedView::TPollingLedView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(14, 14);
    // Opaque: a new colour repaints the lamp, not the group around it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPollingLedView::SetColor(const QColor& color)
{
    if (color == FColor)
        return;
    FColor = color;
    update();
}

void TPollingLedView::paintEvent(QPaintEvent*)
{
    // A lamp takes few colours: each is drawn once and kept.
    const QColor background = palette().color(backgroundRole());
    const quint64 key = quint64(FColor.rgba()) << 32 | background.rgba();
    QPixmap& lamp = FLamps[key];
    if (lamp.isNull()) {
        lamp = QPixmap(size() * devicePixelRatioF());
        lamp.setDevicePixelRatio(devicePixelRatioF());
        lamp.fill(background);
        QPainter painter(&lamp);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.setBrush(FColor);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, lamp);
}
