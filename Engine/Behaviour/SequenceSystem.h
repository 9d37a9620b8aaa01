// Scripted sequences: named sets of tracks that run side by side, each track
// a list of actions executed one after another. The one SequenceSystem
// (gSequenceSystem) owns the registered sequences, advances the running ones
// once per logic step and keeps the semaphores through which they
// synchronise. Sequences come from a scene's sequence block or from scripts
// (SequenceSpawner). Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Timer.h"

class FileReader;
class FileWriter;
class RTTIProperty;
class Sequence;

// The base of every action kind (SequenceActions.h) and of script-defined
// actions (SequenceActionFactory.h). A plain action does nothing and lasts
// its Time.
class SequenceAction : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SequenceAction)

public:
    // OnUpdate results.
    enum : int
    {
        UPDATE_DONE_WHEN_DUE = 0,  // finished once its Time has passed
        UPDATE_RUNNING = 1,        // not finished
        UPDATE_FINISHED = 2,       // finished now
    };
    // Bit of EditorFlags: the action is skipped by tracks and queries alike.
    static const uint32_t EDITORFLAG_DISABLED = 2;

    SequenceAction() = default;
    ~SequenceAction() override = default;

    // Nothing calls these two; kept for derived kinds of data tools.
    virtual void ReservedHook() {}
    // Seconds elapsed since StartTime as one float.
    virtual void SaveState(FileWriter& writer, const Time& now);
    // The reverse: StartTime = now minus the stored seconds.
    virtual void LoadState(FileReader& reader, const Time& now);
    // The action's line of SequenceSystem::Log.
    virtual void Log(uint8_t severity, uint8_t channel, int index);
    virtual bool ReservedQuery() { return true; }
    // Whether a skip may pass the action.
    virtual bool IsSkippable() { return true; }
    virtual void OnStart(Sequence* sequence, bool skipping);
    virtual void OnFinish(Sequence* sequence, bool skipping);
    virtual void OnStop(Sequence* sequence);
    // UPDATE_*; time is min(Time, elapsed) (Time once due), fraction time / Time.
    virtual int OnUpdate(Sequence* sequence, bool skipping, float time, float fraction);

    bool IsDisabled() const { return (EditorFlags & EDITORFLAG_DISABLED) != 0; }
    // The name of the action's class description ("" when it has none).
    const char* GetActionClassName() const;

    float Duration = 0.0f;          // "Time", seconds
    float MinimalStartTime = 0.0f;  // offset within its track, written by the spawner
    float EditorHelperTime = 0.0f;
    NameString DesignerComment;
    uint32_t EditorFlags = 0;
    // The sequence clock's value when the action became current.
    Time StartTime;
};

class SequenceTrack : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SequenceTrack)

public:
    SequenceTrack() = default;
    ~SequenceTrack() override;
    SequenceTrack(const SequenceTrack&) = delete;
    SequenceTrack& operator=(const SequenceTrack&) = delete;

    NameString Name;
    NameString GroupName;
    bool InGroupFlag = false;
    bool GroupLabelFlag = false;
    DynArray<SequenceAction*> Actions;  // owned, in execution order, never null after a load

    // The current action: -1 before the first has started, Actions.Size() once finished.
    int32_t ActiveSequenceIndex = -1;
};

enum : uint32_t
{
    SEQSTATE_IDLE = 0,
    SEQSTATE_ACTIVE = 1,
};

class Sequence : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(Sequence)

public:
    Sequence() = default;
    ~Sequence() override;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // Local semaphores: visible to every track of this run of the sequence.
    void RaiseSemaphore(const NameString& name);
    void ClearSemaphore(const NameString& name);
    bool IsSemaphoreRaised(const NameString& name) const;

    NameString Name;
    DynArray<SequenceTrack*> Tracks;  // owned
    bool Skippable = false;
    NameString EditorPath;
    bool UnusedEditorFlag = false;  // disabled in the editor: never started
    NameString AfterSkip;
    bool RepeatingAllowedFlag = false;

    uint32_t State = SEQSTATE_IDLE;
    bool UsesGameplayTime = false;
    bool StopRequested = false;
    bool SkippableWhenStarted = false;
    bool SkipRequested = false;
    DynArray<NameString> LocalSemaphores;
};

struct SequenceCountingSemaphore
{
    NameString Name;
    int32_t Count = 0;
};

class SequenceSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SequenceSystem)

