/*
 * Keeps the game's localised texts and finds them by slash-separated id. A lookup goes from the
 * manager to the compiled table when one is installed, otherwise down the group tree, and ends at
 * a string object that picks the language slot and resolves gender tags into its own cache.
 * Returned text therefore points into the tables and dies when they are replaced or edited. The
 * compiled table is checked for size and then for order and bounds before it is installed, because
 * its binary search relies on both. Language detection runs at construction and supplies the slot
 * used while the configuration names none.
 */
#include "Engine/Framework/StringManager.h"

#include <algorithm>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/ProjectConfig.h"
#include "iPhone/PlatformEnvironment.h"

StringManager* gStringManager = nullptr;

// Indexed by language slot, so the order is fixed by the slot numbers. GameString registers its
// text properties under these names and OnPropertyChanged matches on them, so both must keep using
// this table.
const char* const gLanguageNames[LANGUAGE_NAME_COUNT + 1] = {
    "Polish",  "English",    "German", "French",  "Italian", "Spanish", "Japanese", "Chinese", "Russian",
    "Portuguese", "Korean", "Ancient", "Brazilian", "Turkish", "", "Default", nullptr,
};

namespace
{
// Indexed by slot like gLanguageNames, but covers just the 14 slots that hold texts.
const char* const LanguageCodes[LANGUAGE_COUNT] = {
    "pl", "en", "de", "fr", "it", "es", "ja", "zh-Hans", "ru", "prt", "ko", "anc", "pt-BR", "tr",
};

// The order follows the PIVOTDRIVE_ values 0 to 2, and the null ends the list.
const char* const PivotDriveNames[] = {"Disabled", "SightDir", "ReverseSightDir", nullptr};

void StoreLanguageInConfig(uint32_t slot)
{
    // Without an engine configuration the choice is dropped here; DetectLanguage still keeps it in
    // DetectedLanguage.
    if (EngineConfig* config = GetEngineConfig())
        config->TextLanguage = slot;
}

// Shared by the whole program, not per manager. SetLanguageHandlers never leaves this pointer
// null, so DetectLanguage calls it unchecked; the changed hook below may be null and is tested
// first.
StringManager::LanguageSetter LanguageSetterHandler = &StoreLanguageInConfig;
StringManager::LanguageChangedHook LanguageChangedHandler = nullptr;

// Plain ASCII folding, independent of the C locale. Callers cast to unsigned char so that bytes
// above 127 do not arrive as negative values.
int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Whether `text` begins with `prefix`, ignoring ASCII case.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    // A text that ends before the prefix does is a mismatch, and an empty prefix matches every
    // text.
    for (; *prefix; ++text, ++prefix)
        if (!*text || LowerAscii(static_cast<unsigned char>(*text)) != LowerAscii(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// strcmp of [component, component+length) against a terminated id; an empty
// or null id sorts first.
int CompareComponent(const char* component, int length, const char* id)
{
    // A null id is compared as empty text, so strlen below is not handed a null pointer.
    if (!id)
        id = "";
    const int idLength = static_cast<int>(std::strlen(id));
    // The component is a slice of a longer path with no terminator of its own, so the comparison
    // must stop at the shorter length. For "menu" out of "menu/start" against the id "menus", 4
    // characters are equal and 4 < 5 gives -1.
    const int common = length < idLength ? length : idLength;
    const int result = common > 0 ? std::strncmp(component, id, common) : 0;
    if (result != 0)
        return result;
    // With an equal common part the shorter one sorts first, as strcmp would order them.
    return length < idLength ? -1 : (length > idLength ? 1 : 0);
}

// The tag text of the invalid-tag message, as UTF-8 (the console takes bytes).
void AppendUtf8(DynArray<char>& out, char16_t unit)
{
    if (unit < 0x80)
        out.Add(static_cast<char>(unit));
    else if (unit < 0x800)
    {
        // Two bytes: the upper 5 bits, then the lower 6. U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 |
        // 0x29 = 0xA9.
        out.Add(static_cast<char>(0xC0 | (unit >> 6)));
        out.Add(static_cast<char>(0x80 | (unit & 0x3F)));
    }
    else
    {
        // Three bytes carrying 4, 6 and 6 bits. U+20AC gives 0xE2, 0x82, 0xAC.
        out.Add(static_cast<char>(0xE0 | (unit >> 12)));
        out.Add(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.Add(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

// Takes a length because the tag characters are a slice of the text or a small local array,
// neither of them terminated.
void ReportInvalidTag(const char16_t* tag, int length)
{
    DynArray<char> text;
    for (int i = 0; i < length; ++i)
        AppendUtf8(text, tag[i]);
    // The console formats the text with %s, so the collected bytes need a terminator.
    text.Add(0);
    GameConsole::PrintError(2, "Invalid tag (%s)! Valid tags: m, f, mr, fr", text.GetData());
}

// Builds the text with every gender tag resolved; null (after the report) when
// a tag is invalid. See GameString::Resolve for the tag syntax.
char16_t* ResolveGenderTags(const char16_t* text, int speaker, int listener)
{
    // One state per position relative to a tag. With a female speaker, "Hi {ms|sir}{fs|lady}!"
    // copies "Hi ", skips the first tag because 1 is not GENDER_MALE, takes the second, drops its
    // '|' and gives "Hi lady!".
    enum State
    {
        COPYING,
        AFTER_BRACE,
        AFTER_GENDER,
        TAKEN,
        SKIPPED,
    };
    DynArray<char16_t> out;
    State state = COPYING;
    // The gender named by the tag being read; set after '{' and compared once the target letter is
    // known.
    int selected = 0;
    char16_t genderLetter = 0;
    for (const char16_t* p = text; *p; ++p)
    {
        const char16_t c = *p;
        switch (state)
        {
            case COPYING:
            case TAKEN:
                // Braces and bars have a meaning that depends on the state: '{' opens a tag only
                // outside one, while '|' and '}' are consumed only inside a taken tag. Elsewhere
                // they are copied like ordinary characters.
                if (state == COPYING && c == u'{')
                    state = AFTER_BRACE;
                else if (state == TAKEN && c == u'|')
                {
                }
                else if (state == TAKEN && c == u'}')
                    state = COPYING;
                else if (c == u' ')
                {
                    // Dropping a tag leaves its two neighbouring blanks; keep one.
                    if (out.Size() == 0 || out[out.Size() - 1] != u' ')
                        out.Add(c);
                }
                else
                    out.Add(c);
                break;
            case AFTER_BRACE:
                if (c == u'm' || c == u'M')
                    selected = GENDER_MALE;
                else if (c == u'f' || c == u'F')
                    selected = GENDER_FEMALE;
                else
                {
                    // Returning here discards everything collected so far; the caller falls back
                    // to the raw text.
                    ReportInvalidTag(p, 1);
                    return nullptr;
                }
                genderLetter = c;
                state = AFTER_GENDER;
                break;
            case AFTER_GENDER:
                if (c == u's' || c == u'S')
                    state = speaker == selected ? TAKEN : SKIPPED;
                else if (c == u'r' || c == u'R')
                    state = listener == selected ? TAKEN : SKIPPED;
                else
                {
                    // The gender letter was consumed one step earlier, so it is joined with the
                    // current character to show the whole tag in the message.
                    const char16_t tag[2] = {genderLetter, c};
                    ReportInvalidTag(tag, 2);
                    return nullptr;
                }
                break;
            case SKIPPED:
                // The '|' and the text of the rejected tag are passed over unread; only the
                // closing brace matters.
                if (c == u'}')
                    state = COPYING;
                break;
        }
    }
    // The caller owns this array. GameString keeps it in Resolved and releases it with delete[],
    // so it must come from new[].
    char16_t* result = new char16_t[out.Size() + 1];
    if (out.Size() > 0)
        std::memcpy(result, out.GetData(), sizeof(char16_t) * out.Size());
    result[out.Size()] = 0;
    return result;
}

void SetCharacterBit(uint32_t* bitmap, uint32_t wordCount, uint32_t code)
{
    // Bit code % 32 of word code / 32: 'A' (65) is bit 1 of word 2. Codes past the end are
    // ignored, so a bitmap of 4 words covers codes 0 to 127.
    if (code / 32 < wordCount)
        bitmap[code / 32] |= 1u << (code % 32);
}
}  // namespace

const char* GetLanguageName(uint32_t slot) { return slot < LANGUAGE_NAME_COUNT ? gLanguageNames[slot] : ""; }

const char* GetLanguageCode(uint32_t slot) { return slot < LANGUAGE_COUNT ? LanguageCodes[slot] : ""; }

// Indexed by GameString::Speaker. Index 0 doubles as the answer for a speaker value outside the
// table.
const char* const gSpeakerNames[SPEAKER_NAME_COUNT + 1] = {
    "none",    "Voice01", "Voice02", "Voice03", "Voice04", "Voice05", "Voice06", "Voice07", "Voice08", "Voice09",
    "Voice10", "Voice11", "Voice12", "Voice13", "Voice14", "Voice15", "Voice16", "Voice17", "Voice18", "Voice19",
    "Voice20", "Voice21", "Voice22", "Voice23", "Voice24", "Voice25", "Voice26", "",        nullptr,
};

// ---------------------------------------------------------------------------
// GameString

RTTI_IMPLEMENT_CLASS(GameString, RTTIPropertiesBase, "One localised line")

void GameString::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Id", &GameString::Id, 0, nullptr, "Last component of the string's path");
    m->AddEnumProperty("Speaker", &GameString::Speaker, 0, const_cast<char**>(gSpeakerNames), "Who says the line");
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
    {
        // One property per slot, all pointing into the Texts array. AddMemberProperty takes a
        // whole member, so the offset of the slot's element is set by hand: the array's offset
        // plus the pointer size times the slot.
        auto* text = new RTTIPropertyUnicodeString(gLanguageNames[slot], PROP_DONOTSERIALIZEXML, nullptr,
                                                   "The line in this language");
        text->SetOffset(RTTIMemberOffset(&GameString::Texts) + static_cast<uint32_t>(sizeof(char16_t*) * slot));
        m->AddProperty(text);
    }
    m->AddGroupProperty("Misc", 3, 0, "Notes");
    m->AddMemberProperty<RTTIPropertyString>("Situation description", &GameString::SituationDescription, 0, nullptr,
                                             "When the line is said");
    m->AddMemberProperty<RTTIPropertyString>("Notes for actors", &GameString::NotesForActors, 0, nullptr,
                                             "How the line is said");
    m->AddMemberProperty<RTTIPropertyString>("Notes", &GameString::Notes, 0, nullptr, "Free notes");
    m->AddGroupProperty("Animations", 4, 0, "Animation played with the line");
    m->AddMemberProperty<RTTIPropertyString>("Animation", &GameString::Animation, 0, nullptr, "Animation name");
    m->AddEnumProperty("AnimationPivotDrive", &GameString::AnimationPivotDrive, 0,
                       const_cast<char**>(PivotDriveNames), "How the animation turns the speaker");
    m->AddBoolProperty("AnimationLoop", &GameString::AnimationLoop, 0, nullptr, "Loop the animation");
    m->AddFloatProperty("AnimationBlendTime", &GameString::AnimationBlendTime, 0, nullptr, "Blend time in seconds");
}

// The member initialisers of the class have set the pointers to null before the body runs, so the
// assignment has nothing stale to free.
GameString::GameString(const GameString& other) : RTTIPropertiesBase(other) { *this = other; }

GameString& GameString::operator=(const GameString& other)
{
    // Needed because FreeTexts below would destroy the source's texts before they could be copied.
    if (this == &other)
        return *this;
    // Also drops the resolved forms, which were built from the old texts and would otherwise still
    // be returned by Resolve.
    FreeTexts();
    Id = other.Id;
    Speaker = other.Speaker;
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
        RTTIOwnedText::Assign(Texts[slot], other.Texts[slot]);
    RTTIOwnedText::Assign(SituationDescription, other.SituationDescription);
    RTTIOwnedText::Assign(NotesForActors, other.NotesForActors);
    RTTIOwnedText::Assign(Notes, other.Notes);
    RTTIOwnedText::Assign(Animation, other.Animation);
    AnimationPivotDrive = other.AnimationPivotDrive;
    AnimationLoop = other.AnimationLoop;
    AnimationBlendTime = other.AnimationBlendTime;
    return *this;
}

GameString::~GameString() { FreeTexts(); }

void GameString::FreeTexts()
{
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
    {
        FreeResolved(slot);
        RTTIOwnedText::Free(Texts[slot]);
    }
    RTTIOwnedText::Free(SituationDescription);
    RTTIOwnedText::Free(NotesForActors);
    RTTIOwnedText::Free(Notes);
    RTTIOwnedText::Free(Animation);
}

void GameString::FreeResolved(uint32_t slot)
{
    // Clearing the pointers after deletion is what makes the next Resolve build the text again; it
    // takes any non-null entry as current. Entries never resolved are null, which delete[]
    // accepts.
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 2; ++r)
        {
            delete[] Resolved[slot][s][r];
            Resolved[slot][s][r] = nullptr;
        }
}

void GameString::SetText(uint32_t slot, const char16_t* text)
{
    if (!BR_CHECK(slot < LANGUAGE_COUNT))
        return;
    // Pointers handed out earlier by Resolve for this slot end here. The new text must not be one
    // of those resolved forms, since they are freed before the copy is made.
    FreeResolved(slot);
    RTTIOwnedText::Assign(Texts[slot], text);
}

void GameString::OnPropertyChanged(const char* propertyName)
{
    if (!propertyName)
        return;
    // Edits through the property system bypass SetText, so the cache is dropped here by property
    // name. Names that belong to no language, such as "Notes", leave it alone.
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
        if (std::strcmp(propertyName, gLanguageNames[slot]) == 0)
        {
            FreeResolved(slot);
            return;
        }
}

// Tags: '{', a gender letter (m, f), a target letter (s speaker, r listener),
// '|', the text and '}'. The text stays only when the target's gender is the
// letter's. Both genders unspecified give the raw text, tags included.
const char16_t* GameString::Resolve(uint32_t slot, int speakerGender, int listenerGender)
{
    // Guards the indexing of Texts and Resolved, and tells the caller that the slot has no text so
    // that it can try another language.
    if (slot >= LANGUAGE_COUNT || !Texts[slot])
        return nullptr;
    // Only 0 and 1 name a gender; anything else is unspecified.
    const bool speakerKnown = speakerGender == GENDER_MALE || speakerGender == GENDER_FEMALE;
    const bool listenerKnown = listenerGender == GENDER_MALE || listenerGender == GENDER_FEMALE;
    if (!speakerKnown && !listenerKnown)
        return Texts[slot];
    // When just one gender is known the other counts as male. Speaker unspecified with a female
    // listener therefore uses the entry [0][1], the same as a male speaker with that listener.
    const int s = speakerKnown ? speakerGender : GENDER_MALE;
    const int r = listenerKnown ? listenerGender : GENDER_MALE;
    // A reference into the cache, so that the assignment below stores the result for later calls.
    char16_t*& cached = Resolved[slot][s][r];
    if (cached)
        return cached;
    char16_t* resolved = ResolveGenderTags(Texts[slot], s, r);
    // The failure is not cached: the raw text is returned and the invalid tag is reported again on
    // every such call.
    if (!resolved)
        return Texts[slot];
    cached = resolved;
    return cached;
}

// ---------------------------------------------------------------------------
// GameStringGroup

RTTI_IMPLEMENT_CLASS(GameStringGroup, RTTIPropertiesBase, "A group of localised strings")

void GameStringGroup::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Id", &GameStringGroup::Id, 0, nullptr, "Path component of the group");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<GameStringGroup>>(
        "Groups", &GameStringGroup::Groups, 0, nullptr, "Subgroups");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<GameString>>(
        "Strings", &GameStringGroup::Strings, 0, nullptr, "Strings of the group");
    m->AddMemberProperty<RTTIPropertyString>("Notes", &GameStringGroup::Notes, 0, nullptr, "Free notes");
}

GameStringGroup::~GameStringGroup()
{
    // Deleting a subgroup runs this destructor in turn, so the whole subtree goes with its top
    // group.
    Clear();
    RTTIOwnedText::Free(Notes);
}

void GameStringGroup::Clear()
{
    for (GameStringGroup* group : Groups)
        delete group;
    for (GameString* string : Strings)
        delete string;
    Groups.Reset();
    Strings.Reset();
    // The sorted indexes hold the same pointers as Groups and Strings without owning them. They
    // must be emptied too, or a lookup could reach deleted objects.
    SortedGroups.Reset();
    SortedStrings.Reset();
    // The manager's stamp starts at 0 and counts up, so -1 marks the indexes as not built.
    SortStamp = -1;
}

void GameStringGroup::SortIfStale(int32_t stamp)
{
    // The size comparison catches additions and removals made without a new stamp. A renamed id or
    // a one-for-one replacement keeps the sizes, so those need StringManager::InvalidateTree.
    if (SortStamp == stamp && SortedGroups.Size() == Groups.Size() && SortedStrings.Size() == Strings.Size())
        return;
    // Sorts copies, leaving Groups and Strings in their own order, which CollectGroup follows when
    // it lists ids.
    SortedGroups = Groups;
    SortedStrings = Strings;
    // The stable sort keeps equal ids in their original order, so a lookup finds the one added
    // first. The order must agree with CompareComponent, or the binary search misses entries.
    std::stable_sort(SortedGroups.begin(), SortedGroups.end(),
                     [](const GameStringGroup* a, const GameStringGroup* b) { return a->Id.Compare(b->Id) < 0; });
    std::stable_sort(SortedStrings.begin(), SortedStrings.end(),
                     [](const GameString* a, const GameString* b) { return a->Id.Compare(b->Id) < 0; });
    SortStamp = stamp;
}

namespace
{
template <class T>
T* LowerBoundById(DynArray<T*>& sorted, const char* name, int length)
{
    // Narrows to the first entry not below the name. Everything before low is smaller and
    // everything from high on is not, so low ends at the first match or at the place where one
    // would stand.
    int low = 0;
    int high = sorted.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (CompareComponent(name, length, sorted[middle]->Id.GetText()) > 0)
            low = middle + 1;
        else
            high = middle;
    }
    // low may equal the size when every id is smaller, so it is checked before the entry is read.
    if (low < sorted.Size() && CompareComponent(name, length, sorted[low]->Id.GetText()) == 0)
        return sorted[low];
    return nullptr;
}
}  // namespace

GameStringGroup* GameStringGroup::FindGroup(const char* name, int length, int32_t stamp)
{
    SortIfStale(stamp);
    return LowerBoundById(SortedGroups, name, length);
}

GameString* GameStringGroup::FindString(const char* name, int length, int32_t stamp)
{
    SortIfStale(stamp);
    return LowerBoundById(SortedStrings, name, length);
}

// ---------------------------------------------------------------------------
// CompiledGameStringCollection

RTTI_IMPLEMENT_RECORD(CompiledGameStringCollectionEntry, "One path of the compiled strings")

void CompiledGameStringCollectionEntry::RegisterProperties(RTTIPropertyManager* m)
{
    // Two 32-bit values make 8 bytes per entry in the file. CompiledCountsFit skips entries by
    // that size, so a field added here must be counted there too.
    m->AddIntProperty("StringIndex", &CompiledGameStringCollectionEntry::StringIndex, 0, nullptr,
                      "Index into Strings");
    m->AddIntProperty("PathStartOffset", &CompiledGameStringCollectionEntry::PathStartOffset, 0, nullptr,
                      "Byte offset of the path in Paths");
}

RTTI_IMPLEMENT_CLASS(CompiledGameStringCollection, RTTIPropertiesBase, "Compiled localised strings")

void CompiledGameStringCollection::RegisterProperties(RTTIPropertyManager* m)
{
    // The paths are bytes; char and int8_t arrays share one layout.
    auto* paths = new RTTIPropertyDynarray<RTTIPropertyChar>("Paths", 0, nullptr, "Every path, zero-terminated");
    paths->SetOffset(RTTIMemberOffset(&CompiledGameStringCollection::Paths));
    m->AddProperty(paths);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<CompiledGameStringCollectionEntry>>(
        "Entries", &CompiledGameStringCollection::Entries, 0, nullptr, "Entries sorted by path");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<GameString>>(
        "Strings", &CompiledGameStringCollection::Strings, 0, nullptr, "The strings");
}

bool CompiledGameStringCollection::Validate() const
{
    const int pathBytes = Paths.Size();
    for (int i = 0; i < Entries.Size(); ++i)
    {
        const CompiledGameStringCollectionEntry& entry = Entries[i];
        // Find indexes Strings with this value unchecked, so the range must hold before the table
        // is used.
        if (entry.StringIndex < 0 || entry.StringIndex >= Strings.Size())
        {
            GameConsole::PrintError(2, "Localization strings: entry %d names string %d of %d", i, entry.StringIndex,
                                    Strings.Size());
            return false;
        }
        // The offset must lie inside Paths, and a zero byte must follow before the end. Without it
        // strcmp in Find would run past the array.
        if (entry.PathStartOffset < 0 || entry.PathStartOffset >= pathBytes ||
            !std::memchr(Paths.GetData() + entry.PathStartOffset, 0, pathBytes - entry.PathStartOffset))
        {
            GameConsole::PrintError(2, "Localization strings: entry %d has no path at offset %d of %d", i,
                                    entry.PathStartOffset, pathBytes);
            return false;
        }
        // Lookups halve the entries, so they must be in path order.
        if (i > 0 && std::strcmp(GetPath(i - 1), GetPath(i)) > 0)
        {
            GameConsole::PrintError(2, "Localization strings: entry %d is out of order (%s)", i, GetPath(i));
            return false;
        }
    }
    return true;
}

GameString* CompiledGameStringCollection::Find(const char* path)
{
    // Lower bound: of several equal paths the first entry wins. The search is correct only for the
    // order that Validate checks.
    int low = 0;
    int high = Entries.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (std::strcmp(GetPath(middle), path) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // The result points into Strings and lasts as long as this table does.
    if (low < Entries.Size() && std::strcmp(GetPath(low), path) == 0)
        return &Strings[Entries[low].StringIndex];
    return nullptr;
}

// ---------------------------------------------------------------------------
// StringManager

RTTI_IMPLEMENT_CLASS(StringManager, RTTIPropertiesBase, "Localised texts")

void StringManager::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<GameStringGroup>>("RootGroup", &StringManager::RootGroup, 0,
                                                                      nullptr, "Root of the editor-side tree");
}

// Detection reads the project and engine configuration and calls the static handlers, so those
// should be set up before a manager is constructed for it to use them.
StringManager::StringManager() { DetectLanguage(); }

StringManager::~StringManager() { delete Compiled; }

void StringManager::SetLanguageHandlers(LanguageSetter setter, LanguageChangedHook changed)
{
    // A null setter restores the default instead of disabling storage. Handlers set after
    // construction take effect at the next DetectLanguage.
    LanguageSetterHandler = setter ? setter : &StoreLanguageInConfig;
    LanguageChangedHandler = changed;
}

void StringManager::DetectLanguage()
{
    const uint32_t mask = gProjectConfig.LanguageMask;
    const uint32_t defaultLanguage = gProjectConfig.DefaultLanguage;
    char code[16];
    GetSystemLanguageCode(code, sizeof(code));
    EngineConfig* config = GetEngineConfig();

    // First the answer for when the system language matches nothing: the project's default, or
    // English when that number is no text slot. The bound also keeps the shift below within 14
    // bits.
    uint32_t detected = defaultLanguage < LANGUAGE_COUNT ? defaultLanguage : LANGUAGE_ENGLISH;
    // The project does not ship the default language, so the lowest enabled slot replaces it. A
    // mask of 0x0C takes slot 2, and an empty mask leaves the default standing.
    if (!(mask & (1u << detected)))
        for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
            if (mask & (1u << slot))
            {
                detected = slot;
                break;
            }

    // Every Portuguese but that of Portugal reads the Brazilian texts.
    const size_t codeLength = std::strlen(code);
    const bool brazilian = StartsWithNoCase(code, "pt") &&
                           !(codeLength <= 5 && StartsWithNoCase("pt-PT", code));
    // Tells a real match from the fallback; the changed hook runs only for a match.
    bool chosen = false;
    if (StartsWithNoCase(code, "zh") && !StartsWithNoCase(code, "zh-Hans"))
    {
        // Traditional Chinese has no texts of its own: English, on every start.
        LanguageSetterHandler(LANGUAGE_ENGLISH);
        detected = LANGUAGE_ENGLISH;
        chosen = true;
    }
    else
    {
        // Otherwise the first enabled slot whose code shares the first two letters wins, so
        // "de-AT" selects "de". The length test comes first so that a shorter code is not
        // compared.
        int slot = -1;
        if (brazilian)
            slot = LANGUAGE_BRAZILIAN;
        else
            for (uint32_t n = 0; n < LANGUAGE_COUNT && slot < 0; ++n)
                if ((mask & (1u << n)) && codeLength >= 2 &&
                    LowerAscii(static_cast<unsigned char>(code[0])) == LowerAscii(LanguageCodes[n][0]) &&
                    LowerAscii(static_cast<unsigned char>(code[1])) == LowerAscii(LanguageCodes[n][1]))
                    slot = static_cast<int>(n);
        if (slot >= 0)
        {
            detected = static_cast<uint32_t>(slot);
            // A language the player already configured is kept; the detected one is stored only
            // while the setting still says no explicit choice.
            if (config && config->TextLanguage == LANGUAGE_DEFAULT)
                LanguageSetterHandler(detected);
            chosen = true;
        }
    }
    // Set before the hook runs, so a listener that asks for the current language gets the new one.
    DetectedLanguage = detected;
    if (chosen && LanguageChangedHandler)
        LanguageChangedHandler();
    GameConsole::Print(0, 2, "System language: %s (%d)", GetLanguageName(detected), static_cast<int>(detected));
}

uint32_t StringManager::GetCurrentLanguage() const
{
    const EngineConfig* config = GetEngineConfig();
    // Both 14 and 15 fail this test, so "no explicit choice" leads to the detected language.
    if (config && config->TextLanguage < LANGUAGE_COUNT)
        return config->TextLanguage;
    return DetectedLanguage;
}

void StringManager::SetCompiledCollection(CompiledGameStringCollection* collection)
{
    // Installing the same table again must not delete it. Otherwise the old table goes, and with
    // it every string and text pointer taken from it.
    if (collection == Compiled)
        return;
    delete Compiled;
    Compiled = collection;
}

namespace
{
// Far more texts than the game shows; a table beyond it is refused before its
// strings are built (each costs hundreds of bytes in memory).
const uint32_t MAX_COMPILED_STRINGS = 65536;

// Walks the file's counts without building anything: false, with a line
// naming the file, when its entries or strings pass MAX_COMPILED_STRINGS.
bool CompiledCountsFit(const char* name, const char* directory)
{
    // Follows the layout of the solid file: a size word, the path byte count and bytes, the entry
    // count and 8 bytes per entry, then the string count.
    FileReader reader(name, nullptr, directory, 0);
    uint32_t size = 0, pathBytes = 0, entries = 0, strings = 0;
    if (!reader.Read(&size, 4) || !size)
        return true;  // the solid reader says what is wrong with it
    if (!reader.Read(&pathBytes, 4) || (pathBytes && !reader.Read(nullptr, pathBytes)) || !reader.Read(&entries, 4))
        return true;
    // Start by assuming the entry count is too large; the block below switches to the strings when
    // the entries fit.
    const char* what = "entries";
    uint32_t count = entries;
    if (entries <= MAX_COMPILED_STRINGS)
    {
        // The entry count is already at most 65536 here, so entries * 8 is at most 524288 and
        // cannot overflow. A failed read also returns true, leaving the report to the loader.
        if ((entries && !reader.Read(nullptr, entries * 8)) || !reader.Read(&strings, 4) ||
            strings <= MAX_COMPILED_STRINGS)
            return true;
        what = "strings";
        count = strings;
    }
    GameConsole::PrintError(2, "Localization strings: %s/%s lists %u %s, more than the %u the table holds; refused",
                            directory, name, count, what, MAX_COMPILED_STRINGS);
    return false;
}
}  // namespace

void StringManager::LoadCompiled()
{
    if (!FileSystem::FileExists(COMPILED_FILE_NAME, nullptr, COMPILED_FILE_DIRECTORY))
        return;
    // The old table is released before the new one is read, so a failed load leaves none and
    // lookups go to the group tree.
    SetCompiledCollection(nullptr);
    if (!CompiledCountsFit(COMPILED_FILE_NAME, COMPILED_FILE_DIRECTORY))
        return;
    CompiledGameStringCollection* collection = new CompiledGameStringCollection();
    // Validate runs only after a successful read, and the table is installed only after both, so
    // Find never works on unchecked entries.
    if (!collection->LoadFromSolidFile(COMPILED_FILE_NAME, nullptr, COMPILED_FILE_DIRECTORY, 0) ||
        !collection->Validate())
    {
        GameConsole::PrintError(2, "Localization strings could not be read from %s/%s", COMPILED_FILE_DIRECTORY,
                                COMPILED_FILE_NAME);
        delete collection;
        return;
    }
    // Plain assignment is enough, as the previous table was already deleted above.
    Compiled = collection;
}

void StringManager::LoadSource()
{
    RootGroup.Clear();
    // The sorted indexes compare the stamp for equality, so any new value makes them stale.
    ReloadStamp += 2;
    SetCompiledCollection(nullptr);
    GameConsole::Print(2, 2, "Loading localization strings");
    BR_ASSERT(false && "Localization source files are not supported");
}

GameString* StringManager::FindInTree(const char* path)
{
    GameStringGroup* group = &RootGroup;
    for (;;)
    {
        // Each slash ends a group name and the last component names the string: "menu/main/start"
        // goes through group "menu", then "main", and looks up "start" there.
        const char* slash = std::strchr(path, '/');
        if (!slash)
            return group->FindString(path, static_cast<int>(std::strlen(path)), ReloadStamp);
        group = group->FindGroup(path, static_cast<int>(slash - path), ReloadStamp);
        if (!group)
            return nullptr;
        path = slash + 1;
    }
}

GameString* StringManager::FindStringByPath(const char* path)
{
    if (!path)
        return nullptr;
    // An installed table answers alone; a path it lacks is not searched for in the tree.
    if (Compiled)
        return Compiled->Find(path);
    return FindInTree(path);
}

const char16_t* StringManager::GetStringForLanguage(const char* id, int speakerGender, int listenerGender,
                                                    uint32_t slot, const char** speakerName, bool fallBack,
                                                    bool reportMissing)
{
    // Must come before the range check, because the value for the current language, 14, is itself
    // outside the text slots.
    if (slot == LANGUAGE_CURRENT)
        slot = GetCurrentLanguage();
    if (!id || slot >= LANGUAGE_COUNT)
        return nullptr;
    GameString* string = FindStringByPath(id);
    if (!string)
    {
        if (reportMissing)
            GameConsole::PrintError(2, "Unable to find string: %s", id);
        if (speakerName)
            *speakerName = nullptr;
        return nullptr;
    }
    const char16_t* text = string->Resolve(slot, speakerGender, listenerGender);
    // Only a missing text falls back; an empty but present one is returned as it is. The gender
    // tags of the fallback text are resolved the same way.
    if (!text && fallBack)
    {
        text = string->Resolve(LANGUAGE_ENGLISH, speakerGender, listenerGender);
        if (!text)
            text = string->Resolve(LANGUAGE_POLISH, speakerGender, listenerGender);
    }
    // Set even when no text was found, since the speaker belongs to the string and not to a
    // language. A number outside the table becomes "none".
    if (speakerName)
        *speakerName = gSpeakerNames[string->Speaker < SPEAKER_NAME_COUNT ? string->Speaker : 0];
    return text;
}

const char16_t* StringManager::GetString(const char* id, uint32_t slot, const char** speakerName, bool fallBack,
                                         bool reportMissing)
{
    // With both genders unspecified Resolve returns the raw text, so gender tags stay visible to
    // callers of this form.
    return GetStringForLanguage(id, GENDER_UNSPECIFIED, GENDER_UNSPECIFIED, slot, speakerName, fallBack,
                                reportMissing);
}

namespace
{
void AppendJoined(DynArray<NameString>& out, const DynArray<char>& prefix, const char* id)
{
    // The prefix is copied because the caller reuses it for every sibling. It must carry no
    // terminator, or the joined path would end there.
    DynArray<char> path(prefix);
    path.Add('/');
    SimpleStringHelpers::AppendText(path, id);
    path.Add(0);
    out.Add(NameString(path.GetData()));
}

void CollectGroup(const GameStringGroup& group, const DynArray<char>& prefix, DynArray<NameString>& out)
{
    // Lists a group's own strings before those of its subgroups, in tree order and not sorted by
    // id.
    for (const GameString* string : group.Strings)
        AppendJoined(out, prefix, string->Id.GetTextSafe());
    for (const GameStringGroup* subgroup : group.Groups)
    {
        DynArray<char> path(prefix);
        path.Add('/');
        SimpleStringHelpers::AppendText(path, subgroup->Id.GetText());
        CollectGroup(*subgroup, path, out);
    }
}

void CollectGroupCharacters(const GameStringGroup& group, uint32_t slot, uint32_t* bitmap, uint32_t wordCount)
{
    for (const GameStringGroup* subgroup : group.Groups)
        CollectGroupCharacters(*subgroup, slot, bitmap, wordCount);
    for (const GameString* string : group.Strings)
    {
        // Uses the raw text, so both variants of a gender tag are covered whichever is shown, and
        // the tag characters get bits as well. The language fallback is the same as in
        // GetStringForLanguage.
        const char16_t* text = string->GetText(slot);
        if (!text)
            text = string->GetText(LANGUAGE_ENGLISH);
        if (!text)
            text = string->GetText(LANGUAGE_POLISH);
        if (!text)
            continue;
        for (const char16_t* p = text; *p; ++p)
        {
            uint32_t code = *p;
            // Joins a surrogate pair into one code point: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. Reading p[1] stays in bounds because *p is not the
            // terminator.
            if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
            {
                code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p;
            }
            SetCharacterBit(bitmap, wordCount, code);
            // Upper-case forms are added so that text shown in capitals is covered too. The
            // conversion works on one UTF-16 unit, so larger code points are left out.
            if (code < 0x10000)
                if (const char16_t upper = SimpleStringHelpers::ToUpperChar(static_cast<char16_t>(code)))
                    SetCharacterBit(bitmap, wordCount, upper);
        }
    }
}
}  // namespace

void StringManager::CollectStringIds(const char* path, DynArray<NameString>& out)
{
    if (!path)
        return;
    if (Compiled)
    {
        const size_t length = std::strlen(path);
        for (int i = 0; i < Compiled->Entries.Size(); ++i)
        {
            const char* entryPath = Compiled->GetPath(i);
            if (std::strncmp(entryPath, path, length) == 0)
            {
                // Equal first characters are not enough: "menu" must match "menu" and "menu/start"
                // but not "menus/start". The index is in bounds, since the entry has at least
                // length characters before its terminator.
                const char next = entryPath[length];
                if (next == 0 || next == '/' || next == '\\')
                    out.Add(NameString(entryPath));
            }
        }
        return;
    }
    GameStringGroup* group = &RootGroup;
    // Moves along the path while path itself stays whole, because the results are full paths.
    const char* component = path;
    for (;;)
    {
        const char* slash = std::strchr(component, '/');
        const int length = static_cast<int>(slash ? slash - component : std::strlen(component));
        if (!slash)
        {
            // A string is tried before a group, so when both share a name only the string's path
            // is added.
            if (group->FindString(component, length, ReloadStamp))
            {
                out.Add(NameString(path));
                return;
            }
            group = group->FindGroup(component, length, ReloadStamp);
            if (!group)
                return;
            // Holds the group's full path without a terminator, as CollectGroup and AppendJoined
            // extend it.
            DynArray<char> prefix;
            SimpleStringHelpers::AppendText(prefix, path);
            CollectGroup(*group, prefix, out);
            return;
        }
        group = group->FindGroup(component, length, ReloadStamp);
        if (!group)
            return;
        component = slash + 1;
    }
}

void StringManager::CollectUsedCharacters(uint32_t slot, uint32_t* bitmap, uint32_t wordCount)
{
    if (!bitmap)
        return;
    // Resolved once here, so the whole tree is read in the same language.
    if (slot == LANGUAGE_CURRENT)
        slot = GetCurrentLanguage();
    CollectGroupCharacters(RootGroup, slot, bitmap, wordCount);
}
