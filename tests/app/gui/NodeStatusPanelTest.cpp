// A status panel is drawn once per text and look and then copied: what it
// shows must still follow every change of text, look, size and palette.
#include "app/NodeStatusPanelView.h"
#include "common/ShownPixels.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// grab() draws the panel into a picture without needing it on the screen. Pixel (1, 1) is one step
// in from the top left corner, which the tests take as bare background.
QRgb StatusPanelCorner(TNodeStatusPanel& panel)
{
    return panel.grab().toImage().pixel(1, 1);
}

TEST(NodeStatusPanel, EveryLookAndTextIsShownAsItComesBack)
{
    TNodeStatusPanel panel(nullptr, 80, false, Qt::AlignHCenter);
    panel.resize(80, 20);
    // Read before any look is set. The steps with an invalid QColor must bring back exactly this
    // colour, so no earlier yellow or green may stay behind.
    const QRgb bar = panel.palette().color(QPalette::Window).rgb();
    struct Step {
        QString text;
        QColor background;
        bool bold;
    };
    // WAIT on yellow and RX on green come twice with other states between them, so their second
    // showing is compared with the first. RX also comes on red and with no background: the same
    // text under another look must not bring back the green picture.
    const Step steps[] = {
        { QStringLiteral("TX"), Qt::yellow, true },   { QStringLiteral("WAIT"), Qt::yellow, true },
        { QStringLiteral("RX"), QColor(0, 255, 0), true }, { QStringLiteral("READY"), QColor(), false },
        { QStringLiteral("WAIT"), Qt::yellow, true }, { QStringLiteral("RX"), QColor(0, 255, 0), true },
        { QStringLiteral("RX"), Qt::red, true },      { QStringLiteral("RX"), QColor(), false },
    };
    QHash<QString, QImage> shown;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text.toStdString() + " " + s.background.name().toStdString());
        panel.SetLook(s.background, s.bold);
        panel.SetText(s.text);
        const QImage image = panel.grab().toImage();
        EXPECT_EQ(image.pixel(1, 1), s.background.isValid() ? s.background.rgb() : bar);
        // The key joins text, colour name and weight, for example "WAIT#ffff00B". An invalid
        // colour is named #000000 just like black, so a black step added here would share keys
        // with the steps that have no background.
        const QString key = s.text + s.background.name() + (s.bold ? QStringLiteral("B") : QString());
        if (shown.contains(key)) {
            EXPECT_EQ(image, shown.value(key)) << "the same look is shown the same way";
        }
        shown.insert(key, image);
    }
    // Both pictures are bold on yellow, so only the text can make them differ.
    EXPECT_NE(shown.value(QStringLiteral("WAIT#ffff00B")), shown.value(QStringLiteral("TX#ffff00B")))
        << "the text is drawn";
}

TEST(NodeStatusPanel, SizeAndPaletteChangesAreShown)
{
    TNodeStatusPanel panel(nullptr, 60, false);
    panel.resize(60, 20);
    panel.SetText(QStringLiteral("IDLE"));
    ASSERT_EQ(StatusPanelCorner(panel), panel.palette().color(QPalette::Window).rgb());
    // Only the palette changes here, with no new text or look. The panel must drop its grey
    // picture on the palette change alone.
    QPalette blue = panel.palette();
    blue.setColor(QPalette::Window, Qt::blue);
    panel.setPalette(blue);
    EXPECT_EQ(StatusPanelCorner(panel), QColor(Qt::blue).rgb());
    panel.SetLook(Qt::yellow, true);
    panel.resize(120, 24);
    // The panel has grown from 60x20 to 120x24, so pixel (118, 22) lies outside the old area. It
    // is yellow only if the background was drawn again at the new size. The size check holds at a
    // device pixel ratio of 1, since grab() counts device pixels.
    const QImage wide = panel.grab().toImage();
    ASSERT_EQ(wide.size(), QSize(120, 24));
    EXPECT_EQ(wide.pixel(118, 22), QColor(Qt::yellow).rgb());
}

} // namespace

