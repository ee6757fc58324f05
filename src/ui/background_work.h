// Work done off the window's thread, so that a window stays alive while
// something slow (a disk that takes seconds to answer) is done: the work
// runs on a thread of its own, and what it found is handed back to the
// window's thread through the message loop, as a message would be.
#pragma once

#include <functional>

#include "ui/window_types.h"

namespace ui {
// Runs `work` on a thread of its own. Once it returns, `done` runs on the
// window thread, from the message loop, if the window still exists then;
// otherwise it is dropped. `work` must touch no window and nothing the
// window thread may change meanwhile: give it what it needs by value. A
// work that never returns is left behind when the program ends.
void RunInBackground(HWND window, std::function<void()> work, std::function<void()> done);
// The work started and not yet handed back (nor dropped).
int BackgroundWorkUnderWay();
// Runs fn on the window thread once no work is under way: at once when
// none is, else right after the last one's `done`.
void WhenBackgroundWorkDone(std::function<void()> fn);
// Delivers the window system's events until no work is under way, for
// scripted runs (a screenshot, a test) that must see the window as it is
// once its work is done.
void WaitForBackgroundWork();
}  // namespace ui
