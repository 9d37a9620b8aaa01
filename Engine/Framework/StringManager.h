// Localised texts: the table of every text shown to the player, looked up by a
// slash-separated string id and returned as UTF-16 in one of 14 language slots.
// On the device the table comes from the compiled file "L01n.bin"; the same
// classes describe the editor-side tree of groups, which stays empty there.
// Game thread only; the tables are read without locking.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

// Language slots. 14 stands for the current language in requests, 15 for no
// explicit choice in the configuration.
enum : uint32_t
{
    LANGUAGE_POLISH = 0,
    LANGUAGE_ENGLISH = 1,
    LANGUAGE_PORTUGUESE = 9,
    LANGUAGE_ANCIENT = 11,
    LANGUAGE_BRAZILIAN = 12,
    LANGUAGE_COUNT = 14,
    LANGUAGE_CURRENT = 14,
    LANGUAGE_DEFAULT = 15,
    LANGUAGE_NAME_COUNT = 16,
};

// Speaker and listener genders of a lookup.
enum : int
{
    GENDER_MALE = 0,
    GENDER_FEMALE = 1,
    GENDER_UNSPECIFIED = 2,
};

enum : uint32_t
{
    SPEAKER_NAME_COUNT = 28,
};

// The 16 language names ("Polish" ... "Turkish", "", "Default"), also the
// property names of a string's texts; null-terminated for value-name tables.
extern const char* const gLanguageNames[LANGUAGE_NAME_COUNT + 1];
// The slot's name; "" for 14 and for anything above 15.
const char* GetLanguageName(uint32_t slot);
// The code the system language is matched against ("pl", ..., "pt-BR", "tr").
const char* GetLanguageCode(uint32_t slot);
// The 28 speaker names: "none", 26 voice characters and an empty entry.
extern const char* const gSpeakerNames[SPEAKER_NAME_COUNT + 1];

// One localised line: an id, its speaker, a text per language slot and notes
// for the people who record and animate it. Texts may carry gender tags, which
// resolve per speaker and listener gender into a cache owned by the string.
class GameString : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(GameString)

public:
    enum : uint32_t
    {
        PIVOTDRIVE_DISABLED = 0,
        PIVOTDRIVE_SIGHTDIR = 1,
        PIVOTDRIVE_REVERSESIGHTDIR = 2,
    };

    GameString() = default;
    // A copy carries the texts, not the resolved forms.
    GameString(const GameString& other);
    GameString& operator=(const GameString& other);
    ~GameString() override;

    // The slot's text with its gender tags resolved for the speaker and the
    // listener (see StringManager::GetStringForLanguage); null when the slot
    // has no text or is outside 0..13. The result belongs to the string.
    const char16_t* Resolve(uint32_t slot, int speakerGender, int listenerGender);

    // The slot's raw text (null when none or outside 0..13).
    const char16_t* GetText(uint32_t slot) const { return slot < LANGUAGE_COUNT ? Texts[slot] : nullptr; }
    // Replaces the slot's text with a copy and drops its resolved forms.
    void SetText(uint32_t slot, const char16_t* text);
    uint32_t GetSpeaker() const { return Speaker; }

    // An edited text must be resolved again: drops that slot's four resolved forms.
    void OnPropertyChanged(const char* propertyName) override;

    NameString Id;
    uint32_t Speaker = 0;
    char16_t* Texts[LANGUAGE_COUNT] = {};
    char* SituationDescription = nullptr;
    char* NotesForActors = nullptr;
    char* Notes = nullptr;
    char* Animation = nullptr;
    uint32_t AnimationPivotDrive = PIVOTDRIVE_DISABLED;
    bool AnimationLoop = false;
    float AnimationBlendTime = 0.0f;

private:
    void FreeTexts();
    void FreeResolved(uint32_t slot);

    // Resolved texts per slot, speaker gender and listener gender.
    char16_t* Resolved[LANGUAGE_COUNT][2][2] = {};
};

// A group of the editor-side tree: subgroups and strings, each found by Id.
class GameStringGroup : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(GameStringGroup)

public:
    GameStringGroup() = default;
    ~GameStringGroup() override;
    GameStringGroup(const GameStringGroup&) = delete;
    GameStringGroup& operator=(const GameStringGroup&) = delete;

    // Deletes every subgroup and string.
    void Clear();
    // Lookups by exact id through the sorted indexes; they are re-sorted when
    // their stamp differs from `stamp`. The component is [name, name+length).
    GameStringGroup* FindGroup(const char* name, int length, int32_t stamp);
    GameString* FindString(const char* name, int length, int32_t stamp);

    NameString Id;
    DynArray<GameStringGroup*> Groups;  // owned
    DynArray<GameString*> Strings;      // owned
    char* Notes = nullptr;

private:
    void SortIfStale(int32_t stamp);

    DynArray<GameStringGroup*> SortedGroups;
    DynArray<GameString*> SortedStrings;
    int32_t SortStamp = -1;
};

