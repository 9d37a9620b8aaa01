/*
 * Packs the game's systems into byte buffers, one for each system, and reads them back. Capture
 * goes through Fill, which measures and then writes, while Apply goes through ReadWhole or a
 * system's own Apply, which must accept the whole buffer. Both take a Systems set of pointers, in
 * which a null one is skipped. The hash functions run the same two paths on scratch systems, so a
 * save can be loaded, written again and compared without reading it into the running game's
 * objects.
 */
#include "Ostrak/Flow/OstrakSavedGameData.h"
#include "Ostrak/Flow/OstrakSavedGameHash.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakSavedGameData, 3, "One saved game")

namespace
{
typedef RTTIPropertyDynarray<RTTIPropertyUnsignedChar> ByteArray;
// Writing and reading pass the same flags, so that both sides agree on which properties the bytes
// hold.
constexpr uint32_t SAVE_FLAGS = SERIALIZATIONFLAG_SKIPTRANSIENT;
constexpr int CHANNEL = 4;

// A buffer resized to the measured size and filled; `write` measures with a
// null buffer.
template <typename Write>
void Fill(DynArray<uint8_t>& buffer, Write write)
{
    // The writer runs twice, first to measure and then to fill, so the object must not change in
    // between: the second call gets only as much room as the first one asked for. A size of 0
    // leaves the buffer empty, which ReadWhole takes as nothing to read.
    buffer.Reset();
    const uint32_t size = write(nullptr);
    buffer.Resize(int(size));
    if (size)
        write(reinterpret_cast<char*>(buffer.GetData()));
}

// Reads a description's binary form of the object from the whole buffer;
// true when the buffer is empty or used up exactly.
bool ReadWhole(const DynArray<uint8_t>& buffer, const RTTIPropertyManager* manager, void* object, const char* what)
{
    // An empty buffer leaves the object untouched and counts as success, so a save made without
    // one of the systems still loads.
    if (buffer.IsEmpty())
        return true;
    const char* begin = reinterpret_cast<const char*>(buffer.GetData());
    const uint32_t size = uint32_t(buffer.Size());
    // Reads straight into the object, with no copy to fall back on. Using 90 of 100 bytes is as
    // much a failure as RTTI_READ_FAILED, since leftover bytes mean that the data and the
    // description disagree.
    const uint32_t used = manager->ReadBinary(begin, begin + size, object, SAVE_FLAGS);
    if (used == size)
        return true;
    GameConsole::PrintError(CHANNEL, "Saved game: the %s buffer does not read (%u of %u bytes used)", what,
                            used == RTTI_READ_FAILED ? 0u : used, size);
    return false;
}

// One line on what a save holds or a load made live: the day, the home
// entities (the dwellers among them) and the global stock, and a checksum of
// the global state's saved form, so that two runs can be compared by their logs.
std::string GlobalStateLine(const char* what, const OstrakGlobalState& state, const DynArray<uint8_t>& bytes)
{
    // Given a null pointer, zlib's crc32 returns its starting value, so an empty buffer shows as
    // state 00000000.
    const uLong checksum = crc32(0L, bytes.IsEmpty() ? Z_NULL : bytes.GetData(), uInt(bytes.Size()));
    char line[160];
    std::snprintf(line, sizeof(line), "Saved game: %s day %u, %d home entities, %d item(s) in stock, state %08lx",
                  what, state.CurrentDay, state.HomeEntities.Entitites.Size(),
                  state.GlobalInventory.GetTotalItemCount(), checksum);
    return line;
}

void LogGlobalState(const char* what, const OstrakGlobalState& state, const DynArray<uint8_t>& bytes)
{
    GameConsole::Print(1, CHANNEL, "%s", GlobalStateLine(what, state, bytes).c_str());
}

// The capture's two halves, without the log line: the global state's
// buffer and the four flags, then the other systems' buffers.
void FillGlobalState(OstrakSavedGameData& save, OstrakGlobalState& state)
{
    Fill(save.GlobalStateBuffer,
         [&](char* out) { return state.GetPropertyManager()->WriteBinary(out, &state, SAVE_FLAGS); });
    // Copies beside the buffer, readable without decoding it. Neither form of Apply reads them
    // back.
    save.FinishedGame = state.Finished;
    save.Victory = state.Victory;
    save.Escaped = state.Escaped;
    save.KV1_AlternateVictory = state.KV1_AlternateVictory;
}

// A null system is skipped and its buffer keeps whatever it held, because only Fill resets a
// buffer. The diary and the visits write themselves through their own Capture, which must follow
// the same rule of measuring when given a null pointer.
void FillOthers(OstrakSavedGameData& save, const OstrakSavedGameData::Systems& systems)
{
    if (OstrakDiary* diary = systems.Diary)
        Fill(save.DiaryBuffer, [&](char* out) { return diary->Capture(out, SAVE_FLAGS); });
    if (OstrakCurrentDateTime* clock = systems.DateTime)
        Fill(save.CurrentDateTimeBuffer, [&](char* out) {
            return OstrakCurrentDateTime::GetPropertyManager()->WriteBinary(out, clock, SAVE_FLAGS);
        });
    if (OstrakShelterAttackSystem* attacks = systems.ShelterAttack)
        Fill(save.ShelterAttackSystemBuffer, [&](char* out) {
            return OstrakShelterAttackSystem::GetPropertyManager()->WriteBinary(out, attacks, SAVE_FLAGS);
        });
    if (OstrakScavengeReturnSystem* returns = systems.ScavengeReturn)
        Fill(save.ScavengeReturnSystemBuffer,
             [&](char* out) { return returns->GetPropertyManager()->WriteBinary(out, returns, SAVE_FLAGS); });
    if (OstrakTraumaSystem* trauma = systems.Trauma)
        Fill(save.TraumaSystemBuffer,
             [&](char* out) { return trauma->GetPropertyManager()->WriteBinary(out, trauma, SAVE_FLAGS); });
    if (OstrakVisitsSystem* visits = systems.Visits)
        Fill(save.VisitSystemBuffer, [&](char* out) { return visits->Capture(out, SAVE_FLAGS); });
}

// Stops at the first buffer that does not read. The systems handled before it already hold the
// loaded values by then, so after a false result the set is a mixture of old and new.
bool ApplyBuffers(const OstrakSavedGameData& save, const OstrakSavedGameData::Systems& systems, bool log)
{
    if (OstrakGlobalState* state = systems.GlobalState)
    {
        const bool read = ReadWhole(save.GlobalStateBuffer, state->GetPropertyManager(), state, "global state");
        // Runs before the result is checked, so a state whose read failed goes through the fix-up
        // too.
        state->FixUpAfterLoad();
        if (!read)
            return false;
        // The live state, written again: the same bytes when the load lost nothing.
        DynArray<uint8_t> live;
        Fill(live, [&](char* out) { return state->GetPropertyManager()->WriteBinary(out, state, SAVE_FLAGS); });
        // Off for scratch loads, which would otherwise be logged as if a game had been loaded into
        // the live systems.
        if (log)
            LogGlobalState("loaded", *state, live);
    }
    if (OstrakDiary* diary = systems.Diary)
    {
        // The emptiness test gives the diary the same rule as ReadWhole: no bytes means nothing to
        // apply, not an error.
        if (!save.DiaryBuffer.IsEmpty() &&
            !diary->Apply(reinterpret_cast<const char*>(save.DiaryBuffer.GetData()), uint32_t(save.DiaryBuffer.Size()),
                          SAVE_FLAGS))
        {
            GameConsole::PrintError(CHANNEL, "Saved game: the diary buffer does not read (%d bytes)",
                                    save.DiaryBuffer.Size());
            return false;
        }
    }
    if (systems.DateTime &&
        !ReadWhole(save.CurrentDateTimeBuffer, OstrakCurrentDateTime::GetPropertyManager(), systems.DateTime,
                   "date and time"))
        return false;
    if (systems.ShelterAttack &&
        !ReadWhole(save.ShelterAttackSystemBuffer, OstrakShelterAttackSystem::GetPropertyManager(),
                   systems.ShelterAttack, "shelter attack"))
        return false;
    if (systems.ScavengeReturn &&
        !ReadWhole(save.ScavengeReturnSystemBuffer, systems.ScavengeReturn->GetPropertyManager(),
                   systems.ScavengeReturn, "scavenge return"))
        return false;
    if (systems.Trauma &&
        !ReadWhole(save.TraumaSystemBuffer, systems.Trauma->GetPropertyManager(), systems.Trauma, "trauma"))
        return false;
    if (OstrakVisitsSystem* visits = systems.Visits)
    {
        if (!save.VisitSystemBuffer.IsEmpty() &&
            !visits->Apply(reinterpret_cast<const char*>(save.VisitSystemBuffer.GetData()),
                           uint32_t(save.VisitSystemBuffer.Size()), SAVE_FLAGS))
            return false;
    }
    return true;
}

// Systems of their own, to load a save into without touching the running game.
struct ScratchSystems
{
    OstrakGlobalState State;
    OstrakDiary Diary;
    OstrakCurrentDateTime Clock;
    OstrakShelterAttackSystem Attacks;
    OstrakScavengeReturnSystem Returns;
    OstrakTraumaSystem Trauma;
    OstrakVisitsSystem Visits;

