// Small records that data files embed in lists of other classes: the walk
// links and disable points a room template adds to the shelter's walking
// graph, and the recovery modifiers the dweller controller keeps.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

enum : uint32_t
{
    // Walking-graph link mask bit: only dwellers may use the link.
    OSTRAK_WALKGRAPHLINK_ONLYDWELLER = 1,
};

// A link of the walking graph between two points of a room. Type indexes
// the main parameters' walk-link connector table; as text it is the
// connector's name.
class OstrakRoomWalkLink : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakRoomWalkLink)
public:
    Vector LinkFrom{0.0f, 0.0f, 0.0f, 0.0f};
    Vector LinkTo{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t Mask = 0;
    uint32_t Type = 0;
    NameString ForwardEvaluationScript;
    NameString BackwardEvaluationScript;
    bool Mandatory = false;
};

// A point of a room at which walking-graph nodes are disabled.
class OstrakRoomDisablePoint : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakRoomDisablePoint)
public:
    Vector DisablePoint{0.0f, 0.0f, 0.0f, 0.0f};
};

// A recovery modifier of one character parameter.
class OstrakApplyRecoveryInfo : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakApplyRecoveryInfo)
public:
    NameString ParameterName;
    float Modifier = 0.0f;
};
