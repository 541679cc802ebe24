#pragma once
// One value of a measurement window. Polling changes it every few hundred
// milliseconds, so a new value repaints the field alone: it paints its own
// opaque background (the group around it is not drawn again), draws its text
// from pieces laid out once, and asks for a new layout only when a value needs
// more room than any before it.
#include "controls/TextPiecesView.h"

#include <QWidget>

class TMeasValueField : public QWidget {
public:
    explicit TMeasValueField(const QString& text, QWidget* parent);

    QString text() const { return FText; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont TextFont() const;
    int NeededWidth() const;
    // The value as laid out fits the field: it is drawn from its pieces, not cut.
    bool Fits() const;
    void Prepare();

    QString FText;
    TTextPieces FPieces;
    int FTextWidth = 0;
    bool FPrepared = false;
    int FHintWidth = 0;
};
