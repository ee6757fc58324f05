// The standard controls the program's dialogs hold: static, push button,
// drop-down list combo box and read-only multi-line edit. Each is a CWnd
// whose member functions send the control's own messages, so a subclass
// (the two bars derive from CStatic) changes only what its map takes.
#pragma once

#include <string>

#include "ui/wnd.h"

// A static: text, an icon (SS_ICON), or a surface a subclass paints. With
// SS_NOTIFY it gets mouse messages and reports clicks to its parent as
// STN_CLICKED; without, the mouse goes through it to the parent.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    HICON SetIcon(HICON icon);

protected:
    DECLARE_MESSAGE_MAP()
};

// A push button. An '&' in its text marks the mnemonic (Alt+letter); a
// click reports BN_CLICKED to the parent.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

protected:
    DECLARE_MESSAGE_MAP()
};

// A drop-down list (CBS_DROPDOWNLIST). With CBS_SORT every new string goes
// to its place in case-insensitive order, so "Physical Disk 10" lists
// before "Physical Disk 2". A change by the user (the list, or the arrow
// keys on the closed box) reports CBN_SELCHANGE; a change by SetCurSel does
// not.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    // The position the string went to, or CB_ERR.
    int AddString(const char* text);
    void ResetContent();
    int GetCount() const;
    // CB_ERR when nothing is selected.
    int GetCurSel() const;
    // CB_ERR for a position out of range; -1 clears the selection.
    int SetCurSel(int index);
    int SetItemData(int index, UINT_PTR data);
    // CB_ERR for a position out of range.
    UINT_PTR GetItemData(int index) const;
    // The string's length, or CB_ERR.
    int GetLBTextLen(int index) const;
    // Copies the string with its terminator into buffer (which must hold
    // GetLBTextLen + 1 chars); its length, or CB_ERR.
    int GetLBText(int index, char* buffer) const;
    void GetLBText(int index, std::string& out) const;
    BOOL GetDroppedState() const;
    // The entry's tooltip and accessible description (one text for both):
    // CB_ERR for a position out of range, else 0.
    int SetItemTip(int index, const std::string& tip);
    // The entry's tip as the window system holds it; "" for none.
    std::string GetItemTip(int index) const;

protected:
    DECLARE_MESSAGE_MAP()
};

// An edit. The program uses it read-only and multi-line without word wrap;
// CR LF in its text breaks lines, and GetWindowText returns the text as set.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

protected:
    DECLARE_MESSAGE_MAP()
};
