// The message filter of an elevated window, through user32's
// ChangeWindowMessageFilterEx, found at run time (Windows 7 and later).
#include "message_filter.h"

#include "system_library.h"

namespace win32backend {

namespace {

ChangeMessageFilterFn& FakeFilter()
{
    static ChangeMessageFilterFn fake = nullptr;
    return fake;
}

}  // namespace

ChangeMessageFilterFn MessageFilterFunction()
{
    if (FakeFilter() != nullptr)
        return FakeFilter();
    static const ChangeMessageFilterFn system = User32Function<ChangeMessageFilterFn>("ChangeWindowMessageFilterEx");
    return system;
}

void SetMessageFilterFunctionForTests(ChangeMessageFilterFn fake) { FakeFilter() = fake; }

bool AllowDropsFromLowerLevels(HWND window)
{
    const ChangeMessageFilterFn change = MessageFilterFunction();
    if (change == nullptr)
        return false;
    bool all = true;
    for (UINT message : kDropMessages) {
        CHANGEFILTERSTRUCT status{};
        status.cbSize = sizeof status;
        all = change(window, message, MSGFLT_ALLOW, &status) != FALSE && all;
    }
    return all;
}

}  // namespace win32backend
