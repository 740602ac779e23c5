// progress.cpp: dwell progress as a band growing round the inside of a frame.
#include "core/progress.h"

#include <algorithm>
#include <cmath>

double DwellFraction(long long elapsedMs, int dwellMs)
{
    if (dwellMs <= 0 || elapsedMs >= dwellMs)
        return 1.0;
    if (elapsedMs <= 0)
        return 0.0;
    return static_cast<double>(elapsedMs) / dwellMs;
}

int ProgressThickness(const wxRect& cell)
{
    return std::clamp(std::min(cell.width, cell.height) / 20, 2, 10);
}

std::vector<wxRect> ProgressBands(const wxRect& area, int inset, int thickness, double fraction)
{
    std::vector<wxRect> bands;
    // wxRect's own arithmetic lives in the GUI library; the core does its own.
    const wxRect track(area.x + inset, area.y + inset, area.width - 2 * inset,
                       area.height - 2 * inset);
    const int t = std::min({thickness, track.width / 2, track.height / 2});
    if (t <= 0 || !(fraction > 0))
        return bands;
    // Each side starts where the one before it ended, so that no pixel is
    // taken twice and every step of the fraction shows.
    const int w = track.width, h = track.height;
    const int right = track.GetRight(), bottom = track.GetBottom();
    const long long total = 2LL * (w + h) - 4LL * t;
    long long left = std::llround(std::min(fraction, 1.0) * total);
    auto take = [&](int side) {
        const int n = static_cast<int>(std::min<long long>(left, side));
        left -= n;
        return n;
    };
    if (int n = take(w))
        bands.emplace_back(track.x, track.y, n, t);
    if (int n = take(h - t))
        bands.emplace_back(right - t + 1, track.y + t, t, n);
    if (int n = take(w - t))
        bands.emplace_back(right - t + 1 - n, bottom - t + 1, n, t);
    if (int n = take(h - 2 * t))
        bands.emplace_back(track.x, bottom - t + 1 - n, t, n);
    return bands;
}
