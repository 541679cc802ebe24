#pragma once
// Short texts that change with every poll (measured values, the polling
// countdown, progress and line-state texts) drawn from pieces laid out once:
// each digit alone and each run of other characters. A new value then costs
// no text layout, only the drawing of pieces already prepared. A text in a
// script that needs shaping or marks is laid out whole, as before.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QPointF;

class TTextPieces {
public:
    // The font the pieces are laid out in; a different one forgets them.
    void SetFont(const QFont& font);
    const QFont& Font() const { return FFont; }
    // The text's width as Draw draws it.
    qreal Width(const QString& text);
    // The height of a line of text in the font.
    qreal Height() const { return FHeight; }
    // Draws the text with its top left at `at`, in the painter's pen; the
    // painter's font must be Font().
    void Draw(QPainter& painter, const QPointF& at, const QString& text);

private:
    struct TPiece {
        QStaticText Text;
        qreal Advance = 0;
    };
    const TPiece& Piece(const QString& piece);
    template <typename F>
    void ForEachPiece(const QString& text, F&& visit);

    QFont FFont;
    qreal FHeight = 0;
    bool FFontSet = false;
    QHash<QString, TPiece> FPieces;
};
