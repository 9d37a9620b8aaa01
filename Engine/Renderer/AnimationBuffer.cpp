/*
 * Hands out 16-byte-aligned blocks by advancing one offset through a single heap buffer, and bumps
 * a generation when Swap or a wrap sends that offset back to the start.
 */
#include "Engine/Renderer/AnimationBuffer.h"

#include "Core/Memory.h"

AnimationBuffer gAnimationBuffer;

AnimationBuffer::~AnimationBuffer()
{
    BR_ASSERT(!Buffer);
    MemoryFree(Buffer);
}

void AnimationBuffer::Init(uint32_t bytes)
{
    if (!Buffer)
    {
        // The counted allocator returns 16-byte-aligned blocks here.
        Buffer = static_cast<uint8_t*>(CountedMalloc(bytes ? bytes : ALIGNMENT));
        BR_ASSERT((reinterpret_cast<uintptr_t>(Buffer) & (ALIGNMENT - 1)) == 0);
        Size = bytes;
    }
    Offset = 0;
    Generation = 0;
}

void AnimationBuffer::Close()
{
    MemoryFree(Buffer);
    Buffer = nullptr;
    Size = 0;
    Offset = 0;
}

void AnimationBuffer::Swap()
{
    Offset = 0;
    ++Generation;
}

bool AnimationBuffer::Allocate(uint32_t bytes, void*& outPointer, uint32_t& outGeneration)
{
    outPointer = nullptr;
    outGeneration = Generation;
    // Done in 64 bits, so that a size close to the 32-bit limit cannot round up to zero; 20 bytes
    // become 32.
    const uint64_t rounded = (static_cast<uint64_t>(bytes) + ALIGNMENT - 1) & ~static_cast<uint64_t>(ALIGNMENT - 1);
    if (!Buffer || rounded > Size)
        return false;
    // Offset never passes Size, so the subtraction cannot underflow.
    if (rounded > Size - Offset)
    {
        Offset = 0;
        ++Generation;
    }
    outPointer = Buffer + Offset;
    outGeneration = Generation;
    Offset += static_cast<uint32_t>(rounded);
    return true;
}
