// VideoLimits: the bounds every reader of Ogg Theora files keeps (the video
// engine's decoder and the launch's intro videos alike), so that a file
// whose header claims a huge picture, a frame that never ends or bytes that
// never make a page is refused before it takes the machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VideoLimits
{
// The largest coded frame side: a 4096 x 4096 frame's planes and reference
// frames take about 100 MiB.
constexpr uint32_t MAX_SIDE = 4096;
// The longest a frame may show.
constexpr double MAX_FRAME_SECONDS = 10.0;
// Bytes read without a whole Ogg page in them (a page is under 64 KiB).
constexpr uint32_t MAX_BYTES_WITHOUT_PAGE = 1u << 20;
// Bytes read without a decoded picture in them: far more than a frame and
// its sound take at the largest size and the longest frame.
constexpr uint32_t MAX_BYTES_WITHOUT_PICTURE = 32u << 20;

// A Theora stream's header as far as the bounds go.
struct Picture
{
    uint32_t FrameWidth = 0, FrameHeight = 0;  // coded, multiples of 16
    uint32_t Width = 0, Height = 0;            // shown
    uint32_t X = 0, Y = 0;                     // the shown picture's offset in the frame
    uint32_t FpsNumerator = 0, FpsDenominator = 0;
};

// True when the picture is within the bounds; otherwise false with why in
// `reason` (one line, without its end).
bool Check(const Picture& picture, char* reason, size_t size);

// True while the bytes read since the last whole page and since the last
// decoded picture are within the bounds; otherwise false with why in
// `reason`.
bool CheckBytesRead(size_t withoutPage, size_t withoutPicture, char* reason, size_t size);
}  // namespace VideoLimits
