// The walking configurations: component configuration records that give a
// character its walking behaviour. OstrakWalkerConfig carries the speeds and
// makes the movement component (OstrakNewMovementCompoment.h);
// OstrakWalkerMiscConfig carries the movement sound names and three walking
// rules, answered by a small component when the movement component asks;
// OstrakWalkingConfig, their base, makes a component that moves nothing, so
// that data naming it still loads. Records belong to templates and archetypes
// and outlive the components made from them. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

// OSTRAK_EVENT_GET_WALKER_MISC_CONFIG: what the misc component answers. The
// asker builds it with these defaults (a character without the misc
// component walks by them).
struct WalkerMiscInfo
{
    NameString RunSoundId{"Run"};
    NameString WalkSoundId{"Walk"};
    NameString FallSoundId{"Fall"};
    uint8_t IgnoreDoors = 0;
    uint8_t OneAtATime = 1;
    uint32_t AddIgnoreMask = 0;
};

class OstrakWalkingConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakWalkingConfig)
public:
    OstrakWalkingConfig() = default;
    ~OstrakWalkingConfig() override = default;

    const char* GetClassName() const override { return "OstrakWalkingConfig"; }
    // An OstrakWalkingComponent.
    OstrakComponent* CreateComponent() override;
};

// Speeds in units per second. Class version 2 ("MinMoraleLevelToDisableRun"
// since 2). Member order differs from the order of the data keys.
class OstrakWalkerConfig : public OstrakWalkingConfig
{
    RTTI_DECLARE_CLASS(OstrakWalkerConfig)
public:
    OstrakWalkerConfig() = default;
    ~OstrakWalkerConfig() override = default;

    const char* GetClassName() const override { return "OstrakWalkerConfig"; }
    // An OstrakNewMovementComponent reading this record.
    OstrakComponent* CreateComponent() override;

    float RunSpeed = 6.5f;
    float SlowWalkSpeed = 1.2f;
    float WalkSpeed = 2.0f;
    float SpecialMovementMultiplier = 1.0f;
    float StairsWalkMultiplier = 1.0f;
    float StairsRunMultiplier = 1.0f;
    // A "Morale" level at or above it refuses running; the default never does.
    int32_t MinMoraleLevelToDisableRun = 2147483647;
};

class OstrakWalkerMiscConfig : public OstrakWalkingConfig
{
    RTTI_DECLARE_CLASS(OstrakWalkerMiscConfig)
public:
    OstrakWalkerMiscConfig() = default;
    ~OstrakWalkerMiscConfig() override = default;

    const char* GetClassName() const override { return "OstrakWalkerMiscConfig"; }
    // An OstrakWalkerMiscComponent.
    OstrakComponent* CreateComponent() override;

    NameString WalkSoundId{"Walk"};
    NameString RunSoundId{"Run"};
    NameString FallSoundId{"Fall"};
    // Doors are walked through without stopping or operating them.
    bool IgnoreDoors = false;
    // Exclusive links take one character at a time.
    bool OneAtATime = true;
    // Edge mask bits added to the ignore mask of every go-to.
    uint32_t AddIgnoreMask = 0;
};

// Answers OSTRAK_EVENT_GET_WALKER_MISC_CONFIG from its record; nothing else.
class OstrakWalkerMiscComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakWalkerMiscComponent)
public:
    explicit OstrakWalkerMiscComponent(OstrakWalkerMiscConfig* config = nullptr);
    ~OstrakWalkerMiscComponent() override = default;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
};

// The base configuration's component: listens to OSTRAK_EVENT_ONAFTERINIT
// (raises its activation count) and OSTRAK_EVENT_REFRESHCELLRESERVATION
// (accepted, nothing); never moves the character.
class OstrakWalkingComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakWalkingComponent)
public:
    explicit OstrakWalkingComponent(OstrakWalkingConfig* config = nullptr);
    ~OstrakWalkingComponent() override = default;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
};
