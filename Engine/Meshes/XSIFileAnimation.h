// XSIFileAnimation: the curves of one skeletal animation file: per curve a
// bone name and its rotation, position and scale key counts; the packed keys
// of all curves (four signed 16-bit values each); and the three boxes that
// map the keys back to quaternions, positions, scales and times.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/Vector.h"

class TemplateBinaryReader;

// Magic number at the start of every animation file.
constexpr uint32_t ANIMATION_FILE_MAGIC = 0xA3B9550F;

struct AnimationCurveRecord
{
    NameString Name;
    uint16_t RotationKeyCount = 0;
    uint16_t PositionKeyCount = 0;
    uint16_t ScaleKeyCount = 0;
    uint32_t FirstKey = 0;  // index of the curve's first key in the key buffer
};

struct AnimationKey
{
    int16_t x, y, z, t;
};

struct AnimationBounds
{
    Vector Min = Vector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    Vector Max = Vector(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
};

// Negative values times 2^-15, the others times 1/32767, per component.
Vector DecodeSnorm16Vector(const int16_t* values);

class XSIFileAnimation
{
public:
    XSIFileAnimation() = default;
    ~XSIFileAnimation();
    XSIFileAnimation(const XSIFileAnimation&) = delete;
    XSIFileAnimation& operator=(const XSIFileAnimation&) = delete;

    // The data part of a file of `version` (from the curve count on) into
    // empty buffers. False, buffers freed, when the counts do not fit the
    // bytes, the key count is not the sum of the curves' counts or the data
    // ends early.
    bool Read(TemplateBinaryReader& reader, uint32_t version);
    void Free();

    uint32_t CurveCount = 0;
    AnimationCurveRecord* CurveBuffer = nullptr;
    uint32_t KeyCount = 0;
    AnimationKey* KeyBuffer = nullptr;
    AnimationBounds RotationBounds;
    AnimationBounds PositionBounds;
    AnimationBounds ScaleBounds;
    uint32_t Extra1 = 0;
    uint32_t Extra2 = 0;
};
