// Texts drawn piece by piece: as wide as the whole text, drawn where the
// whole text would be, and texts that need shaping kept whole.
#include "controls/TextPiecesView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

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
        QImage byPieces = Blank(), whole = Blank();
        {
            QPainter p(&byPieces);
            p.setFont(pieces.Font());
            p.setPen(Qt::black);
            pieces.Draw(p, QPointF(4, 4), text);
        }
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

} // namespace
