// WalkingPathQuery: the scene's link checks handed to the shelter pathfinder
// (Ostrak::FindPath, GetPathCost). Its users (the movement component, the
// behaviour-tree tasks, the touch-input controller) fill the fields; the
// pathfinder asks IsLinkAllowed once per link and search and multiplies
// every link's cost by GetLinkCostFactor. Both read the running scene
// (gOstrakScene) for rooms, records and entities; without a scene only the
// class cost multipliers apply. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Shelter/OstrakShelterPathfinder.h"

class WalkingPathQuery : public OstrakPathQuery
{
public:
    // Empty names and list, flags false, null entities, multipliers 1.
    WalkingPathQuery() = default;
    WalkingPathQuery(const WalkingPathQuery&) = default;
    WalkingPathQuery& operator=(const WalkingPathQuery&) = default;

    // Known ground, script evaluators (planning), ignored node tags,
    // climbing (a "Climbable" item below, never a "Kid") and danger rooms.
    bool IsLinkAllowed(const OstrakWalkingEdge& edge, const OstrakWalkingNode& from,
                       const OstrakWalkingNode& to) override;
    // Avoided rooms and nodes, the class's cost multiplier, then doors by
    // their state or the node's special type.
    float GetLinkCostFactor(const OstrakWalkingEdge& edge, const OstrakWalkingNode& from,
                            const OstrakWalkingNode& to) override;

    // Appends a tag to IgnoreWalkingNodeEntityTags.
    void AddName(const NameString& name) { IgnoreWalkingNodeEntityTags.Add(name); }

    // Rooms holding an item with this tag cost AvoidEntityCostMult times more.
    NameString AvoidEntityTag;
    float AvoidEntityCostMult = 1.0f;
    // Nodes on which an item with this tag stands cost this much more.
    NameString AvoidWalkingNodeEntityTag;
    float AvoidWalkingNodeCostMult = 1.0f;
    // Links into rooms neither discovered nor lit are refused.
    bool KnownGroundOnly = false;
    // Nodes on which an item with one of these tags stands are refused.
    DynArray<NameString> IgnoreWalkingNodeEntityTags;
    // Ask the links' script evaluators (planning) on the Mover's behalf.
    bool CheckEvaluators = false;
    // Set by searches that must not ask the evaluators again.
    bool SkipEvaluators = false;
    // A dweller near whom stairs, ladders, edges and holes are refused
    // within DangerDistance; not owned.
    Entity* DangerReference = nullptr;
    float DangerDistance = 0.0f;
    SafePointer<Entity> Mover;
};

// The query with every option empty, for callers that have no mover
// (the touch-input controller). Lives for the whole run of the program.
extern WalkingPathQuery gOstrakDefaultPathQuery;
