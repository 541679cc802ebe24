/*
 * Checks the edit menu of the list models and the shortening of texts that exceed a given width.
 * The menu is built once from items known by their tags; after that, visibility and enabled state
 * are switched per tag, and an item can run only when it has both. A table model brings such a
 * menu along and shows or hides its items by its access settings and its move mode. The shortening
 * is measured with a fixed character width, so each expected cut can be counted by hand.
 */
#include "controls/BaseTableListModel.h"
#include "controls/ListViewEditMenu.h"
#include "controls/MyCustomListModel.h"

#include <gtest/gtest.h>

namespace {

struct MenuItemCase {
    int tag;
    const char* caption;
    const char* shortcut;
    bool visible;
    bool enabled;
};

class EditModeMenuItems : public ::testing::TestWithParam<MenuItemCase> {};

TEST_P(EditModeMenuItems, CreatedWithCaptionShortcutAndState)
{
    TEditModePopupMenu menu;
    // With the four flags false, items such as 98, 111 and 113 are still created, only hidden, so
    // Find returns them as well.
    menu.CreateEditModePopupMenuItems(false, false, false, false);
    const MenuItemCase& c = GetParam();
    const TEditModeMenuItem* item = menu.Find(c.tag);
    // Has to be an ASSERT: the checks below dereference the item.
    ASSERT_TRUE(item) << c.tag;
    EXPECT_EQ(item->Caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(item->Shortcut, QString::fromLatin1(c.shortcut));
    EXPECT_EQ(item->Visible, c.visible);
    EXPECT_EQ(item->Enabled, c.enabled);
}

// Edit item is the one entry here that starts enabled. Tags 99, 105, 109 and 112 are also in the
// menu, as the order test shows, but have no case in this table.
INSTANTIATE_TEST_SUITE_P(BaseItems, EditModeMenuItems,
    ::testing::Values(MenuItemCase{100, "Edit item", "Return", true, true},
                      MenuItemCase{101, "Add new item", "Ctrl+Ins", true, false},
                      MenuItemCase{102, "Insert new item", "Shift+Ins", true, false},
                      MenuItemCase{103, "Delete item(s)", "Ctrl+Del", true, false},
                      MenuItemCase{104, "Delete the item(s) contents", "Shift+Del", true, false},
                      MenuItemCase{106, "Select all", "Ctrl+A", true, false},
                      MenuItemCase{107, "Deselect all", "", true, false},
                      MenuItemCase{108, "Select invert all", "", true, false},
                      MenuItemCase{98, "Check all", "", false, false},
                      MenuItemCase{97, "Uncheck all", "", false, false},
                      MenuItemCase{96, "Check invert all", "", false, false},
                      MenuItemCase{110, "Delete \"Empty\" items", "", true, false},
                      MenuItemCase{111, "Renumbering", "", false, false},
                      MenuItemCase{113, "Load from file...", "", false, false},
                      MenuItemCase{114, "Save to file...", "", false, false}));

TEST(EditModeMenu, ItemsComeInMenuOrderAndATagIsNeverAddedTwice)
{
    TEditModePopupMenu menu;
    menu.CreateEditModePopupMenuItems(false, false, false, false);
    // The flags are the opposite of the first call, so a call that appended again would show up as
    // repeated tags in the list below.
    menu.CreateEditModePopupMenuItems(true, true, true, true);
    std::vector<int> tags;
    for (const auto& i : menu.Items())
        tags.push_back(i.Tag);
    // The order is not by tag number: 99 down to 96 stand between 108 and 109.
    EXPECT_EQ(tags, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 99, 98, 97, 96, 109, 110, 111,
                                      112, 113, 114}));
    // The second call found every tag present and changed nothing.
    EXPECT_FALSE(menu.GetPopupMenuItemVisible(113));
}

