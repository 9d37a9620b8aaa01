#pragma once

#include <cstdint>

// The render thread presents at most this many frames a second: 35 unless
// set, 0 for no cap (BrenilRenderer::SetPresentCapped switches between 35
// and 0). A headless run that reads few frames lowers it to draw less.
namespace BrenilPresentRate
{
const uint32_t DEFAULT = 35;
void Set(uint32_t framesPerSecond);
uint32_t Get();
}  // namespace BrenilPresentRate
