#include "controls/TextPiecesView.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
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
    // Marks begin at U+0300: the usual Latin text is passed without asking.
    for (const QChar c : text)
        if (c.unicode() >= 0x0300 && (c.unicode() >= 0x0590 || c.isMark()))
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

TTextPieces::TPiece& TTextPieces::Piece(QStringView piece)
{
    if (!FTable)
        FTable = SharedTable(FFont);
    auto& pieces = FTable->Pieces;
    if (const auto it = pieces.find(piece); it != pieces.end())
        return it->second;
    if (pieces.size() >= kMostPieces)
        pieces.clear();
    const QString text = piece.toString();
    TPiece made;
    made.Text.setTextFormat(Qt::PlainText);
    made.Text.setText(text);
    made.Text.prepare(QTransform(), FFont);
    made.Advance = QFontMetricsF(FFont).horizontalAdvance(text);
    return pieces.emplace(text, std::move(made)).first->second;
}

// Copying a piece's ink costs far less than drawing its glyphs, and since a
// piece always starts on a whole pixel its glyphs are rendered once, not again
// for every fraction of a pixel a value's digits happen to land on.
const TTextPieces::TPicture& TTextPieces::Picture(TPiece& piece, const QColor& color, qreal ratio)
{
    for (const TPicture& picture : piece.Pictures)
        if (picture.Color == color.rgba() && picture.Ratio == ratio)
            return picture;
    // A text takes a colour or two (enabled, disabled); more are drawn anew.
    if (piece.Pictures.size() >= 4)
        piece.Pictures.erase(piece.Pictures.begin());
    const int margin = int(std::ceil(Overhang()));
    const QSizeF logical(std::ceil(piece.Advance) + 2 * margin, std::ceil(FHeight) + 2 * margin);
    QImage drawn((logical * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setFont(FFont);
        p.setPen(color);
        p.drawStaticText(QPointF(margin, margin), piece.Text);
    }
    // Only the ink is kept: the rest would be copied for nothing.
    int left = drawn.width(), right = -1, top = drawn.height(), bottom = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            if (line[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    TPicture picture;
    picture.Color = color.rgba();
    picture.Ratio = ratio;
    if (right >= 0) {
        // Whole logical pixels, so the ink lands where the glyphs would.
        const int x0 = int(std::floor(left / ratio)), y0 = int(std::floor(top / ratio));
        const int x1 = int(std::ceil((right + 1) / ratio)), y1 = int(std::ceil((bottom + 1) / ratio));
        picture.Ink = drawn.copy(QRectF(x0 * ratio, y0 * ratio, (x1 - x0) * ratio, (y1 - y0) * ratio).toAlignedRect());
        picture.Ink.setDevicePixelRatio(ratio);
        picture.Offset = QPoint(x0 - margin, y0 - margin);
    }
    piece.Pictures.push_back(std::move(picture));
    return piece.Pictures.back();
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
        visit(Piece(QStringView(text).mid(from, to - from)));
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
        width += Piece(QStringView(after).mid(from, to - from)).Advance;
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
    ForEachPiece(text, [&width](TPiece& piece) { width += piece.Advance; });
    return width;
}

void TTextPieces::Draw(QPainter& painter, const QPointF& at, const QString& text, const QRect& dirty)
{
    const qreal left = dirty.isNull() ? -qInf() : dirty.left() - Overhang();
    const qreal right = dirty.isNull() ? qInf() : dirty.right() + 1 + Overhang();
    // Ink is copied only where it lands on whole device pixels; a scaled
    // painter (a print, say) draws the glyphs.
    const QPaintDevice* device = painter.device();
    const qreal ratio = device ? device->devicePixelRatio() : 1.0;
    const bool copies = painter.transform().type() <= QTransform::TxTranslate && ratio == std::round(ratio);
    const QColor color = painter.pen().color();
    const qreal y = std::round(at.y());
    qreal x = at.x();
    ForEachPiece(text, [&](TPiece& piece) {
        if (x + piece.Advance >= left && x <= right) {
            const QPointF start(std::round(x), y);
            if (!copies) {
                painter.drawStaticText(start, piece.Text);
            } else if (const TPicture& picture = Picture(piece, color, ratio); !picture.Ink.isNull()) {
                painter.drawImage(start + picture.Offset, picture.Ink);
            }
        }
        x += piece.Advance;
    });
}
