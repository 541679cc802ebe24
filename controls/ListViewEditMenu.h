#pragma once
// The edit-mode pop-up of the program's list views as data: tagged items with
// captions, shortcuts, visibility and enabling. The list models decide what is
// enabled; the widget only mirrors these items as actions.
#include <QString>

#include <cstdint>
#include <vector>

// Members of the access set, in bit order.
enum TEditModeOnAccessSetting {
    emas_EditItem, emas_AddNewItem, emas_InsertNewItem, emas_DelItems, emas_DelItemsContents, emas_DelEmptyItems,
    emas_SelectAll, emas_DeSelectAll, emas_SelectInvert, emas_Renumbering, emas_LoadFromFile, emas_SaveToFile,
    emas_MoveItemUp, emas_MoveItemDown, emas_CheckAll, emas_UnCheckAll, emas_CheckInvert
};
// Bit k stands for member k.
using TEditModeOnAccessSettings = uint32_t;
constexpr TEditModeOnAccessSettings EmasBit(TEditModeOnAccessSetting s) { return 1u << s; }
constexpr bool EmasHas(TEditModeOnAccessSettings set, TEditModeOnAccessSetting s) { return (set & EmasBit(s)) != 0; }
// emas_EditItem … emas_SelectInvert: what a table view starts with.
constexpr TEditModeOnAccessSettings kEmasFirstNine = (1u << 9) - 1;

// Item tags of the pop-up.
enum TEditModeMenuTag : int {
    emt_CheckInvert = 96, emt_UnCheckAll = 97, emt_CheckAll = 98, emt_SeparatorCheck = 99,
    emt_EditItem = 100, emt_AddNewItem = 101, emt_InsertNewItem = 102, emt_DelItems = 103,
    emt_DelItemsContents = 104, emt_SeparatorSelect = 105, emt_SelectAll = 106, emt_DeSelectAll = 107,
    emt_SelectInvert = 108, emt_SeparatorEmpty = 109, emt_DelEmptyItems = 110, emt_Renumbering = 111,
    emt_SeparatorFile = 112, emt_LoadFromFile = 113, emt_SaveToFile = 114,
    emt_SeparatorMove = 115, emt_MoveItem = 116, emt_MoveUp = 117, emt_MoveDown = 118
};

struct TEditModeMenuItem {
    int Tag = 0;
    int ParentTag = 0; // 0: a top item
    QString Caption;
    QString Shortcut; // portable key text ("Ctrl+Ins"), empty for none
    bool Separator = false;
    bool Visible = true;
    bool Enabled = true;
};

class TEditModePopupMenu {
public:
    // The base items 96-114 in menu order; a tag already present is kept.
    void CreateEditModePopupMenuItems(bool loadModeEn, bool saveModeEn, bool loadModeOn, bool saveModeOn);
    // The table view's move items 115-118.
    void CreateMoveItems(bool moveEnabled);
    // False when the tag is already there.
    bool AddItem(const TEditModeMenuItem& item);

    const std::vector<TEditModeMenuItem>& Items() const { return FItems; }
    const TEditModeMenuItem* Find(int tag) const;
    void SetPopupMenuItemVisible(int tag, bool visible);
    void SetPopupMenuItemEnabled(int tag, bool enabled);
    bool GetPopupMenuItemEnabled(int tag) const;
    bool GetPopupMenuItemVisible(int tag) const;
    // Disables every item with a tag, separators included.
    void DisableEditModePopupMenuItems();
    // A click acts only on an item that is both enabled and visible.
    bool CanRun(int tag) const { return GetPopupMenuItemEnabled(tag) && GetPopupMenuItemVisible(tag); }

    // Shows the items 100-114 and 96-98 by the set's members.
    void ApplyAccessVisibility(TEditModeOnAccessSettings set);
    // Shows the move items: the submenu when moving and either member, each
    // move item when moving and its member.
    void ApplyMoveVisibility(bool moving, TEditModeOnAccessSettings set);

private:
    TEditModeMenuItem* FindMutable(int tag);
    std::vector<TEditModeMenuItem> FItems;
};
