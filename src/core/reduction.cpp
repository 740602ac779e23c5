// reduction.cpp: the reduction factor of a JPEG decode.
#include "core/reduction.h"

// Picks the divisor for a JPEG decode by doubling it while both rounded-up sides still cover the
// need.
long long ReducedSide(long long n, int denominator)
{
    return (n + denominator - 1) / denominator;
}

int JpegReduction(long long w, long long h, long long needW, long long needH)
{
    int denominator = 1;
    // 1001 x 801 for 250 x 200 gives 4: at 8 the width is 126.
    while (denominator < 8 && ReducedSide(w, denominator * 2) >= needW &&
           ReducedSide(h, denominator * 2) >= needH)
        denominator *= 2;
    return denominator;
}