TEST(EditModeMenu, ASeparatorOrHiddenItemNeverRuns)
{
    TEditModePopupMenu menu;
    menu.CreateEditModePopupMenuItems(false, false, false, false);
    EXPECT_TRUE(menu.CanRun(100));
    EXPECT_FALSE(menu.CanRun(101)); // visible, disabled
    // Enabling an item does not unhide it; the two states are independent.
    menu.SetPopupMenuItemEnabled(98, true);
    EXPECT_FALSE(menu.CanRun(98)); // enabled, hidden
    // Tag 100 could run a moment ago, so the false below comes from this call alone.
    menu.DisableEditModePopupMenuItems();
    EXPECT_FALSE(menu.CanRun(100));
    EXPECT_FALSE(menu.CanRun(555));
}

TEST(EditModeMenu, TableAccessSetShowsItsMembersAndMoveItemsFollowMoving)
{
    TCustomBaseTableListModel model;
    // Taken once by reference, so the later checks see what the model's setters do to this same
    // menu.
    const auto& m = model.PopupMenu();
    for (int tag : {100, 101, 102, 103, 104, 106, 107, 108, 110})
        EXPECT_TRUE(m.GetPopupMenuItemVisible(tag)) << tag;
    for (int tag : {111, 113, 114, 98, 97, 96, 115, 116, 117, 118})
        EXPECT_FALSE(m.GetPopupMenuItemVisible(tag)) << tag;

    model.SetItemMoveModeEnabled(true);
    EXPECT_TRUE(model.ItemMoveModeEnabled());
    for (int tag : {115, 116, 117, 118})
        EXPECT_TRUE(m.GetPopupMenuItemVisible(tag)) << tag;
    EXPECT_EQ(m.Find(117)->ParentTag, 116);
    EXPECT_EQ(m.Find(117)->Shortcut, QStringLiteral("Ctrl+U"));

    // The new set replaces the old one: 98 appears and 101 goes. Move mode is still on, yet of the
    // two move items checked only 118 is shown, because the set names moving down and not up.
    model.SetEditModeOnAccessSettings(EmasBit(emas_EditItem) | EmasBit(emas_MoveItemDown) | EmasBit(emas_CheckAll));
    EXPECT_TRUE(m.GetPopupMenuItemVisible(118));
    EXPECT_FALSE(m.GetPopupMenuItemVisible(117));
    EXPECT_TRUE(m.GetPopupMenuItemVisible(98));
    EXPECT_FALSE(m.GetPopupMenuItemVisible(101));
}

// Every character is 10 pixels wide.
int Width10(const QString& s) { return static_cast<int>(s.size()) * 10; }

struct EllipsisCase {
    const char* text;
    int width;
    const char* shown;
};

class Ellipsis : public ::testing::TestWithParam<EllipsisCase> {};

TEST_P(Ellipsis, CutTextEndsByHowManyCharactersFit)
{
    const EllipsisCase& c = GetParam();
    EXPECT_EQ(EllipsisText(QString::fromUtf8(c.text), c.width, Width10), QString::fromUtf8(c.shown));
}

// The width divided by 10 is the number of characters that fit. At 79 that is seven, and "Dist..."
// uses all of them: four letters and three dots. With fewer than four fitting, the first letter
// stays and the dots shrink instead. Texts of three or two characters go by their own length:
// "abc" with room for two becomes "a..", and "ab" with room for one becomes "a.".
INSTANTIATE_TEST_SUITE_P(Texts, Ellipsis,
    ::testing::Values(EllipsisCase{"Distance", 80, "Distance"},     // fits exactly
                      EllipsisCase{"Distance", 79, "Dist..."},      // 7 fit: all but three + "..."
                      EllipsisCase{"Distance", 40, "D..."},         // 4 fit
                      EllipsisCase{"Distance", 30, "D.."},          // 3 fit
                      EllipsisCase{"Distance", 20, "D."},           // 2 fit
                      EllipsisCase{"Distance", 5, ""},              // nothing fits
                      EllipsisCase{"abc", 29, "a.."},               // three characters that do not fit
                      EllipsisCase{"ab", 19, "a."},
                      EllipsisCase{"", 0, ""}));

} // namespace
