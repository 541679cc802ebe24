#include "controls/TextPiecesView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QtNumeric>

#include <cmath>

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

// Where the piece that starts at `from` ends: a digit alone, or a run of other characters.
qsizetype PieceEnd(const QString& text, qsizetype from)
{
    qsizetype to = from + 1;
    if (!text.at(from).isDigit())
        while (to < text.size() && !text.at(to).isDigit())
            ++to;
    return to;
}
} // namespace

void TTextPieces::SetFont(const QFont& font)
{
    if (FFontSet && font == FFont)
        return;
    FFont = font;
    FFontSet = true;
    FHeight = QFontMetricsF(font).height();
    FTable = SharedTable(font);
}

std::shared_ptr<TTextPieces::TTable> TTextPieces::SharedTable(const QFont& font)
{
    // Held weakly: a font's pieces go with the last text that uses the font,
    // never after the application's fonts.
    static QHash<QString, std::weak_ptr<TTable>> tables;
    std::weak_ptr<TTable>& slot = tables[font.key()];
    if (std::shared_ptr<TTable> table = slot.lock(); table && table->Font == font)
        return table;
    auto table = std::make_shared<TTable>();
    table->Font = font;
    slot = table;
    return table;
}

const TTextPieces::TPiece& TTextPieces::Piece(const QString& piece)
{
    if (!FTable)
        FTable = SharedTable(FFont);
    QHash<QString, TPiece>& pieces = FTable->Pieces;
    if (const auto it = pieces.constFind(piece); it != pieces.constEnd())
        return *it;
    if (pieces.size() >= kMostPieces)
        pieces.clear();
    TPiece made;
    made.Text.setTextFormat(Qt::PlainText);
    made.Text.setText(piece);
    made.Text.prepare(QTransform(), FFont);
    made.Advance = QFontMetricsF(FFont).horizontalAdvance(piece);
    return *pieces.insert(piece, made);
}

template <typename F>
void TTextPieces::ForEachPiece(const QString& text, F&& visit)
{
    if (!CutsIntoPieces(text)) {
        visit(Piece(text));
        return;
    }
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype to = PieceEnd(text, from);
        visit(Piece(text.mid(from, to - from)));
        from = to;
    }
}

qreal TTextPieces::SameStartWidth(const QString& before, const QString& after)
{
    if (!CutsIntoPieces(before) || !CutsIntoPieces(after))
        return 0;
    qsizetype same = 0;
    while (same < before.size() && same < after.size() && before.at(same) == after.at(same))
        ++same;
    qreal width = 0;
    for (qsizetype from = 0; from < after.size();) {
        const qsizetype to = PieceEnd(after, from);
        // The piece must end at the same place in both texts, inside what they share.
        if (to > same || PieceEnd(before, from) != to)
            break;
        width += Piece(after.mid(from, to - from)).Advance;
        from = to;
    }
    return width;
}

QRect TTextPieces::ChangedArea(const QString& before, const QString& after, qreal left, const QRect& area)
{
    const int from = int(std::floor(left + SameStartWidth(before, after) - Overhang()));
    return QRect(from, area.top(), area.right() + 1 - from, area.height()) & area;
}

qreal TTextPieces::Width(const QString& text)
{
    qreal width = 0;
    ForEachPiece(text, [&width](const TPiece& piece) { width += piece.Advance; });
    return width;
}

void TTextPieces::Draw(QPainter& painter, const QPointF& at, const QString& text, const QRect& dirty)
{
    const qreal left = dirty.isNull() ? -qInf() : dirty.left() - Overhang();
    const qreal right = dirty.isNull() ? qInf() : dirty.right() + 1 + Overhang();
    QPointF pos = at;
    ForEachPiece(text, [&](const TPiece& piece) {
        if (pos.x() + piece.Advance >= left && pos.x() <= right)
            painter.drawStaticText(pos, piece.Text);
        pos.rx() += piece.Advance;
    });
}
