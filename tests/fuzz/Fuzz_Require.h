#pragma once
// The checks of the fuzz targets: a broken one says what broke, then ends the
// run as a finding (libFuzzer keeps the input; the seed replay names it).

#include <cstdio>
#include <cstdlib>

inline void Require(bool condition, const char* what)
{
    if (condition)
        return;
    fprintf(stderr, "broken: %s\n", what);
    abort();
}
#define REQUIRE(condition) Require((condition), #condition)
