// The check of the fuzz targets: a failed condition names its line and aborts, so that the fuzzer
// keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", file, line);
    std::abort();
}

#define FUZZ_CHECK(x)                                   \
    do {                                                \
        if (!(x)) FuzzCheckFailed(__FILE__, __LINE__); \
    } while (0)
