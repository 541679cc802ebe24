#include "controls/ListViewEditMenu.h"

#include <QCoreApplication>

namespace {

QString TrListViewEditMenu(const char* text) { return QCoreApplication::translate("TMyCustomListViewV2", text); }

TEditModeMenuItem Item(int tag, const QString& caption, const char* shortcut, bool visible, bool enabled,
                       int parent = 0)
{
    TEditModeMenuItem i;
    i.Tag = tag;
    i.ParentTag = parent;
    i.Caption = caption;
    i.Shortcut = QString::fromLatin1(shortcut);
    i.Visible = visible;
    i.Enabled = enabled;
    return i;
}

TEditModeMenuItem Separator(int tag, bool visible)
{
    TEditModeMenuItem i = Item(tag, QString(), "", visible, true);
    i.Separator = true;
    return i;
}

// Which access member shows which item.
struct TAccessTag {
    TEditModeOnAccessSetting Member;
    int Tag;
};
constexpr TAccessTag kAccessTags[] = {
    { emas_EditItem, emt_EditItem },         { emas_AddNewItem, emt_AddNewItem },
    { emas_InsertNewItem, emt_InsertNewItem }, { emas_DelItems, emt_DelItems },
    { emas_DelItemsContents, emt_DelItemsContents }, { emas_DelEmptyItems, emt_DelEmptyItems },
    { emas_SelectAll, emt_SelectAll },       { emas_DeSelectAll, emt_DeSelectAll },
    { emas_SelectInvert, emt_SelectInvert }, { emas_Renumbering, emt_Renumbering },
    { emas_LoadFromFile, emt_LoadFromFile }, { emas_SaveToFile, emt_SaveToFile },
    { emas_CheckAll, emt_CheckAll },         { emas_UnCheckAll, emt_UnCheckAll },
    { emas_CheckInvert, emt_CheckInvert },
};

} // namespace

void TEditModePopupMenu::CreateEditModePopupMenuItems(bool loadModeEn, bool saveModeEn, bool loadModeOn,
                                                      bool saveModeOn)
{
    AddItem(Item(emt_EditItem, TrListViewEditMenu("Edit item"), "Return", true, true));
    AddItem(Item(emt_AddNewItem, TrListViewEditMenu("Add new item"), "Ctrl+Ins", true, false));
    AddItem(Item(emt_InsertNewItem, TrListViewEditMenu("Insert new item"), "Shift+Ins", true, false));
    AddItem(Item(emt_DelItems, TrListViewEditMenu("Delete item(s)"), "Ctrl+Del", true, false));
    AddItem(Item(emt_DelItemsContents, TrListViewEditMenu("Delete the item(s) contents"), "Shift+Del", true, false));
    AddItem(Separator(emt_SeparatorSelect, true));
    AddItem(Item(emt_SelectAll, TrListViewEditMenu("Select all"), "Ctrl+A", true, false));
    AddItem(Item(emt_DeSelectAll, TrListViewEditMenu("Deselect all"), "", true, false));
    AddItem(Item(emt_SelectInvert, TrListViewEditMenu("Select invert all"), "", true, false));
    AddItem(Separator(emt_SeparatorCheck, false));
    AddItem(Item(emt_CheckAll, TrListViewEditMenu("Check all"), "", false, false));
    AddItem(Item(emt_UnCheckAll, TrListViewEditMenu("Uncheck all"), "", false, false));
    AddItem(Item(emt_CheckInvert, TrListViewEditMenu("Check invert all"), "", false, false));
    AddItem(Separator(emt_SeparatorEmpty, true));
    AddItem(Item(emt_DelEmptyItems, TrListViewEditMenu("Delete \"Empty\" items"), "", true, false));
    AddItem(Item(emt_Renumbering, TrListViewEditMenu("Renumbering"), "", false, false));
    AddItem(Separator(emt_SeparatorFile, loadModeOn || saveModeOn));
    AddItem(Item(emt_LoadFromFile, TrListViewEditMenu("Load from file..."), "", loadModeOn, loadModeEn));
    AddItem(Item(emt_SaveToFile, TrListViewEditMenu("Save to file..."), "", saveModeOn, saveModeEn));
}

void TEditModePopupMenu::CreateMoveItems(bool moveEnabled)
{
    AddItem(Separator(emt_SeparatorMove, moveEnabled));
    AddItem(Item(emt_MoveItem, TrListViewEditMenu("Move Item"), "", moveEnabled, true));
    AddItem(Item(emt_MoveUp, TrListViewEditMenu("Move Up"), "Ctrl+U", moveEnabled, false, emt_MoveItem));
    AddItem(Item(emt_MoveDown, TrListViewEditMenu("Move Down"), "Ctrl+D", moveEnabled, false, emt_MoveItem));
}

bool TEditModePopupMenu::AddItem(const TEditModeMenuItem& item)
{
    if (Find(item.Tag))
        return false;
    FItems.push_back(item);
    return true;
}

const TEditModeMenuItem* TEditModePopupMenu::Find(int tag) const
{
    for (const auto& i : FItems)
        if (i.Tag == tag)
            return &i;
    return nullptr;
}

TEditModeMenuItem* TEditModePopupMenu::FindMutable(int tag)
{
    return const_cast<TEditModeMenuItem*>(Find(tag));
}

void TEditModePopupMenu::SetPopupMenuItemVisible(int tag, bool visible)
{
    if (auto* i = FindMutable(tag))
        i->Visible = visible;
}

void TEditModePopupMenu::SetPopupMenuItemEnabled(int tag, bool enabled)
{
    if (auto* i = FindMutable(tag))
        i->Enabled = enabled;
}

bool TEditModePopupMenu::GetPopupMenuItemEnabled(int tag) const
{
    const auto* i = Find(tag);
    return i && i->Enabled;
}

bool TEditModePopupMenu::GetPopupMenuItemVisible(int tag) const
{
    const auto* i = Find(tag);
    return i && i->Visible;
}

void TEditModePopupMenu::DisableEditModePopupMenuItems()
{
    for (auto& i : FItems)
        if (i.Tag != 0)
            i.Enabled = false;
}

void TEditModePopupMenu::ApplyAccessVisibility(TEditModeOnAccessSettings set)
{
    for (const auto& a : kAccessTags)
        SetPopupMenuItemVisible(a.Tag, EmasHas(set, a.Member));
}

void TEditModePopupMenu::ApplyMoveVisibility(bool moving, TEditModeOnAccessSettings set)
{
    const bool up = moving && EmasHas(set, emas_MoveItemUp);
    const bool down = moving && EmasHas(set, emas_MoveItemDown);
    SetPopupMenuItemVisible(emt_SeparatorMove, up || down);
    SetPopupMenuItemVisible(emt_MoveItem, up || down);
    SetPopupMenuItemVisible(emt_MoveUp, up);
    SetPopupMenuItemVisible(emt_MoveDown, down);
}
