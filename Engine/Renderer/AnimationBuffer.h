// One ring of per-frame blocks through which CPU skinning hands vertex data to
// the render thread without allocating. Every block carries the generation it
// was taken in; once the generation has moved on, the block may be reused.
// Game thread only.
#pragma once

#include <cstdint>

class AnimationBuffer
{
public:
    static const uint32_t ALIGNMENT = 16;

    AnimationBuffer() = default;
    // Reports "!Buffer" when Close was not called.
    ~AnimationBuffer();
    AnimationBuffer(const AnimationBuffer&) = delete;
    AnimationBuffer& operator=(const AnimationBuffer&) = delete;

    // Allocates the ring once (a later call keeps the existing one) and resets
    // offset and generation.
    void Init(uint32_t bytes);
    void Close();
    // Once per logic step: the ring starts over in a new generation.
    void Swap();
    // A block of `bytes` rounded up to 16, 16-byte aligned. A block that does
    // not fit behind the offset wraps to the start in a new generation. False,
    // and nothing changes, when the rounded size exceeds the ring.
    bool Allocate(uint32_t bytes, void*& outPointer, uint32_t& outGeneration);

    uint32_t GetSize() const { return Size; }
    uint32_t GetOffset() const { return Offset; }
    uint32_t GetGeneration() const { return Generation; }
    const uint8_t* GetData() const { return Buffer; }

private:
    uint8_t* Buffer = nullptr;  // owned, 16-byte aligned
    uint32_t Size = 0;
    uint32_t Offset = 0;
    uint32_t Generation = 0;
};

extern AnimationBuffer gAnimationBuffer;
