// Message boxes: to the test seam when one is set, else to the backend.
#include "ui/message_box.h"

#include "ui/native.h"
#include "ui/win_app.h"
#include "ui/wnd.h"

namespace {

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "Error";
    if (Handler())
        return Handler()(MessageBoxRequest{owner, text, caption, type});
    return native::ShowMessageBox(owner, text, caption, type);
}

int AfxMessageBox(const char* text, UINT type)
{
    CWinApp* app = AfxGetApp();
    HWND owner = app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->m_hWnd : nullptr;
    return MessageBox(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(const std::string& text, UINT type) { return AfxMessageBox(text.c_str(), type); }
