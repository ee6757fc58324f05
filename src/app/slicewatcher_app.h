// CSlicewatcherApp: the application object, which runs the main dialog
// modally; the program ends when the dialog closes.
#pragma once

#include "ui/win_app.h"

class CSlicewatcherApp : public CWinApp {
public:
    CSlicewatcherApp();

    // Runs the main dialog and returns FALSE, so that no message loop
    // follows and the program ends with the dialog.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
