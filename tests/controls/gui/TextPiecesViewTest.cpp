// Texts drawn piece by piece: as wide as the whole text, drawn where the
// whole text would be, and texts that need shaping kept whole.
#include "controls/TextPiecesView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The columns that hold ink, first and last (-1, -1 for none).
std::pair<int, int> InkColumns(const QImage& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 200) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

QImage Blank()
{
    QImage image(520, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The text drawn by pieces at `at` (the top left), in `color` on white; only
// what reaches into `dirty` when it is set.
QImage DrawnByPieces(TTextPieces& pieces, const QString& text, const QRect& dirty = {}, const QPointF& at = {4, 4},
    const QColor& color = Qt::black)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setFont(pieces.Font());
    p.setPen(color);
    pieces.Draw(p, at, text, dirty);
    return image;
}

// Pieces of the application's font, as the windows lay their values out.
TTextPieces UnshapedPieces()
{
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    TTextPieces pieces;
    pieces.SetFont(font);
    return pieces;
}

TEST(TextPieces, DrawsAsWideAndWhereTheWholeTextIs)
{
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    TTextPieces pieces;
    pieces.SetFont(font);
    const QFontMetricsF metrics(font);
    const QString texts[] = {
        QStringLiteral("Polling Max Timer Active! - Remaining time: 719:56:41"),
        QStringLiteral("12.345 m"),
        QStringLiteral("-0.001 mA"),
        QStringLiteral("TX"),
        QStringLiteral("2024"),
        QStringLiteral("Füllstand 3,5 m³"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_NEAR(pieces.Width(text), metrics.horizontalAdvance(text), 1.0);
        const QImage byPieces = DrawnByPieces(pieces, text);
        QImage whole = Blank();
        {
            QPainter p(&whole);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(4, 4 + metrics.ascent()), text);
        }
        const auto [pieceFirst, pieceLast] = InkColumns(byPieces);
        const auto [wholeFirst, wholeLast] = InkColumns(whole);
        ASSERT_GE(wholeFirst, 0);
        EXPECT_NEAR(pieceFirst, wholeFirst, 1);
        EXPECT_NEAR(pieceLast, wholeLast, 1);
    }
    EXPECT_EQ(pieces.Width(QString()), 0);
}

TEST(TextPieces, AFontChangeLaysThePiecesOutAgain)
{
    QFont font = QApplication::font();
    TTextPieces pieces;
    pieces.SetFont(font);
    const qreal plain = pieces.Width(QStringLiteral("719:56:41"));
    font.setPointSizeF(font.pointSizeF() * 2);
    pieces.SetFont(font);
    EXPECT_NEAR(pieces.Width(QStringLiteral("719:56:41")), QFontMetricsF(font).horizontalAdvance(QStringLiteral("719:56:41")), 1.0);
    EXPECT_GT(pieces.Width(QStringLiteral("719:56:41")), plain * 1.5);
    EXPECT_DOUBLE_EQ(pieces.Height(), QFontMetricsF(font).height());
}

// Digits among letters that are shaped together stay in their text.
TEST(TextPieces, ShapedScriptsAreKeptWhole)
{
    QFont font = QApplication::font();
    TTextPieces pieces;
    pieces.SetFont(font);
    const QString texts[] = { QStringLiteral(u"\u0645\u0633\u062A\u0648\u0649 12"), QStringLiteral(u"e\u0301 5") };
    for (const QString& text : texts)
        EXPECT_DOUBLE_EQ(pieces.Width(text), QFontMetricsF(font).horizontalAdvance(text));
}

// A new value is repainted from the first piece it does not share with the
// last one; the pieces before it are drawn where they were.
TEST(TextPieces, SameStartIsTheWidthOfTheSharedPieces)
{
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    TTextPieces pieces;
    pieces.SetFont(font);
    struct Case {
        const char16_t* before;
        const char16_t* after;
        const char16_t* shared; // drawn the same, from the start
    };
    const Case cases[] = {
        { u"719:56:41", u"719:56:40", u"719:56:4" },
        { u"6.832 m", u"6.833 m", u"6.83" },
        { u"6.832 m", u"6.832 mA", u"6.832" },   // the unit's piece changed
        { u"Tag P350, 2", u"Tag P3", u"Tag P3" }, // a digit ends where the other text ends
        { u"abc1", u"ab1", u"" },                 // "ab" is a piece of its own only in one
        { u"12.5", u"12.5", u"12.5" },
        { u"9.5", u"10.5", u"" },
        { u"", u"7", u"" },
        { u"7", u"", u"" },
        { u"\u0645\u0633 12", u"\u0645\u0633 13", u"" }, // kept whole: no pieces to share
    };
    for (const Case& c : cases) {
        const QString before = QString::fromUtf16(c.before), after = QString::fromUtf16(c.after);
        SCOPED_TRACE((before + QStringLiteral(" -> ") + after).toStdString());
        EXPECT_DOUBLE_EQ(pieces.SameStartWidth(before, after), pieces.Width(QString::fromUtf16(c.shared)));
    }
}

// Pieces that cannot reach into the area being repainted are left out; those
// that can are drawn where the whole text puts them.
TEST(TextPieces, OnlyPiecesReachingTheDirtyAreaAreDrawn)
{
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    TTextPieces pieces;
    pieces.SetFont(font);
    const QString text = QStringLiteral("Remaining time: 719:56:41");
    const int from = int(4 + pieces.Width(QStringLiteral("Remaining time: 719:56:")));
    const QRect dirty(from, 0, 520 - from, 40);
    const QImage whole = DrawnByPieces(pieces, text), part = DrawnByPieces(pieces, text, dirty);
    // The words end far left of the area: they are not drawn at all.
    const int words = int(4 + pieces.Width(QStringLiteral("Remaining time")));
    ASSERT_LT(words, from - pieces.Overhang());
    EXPECT_EQ(part.copy(dirty), whole.copy(dirty));
    EXPECT_EQ(InkColumns(part.copy(0, 0, words, 40)).first, -1);
    EXPECT_GE(InkColumns(whole.copy(0, 0, words, 40)).first, 0);
}

// Pieces start on whole pixels: a piece drawn a fraction of a pixel further
// right looks the same, so its glyphs are rendered once and then copied.
TEST(TextPieces, AFractionOfAPixelDoesNotChangeAPiece)
{
    TTextPieces pieces = UnshapedPieces();
    for (const QString& piece : { QStringLiteral("7"), QStringLiteral(" m"), QStringLiteral("Remaining time: ") }) {
        SCOPED_TRACE(piece.toStdString());
        auto drawnAt = [&](qreal x) { return DrawnByPieces(pieces, piece, {}, QPointF(x, 4)); };
        const QImage whole = drawnAt(4);
        EXPECT_GE(InkColumns(whole).first, 0);
        EXPECT_EQ(drawnAt(4.25), whole);
        EXPECT_EQ(drawnAt(3.75), whole);
        EXPECT_NE(drawnAt(5), whole);
    }
}

// Each colour is drawn in its own colour, whichever was drawn first.
TEST(TextPieces, EachColourIsDrawnInItself)
{
    TTextPieces pieces = UnshapedPieces();
    // The reddest and the darkest pixel of the text drawn in `color`.
    auto extremes = [&](const QColor& color) {
        const QImage image = DrawnByPieces(pieces, QStringLiteral("12.5 mA"), {}, QPointF(4, 4), color);
        int red = 0, dark = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                red = std::max(red, qRed(px) - qGreen(px));
                dark = std::min(dark, qGray(px));
            }
        return std::pair { red, dark };
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto [redInRed, darkInRed] = extremes(Qt::red);
        const auto [redInBlack, darkInBlack] = extremes(Qt::black);
        EXPECT_GT(redInRed, 128);
        EXPECT_EQ(redInBlack, 0);
        EXPECT_LT(darkInBlack, 64);
        EXPECT_GT(darkInRed, darkInBlack);
    }
}

