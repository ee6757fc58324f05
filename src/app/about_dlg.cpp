#include "app/about_dlg.h"

#include <cstdio>

#include "app/resources.h"
#include "app/version.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX)
{
    // The template and the icon must be known before the window is built.
    RegisterAppResources();
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    char text[64];
    std::snprintf(text, sizeof text, "Slicewatcher Version %s", kVersionText);
    if (CWnd* version = GetDlgItem(IDC_VERSION))
        version->SetWindowText(text);
    return TRUE;
}
