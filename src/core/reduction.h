// reduction.h: how far a JPEG can be reduced while it is decoded and still cover the board's need.
#pragma once

// The largest of 1, 2, 4 and 8 by which a w x h picture can be divided (each
// side rounded up, as the decoder does) and still be at least needW x needH;
// 1 when even the whole picture is smaller than that.
int JpegReduction(long long w, long long h, long long needW, long long needH);

// A side of n pixels decoded at 1 / denominator.
long long ReducedSide(long long n, int denominator);
