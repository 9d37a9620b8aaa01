/*
 * Keeps one record per receiver that is inside, or that left since the last scene tick, and turns
 * the engine trigger's reports into blackboard counts, tags and ambience. A delegate made in the
 * constructor passes enter, leave and clear reports to the trigger, which finds the receiver,
 * moves its record between states and then applies or withdraws the effects. UpdateMessages has to
 * run once per scene tick, since it ends the pulses that entering and leaving raise and drops
 * finished records. The counter changes are paired through the record's state, so a new state or
 * an early exit must keep each +1 matched by a -1.
 */
#include "Ostrak/Components/OstrakTriggerEntity.h"

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"

namespace
{
bool RegisterTemplateType()
{
    TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_TRIGGER, ENTITY_TRIGGER, "OstrakTriggerTemplate");
    return true;
}
// Nothing reads the value: initialising it runs the registration during static initialisation, so
// the type is known before the game looks up templates.
[[maybe_unused]] const bool TriggerTemplateTypeRegistered = RegisterTemplateType();

const char* const SourcePath = "Ostrak/OstrakTriggerEntity";

// Null gives false. The type test also guards the static_casts to OstrakGameEntity made by the
// callers.
bool IsGameEntity(const Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY);
}

// The music director's name for an ambience animation tag ("EXTERIOR"
// counts as "exterior"), or null for any other tag.
const char* MusicTagFor(const NameString& tag)
{
    static const NameString exterior("exterior");
    static const NameString ambientAlt("ambientalt");
    if (tag.EqualsNoCase(exterior))
        return "exterior";
    if (tag.EqualsNoCase(ambientAlt))
        return "ambientalt";
    return nullptr;
}

// Holds a plain pointer back to the trigger that creates it, so it must not be called once that
// trigger is gone.
class TriggerDelegate : public EntityGameplayDelegate
{
public:
    explicit TriggerDelegate(OstrakTriggerEntity* trigger) : Trigger(trigger) {}
    void OnTriggerEntered(Entity* entity) override { Trigger->OnReceiverEnter(entity); }
    void OnTriggerExited(Entity* entity) override { Trigger->OnReceiverLeave(entity); }
    void OnTriggerCleared() override { Trigger->OnReceiversCleared(); }

private:
    OstrakTriggerEntity* Trigger;
};
}  // namespace

// ---------------------------------------------------------------------------
// Template

RTTI_IMPLEMENT_CLASS(OstrakTriggerTemplate, TriggerTemplate, "Trigger that messages and tags the characters inside")

void OstrakTriggerTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTriggerTemplate C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AnimationTags", &C::AnimationTags, 0, nullptr, "Mesh animation tags of the receiver while inside");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0, nullptr,
                                                                       "Entity tags of the receiver while inside");
}

// GetOstrakTemplate recognises the template by this type before it casts; with another type the
// shared tags would not be found.
OstrakTriggerTemplate::OstrakTriggerTemplate() { Type = OSTRAK_ENTITY_TRIGGER; }

Entity* OstrakTriggerTemplate::CreateEntity() { return new OstrakTriggerEntity(); }

// ---------------------------------------------------------------------------
// Entity

// Made by its template, not by name.
RTTI_IMPLEMENT_BUILDER(OstrakTriggerEntity, TriggerEntity::BuildPropertyManager(), "TriggerEntity",
                       "Messages and tags the characters inside",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakTriggerEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTriggerEntity>))
RTTIPropertyManager* OstrakTriggerEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void OstrakTriggerEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTriggerEntity C;
    m->AddBoolProperty("EventOnEnter", &C::EventOnEnter, 0, nullptr,
                       "Also call the entering character's enter-trigger hook");
    m->AddNameStringProperty("OnEnterMessage", &C::OnEnterMessage, 0, nullptr,
                             "Blackboard counter raised from entry until the next scene tick");
    m->AddNameStringProperty("OnLeaveMessage", &C::OnLeaveMessage, 0, nullptr,
                             "Blackboard counter raised from exit until the next scene tick");
    m->AddNameStringProperty("OnStayMessage", &C::OnStayMessage, 0, nullptr,
                             "Blackboard counter raised while inside");
    m->AddNameStringProperty("OverrideReceiverName", &C::OverrideReceiverName, 0, nullptr,
                             "Entity that receives every effect instead of the one that entered");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("AnimationTags", &C::AnimationTags, 0,
                                                                       nullptr, "Further mesh animation tags");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0, nullptr,
                                                                       "Further entity tags");
}

OstrakTriggerEntity::OstrakTriggerEntity()
{
    SetTypeId(OSTRAK_ENTITY_TRIGGER);
    SetGameplayDelegate(new TriggerDelegate(this), true);
}

