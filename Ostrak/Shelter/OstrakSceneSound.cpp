/*
 * Runs the scene's gameplay noises from start to end. StartSound builds an entry from a parameter
 * record, lists it in SoundEntries and with its owner, and starts the audio; TickSoundEntries then
 * advances it until its lifetime is over. Expiry, FinishSound and DeleteSoundEntries unlink a
 * listed entry from both lists before DeleteEntityAndLuaObject frees it, and of the three
 * FinishSound alone stops the audio. Scripts can run inside several of these calls and end owners
 * or entries, so pointers are tested or looked up again afterwards.
 */
#include "Ostrak/Shelter/OstrakSceneSound.h"

#include <cfloat>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Shelter/OstrakScene.h"

// Made by the scene (or a script), never loaded: no properties, but the
// class factory knows it by name.
RTTIPropertyManager* OstrakSoundEntry::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakSoundEntry, (void)0, "RTTIPropertiesBase", "A running gameplay noise of the scene",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSoundEntry>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSoundEntry>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSoundEntry>))

void OstrakSoundEntry::RegisterProperties(RTTIPropertyManager*) {}

bool (*OstrakSoundEntry::IsScavengingNight)() = &OstrakSoundEntry::DefaultIsScavengingNight;
Entity* (*OstrakSoundEntry::CreateRingEntity)(const NameString&, const Vector&) =
    &OstrakSoundEntry::DefaultCreateRingEntity;

bool OstrakSoundEntry::DefaultIsScavengingNight() { return gOstrakGameDelegate.IsScavenge(); }

Entity* OstrakSoundEntry::DefaultCreateRingEntity(const NameString& templateName, const Vector& position)
{
    // No template named: no ring (and no console line every renewal).
    if (templateName.IsEmpty())
        return nullptr;
    Matrix placement = Matrix::ONE;
    placement.LoadTranslation(position);
    return gEntityManager.CreateEntityInGame(templateName.GetText(), nullptr, placement, 0);
}

void OstrakSoundEntry::DeleteEntityAndLuaObject()
{
    // Released while the pointer is still valid, so before the delete; with Lua closed this step
    // is skipped.
    if (gLua.IsOpen())
        gLua.ReleaseObject(this);
    delete this;
}

void OstrakSoundEntry::CollectLuaObject(OstrakSoundEntry* entry)
{
    if (!entry)
        return;
    // A listed entry is left alone, since SoundEntries still points to it and would tick freed
    // memory. Without a scene there is no list to search and the entry is deleted.
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetSoundEntryCount(); ++i)
            if (gOstrakScene->GetSoundEntry(i) == entry)
                return;
    delete entry;
}

bool OstrakSoundEntry::Tick(float dt)
{
    RepeatTimer -= dt;
    // The timer restarts from the full interval and drops the overshoot, with at most one ring a
    // step. With an interval of 0.5 and steps of 0.2 it runs 0.3, 0.1, -0.1, so the ring is
    // renewed at every third step.
    if (RepeatTimer <= 0.0f)
    {
        // Without a repeat interval the ring is made once.
        RepeatTimer = RepeatInterval > 0.0f ? RepeatInterval : FLT_MAX;
        if (Noticed)
        {
            // The ring's own scripts might end this very noise.
            SafePointer<OstrakSoundEntry> alive(this);
            ShowRing();
            // The entry is gone, so no member may be read any more. False makes the caller move on
            // without touching it.
            if (!alive.Get())
                return false;
        }
    }
    if (Duration < 0.0f)
        return false;
    Elapsed += dt;
    // A Duration of 0 is over in the first step, but only after the ring above had its turn.
    return Duration <= Elapsed;
}

void OstrakSoundEntry::ShowRing()
{
    // A noise whose owner is missing or already destroyed gets the ordinary template, not the
    // enemies' one.
    OstrakGameEntity* owner = Owner.Get();
    const bool enemy = owner && owner->IsInGroups(OSTRAK_GROUP_ENEMY);
    const NameString& templateName = enemy ? gOstrakGraphicsConfig.EnemySoundVisualizationTemplateName
                                           : gOstrakGraphicsConfig.SoundVisualizationTemplateName;
    Entity* ring = CreateRingEntity(templateName, Position);
    if (!ring)
        return;
    if (!ring->IsSFX())
    {
        gEntityManager.DestroyEntity(ring);
        return;
    }
    ring->SetLocalScale(Vector(Range, Range, Range, Range));
    ring->RaiseFlags(ENTITYFLAG_POSTFSE, false);
    // Numbered: a long walk renews its ring at one place.
    static uint32_t made = 0;
    GameConsole::Print(1, 2, "Noise ring %u: effect entity %u, %s at (%.2f, %.2f, %.2f), range %.1f", ++made,
                       ring->GetReusableId(), templateName.GetText(), Position.x, Position.y, Position.z, Range);
}

void OstrakSoundEntry::Finish()
{
    if (gOstrakScene)
        gOstrakScene->FinishSound(this);
}

// ---------------------------------------------------------------------------
// The scene's side

