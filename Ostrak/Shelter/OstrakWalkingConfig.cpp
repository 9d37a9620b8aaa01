/*
 * Registers the walking configurations with the property system and makes the component that
 * belongs to each. Loaded values stay in the configuration record; a component keeps a pointer to
 * its record and reads it when needed. The misc component answers its one event by copying its
 * record into a structure the asker supplies, so the movement side needs no access to the record
 * itself. The base component takes its events and does nothing that moves the character.
 */
#include "Ostrak/Shelter/OstrakWalkingConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

RTTI_IMPLEMENT_CLASS(OstrakWalkingConfig, OstrakComponentConfig, "A character's walking behaviour (base)")

void OstrakWalkingConfig::RegisterProperties(RTTIPropertyManager*) {}

// The component is handed this record rather than a copy, so the record has to outlive it.
OstrakComponent* OstrakWalkingConfig::CreateComponent() { return new OstrakWalkingComponent(this); }

RTTIPropertyManager* OstrakWalkerConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// Written out with the builder macro so that the class version can be set along with the factory
// entry and the create and destroy functions.
RTTI_IMPLEMENT_BUILDER(OstrakWalkerConfig, OstrakWalkingConfig::BuildPropertyManager(), "OstrakWalkingConfig",
                       "A character's walking and running speeds",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakWalkingConfig",
                            &RTTIRegistration::CreateForFactory<OstrakWalkerConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakWalkerConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakWalkerConfig>,
                        manager->SetClassVersion(2)))

void OstrakWalkerConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakWalkerConfig C;
    m->AddGroupProperty("Movement speed", 7, 0, "Movement speed");
    // The first string is the key in the data, tied to its member by pointer. Members can
    // therefore be reordered freely, but renaming a key cuts existing data off from its member.
    m->AddFloatProperty("Walk speed", &C::WalkSpeed, 0, nullptr, "Walking speed, units per second");
    m->AddFloatProperty("Slow walk speed", &C::SlowWalkSpeed, 0, nullptr, "Slow walking speed, units per second");
    m->AddFloatProperty("Run speed", &C::RunSpeed, 0, nullptr, "Running speed, units per second");
    m->AddFloatProperty("Special movement multiplier", &C::SpecialMovementMultiplier, 0, nullptr,
                        "Playback speed of climbing, jumping and ladder animations");
    m->AddFloatProperty("Stairs movement speed multiplier (WALK)", &C::StairsWalkMultiplier, 0, nullptr,
                        "Speed factor on stairs while walking");
    m->AddFloatProperty("Stairs movement speed multiplier (RUN)", &C::StairsRunMultiplier, 0, nullptr,
                        "Speed factor on stairs while running");
    m->AddIntProperty("MinMoraleLevelToDisableRun", &C::MinMoraleLevelToDisableRun, 0, nullptr,
                      "A morale level at or above it refuses running");
    // Applies to the property added just before it, so it must stay directly behind
    // MinMoraleLevelToDisableRun. A property added in between would take over the version mark.
    m->SetLastPropertyVersion(2);
}

// Replaces the base's idle component with the one that really moves the character.
OstrakComponent* OstrakWalkerConfig::CreateComponent() { return new OstrakNewMovementComponent(this); }

RTTI_IMPLEMENT_CLASS(OstrakWalkerMiscConfig, OstrakWalkingConfig, "A character's movement sounds and walking rules")

void OstrakWalkerMiscConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakWalkerMiscConfig C;
    m->AddNameStringProperty("Walk sound id", &C::WalkSoundId, 0, nullptr, "Sound played while walking");
    m->AddNameStringProperty("Run sound id", &C::RunSoundId, 0, nullptr, "Sound played while running");
    m->AddNameStringProperty("Fall sound id", &C::FallSoundId, 0, nullptr, "Sound of falls");
    m->AddBoolProperty("One At A Time", &C::OneAtATime, 0, nullptr,
                       "Stairs, ladders, wall edges and holes take one character at a time");
    m->AddBoolProperty("Ignore Doors", &C::IgnoreDoors, 0, nullptr, "Walk through doors without operating them");
    m->AddEnumProperty("Add Ignore Mask", &C::AddIgnoreMask, 0, nullptr,
                       "Walking-graph edge masks avoided by every go-to");
}

OstrakComponent* OstrakWalkerMiscConfig::CreateComponent() { return new OstrakWalkerMiscComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakWalkerMiscComponent, OstrakComponent, "Answers the walking rules")

void OstrakWalkerMiscComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakWalkerMiscComponent::OstrakWalkerMiscComponent(OstrakWalkerMiscConfig* config) : OstrakComponent(config)
{
    // The one event that HandleEvent answers itself.
    EventList.Add(OSTRAK_EVENT_GET_WALKER_MISC_CONFIG);
}

void OstrakWalkerMiscComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    const OstrakWalkerMiscConfig* config = static_cast<const OstrakWalkerMiscConfig*>(Config);
    // Other events, a missing answer structure and a component made without a record (the
    // constructor's default is null) all go to the base handler. The asker's structure then keeps
    // its defaults.
    if (eventId != OSTRAK_EVENT_GET_WALKER_MISC_CONFIG || !data || !config)
    {
        OstrakComponent::HandleEvent(host, eventId, data, result);
        return;
    }
    // The answer goes into data, not result. The cast is unchecked, so the sender must pass a
    // WalkerMiscInfo. All six fields are overwritten, so with this component present none of the
    // asker's defaults survive.
    WalkerMiscInfo& info = *static_cast<WalkerMiscInfo*>(data);
    info.IgnoreDoors = config->IgnoreDoors ? 1 : 0;
    info.AddIgnoreMask = config->AddIgnoreMask;
    info.WalkSoundId = config->WalkSoundId;
    info.RunSoundId = config->RunSoundId;
    info.FallSoundId = config->FallSoundId;
    info.OneAtATime = config->OneAtATime ? 1 : 0;
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakWalkingComponent, OstrakComponent, "A walking component that moves nothing")

void OstrakWalkingComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakWalkingComponent::OstrakWalkingComponent(OstrakWalkingConfig* config) : OstrakComponent(config)
{
    EventList.Add(OSTRAK_EVENT_ONAFTERINIT);
    EventList.Add(OSTRAK_EVENT_REFRESHCELLRESERVATION);
}

void OstrakWalkingComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_ONAFTERINIT:
        // Raises the component's activation count once its host has been set up.
        AddRef();
        return;
    case OSTRAK_EVENT_REFRESHCELLRESERVATION:
    // These events end here and are not passed on to the base handler.
    case OSTRAK_EVENT_ONDEATH:
        return;
    default:
        OstrakComponent::HandleEvent(host, eventId, data, result);
    }
}
