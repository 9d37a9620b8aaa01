// Seeding of the generators behind SimpleGUID::Generate.
#pragma once

#include <cstdint>

// From now on every thread's generator starts, at the thread's first GUID,
// from `seed` and the number of threads seeded before it, instead of the
// system's entropy: a run that seeds it makes the same GUIDs in the same
// order each time (a played run on the host's game clock). Threads that
// made a GUID before keep their generators. Before the engine's threads start.
void SeedSimpleGUIDGenerators(uint64_t seed);
