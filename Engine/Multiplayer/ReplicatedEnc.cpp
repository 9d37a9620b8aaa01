/*
 * Quantises positions, scales and animation states into small fixed-size records and turns them
 * back into floats. Position calls without a box fetch the world box from gEntityManager and
 * forward to the overloads that take one. A position record holds only fractions of its box, so
 * encoder and decoder must use the same box. Out-of-range positions still produce a record,
 * clamped to the box, after an error is printed.
 */
#include "Engine/Multiplayer/ReplicatedEnc.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/EntityManager.h"

namespace
{
// The low 8 bits of truncate(value x 255 + 0.5).
uint8_t UnitByte(float value) { return static_cast<uint8_t>(static_cast<int32_t>(value * 255.0f + 0.5f) & 0xFF); }

// The 16-bit store of a float: its integer part as a 32-bit signed
// conversion toward zero, of which the low 16 bits are kept. Values beyond
// the int32 range (far outside any world box) saturate instead of being
// undefined.
uint16_t Q16(float f)
{
    int32_t i;
    // Written as a negated test so that NaN also takes this branch; the low 16 bits of INT32_MIN
    // are 0.
    if (!(f > -2147483648.0f))
        i = INT32_MIN;
    else if (!(f < 2147483648.0f))
        i = INT32_MAX;
    else
        i = static_cast<int32_t>(f);
    return static_cast<uint16_t>(static_cast<uint32_t>(i) & 0xFFFF);
}

// A point outside the box lands on the nearer face (0 or 65535): wrapping
// the low 16 bits would put it on the far side of the world.
uint16_t EncodeAxis(float v, float lo, float hi)
{
    // Maps lo to 0 and hi to 65535; the added 0.5 makes the later truncation round to nearest. In
    // a box from -100 to 100, 50 gives 49151.75, is stored as 49151 and decodes to about 49.999.
    const float u = (v - lo) * 65535.0f / (hi - lo) + 0.5f;
    // The negated test also catches NaN, such as the 0/0 of a point lying on a box of zero width.
    if (!(u >= 0.0f))
        return 0;  // below the box, or a degenerate box
    // Q16 only sees values from 0 up to but not including 65535 here, so its 16-bit cut never
    // wraps.
    return u >= 65535.0f ? uint16_t(65535) : Q16(u);
}
float DecodeAxis(uint16_t u, float lo, float hi) { return lo + (hi - lo) * float(u) / 65535.0f; }
// Both faces count as inside; NaN fails both comparisons and so counts as outside.
bool Outside(float v, float lo, float hi) { return !(v >= lo && v <= hi); }

const BoundingBox4& WorldBox() { return gEntityManager.GetWorldBox(); }
}  // namespace

ReplicatedPosXZ ReplicatedEnc::EncodePosXZ(const Vector& pos) { return EncodePosXZ(pos, WorldBox()); }

ReplicatedPosXZ ReplicatedEnc::EncodePosXZ(const Vector& pos, const BoundingBox4& box)
{
    if (Outside(pos.x, box.Min.x, box.Max.x) || Outside(pos.z, box.Min.z, box.Max.z))
    {
        GameConsole::PrintError(7, "Vector posXZ out of bounds: %f %f", double(pos.x), double(pos.z));
        box.Log(0, 7);
    }
    ReplicatedPosXZ rec;
    rec.x = EncodeAxis(pos.x, box.Min.x, box.Max.x);
    rec.z = EncodeAxis(pos.z, box.Min.z, box.Max.z);
    return rec;
}

ReplicatedPosY ReplicatedEnc::EncodePosY(float y) { return EncodePosY(y, WorldBox()); }

ReplicatedPosY ReplicatedEnc::EncodePosY(float y, const BoundingBox4& box)
{
    if (Outside(y, box.Min.y, box.Max.y))
        GameConsole::PrintError(7, "Vector posY out of bounds: %f", double(y));
    ReplicatedPosY rec;
    rec.y = EncodeAxis(y, box.Min.y, box.Max.y);
    return rec;
}

ReplicatedPosXYZ ReplicatedEnc::EncodePosXYZ(const Vector& pos) { return EncodePosXYZ(pos, WorldBox()); }

ReplicatedPosXYZ ReplicatedEnc::EncodePosXYZ(const Vector& pos, const BoundingBox4& box)
{
    if (Outside(pos.x, box.Min.x, box.Max.x) || Outside(pos.y, box.Min.y, box.Max.y) ||
        Outside(pos.z, box.Min.z, box.Max.z))
        GameConsole::PrintError(7, "Vector posXYZ out of bounds: %f %f %f", double(pos.x), double(pos.y),
                                double(pos.z));
    // The record stores its axes in the order x, z, y, unlike Vector, which matters to code that
    // handles its raw bytes.
    ReplicatedPosXYZ rec;
    rec.x = EncodeAxis(pos.x, box.Min.x, box.Max.x);
    rec.z = EncodeAxis(pos.z, box.Min.z, box.Max.z);
    rec.y = EncodeAxis(pos.y, box.Min.y, box.Max.y);
    return rec;
}

