/*
 * Runs scripted sequences: loads or accepts them into a registry, starts them by name, advances
 * them pass by pass and answers script queries about them. Starting a sequence only lists it as
 * active and rewinds its tracks; Update then takes each active sequence through AdvanceSequence
 * and AdvanceTrack, where the action hooks are called. Hooks may start or stop sequences in the
 * middle of a pass, so stops, restarts and list removals follow a strict order. The registry owns
 * sequences, sequences own tracks and tracks own actions, while the active list merely points into
 * the registry. The queries walk the same tree by index and reach action parameters through the
 * reflected properties.
 */
#include "Engine/Behaviour/SequenceSystem.h"

#include <cstring>
#include <utility>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"

SequenceSystem gSequenceSystem;

namespace
{
// Must equal the class name that SequenceAction's property manager reports, ignoring case: the two
// parameter walks end at it. Without a match they would run on into the parents of SequenceAction.
const char kSequenceActionClass[] = "SequenceAction";

// Asked for anew at each use and possibly null, so callers test the result.
GameDelegate* Delegate() { return gGame.GetDelegate(); }

// Goes from the end so that a removal never moves an entry that is still to be checked.
void RemoveName(DynArray<NameString>& names, const NameString& name)
{
    for (int i = names.Size() - 1; i >= 0; --i)
        if (names[i] == name)
            names.Remove(i);
}

// Keeps each name in the list at most once. Semaphores are therefore flags, not counts: raised
// twice, one clear lowers them.
void AddNameOnce(DynArray<NameString>& names, const NameString& name)
{
    if (!names.Contains(name))
        names.Add(name);
}

// Entries left empty by the data (a null marker) are dropped as soon as an
// array is read, so no pass, dump or query ever meets one.
template <class Element>
void DropEmptyEntries(DynArray<Element*>& entries)
{
    for (int i = entries.Size() - 1; i >= 0; --i)
        if (!entries[i])
            entries.Remove(i);
}

// The registry's sequences and a sequence's tracks: owned records.
template <class Record>
class SequenceRecordArrayProperty : public RTTIPropertyDynarrayOfEmbeddedObjectPointers<Record>
{
public:
    typedef RTTIPropertyDynarrayOfEmbeddedObjectPointers<Record> Base;
    using Base::Base;

    // The byte count of the base read is returned unchanged, because dropping entries alters the
    // array and not the amount of data consumed.
    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        const uint32_t used = Base::ReadBinary(buffer, end, owner, flags);
        DropEmptyEntries(this->Array(owner));
        return used;
    }
};

// A track's actions: the polymorphic array without an XML form (actions
// never travel through XML).
class SequenceActionArrayProperty : public RTTIPropertyDynarrayOfPolyObjectPointers<SequenceAction>
{
public:
    typedef RTTIPropertyDynarrayOfPolyObjectPointers<SequenceAction> Base;
    using Base::Base;

    void WriteXML(const void*, TiXmlElement*, uint32_t) const override {}
    void ReadXML(void*, TiXmlElement*, uint32_t) const override {}

    // The same clean-up as for records. AdvanceTrack, Log and the queries use the entries of
    // Actions without a null test and depend on it.
    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        const uint32_t used = Base::ReadBinary(buffer, end, owner, flags);
        DropEmptyEntries(Array(owner));
        return used;
    }
};
}  // namespace

// ---------------------------------------------------------------------------
// SequenceTrack and Sequence: reflected records, created by their owners'
// arrays, not by name.

RTTI_IMPLEMENT_BUILDER(SequenceTrack, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<SequenceTrack>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SequenceTrack>))
RTTIPropertyManager* SequenceTrack::GetPropertyManager() const { return BuildPropertyManager(); }

