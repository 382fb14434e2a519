#pragma once
// How a fuzz target reports a broken property. The regression tests define BRISCA_FUZZ_FAIL
// first, to report it as a test failure instead of aborting.
#include <cstdio>
#include <cstdlib>

#ifndef BRISCA_FUZZ_FAIL
#define BRISCA_FUZZ_FAIL(what) (fprintf(stderr, "property failed: %s\n", what), abort())
#endif

namespace {
inline void check(bool ok, const char *what)
{
    if (!ok)
        BRISCA_FUZZ_FAIL(what);
}
} // namespace
