// OstrakSoundEntry: a gameplay noise that the scene keeps while it lasts: a
// sound played at a position or on a character, with the range within which
// the characters' hearing perceives it, an optional lifetime and, on a
// scavenging night, a ring that shows the noise to the player, renewed at
// the entry's repeat interval.
//
// Characters and scripts start noises through the scene
// (OstrakScene::StartSound, with a record of the sound parameters); the
// scene owns those entries, ticks them every step and deletes them when
// their lifetime is over or when OstrakScene::FinishSound ends them. The
// owning character keeps a second, non-owning list of its entries. An entry
// made by a script's constructor is in no list, is never ticked and belongs
// to Lua. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;
class OstrakGameEntity;

// OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER: the noise's parameters name
// in, the character's multiplier of its range out (preset 1).
struct OstrakGameplaySoundRangeQuery
{
    NameString ParamsName;
    float Multiplier = 1.0f;
};

class OstrakSoundEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSoundEntry)
public:
    OstrakSoundEntry() = default;
    // Releases the tag and the owner reference only: a playing sound plays on.
    ~OstrakSoundEntry() override = default;
    OstrakSoundEntry(const OstrakSoundEntry&) = delete;
    OstrakSoundEntry& operator=(const OstrakSoundEntry&) = delete;

    // Forgets the entry's script object (scripts still holding it read a
    // null entry), then deletes the entry.
    virtual void DeleteEntityAndLuaObject();
    virtual const char* GetLuaClassName() const { return "OstrakSoundEntry"; }
    // An entry that a script made and Lua owned is collected: deleted unless
    // the running scene lists it (the scene deletes it then).
    static void CollectLuaObject(OstrakSoundEntry* entry);

    // One step of dt seconds: renews the ring when its timer runs out (a
    // noticed noise shows one in its first step); true once the lifetime is
    // over (never for a negative Duration).
    bool Tick(float dt);
    // OstrakScene::FinishSound of the running scene on this entry; nothing
    // without a scene.
    void Finish();
    // Whether the entry ends by itself (Duration 0 or more).
    bool IsTemporary() const { return Duration >= 0.0f; }

    float Range = 0.0f;
    Vector Position{0.0f, 0.0f, 0.0f, 0.0f};
    SafePointer<OstrakGameEntity> Owner;
    // Seconds until the ring is renewed.
    float RepeatTimer = 0.0f;
    float RepeatInterval = 0.0f;
    // Lifetime in seconds; negative: until finished.
    float Duration = -1.0f;
    float Elapsed = 0.0f;
    // For the listeners.
    NameString Tag;
    // The noise is shown to the player.
    bool Noticed = false;
    // The playing sound's instance id; 0 for none.
    uint32_t SoundHandle = 0;

    // Whether the game is on a scavenging night (the delegate's scavenge
    // test); tests replace it.
    static bool (*IsScavengingNight)();
    static bool DefaultIsScavengingNight();
    // Creates the ring entity from the template of that name at the
    // position, in game, without parent; null when there is none. Tests
    // replace it.
    static Entity* (*CreateRingEntity)(const NameString& templateName, const Vector& position);
    static Entity* DefaultCreateRingEntity(const NameString& templateName, const Vector& position);

private:
    // The ring from the graphics configuration's template for the owner's
    // side, scaled by Range and drawn after the full-screen effects; a
    // template that makes no effect entity leaves nothing behind.
    void ShowRing();
};
