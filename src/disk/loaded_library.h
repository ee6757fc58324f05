// Libraries that only some runs need (libsystemd to ask udisks2 for a disk,
// libblkid and libmount for a partition's contents) are loaded with dlopen
// the first time they are needed, not linked: linking costs every run their
// loading, and a run that never needs them should not pay for it. Linux only.
#pragma once

#include <dlfcn.h>

#include <type_traits>

// A table of a library's functions is a struct of pointers, one per name of
// an X-macro list:
//   #define LIBFOO_CALLS(X) X(foo_open) X(foo_close)
//   struct Foo { LIBFOO_CALLS(SW_DECLARE_CALL) };
#define SW_DECLARE_CALL(name) decltype(&::name) name = nullptr;
#define SW_FIND_CALL(name) find(api.name, #name);

// The table of `soname`, filled once: `bind(api, find)` names each function
// (LIBFOO_CALLS(SW_FIND_CALL) in its body). nullptr, for the rest of the run,
// when the library or any one of its functions is missing.
template <typename Api, typename Bind>
const Api* LoadLibraryOnce(const char* soname, Bind bind)
{
    static Api api;
    static const bool loaded = [&] {
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        bool all = true;
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            all = all && fn != nullptr;
        };
        bind(api, find);
        return all;
    }();
    return loaded ? &api : nullptr;
}
