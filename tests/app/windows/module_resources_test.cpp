// On Windows the window takes its icon and its menu texts from the module's
// resources (the resource script), not from the tables in the code: this
// program's own string table holds texts that no source file has, and its
// icon is the one the system loads from the module.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "ui/window_tools.h"

namespace {

using namespace apptest;

std::string MenuText(HWND dlg, UINT id)
{
    wchar_t text[128] = {};
    ::GetMenuStringW(::GetSystemMenu(dlg, FALSE), id, text, 128, MF_BYCOMMAND);
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

TEST(ModuleResources, TheWindowTakesItsIconAndMenuTextsFromTheModule)
{
    // The system's one handle for the module's icon 129 (LR_SHARED).
    HICON moduleIcon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN),
                                                       IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    ASSERT_NE(moduleIcon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(moduleIcon, &info));
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 32);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);

    ASSERT_TRUE(UseDrives({DiskWith(1ull << 30, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096}})}));
    HICON aboutIcon = nullptr;
    RunMainDialog([&](HWND dlg) {
        EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(dlg, WM_GETICON, ICON_BIG, 0)), moduleIcon);
        EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(dlg, WM_GETICON, ICON_SMALL, 0)), moduleIcon);
        EXPECT_EQ(MenuText(dlg, IDM_ABOUTBOX), "&About (from the module)...");
        EXPECT_EQ(MenuText(dlg, IDM_GPTVIEW), "Show GPT (from the module)");
        EXPECT_EQ(MenuText(dlg, IDM_CONTENTSVIEW), "Show contents (from the module)");
        EXPECT_EQ(MenuText(dlg, IDM_CHECKDISK), "Check (from the module)...");
        EXPECT_EQ(MenuText(dlg, IDM_OPENIMAGE), "Open (from the module)...");
        EXPECT_EQ(MenuText(dlg, IDM_CLOSEIMAGE), "Close (from the module)");
        // The About dialog's picture is the same icon.
        PostWhenShown([&](HWND about) {
            for (HWND child = ::GetWindow(about, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
                if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                    aboutIcon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
            ui::EndDialog(about, IDOK);
        });
        ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    });
    EXPECT_EQ(aboutIcon, moduleIcon);
}

}  // namespace
