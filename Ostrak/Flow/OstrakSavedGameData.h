// OstrakSavedGameData: one saved game, a snapshot of the running game's
// persistent systems, each held as an opaque byte buffer, with copies of the
// end-of-game flags and the save's identity GUID. Class version 3 (Escaped
// came in version 2, KV1_AlternateVictory in version 3).
//
// Each buffer holds exactly what its system's serialisation wrote (flags 1,
// no header of its own): the global state, the date and time, the shelter
// attack, scavenge return and trauma systems through their descriptions; the
// diary and the visit scheduler through their own serialisation hooks.
// SpawnInShelterSystemBuffer is kept for the stored form and never written.
#pragma once

#include <cstdint>
#include <string>

#include "Core/DynArray.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"

class OstrakGlobalState;
class OstrakDiary;
struct OstrakCurrentDateTime;
class OstrakShelterAttackSystem;
class OstrakScavengeReturnSystem;
class OstrakTraumaSystem;
class OstrakVisitsSystem;

class OstrakSavedGameData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSavedGameData)
public:
    // The systems a saved game is taken from and given back to. Live() names
    // the process-wide ones; tests and tools may name their own. A null
    // system's buffer is neither captured nor applied.
    struct Systems
    {
        Systems() = default;
        Systems(OstrakGlobalState* state, OstrakDiary* diary, OstrakCurrentDateTime* clock,
                OstrakShelterAttackSystem* attacks, OstrakScavengeReturnSystem* returns, OstrakTraumaSystem* trauma,
                OstrakVisitsSystem* visits)
            : GlobalState(state), Diary(diary), DateTime(clock), ShelterAttack(attacks), ScavengeReturn(returns),
              Trauma(trauma), Visits(visits)
        {
        }

        OstrakGlobalState* GlobalState = nullptr;
        OstrakDiary* Diary = nullptr;
        OstrakCurrentDateTime* DateTime = nullptr;
        OstrakShelterAttackSystem* ShelterAttack = nullptr;
        OstrakScavengeReturnSystem* ScavengeReturn = nullptr;
        OstrakTraumaSystem* Trauma = nullptr;
        OstrakVisitsSystem* Visits = nullptr;

        static Systems Live();
    };

    // Empty buffers, flags false, a fresh GUID.
    OstrakSavedGameData();
    ~OstrakSavedGameData() override = default;
    OstrakSavedGameData(const OstrakSavedGameData&) = delete;
    OstrakSavedGameData& operator=(const OstrakSavedGameData&) = delete;

    // Refills the seven written buffers from the systems (each measured,
    // then written) and copies the global state's four end-of-game flags.
    void Capture(const Systems& systems);
    void Capture() { Capture(Systems::Live()); }
    // Only the global state's buffer and the flags (the others keep theirs).
    void Capture(OstrakGlobalState& state);
    // The last capture's "Saved game: stored day ..." line, for the save to
    // print once the record is in its place.
    const std::string& GetCapturedLine() const { return CapturedLine; }

    // Gives the buffers back to the systems in a fixed order: the global
    // state (when stored), its after-load fix-up (always), the diary, the
    // date and time, the shelter attack, scavenge return and trauma systems,
    // the visits. An empty buffer leaves its system as it was. Every read is
    // bounded by its buffer, and a buffer must be used up exactly: at the
    // first one that is not, the apply stops and answers false (the systems
    // applied before it keep what they read, so the caller starts a fresh
    // game instead).
    bool Apply(const Systems& systems) const;
    bool Apply() const { return Apply(Systems::Live()); }
    // Only the global state's buffer (then the fix-up); false when it is
    // empty or does not hold one whole state.
    bool Apply(OstrakGlobalState& state) const;

    DynArray<uint8_t> GlobalStateBuffer;
    DynArray<uint8_t> DiaryBuffer;
    DynArray<uint8_t> SpawnInShelterSystemBuffer;  // never written
    DynArray<uint8_t> CurrentDateTimeBuffer;
    DynArray<uint8_t> ShelterAttackSystemBuffer;
    DynArray<uint8_t> ScavengeReturnSystemBuffer;
    DynArray<uint8_t> TraumaSystemBuffer;
    DynArray<uint8_t> VisitSystemBuffer;
    bool Victory = false;
    bool Escaped = false;               // since version 2
    bool KV1_AlternateVictory = false;  // since version 3
    bool FinishedGame = false;
    SimpleGUID GUID;

private:
    std::string CapturedLine;  // not part of the record
};
