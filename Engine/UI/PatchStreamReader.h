// Texture patch streams: a u32 header value, then runs of {u16 skip, u16
// count, count bytes} that leave `skip` destination bytes unchanged and
// replace the next `count`. Runs that pass the end of the destination are
// cut to what fits, and reading stops there.
#pragma once

#include <cstdint>

class FileReader;

// Applies the stream to the destination and returns its header value (0
// when the stream cannot even hold one).
uint32_t PatchStreamReader(uint8_t* destination, uint32_t size, FileReader& reader);
