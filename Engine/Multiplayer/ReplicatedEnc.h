// ReplicatedEnc: the fixed encoders of replicated values. So far the
// animation state of a mesh entity (ReplicatedAnim) in two or three bytes.
#pragma once

#include <cstdint>

// An animation state exchanged through a replicated animation property:
// the time value the sender writes (the animation's blend-in time), the
// animation index (0 to 126; 0xFF: none) and whether it loops.
struct ReplicatedAnim
{
    float Time = 0.0f;
    uint8_t ResID = 0xFF;
    bool Looped = false;
};
using ReplicatedAnimState = ReplicatedAnim;

class ReplicatedEnc
{
public:
    static constexpr uint8_t FLAG_LOOPED = 0x80;
    // Id byte (loop flag in bit 7, 7-bit index), then the time as a byte.
    static void EncodeAnimState(const ReplicatedAnim& anim, uint8_t out[2]);
    // The same two bytes, then the progress (0 to 1) as a byte.
    static void EncodeAnim(const ReplicatedAnim& anim, float progress, uint8_t out[3]);
};
