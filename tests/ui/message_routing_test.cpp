// Message routing: maps chain to their bases and to the default procedure,
// a control's own notification is reflected to it before its parent sees
// it, the pointer reaches a static only with SS_NOTIFY, and a destroyed
// window takes no more messages.
#include <gtest/gtest.h>

#include <string>

#include "recording_dialog.h"
#include "ui/controls.h"

namespace {

constexpr int kNotifying = 501;
constexpr int kPlain = 502;

const ControlTemplate kControls[] = {
    {kNotifying, ControlKind::Static, "notify", 10, 10, 60, 20, SS_NOTIFY, 0},
    {kPlain, ControlKind::Static, "plain", 10, 40, 60, 20, SS_LEFT, 0},
};
const DialogTemplate kTemplate = {9401, "Routing", 120, 80, "MS Shell Dlg", 8, WS_POPUP | WS_CAPTION, 0, kControls, 2};

// Takes its own clicks, counts its pointer moves, and may veto WM_SETTEXT.
class ClickTaker : public CStatic {
public:
    int clicks = 0;
    std::vector<CPoint> moves;
    bool passText = true;

protected:
    void OnClicked() { ++clicks; }
    void OnMouseMove(UINT flags, CPoint point)
    {
        moves.push_back(point);
        CStatic::OnMouseMove(flags, point);
    }
    LRESULT OnSetText(WPARAM, LPARAM) { return passText ? Default() : FALSE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClickTaker, CStatic)
    ON_CONTROL_REFLECT(STN_CLICKED, &ClickTaker::OnClicked)
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_SETTEXT, &ClickTaker::OnSetText)
END_MESSAGE_MAP()

// Counts the clicks its own map takes from the notifying static.
class ParentDialog : public RecordingDialog {
public:
    ParentDialog() : RecordingDialog(kTemplate) {}
    int clicks = 0;

protected:
    void OnStaticClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentDialog, RecordingDialog)
    ON_STN_CLICKED(kNotifying, &ParentDialog::OnStaticClicked)
END_MESSAGE_MAP()

TEST(MessageRouting, ReflectedNotificationStaysWithTheControl)
{
    ParentDialog dlg;
    ASSERT_TRUE(dlg.Open());
    HWND control = ui::GetDlgItem(dlg, kNotifying);

    // Not subclassed: the parent gets the click.
    ASSERT_TRUE(uitest::Click(control, 4, 4));
    EXPECT_EQ(dlg.clicks, 1);

    ClickTaker taker;
    ASSERT_TRUE(taker.SubclassWindow(control));
    EXPECT_TRUE(taker.IsKindOf(RUNTIME_CLASS(CStatic)));
    uitest::Click(control, 6, 6);
    EXPECT_EQ(taker.clicks, 1);
    EXPECT_EQ(dlg.clicks, 1) << "the parent's map saw no second click";
}

TEST(MessageRouting, DefaultRunsTheKindsOwnProcedure)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    ClickTaker taker;
    ASSERT_TRUE(taker.SubclassWindow(ui::GetDlgItem(dlg, kNotifying)));
    std::string text;
    taker.SetWindowText("kept");
    taker.GetWindowText(text);
    EXPECT_EQ(text, "kept");
    taker.passText = false;
    taker.SetWindowText("vetoed");
    taker.GetWindowText(text);
    EXPECT_EQ(text, "kept");
}

// Moves arrive in client coordinates with no button held; a static
// without SS_NOTIFY lets them through to the dialog.
TEST(MessageRouting, PointerReachesOnlyNotifyingStatics)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    ClickTaker taker;
    ASSERT_TRUE(taker.SubclassWindow(ui::GetDlgItem(dlg, kNotifying)));
    ASSERT_TRUE(uitest::MouseMove(taker, 7, 3));
    ASSERT_TRUE(uitest::MouseMove(taker, 12, 5));
    ASSERT_EQ(taker.moves.size(), 2u);
    EXPECT_EQ(taker.moves[1].x, 12);
    EXPECT_EQ(taker.moves[1].y, 5);

    dlg.log.clear();
    HWND plain = ui::GetDlgItem(dlg, kPlain);
    CRect where;
    CWnd::FromHandle(plain)->GetWindowRect(&where);
    ASSERT_TRUE(uitest::MouseMove(plain, 3, 4));
    std::vector<ReceivedMessage> moves = dlg.Received(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].wParam, 0u) << "no button held";
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), where.left + 3);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), where.top + 4);
    EXPECT_EQ(taker.moves.size(), 2u);
}

TEST(MessageRouting, DestroyedWindowTakesNoMessages)
{
    RecordingDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Open());
    HWND window = dlg.m_hWnd;
    HWND control = ui::GetDlgItem(window, kPlain);
    ASSERT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(ui::IsWindow(window));
    EXPECT_FALSE(ui::IsWindow(control));
    EXPECT_EQ(ui::SendMessage(control, WM_GETTEXTLENGTH), 0);
    EXPECT_EQ(CWnd::FromHandle(control), nullptr);
    uitest::PumpEvents();
}

}  // namespace