    // The pointers refer to this object's own members, so the result must not outlive it.
    OstrakSavedGameData::Systems Get()
    {
        return OstrakSavedGameData::Systems(&State, &Diary, &Clock, &Attacks, &Returns, &Trauma, &Visits);
    }
};

// Does the work of Capture for a Systems set but leaves CapturedLine alone, since these records
// serve only for hashing and comparing.
void CaptureQuietly(OstrakSavedGameData& out, const OstrakSavedGameData::Systems& systems)
{
    if (systems.GlobalState)
        FillGlobalState(out, *systems.GlobalState);
    FillOthers(out, systems);
}

// The save loaded into systems of its own and written again; false when it
// does not load.
bool CaptureAsLoaded(OstrakSavedGameData& out, const OstrakSavedGameData& save)
{
    // The seven systems live on the heap for the length of this call and are freed on either
    // return.
    std::unique_ptr<ScratchSystems> scratch(new ScratchSystems());
    if (!ApplyBuffers(save, scratch->Get(), false))
        return false;
    // Reached only after a full load, so a failed one leaves the output as it was. A system whose
    // buffer was empty is written here in its freshly constructed form, so the output may hold
    // bytes where the save has none.
    CaptureQuietly(out, scratch->Get());
    return true;
}

}  // namespace