// On a screen with two device pixels to a point, the glyphs are rendered at
// that resolution, not drawn at one and enlarged.
TEST(TextPieces, AtTwoDevicePixelsAPointTheGlyphsAreSharp)
{
    TTextPieces pieces = UnshapedPieces();
    const QString text = QStringLiteral("719:56:41");
    auto drawn2x = [&](bool byPieces) {
        QImage image(1040, 80, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(pieces.Font());
        p.setPen(Qt::black);
        if (byPieces)
            pieces.Draw(p, QPointF(4, 4), text);
        else
            p.drawText(QPointF(4, 4 + QFontMetricsF(pieces.Font()).ascent()), text);
        return image;
    };
    // Grey pixels: an enlarged drawing has about twice as many edges' worth.
    auto greys = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const int g = qGray(image.pixel(x, y)); g > 40 && g < 215)
                    ++n;
        return n;
    };
    const QImage byPieces = drawn2x(true), direct = drawn2x(false);
    const auto [pieceFirst, pieceLast] = InkColumns(byPieces);
    const auto [directFirst, directLast] = InkColumns(direct);
    ASSERT_GE(directFirst, 0);
    EXPECT_NEAR(pieceFirst, directFirst, 2);
    EXPECT_NEAR(pieceLast, directLast, 2);
    EXPECT_LT(greys(byPieces), greys(direct) * 3 / 2);
}

// Texts in the same font share their pieces; a text in another font, or one
// made after all others in its font are gone, still gets its own font's.
TEST(TextPieces, TextsInOneFontShareNothingWithOtherFonts)
{
    QFont plain = QApplication::font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    QFont bold = plain;
    bold.setBold(true);
    QFont large = plain;
    large.setPointSizeF(plain.pointSizeF() * 2);
    const QString text = QStringLiteral("TOT1: 1234.567; TOT2: 89.012 m3");
    auto widthIn = [&](const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto first = std::make_unique<TTextPieces>(), second = std::make_unique<TTextPieces>();
        first->SetFont(plain);
        second->SetFont(plain);
        EXPECT_NEAR(first->Width(text), widthIn(plain), 1.0);
        second->SetFont(bold);
        EXPECT_NEAR(second->Width(text), widthIn(bold), 1.0);
        EXPECT_NEAR(first->Width(text), widthIn(plain), 1.0);
        first->SetFont(large);
        EXPECT_NEAR(first->Width(text), widthIn(large), 1.0);
        second->SetFont(plain);
        EXPECT_NEAR(second->Width(text), widthIn(plain), 1.0);
    }
}

} // namespace
