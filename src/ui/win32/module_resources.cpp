// The program's resources as Windows keeps them: in the executable, from its
// resource script (src/app/windows/slicewatcher.rc.in), so that what the
// script says is what the window shows.
#include "ui/native.h"
#include "wide_text.h"
#include "window_record.h"

namespace native {

HICON LoadModuleIcon(int id)
{
    // The standard icon size, one handle per resource kept by the system
    // for the run (LR_SHARED), as LoadIcon gives it.
    return static_cast<HICON>(::LoadImageW(win32backend::Module(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0,
                                           LR_DEFAULTSIZE | LR_SHARED));
}

bool LoadModuleString(int id, std::string* out)
{
    // With no buffer, LoadStringW points at the text in the resource itself
    // (not terminated) and returns its length.
    const wchar_t* text = nullptr;
    const int length =
        ::LoadStringW(win32backend::Module(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
    const bool found = length > 0 && text != nullptr;
    if (out != nullptr)
        *out = found ? win32backend::Utf8(std::wstring_view(text, static_cast<std::size_t>(length))) : std::string();
    return found;
}

}  // namespace native