void OstrakSavedGameData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSavedGameData C;
    m->AddMemberProperty<ByteArray>("GlobalStateBuffer", &C::GlobalStateBuffer, 0, nullptr, "The global state");
    m->AddMemberProperty<ByteArray>("DiaryBuffer", &C::DiaryBuffer, 0, nullptr, "The diary");
    m->AddMemberProperty<ByteArray>("SpawnInShelterSystemBuffer", &C::SpawnInShelterSystemBuffer, 0, nullptr,
                                    "Unused");
    m->AddMemberProperty<ByteArray>("CurrentDateTimeBuffer", &C::CurrentDateTimeBuffer, 0, nullptr,
                                    "The current date and time");
    m->AddMemberProperty<ByteArray>("ShelterAttackSystemBuffer", &C::ShelterAttackSystemBuffer, 0, nullptr,
                                    "The shelter attack system");
    m->AddMemberProperty<ByteArray>("ScavengeReturnSystemBuffer", &C::ScavengeReturnSystemBuffer, 0, nullptr,
                                    "The scavenge return system");
    m->AddMemberProperty<ByteArray>("TraumaSystemBuffer", &C::TraumaSystemBuffer, 0, nullptr, "The trauma system");
    m->AddMemberProperty<ByteArray>("VisitSystemBuffer", &C::VisitSystemBuffer, 0, nullptr, "The visit scheduler");
    m->AddBoolProperty("Victory", &C::Victory, 0, nullptr, "The war was survived");
    m->AddBoolProperty("Escaped", &C::Escaped, 0, nullptr, "The game ended by escaping");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("KV1_AlternateVictory", &C::KV1_AlternateVictory, 0, nullptr, "Alternate ending reached");
    m->SetLastPropertyVersion(3);
    m->AddBoolProperty("FinishedGame", &C::FinishedGame, 0, nullptr, "The game has ended");
    m->AddGUIDProperty("GUID", &C::GUID, 2, nullptr, "Identity of this saved game");
}

