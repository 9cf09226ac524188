#include "Quotrix.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

using MprintfFn = char* (*)(const char*, ...);
using FreeFn = void (*)(void*);

// Fixed at load and cleared at unload; calls only read them, so any thread may call.
void* sqliteLibrary = nullptr;
MprintfFn sqliteMprintf = nullptr;
FreeFn sqliteFree = nullptr;

__attribute__((constructor)) void loadSqlite() {
    const char* name = std::getenv("QUOTRIX_SQLITE_LIBRARY");
    sqliteLibrary = dlopen(name && *name ? name : "libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!sqliteLibrary)
        return;
    sqliteMprintf = reinterpret_cast<MprintfFn>(dlsym(sqliteLibrary, "sqlite3_mprintf"));
    sqliteFree = reinterpret_cast<FreeFn>(dlsym(sqliteLibrary, "sqlite3_free"));
}

__attribute__((destructor)) void unloadSqlite() {
    sqliteMprintf = nullptr;
    sqliteFree = nullptr;
    if (sqliteLibrary)
        dlclose(sqliteLibrary);
    sqliteLibrary = nullptr;
}

} // namespace

extern "C" int GetStringFormatted(const char* text, char* buf, int* len) {
    if (!sqliteMprintf || !sqliteFree)
        return -2;
    if (!text)
        return -1;
    char* quoted = sqliteMprintf("%q", text);
    if (!quoted)
        return -3;
    const int n = static_cast<int>(std::strlen(quoted));
    // Without len the buffer's size is unknown, so that call can only ask for the length.
    if (buf && len && *len >= n) {
        std::memcpy(buf, quoted, n);
        buf[n] = '\0';
    }
    if (len)
        *len = n;
    sqliteFree(quoted);
    return n;
}
