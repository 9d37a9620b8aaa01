// AnimationParams: how an animation is started on a mesh entity (flags, the
// caller's id, blend times, progress override, speed, start time, targeting
// mode, callback object, weight factor and the chained entries of
// ANIMFLAG_CHAIN). A running animation keeps its own copy. Scripts see it as
// the class "AnimationParams".
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"

class AnimationCallbackObject;
class AnimationSoundSyncObject;

enum : uint32_t
{
    ANIMFLAG_LOOP = 0x1,
    ANIMFLAG_AUTOFINISH = 0x2,
    ANIMFLAG_IGNORESAMEINDEX = 0x4,
    ANIMFLAG_IGNORESAME = 0x8,
    ANIMFLAG_GAMETIME = 0x0,
    ANIMFLAG_GAMEPLAYTIME = 0x10,
    ANIMFLAG_SYSTEMTIME = 0x20,
    ANIMFLAG_SMOOTHGAMEPLAYTIME = 0x40,
    ANIMFLAG_SMOOTHGAMETIME = 0x80,
    ANIMFLAG_CLOCKMASK = 0xF0,
    ANIMFLAG_PROCCALLBACKS = 0x100,
    ANIMFLAG_LOOPTIME = 0x200,
    ANIMFLAG_QUIET = 0x400,
    ANIMFLAG_POSITIONDRIVE = 0x800,
    ANIMFLAG_ROTATIONDRIVE = 0x1000,
    ANIMFLAG_BACKWARDS = 0x2000,
    ANIMFLAG_SOUNDS = 0x4000,
    ANIMFLAG_SOUNDS2D = 0x8000,
    ANIMFLAG_DESIREDSPEED = 0x10000,
    ANIMFLAG_SYNCSTART = 0x20000,
    ANIMFLAG_CHAIN = 0x40000,
    ANIMFLAG_IGNORESAMEGROUP = 0x80000,
    ANIMFLAG_STARTAFTERATTACK = 0x100000,
    ANIMFLAG_OVERLAYMARK = 0x200000,
};

struct NamedAnimationParams;

struct AnimationParams
{
    typedef void DynArrayClassElementTag;

    // A record with the defaults below (the script's "Instance").
    static AnimationParams* Instance() { return new AnimationParams(); }
    // Every field back to its default except DesiredMovementSpeed, SyncMask
    // and NestedParams; the callback and sync objects are dropped.
    void LoadDefaults();
    // Scripts see the id as unsigned: -1 (the animation's own index) reads
    // 4294967295.
    uint32_t GetId() const { return static_cast<uint32_t>(Id); }
    void SetId(uint32_t id) { Id = static_cast<int32_t>(id); }
    // The held objects (null when none or destroyed); setting replaces the
    // weak reference.
    AnimationSoundSyncObject* GetSyncObject() const;
    void SetSyncObject(AnimationSoundSyncObject* object);
    AnimationCallbackObject* GetCallbackObject() const;
    void SetCallbackObject(AnimationCallbackObject* object);

    AnimationParams();
    AnimationParams(const AnimationParams& other);
    AnimationParams& operator=(const AnimationParams& other);
    ~AnimationParams();

    uint32_t Flags = ANIMFLAG_SOUNDS;
    int32_t Id = -1;
    int32_t AnimationIndex = -1;
    int32_t GroupMask = 0;
    float AttackTime = 0.3f;
    float AutoFinishTime = 0.3f;
    float OverrideProgress = -1.0f;
    float SpeedMultiplier = 1.0f;
    float DesiredMovementSpeed = 0.0f;
    float StartTimeOffset = 0.0f;
    float StartProgress = 0.0f;
    int32_t SyncMask = 0;
    int32_t TargetingModeIndex = -1;
    SafePointer<AnimationCallbackObject> CallbackObject;
    // Sound events fired by the animation's progress.
    SafePointer<AnimationSoundSyncObject> SyncObject;
    float WeightFactor = 1.0f;
    // Deep-copied with the record.
    DynArray<NamedAnimationParams>* NestedParams = nullptr;  // owned, null when empty
    int32_t NestedIndex = 0;

    // The record a start operation uses when it is given none.
    static const AnimationParams& GetDefault();
};

struct NamedAnimationParams
{
    typedef void DynArrayClassElementTag;

    NameString AnimationName;
    AnimationParams Params;
};
