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

// The hash of the game a load of the save makes: the save applied to systems
// of its own (not the running game's) and captured again; 0 when it does not
// load. It equals the stored hash when the save holds all that a load
// restores (a load that completes what it reads, such as the visits system's
// visit types of a save holding none, makes it differ). With `logDifferences`, each buffer in which the save differs
// from its load is logged (from which byte).
uint32_t OstrakLoadedGameHash(const OstrakSavedGameData& save, bool logDifferences = false);

// The hash of what the systems hold now: a capture taken and hashed, logging
// nothing but, given the save just applied, each system whose bytes differ
// from those a load of that save makes (and from which byte). Right after a
// save's Apply it equals OstrakLoadedGameHash of that save exactly when the
// systems hold that save's game and nothing left from before.
uint32_t OstrakLiveGameHash(const OstrakSavedGameData::Systems& systems, const OstrakSavedGameData* save = nullptr);

// Logs each buffer in which `mine` differs from `theirs`, from which byte,
// naming `mine` by `how` ("re-stored": a continued game's first save beside
// the save it loaded).
void OstrakLogSavedGameDifferences(const char* how, const OstrakSavedGameData& mine,
                                   const OstrakSavedGameData& theirs);