// ActiveSequenceIndex is left out because it is run state: a track created by a load keeps its
// default of -1, not started.
void SequenceTrack::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SequenceTrack C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, nullptr);
    m->AddNameStringProperty("GroupName", &C::GroupName, 0, nullptr, nullptr);
    m->AddBoolProperty("InGroupFlag", &C::InGroupFlag, 0, nullptr, nullptr);
    m->AddBoolProperty("GroupLabelFlag", &C::GroupLabelFlag, 0, nullptr, nullptr);
    m->AddMemberProperty<SequenceActionArrayProperty>("Actions", &C::Actions, 0, nullptr, nullptr);
}

// The track is the sole owner of its actions, so one action must never be put in two tracks. The
// concrete kinds are freed through the virtual destructor.
SequenceTrack::~SequenceTrack()
{
    for (SequenceAction* action : Actions)
        delete action;
}

RTTI_IMPLEMENT_BUILDER(Sequence, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<Sequence>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<Sequence>))
RTTIPropertyManager* Sequence::GetPropertyManager() const { return BuildPropertyManager(); }

// Only the authored data is registered. State, the clock choice, the requests and the local
// semaphores belong to a run, so a freshly read sequence is idle.
void Sequence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef Sequence C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, nullptr);
    m->AddMemberProperty<SequenceRecordArrayProperty<SequenceTrack>>("Tracks", &C::Tracks, 0, nullptr, nullptr);
    m->AddBoolProperty("Skippable", &C::Skippable, 0, nullptr, nullptr);
    m->AddNameStringProperty("EditorPath", &C::EditorPath, 0, nullptr, nullptr);
    m->AddBoolProperty("UnusedEditorFlag", &C::UnusedEditorFlag, 0, nullptr, nullptr);
    m->AddNameStringProperty("AfterSkip", &C::AfterSkip, 0, nullptr, nullptr);
    m->AddBoolProperty("RepeatingAllowedFlag", &C::RepeatingAllowedFlag, 0, nullptr, nullptr);
}

// Each track frees its own actions in turn.
Sequence::~Sequence()
{
    for (SequenceTrack* track : Tracks)
        delete track;
}

// Local semaphores last until the next start, which clears them; stopping the sequence leaves them
// as they are.
void Sequence::RaiseSemaphore(const NameString& name) { AddNameOnce(LocalSemaphores, name); }

void Sequence::ClearSemaphore(const NameString& name) { RemoveName(LocalSemaphores, name); }

bool Sequence::IsSemaphoreRaised(const NameString& name) const { return LocalSemaphores.Contains(name); }

// ---------------------------------------------------------------------------
// SequenceSystem

RTTI_IMPLEMENT_BUILDER(SequenceSystem, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<SequenceSystem>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SequenceSystem>))
RTTIPropertyManager* SequenceSystem::GetPropertyManager() const { return BuildPropertyManager(); }

// The registry is the only reflected member, so active sequences, global semaphores and pending
// stops are not part of the serialized data.
void SequenceSystem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SequenceSystem C;
    m->AddMemberProperty<SequenceRecordArrayProperty<Sequence>>("Sequences", &C::Sequences, 0, nullptr, nullptr);
}

SequenceSystem::~SequenceSystem() { DestroySequences(); }

void SequenceSystem::DestroySequences()
{
    // The active list holds pointers into the registry and must be emptied before they dangle.
    ActiveSequences.Reset();
    for (Sequence* sequence : Sequences)
        delete sequence;
    Sequences.Reset();
}

// A binary search for the first name not less than the one asked for, then a linear scan if that
// misses. With Alpha, Bravo, Delta and "bravo": mid 1 compares equal, so hi becomes 1; mid 0 is
// less, so lo becomes 1, and entry 1 matches.
Sequence* SequenceSystem::FindSequence(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    // The registry is kept in case-insensitive name order...
    int lo = 0;
    int hi = Sequences.Size();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (RTTICompareNoCase(name, Sequences[mid]->Name.GetTextSafe()) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < Sequences.Size() && RTTICompareNoCase(name, Sequences[lo]->Name.GetTextSafe()) == 0)
        return Sequences[lo];
    // ...but scripts append spawned sequences at the end, in whatever order
    // they build them: one that the search misses is still found.
    for (Sequence* sequence : Sequences)
        if (RTTICompareNoCase(name, sequence->Name.GetTextSafe()) == 0)
            return sequence;
    return nullptr;
}

