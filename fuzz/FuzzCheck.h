#pragma once

#include <cstdio>
#include <cstdlib>

// A property a target asserts about every input. Failing aborts, which libFuzzer reports as a crash
// with the input saved, and which fails the corpus replay in the ordinary test run.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