namespace {

// Scans all pixels for the lowest qGray value, a way to tell black text from grey. The search
// starts at 255, which is also the answer for an empty image.
int DarkestGray(const QImage& image)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// A look first drawn while the window was disabled (grey text) is shown in
// the enabled colours once it is enabled again.
TEST(NodeStatusPanel, ALookDrawnWhileDisabledIsNotKeptGrey)
{
    QWidget window;
    QPalette palette = window.palette();
    // Active and Inactive get the same black, so the result does not depend on whether the window
    // manager gives the window the focus.
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
    window.setPalette(palette);
    // The panel is a child of the window, so it follows both the window's palette and its
    // setEnabled calls.
    TNodeStatusPanel panel(&window, 60, false, Qt::AlignHCenter);
    panel.resize(60, 20);
    window.resize(100, 40);
    window.show();
    const QString states[] = { QStringLiteral("RX"), QStringLiteral("TX") };
    window.setEnabled(false);
    // Runs RX, TX, RX, TX, so in the second round each look has already been drawn once in the
    // disabled state.
    for (int round = 0; round < 2; ++round)
        for (const QString& state : states) {
            QColor background;
            bool bold = false;
            LineStateLook(state, background, bold);
            panel.SetLook(background, bold);
            panel.SetText(state);
            // The picture is thrown away: the call only forces the drawing to happen while the
            // window is still disabled.
            panel.grab();
        }
    window.setEnabled(true);
    for (const QString& state : states) {
        SCOPED_TRACE(state.toStdString());
        QColor background;
        bool bold = false;
        LineStateLook(state, background, bold);
        panel.SetLook(background, bold);
        panel.SetText(state);
        // The disabled text is grey 160, well above the limit of 60, while black text comes close
        // to 0. A picture kept from the disabled rounds would therefore fail here.
        EXPECT_LT(DarkestGray(panel.grab().toImage()), 60);
    }
}

} // namespace

namespace {

// A new text is repainted only from where it differs from the last one (the
// countdown's seconds): what the window then shows must be the new text as if
// drawn whole, with nothing of the old one left, in every kind of change.
TEST(NodeStatusPanel, ATextRepaintedInPartIsShownAsIfDrawnWhole)
{
    QWidget window;
    TNodeStatusPanel countdown(&window, 150, true);
    TNodeStatusPanel progress(&window, 150, false);
    countdown.setGeometry(0, 0, 360, 20);
    progress.setGeometry(0, 24, 220, 20);
    window.resize(380, 50);
    ASSERT_TRUE(ShowForPixels(window));
    const QString prefix = QStringLiteral("Polling Max Timer Active! - Remaining time: ");
    // The changes run from one digit (41 to 40) over two (40 to 39) to minutes and seconds
    // together. Then the text gets shorter (719 to 9 hours), longer (9:59:59 to 10:00:00), empty,
    // and full again from nothing.
    const QString countdownTexts[] = {
        prefix + QStringLiteral("719:56:41"), prefix + QStringLiteral("719:56:40"), prefix + QStringLiteral("719:56:39"),
        prefix + QStringLiteral("719:55:59"), prefix + QStringLiteral("9:59:59"),   prefix + QStringLiteral("10:00:00"),
        prefix + QStringLiteral("0:00:01"),   QString(),                             prefix + QStringLiteral("719:59:59"),
    };
    const QString progressTexts[] = {
        QStringLiteral("Polling progress...  P350, 2"), QStringLiteral("Polling progress...  P350, 1"),
        QStringLiteral("Polling progress...  KR610, 11"), QStringLiteral("Polling progress...  KR610, 1"),
        // Cut to the panel's room, and back to a text that fits.
        QStringLiteral("Polling progress...  P350, wait next cycle time (00:00:12)"),
        QStringLiteral("Polling progress...  P350, 0"),
    };
    for (const QString& text : countdownTexts) {
        SCOPED_TRACE(text.toStdString());
        countdown.SetText(text);
        // Compared after each text, because pixels left over from one change could be covered by
        // the next.
        EXPECT_EQ(ShownPixels(&countdown), DrawnWhole(&countdown));
    }
    for (const QString& text : progressTexts) {
        SCOPED_TRACE(text.toStdString());
        progress.SetText(text);
        EXPECT_EQ(ShownPixels(&progress), DrawnWhole(&progress));
    }
}

} // namespace
