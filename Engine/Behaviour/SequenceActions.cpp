/*
 * Implements the built-in action kinds as short hooks called by a running sequence. One-shot kinds
 * do their work in OnStart: they start or stop a sequence by name, or change a semaphore. Wait
 * kinds keep the empty OnStart and answer OnUpdate from a semaphore's present state, so a raise in
 * one track can release a wait in another. Local semaphores belong to the sequence passed in,
 * global ones to gSequenceSystem, which lets separate sequences signal one another.
 */
#include "Engine/Behaviour/SequenceActions.h"

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"

namespace
{
// The start actions ask the game's delegate first; it may start the
// sequence its own way.
void StartByName(const NameString& name, bool gameplayTime)
{
    // True means the delegate has dealt with the request, so the system must not be asked as well.
    // With no delegate, or on false, the request goes on to the system.
    if (GameDelegate* gameDelegate = gGame.GetDelegate())
        if (gameDelegate->OnStartSequenceRequest(name.GetText(), gameplayTime))
            return;
    gSequenceSystem.StartSequence(name.GetText(), gameplayTime);
}

// The wait kinds: a skip passes a skippable wait; otherwise the condition
// alone ends it, never its Time.
int Wait(bool skippable, bool skipping, bool condition)
{
    // With skippable false, a skip and a false condition still give running; with skippable true
    // the same call gives finished.
    if (skippable && skipping)
        return SequenceAction::UPDATE_FINISHED;
    return condition ? SequenceAction::UPDATE_FINISHED : SequenceAction::UPDATE_RUNNING;
}
}  // namespace

// ---------------------------------------------------------------------------
// The base. The kinds register in this file's order, the base first.

RTTI_IMPLEMENT_CLASS(SequenceAction, RTTIPropertiesBase, nullptr)

void SequenceAction::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SequenceAction C;
    // The quoted names are the keys by which data reaches these fields, and they can differ from
    // the members: "Time" fills Duration. Renaming one breaks the data that uses it.
    m->AddFloatProperty("Time", &C::Duration, 0, nullptr, nullptr);
    m->AddFloatProperty("Minimal start time", &C::MinimalStartTime, 0, nullptr, nullptr);
    m->AddFloatProperty("EditorHelperTime", &C::EditorHelperTime, 0, nullptr, nullptr);
    m->AddNameStringProperty("Designer comment", &C::DesignerComment, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsigned>("Editor flags", &C::EditorFlags, 0, nullptr, nullptr);
}

const char* SequenceAction::GetActionClassName() const
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    // The manager comes from a virtual call, so a base pointer yields the derived kind's name.
    // Returning an empty string instead of null keeps the %s in Log valid.
    return manager && manager->ClassName ? manager->ClassName : "";
}

void SequenceAction::SaveState(FileWriter& writer, const Time& now)
{
    // Stores the time since the start, not the start itself, so that the state can be loaded
    // against a clock with another reading.
    const float elapsed = (now - StartTime).ToSeconds();
    writer.Write(&elapsed, sizeof(elapsed));
}

void SequenceAction::LoadState(FileReader& reader, const Time& now)
{
    float elapsed = 0.0f;
    if (!reader.Read(&elapsed, sizeof(elapsed)))
        return;
    // Puts the start back from the present: 2.5 saved seconds give a start 2.5 * TicksPerSecond
    // ticks before now, so the action resumes where it was. The product is taken in double because
    // a float's 24 significant bits would round large tick counts. After a failed read StartTime
    // keeps its value.
    StartTime = Time(now.Ticks - static_cast<int64_t>(static_cast<double>(elapsed) * Timer::TicksPerSecond));
}

void SequenceAction::Log(uint8_t severity, uint8_t channel, int index)
{
    GameConsole::Print(severity, channel, "\t\t\t\t\t\t%d.) Action: %s, skippable: %s", index, GetActionClassName(),
                       IsSkippable() ? "true" : "false");
}

void SequenceAction::OnStart(Sequence*, bool) {}
void SequenceAction::OnFinish(Sequence*, bool) {}
void SequenceAction::OnStop(Sequence*) {}
// Leaves the end to the action's Time; the wait kinds override this to end by their condition
// instead.
int SequenceAction::OnUpdate(Sequence*, bool, float, float) { return UPDATE_DONE_WHEN_DUE; }

// ---------------------------------------------------------------------------

RTTI_IMPLEMENT_CLASS(SequenceActionStartSequence, SequenceAction, nullptr)

void SequenceActionStartSequence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SequenceActionStartSequence C;
    m->AddNameStringProperty("Sequence", &C::SequenceName, 0, nullptr, nullptr);
    m->AddBoolProperty("GameplayTime", &C::GameplayTime, 0, nullptr, nullptr);
}

void SequenceActionStartSequence::OnStart(Sequence*, bool) { StartByName(SequenceName, GameplayTime); }

// Registers the name property once for the kinds derived from it, which is why several of them
// have an empty RegisterProperties.
RTTI_IMPLEMENT_CLASS(SequenceActionSemaphore, SequenceAction, nullptr)

void SequenceActionSemaphore::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Semaphore", &SequenceActionSemaphore::Semaphore, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_CLASS(SequenceActionRaiseSemaphore, SequenceActionSemaphore, nullptr)

void SequenceActionRaiseSemaphore::RegisterProperties(RTTIPropertyManager*) {}

// Ignores the skipping flag, so a skipped raise still takes effect and waits on that name can end.
void SequenceActionRaiseSemaphore::OnStart(Sequence* sequence, bool) { sequence->RaiseSemaphore(Semaphore); }

RTTI_IMPLEMENT_CLASS(SequenceActionClearSemaphore, SequenceActionSemaphore, nullptr)

