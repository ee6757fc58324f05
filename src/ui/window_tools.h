// Working with shown windows from outside their handlers: running code once
// a dialog is up, and writing a window as a PNG image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/window_types.h"

// Runs fn once, from the event loop, as soon as the next modal dialog (a
// CDialog run with DoModal; message boxes do not count) has been shown and
// painted, and the work it started in the background (ui/background_work.h)
// is done; fn gets the dialog's handle and may do anything
// a handler may (send input, open other dialogs, end the dialog). Several
// posted functions go to successive dialogs in order.
void PostWhenShown(std::function<void(HWND)> fn);

// A window's pixels as COLORREF values (0x00BBGGRR), row-major.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool Empty() const { return width == 0 || height == 0; }
};

// The dots per inch the window draws at; 96 is the measure of the pixel
// sizes a control is designed in.
int WindowDpi(HWND window);

// Paints the window (its client area, controls included) into an image;
// empty for a handle that is not a window.
WindowImage GrabWindow(HWND window);
// A top-level window with a simple frame and its caption around the
// client area, a control as GrabWindow sees it. False when the window does
// not exist or the file cannot be written.
bool SaveWindowPng(HWND window, const std::string& path);
