// shared_library.h -- opening shared libraries at run time and finding their
// functions by name (the platform's dynamic loader).
#pragma once

#include <string>

// Opens a library by name or path with lazy binding. A plain name (no "/")
// that does not open is tried once more in the current directory. With
// keepMapped the code stays in memory after platformCloseLibrary, for a
// library whose own threads may still be running when it is released.
// Returns null when the library cannot be opened.
void* platformOpenLibrary(const std::string& name, bool keepMapped = false);
// The address of `symbol` in an opened library; null when it is missing or
// when `library` is null.
void* platformLibrarySymbol(void* library, const char* symbol);
void platformCloseLibrary(void* library);
