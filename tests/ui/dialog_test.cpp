// Modal dialogs: initialisation before showing, DDX_Control, the first tab
// stop's focus, the keys and the close box that end a dialog, the system
// menu, and message boxes through the test seam.
#include <gtest/gtest.h>

#include <string>

#include "recording_dialog.h"
#include "ui/controls.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/win_app.h"
#include "ui/window_tools.h"

namespace {

// Drives a small modal dialog and checks how it starts, ends and reports. RunModal posts a
// callback for the moment the dialog is up, then blocks in DoModal while the callback sends keys,
// menu choices or direct calls. KeysDialog notes what happened in its public fields, which outlive
// the window, so the tests can read them once DoModal has returned.
constexpr int kList = 301;
constexpr int kApply = 302;
constexpr UINT kAboutCommand = 0x0010;

// The order matters: the list comes first, so it is the first tab stop and takes the focus. OK is
// the default button, so Enter on the list gives IDOK.
const ControlTemplate kControls[] = {
    {kList, ControlKind::ComboBox, "", 10, 10, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP, 0},
    {kApply, ControlKind::PushButton, "&Apply", 10, 40, 50, 14, WS_TABSTOP, 0},
    {IDOK, ControlKind::DefPushButton, "OK", 70, 40, 50, 14, WS_TABSTOP, 0},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 130, 40, 50, 14, WS_TABSTOP, 0},
};
// The final 4 is the number of entries in kControls and has to change with that table.
const DialogTemplate kTemplate = {9201, "Keys", 200, 70, "MS Shell Dlg", 8,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, kControls, 4};

class KeysDialog : public CDialog {
public:
    KeysDialog() : CDialog(kTemplate.id) { RegisterDialogTemplate(&kTemplate); }
    CComboBox list;
    // Starts true so that the test also fails if OnInitDialog never runs.
    bool visibleDuringInit = true;
    int applied = 0;
    std::vector<UINT> sysCommands;
    bool endDuringInit = false;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kList, list); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        visibleDuringInit = IsWindowVisible() != FALSE;
        CMenu* menu = GetSystemMenu(FALSE);
        if (menu != nullptr) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, kAboutCommand, "&About Keys...");
        }
        if (endDuringInit)
            EndDialog(IDABORT);
        return TRUE;
    }
    void OnApply() { ++applied; }
    void OnSysCommand(UINT id, LPARAM lParam)
    {
        sysCommands.push_back(id);
        // SC_CLOSE arrives here too, and has to be passed on for the close box to cancel the
        // dialog.
        CDialog::OnSysCommand(id, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeysDialog, CDialog)
    ON_BN_CLICKED(kApply, &KeysDialog::OnApply)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

// Runs the dialog modally; whileShown runs once it is up.
INT_PTR RunModal(KeysDialog& dlg, std::function<void(HWND)> whileShown)
{
    uitest::EnsureWindowSystem();
    // Posted before DoModal, which does not return until the dialog ends; whileShown lives until
    // then, so a reference to it is enough.
    PostWhenShown([&](HWND shown) {
        whileShown(shown);
        uitest::PumpEvents();
        // No button gives -7, so a test that gets it knows the dialog was still open after its
        // input was handled. A dialog that has already ended keeps its own result.
        if (ui::IsWindow(shown) && CWnd::FromHandle(shown)->IsWindowVisible())
            ui::EndDialog(shown, -7);  // the dialog did not end itself
    });
    return dlg.DoModal();
}

TEST(Dialog, InitialisesBeforeShowingAndAttachesItsControls)
{
    KeysDialog dlg;
    HWND focused = nullptr;
    HWND list = nullptr;
    bool attached = false;
    INT_PTR result = RunModal(dlg, [&](HWND shown) {
        focused = uitest::FocusedWindow();
        list = ui::GetDlgItem(shown, kList);
        // The permanent map holds only attached objects, so a match proves that DDX_Control bound
        // the member itself and not a temporary wrapper.
        attached = CWnd::FromHandlePermanent(list) == &dlg.list;
        ui::EndDialog(shown, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(dlg.visibleDuringInit);
    EXPECT_TRUE(attached);
    EXPECT_EQ(focused, list) << "the first tab stop has the focus";
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";
    EXPECT_EQ(dlg.list.m_hWnd, nullptr) << "and its controls are detached";
}

TEST(Dialog, EndingDuringInitialisationNeverShows)
{
    KeysDialog dlg;
    dlg.endDuringInit = true;
    uitest::EnsureWindowSystem();
    // Called directly because RunModal's callback waits for a showing that never comes here.
    EXPECT_EQ(dlg.DoModal(), IDABORT);
}

// Enter presses the focused push button, or else the default one; Esc and
// the close box cancel.
TEST(Dialog, KeysAndCloseBoxEndItAsOnWindows)
{
    // Enter on Apply and Alt+A both press Apply, which does not end the dialog: applied becomes 1
    // and RunModal supplies the -7.
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        INT_PTR result;
        int applied;
    } cases[] = {
        {"Enter on the list", [](HWND d) { uitest::Key(ui::GetDlgItem(d, kList), VK_RETURN); }, IDOK, 0},
        {"Enter on Apply", [](HWND d) { uitest::Key(ui::GetDlgItem(d, kApply), VK_RETURN); }, -7, 1},
        {"Alt+A", [](HWND d) { uitest::Key(d, 'A', true); }, -7, 1},
        {"Esc", [](HWND d) { uitest::Key(d, VK_ESCAPE); }, IDCANCEL, 0},
        {"close box", [](HWND d) { ui::SendMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        KeysDialog dlg;
        EXPECT_EQ(RunModal(dlg, c.act), c.result) << c.what;
        EXPECT_EQ(dlg.applied, c.applied) << c.what;
    }
}

// The context menu stands in for the system menu: an appended item comes
// back as WM_SYSCOMMAND with its id.
TEST(Dialog, SystemMenuItemReachesOnSysCommand)
{
    KeysDialog dlg;
    std::vector<MenuItem> items;
    RunModal(dlg, [&](HWND shown) {
        items = SystemMenuItems(shown);
        EXPECT_TRUE(uitest::ChooseSystemMenuItem(shown, kAboutCommand));
        EXPECT_FALSE(uitest::ChooseSystemMenuItem(shown, 0x0020)) << "no such item";
    });
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, SC_CLOSE);
    EXPECT_TRUE(items[1].flags & MF_SEPARATOR);
    EXPECT_EQ(items[2].text, "&About Keys...");
    // Exactly one entry, so the refused 0x0020 sent no command.
    EXPECT_EQ(dlg.sysCommands, std::vector<UINT>{kAboutCommand});
}

TEST(Dialog, MessageBoxesGoToTheSeam)
{
    std::vector<MessageBoxRequest> boxes;
    // Answers IDCANCEL, which a plain OK box would not give, so the result must have come from
    // this handler.
    SetMessageBoxHandler([&](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return IDCANCEL;
    });
    KeysDialog dlg;
    RunModal(dlg, [&](HWND shown) {
        EXPECT_EQ(ui::MessageBox(shown, "Could not open", nullptr, MB_ICONERROR), IDCANCEL);
        CWnd::FromHandle(shown)->MessageBox("Listing");
    });
    // Reset before the assertions, because ASSERT_EQ can return early and the handler refers to
    // the local boxes.
    SetMessageBoxHandler({});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not open");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].Icon(), MB_ICONERROR);
    EXPECT_EQ(boxes[1].caption, AfxGetAppName());
    EXPECT_EQ(boxes[1].type, MB_OK);
}

}  // namespace
