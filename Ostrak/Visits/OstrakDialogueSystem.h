// OstrakDialogueSystem: the scripted conversations of the dwellers. A dialogue
// has variants (alternative versions of one conversation); a variant is an
// ordered list of lines, each the path of a localised string and the role of
// its speaker. The data is derived from the string table's "Dialogues" group
// (CollectDialogues) or read from "Dialogues.bin" in "Common" (Load), which
// the data compiler writes with SaveToWriter. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class FileReader;
class FileWriter;
class GameStringGroup;

struct OstrakDialogueVariantLine
{
    NameString Line;  // full string path: "Dialogues/<dialogue>[/<variant>]/<id>"
    NameString Role;  // the string id before its first "_"

    RTTI_DECLARE_RECORD(OstrakDialogueVariantLine)
};

struct OstrakDialogueVariant
{
    DynArray<OstrakDialogueVariantLine> Lines;
    // Roles of the lines in order, equal neighbours collapsed (A,A,B,A -> A,B,A).
    DynArray<NameString> Roles;
    NameString VariantName;  // empty for the dialogue group's own strings

    RTTI_DECLARE_RECORD(OstrakDialogueVariant)
};

struct OstrakDialogue
{
    DynArray<OstrakDialogueVariant> Variants;
    NameString Name;  // group ids below "Dialogues" joined with "/"

    RTTI_DECLARE_RECORD(OstrakDialogue)
};

class OstrakDialogueSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakDialogueSystem)
public:
    static const char* const FILE_NAME;  // "Dialogues.bin"
    // Longest string path a line keeps (longer ones are cut).
    static constexpr int MAX_PATH_LENGTH = 1023;

    OstrakDialogueSystem() = default;
    ~OstrakDialogueSystem() override = default;
    OstrakDialogueSystem(const OstrakDialogueSystem&) = delete;
    OstrakDialogueSystem& operator=(const OstrakDialogueSystem&) = delete;

    // Clears, then derives every dialogue from the string manager's
    // "Dialogues" group; empty when there is none.
    void CollectDialogues();
    // The same from the "Dialogues" group among root's subgroups (tools, tests).
    void CollectDialoguesFrom(GameStringGroup& root);
    // Builds the dialogue of group and of every group below it, appending
    // those with a variant (a group's dialogue after those of its subgroups).
    void AddDialoguesFromGroup(const GameStringGroup& dialogues, const GameStringGroup& group, const char* prefix);
    // Destroys every dialogue and frees the list.
    void Clear() { Dialogues.Reset(); }

    // Reads "Dialogues.bin" from "Common"; a missing file changes nothing.
    // A damaged one is reported and leaves the dialogues empty.
    bool Load();
    // Clears, then reads an open reader's u32 size and data (flags 0); a size
    // of 0 leaves the list empty. False, and empty, when the data is damaged.
    bool LoadFromReader(FileReader& reader);
    // Writes the u32 size and the data (flags 0) when the writer is open.
    bool SaveToWriter(FileWriter& writer);
    static const char* GetFileName() { return FILE_NAME; }

    // Empties out, then appends every variant of each dialogue named name
    // (all when filter is empty, else those whose VariantName is in filter);
    // a dialogue of that name without variants ends the search. The pointers
    // stay valid until the next Clear, Load or CollectDialogues.
    void FindVariants(const NameString& name, const DynArray<NameString>& filter,
                      DynArray<const OstrakDialogueVariant*>& out) const;

    const DynArray<OstrakDialogue>& GetDialogues() const { return Dialogues; }

private:
    DynArray<OstrakDialogue> Dialogues;
};

extern OstrakDialogueSystem gOstrakDialogueSystem;
