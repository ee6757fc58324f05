// The application object: one global CWinApp-derived object, constructed
// statically; AfxWinMain, which main() calls, starts the window system,
// runs its InitInstance and ends when that returns.
#pragma once

#include "ui/message_map.h"
#include "ui/window_types.h"

class CWnd;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    // With no name the application is named after its executable's base
    // file name, which is also the caption of message boxes given none.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // A dialog-based application runs its dialog modally here and returns
    // FALSE; there is no application-wide message loop to run afterwards.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    HICON LoadIcon(UINT id) const;
    void OnHelp() {}  // no help file ships

    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName;

protected:
    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// The application's name, or the executable's base name without one.
const char* AfxGetAppName();
// True when a window system is there to start on (on Linux: a display is
// named, DISPLAY or WAYLAND_DISPLAY, or a platform is chosen with
// QT_QPA_PLATFORM). AfxWinMain fails without one; callers may ask first to
// explain why.
bool HaveDisplay();
// Before AfxWinMain: windows are painted into memory and never shown,
// where the window system can do that, so that a screenshot needs no
// display. Where it cannot (Windows), windows show as usual.
void UseOffscreenWindows();
// Starts the window system with the command line, runs the application
// object's InitInstance, then ExitInstance. Returns the process's exit code.
int AfxWinMain(int argc, char** argv);
namespace ui {
// Starts the common controls where the window system has them; kept so
// start-up code reads as on Windows.
void InitCommonControls();
}  // namespace ui
