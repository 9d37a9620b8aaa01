// OstrakDialogueSystem: the game's dialogues, read from "Dialogues.bin" in
// "common" on devices and gathered from the source dialogue resources in
// editor runs. This form keeps the file's bytes for the dialogue records
// that join it with the visits; a missing file leaves it empty.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class FileReader;

class OstrakDialogueSystem
{
public:
    static const char* const FILE_NAME;  // "Dialogues.bin"
    // Largest dialogue file read.
    static constexpr uint32_t MAX_FILE_SIZE = 16u << 20;

    // Clears, then reads "common/Dialogues.bin"; false when it is missing or
    // unreadable (the dialogues stay empty).
    bool Load();
    // Clears, then reads the dialogue data from an open reader.
    bool LoadFromReader(FileReader& reader);
    // Editor runs: nothing to gather from the source data yet.
    void CollectDialogues() { Clear(); }
    void Clear() { Data.Reset(); }
    uint32_t GetDataSize() const { return static_cast<uint32_t>(Data.Size()); }

private:
    DynArray<char> Data;
};

extern OstrakDialogueSystem gOstrakDialogueSystem;
