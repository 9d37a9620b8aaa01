// OstrakSensorComponent: a character's senses. In every logic step it works
// out what the character sees (entities near its eye, inside its sight cone
// and not behind a wall) and hears (the scene's noises within their range),
// and keeps the results in the character's AI blackboard: "SightTargets",
// "HearingTargets" and the last known positions of "RememberedEnemies".
// It tells its own entity when a target comes into or goes out of sight,
// registers itself as an observer of the targets it truly sees, puts a HUD
// marker over every seen entity and heard noise, and answers range queries.
//
// Sight is worked in the x-z plane of the shelter (x across, z up); a
// target's vision points run along its z extent. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Vector.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakGameEntity;
class OstrakHudScreen;
class OstrakSoundEntry;
class UIElement;

class OstrakSensorConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakSensorConfig)
public:
    const char* GetClassName() const override { return "OstrakSensorConfig"; }
    OstrakComponent* CreateComponent() override;

    // Radius of the sight query around the eye, and the same while climbing.
    float SightRange = 20.0f;
    float SightRangeOnLadder = 20.0f;
    // Applied to every noise's own hearing range.
    float HearingMult = 1.0f;
    // Seconds a target that left sight, or a noise no longer heard, is kept.
    float SightRememberTime = 3.0f;
    // Sees all around: no cone and no front test.
    bool OmnidirectionalSight = false;
    // Full opening of the sight cone in degrees; negative: no cone.
    float SightAngle = -1.0f;
    // The cone's apex lies this far behind the eye, against the facing.
    float SightBackOffset = 1.0f;
    // The visible part of a target must span more than SightAngle times
    // this (degrees).
    float FractureOfSightAngleToSee = 0.0f;
};

// An entity seen in the current sight update.
struct OstrakSightCandidate
{
    OstrakGameEntity* Target = nullptr;  // not owned; valid during the update
    // Bit k: vision point k was visible; all bits for contact or a single
    // centre test.
    uint32_t VisiblePoints = 0;
    Vector Eye{0.0f, 0.0f, 0.0f, 1.0f};
};

class OstrakSensorComponent : public OstrakComponent
{
public:
    // The most vision points a target is sampled at (one bit each).
    static const int MAX_VISION_POINTS = 32;

    explicit OstrakSensorComponent(OstrakSensorConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakSensorComponent"; }
    // Drops the sight targets (as OSTRAK_EVENT_DIE does), then leaves the host.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    bool IsItemTracking() const { return ItemTracking; }

    // The main parameter "VisionPointsCount" held to 0..MAX_VISION_POINTS.
    static int GetVisionPointCount();
    // Where vision point i of n lies between a box's top (0) and bottom (1)
    // in z: 0.05 to 0.95 evenly for n >= 2, 0.05 for n = 1.
    static float GetVisionPointFraction(int index, int count);
    // Whether a unit x-z direction lies inside the cone around the axis:
    // |axis . direction| >= cos(angle / 2).
    static bool IsInsideCone(const Vector& axis, const Vector& direction, float angleDegrees);

    // The HUD that holds the indicator templates ("SightIndicator",
    // "HearingIndicator"); the in-game state's HUD, none elsewhere. Tests
    // replace it.
    static OstrakHudScreen* (*GetHud)();
    static OstrakHudScreen* DefaultGetHud();

private:
    OstrakGameEntity* GetEntity() const;
    void Update(OstrakGameEntity* self);
    void UpdateSight(OstrakGameEntity* self);
    void UpdateHearing(OstrakGameEntity* self);
    // Fills the shared candidate list from the entities near the eye.
    void GatherCandidates(OstrakGameEntity* self, const Vector& eye, const Vector& direction);
    // Every sight record dropped without events: observer registrations
    // and indicators go with them.
    void DropSightTargets(OstrakGameEntity* self);
    void EnableItemTracking(OstrakGameEntity* self, bool enable);
    void AnswerIsInRange(OstrakGameEntity* self, void* data);
    void AnswerCanBeInRange(void* data);
    void DrawSightRange(OstrakGameEntity* self);
    // The cone axis: the facing, or while climbing toward the attack target
    // along x. Sets omnidirectional while climbing without one.
    Vector ConeAxis(OstrakGameEntity* self, const Vector& facing, bool& climbing, bool& omnidirectional);

    OstrakSensorConfig* SensorConfig = nullptr;
    bool ItemTracking = false;
    // The cone axis of the last update, kept while climbing with the attack
    // target straight above or below.
    Vector LastAxis{0.0f, 0.0f, 0.0f, 0.0f};
    bool HasLastAxis = false;
};
