// Brushes, fonts and paint contexts over the backend's drawing surface.
#include "ui/gdi.h"

#include <cstring>

#include "ui/dialog_units.h"
#include "ui/native.h"
#include "ui/wnd.h"

// Forwards drawing to the native backend, turning objects into raw handles and colours, and
// backend results into BOOLs. A CPaintDC gets its HDC in its constructor and ends the paint in its
// destructor, so drawing belongs between the two. A font owns a backend handle, while a brush is
// just a colour and a flag with nothing to release.
BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    color_ = color;
    created_ = true;
    return TRUE;
}

CFont::~CFont() { DeleteObject(); }

BOOL CFont::CreatePointFont(int tenthsOfPoint, const char* face, void*)
{
    return CreatePixelFont(TenthsOfPointToPixels(tenthsOfPoint), face);
}

BOOL CFont::CreatePixelFont(int pixelHeight, const char* face)
{
    // Frees any earlier font so the object can be reused; if creation then fails, it is left with
    // no font.
    DeleteObject();
    m_hObject = native::CreateFont(pixelHeight, face);
    return m_hObject != nullptr ? TRUE : FALSE;
}

BOOL CFont::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    native::DeleteFont(m_hObject);
    // Clearing the handle lets the destructor follow an explicit DeleteObject without freeing
    // twice.
    m_hObject = nullptr;
    return TRUE;
}

int CDC::FillRect(const RECT* rect, CBrush* brush)
{
    // A default-constructed brush holds colour 0, black; IsCreated keeps it from being painted.
    if (rect == nullptr || brush == nullptr || !brush->IsCreated())
        return 0;
    native::FillRect(m_hDC, *rect, brush->Color());
    return 1;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    if (text == nullptr || count < 0)
        return FALSE;
    return native::TextOut(m_hDC, x, y, text, count) ? TRUE : FALSE;
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    return TextOut(x, y, text.data(), static_cast<int>(text.size()));
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const std::string& text)
{
    return native::ExtTextOut(m_hDC, x, y, options, rect, text.data(), static_cast<int>(text.size())) ? TRUE
                                                                                                      : FALSE;
}

CFont* CDC::SelectObject(CFont* font)
{
    // Only the pointer is kept, so a font must outlive its selection; passing the returned value
    // back restores the earlier one.
    CFont* previous = selectedFont_;
    native::SelectFont(m_hDC, font != nullptr ? font->m_hObject : nullptr);
    selectedFont_ = font;
    return previous;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) { return native::DrawIcon(m_hDC, x, y, icon) ? TRUE : FALSE; }
void CDC::DrawFocusRect(const RECT* rect)
{
    if (rect != nullptr)
        native::DrawFocusRect(m_hDC, *rect);
}

SIZE CDC::GetTextExtent(const std::string& text) const { return native::GetTextExtent(m_hDC, text); }

CPaintDC::CPaintDC(CWnd* window) : window_(window != nullptr ? window->m_hWnd : nullptr)
{
    m_hDC = native::BeginPaint(window_);
}

CPaintDC::~CPaintDC() { native::EndPaint(window_, m_hDC); }
