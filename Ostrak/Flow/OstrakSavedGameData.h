// OstrakSavedGameData: one saved game, a snapshot of the running game's
// persistent systems, each held as an opaque byte buffer, with copies of the
// end-of-game flags and the save's identity GUID. Class version 3 (Escaped
// came in version 2, KV1_AlternateVictory in version 3).
//
// This form captures and applies the global game state's buffer; the other
// systems' buffers are stored and read back as they stand until their
// systems save through here.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"

class OstrakGlobalState;

class OstrakSavedGameData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSavedGameData)
public:
    // Empty buffers, flags false, a fresh GUID.
    OstrakSavedGameData();
    ~OstrakSavedGameData() override = default;
    OstrakSavedGameData(const OstrakSavedGameData&) = delete;
    OstrakSavedGameData& operator=(const OstrakSavedGameData&) = delete;

    // Fills the global state's buffer from the state and copies its flags.
    void Capture(OstrakGlobalState& state);
    void Capture();
    // Reads a non-empty global state buffer into the state (then its
    // after-load fix-up); false when the buffer is empty or does not hold
    // one whole state.
    bool Apply(OstrakGlobalState& state) const;
    bool Apply() const;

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
};
