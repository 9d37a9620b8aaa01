// The records of the shelter pathfinder (Ostrak::FindPath and its helpers in
// OstrakShelterPathfinder.cpp): the points of a found path, the search's
// result entries and the path query interface callers hand in to filter and
// price links. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Vector.h"

struct OstrakWalkingEdge;
struct OstrakWalkingNode;

// One point of a path; the caller owns the array. A point written by the
// pathfinder has Flags 0; the movement component uses its bits.
struct OstrakPathPoint
{
    Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t NodeIndex = -1;
    // Class of the link by which the point is reached.
    int32_t LinkType = 0;
    uint32_t LinkIndex = 0xFFFFFFFFu;
    // Path length from this point to the last point.
    float RemainingDistance = 0.0f;
    int32_t EdgeRecordIndex = -1;
    uint8_t Mandatory = 0;
    uint32_t Flags = 0;

    // The state of a removed or newly reserved point.
    void Reset() { *this = OstrakPathPoint(); }
};

// One node of a search's result: the link by which it was reached (the
// start's entry has no link).
struct OstrakSearchEntry
{
    int32_t Node = -1;
    uint32_t LinkIndex = 0xFFFFFFFFu;
    uint32_t LinkClass = 0;
    int32_t EdgeRecordIndex = -1;
    uint8_t Mandatory = 0;
};

// What a caller may hand to a search to filter and price links. A search
// asks IsLinkAllowed at most once per link index and remembers the answer
// for the whole search; GetLinkCostFactor multiplies the link's cost.
class OstrakPathQuery
{
public:
    virtual ~OstrakPathQuery() = default;
    virtual bool IsLinkAllowed(const OstrakWalkingEdge& edge, const OstrakWalkingNode& from,
                               const OstrakWalkingNode& to) = 0;
    virtual float GetLinkCostFactor(const OstrakWalkingEdge& edge, const OstrakWalkingNode& from,
                                    const OstrakWalkingNode& to) = 0;
};

// Distance of a node the search never reached; FindPath's cost after an
// unreached goal.
constexpr float OSTRAK_PATH_UNREACHED = 1000000.0f;