Vector ReplicatedEnc::DecodePosXZ(const ReplicatedPosXZ& rec) { return DecodePosXZ(rec, WorldBox()); }

Vector ReplicatedEnc::DecodePosXZ(const ReplicatedPosXZ& rec, const BoundingBox4& box)
{
    // The y of 0 is a placeholder: the height travels in a separate ReplicatedPosY and has to be
    // filled in by the caller.
    return Vector(DecodeAxis(rec.x, box.Min.x, box.Max.x), 0.0f, DecodeAxis(rec.z, box.Min.z, box.Max.z), 1.0f);
}

float ReplicatedEnc::DecodePosY(const ReplicatedPosY& rec) { return DecodePosY(rec, WorldBox()); }

float ReplicatedEnc::DecodePosY(const ReplicatedPosY& rec, const BoundingBox4& box)
{
    return DecodeAxis(rec.y, box.Min.y, box.Max.y);
}

Vector ReplicatedEnc::DecodePosXYZ(const ReplicatedPosXYZ& rec) { return DecodePosXYZ(rec, WorldBox()); }

Vector ReplicatedEnc::DecodePosXYZ(const ReplicatedPosXYZ& rec, const BoundingBox4& box)
{
    return Vector(DecodeAxis(rec.x, box.Min.x, box.Max.x), DecodeAxis(rec.y, box.Min.y, box.Max.y),
                  DecodeAxis(rec.z, box.Min.z, box.Max.z), 1.0f);
}

ReplicatedScale ReplicatedEnc::EncodeScale(const Vector& scale)
{
    // Only the upper limit is reported; negative components become 0 without a message.
    if (scale.x > MAX_SCALE || scale.y > MAX_SCALE || scale.z > MAX_SCALE)
        GameConsole::PrintError(7, "Scale vec out of bounds: %f %f %f", double(scale.x), double(scale.y),
                                double(scale.z));
    auto axis = [](float c) {
        c = c > MAX_SCALE ? MAX_SCALE : (c >= 0.0f ? c : 0.0f);  // NaN lands on 0
        // A scale of 1 gives 328.175, is stored as 328 and decodes to about 1.001, so even a unit
        // scale does not come back exactly. The maximum gives 65535.5, which truncates to 65535
        // and still fits.
        return Q16(c * 65535.0f / MAX_SCALE + 0.5f);
    };
    ReplicatedScale rec;
    rec.x = axis(scale.x);
    rec.y = axis(scale.y);
    rec.z = axis(scale.z);
    return rec;
}

Vector ReplicatedEnc::DecodeScale(const ReplicatedScale& rec)
{
    // The product is formed in 32 bits, at most 13107000, which a float holds exactly. The 200
    // repeats MAX_SCALE and must change together with it.
    auto axis = [](uint16_t u) { return float(uint32_t(u) * 200u) / 65535.0f; };
    return Vector(axis(rec.x), axis(rec.y), axis(rec.z), 1.0f);
}

void ReplicatedEnc::EncodeAnimState(const ReplicatedAnim& anim, uint8_t out[2])
{
    // Bit 7 of the id byte belongs to the loop flag, so an index may not use it; 0xFF is let
    // through as the mark for no animation.
    BR_ASSERT((anim.ResID & FLAG_LOOPED) == 0 || anim.ResID == 0xFF);
    // Index 5 looped becomes 0x85. No animation (0xFF) is cut to 0x7F, which is why 126 is the
    // highest usable index.
    out[0] = static_cast<uint8_t>((anim.Looped ? FLAG_LOOPED : 0) | (anim.ResID & 0x7F));
    // Time is kept in steps of 1/255: 0.5 is stored as 128 and read back as about 0.502.
    out[1] = UnitByte(anim.Time);
}

ReplicatedAnim ReplicatedEnc::DecodeAnimState(const uint8_t in[2])
{
    ReplicatedAnim anim;
    anim.Looped = (in[0] & FLAG_LOOPED) != 0;
    // Widens the 7-bit mark for no animation back to 0xFF; the loop flag is read independently of
    // it.
    anim.ResID = (in[0] & 0x7F) == 0x7F ? 0xFF : static_cast<uint8_t>(in[0] & 0x7F);
    anim.Time = float(in[1]) / 255.0f;
    return anim;
}

void ReplicatedEnc::EncodeAnim(const ReplicatedAnim& anim, float progress, uint8_t out[3])
{
    // The state fills the first two bytes, so DecodeAnimState can also read the start of a
    // three-byte record.
    EncodeAnimState(anim, out);
    out[2] = UnitByte(progress);
}

ReplicatedAnim ReplicatedEnc::DecodeAnim(const uint8_t in[3], float& progress)
{
    progress = float(in[2]) / 255.0f;
    return DecodeAnimState(in);
}
