// Dialogs built from registered templates, modal (DoModal) or modeless
// (Create), and DDX_Control, which attaches a member control object to the
// template's control. Keyboard as on Windows: Enter presses the focused
// push button or else the default one (IDOK when the template names none),
// Esc and the close box end the dialog with IDCANCEL through OnCancel.
#pragma once

#include "ui/wnd.h"

class CDialog;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Attaches control to the dialog's control with that id the first time it
// runs; later exchanges leave it attached.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Builds the window from the template, sends WM_INITDIALOG (so
    // OnInitDialog runs before the dialog is visible), shows it and runs
    // its loop until EndDialog. The result EndDialog gave, or -1 when the
    // template does not exist.
    virtual INT_PTR DoModal();
    // A modeless dialog: built, initialised and shown; no loop of its own.
    BOOL Create(UINT templateId = 0, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    // UpdateData(TRUE), then EndDialog(IDOK).
    virtual void OnOK();
    // EndDialog(IDCANCEL).
    virtual void OnCancel();
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    UINT TemplateId() const { return templateId_; }

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    bool BuildWindow();
    UINT templateId_;
    CWnd* parent_;
};
