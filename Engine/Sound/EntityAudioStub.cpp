/*
 * Carries a sound emitter's calls from the owner's thread to the sound thread as messages. A
 * posting method opens a message with BeginMessage, writes its fields and closes it; on the sound
 * thread ExecuteMessage reads the stub pointer and Execute reads the fields in the order they were
 * written, so writer and reader must change together. A play is checked against the limits only on
 * arrival, then recorded and turned into a sound instance. PickSoundIndex and RememberPlayed post
 * nothing: they work on LastPlayed, without a lock, on the owner's thread.
 */
#include "Engine/Sound/EntityAudioStub.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "Core/GameConsole.h"
#include "Engine/Sound/SoundInstance.h"

// OwnerAltitude keeps the owner's own height apart from Transform, so that ending an altitude
// override can restore it.
EntityAudioStub::EntityAudioStub(const Matrix& ownerTransform, SoundEngine* engine)
    : Transform(ownerTransform), OwnerAltitude(ownerTransform.v[3].y), Engine(engine ? engine : &gSoundEngine)
{
}

template <class Record>
int EntityAudioStub::FindRecord(const DynArray<Record>& records, const char* name, bool& found)
{
    int low = 0, high = records.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (strcasecmp(name, records[middle].EntryName.GetTextSafe()) > 0)
            low = middle + 1;
        else
            high = middle;
    }
    found = low < records.Size() && strcasecmp(name, records[low].EntryName.GetTextSafe()) == 0;
    return low;
}

// ---------------------------------------------------------------------------
// Posting (owner's thread)

bool EntityAudioStub::BeginMessage(uint32_t operation, uint32_t length)
{
    // The announced size is the 28 header bytes plus the operation's own fields, so a caller has
    // to write exactly `length` bytes before EndMessage. After false it must do neither.
    if (!Engine->BeginMemberCall(&SoundEngine::RunStubMessage, 0, MESSAGE_HEADER + length))
        return false;
    const MessageFunction function = &EntityAudioStub::ExecuteMessage;
    const uint64_t context = 0;
    const uint64_t self = reinterpret_cast<uintptr_t>(this);
    Engine->WriteMessageData(&function, 8);
    Engine->WriteMessageData(&context, 8);
    Engine->WriteMessageData(&operation, 4);
    Engine->WriteMessageData(&self, 8);
    return true;
}

void EntityAudioStub::Release()
{
    // Without a running sound thread nothing would ever run the release (a
    // tool, a test, a game whose sound never started): the stub's waiting
    // messages are emptied of it, so a later start skips them, and it goes now.
    if (!Engine->IsRunning())
    {
        Engine->VisitWaitingMessages(&ForgetWaitingMessage, this);
        delete this;
        return;
    }
    // The stub may be deleted as soon as this message is posted, so the owner must not use it
    // after Release.
    if (BeginMessage(MESSAGE_RELEASE, 0))
        Engine->EndMessage();
}

void EntityAudioStub::ForgetWaitingMessage(void* context, uint32_t type, uint8_t* payload, uint32_t length)
{
    // A stub message: the member call, its argument, then the stub's header
    // with the stub last.
    const uint32_t call = sizeof(Thread::MemberCall) + 4;
    // The length is tested first because the reads below use fixed offsets into the payload.
    if (type != Thread::MESSAGE_MEMBER_CALL || length < call + MESSAGE_HEADER)
        return;
    const Thread::MemberCall run = static_cast<Thread::MemberCall>(&SoundEngine::RunStubMessage);
    const MessageFunction execute = &EntityAudioStub::ExecuteMessage;
    uint64_t self = 0;
    std::memcpy(&self, payload + call + MESSAGE_HEADER - 8, 8);
    // The engine call, the stub function and the stub itself must all match; messages of other
    // stubs stay as they are.
    if (std::memcmp(payload, &run, sizeof(run)) != 0 || std::memcmp(payload + call, &execute, 8) != 0 ||
        self != reinterpret_cast<uintptr_t>(context))
        return;
    self = 0;
    // Only the pointer is zeroed. The message keeps its place and length, and ExecuteMessage
    // returns when it reads a null stub.
    std::memcpy(payload + call + MESSAGE_HEADER - 8, &self, 8);
}

// Transform itself is not touched here, because the sound thread owns it; Execute stores the
// matrix when the message arrives.
void EntityAudioStub::SetTransform(const Matrix& transform)
{
    if (BeginMessage(MESSAGE_TRANSFORM, 64))
    {
        Engine->WriteMessageData(&transform, 64);
        Engine->EndMessage();
    }
}

void EntityAudioStub::SetVelocity(const float velocity[4])
{
    if (BeginMessage(MESSAGE_VELOCITY, 16))
    {
        Engine->WriteMessageData(velocity, 16);
        Engine->EndMessage();
    }
}

