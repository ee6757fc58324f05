// Work in the background: its result comes back on the window thread
// through the message loop, waits as long as the work does, is dropped for
// a window that went meanwhile, and holds back what runs when a dialog shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recording_dialog.h"
#include "ui/background_work.h"
#include "ui/native.h"
#include "ui/win_app.h"
#include "ui/window_tools.h"

namespace {

const DialogTemplate kTemplate = {9301, "Work", 120, 40, "MS Shell Dlg", 8,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, nullptr, 0};

// A gate that work waits at until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    void Wait()
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [this] { return open; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> held(lock);
        open = true;
        changed.notify_all();
    }
};

TEST(BackgroundWork, TheResultComesOnTheWindowThreadOnceTheWorkIsDone)
{
    RecordingDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Open());
    Gate gate;
    std::atomic<bool> workDone{false};
    std::thread::id workThread, doneThread;
    bool doneRan = false;
    ui::RunInBackground(
        dialog.m_hWnd,
        [&] {
            workThread = std::this_thread::get_id();
            gate.Wait();
            workDone = true;
        },
        [&] {
            doneThread = std::this_thread::get_id();
            doneRan = workDone;
        });
    EXPECT_EQ(ui::BackgroundWorkUnderWay(), 1);
    // The loop runs while the work waits: nothing comes back yet.
    for (int i = 0; i < 20; ++i)
        native::ProcessPendingEvents();
    EXPECT_FALSE(doneRan);
    gate.Open();
    ui::WaitForBackgroundWork();
    EXPECT_TRUE(doneRan);
    EXPECT_EQ(doneThread, std::this_thread::get_id());
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(ui::BackgroundWorkUnderWay(), 0);
    dialog.DestroyWindow();
}

TEST(BackgroundWork, AWindowThatWentMeanwhileGetsNothing)
{
    bool doneRan = false;
    Gate gate;
    {
        RecordingDialog dialog(kTemplate);
        ASSERT_TRUE(dialog.Open());
        ui::RunInBackground(dialog.m_hWnd, [&] { gate.Wait(); }, [&] { doneRan = true; });
        dialog.DestroyWindow();
    }
    gate.Open();
    ui::WaitForBackgroundWork();
    EXPECT_FALSE(doneRan);
    EXPECT_EQ(ui::BackgroundWorkUnderWay(), 0);
}

// What waits for no work runs at once; what waits for work runs after the
// last result, in the order it was asked for.
TEST(BackgroundWork, WhatWaitsForTheWorkRunsAfterTheLastResult)
{
    RecordingDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Open());
    std::vector<std::string> order;
    ui::WhenBackgroundWorkDone([&] { order.push_back("at once"); });
    EXPECT_EQ(order, std::vector<std::string>{"at once"});
    Gate first, second;
    ui::RunInBackground(dialog.m_hWnd, [&] { first.Wait(); }, [&] { order.push_back("first"); });
    ui::RunInBackground(dialog.m_hWnd, [&] { second.Wait(); }, [&] { order.push_back("second"); });
    ui::WhenBackgroundWorkDone([&] { order.push_back("after both"); });
    second.Open();
    for (int i = 0; i < 10000 && order.size() < 2; ++i) {
        native::ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(order.size(), 2u);
    first.Open();
    ui::WaitForBackgroundWork();
    EXPECT_EQ(order, (std::vector<std::string>{"at once", "second", "first", "after both"}));
    dialog.DestroyWindow();
}

}  // namespace