void SequenceActionClearSemaphore::RegisterProperties(RTTIPropertyManager*) {}

void SequenceActionClearSemaphore::OnStart(Sequence* sequence, bool) { sequence->ClearSemaphore(Semaphore); }

RTTI_IMPLEMENT_CLASS(SequenceActionWaitForSemaphore, SequenceActionSemaphore, nullptr)

void SequenceActionWaitForSemaphore::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Skippable", &SequenceActionWaitForSemaphore::Skippable, 0, nullptr, nullptr);
}

int SequenceActionWaitForSemaphore::OnUpdate(Sequence* sequence, bool skipping, float, float)
{
    // Only reads the semaphore and leaves it raised: a later wait on the same name passes at once
    // unless something clears it in between.
    return Wait(Skippable, skipping, sequence->IsSemaphoreRaised(Semaphore));
}

RTTI_IMPLEMENT_CLASS(SequenceActionWaitForGlobalSemaphore, SequenceActionSemaphore, nullptr)

void SequenceActionWaitForGlobalSemaphore::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Skippable", &SequenceActionWaitForGlobalSemaphore::Skippable, 0, nullptr, nullptr);
}

int SequenceActionWaitForGlobalSemaphore::OnUpdate(Sequence*, bool skipping, float, float)
{
    return Wait(Skippable, skipping, gSequenceSystem.IsGlobalSemaphoreRaised(Semaphore));
}

RTTI_IMPLEMENT_CLASS(SequenceActionIncreaseGlobalCountingSemaphore, SequenceActionSemaphore, nullptr)

void SequenceActionIncreaseGlobalCountingSemaphore::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Value", &SequenceActionIncreaseGlobalCountingSemaphore::Value, 0, nullptr, nullptr);
}

void SequenceActionIncreaseGlobalCountingSemaphore::OnStart(Sequence*, bool)
{
    gSequenceSystem.IncreaseGlobalCountingSemaphore(Semaphore, Value);
}

RTTI_IMPLEMENT_CLASS(SequenceActionRaiseGlobalSemaphore, SequenceActionSemaphore, nullptr)

void SequenceActionRaiseGlobalSemaphore::RegisterProperties(RTTIPropertyManager*) {}

void SequenceActionRaiseGlobalSemaphore::OnStart(Sequence*, bool) { gSequenceSystem.RaiseGlobalSemaphore(Semaphore); }

RTTI_IMPLEMENT_CLASS(SequenceActionClearGlobalSemaphore, SequenceActionSemaphore, nullptr)

void SequenceActionClearGlobalSemaphore::RegisterProperties(RTTIPropertyManager*) {}

void SequenceActionClearGlobalSemaphore::OnStart(Sequence*, bool) { gSequenceSystem.ClearGlobalSemaphore(Semaphore); }

RTTI_IMPLEMENT_CLASS(SequenceActionStopSequence, SequenceAction, nullptr)

void SequenceActionStopSequence::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Sequence", &SequenceActionStopSequence::SequenceName, 0, nullptr, nullptr);
}

void SequenceActionStopSequence::OnStart(Sequence*, bool)
{
    // Its tracks stop at once; the system stops it at its next advance.
    Sequence* target = gSequenceSystem.FindSequence(SequenceName.GetText());
    // An unknown name gives null and is ignored, as is a sequence that is not active. Setting a
    // flag destroys nothing during this call, so an action may name the sequence it runs in.
    if (target && target->State == SEQSTATE_ACTIVE)
        target->StopRequested = true;
}

RTTI_IMPLEMENT_CLASS(SequenceActionConditionalSequence, SequenceAction, nullptr)

void SequenceActionConditionalSequence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SequenceActionConditionalSequence C;
    m->AddNameStringProperty("IfYes", &C::IfYes, 0, nullptr, nullptr);
    m->AddNameStringProperty("IfNo", &C::IfNo, 0, nullptr, nullptr);
    m->AddBoolProperty("GameplayTime", &C::GameplayTime, 0, nullptr, nullptr);
}

void SequenceActionConditionalSequence::OnStart(Sequence*, bool)
{
    StartByName(EvaluateCondition() ? IfYes : IfNo, GameplayTime);
}

RTTI_IMPLEMENT_CLASS(SequenceActionCheckGlobalSemaphore, SequenceActionConditionalSequence, nullptr)

void SequenceActionCheckGlobalSemaphore::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Semaphore", &SequenceActionCheckGlobalSemaphore::Semaphore, 0, nullptr, nullptr);
}

bool SequenceActionCheckGlobalSemaphore::EvaluateCondition()
{
    // Takes the state at this moment and does not wait: a raise that comes later no longer changes
    // the branch.
    return gSequenceSystem.IsGlobalSemaphoreRaised(Semaphore);
}

RTTI_IMPLEMENT_CLASS(SequenceActionWaitForGlobalCountingSemaphoreToReach, SequenceActionSemaphore, nullptr)

void SequenceActionWaitForGlobalCountingSemaphoreToReach::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SequenceActionWaitForGlobalCountingSemaphoreToReach C;
    m->AddIntProperty("Value", &C::Value, 0, nullptr, nullptr);
    m->AddBoolProperty("Skippable", &C::Skippable, 0, nullptr, nullptr);
}

int SequenceActionWaitForGlobalCountingSemaphoreToReach::OnUpdate(Sequence*, bool skipping, float, float)
{
    // Compares with at least, not equality, so a step that overshoots still ends the wait: with
    // Value 3, a count of 2 keeps it running, while 3 or 5 ends it.
    return Wait(Skippable, skipping, gSequenceSystem.GetGlobalCountingSemaphore(Semaphore) >= Value);
}
