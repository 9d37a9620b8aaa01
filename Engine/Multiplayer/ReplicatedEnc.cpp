#include "Engine/Multiplayer/ReplicatedEnc.h"

#include "Core/Memory.h"

namespace
{
// The low 8 bits of truncate(value x 255 + 0.5).
uint8_t UnitByte(float value) { return static_cast<uint8_t>(static_cast<int32_t>(value * 255.0f + 0.5f) & 0xFF); }
}  // namespace

void ReplicatedEnc::EncodeAnimState(const ReplicatedAnim& anim, uint8_t out[2])
{
    BR_ASSERT((anim.ResID & FLAG_LOOPED) == 0 || anim.ResID == 0xFF);
    out[0] = static_cast<uint8_t>((anim.Looped ? FLAG_LOOPED : 0) | (anim.ResID & 0x7F));
    out[1] = UnitByte(anim.Time);
}

void ReplicatedEnc::EncodeAnim(const ReplicatedAnim& anim, float progress, uint8_t out[3])
{
    EncodeAnimState(anim, out);
    out[2] = UnitByte(progress);
}
