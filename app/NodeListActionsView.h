#pragma once
// The node window's actions, its tool bar and the device list's pop-up menu,
// built onto the window (which keeps them in its Action_* members).
class QBoxLayout;
class TNodeListForm;

class TNodeListActionsView {
public:
    // The actions, with their icons, in their starting enabled state.
    static void BuildActions(TNodeListForm& f);
    // The tool bar, Connect hidden, added to the layout.
    static void BuildToolBar(TNodeListForm& f, QBoxLayout* layout);
    static void BuildPopupMenu(TNodeListForm& f);

private:
    static void SetActionIcons(TNodeListForm& f);
};
