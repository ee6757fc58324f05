// Message boxes: to the test seam when one is set, else to the backend.
#include "ui/message_box.h"

#include "ui/native.h"

namespace {

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

int ui::MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "Error";
    if (Handler())
        return Handler()(MessageBoxRequest{owner, text, caption, type});
    return native::ShowMessageBox(owner, text, caption, type);
}