// Zero or above sets the override; a negative altitude ends it.
void EntityAudioStub::SetAltitudeOverride(float altitude)
{
    if (BeginMessage(MESSAGE_ALTITUDE_OVERRIDE, 4))
    {
        Engine->WriteMessageData(&altitude, 4);
        Engine->EndMessage();
    }
}

// The id is drawn before posting, so the caller has it without waiting for the sound thread. It is
// no proof of a sound: the message may not be posted, or a limit may refuse the play on arrival.
uint32_t EntityAudioStub::PlaySound(const char* name, const SoundParamWrapper* params, const char* entryName)
{
    if (!name)
        return 0;
    if (!params)
        params = &SoundParamWrapper::DEFAULT;
    const uint32_t id = Engine->TakeNextInstanceId();
    const uint32_t n = entryName ? static_cast<uint32_t>(std::strlen(entryName)) : 0;
    const uint32_t m = static_cast<uint32_t>(std::strlen(name));
    // After the id and the parameters come two lengths, the entry name without its terminator and
    // the sound name with it. Entry "wind" and name "a.ogg" need 8 + 4 + 5 + 1 = 18 bytes there.
    if (BeginMessage(MESSAGE_PLAY, 4 + sizeof(SoundParamWrapper) + 8 + n + m + 1))
    {
        Engine->WriteMessageData(&id, 4);
        Engine->WriteMessageData(params, sizeof(SoundParamWrapper));
        Engine->WriteMessageData(&n, 4);
        Engine->WriteMessageData(&m, 4);
        if (n)
            Engine->WriteMessageData(entryName, n);
        Engine->WriteMessageData(name, m + 1);
        Engine->EndMessage();
    }
    return id;
}

// Draws among the k - c indices that are not remembered, then moves the draw up past the
// remembered ones. With k = 5 and 1 and 3 remembered, draws 0, 1 and 2 become 0, 2 and 4.
uint32_t EntityAudioStub::PickSoundIndex(const char* entryName, int listIndex, uint32_t k, uint32_t remembered)
{
    if (k == 0)
        return 0;
    // One random number serves all the paths below, so a call with a non-empty list takes exactly
    // one draw.
    const uint32_t random = static_cast<uint32_t>(std::rand());
    bool found = false;
    const int at = (remembered && entryName) ? FindRecord(LastPlayed, entryName, found) : 0;
    if (!found)
        return random % k;
    const ListMemory* list = nullptr;
    for (const ListMemory& candidate : LastPlayed[at].Lists)
        if (candidate.ListIndex == listIndex)
            list = &candidate;
    if (!list)
        return random % k;
    // The memory is kept per entry name, so it may hold indices of a longer
    // list (another suffix): only those below k take part.
    DynArray<uint32_t> kept;
    for (uint32_t index : list->Indices)
        if (index < k && !kept.Contains(index))
            kept.Add(index);
    const uint32_t c = static_cast<uint32_t>(kept.Size());
    // When all the indices are remembered, the whole list is open again; this also keeps the
    // modulus below from being zero.
    if (c >= k)
        return random % k;
    uint32_t x = random % (k - c);
    if (c == 0)
        return x;
    for (uint32_t index : kept)
        if (x >= index)
            ++x;
    // The remembered indices are in play order, not sorted, so one pass can end on one of them.
    // With 3 and 1 remembered, draw 2 passes 3, is raised to 3 by 1, and only here moves on to 4.
    for (bool again = true; again;)
    {
        again = false;
        for (uint32_t index : kept)
            if (x == index)
            {
                ++x;
                again = true;
                break;
            }
    }
    return x < k ? x : random % k;
}

void EntityAudioStub::RememberPlayed(const char* entryName, int listIndex, uint32_t played, uint32_t k,
                                     uint32_t remembered)
{
    // Remembering k or more sounds would leave nothing to choose from, so such a request records
    // nothing.
    if (remembered == 0 || remembered >= k || !entryName)
        return;
    bool found = false;
    const int at = FindRecord(LastPlayed, entryName, found);
    if (!found)
    {
        EntryMemory record;
        record.EntryName = entryName;
        LastPlayed.Insert(at, record);
    }
    // Taken only after the insertion, which can move the records in the array.
    EntryMemory& entry = LastPlayed[at];
    ListMemory* list = nullptr;
    for (ListMemory& candidate : entry.Lists)
        if (candidate.ListIndex == listIndex)
            list = &candidate;
    if (!list)
    {
        ListMemory fresh;
        fresh.ListIndex = listIndex;
        entry.Lists.Add(fresh);
        // The pointer must lead to the stored copy, not to the local one, or the index added below
        // would be lost.
        list = &entry.Lists.Last();
    }
    // A record left by a longer list is trimmed to this list's count.
    while (list->Indices.Size() > 0 && static_cast<uint32_t>(list->Indices.Size()) >= remembered)
        list->Indices.Remove(0);
    // The trimming made room for this one, so at most `remembered` indices stay: with 2
    // remembered, 4 and 1 followed by a play of 0 become 1 and 0.
    list->Indices.Add(played);
}

