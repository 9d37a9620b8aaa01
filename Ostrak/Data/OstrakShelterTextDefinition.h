// The sentences of the shelter description that the inventory screen shows:
// each list pairs a localisation key with the condition under which it is
// said (comfort mood, counts of chairs, beds, radios, guitars and books, the
// defence, a child's condition), plus the stimulant sentences. The comfort
// configuration holds two sets, one for a shelter of one person (Singular:
// sentences in the first dweller's gender) and one for more.
// BuildShelterDescription composes the title and the body from the shelter's
// state. Plain records, read by the game thread.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

// Count classes of the count selectors.
enum OstrakShelterCount : uint32_t
{
    OSTRAK_SHELTER_COUNT_INVALID = 0,
    OSTRAK_SHELTER_COUNT_ZERO = 1,
    OSTRAK_SHELTER_COUNT_ONE = 2,
    OSTRAK_SHELTER_COUNT_MANY = 3,
};

struct OstrakShelterOpeningTextDefinition
{
    NameString Text;
    int32_t DepressionFrom = 0;
    int32_t DepressionTo = 0;
    RTTI_DECLARE_RECORD(OstrakShelterOpeningTextDefinition)
};

struct OstrakShelterChairsAndArmChairsTextDefinition
{
    NameString Text;
    uint32_t ChairsCount = 0;
    uint32_t ArmchairsCount = 0;
    RTTI_DECLARE_RECORD(OstrakShelterChairsAndArmChairsTextDefinition)
};

struct OstrakShelterBedsTextDefinition
{
    NameString Text;
    uint32_t BedsCount = 0;
    RTTI_DECLARE_RECORD(OstrakShelterBedsTextDefinition)
};

struct OstrakShelterRadioTextDefinition
{
    NameString Text;
    uint32_t RadioCount = 0;
    RTTI_DECLARE_RECORD(OstrakShelterRadioTextDefinition)
};

struct OstrakShelterGuitarAndQuenaTextDefinition
{
    NameString Text;
    uint32_t QuenasCount = 0;
    uint32_t GuitarsCount = 0;
    RTTI_DECLARE_RECORD(OstrakShelterGuitarAndQuenaTextDefinition)
};

struct OstrakShelterBooksTextDefinition
{
    NameString Text;
    int32_t BooksFrom = 0;
    int32_t BooksTo = 0;
    RTTI_DECLARE_RECORD(OstrakShelterBooksTextDefinition)
};

struct OstrakShelterClosingTextDefinition
{
    NameString Text;
    int32_t DepressionFrom = 0;
    int32_t DepressionTo = 0;
    RTTI_DECLARE_RECORD(OstrakShelterClosingTextDefinition)
};

struct OstrakShelterDefenceTextDefinition
{
    NameString Text;
    int32_t DefenceFrom = 0;
    int32_t DefenceTo = 0;
    RTTI_DECLARE_RECORD(OstrakShelterDefenceTextDefinition)
};

struct OstrakShelterStimulantsTextDefinition
{
    NameString ConsumeCoffee;
    NameString ConsumeCigarettes;
    NameString LackOfCoffee;
    NameString LackOfCigarettes;
    NameString LackOfCoffeAndCigarettes;
    RTTI_DECLARE_RECORD(OstrakShelterStimulantsTextDefinition)
};

struct OstrakShelterChildTextDefinition
{
    NameString Text;
    NameString ParameterName;
    int32_t ParameterLevel = 0;
    RTTI_DECLARE_RECORD(OstrakShelterChildTextDefinition)
};

// The description's two texts, each ending with one 0 unit, and the counts
// gathered for it (names compare without regard to case).
struct OstrakShelterDescription
{
    struct Count
    {
        NameString Name;
        int32_t Value = 0;
    };
    DynArray<char16_t> Title;
    DynArray<char16_t> Body;
    DynArray<Count> Counts;

    void SetCount(const char* name, int32_t value);
    // The count of the name; `found` (may be null) tells whether it was
    // counted at all.
    int32_t GetCount(const char* name, bool* found = nullptr) const;
    // The count class: Zero below 1 or when not counted, One, Many from 2.
    uint32_t GetCountClass(const char* name) const;
};

struct OstrakShelterTextDefinition
{
    DynArray<OstrakShelterOpeningTextDefinition> OpeningTexts;
    DynArray<OstrakShelterChairsAndArmChairsTextDefinition> ChairsTexts;
    DynArray<OstrakShelterBedsTextDefinition> BedsTexts;
    DynArray<OstrakShelterRadioTextDefinition> RadioTexts;
    DynArray<OstrakShelterGuitarAndQuenaTextDefinition> GuitarTexts;
    DynArray<OstrakShelterBooksTextDefinition> BookTexts;
    DynArray<OstrakShelterClosingTextDefinition> ClosingTexts;
    DynArray<OstrakShelterDefenceTextDefinition> DefenceTexts;
    OstrakShelterStimulantsTextDefinition StimulantsTexts;
    DynArray<OstrakShelterChildTextDefinition> ChildTexts;
    // Not stored: sentences in the first dweller's gender (the one-person set).
    bool Singular = false;

    // Empties every list and the stimulant keys; Singular stays.
    void Clear();

    // Composes the shelter's description into `out` (expected empty) from
    // the game scene, the global inventory, the visits in progress, the
    // dwellers away scavenging and the comfort configuration's two sets.
    static void BuildShelterDescription(OstrakShelterDescription& out);

    RTTI_DECLARE_RECORD(OstrakShelterTextDefinition)
};
