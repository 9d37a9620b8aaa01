// How many class levels the compact binary readers of this thread have read
// with a stored version older than the class's: the properties newer than
// that version kept the values the object had before. A reader that reads
// over an object it reuses compares the count before and after, and reads
// into a new object when it changed.
#pragma once

#include <cstdint>

namespace RTTIBinary
{
uint32_t OlderLevelsRead();
}  // namespace RTTIBinary
