#pragma once

#include <string>

// Loads a shared library by path for a host, its symbols kept to itself; null with the loader's reason
// in `error` when it cannot be loaded.
void* OpenLibraryFile(const std::string& path, std::string& error);
