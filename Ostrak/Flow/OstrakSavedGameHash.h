// The hash of a saved game, and of the running game it would save, so that a
// save and a later load can be compared by their logs.
#pragma once

#include <cstdint>

#include "Ostrak/Flow/OstrakSavedGameData.h"

// A CRC-32 (zlib's) of the game a save holds, as it is stored: each of the
// eight buffers in stored order as its length (u32, little endian) and its
// bytes, then the four flags (Victory, Escaped, KV1_AlternateVictory,
// FinishedGame) a byte each. The GUID stays out, so two saves of the same game
// hash alike.
uint32_t OstrakSavedGameHash(const OstrakSavedGameData& save);

// The hash of what the systems hold now: a capture taken and hashed, logging
// nothing. Right after a save's Apply it equals that save's hash exactly when
// the systems took back everything the save held.
uint32_t OstrakLiveGameHash(const OstrakSavedGameData::Systems& systems);
