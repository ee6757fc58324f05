// Requests the window runs in the background whose answers count only while
// no newer request was made: of the drives chosen one after another while
// a slow one is read, the one chosen last is shown, and what an older
// request finds later is dropped.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "ui/background_work.h"

class LatestRequest {
public:
    // Runs work in the background (ui::RunInBackground); show gets its
    // result on the window thread unless another request was started, or
    // this one forgotten, meanwhile. The object must outlive the window.
    template <class Result>
    void Start(HWND window, std::function<Result()> work, std::function<void(Result&)> show)
    {
        const unsigned ticket = ++latest;
        waiting = true;
        auto result = std::make_shared<Result>();
        ui::RunInBackground(
            window, [work = std::move(work), result] { *result = work(); },
            [this, ticket, result, show = std::move(show)] {
                if (ticket != latest)
                    return;
                waiting = false;
                show(*result);
            });
    }
    // True from Start until the latest request's answer is shown.
    bool Waiting() const { return waiting; }
    // Whatever is under way is answered to nobody.
    void Forget()
    {
        ++latest;
        waiting = false;
    }

private:
    unsigned latest = 0;
    bool waiting = false;
};
