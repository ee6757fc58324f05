// The standard controls: the sorted drop-down list with its item data and
// its notifications, the multi-line edit's line breaks, push buttons.
#include <gtest/gtest.h>

#include <string>

#include "recording_dialog.h"
#include "ui/controls.h"

namespace {

constexpr int kSorted = 401;
constexpr int kUnsorted = 402;
constexpr int kDetails = 403;
constexpr int kButton = 404;

const ControlTemplate kControls[] = {
    {kSorted, ControlKind::ComboBox, "", 5, 5, 100, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0},
    {kUnsorted, ControlKind::ComboBox, "", 5, 25, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP, 0},
    {kDetails, ControlKind::Edit, "", 110, 5, 80, 40, ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 0},
    {kButton, ControlKind::PushButton, "&Represent", 110, 50, 50, 14, WS_TABSTOP, 0},
};
const DialogTemplate kTemplate = {9301, "Controls", 200, 80, "MS Shell Dlg", 8,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, kControls, 4};

std::vector<std::string> Texts(const CComboBox& box)
{
    std::vector<std::string> texts;
    for (int i = 0; i < box.GetCount(); ++i) {
        std::string text;
        box.GetLBText(i, text);
        texts.push_back(text);
    }
    return texts;
}

// "Physical Disk 10" sorts before "Physical Disk 2", case does not count,
// and every entry keeps its own item data wherever it lands.
TEST(ComboBox, SortsCaseInsensitivelyAndKeepsItemData)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    CComboBox sorted;
    ASSERT_TRUE(sorted.Attach(ui::GetDlgItem(dlg, kSorted)));
    for (int n : {2, 10, 0, 1}) {
        int at = sorted.AddString(("Physical Disk " + std::to_string(n)).c_str());
        sorted.SetItemData(at, static_cast<UINT_PTR>(n));
    }
    sorted.AddString("physical disk 1");
    EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"Physical Disk 0", "Physical Disk 1", "physical disk 1",
                                                       "Physical Disk 10", "Physical Disk 2"}));
    EXPECT_EQ(sorted.GetItemData(0), 0u);
    EXPECT_EQ(sorted.GetItemData(3), 10u);
    EXPECT_EQ(sorted.GetItemData(4), 2u);
    EXPECT_EQ(sorted.GetItemData(9), static_cast<UINT_PTR>(CB_ERR));
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR) << "adding selects nothing";

    CComboBox unsorted;
    ASSERT_TRUE(unsorted.Attach(ui::GetDlgItem(dlg, kUnsorted)));
    unsorted.AddString("b");
    unsorted.AddString("A");
    EXPECT_EQ(Texts(unsorted), (std::vector<std::string>{"b", "A"}));
    unsorted.ResetContent();
    EXPECT_EQ(unsorted.GetCount(), 0);
}

// A null text must not reach the string copy: it lists as an empty entry,
// sorted before every other.
TEST(ComboBox, NullTextAddsAnEmptyEntry)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    CComboBox sorted;
    ASSERT_TRUE(sorted.Attach(ui::GetDlgItem(dlg, kSorted)));
    sorted.AddString("a");
    EXPECT_EQ(ui::SendMessage(sorted, CB_ADDSTRING, 0, 0), 0);
    EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"", "a"}));
}

// Only the user's changes notify: SetCurSel does not, an arrow key on the
// closed list does, once per step, and stops at the end of the list.
TEST(ComboBox, ArrowKeysChangeTheSelectionAndNotify)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    CComboBox box;
    ASSERT_TRUE(box.Attach(ui::GetDlgItem(dlg, kSorted)));
    for (const char* text : {"a", "b", "c"})
        box.AddString(text);
    EXPECT_EQ(box.SetCurSel(0), 0);
    EXPECT_EQ(box.SetCurSel(7), CB_ERR);
    EXPECT_EQ(box.GetCurSel(), CB_ERR) << "an invalid position clears the selection";
    box.SetCurSel(0);
    EXPECT_EQ(dlg.Notifications(kSorted, CBN_SELCHANGE), 0);

    for (int step = 1; step <= 3; ++step)
        uitest::Key(box, VK_DOWN);
    uitest::PumpEvents();
    EXPECT_EQ(box.GetCurSel(), 2);
    EXPECT_EQ(dlg.Notifications(kSorted, CBN_SELCHANGE), 2);
    EXPECT_EQ(box.GetDroppedState(), FALSE);
}

TEST(Edit, CrLfBreaksLinesAndTheTextComesBackAsSet)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    CWnd* edit = dlg.GetDlgItem(kDetails);
    edit->SetWindowText("LBA_START: 2048\r\nSize: 1 MB");
    EXPECT_EQ(uitest::ShownText(*edit), "LBA_START: 2048\nSize: 1 MB");
    std::string back;
    edit->GetWindowText(back);
    EXPECT_EQ(back, "LBA_START: 2048\r\nSize: 1 MB");
}

// A click reports BN_CLICKED with the button's id and handle; a disabled
// button reports nothing.
TEST(Button, ClickNotifiesTheParentUnlessDisabled)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    CWnd* button = dlg.GetDlgItem(kButton);
    ASSERT_TRUE(uitest::Click(*button, 5, 5));
    ASSERT_EQ(dlg.Notifications(kButton, BN_CLICKED), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(dlg.Received(WM_COMMAND).back().lParam), button->m_hWnd);

    EXPECT_FALSE(button->EnableWindow(FALSE)) << "it was enabled";
    EXPECT_FALSE(button->IsWindowEnabled());
    uitest::Click(*button, 6, 6);
    ui::SendMessage(*button, BM_CLICK);
    EXPECT_EQ(dlg.Notifications(kButton, BN_CLICKED), 1);
    EXPECT_TRUE(button->GetStyle() & WS_DISABLED);
}

}  // namespace
