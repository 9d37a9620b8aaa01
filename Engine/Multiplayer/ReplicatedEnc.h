// ReplicatedEnc: the fixed encoders of replicated values. Positions take 16
// bits per axis over the entity manager's world box, scales 16 bits per axis
// over 0..200, animation states one or two bytes. All records little-endian.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/Vector.h"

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

struct ReplicatedPosXZ
{
    uint16_t x = 0;
    uint16_t z = 0;
};

struct ReplicatedPosY
{
    uint16_t y = 0;
};

struct ReplicatedPosXYZ
{
    uint16_t x = 0;
    uint16_t z = 0;
    uint16_t y = 0;
};

struct ReplicatedScale
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t z = 0;
};

class ReplicatedEnc
{
public:
    static constexpr uint8_t FLAG_LOOPED = 0x80;
    static constexpr float MAX_SCALE = 200.0f;

    // The position encoders print an error on channel 7 for a point outside
    // the box and then encode it clamped to the box's faces.
    // Without a box they use the entity manager's world box.
    static ReplicatedPosXZ EncodePosXZ(const Vector& pos);
    static ReplicatedPosXZ EncodePosXZ(const Vector& pos, const BoundingBox4& box);
    static ReplicatedPosY EncodePosY(float y);
    static ReplicatedPosY EncodePosY(float y, const BoundingBox4& box);
    static ReplicatedPosXYZ EncodePosXYZ(const Vector& pos);
    static ReplicatedPosXYZ EncodePosXYZ(const Vector& pos, const BoundingBox4& box);
    // w = 1; axes a record does not carry are 0.
    static Vector DecodePosXZ(const ReplicatedPosXZ& rec);
    static Vector DecodePosXZ(const ReplicatedPosXZ& rec, const BoundingBox4& box);
    static float DecodePosY(const ReplicatedPosY& rec);
    static float DecodePosY(const ReplicatedPosY& rec, const BoundingBox4& box);
    static Vector DecodePosXYZ(const ReplicatedPosXYZ& rec);
    static Vector DecodePosXYZ(const ReplicatedPosXYZ& rec, const BoundingBox4& box);

    // Components above 200 print an error; each is clamped to [0, 200].
    static ReplicatedScale EncodeScale(const Vector& scale);
    static Vector DecodeScale(const ReplicatedScale& rec);

    // Id byte (loop flag in bit 7, 7-bit index), then the time as a byte.
    static void EncodeAnimState(const ReplicatedAnim& anim, uint8_t out[2]);
    static ReplicatedAnim DecodeAnimState(const uint8_t in[2]);
    // The same two bytes, then the progress (0 to 1) as a byte.
    static void EncodeAnim(const ReplicatedAnim& anim, float progress, uint8_t out[3]);
    static ReplicatedAnim DecodeAnim(const uint8_t in[3], float& progress);
};
