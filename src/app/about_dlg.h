// CAboutDlg: the About box, with the icon, the version and a notice line.
#pragma once

#include "ui/dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    // Replaces the template's version line with the program's version.
    BOOL OnInitDialog() override;
};
