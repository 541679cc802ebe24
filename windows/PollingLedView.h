#pragma once
// The polling LED of a measurement window: a round lamp in one colour. It
// changes with every polling step, so it paints itself and repaints only
// when its colour changes (a style sheet would restyle it each time).
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QWidget>

class TPollingLedView : public QWidget {
public:
    explicit TPollingLedView(QWidget* parent);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColor;
    QHash<quint64, QPixmap> FLamps; // by lamp and background colour
};
