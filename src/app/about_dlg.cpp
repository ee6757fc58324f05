#include "app/about_dlg.h"

#include "app/resources.h"
#include "base/format_text.h"
#include "base/version.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX)
{
    // The template and the icon must be known before the window is built.
    RegisterAppResources();
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* version = GetDlgItem(IDC_VERSION))
        version->SetWindowText(FormatText("Slicewatcher Version %s", kVersionText));
    return TRUE;
}
