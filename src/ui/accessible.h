// What a control tells assistive technology (a screen reader) about itself:
// its role, its name, and the items it holds with their names, descriptions
// and places. A control that paints its own items overrides
// CWnd::DescribeAccessible; each backend maps the description to its
// platform's accessibility interface (Qt's QAccessibleInterface, Win32's
// IAccessible) and asks for it again whenever a reader asks, so the
// description never goes stale.
#pragma once

#include <string>
#include <vector>

#include "ui/window_types.h"

enum class AccessibleRole {
    None,  // nothing of its own to say: the backend describes the window as it would
    List,  // a list of items, one of which may have the focus
};

struct AccessibleItem {
    std::string name;         // read first, when the item gets the focus
    std::string description;  // read after the name; lines broken with LF
    RECT bounds{0, 0, 0, 0};  // in the control's client coordinates
};

struct AccessibleDescription {
    AccessibleRole role = AccessibleRole::None;
    std::string name;
    std::vector<AccessibleItem> items;
    // The item that has the focus while the control has it; -1 for none.
    int focusedItem = -1;
    // Whether the items can take the focus (the user moves through them).
    bool itemsFocusable = false;
};

namespace ui {
// The description of the window's attached object; false when the window
// has none to give (role None).
bool DescribeAccessible(HWND window, AccessibleDescription* out);
// Tells a screen reader that item `item` of the window (or the window
// itself, for -1) has the focus now. Call it only while the window has the
// keyboard focus.
void NotifyAccessibleFocus(HWND window, int item);
// Tells it that the window's items or their names changed.
void NotifyAccessibleItemsChanged(HWND window);
}  // namespace ui
