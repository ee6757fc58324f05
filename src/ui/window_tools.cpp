// Functions posted to run once a dialog is shown, and window images.
#include "ui/window_tools.h"

#include <deque>

#include "ui/background_work.h"
#include "ui/native.h"
#include "ui/png_encoder.h"
#include "ui/start_times.h"

namespace {

std::deque<std::function<void(HWND)>>& WhenShown()
{
    static std::deque<std::function<void(HWND)>> queue;
    return queue;
}

}  // namespace

int WindowDpi(HWND window) { return native::WindowDpi(window); }

void PostWhenShown(std::function<void(HWND)> fn)
{
    if (fn)
        WhenShown().push_back(std::move(fn));
}

namespace layer {
void DialogShown(HWND dialog)
{
    if (WhenShown().empty())
        return;
    // What the dialog started in the background (the first drive's read)
    // is part of how it shows: what runs now sees its result.
    if (ui::BackgroundWorkUnderWay() > 0) {
        ui::WhenBackgroundWorkDone([dialog] {
            if (native::IsWindow(dialog))
                DialogShown(dialog);
        });
        return;
    }
    std::function<void(HWND)> fn = std::move(WhenShown().front());
    WhenShown().pop_front();
    fn(dialog);
}
}  // namespace layer

WindowImage GrabWindow(HWND window) { return native::GrabWindow(window); }

bool SaveWindowPng(HWND window, const std::string& path)
{
    WindowImage image = native::GrabWindowWithFrame(window);
    MarkStartTime("grabbed");
    std::string png;
    return EncodePng(image, &png) && native::WriteWholeFile(path, png);
}
