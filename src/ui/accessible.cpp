// The layer's side of accessibility: the attached object describes its
// window, the backend tells the platform.
#include "ui/accessible.h"

#include "ui/native.h"
#include "ui/wnd.h"

bool ui::DescribeAccessible(HWND window, AccessibleDescription* out)
{
    if (out == nullptr)
        return false;
    *out = AccessibleDescription{};
    CWnd* object = CWnd::FromHandlePermanent(window);
    return object != nullptr && object->DescribeAccessible(out) && out->role != AccessibleRole::None;
}

void ui::NotifyAccessibleFocus(HWND window, int item) { native::NotifyAccessibleFocus(window, item); }

void ui::NotifyAccessibleItemsChanged(HWND window) { native::NotifyAccessibleItemsChanged(window); }

bool layer::DescribeAccessible(HWND window, AccessibleDescription* out) { return ui::DescribeAccessible(window, out); }
