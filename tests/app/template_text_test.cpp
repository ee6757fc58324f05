// Every static text of the program's templates shows whole at 96 dpi: drawn
// by the backend in its dialog's font, it ends inside its control.
#include <gtest/gtest.h>

#include <vector>

#include "app/resources.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/gdi.h"
#include "ui/test_input.h"
#include "ui/window_tools.h"

namespace {

// The right-most column of a window's client area with a dark pixel, or -1.
int LastInkColumn(HWND window)
{
    WindowImage image = GrabWindow(window);
    for (int x = image.width - 1; x >= 0; --x)
        for (int y = 0; y < image.height; ++y) {
            COLORREF c = image.At(x, y);
            if (GetRValue(c) < 0x80 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80)
                return x;
        }
    return -1;
}

int ClientWidth(HWND window)
{
    CRect client;
    CWnd::FromHandle(window)->GetClientRect(&client);
    return client.Width();
}

// Each static is drawn twice in a dialog of its template's font and style:
// as the template has it, and 200 dialog units wider. Drawn wide, the text
// must end inside the template's width (a cut text would run on), and drawn
// at the template's width it must look the same.
TEST(TemplateTexts, EveryStaticShowsItsWholeText)
{
    RegisterAppResources();
    uitest::EnsureWindowSystem();
    int nextId = 9400;
    int checked = 0;
    for (const DialogTemplate* t : {&kMainDialogTemplate, &kAboutDialogTemplate}) {
        for (int i = 0; i < t->controlCount; ++i) {
            const ControlTemplate& control = t->controls[i];
            if (control.kind != ControlKind::Static || control.text == nullptr || *control.text == '\0')
                continue;
            SCOPED_TRACE(control.text);
            ControlTemplate asIs = control, wide = control;
            asIs.id = 1;
            wide.id = 2;
            wide.y = control.y + control.cy + 4;
            wide.cx = control.cx + 200;
            const std::vector<ControlTemplate> controls = {asIs, wide};
            const DialogTemplate dialog = {nextId++, "Fit", wide.x + wide.cx + 7, wide.y + wide.cy + 7,
                                           t->fontFace, t->pointSize, t->style & ~WS_VISIBLE, 0,
                                           controls.data(), static_cast<int>(controls.size())};
            RegisterDialogTemplate(&dialog);
            CDialog dlg(static_cast<UINT>(dialog.id));
            ASSERT_TRUE(dlg.Create());
            uitest::PumpEvents();
            HWND narrow = dlg.GetDlgItem(1)->m_hWnd;
            HWND wider = dlg.GetDlgItem(2)->m_hWnd;
            const int width = ClientWidth(narrow);

            int wideInk = LastInkColumn(wider);
            EXPECT_GT(wideInk, 0) << "nothing drawn";
            EXPECT_LT(wideInk, width) << "the text needs " << wideInk + 1 << " pixels, the control has " << width;
            EXPECT_EQ(LastInkColumn(narrow), wideInk);
            {
                // The same font measures the text as the backend draws it.
                CPaintDC dc(CWnd::FromHandle(narrow));
                EXPECT_LE(dc.GetTextExtent(control.text).cx, width);
            }
            dlg.DestroyWindow();
            ++checked;
        }
    }
    // The main window's two labels and its bars' placeholder texts, the
    // About dialog's two lines: none was left out.
    EXPECT_EQ(checked, 6);
}

}  // namespace
