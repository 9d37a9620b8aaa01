/*
 * Plays one sound entry repeatedly from a placed entity, with a random pause between plays. Start,
 * either from OnInit or called directly, schedules a callback; the callback plays the entry and
 * schedules the next one, until Stop clears Started and deletes the pending callback. The template
 * supplies the entry name, and the container supplies the timing and whether the entry loops.
 */
#include "Engine/Sound/AmbientSoundEntity.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"

namespace
{
[[maybe_unused]] const bool AmbientSoundTemplateTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_AMBIENTSOUND, ENTITY_COMPOUND, "AmbientSoundTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(AmbientSoundTemplate, CompoundTemplate, "Ambient sound: one sound entry played in place")

void AmbientSoundTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Sound entry", &AmbientSoundTemplate::SoundEntry, 0, nullptr,
                             "Name of the sound entry to play");
}

AmbientSoundTemplate::AmbientSoundTemplate() { Type = ENTITY_AMBIENTSOUND; }

Entity* AmbientSoundTemplate::CreateEntity() { return new AmbientSoundEntity(); }

void AmbientSoundTemplate::LoadDependencies()
{
    if (!SoundEntry.IsEmpty())
        gSoundEntriesContainer.LoadEntrySounds(SoundEntry.GetText(), nullptr);
    CompoundTemplate::LoadDependencies();
}

// Made by its template, not by name.
RTTI_IMPLEMENT_BUILDER(AmbientSoundEntity, CompoundEntity::BuildPropertyManager(), "CompoundEntity",
                       "A placed ambient sound",
                       (manager->CreateFunction = &RTTIRegistration::Create<AmbientSoundEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<AmbientSoundEntity>))
RTTIPropertyManager* AmbientSoundEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void AmbientSoundEntity::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("ActiveAtStart", &AmbientSoundEntity::ActiveAtStart, 0, nullptr,
                       "Starts playing when the scene initialises it");
}

AmbientSoundEntity::~AmbientSoundEntity() = default;

// Returns an empty string instead of null when the template is absent, of another type or has no
// entry, so callers can pass the result on unchecked.
const char* AmbientSoundEntity::GetEntryName() const
{
    EntityTemplate* t = GetTemplate();
    if (!t || !TemplateRegister::GetInstance().IsA(t->GetType(), ENTITY_AMBIENTSOUND))
        return "";
    const NameString& name = static_cast<AmbientSoundTemplate*>(t)->SoundEntry;
    return name.IsEmpty() ? "" : name.GetText();
}

bool AmbientSoundEntity::DrawPause(const char* entryName, float& pause)
{
    float delay = 0.0f, variation = 0.0f;
    if (!gSoundEntriesContainer.GetSoundEntryRandomTimeValues(entryName, delay, variation))
        return false;
    pause = delay + variation * gRandomSeed.CongruentialRandom();
    return true;
}

void AmbientSoundEntity::PlayEntry()
{
    gSoundEntriesContainer.PlaySoundEntry(GetEntryName(), this, 1, &ActiveSoundTags, 0, nullptr, 0.0f, 1.0f);
}

// With afterPlay false even a looped entry gets a callback, which is how its first play comes
// about after a silent start. If DrawPause finds no times, nothing is scheduled.
void AmbientSoundEntity::ScheduleNext(bool afterPlay)
{
    const char* name = GetEntryName();
    // A loop plays until it is stopped.
    if (afterPlay && gSoundEntriesContainer.IsSoundEntryLooped(name))
        return;
    float pause = 0.0f;
    if (DrawPause(name, pause))
    {
        ScheduleEntityCallback(this, CALLBACK_REPEAT, 0, pause);
        GameConsole::Print(0, 0, "Ambient sound %s: %s %s, again in %.2f s", GetNameText(), name,
                           afterPlay ? "played" : "started", pause);
    }
}

void AmbientSoundEntity::OnInit()
{
    CompoundEntity::OnInit();
    // Starts without playing, so the first sound comes only after a drawn pause.
    if (ActiveAtStart)
        Start(false);
}

void AmbientSoundEntity::OnScheduledCallback(int callbackId)
{
    if (callbackId != CALLBACK_REPEAT)
    {
        CompoundEntity::OnScheduledCallback(callbackId);
        return;
    }
    // A callback that still arrives after Stop must neither play nor schedule another.
    if (!Started)
        return;
    PlayEntry();
    ScheduleNext(true);
}

void AmbientSoundEntity::Start(bool playNow)
{
    // A second Start is ignored; otherwise two chains of callbacks would run side by side.
    if (Started)
        return;
    Started = true;
    if (playNow)
        PlayEntry();
    ScheduleNext(playNow);
}

void AmbientSoundEntity::Stop()
{
    if (!Started)
        return;
    Started = false;
    // Removes the pending repeat, so a later Start begins with a single chain; sounds already
    // playing are then stopped with STOP_FADE.
    EntityScriptCalls::DeleteCallbacks(this, CALLBACK_REPEAT);
    StopAllSounds(STOP_FADE);
}