OstrakSavedGameData::Systems OstrakSavedGameData::Systems::Live()
{
    // The order of the arguments must match the one in ScratchSystems::Get, as both fill the same
    // constructor.
    return Systems(&gOstrakGlobalState, &gOstrakDiary, &gOstrakCurrentDateTime, &gOstrakShelterAttackSystem,
                   &gOstrakScavengeReturnSystem, &gOstrakTraumaSystem, &gOstrakVisitsSystem);
}

// Each new record gets its own identity, the temporary ones in the hash functions included. The
// hash leaves the GUID out, so equal contents still give equal hashes.
OstrakSavedGameData::OstrakSavedGameData() { GUID.Generate(); }

void OstrakSavedGameData::Capture(OstrakGlobalState& state)
{
    FillGlobalState(*this, state);
    // Must follow the fill, because the checksum in the line is taken from GlobalStateBuffer. The
    // text is kept in the record here and not printed.
    CapturedLine = GlobalStateLine("stored", state, GlobalStateBuffer);
}

void OstrakSavedGameData::Capture(const Systems& systems)
{
    // Without a global state, the state buffer, the four flags and CapturedLine keep their earlier
    // values.
    if (OstrakGlobalState* state = systems.GlobalState)
        Capture(*state);
    FillOthers(*this, systems);
}

// Chains one CRC through the buffers and then the flags. The order of both lists is part of the
// result, so moving an entry changes the hash of an unchanged save.
uint32_t OstrakSavedGameHash(const OstrakSavedGameData& save)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const DynArray<uint8_t>* buffer :
         {&save.GlobalStateBuffer, &save.DiaryBuffer, &save.SpawnInShelterSystemBuffer, &save.CurrentDateTimeBuffer,
          &save.ShelterAttackSystemBuffer, &save.ScavengeReturnSystemBuffer, &save.TraumaSystemBuffer,
          &save.VisitSystemBuffer})
    {
        const uint32_t size = uint32_t(buffer->Size());
        // Hashing the length first marks where each buffer ends; otherwise the contents AB, C and
        // A, BC would give the same hash. The bytes go in lowest first on every machine: a size of
        // 300 becomes 44, 1, 0, 0.
        const uint8_t length[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
        crc = crc32(crc, length, 4);
        // An empty buffer may have a null data pointer, and crc32 would then return its starting
        // value and lose the sum built up so far.
        if (size)
            crc = crc32(crc, buffer->GetData(), uInt(size));
    }
    const uint8_t flags[4] = {save.Victory, save.Escaped, save.KV1_AlternateVictory, save.FinishedGame};
    return uint32_t(crc32(crc, flags, 4));
}

