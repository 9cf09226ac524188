/*
 * Gives the package version text and prints it after a program name.
 */
#include "ProgramVersion.h"

#include <cstdio>

const char* packageVersion() {
    return QUORVEL_PACKAGE_VERSION;
}

void printProgramVersion(const char* program) {
    std::printf("%s %s\n", program, packageVersion());
}