// On success the registry owns the sequence and will delete it. Appending does not keep the name
// order, which is why FindSequence has its second scan.
bool SequenceSystem::AddSequence(Sequence* sequence)
{
    if (!BR_CHECK(sequence))
        return false;
    for (Sequence* registered : Sequences)
        if (registered->Name == sequence->Name)
            return false;
    Sequences.Add(sequence);
    return true;
}

Sequence* SequenceSystem::StartSequence(const char* name, bool useGameplayTime)
{
    if (!name || !*name)
        return nullptr;
    Sequence* sequence = FindSequence(name);
    if (!sequence)
    {
        GameConsole::PrintError(4, "Sequence %s cannot be found!", name);
        return nullptr;
    }
    if (sequence->UnusedEditorFlag)
    {
        GameConsole::PrintWarning(4, "Skipping sequence %s (disabled in editor).", name);
        return nullptr;
    }
    // Track positions, local semaphores and requests are stored in the sequence itself, so it can
    // have only one run at a time.
    if (sequence->State == SEQSTATE_ACTIVE)
    {
        GameConsole::PrintError(4, "Sequence %s already started!", name);
        return nullptr;
    }
    StartSequence(sequence, useGameplayTime);
    return sequence;
}

// Expects an idle sequence; the overload taking a name has checked that. No action hook is called
// here: tracks are set to -1, and AdvanceTrack steps from there to action 0.
void SequenceSystem::StartSequence(Sequence* sequence, bool useGameplayTime)
{
    ActiveSequences.Add(sequence);
    sequence->State = SEQSTATE_ACTIVE;
    sequence->LocalSemaphores.Clear();
    sequence->UsesGameplayTime = useGameplayTime;
    // The flag is copied for the length of the run, so changing Skippable later affects only the
    // next start.
    sequence->SkippableWhenStarted = sequence->Skippable;
    for (SequenceTrack* track : sequence->Tracks)
        track->ActiveSequenceIndex = -1;
    // Told last, when the sequence is listed, active and rewound.
    if (GameDelegate* gameDelegate = Delegate())
        gameDelegate->OnSequenceStarted(sequence);
}

// Ends a run but leaves the active list alone; Update and StopAllNow take care of the entry.
void SequenceSystem::StopSequence(Sequence* sequence)
{
    if (!BR_CHECK(sequence->State == SEQSTATE_ACTIVE))
        return;
    // Set to idle before any hook is called, so a hook that starts this sequence again is not
    // refused as already started. The requests are dropped here too, or they would carry over into
    // the next run.
    sequence->State = SEQSTATE_IDLE;
    sequence->StopRequested = false;
    sequence->SkipRequested = false;
    for (SequenceTrack* track : sequence->Tracks)
    {
        // Only an action that is current gets OnStop. At -1 nothing has started, and at
        // Actions.Size() the track is done, so neither has one.
        const int index = track->ActiveSequenceIndex;
        if (index >= 0 && index < track->Actions.Size() && !track->Actions[index]->IsDisabled())
            track->Actions[index]->OnStop(sequence);
    }
    if (GameDelegate* gameDelegate = Delegate())
        gameDelegate->OnSequenceStopped(sequence);
}

void SequenceSystem::StopAllNow(bool clearGlobals)
{
    // Taken out first: a hook that starts a sequence while the others stop
    // leaves it in the new list, running.
    DynArray<Sequence*> stopping = std::move(ActiveSequences);
    // Entries may be null when the call comes from within a pass, which blanks slots and removes
    // them only at its end.
    for (Sequence* sequence : stopping)
        if (sequence && sequence->State == SEQSTATE_ACTIVE)
            StopSequence(sequence);
    // Done after the stops, so OnStop hooks still see the global semaphores, and those they raise
    // are cleared as well.
    if (clearGlobals)
    {
        RaisedGlobalSemaphores.Reset();
        GlobalCountingSemaphores.Reset();
    }
}

