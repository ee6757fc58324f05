// The standard controls: each member function sends the control's message,
// which the control's default procedure carries out.
#include "ui/controls.h"

#include <cstring>

#include "ui/native.h"

// Turns typed calls into control messages: arguments are packed into WPARAM and LPARAM, and the
// result is cast back, so an error such as CB_ERR reaches the caller as the control gave it. Item
// tips are the exception and go to the native backend with the window handle. The message maps are
// empty, so these classes add no handlers of their own to those of CWnd.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(CButton, CWnd)
BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(CComboBox, CWnd)
BEGIN_MESSAGE_MAP(CComboBox, CWnd)
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(CEdit, CWnd)
BEGIN_MESSAGE_MAP(CEdit, CWnd)
END_MESSAGE_MAP()

HICON CStatic::SetIcon(HICON icon)
{
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
}

int CComboBox::AddString(const char* text)
{
    // A null text is sent as an empty string, so it asks for an empty entry.
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")));
}

void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }

int CComboBox::SetItemData(int index, UINT_PTR data)
{
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

UINT_PTR CComboBox::GetItemData(int index) const
{
    // CB_ERR becomes the largest UINT_PTR here, so item data of that value cannot be told from an
    // error.
    return static_cast<UINT_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CComboBox::GetLBTextLen(int index) const
{
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

int CComboBox::GetLBText(int index, char* buffer) const
{
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

void CComboBox::GetLBText(int index, std::string& out) const
{
    int length = GetLBTextLen(index);
    if (length < 0) {
        // A bad position and an empty entry both leave out empty.
        out.clear();
        return;
    }
    // The extra char is for the terminator: "abc" needs 4, and the resize to the 3 copied drops it
    // again.
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    int copied = GetLBText(index, out.data());
    out.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
}

BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }

int CComboBox::SetItemTip(int index, const std::string& tip)
{
    return native::SetComboItemTip(m_hWnd, index, tip) ? 0 : CB_ERR;
}

std::string CComboBox::GetItemTip(int index) const { return native::ComboItemTip(m_hWnd, index); }