namespace
{
// Logs each buffer in which `mine` differs from `theirs` (the save as a load
// makes it), from which byte, with the sentence `how` ("live", "stored").
void LogDifferences(const char* how, const OstrakSavedGameData& mine, const OstrakSavedGameData& theirs)
{
    // Pointers to members let one loop pick the same buffer out of both records.
    // SpawnInShelterSystemBuffer and the four flags count in the hash but are not compared here.
    const struct
    {
        const char* name;
        DynArray<uint8_t> OstrakSavedGameData::*buffer;
    } buffers[] = {{"global state", &OstrakSavedGameData::GlobalStateBuffer},
                   {"diary", &OstrakSavedGameData::DiaryBuffer},
                   {"date and time", &OstrakSavedGameData::CurrentDateTimeBuffer},
                   {"shelter attack", &OstrakSavedGameData::ShelterAttackSystemBuffer},
                   {"scavenge return", &OstrakSavedGameData::ScavengeReturnSystemBuffer},
                   {"trauma", &OstrakSavedGameData::TraumaSystemBuffer},
                   {"visits", &OstrakSavedGameData::VisitSystemBuffer}};
    for (const auto& b : buffers)
    {
        const DynArray<uint8_t>& a = mine.*b.buffer;
        const DynArray<uint8_t>& other = theirs.*b.buffer;
        int first = 0;
        // Stops at the first unequal byte or at the end of the shorter buffer.
        while (first < a.Size() && first < other.Size() && a[first] == other[first])
            ++first;
        // Both sizes matter: if 100 bytes match the start of a 120 byte buffer, the scan ends at
        // 100, which is the first one's full size, and only the size comparison reveals the
        // difference. It is then reported from byte 100.
        if (first != a.Size() || a.Size() != other.Size())
            GameConsole::Print(1, CHANNEL,
                               "Saved game: the %s %s differs from the save's as loaded from byte %d (%d of %d bytes)",
                               how, b.name, first, a.Size(), other.Size());
    }
}
}  // namespace

// Makes the comparison callable from other files, as LogDifferences itself is local to this one.
void OstrakLogSavedGameDifferences(const char* how, const OstrakSavedGameData& mine,
                                   const OstrakSavedGameData& theirs)
{
    LogDifferences(how, mine, theirs);
}

// Hashes the save as written again after a scratch load, not its stored bytes. That makes the
// result comparable with OstrakLiveGameHash, which also hashes freshly written buffers. A save
// that does not load gives 0.
uint32_t OstrakLoadedGameHash(const OstrakSavedGameData& save, bool logDifferences)
{
    OstrakSavedGameData loaded;
    if (!CaptureAsLoaded(loaded, save))
        return 0;
    if (logDifferences)
        LogDifferences("stored", save, loaded);
    return OstrakSavedGameHash(loaded);
}

// Captures into a temporary record, so no existing save is changed. The save argument is optional
// and only adds log lines: the returned hash is the same with or without it, and also when that
// save does not load.
uint32_t OstrakLiveGameHash(const OstrakSavedGameData::Systems& systems, const OstrakSavedGameData* save)
{
    OstrakSavedGameData now;
    CaptureQuietly(now, systems);
    OstrakSavedGameData loaded;
    if (save && CaptureAsLoaded(loaded, *save))
        LogDifferences("live", now, loaded);
    return OstrakSavedGameHash(now);
}

bool OstrakSavedGameData::Apply(OstrakGlobalState& state) const
{
    // Stricter than the Systems form, where an empty buffer passes: here the global state is all
    // that is asked for, so a save without one is a failure and the state is left untouched.
    if (GlobalStateBuffer.IsEmpty())
        return false;
    const bool read = ReadWhole(GlobalStateBuffer, state.GetPropertyManager(), &state, "global state");
    state.FixUpAfterLoad();
    return read;
}

// A save with no filled buffers returns true here, since each empty one counts as read.
bool OstrakSavedGameData::Apply(const Systems& systems) const { return ApplyBuffers(*this, systems, true); }
