// shared_library.cpp -- the dynamic loader through dlopen and dlsym.
#include "engine/platform/shared_library.h"

#include <dlfcn.h>

void* platformOpenLibrary(const std::string& name, bool keepMapped)
{
    int flags = RTLD_LAZY | (keepMapped ? RTLD_NODELETE : 0);
    void* library = dlopen(name.c_str(), flags);
    // NOTE: only a plain name is retried in the current directory; a path
    // already says where the library is, and prefixing "./" would turn an
    // absolute path into one under whatever folder the program runs in.
    if (!library && !name.empty() && name.find('/') == std::string::npos) {
        library = dlopen(("./" + name).c_str(), flags);
    }
    return library;
}

void* platformLibrarySymbol(void* library, const char* symbol)
{
    if (!library || !symbol) return nullptr;
    return dlsym(library, symbol);
}

void platformCloseLibrary(void* library)
{
    if (library) dlclose(library);
}