// A deferred request replaces an earlier one that is still pending. `after` counts only for a
// deferred stop; an immediate one ignores it.
void SequenceSystem::StopAllSequences(bool clearGlobals, bool deferred, const NameString& after)
{
    if (deferred)
    {
        StopAllPending = true;
        StopAllClearsGlobals = clearGlobals;
        SequenceAfterStopAll = after;
        return;
    }
    StopAllNow(clearGlobals);
}

// While disabled nothing advances, and a pending stop waits too.
void SequenceSystem::Update()
{
    if (!Enabled)
        return;
    if (StopAllPending)
    {
        // Lowered before the hooks run, so that a deferred stop requested by one of them stays
        // pending for the next pass.
        StopAllPending = false;
        StopAllNow(StopAllClearsGlobals);
        if (!SequenceAfterStopAll.IsEmpty())
        {
            // Copied and cleared before the start, because the name's text is in use during the
            // call and a hook called from it may store a new name in the member. The sequence
            // starts on the game clock and first advances in the next pass.
            const NameString after = SequenceAfterStopAll;
            SequenceAfterStopAll = NameString();
            StartSequence(after.GetText(), false);
        }
        return;
    }

    // Sequences started during the pass are appended and advance in it too:
    // the size is read anew before each one.
    bool emptied = false;
    for (int i = 0; i < ActiveSequences.Size(); ++i)
    {
        Sequence* sequence = ActiveSequences[i];
        if (!sequence || AdvanceSequence(sequence))
            continue;
        // A hook may have stopped everything meanwhile.
        if (sequence->State == SEQSTATE_ACTIVE)
            StopSequence(sequence);
        // A hook may have replaced the list, so the slot is checked before it is blanked. Blanking
        // instead of removing keeps the indices steady during the pass. If the sequence was
        // restarted while it stopped, its new entry further on survives.
        if (i < ActiveSequences.Size() && ActiveSequences[i] == sequence)
        {
            ActiveSequences[i] = nullptr;
            emptied = true;
        }
    }
    // The blanked slots are removed backwards, after the pass no longer depends on positions.
    if (emptied)
        for (int i = ActiveSequences.Size() - 1; i >= 0; --i)
            if (!ActiveSequences[i])
                ActiveSequences.Remove(i);
}

// Gives every track one turn and reports whether the sequence goes on. A sequence without tracks
// has nothing unfinished and ends in its first pass.
bool SequenceSystem::AdvanceSequence(Sequence* sequence)
{
    BR_ASSERT(sequence->State == SEQSTATE_ACTIVE);
    if (sequence->StopRequested)
        return false;
    // Read once, so all tracks share one moment. The clock must stay the same for the whole run,
    // since action start times are values of it and are subtracted from it.
    const Time now = sequence->UsesGameplayTime ? gGame.GameplayTimer.GetGameTime() : gGame.GameTimer.GetGameTime();
    const bool skipping = sequence->SkipRequested;
    bool unfinished = false;
    // Every track is advanced even when an earlier one is unfinished, as they run side by side. A
    // finished track returns true at once.
    for (SequenceTrack* track : sequence->Tracks)
        if (!AdvanceTrack(sequence, track, now, skipping))
            unfinished = true;
    // The follow-up is started before this sequence is stopped, so the delegate hears of the new
    // start first. The request lasts one pass: an action that refused to finish then goes on
    // normally.
    if (sequence->SkipRequested)
    {
        PassSkipOn(sequence);
        sequence->SkipRequested = false;
    }
    // A stop asked for by one of its own actions ends it in this pass.
    return unfinished && !sequence->StopRequested;
}

