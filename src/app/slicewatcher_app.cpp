#include "app/slicewatcher_app.h"

#include "app/slicewatcher_dlg.h"

BEGIN_MESSAGE_MAP(CSlicewatcherApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

// No name: the framework names the application after its executable, which
// also captions message boxes given no caption.
CSlicewatcherApp::CSlicewatcherApp() : CWinApp(nullptr) {}

BOOL CSlicewatcherApp::InitInstance()
{
    ui::InitCommonControls();
    CWinApp::InitInstance();
    {
        CSlicewatcherDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    return FALSE;
}
