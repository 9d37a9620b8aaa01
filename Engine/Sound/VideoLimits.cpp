/*
 * Tests a Theora header's figures and a reader's running byte counts against fixed bounds, keeping
 * no state and writing `reason` only when a bound is broken.
 */
#include "Engine/Sound/VideoLimits.h"

#include <cstdio>

bool VideoLimits::Check(const Picture& p, char* reason, size_t size)
{
    if (p.FrameWidth == 0 || p.FrameHeight == 0 || p.FrameWidth > MAX_SIDE || p.FrameHeight > MAX_SIDE)
    {
        std::snprintf(reason, size, "frame %ux%u is not within 1 to %u a side", p.FrameWidth, p.FrameHeight,
                      MAX_SIDE);
        return false;
    }
    // 64-bit sums: the offsets are as wide as the sides.
    if (p.Width == 0 || p.Height == 0 || uint64_t(p.X) + p.Width > p.FrameWidth ||
        uint64_t(p.Y) + p.Height > p.FrameHeight)
    {
        std::snprintf(reason, size, "picture %ux%u at %u,%u lies outside the frame %ux%u", p.Width, p.Height, p.X,
                      p.Y, p.FrameWidth, p.FrameHeight);
        return false;
    }
    // The zero tests run first, so the division never sees a zero numerator. A rate of 1/10 shows
    // each frame for exactly 10 s and passes; 1/11 is refused.
    if (p.FpsNumerator == 0 || p.FpsDenominator == 0 ||
        double(p.FpsDenominator) / double(p.FpsNumerator) > MAX_FRAME_SECONDS)
    {
        std::snprintf(reason, size, "frame rate %u/%u: a frame may show at most %.0f s", p.FpsNumerator,
                      p.FpsDenominator, MAX_FRAME_SECONDS);
        return false;
    }
    return true;
}

bool VideoLimits::CheckBytesRead(size_t withoutPage, size_t withoutPicture, char* reason, size_t size)
{
    // Both bounds are inclusive, and the page bound is the one reported when both are exceeded.
    if (withoutPage > MAX_BYTES_WITHOUT_PAGE)
        std::snprintf(reason, size, "no Ogg page within %u bytes", MAX_BYTES_WITHOUT_PAGE);
    else if (withoutPicture > MAX_BYTES_WITHOUT_PICTURE)
        std::snprintf(reason, size, "no picture within %u bytes", MAX_BYTES_WITHOUT_PICTURE);
    else
        return true;
    return false;
}