// Moves the track through as many actions as can finish now, so several short or disabled ones may
// pass in a single call. It returns false at the first that must wait, and true at the end of the
// track or once a stop is requested.
bool SequenceSystem::AdvanceTrack(Sequence* sequence, SequenceTrack* track, const Time& now, bool skipping)
{
    DynArray<SequenceAction*>& actions = track->Actions;
    while (track->ActiveSequenceIndex < actions.Size())
    {
        if (sequence->StopRequested)
            return true;
        const int index = track->ActiveSequenceIndex;
        SequenceAction* current = index >= 0 ? actions[index] : nullptr;
        if (current && !current->IsDisabled())
        {
            // Ticks are subtracted as integers and divided as a double, so precision is not lost
            // to large clock values before the result becomes a float.
            const float elapsed =
                static_cast<float>(static_cast<double>(now.Ticks - current->StartTime.Ticks) / Timer::TicksPerSecond);
            // Skipping makes an action due whatever its elapsed time, so it is updated with its
            // full Duration. With a Duration of 2, an elapsed 0.5 gives time 0.5 and fraction
            // 0.25; an elapsed 2.3, or a skip, gives time 2 and fraction 1.
            const bool due = current->Duration <= elapsed || skipping;
            const float time = due ? current->Duration : elapsed;
            // An action of no time is done as it starts; its fraction is whole.
            const float fraction = current->Duration != 0.0f ? time / current->Duration : 1.0f;
            const int result = current->OnUpdate(sequence, skipping, time, fraction);
            // The action has the last word: UPDATE_RUNNING holds the track even when its time is
            // up or a skip is on, and UPDATE_FINISHED ends it early. Any other result finishes it
            // only when due.
            if (result == SequenceAction::UPDATE_RUNNING)
                return false;
            if (result != SequenceAction::UPDATE_FINISHED && !due)
                return false;
        }
        if (current && !current->IsDisabled())
            current->OnFinish(sequence, skipping);
        // Moved on after OnFinish and before the next OnStart, so a stop caused by either hook
        // finds the matching action as the current one. From -1 this step reaches the first
        // action.
        ++track->ActiveSequenceIndex;
        if (track->ActiveSequenceIndex < actions.Size())
        {
            SequenceAction* next = actions[track->ActiveSequenceIndex];
            // An overrun is not carried over: the next action starts now.
            next->StartTime = now;
            // A disabled action gets no hook; the next turn of the loop steps over it without
            // waiting for its Duration.
            if (!next->IsDisabled())
                next->OnStart(sequence, skipping);
        }
    }
    return true;
}

// Starts the AfterSkip sequence on the game clock, whichever clock the skipped one used. The start
// may be refused, for example because that sequence is already running, and then nothing is passed
// on.
void SequenceSystem::PassSkipOn(Sequence* sequence)
{
    if (sequence->AfterSkip.IsEmpty())
        return;
    Sequence* after = StartSequence(sequence->AfterSkip.GetText(), false);
    if (!after || !after->SkippableWhenStarted)
        return;
    for (SequenceTrack* track : after->Tracks)
    {
        const int index = track->ActiveSequenceIndex;
        if (index >= 0 && index < track->Actions.Size() && !track->Actions[index]->IsSkippable())
            return;
    }
    // The new sequence was appended to the active list, so the pass in progress still reaches it
    // and the skip can run through a chain of sequences at once.
    after->SkipRequested = true;
}

// Only records the request; the tracks see it when the sequence next advances.
bool SequenceSystem::SkipSequence(const char* name)
{
    Sequence* sequence = FindSequence(name);
    if (!sequence || sequence->State != SEQSTATE_ACTIVE || !sequence->SkippableWhenStarted)
        return false;
    sequence->SkipRequested = true;
    return true;
}

void SequenceSystem::SetEnabled(bool enabled)
{
    Enabled = enabled;
    Clear();
}

// Sequences are stopped while they still exist, because their OnStop hooks and the delegate
// receive them. Dropping the pending stop keeps it from hitting sequences registered later.
void SequenceSystem::Clear()
{
    StopAllNow(true);
    DestroySequences();
    RaisedGlobalSemaphores.Reset();
    GlobalCountingSemaphores.Reset();
    StopAllPending = false;
}

void SequenceSystem::OnBeforeDeserialize(uint32_t)
{
    ActiveSequences.Reset();
    RaisedGlobalSemaphores.Reset();
    GlobalCountingSemaphores.Reset();
}

