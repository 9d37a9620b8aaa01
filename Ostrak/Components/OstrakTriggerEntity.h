// The game's trigger volume. The engine trigger decides who is inside; this
// one turns its enter, leave and clear reports into effects on the game
// entity that entered (or on a fixed receiver named by the trigger): counters
// in the receiver's AI blackboard that its behaviour tree reads (an enter
// pulse and a leave pulse that last until the next scene tick, and a stay
// count while inside), entity tags, animation tags on the receiver's mesh,
// the music director's "exterior"/"ambientalt" tags for the shelter's own
// dwellers, and optionally the character's enter-trigger hook.
//
// OstrakTriggerTemplate (entity type 774, a kind of the engine trigger) adds
// the tags shared by every trigger of a kind.
//
// The engine trigger names its reports OnEnter/OnExit; the trigger's own
// reactions are named OnReceiverEnter/OnReceiverLeave/OnReceiversCleared so
// that they do not hide the engine's list operations.
//
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"

class OstrakGameEntity;

enum : uint32_t
{
    OSTRAK_ENTITY_TRIGGER = 774,
};

class OstrakTriggerTemplate : public TriggerTemplate
{
    RTTI_DECLARE_CLASS(OstrakTriggerTemplate)
public:
    OstrakTriggerTemplate();

    const char* GetClassName() const override { return "OstrakTriggerTemplate"; }
    const char* GetEntityClassName() const override { return "OstrakTriggerEntity"; }
    Entity* CreateEntity() override;

    // Put on the receiver's mesh while inside; "exterior" and "ambientalt"
    // (any case) also set the music director's ambience for dwellers.
    DynArray<NameString> AnimationTags;
    // Entity tags of the receiver while inside.
    DynArray<NameString> Tags;
};

class OstrakTriggerEntity : public TriggerEntity
{
    RTTI_DECLARE_CLASS(OstrakTriggerEntity)
public:
    enum VisitState : uint32_t
    {
        VISIT_ENTERED = 0,  // since the last scene tick
        VISIT_INSIDE = 1,
        VISIT_LEFT = 2,  // since the last scene tick
    };
    struct Visitor
    {
        uint32_t State = VISIT_ENTERED;
        SafePointer<OstrakGameEntity> Receiver;
    };

    // Attaches the delegate that forwards the engine's reports.
    OstrakTriggerEntity();
    // Forgets the visitors without touching their blackboards or tags.
    ~OstrakTriggerEntity() override;

    void OnReceiverEnter(Entity* entity);
    void OnReceiverLeave(Entity* entity);
    void OnReceiversCleared();
    // Once per scene tick: ends the enter and leave pulses.
    void UpdateMessages();
    // At level start: "HelvinDLC" triggers advance their effect children 20 s.
    void PrewarmEffects();
    // Whether the trigger's own Tags hold the name.
    bool HasTag(const NameString& tag) const;

    OstrakTriggerTemplate* GetOstrakTemplate() const;
    const DynArray<Visitor>& GetVisitors() const { return Visitors; }

    bool EventOnEnter = false;
    NameString OnEnterMessage;
    NameString OnLeaveMessage;
    NameString OnStayMessage;
    NameString OverrideReceiverName;
    DynArray<NameString> AnimationTags;
    DynArray<NameString> Tags;

private:
    // The override receiver when it names a game entity, else the entity.
    OstrakGameEntity* ResolveReceiver(OstrakGameEntity* entity) const;
    // +1 or -1 on the receiver's counter; an empty name is left alone.
    static void Bump(OstrakGameEntity* receiver, const NameString& message, int32_t delta);
    void ApplyTags(OstrakGameEntity* receiver, bool add) const;
    void ApplyMusicTags(Entity* entity, bool add) const;
    void ApplyAnimationTags(OstrakGameEntity* receiver, bool add) const;

    DynArray<Visitor> Visitors;
};
