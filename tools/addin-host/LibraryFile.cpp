/*
 * Opens a shared library through dlopen, resolving every symbol at load; on failure leaves the
 * loader's reason in error.
 */
#include "LibraryFile.h"

#include <dlfcn.h>

void* OpenLibraryFile(const std::string& path, std::string& error) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
    }
    return library;
}