// Accepts the block only if reading consumes exactly `size` bytes.
bool SequenceSystem::LoadSceneBlock(const char* data, uint32_t size)
{
    if (!data || size == 0)
        return false;
    // Read aside first, so that a refused block changes nothing here.
    SequenceSystem loaded;
    // On refusal the destructor of `loaded` frees whatever had been read.
    if (loaded.SolidDeserialize(data, data + size, 0) != size)
        return false;
    OnBeforeDeserialize(0);
    DestroySequences();
    // The move must leave `loaded` with an empty array, or its destructor would delete the
    // sequences just taken over.
    Sequences = std::move(loaded.Sequences);
    return true;
}

void SequenceSystem::RaiseGlobalSemaphore(const NameString& name) { AddNameOnce(RaisedGlobalSemaphores, name); }

void SequenceSystem::ClearGlobalSemaphore(const NameString& name) { RemoveName(RaisedGlobalSemaphores, name); }

bool SequenceSystem::IsGlobalSemaphoreRaised(const NameString& name) const
{
    return RaisedGlobalSemaphores.Contains(name);
}

// The first use of a name creates its counter with `amount`. A negative amount lowers the count,
// with no floor at zero: 5 and -7 give -2. The sum is formed unsigned because signed overflow is
// undefined; 2147483647 plus 1 becomes -2147483648.
void SequenceSystem::IncreaseGlobalCountingSemaphore(const NameString& name, int32_t amount)
{
    for (SequenceCountingSemaphore& counter : GlobalCountingSemaphores)
        if (counter.Name == name)
        {
            // Counts wrap like the signed 32-bit counters they are.
            counter.Count = static_cast<int32_t>(static_cast<uint32_t>(counter.Count) + static_cast<uint32_t>(amount));
            return;
        }
    GlobalCountingSemaphores.SetMaxSize(GlobalCountingSemaphores.Size() + 1);
    SequenceCountingSemaphore counter;
    counter.Name = name;
    counter.Count = amount;
    GlobalCountingSemaphores.Add(counter);
}

// An unknown name answers 0, the same as a counter that has returned to zero.
int32_t SequenceSystem::GetGlobalCountingSemaphore(const NameString& name) const
{
    for (const SequenceCountingSemaphore& counter : GlobalCountingSemaphores)
        if (counter.Name == name)
            return counter.Count;
    return 0;
}

// May be called from a hook during a pass, when the active list can hold blanked slots. Counting
// semaphores are not printed.
void SequenceSystem::Log(uint8_t severity, uint8_t channel)
{
    GameConsole::Print(severity, channel, "//===== Active Sequences Begin ======//");
    for (Sequence* sequence : ActiveSequences)
    {
        if (!sequence)
            continue;
        const char* name = sequence->Name.GetTextSafe();
        GameConsole::Print(severity, channel, "\t\t//===== Sequence: %s Begin", name);
        GameConsole::Print(severity, channel, "\t\t\t//===== Active Semaphores Begin");
        for (const NameString& semaphore : sequence->LocalSemaphores)
            GameConsole::Print(severity, channel, "\t\t\tSemaphore: %s", semaphore.GetTextSafe());
        GameConsole::Print(severity, channel, "\t\t\t//===== Active Semaphores End");
        for (SequenceTrack* track : sequence->Tracks)
        {
            GameConsole::Print(severity, channel, "\t\t\t\t//===== Track Begin");
            GameConsole::Print(severity, channel, "\t\t\t\t\t\tActiveSequenceIndex: %d", track->ActiveSequenceIndex);
            for (int i = 0; i < track->Actions.Size(); ++i)
                track->Actions[i]->Log(severity, channel, i);
            GameConsole::Print(severity, channel, "\t\t\t\t//===== Track End");
        }
        GameConsole::Print(severity, channel, "\t\t//===== Sequence: %s End", name);
    }
    GameConsole::Print(severity, channel, "//===== Active Sequences End ======//");
    GameConsole::Print(severity, channel, "//===== Raised Global Semaphores Begin ======//");
    for (const NameString& semaphore : RaisedGlobalSemaphores)
        GameConsole::Print(severity, channel, "Semaphore: %s", semaphore.GetTextSafe());
    GameConsole::Print(severity, channel, "//===== Raised Global Semaphores End ======//");
    GameConsole::Print(severity, channel, "//=====================================//");
}

