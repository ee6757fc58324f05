// The window runs elevated (its manifest asks for administrator rights), so
// Windows keeps Explorer's drop messages from it unless it lets them
// through. Wine has no integrity levels and cannot show the block: these
// check that the window makes the filter calls, and that the function it
// calls is there to be found at run time (the program imports none of it).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app_test_support.h"
#include "message_filter.h"

namespace {

using namespace apptest;

struct FilterCall {
    HWND window;
    UINT message;
    DWORD action;
    bool sizeSet;
};

std::vector<FilterCall>& Calls()
{
    static std::vector<FilterCall> calls;
    return calls;
}

BOOL WINAPI RecordFilterCall(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status)
{
    Calls().push_back({window, message, action, status != nullptr && status->cbSize == sizeof *status});
    return TRUE;
}

TEST(ElevatedDrops, TheMainWindowLetsTheDropMessagesThrough)
{
    Calls().clear();
    win32backend::SetMessageFilterFunctionForTests(&RecordFilterCall);
    ASSERT_TRUE(UseDrives({DiskWith(1ull << 30, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096}})}));
    HWND shown = nullptr;
    RunMainDialog([&](HWND dlg) { shown = dlg; });
    win32backend::SetMessageFilterFunctionForTests(nullptr);

    ASSERT_NE(shown, nullptr);
    std::vector<UINT> allowed;
    for (const FilterCall& call : Calls()) {
        EXPECT_EQ(call.window, shown);
        EXPECT_EQ(call.action, static_cast<DWORD>(MSGFLT_ALLOW));
        EXPECT_TRUE(call.sizeSet) << "the status record's size is not set";
        allowed.push_back(call.message);
    }
    EXPECT_EQ(allowed, (std::vector<UINT>{WM_DROPFILES, WM_COPYDATA, 0x0049}));
}

TEST(ElevatedDrops, TheFilterFunctionIsFoundAtRunTime)
{
    // Looked up by name in user32: the program still starts on a Windows
    // without it, and here (Wine answers as Windows 7 and later) it is found.
    EXPECT_NE(win32backend::MessageFilterFunction(), nullptr);
}

}  // namespace
