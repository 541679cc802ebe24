// A status panel is drawn once per text and look and then copied: what it
// shows must still follow every change of text, look, size and palette.
#include "app/NodeStatusPanelView.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QRgb StatusPanelCorner(TNodeStatusPanel& panel)
{
    return panel.grab().toImage().pixel(1, 1);
}

TEST(NodeStatusPanel, EveryLookAndTextIsShownAsItComesBack)
{
    TNodeStatusPanel panel(nullptr, 80, false, Qt::AlignHCenter);
    panel.resize(80, 20);
    const QRgb bar = panel.palette().color(QPalette::Window).rgb();
    struct Step {
        QString text;
        QColor background;
        bool bold;
    };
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
        const QString key = s.text + s.background.name() + (s.bold ? QStringLiteral("B") : QString());
        if (shown.contains(key)) {
            EXPECT_EQ(image, shown.value(key)) << "the same look is shown the same way";
        }
        shown.insert(key, image);
    }
    EXPECT_NE(shown.value(QStringLiteral("WAIT#ffff00B")), shown.value(QStringLiteral("TX#ffff00B")))
        << "the text is drawn";
}

TEST(NodeStatusPanel, SizeAndPaletteChangesAreShown)
{
    TNodeStatusPanel panel(nullptr, 60, false);
    panel.resize(60, 20);
    panel.SetText(QStringLiteral("IDLE"));
    ASSERT_EQ(StatusPanelCorner(panel), panel.palette().color(QPalette::Window).rgb());
    QPalette blue = panel.palette();
    blue.setColor(QPalette::Window, Qt::blue);
    panel.setPalette(blue);
    EXPECT_EQ(StatusPanelCorner(panel), QColor(Qt::blue).rgb());
    panel.SetLook(Qt::yellow, true);
    panel.resize(120, 24);
    const QImage wide = panel.grab().toImage();
    ASSERT_EQ(wide.size(), QSize(120, 24));
    EXPECT_EQ(wide.pixel(118, 22), QColor(Qt::yellow).rgb());
}

} // namespace

namespace {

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
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
    window.setPalette(palette);
    TNodeStatusPanel panel(&window, 60, false, Qt::AlignHCenter);
    panel.resize(60, 20);
    window.resize(100, 40);
    window.show();
    const QString states[] = { QStringLiteral("RX"), QStringLiteral("TX") };
    window.setEnabled(false);
    for (int round = 0; round < 2; ++round)
        for (const QString& state : states) {
            QColor background;
            bool bold = false;
            LineStateLook(state, background, bold);
            panel.SetLook(background, bold);
            panel.SetText(state);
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
        EXPECT_LT(DarkestGray(panel.grab().toImage()), 60);
    }
}

} // namespace