// ---------------------------------------------------------------------------
// Script queries

Sequence* SequenceSystem::GetSequence(int sequence) const
{
    // A bad index yields null, which the queries built on this turn into false, 0 or null.
    if (!BR_CHECK(sequence >= 0 && sequence < Sequences.Size()))
        return nullptr;
    return Sequences[sequence];
}

SequenceTrack* SequenceSystem::GetTrack(int sequence, int track) const
{
    Sequence* owner = GetSequence(sequence);
    if (!owner || !BR_CHECK(track >= 0 && track < owner->Tracks.Size()))
        return nullptr;
    return owner->Tracks[track];
}

SequenceAction* SequenceSystem::GetAction(int sequence, int track, int action) const
{
    SequenceTrack* owner = GetTrack(sequence, track);
    if (!owner || !BR_CHECK(action >= 0 && action < owner->Actions.Size()))
        return nullptr;
    return owner->Actions[action];
}

int SequenceSystem::GetSequenceIndex(const char* name) const
{
    // strcmp must not be given null, hence the substitute for a missing name.
    for (int i = 0; i < Sequences.Size(); ++i)
        if (std::strcmp(Sequences[i]->Name.GetTextSafe(), name ? name : "") == 0)
            return i;
    return -1;
}

const char* SequenceSystem::GetSequenceName(int sequence) const
{
    const Sequence* owner = GetSequence(sequence);
    return owner ? owner->Name.GetText() : nullptr;
}

bool SequenceSystem::IsSequenceRepeatingAllowed(int sequence) const
{
    const Sequence* owner = GetSequence(sequence);
    return owner && owner->RepeatingAllowedFlag;
}

bool SequenceSystem::IsSequenceDisabled(int sequence) const
{
    const Sequence* owner = GetSequence(sequence);
    return owner && owner->UnusedEditorFlag;
}

int SequenceSystem::GetTracksCount(int sequence) const
{
    const Sequence* owner = GetSequence(sequence);
    return owner ? owner->Tracks.Size() : 0;
}

const char* SequenceSystem::GetTrackName(int sequence, int track) const
{
    const SequenceTrack* owner = GetTrack(sequence, track);
    if (!owner)
        return nullptr;
    // Scripts that ask for a track's name need it set.
    BR_ASSERT_INFO(owner->Name.GetText(), "Name.Get()");
    return owner->Name.GetText();
}

int SequenceSystem::GetActionsCount(int sequence, int track) const
{
    const SequenceTrack* owner = GetTrack(sequence, track);
    return owner ? owner->Actions.Size() : 0;
}

const char* SequenceSystem::GetActionName(int sequence, int track, int action) const
{
    const SequenceAction* owner = GetAction(sequence, track, action);
    return owner ? owner->GetActionClassName() : nullptr;
}

bool SequenceSystem::IsActionDisabled(int sequence, int track, int action) const
{
    const SequenceAction* owner = GetAction(sequence, track, action);
    return owner && owner->IsDisabled();
}

// Sums the properties level by level from the action's own class upwards, SequenceAction included.
// It must walk exactly as GetActionParam does, or counts and indices would disagree.
int SequenceSystem::CountActionParams(const SequenceAction* action)
{
    int count = 0;
    for (const RTTIPropertyManager* level = action ? action->GetPropertyManager() : nullptr; level;
         level = level->GetParent())
    {
        count += level->GetPropertyCount();
        if (RTTICompareNoCase(level->GetClassName(), kSequenceActionClass) == 0)
            break;
    }
    return count;
}

