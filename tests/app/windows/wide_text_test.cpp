// The Win32 backend's texts are wide at the edge: what the layer sets in
// UTF-8 reads back exactly through the window system's UTF-16 calls (as
// another program, a screen reader or a user would see it), and what the
// layer reads back is the same UTF-8 again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "partition/image/gpt_image.h"
#include "recording_dialog.h"
#include "ui/controls.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kMiB = 2048;  // in sectors

// A window's text as the window system holds it, in UTF-8 for comparing.
std::string WideText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring WideOf(const char* utf8)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}

TEST(WideText, AGptNameReadsBackExactlyFromTheDetailsBox)
{
    GuidBytes linuxRoot{};
    ASSERT_TRUE(ParseGuid("4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709", &linuxRoot));
    GptImageLayout layout;
    layout.diskSectors = 64 * kMiB;
    layout.entries = {{.slot = 0, .typeGuid = linuxRoot, .firstLba = kMiB, .lastLba = 60 * kMiB - 1,
                       .name = u"Linux root \u00DCn\u00EFc\u00F8d\u00E9"}};
    auto disk = std::make_shared<MemoryDisk>();
    WriteGptImage(MakeGptImage(layout), *disk);
    ASSERT_TRUE(UseDrives({disk}));
    CSlicewatcherDlg::SetGptViewAtStart(true);
    std::string shown;
    std::string kept;
    RunMainDialog([&](HWND dlg) {
        const DrawBarItem& item = DrawBar(dlg).Items().at(0);
        HoverBar(dlg, static_cast<int>((item.s_start + item.s_end) / 2));
        shown = WideText(Item(dlg, IDC_PARTINFO)->m_hWnd);
        kept = Details(dlg);
    });
    CSlicewatcherDlg::SetGptViewAtStart(false);
    // "Linux root Ünïcødé" in UTF-8.
    const std::string name = "Linux root \xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9";
    EXPECT_NE(shown.find("\r\nName: " + name + "\r\n"), std::string::npos) << shown;
    // The layer reads the same UTF-8 back that it set.
    EXPECT_EQ(kept, shown);
}

constexpr int kLabel = 701;
constexpr int kList = 702;

const ControlTemplate kControls[] = {
    {kLabel, ControlKind::Static, "\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA", 0, 0, 80, 10, SS_LEFT, 0},  // "Диск"
    {kList, ControlKind::ComboBox, "", 0, 12, 80, 50, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0},
};
const DialogTemplate kTemplate = {9701, "\xC3\x9C" "bersicht", 90, 70, "MS Shell Dlg", 8, WS_POPUP | WS_CAPTION, 0,
                                  kControls, 2};

TEST(WideText, TemplatesCaptionsAndListEntriesCrossInUtf16)
{
    RecordingDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Open());
    HWND label = ::GetDlgItem(dialog.m_hWnd, kLabel);
    // The template's texts.
    EXPECT_EQ(WideText(dialog.m_hWnd), "\xC3\x9C" "bersicht");
    EXPECT_EQ(WideText(label), "\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA");

    // A text the layer sets, and its length in the layer's bytes.
    CWnd* wrapper = CWnd::FromHandle(label);
    wrapper->SetWindowText("\xE2\x82\xAC 5 \xF0\x9F\x92\xBE");  // "€ 5 💾", a character beyond the BMP too
    EXPECT_EQ(WideText(label), "\xE2\x82\xAC 5 \xF0\x9F\x92\xBE");
    EXPECT_EQ(wrapper->GetWindowTextLength(), 10);
    std::string back;
    wrapper->GetWindowText(back);
    EXPECT_EQ(back, "\xE2\x82\xAC 5 \xF0\x9F\x92\xBE");
    // A buffer too small is filled with whole characters only.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(wrapper->GetWindowText(small, 5), 4);
    EXPECT_STREQ(small, "\xE2\x82\xAC ");
    char tiny[3] = {'x', 'x', 'x'};
    EXPECT_EQ(wrapper->GetWindowText(tiny, 3), 0);
    EXPECT_STREQ(tiny, "");

    // Entries sort by the layer's order and read back in UTF-16.
    CComboBox list;
    ASSERT_TRUE(list.Attach(::GetDlgItem(dialog.m_hWnd, kList)));
    list.AddString("\xC3\xA9t\xC3\xA9");  // "été"
    list.AddString("Zebra");
    list.AddString("apple");
    ASSERT_EQ(list.GetCount(), 3);
    const char* expected[] = {"apple", "Zebra", "\xC3\xA9t\xC3\xA9"};
    for (int i = 0; i < 3; ++i) {
        wchar_t entry[32] = {};
        ::SendMessageW(list.m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        EXPECT_EQ(std::wstring(entry), WideOf(expected[i])) << i;
        std::string text;
        list.GetLBText(i, text);
        EXPECT_EQ(text, expected[i]) << i;
        EXPECT_EQ(list.GetLBTextLen(i), static_cast<int>(std::strlen(expected[i]))) << i;
    }
    list.Detach();
    dialog.DestroyWindow();
}

}  // namespace