// One entry of the compiled table: which string, and where its path starts.
struct CompiledGameStringCollectionEntry
{
    RTTI_DECLARE_RECORD(CompiledGameStringCollectionEntry)

    int32_t StringIndex = 0;
    int32_t PathStartOffset = 0;
};

// The compiled table: every string's full path, the entries sorted by path
// (strcmp order) and the strings themselves.
class CompiledGameStringCollection : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(CompiledGameStringCollection)

public:
    CompiledGameStringCollection() = default;
    CompiledGameStringCollection(const CompiledGameStringCollection&) = delete;
    CompiledGameStringCollection& operator=(const CompiledGameStringCollection&) = delete;

    // Whether every entry points inside "Paths" at a terminated path and at an
    // existing string, with the paths in strcmp order. Prints one console
    // error naming the first fault.
    bool Validate() const;
    // The entry's path; only valid after Validate succeeded.
    const char* GetPath(int entry) const { return Paths.GetData() + Entries[entry].PathStartOffset; }
    // Lower bound by strcmp; the string with exactly this path, or null.
    GameString* Find(const char* path);

    DynArray<char> Paths;
    DynArray<CompiledGameStringCollectionEntry> Entries;
    DynArray<GameString> Strings;
};

class StringManager : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(StringManager)

public:
    // Clears everything, starts with English as the detected language and
    // detects the system language.
    StringManager();
    ~StringManager() override;
    StringManager(const StringManager&) = delete;
    StringManager& operator=(const StringManager&) = delete;

    // The compiled table: "L01n.bin" in "Common", no extension added.
    static constexpr const char* COMPILED_FILE_NAME = "L01n.bin";
    static constexpr const char* COMPILED_FILE_DIRECTORY = "Common";

    // Chooses the detected language from the project's languages and the
    // system language code, and may set the configured text language.
    void DetectLanguage();

    // Reads "L01n.bin" from "Common" when it exists, replacing any previous
    // table. A missing file leaves no compiled table and reports nothing; a
    // damaged one is reported and leaves no compiled table either.
    void LoadCompiled();
    // The editable source path, not available in this program: clears the
    // tree and the compiled table, logs and reports the assertion.
    void LoadSource();

    // The configured "Text language" when below 14, otherwise the detected one.
    uint32_t GetCurrentLanguage() const;
    uint32_t GetDetectedLanguage() const { return DetectedLanguage; }
    // The slot chosen from the system language by the platform's game thread.
    void SetSystemLanguage(uint32_t slot) { DetectedLanguage = slot; }

    GameString* FindStringByPath(const char* path);

    // The string's text for the slot (14 = current) with gender tags resolved
    // (genders 0 male, 1 female, 2 unspecified). With fall back, a missing text
    // is taken from English, then Polish. Null when nothing is found; with
    // report missing an unknown id is logged. The speaker name, when asked
    // for, is set whenever the string exists (null otherwise).
    const char16_t* GetStringForLanguage(const char* id, int speakerGender, int listenerGender, uint32_t slot,
                                         const char** speakerName, bool fallBack, bool reportMissing);
    const char16_t* GetString(const char* id, uint32_t slot, const char** speakerName, bool fallBack,
                              bool reportMissing);

    // Appends the path itself when it names a string, or the full paths of
    // every string below it when it names a group.
    void CollectStringIds(const char* path, DynArray<NameString>& out);
    // Sets the bit of every character (and its upper-case form) used in the
    // slot's texts of the group tree; code points past the bitmap's
    // `wordCount` words are left out.
    void CollectUsedCharacters(uint32_t slot, uint32_t* bitmap, uint32_t wordCount);

    // Takes ownership of a compiled table (tests and tools); null removes it.
    void SetCompiledCollection(CompiledGameStringCollection* collection);
    CompiledGameStringCollection* GetCompiledCollection() { return Compiled; }
    GameStringGroup& GetRootGroup() { return RootGroup; }
    // Marks the tree's sorted indexes stale after the tree changed.
    void InvalidateTree() { ++ReloadStamp; }

    // Who stores a language chosen by the detection (the configuration
    // facade; by default the engine configuration's "Text language"), and who
    // hears that the language changed (the game's delegate; by default nobody).
    typedef void (*LanguageSetter)(uint32_t slot);
    typedef void (*LanguageChangedHook)();
    static void SetLanguageHandlers(LanguageSetter setter, LanguageChangedHook changed);

    GameStringGroup RootGroup;

private:
    GameString* FindInTree(const char* path);

    int32_t ReloadStamp = 0;
    CompiledGameStringCollection* Compiled = nullptr;  // owned
    uint32_t DetectedLanguage = LANGUAGE_ENGLISH;
};

// The engine's string table while the engine runs; null otherwise.
extern StringManager* gStringManager;
