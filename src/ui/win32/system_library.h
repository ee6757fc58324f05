// System DLLs that the window needs only now and then (the Open dialog,
// files dropped on it, a screen reader's questions) are loaded the first
// time they are needed, not imported: under Wine every DLL imported by the
// program is loaded and set up before its first line runs, and shell32,
// comdlg32, oleacc and oleaut32 (with what they import in turn) held back
// the window's first frame for a few tens of milliseconds on every start.
#pragma once

#include <windows.h>

#include <type_traits>

// A table of a DLL's functions is a struct of pointers, one per name of an
// X-macro list:
//   #define COMDLG32_CALLS(X) X(GetOpenFileNameW)
//   struct Comdlg32 { COMDLG32_CALLS(SW_DECLARE_SYSTEM_CALL) };
#define SW_DECLARE_SYSTEM_CALL(name) decltype(&::name) name = nullptr;
#define SW_FIND_SYSTEM_CALL(name) find(api.name, #name);

namespace win32backend {

// The table of the DLL `file`, loaded from the system directory (never
// from beside the program) and filled once: `bind(api, find)` names each
// function (LIST(SW_FIND_SYSTEM_CALL) in its body). nullptr, for the rest
// of the run, when the DLL or any one of its functions is missing.
template <typename Api, typename Bind>
const Api* LoadSystemLibraryOnce(const wchar_t* file, Bind bind)
{
    static Api api;
    static const bool loaded = [&] {
        HMODULE module = ::LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr)
            return false;
        bool all = true;
        auto find = [&](auto& fn, const char* name) {
            // Through the generic function type, which every function
            // pointer converts to and back without a warning.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
            all = all && fn != nullptr;
        };
        bind(api, find);
        return all;
    }();
    return loaded ? &api : nullptr;
}

// A function of user32 (which the program imports, so it is loaded) that
// older Windows versions lack: looked up by name at run time, so that the
// program still starts where it is missing. nullptr there.
template <typename Fn>
Fn User32Function(const char* name)
{
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(user32, name)));
}

}  // namespace win32backend