public:
    SequenceSystem() = default;
    // Frees the registry; calls no hook (the engine clears it at close).
    ~SequenceSystem() override;
    SequenceSystem(const SequenceSystem&) = delete;
    SequenceSystem& operator=(const SequenceSystem&) = delete;

    // Starts a registered sequence (found ignoring case) on the game clock,
    // or on the gameplay clock when asked; its first actions start in the
    // next pass that reaches it. None, after a message on channel 4, when it
    // is unknown, disabled in the editor or already running; none, silently,
    // for an empty name.
    Sequence* StartSequence(const char* name, bool useGameplayTime);
    // Stops every running sequence now (clearing the global semaphores and
    // counters when asked), or, deferred, at the next pass, which then
    // starts `after` (when not empty) and advances nothing else.
    void StopAllSequences(bool clearGlobals, bool deferred, const NameString& after);
    // One pass: every running sequence advances; finished ones stop.
    void Update();
    // Stores the flag, then clears the system.
    void SetEnabled(bool enabled);
    // Only the flag: the scripts' Enable.
    void Enable(bool enabled) { Enabled = enabled; }
    bool IsEnabled() const { return Enabled; }
    // Stops everything and empties the registry, the semaphores and counters.
    void Clear();
    // The dump of the running sequences and the raised global semaphores.
    void Log(uint8_t severity, uint8_t channel);
    // Asks a running sequence whose Skippable was set when it started to
    // skip in its next pass; false when it is not running or not skippable.
    bool SkipSequence(const char* name);

    void RaiseGlobalSemaphore(const NameString& name);
    void ClearGlobalSemaphore(const NameString& name);
    bool IsGlobalSemaphoreRaised(const NameString& name) const;
    void IncreaseGlobalCountingSemaphore(const NameString& name, int32_t amount);
    int32_t GetGlobalCountingSemaphore(const NameString& name) const;

    // The registered sequence of that name, ignoring case; null when none.
    Sequence* FindSequence(const char* name) const;
    // Hands a built sequence to the registry (appended at the end); false,
    // and the caller keeps it, when a sequence of exactly that name exists.
    bool AddSequence(Sequence* sequence);

    // Loads a scene's sequence block: on success the registry becomes the
    // block's (running sequences are forgotten without being stopped, the
    // global semaphores and counters emptied); false, and nothing changed,
    // when the data is malformed or does not fill exactly `size` bytes.
    bool LoadSceneBlock(const char* data, uint32_t size);

    // Script queries over the registry; indices as the scripts pass them,
    // checked by assertion only (the binders check them first).
    int GetSequenceCount() const { return Sequences.Size(); }
    // Linear and exact (case-sensitive); -1 when none.
    int GetSequenceIndex(const char* name) const;
    const char* GetSequenceName(int sequence) const;
    bool IsSequenceRepeatingAllowed(int sequence) const;
    bool IsSequenceDisabled(int sequence) const;
    int GetTracksCount(int sequence) const;
    const char* GetTrackName(int sequence, int track) const;
    int GetActionsCount(int sequence, int track) const;
    const char* GetActionName(int sequence, int track, int action) const;
    bool IsActionDisabled(int sequence, int track, int action) const;
    // Parameters: the action's own class first, then each base up to and
    // including SequenceAction.
    int GetParamCount(int sequence, int track, int action) const;
    const char* GetParamName(int sequence, int track, int action, int param) const;
    int GetParamType(int sequence, int track, int action, int param) const;
    bool GetBoolParamValue(int sequence, int track, int action, int param) const;
    int GetIntParamValue(int sequence, int track, int action, int param) const;
    float GetFloatParamValue(int sequence, int track, int action, int param) const;
    const char* GetStringParamValue(int sequence, int track, int action, int param) const;

    // The action at the indices; null (after an assertion) when out of range.
    SequenceAction* GetAction(int sequence, int track, int action) const;
    // The param-th parameter of an action in the order above; null when none.
    static RTTIProperty* GetActionParam(const SequenceAction* action, int param);
    static int CountActionParams(const SequenceAction* action);

    // Forgets the running sequences and empties the global semaphores and
    // counters before the registry is read.
    void OnBeforeDeserialize(uint32_t flags) override;

    DynArray<Sequence*> Sequences;  // owned, ascending case-insensitive name order
    DynArray<Sequence*> ActiveSequences;
    DynArray<NameString> RaisedGlobalSemaphores;
    DynArray<SequenceCountingSemaphore> GlobalCountingSemaphores;
    bool Enabled = true;
    bool StopAllPending = false;
    bool StopAllClearsGlobals = false;
    NameString SequenceAfterStopAll;

private:
    void StartSequence(Sequence* sequence, bool useGameplayTime);
    void StopSequence(Sequence* sequence);
    void StopAllNow(bool clearGlobals);
    void DestroySequences();
    // False when the sequence has finished.
    bool AdvanceSequence(Sequence* sequence);
    // False while the track is unfinished.
    bool AdvanceTrack(Sequence* sequence, SequenceTrack* track, const Time& now, bool skipping);
    void PassSkipOn(Sequence* sequence);
    Sequence* GetSequence(int sequence) const;
    SequenceTrack* GetTrack(int sequence, int track) const;
    const void* ParamAddress(int sequence, int track, int action, int param, uint32_t kind) const;
};

extern SequenceSystem gSequenceSystem;