// Subtracts each level's count until the index falls within one. If the own class has 2 properties
// and SequenceAction had 5, param 3 becomes 1 and picks SequenceAction's second property, while
// param 7 is past the end and gives null.
RTTIProperty* SequenceSystem::GetActionParam(const SequenceAction* action, int param)
{
    if (param < 0)
        return nullptr;
    for (const RTTIPropertyManager* level = action ? action->GetPropertyManager() : nullptr; level;
         level = level->GetParent())
    {
        if (param < level->GetPropertyCount())
            return level->Properties[param];
        param -= level->GetPropertyCount();
        if (RTTICompareNoCase(level->GetClassName(), kSequenceActionClass) == 0)
            break;
    }
    return nullptr;
}

int SequenceSystem::GetParamCount(int sequence, int track, int action) const
{
    return CountActionParams(GetAction(sequence, track, action));
}

const char* SequenceSystem::GetParamName(int sequence, int track, int action, int param) const
{
    const RTTIProperty* property = GetActionParam(GetAction(sequence, track, action), param);
    BR_ASSERT(property && "paramIndex-count < propMan->GetPropertyCount()");
    return property ? property->GetName() : nullptr;
}

int SequenceSystem::GetParamType(int sequence, int track, int action, int param) const
{
    const RTTIProperty* property = GetActionParam(GetAction(sequence, track, action), param);
    BR_ASSERT(property && "paramIndex-count < propMan->GetPropertyCount()");
    return property ? static_cast<int>(property->GetType()) : 0;
}

// The value's address through the property's typed access. A getter that
// does not fit the kind answers the zero value instead of reading a value
// of another size.
const void* SequenceSystem::ParamAddress(int sequence, int track, int action, int param, uint32_t kind) const
{
    const SequenceAction* owner = GetAction(sequence, track, action);
    const RTTIProperty* property = GetActionParam(owner, param);
    BR_ASSERT(property && "paramIndex-count < propMan->GetPropertyCount()");
    if (!property)
        return nullptr;
    const uint32_t type = property->GetType();
    // Two kinds are accepted besides an exact match: an unsigned value for the int getter and a
    // NameString for the string getter. The string getter must then tell its two forms apart
    // itself.
    const bool fits = type == kind || (kind == PROPERTY_INT && type == PROPERTY_UNSIGNED) ||
                      (kind == PROPERTY_STRING && type == PROPERTY_NAMESTRING);
    return fits ? property->GetAddress(owner) : nullptr;
}

bool SequenceSystem::GetBoolParamValue(int sequence, int track, int action, int param) const
{
    const void* value = ParamAddress(sequence, track, action, param, PROPERTY_BOOL);
    return value && *static_cast<const bool*>(value);
}

// An unsigned parameter is read through the same 32 bits, so 4294967295 comes back as -1.
int SequenceSystem::GetIntParamValue(int sequence, int track, int action, int param) const
{
    const void* value = ParamAddress(sequence, track, action, param, PROPERTY_INT);
    return value ? *static_cast<const int32_t*>(value) : 0;
}

float SequenceSystem::GetFloatParamValue(int sequence, int track, int action, int param) const
{
    const void* value = ParamAddress(sequence, track, action, param, PROPERTY_FLOAT);
    return value ? *static_cast<const float*>(value) : 0.0f;
}

const char* SequenceSystem::GetStringParamValue(int sequence, int track, int action, int param) const
{
    const SequenceAction* owner = GetAction(sequence, track, action);
    const RTTIProperty* property = GetActionParam(owner, param);
    const void* value = ParamAddress(sequence, track, action, param, PROPERTY_STRING);
    if (!value)
        return nullptr;
    // The address leads to a NameString object or to a plain char pointer, which must be read
    // differently. `property` cannot be null here, since ParamAddress found a value for the same
    // indices. The returned text is not a copy, so it must not be kept beyond the action's life.
    if (property->GetType() == PROPERTY_NAMESTRING)
        return static_cast<const NameString*>(value)->GetText();
    return *static_cast<char* const*>(value);
}