OstrakTriggerEntity::~OstrakTriggerEntity() { Visitors.Reset(); }

// Null when the trigger has no template or one of another kind. Callers then go on with the
// trigger's own lists alone.
OstrakTriggerTemplate* OstrakTriggerEntity::GetOstrakTemplate() const
{
    EntityTemplate* t = GetTemplate();
    return t && TemplateRegister::GetInstance().IsA(t->Type, OSTRAK_ENTITY_TRIGGER)
               ? static_cast<OstrakTriggerTemplate*>(t)
               : nullptr;
}

bool OstrakTriggerEntity::HasTag(const NameString& tag) const
{
    for (const NameString& own : Tags)
        if (own == tag)
            return true;
    return false;
}

OstrakGameEntity* OstrakTriggerEntity::ResolveReceiver(OstrakGameEntity* entity) const
{
    if (!OverrideReceiverName.IsEmpty())
    {
        // The name is looked up on every call, so the named entity may appear after the trigger.
        // Records are matched by the result, so enter and leave pair up only while both resolve to
        // the same entity.
        Entity* named = gEntityManager.FindEntityByName(OverrideReceiverName.GetTextSafe());
        if (IsGameEntity(named))
            return static_cast<OstrakGameEntity*>(named);
    }
    return entity;
}

void OstrakTriggerEntity::Bump(OstrakGameEntity* receiver, const NameString& message, int32_t delta)
{
    if (!receiver || message.IsEmpty())
        return;
    AIBlackboard& blackboard = receiver->GetBlackboard();
    // A counter not yet set reads as 0. Adding instead of assigning lets several triggers share a
    // message: a receiver inside two triggers with the same stay message counts 2, and leaving one
    // brings it to 1.
    blackboard.SetInt(message, blackboard.GetInt(message, 0) + delta);
}

void OstrakTriggerEntity::ApplyTags(OstrakGameEntity* receiver, bool add) const
{
    const OstrakTriggerTemplate* shared = GetOstrakTemplate();
    for (int pass = 0; pass < 2; ++pass)
    {
        // Pass 0 takes the trigger's own tags, pass 1 those of the template. Adding and removing
        // walk the same lists, so a tag named in both is added twice and removed twice.
        const DynArray<NameString>* list = pass == 0 ? &Tags : (shared ? &shared->Tags : nullptr);
        if (!list)
            continue;
        for (const NameString& tag : *list)
            add ? receiver->AddTag(tag) : receiver->RemoveTag(tag);
    }
}

void OstrakTriggerEntity::ApplyMusicTags(Entity* entity, bool add) const
{
    // Only the shelter's own people change the mood; a guest walking out to
    // the yard does not.
    const OstrakTriggerTemplate* shared = GetOstrakTemplate();
    // Only the template's animation tags set the ambience; the trigger's own AnimationTags are not
    // looked at. Both callers have checked that the entity is a game entity, which the cast below
    // relies on.
    if (!shared || !(entity->GetGroup() & OSTRAK_GROUP_DWELLER))
        return;
    if (static_cast<OstrakGameEntity*>(entity)->HasTag("Guest"))
        return;
    // The director gets the fixed spelling and not the tag as written, so "EXTERIOR" adds
    // "exterior" and the later removal names the same tag.
    for (const NameString& tag : shared->AnimationTags)
        if (const char* music = MusicTagFor(tag))
            add ? gOstrakMusicDirector.AddTag(NameString(music)) : gOstrakMusicDirector.RemoveTag(NameString(music));
}

void OstrakTriggerEntity::ApplyAnimationTags(OstrakGameEntity* receiver, bool add) const
{
    // Without a mesh there is nothing to tag; the counters and entity tags are applied regardless,
    // as they are handled apart from this.
    MeshEntity* mesh = receiver->GetCollidableChild();
    if (!mesh)
        return;
    const OstrakTriggerTemplate* shared = GetOstrakTemplate();
    for (int pass = 0; pass < 2; ++pass)
    {
        const DynArray<NameString>* list = pass == 0 ? &AnimationTags : (shared ? &shared->AnimationTags : nullptr);
        if (!list)
            continue;
        for (const NameString& tag : *list)
            add ? mesh->AddAnimationTag(tag) : mesh->RemoveAnimationTag(tag);
    }
}