// ---------------------------------------------------------------------------
// Sound thread

void EntityAudioStub::ExecuteMessage(void* context, SoundEngine& engine, uint32_t operation)
{
    (void)context;
    uint64_t self = 0;
    if (!engine.ReadMessageData(&self, 8) || !self)
        return;
    reinterpret_cast<EntityAudioStub*>(static_cast<uintptr_t>(self))->Execute(engine, operation);
}

void EntityAudioStub::Execute(SoundEngine& engine, uint32_t operation)
{
    switch (operation)
    {
    case MESSAGE_RELEASE:
        // The instances were created with a pointer to this stub, so the engine is told to release
        // them before the stub is deleted.
        engine.ReleaseOwnerInstances(this, 0.3f);
        delete this;
        return;
    case MESSAGE_TRANSFORM:
        if (engine.ReadMessageData(&Transform, 64))
        {
            // The owner's height is saved before the override replaces it. If the owner moves to
            // height 12 under an override of 0, Transform holds 0, and ending the override brings
            // back 12.
            OwnerAltitude = Transform.v[3].y;
            if (AltitudeOverride >= 0.0f)
                Transform.v[3].y = AltitudeOverride;
        }
        return;
    case MESSAGE_VELOCITY:
        engine.ReadMessageData(Velocity, 16);
        return;
    case MESSAGE_ALTITUDE_OVERRIDE:
        if (engine.ReadMessageData(&AltitudeOverride, 4))
            Transform.v[3].y = AltitudeOverride >= 0.0f ? AltitudeOverride : OwnerAltitude;
        return;
    case MESSAGE_PLAY:
    {
        uint32_t id = 0, n = 0, m = 0;
        SoundParamWrapper params;
        if (!engine.ReadMessageData(&id, 4) || !engine.ReadMessageData(&params, sizeof(params)) ||
            !engine.ReadMessageData(&n, 4) || !engine.ReadMessageData(&m, 4))
            return;
        char entryName[256];
        const char* entry = nullptr;
        if (n)
        {
            // Names of 256 characters or more drop the play, which leaves room for the terminator
            // added below.
            if (n >= sizeof(entryName) || !engine.ReadMessageData(entryName, n))
                return;
            entryName[n] = 0;
            entry = entryName;
        }
        const char* name = engine.PeekStubMessageText(m);
        if (!name)
            return;
        // A limit of 0 means none. With a limit of 2, a third play of the entry is dropped while
        // two ids are still recorded.
        if (entry && params.EmitterSoundsLimit)
        {
            bool found = false;
            const int at = FindRecord(PlayingByEntry, entry, found);
            if (found && static_cast<uint32_t>(PlayingByEntry[at].Ids.Size()) >= params.EmitterSoundsLimit)
                return;
        }
        if (!engine.IsBelowPlayedSoundsLimit(params, entry))
            return;
        // Recorded only after both limits have passed, so a refused play leaves no id behind to
        // count against later ones.
        AddPlayingInstance(entry, params, id);
        engine.AddPlayingInstance(params, entry, id);
        if (params.Flags & SOUNDSTARTFLAG_STREAMED)
            new SoundInstanceStreamed(engine, this, name, id, params, entry);
        else
            new SoundInstanceDecoded(engine, this, name, id, params, entry);
        return;
    }
    default:
        BR_ASSERT_INFO(false, "false");
        return;
    }
}

// Only plays with an entry name and an emitter limit are recorded, each id once.
void EntityAudioStub::AddPlayingInstance(const char* entryName, const SoundParamWrapper& params, uint32_t id)
{
    if (!entryName || !params.EmitterSoundsLimit)
        return;
    bool found = false;
    const int at = FindRecord(PlayingByEntry, entryName, found);
    if (!found)
    {
        EntryPlaying record;
        record.EntryName = entryName;
        PlayingByEntry.Insert(at, record);
    }
    if (!PlayingByEntry[at].Ids.Contains(id))
        PlayingByEntry[at].Ids.Add(id);
}

// Undoes AddPlayingInstance and needs the same entry name and a non-zero limit to find the id. The
// entry's record stays, even with no ids left, and an unknown name or id changes nothing.
void EntityAudioStub::RemovePlayingInstance(const char* entryName, const SoundParamWrapper& params, uint32_t id)
{
    if (!entryName || !*entryName || !params.EmitterSoundsLimit)
        return;
    bool found = false;
    const int at = FindRecord(PlayingByEntry, entryName, found);
    if (!found)
        return;
    const int index = PlayingByEntry[at].Ids.Find(id);
    if (index >= 0)
        PlayingByEntry[at].Ids.Remove(index);
}

uint32_t EntityAudioStub::CountPlaying(const char* entryName) const
{
    bool found = false;
    const int at = FindRecord(PlayingByEntry, entryName, found);
    return found ? static_cast<uint32_t>(PlayingByEntry[at].Ids.Size()) : 0;
}
