// How a view looks, as the user guide's pictures keep it beside them: a box
// narrowed, a background or a row coloured otherwise is a difference; the
// same view read again, or a place a pixel or two away, is none.
#include "ViewTexts.h"

#include <QApplication>
#include <QBrush>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Window owns the rest. The raw pointers stay valid as long as it lives, because each addRow below
// hands its widget to the window as a child. Window is declared first, so it exists before the
// constructor body lays the form on it.
struct TSmallWindow {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    QSpinBox* Box = new QSpinBox;
    QPushButton* Button = new QPushButton(QStringLiteral("Refresh"));
    QTreeWidget* List = new QTreeWidget;

    TSmallWindow()
    {
        auto* form = new QFormLayout(Window.get());
        form->addRow(QStringLiteral("Timeout time:"), Box);
        form->addRow(Button);
        List->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
        for (const char* name : {"P04", "P05"})
            List->addTopLevelItem(new QTreeWidgetItem(List, {QString::fromLatin1(name), QStringLiteral("1,000")}));
        form->addRow(List);
        Window->resize(420, 260);
    }
};

// Changes a copy of the palette and sets it back, since palette() gives no writable access.
// setColor without a colour group changes the active, inactive and disabled groups alike, so the
// result doesn't depend on whether the window has the focus.
void PaintRed(QWidget* w, QPalette::ColorRole role)
{
    QPalette red = w->palette();
    red.setColor(role, Qt::red);
    w->setPalette(red);
}

struct TLookCase {
    const char* What;
    std::function<void(TSmallWindow&)> Change;
    const char* Named; // a word the difference names; empty: no difference
};

// Each Named is a piece of the message for the first line that differs. The button asks only for
// "colour #", as the style shades its face and the exact mean isn't fixed here.
const TLookCase kLookCases[] = {
    {"nothing changed", [](TSmallWindow&) {}, ""},
    {"the box 60 px wide", [](TSmallWindow& w) { w.Box->setFixedWidth(60); }, "60 px"},
    {"the box on a red background",
     [](TSmallWindow& w) { w.Box->setStyleSheet(QStringLiteral("background: red")); }, "colour #ff0000"},
    {"a button on a red face", [](TSmallWindow& w) { PaintRed(w.Button, QPalette::Button); }, "colour #"},
    {"the window red", [](TSmallWindow& w) { PaintRed(w.Window.get(), QPalette::Window); }, "colour #ff0000"},
    {"a row orange", [](TSmallWindow& w) { w.List->topLevelItem(1)->setBackground(0, QBrush(QColor(255, 165, 0)));
                                           // Both cells are coloured because a row is judged by
                                           // the commonest colour across the whole width of the
                                           // viewport.
                                           w.List->topLevelItem(1)->setBackground(1, QBrush(QColor(255, 165, 0))); },
     "colour #ffa500"},
    {"the text red",
     [](TSmallWindow& w) { w.Box->setStyleSheet(QStringLiteral("color: red")); }, "colour #ff0000"},
    {"a row fewer", [](TSmallWindow& w) { delete w.List->topLevelItem(1); }, "lines"},
};

// Within this fixture's tests a bare ViewLooks names the class, so the function under test is
// called with its namespace.
class ViewLooks : public ::testing::TestWithParam<TLookCase> {};

TEST_P(ViewLooks, ChangesThatShowAreDifferences)
{
    TSmallWindow window;
    window.Window->show();
    // Lets the pending layout and paint events run, so that the kept lines show settled sizes. The
    // same is done after the change.
    QApplication::processEvents();
    const QStringList kept = viewtexts::ViewLooks(window.Window.get());
    // Seven lines are expected: the window, the label, the box, the button, the list and its two
    // rows. Deleting a row drops the last of them, so the other lines agree and only the count
    // differs.
    ASSERT_GT(kept.size(), 5) << kept.join('\n').toStdString();
    GetParam().Change(window);
    QApplication::processEvents();
    const QString difference = viewtexts::FirstLookDifference(kept, viewtexts::ViewLooks(window.Window.get()));
    // An empty Named means that no difference may be found.
    if (*GetParam().Named == 0)
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    else
        EXPECT_TRUE(difference.contains(QString::fromLatin1(GetParam().Named))) << difference.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewLooks, ::testing::ValuesIn(kLookCases),
                         [](const auto& info) {
                             // gtest takes no spaces in a case name, so only letters and digits
                             // are kept: "the box 60 px wide" becomes "thebox60pxwide". Names must
                             // stay unique after that.
                             std::string name;
                             for (const char* c = info.param.What; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// Places and sizes within two pixels, colours within a few steps, agree: what
// differs between two drawings of one window is no change of the window.
TEST(ViewLooksTolerance, NumbersAndColoursWithinTheirToleranceAgree)
{
    const QStringList kept {QStringLiteral("QSpinBox Box at 10 20 size 80 22 bg #ffffff fg #000000")};
    // A move from 10 to 12 agrees and one to 13 doesn't; white against #f8f8f8 is 7 steps a
    // channel and agrees, against #e0e0e0 it is 31 and doesn't. The class name must match exactly,
    // and "columns 40" fails by making 14 words out of 12.
    struct {
        const char* shown;
        bool agrees;
    } const cases[] = {
        {"QSpinBox Box at 10 20 size 80 22 bg #ffffff fg #000000", true},
        {"QSpinBox Box at 12 18 size 82 22 bg #f8f8f8 fg #040404", true},
        {"QSpinBox Box at 10 20 size 77 22 bg #ffffff fg #000000", false},
        {"QSpinBox Box at 13 20 size 80 22 bg #ffffff fg #000000", false},
        {"QSpinBox Box at 10 20 size 80 22 bg #e0e0e0 fg #000000", false},
        {"QComboBox Box at 10 20 size 80 22 bg #ffffff fg #000000", false},
        {"QSpinBox Box at 10 20 size 80 22 bg #ffffff fg #000000 columns 40", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewtexts::FirstLookDifference(kept, {QString::fromLatin1(c.shown)}).isEmpty(), c.agrees) << c.shown;
}

} // namespace