OstrakSoundEntry* OstrakScene::StartSound(const Vector& position, OstrakGameEntity* owner,
                                          const NameString& paramsName, const NameString& soundName)
{
    // An unknown parameters name starts nothing, neither entry nor audio, and the caller gets
    // null.
    const OstrakSoundParamsEntry* found = gOstrakSoundParams.FindEntry(paramsName);
    if (!found)
        return nullptr;
    // A copy: the owner's answers below may run scripts.
    const OstrakSoundParamsEntry params = *found;

    OstrakSoundEntry* entry = new OstrakSoundEntry();
    entry->Range = params.Range;
    if (owner)
    {
        OstrakGameplaySoundRangeQuery query;
        query.ParamsName = paramsName;
        SafePointer<OstrakGameEntity> alive(owner);
        owner->GetHost().SendEvent(OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER, &query, true);
        // An owner that does not answer leaves the preset 1 and so the record's range; an answer
        // of 0.5 turns a range of 10 into 5.
        entry->Range = query.Multiplier * entry->Range;
        // The owner may be destroyed while it answers. The noise then goes on as one without an
        // owner: in no character's list, at the position as passed.
        if (!alive.Get())
            owner = nullptr;
    }
    // With an owner, w tells whether the caller gave a position: (3, 4, 0, 1) is used as it is,
    // while a w of 0 asks the owner. Without an owner there is nobody to ask, whatever w holds.
    if (owner)
        entry->Position = position.w != 0.0f ? position : owner->GetSoundPosition();
    else
        entry->Position = position;
    entry->Owner = owner;
    entry->Duration = params.Duration;
    entry->Tag = params.Tag;
    if (OstrakSoundEntry::IsScavengingNight())
        entry->Noticed = (owner && params.Visible && owner->IsInGroups(OSTRAK_GROUP_DWELLER)) ||
                         (owner && params.VisibleFromEnemy && owner->IsInGroups(OSTRAK_GROUP_ENEMY)) ||
                         params.VisibleFromEverybody;
    // Zero lets the very first Tick run the timer out and show the ring.
    entry->RepeatTimer = 0.0f;
    entry->RepeatInterval = params.SFXRepeatTime;
    if (owner)
        owner->AddSoundEntry(entry);

    // The caller's sound name wins over the record's. If both are empty the noise is silent and
    // SoundHandle stays 0, but the entry is still listed and ticked.
    const NameString& sound = soundName.IsEmpty() ? params.SoundTableEntryName : soundName;
    if (!sound.IsEmpty())
        entry->SoundHandle =
            gSoundEntriesContainer.PlaySoundEntry(sound.GetText(), owner, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
    SoundEntries.Add(entry);
    return entry;
}

void OstrakScene::FinishSound(OstrakSoundEntry* entry)
{
    if (!entry)
        return;
    gSoundEngine.StopSound(entry->SoundHandle, 0, 0.0f);
    if (OstrakGameEntity* owner = entry->Owner.Get())
        owner->RemoveSoundEntry(entry);
    bool owned = false;
    // Walks backwards so that a removal does not shift entries still to be compared.
    for (int i = SoundEntries.Size() - 1; i >= 0; --i)
        if (SoundEntries[i] == entry)
        {
            SoundEntries.Remove(i);
            owned = true;
        }
    // An entry a script made is Lua's: its collector frees it.
    if (owned)
        entry->DeleteEntityAndLuaObject();
}

void OstrakScene::TickSoundEntries(float dt)
{
    // The last entry fills an expired one's slot and is ticked in its turn;
    // the size is read afresh since a ring's scripts may start or end noises.
    int i = 0;
    while (i < SoundEntries.Size())
    {
        OstrakSoundEntry* entry = SoundEntries[i];
        if (!entry->Tick(dt))
        {
            ++i;
            continue;
        }
        // The entry may have been moved or finished meanwhile: find it again.
        int index = i < SoundEntries.Size() && SoundEntries[i] == entry ? i : SoundEntries.Find(entry);
        if (index < 0)
            continue;
        if (OstrakGameEntity* owner = entry->Owner.Get())
            owner->RemoveSoundEntry(entry);
        // With A, B, C, D listed and B expired, D is copied over B and the last slot dropped,
        // leaving A, D, C. The index stays, so D is ticked next.
        SoundEntries[index] = SoundEntries[SoundEntries.Size() - 1];
        SoundEntries.Remove(SoundEntries.Size() - 1);
        // Its sound plays on.
        entry->DeleteEntityAndLuaObject();
    }
}

void OstrakScene::DeleteSoundEntries()
{
    while (!SoundEntries.IsEmpty())
    {
        OstrakSoundEntry* entry = SoundEntries[SoundEntries.Size() - 1];
        // Taken off the list before it is freed, so the list never holds a deleted entry, and the
        // loop ends when nothing is left.
        SoundEntries.Remove(SoundEntries.Size() - 1);
        if (OstrakGameEntity* owner = entry->Owner.Get())
            owner->RemoveSoundEntry(entry);
        entry->DeleteEntityAndLuaObject();
    }
}
