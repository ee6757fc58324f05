// The application object and the start of the program's window system.
#include "ui/win_app.h"

#include <string>

#include "ui/icon.h"
#include "ui/native.h"
#include "ui/wnd.h"

namespace {

CWinApp*& TheApp()
{
    static CWinApp* app = nullptr;
    return app;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName)
{
    TheApp() = this;
}

CWinApp::~CWinApp()
{
    if (TheApp() == this)
        TheApp() = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }


HICON CWinApp::LoadIcon(UINT id) const { return ui::LoadIcon(static_cast<int>(id)); }

CWinApp* AfxGetApp() { return TheApp(); }

const char* AfxGetAppName()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pszAppName != nullptr)
        return app->m_pszAppName;
    // The executable's base name, as the class library takes it when the
    // application names itself nothing.
    return native::ProgramName();
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !native::Initialize(argc, argv))
        return 1;
    app->InitInstance();
    int exitCode = app->ExitInstance();
    native::Shutdown();
    return exitCode;
}

bool HaveDisplay() { return native::HaveDisplay(); }
void UseOffscreenWindows() { native::UseOffscreenWindows(); }

void ui::InitCommonControls() { native::InitCommonControls(); }
