// CDialog: building a dialog from its template, its initialisation and data
// exchange, and the modal loop that DoModal runs.
#include "ui/dialog.h"

#include "ui/dialog_template.h"
#include "ui/native.h"
#include "ui/start_times.h"

// Turns a registered template into a native window, binds this object to it and runs
// initialisation through the message map. DoModal and Create share BuildWindow and then part: one
// blocks in the backend's loop and destroys the window, the other shows it and returns. OnOK and
// OnCancel both finish through EndDialog.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // OnInitDialog's UpdateData(FALSE) attaches the control; by OnOK's UpdateData(TRUE) its m_hWnd
    // is set, so the call does nothing.
    if (dx == nullptr || dx->m_pDlgWnd == nullptr || control.m_hWnd != nullptr)
        return;
    control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog()
{
    // A modeless dialog still open goes with its object.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

bool CDialog::BuildWindow()
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(static_cast<int>(templateId_));
    // An object whose window is still open is refused too, so DoModal then returns -1 and Create
    // FALSE.
    if (dialogTemplate == nullptr || m_hWnd != nullptr)
        return false;
    HWND owner = parent_ != nullptr ? parent_->m_hWnd : nullptr;
    HWND window = native::CreateDialogWindow(*dialogTemplate, owner);
    if (window == nullptr)
        return false;
    // Must precede WM_INITDIALOG, which is sent through this object's own handle.
    Attach(window);
    MarkStartTime("dialog-created");
    // The dialog's initialisation runs before it is visible, so what it
    // shows (message boxes included) comes first.
    if (SendMessage(WM_INITDIALOG) != 0)
        native::FocusFirstTabStop(window);
    MarkStartTime("dialog-initialised");
    return true;
}

INT_PTR CDialog::DoModal()
{
    if (!BuildWindow())
        return -1;
    // Copied before the loop, so the destroy below does not depend on m_hWnd afterwards.
    HWND window = m_hWnd;
    INT_PTR result = native::RunModal(window);
    native::DestroyWindow(window);
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (templateId != 0)
        templateId_ = templateId;
    if (parent != nullptr)
        parent_ = parent;
    if (!BuildWindow())
        return FALSE;
    native::ShowModeless(m_hWnd);
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    if (m_hWnd != nullptr)
        native::EndModal(m_hWnd, result);
}

// A nonzero result makes BuildWindow focus the first tab stop; an override that sets the focus
// itself returns FALSE.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    // Lives only for this call, so an override of DoDataExchange must not keep the pointer.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}
