#pragma once

// The version of the packages a program belongs to (the project's version, debian/changelog's newest).
// Where a fixed version text stays because callers rely on it (the support tab, the driver's version
// property), this one is shown beside it, so that a technician knows which package is running.
const char* packageVersion();

// "PROGRAM VERSION" and a line end on standard output: what --version prints.
void printProgramVersion(const char* program);