void OstrakTriggerEntity::OnReceiverEnter(Entity* entity)
{
    if (IsGameEntity(entity))
    {
        OstrakGameEntity* receiver = ResolveReceiver(static_cast<OstrakGameEntity*>(entity));
        bool matched = false;
        // A record may still be here from a visit that ended since the last tick. It is reused, so
        // that a quick return does not leave two records for one receiver.
        for (Visitor& visitor : Visitors)
        {
            if (visitor.Receiver.Get() != receiver)
                continue;
            matched = true;
            if (visitor.State == VISIT_LEFT)
                Bump(receiver, OnLeaveMessage, -1);  // back before the tick: no leave pulse
            else
                AssertionCheck(false, "false", SourcePath, __LINE__);
            visitor.State = VISIT_ENTERED;
        }
        if (!matched)
        {
            // A new record starts as VISIT_ENTERED, which makes the next UpdateMessages take back
            // the enter pulse raised below.
            Visitor visitor;
            visitor.Receiver = receiver;
            Visitors.Add(visitor);
        }
        Bump(receiver, OnEnterMessage, 1);
        Bump(receiver, OnStayMessage, 1);
        ApplyTags(receiver, true);
        // Judged by the entity that walked in and not by the override receiver, since the ambience
        // depends on who is there.
        ApplyMusicTags(entity, true);
        ApplyAnimationTags(receiver, true);
    }
    if (!EventOnEnter)
        return;
    // Reached for entities of other kinds too: the hook goes to the nearest game entity up the
    // parent chain, starting with the entity itself. An override receiver plays no part here.
    for (Entity* e = entity; e; e = e->GetParent())
        if (IsGameEntity(e))
        {
            static_cast<OstrakGameEntity*>(e)->OnEnterTrigger(this);
            break;
        }
}

void OstrakTriggerEntity::OnReceiverLeave(Entity* entity)
{
    if (!IsGameEntity(entity))
        return;
    OstrakGameEntity* receiver = ResolveReceiver(static_cast<OstrakGameEntity*>(entity));
    for (Visitor& visitor : Visitors)
    {
        if (visitor.Receiver.Get() != receiver)
            continue;
        // What must be taken back depends on whether a tick has passed. Entering and leaving
        // between two ticks gives enter 1 - 1 = 0, stay 1 - 1 = 0 and leave 1; after a tick the
        // enter pulse is already gone, so only the stay count drops.
        switch (visitor.State)
        {
        case VISIT_ENTERED:
            Bump(receiver, OnEnterMessage, -1);
            Bump(receiver, OnStayMessage, -1);
            break;
        case VISIT_INSIDE:
            Bump(receiver, OnStayMessage, -1);
            break;
        default:
            AssertionCheck(false, "false", SourcePath, __LINE__);
            break;
        }
        Bump(receiver, OnLeaveMessage, 1);
        // The record is kept for the coming tick, which needs it to end the leave pulse.
        visitor.State = VISIT_LEFT;
    }
    ApplyTags(receiver, false);
    ApplyMusicTags(entity, false);
    ApplyAnimationTags(receiver, false);
}

void OstrakTriggerEntity::OnReceiversCleared()
{
    // Leaving changes the records' states, not their number; the receivers
    // are taken first so each is visited once.
    DynArray<SafePointer<OstrakGameEntity>> receivers;
    for (const Visitor& visitor : Visitors)
        receivers.Add(visitor.Receiver);
    // A receiver that no longer exists is passed over; UpdateMessages removes its record.
    for (const SafePointer<OstrakGameEntity>& receiver : receivers)
        if (OstrakGameEntity* alive = receiver.Get())
            OnReceiverLeave(alive);
}

void OstrakTriggerEntity::UpdateMessages()
{
    int i = 0;
    // The index moves on only when a record is kept. After a removal the same slot holds another
    // record, or the end has been reached, so advancing there would skip one. The reference into
    // the array is not used after Remove.
    while (i < Visitors.Size())
    {
        Visitor& visitor = Visitors[i];
        OstrakGameEntity* record = visitor.Receiver.Get();
        OstrakGameEntity* receiver = record ? ResolveReceiver(record) : nullptr;
        // A receiver that is gone cannot come back: its record would stay forever.
        if (visitor.State == VISIT_LEFT || !record)
        {
            // For a vanished receiver the pointer is null and Bump does nothing, so only the
            // record goes.
            Bump(receiver, OnLeaveMessage, -1);
            Visitors.Remove(i);
            continue;
        }
        if (visitor.State == VISIT_ENTERED)
        {
            // Only the pulse ends: a receiver that stays goes from enter 1, stay 1 to enter 0,
            // stay 1, and keeps that stay count until it leaves.
            Bump(receiver, OnEnterMessage, -1);
            visitor.State = VISIT_INSIDE;
        }
        ++i;
    }
}

void OstrakTriggerEntity::PrewarmEffects()
{
    // Looks at the trigger's own Tags only; the same tag on the template does not count.
    if (!HasTag(NameString("HelvinDLC")))
        return;
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        if (child && TemplateRegister::GetInstance().IsA(child->GetTypeId(), ENTITY_SFX))
            static_cast<SFXEntity*>(child)->AdvanceTime(20.0f);
    }
}
