#include "ui/background_work.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "ui/native.h"

namespace {

// Both kept on the window thread only.
int underWay = 0;
std::vector<std::function<void()>>& AfterWork()
{
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

void Finished()
{
    --underWay;
    if (underWay > 0)
        return;
    std::vector<std::function<void()>> ready;
    ready.swap(AfterWork());
    for (std::function<void()>& fn : ready)
        fn();
}

}  // namespace

namespace ui {

void RunInBackground(HWND window, std::function<void()> work, std::function<void()> done)
{
    native::PrepareThreadPosts();
    ++underWay;
    // Detached: a read that never returns must not keep the program from
    // ending, and nothing waits for the thread but its message.
    std::thread([window, work = std::move(work), done = std::move(done)]() mutable {
        work();
        native::PostToWindowThread([window, done = std::move(done)] {
            if (native::IsWindow(window))
                done();
            Finished();
        });
    }).detach();
}

int BackgroundWorkUnderWay()
{
    return underWay;
}

void WhenBackgroundWorkDone(std::function<void()> fn)
{
    if (underWay == 0)
        fn();
    else
        AfterWork().push_back(std::move(fn));
}

void WaitForBackgroundWork()
{
    layer::WaitForBackgroundWork();
}

}  // namespace ui

namespace layer {

void WaitForBackgroundWork()
{
    // Done only after a round of events that started no work: what the
    // last result's handler posted (a repaint) comes too, and an event
    // that starts another read is waited for as well.
    for (;;) {
        native::ProcessPendingEvents();
        if (underWay == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace layer
