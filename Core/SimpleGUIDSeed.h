// Seeding of the generators behind SimpleGUID::Generate.
#pragma once

#include <cstdint>

// From now on every thread's generator starts, at the thread's first GUID,
// from `seed` and the number of threads seeded before it, instead of the
// system's entropy: a run that seeds it makes the same GUIDs in the same
// order each time (a played run on the host's game clock). Threads that
// made a GUID before keep their generators. Before the engine's threads start.
void SeedSimpleGUIDGenerators(uint64_t seed);

// With a fixed seed set: the calling thread's generator starts again from
// that seed and `salt`. A game continued from a save in a seeded run calls
// it with the save's hash, so that the GUIDs it makes do not repeat those
// its first run made and stored (an entity away from the scene keeps its
// GUID in the save). Without a fixed seed it does nothing.
void ReseedSimpleGUIDGenerator(uint64_t salt);
