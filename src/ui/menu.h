// Menus: the window's system menu. X11 and Wayland windows have no menu a
// program may extend, so the system menu shows as the dialog's context menu
// (right click on the dialog, Shift+F10, the Menu key or Alt+Space);
// choosing an item sends WM_SYSCOMMAND with the item's id to the window, as
// on Windows.
#pragma once

#include <string>
#include <vector>

#include "ui/window_types.h"

// An item that is a switch, on or off: checkable whether or not it has its
// check mark, so that a screen reader can tell a switch that is off from a
// plain item (MF_UNCHECKED is 0, and a plain item carries no mark either).
// Windows' menus have no such kind, so the bit is this layer's own, above
// every MF_ and MFT_ flag; the Win32 backend hands the system menu the item
// without it, where the check mark alone shows the state.
constexpr UINT MF_SWITCH = 0x00010000;

struct MenuItem {
    UINT flags;  // MF_STRING or MF_SEPARATOR, with MF_GRAYED, MF_CHECKED or MF_SWITCH
    UINT id;
    std::string text;
};

class CMenu {
public:
    HMENU m_hMenu = nullptr;

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
    // Puts a check mark beside the item with this command id (MF_CHECKED) or
    // takes it away (MF_UNCHECKED). The previous state (MF_CHECKED or
    // MF_UNCHECKED), or (UINT)-1 when the menu has no such item.
    UINT CheckMenuItem(UINT id, UINT check);
    // The items in order; empty for a menu that no longer exists.
    std::vector<MenuItem> Items() const;
};

// The items of a window's system menu (empty when it has none).
std::vector<MenuItem> SystemMenuItems(HWND window);
