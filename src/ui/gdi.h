// Painting: solid brushes, point-size fonts and the paint context, with the
// Windows rules that code relies on: FillRect leaves out the right and
// bottom edges, text is black on an opaque white background unless told
// otherwise, and only the low 24 bits of a COLORREF reach the screen.
#pragma once

#include <string>

#include "ui/window_types.h"

class CWnd;

// A solid brush; the colour goes to the surface unchanged (its top byte is
// ignored there).
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    bool IsCreated() const { return created_; }
    COLORREF Color() const { return color_; }

private:
    COLORREF color_ = 0;
    bool created_ = false;
};

// A font released with the object.
class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    ~CFont();

    // tenthsOfPoint at the screen's 96 dots per inch: 80 is 8 points,
    // 11 pixels high. The face goes through ResolveFontFace.
    BOOL CreatePointFont(int tenthsOfPoint, const char* face, void* dc = nullptr);
    // A font whose character height is pixelHeight.
    BOOL CreatePixelFont(int pixelHeight, const char* face);
    BOOL DeleteObject();
    HFONT m_hObject = nullptr;
    operator HFONT() const { return m_hObject; }
};

// A drawing surface. Coordinates are the window's client coordinates, and
// nothing reaches outside the client area.
class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }

    // Fills left <= x < right, top <= y < bottom; 1 on success.
    int FillRect(const RECT* rect, CBrush* brush);
    // The text's top-left corner at (x, y), black on an opaque white cell:
    // the colours a Windows paint context starts with.
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const std::string& text);
    // TextOut, and with ETO_CLIPPED in options nothing of it (its white cell
    // included) drawn outside rect.
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const std::string& text);
    // Returns the font selected before (nullptr for the default font).
    CFont* SelectObject(CFont* font);
    BOOL DrawIcon(int x, int y, HICON icon);
    // The dotted outline a focused control draws: inverts every other pixel
    // of the rectangle's edge (right and bottom excluded), so drawing it
    // twice takes it away.
    void DrawFocusRect(const RECT* rect);
    // The size of a text in the selected font.
    SIZE GetTextExtent(const std::string& text) const;

private:
    CFont* selectedFont_ = nullptr;
};

// The context for one WM_PAINT: begins painting in its constructor and ends
// it in its destructor. Drawing outside a paint (a WM_PAINT sent by hand)
// goes nowhere, as the window has nothing to repaint then.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;

private:
    HWND window_;
};
