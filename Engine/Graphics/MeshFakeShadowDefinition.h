// How a mesh casts the mobile fake shadow: where its body and two head parts
// lie in the fake-shadow texture, how they scale and shift, the body's pivot
// and how far each part's shadow may move. One per mesh template.
#pragma once

#include <cstdint>

#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

struct MeshFakeShadowDefinition
{
    RTTI_DECLARE_RECORD(MeshFakeShadowDefinition)

    Vector BodyMapping = Vector(0, 0, 0, 0);
    Vector BodyScaleOffset = Vector(1, 1, 0, 0);
    float BodyPivotY = 2.0f;
    float BodyMaxShadowOffset = 10.0f;
    Vector HeadAMapping = Vector(0, 0, 0, 0);
    Vector HeadBMapping = Vector(0, 0, 0, 0);
    Vector HeadAScaleOffset = Vector(1, 1, 0, 0);
    Vector HeadBScaleOffset = Vector(1, 1, 0, 0);
    // Working values of the fake shadow, not data.
    Vector WorkA = Vector(0, 0, 0, 0);
    Vector WorkB = Vector(0, 0, 0, 0);
    float HeadAMaxShadowOffset = 10.0f;
    float HeadBMaxShadowOffset = 10.0f;
    int32_t WorkIndices[2] = {-1, -1};
    bool Enabled = false;
    uint8_t WorkFlag = 0;
};
