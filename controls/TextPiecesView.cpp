#include "controls/TextPiecesView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>

namespace {
// Enough for the digits and the words of a few windows' texts; past it the
// pieces are laid out again as they come.
constexpr int kMostPieces = 256;

// Scripts up to Cyrillic and Armenian, without combining marks, look the same
// cut into pieces; any other text keeps its shaping as one piece.
bool CutsIntoPieces(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0590 || c.isMark())
            return false;
    return true;
}
} // namespace

void TTextPieces::SetFont(const QFont& font)
{
    if (FFontSet && font == FFont)
        return;
    FFont = font;
    FFontSet = true;
    FHeight = QFontMetricsF(font).height();
    FPieces.clear();
}

const TTextPieces::TPiece& TTextPieces::Piece(const QString& piece)
{
    if (const auto it = FPieces.constFind(piece); it != FPieces.constEnd())
        return *it;
    if (FPieces.size() >= kMostPieces)
        FPieces.clear();
    TPiece made;
    made.Text.setTextFormat(Qt::PlainText);
    made.Text.setText(piece);
    made.Text.prepare(QTransform(), FFont);
    made.Advance = QFontMetricsF(FFont).horizontalAdvance(piece);
    return *FPieces.insert(piece, made);
}

template <typename F>
void TTextPieces::ForEachPiece(const QString& text, F&& visit)
{
    if (!CutsIntoPieces(text)) {
        visit(Piece(text));
        return;
    }
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = from + 1;
        if (!text.at(from).isDigit())
            while (to < text.size() && !text.at(to).isDigit())
                ++to;
        visit(Piece(text.mid(from, to - from)));
        from = to;
    }
}

qreal TTextPieces::Width(const QString& text)
{
    qreal width = 0;
    ForEachPiece(text, [&width](const TPiece& piece) { width += piece.Advance; });
    return width;
}

void TTextPieces::Draw(QPainter& painter, const QPointF& at, const QString& text)
{
    QPointF pos = at;
    ForEachPiece(text, [&](const TPiece& piece) {
        painter.drawStaticText(pos, piece.Text);
        pos.rx() += piece.Advance;
    });
}
