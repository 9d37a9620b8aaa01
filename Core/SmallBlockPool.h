// Small blocks for what comes and goes in great numbers: reflected objects,
// read by the thousand from the binary form. Sizes up to MAX_SIZE fall
// in classes of 16 bytes; each thread keeps a free list per class and carves
// new blocks from 64 KiB chunks of its own, so a block costs a pointer pop and
// a free a pointer push, with no lock. A block freed on another thread joins
// that thread's list. Chunks stay until the process ends; larger sizes go to
// the heap. Under AddressSanitizer free blocks are poisoned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SmallBlockPool
{
const size_t MAX_SIZE = 256;

// A block of at least `size` bytes, aligned to 16; never null (the heap's
// failure throws as operator new does).
void* Allocate(size_t size);
// Gives back a block of Allocate(size) with the same size; null is ignored.
void Free(void* block, size_t size);
// Chunks carved by all threads so far.
uint32_t GetChunkCount();
}  // namespace SmallBlockPool
