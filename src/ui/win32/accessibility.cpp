// Accessibility for the controls the layer paints itself: WinEvents tell a
// screen reader what changed; it then asks the window (WM_GETOBJECT).
#include <windows.h>

#include "ui/native.h"

namespace native {

void NotifyAccessibleFocus(HWND window, int item)
{
    // Child ids count from 1; CHILDID_SELF (0) is the control itself.
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, item >= 0 ? item + 1 : CHILDID_SELF);
}

void NotifyAccessibleItemsChanged(HWND window)
{
    ::NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace native
