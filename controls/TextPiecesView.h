#pragma once
// Short texts that change with every poll (measured values, the polling
// countdown, progress and line-state texts) drawn from pieces laid out once:
// each digit alone and each run of other characters. A new value then costs
// no text layout and no glyph drawing, only copies of pieces already drawn.
// A text in a script that needs shaping or marks is laid out whole.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QStringView>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPointF;

class TTextPieces {
public:
    // The font the pieces are laid out in; each font has its own pieces.
    void SetFont(const QFont& font);
    const QFont& Font() const { return FFont; }
    // The text's width as Draw draws it.
    qreal Width(const QString& text);
    // The height of a line of text in the font.
    qreal Height() const { return FHeight; }
    // Draws the text with its top left at `at`, in the painter's pen; the
    // painter's font must be Font(). Pieces that cannot reach into `dirty`
    // (painter coordinates; null: everywhere) are not drawn. Each piece
    // starts on a whole pixel.
    void Draw(QPainter& painter, const QPointF& at, const QString& text, const QRect& dirty = {});
    // How far from its start `after` is drawn as `before` was: the width of
    // the pieces the two share from the start. A new value repaints from there.
    qreal SameStartWidth(const QString& before, const QString& after);
    // How far a glyph may reach past its piece's advance; a repaint of part of
    // a text starts this much before the first changed piece.
    qreal Overhang() const { return FHeight / 2; }
    // The part of `area` to repaint when a text drawn from x = `left` changes
    // from `before` to `after`: from its first changed piece to the right edge.
    QRect ChangedArea(const QString& before, const QString& after, qreal left, const QRect& area);

private:
    // A piece as drawn in one colour at one pixel ratio: its ink only, and
    // where that lies from the piece's start.
    struct TPicture {
        QRgb Color = 0;
        qreal Ratio = 1;
        QPoint Offset;
        QImage Ink;
    };
    struct TPiece {
        QStaticText Text;
        qreal Advance = 0;
        std::vector<TPicture> Pictures;
    };
    struct TViewHash {
        using is_transparent = void;
        size_t operator()(QStringView text) const noexcept { return qHash(text); }
    };
    struct TViewEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    // The pieces of one font, shared by all texts drawn in it: the digits of
    // every value of a window are laid out once, not once per value, and
    // drawing one value keeps them warm for the next.
    struct TTable {
        QFont Font;
        // Looked up by a view of the text: finding a piece allocates nothing.
        std::unordered_map<QString, TPiece, TViewHash, TViewEqual> Pieces;
    };
    static std::shared_ptr<TTable> SharedTable(const QFont& font);
    TPiece& Piece(QStringView piece);
    const TPicture& Picture(TPiece& piece, const QColor& color, qreal ratio);
    template <typename F>
    void ForEachPiece(const QString& text, F&& visit);

    QFont FFont;
    qreal FHeight = 0;
    bool FFontSet = false;
    std::shared_ptr<TTable> FTable;
};
