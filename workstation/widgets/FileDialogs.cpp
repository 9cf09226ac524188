/*
 * Hands out the installed dialogs, else one process-wide QtFileDialogs made on first use;
 * install(nullptr) goes back to it.
 */
#include "FileDialogs.h"

#include "QtFileDialogs.h"

namespace {

FileDialogs*& installed() {
    static FileDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

FileDialogs& FileDialogs::current() {
    static QtFileDialogs qtDialogs;
    FileDialogs* dialogs = installed();
    return dialogs ? *dialogs : qtDialogs;
}

void FileDialogs::install(FileDialogs* dialogs) {
    installed() = dialogs;
}
