// The emotional weight of one kind of diary event: the depression change it
// causes for its hero (the owner) and for everybody else, per psyche type,
// and what dwellers may say about it per morale level. Shelter attacks are
// graded by the loss they caused in a subclass. The records live in the
// polymorphic list "Events data" of the emotion influence configuration.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class OstrakGameEntity;

// The "Morale" levels of a dweller, from best to worst.
enum OstrakMoraleLevel : uint32_t
{
    OSTRAK_MORALE_CONTENT = 0,
    OSTRAK_MORALE_NEUTRAL = 1,
    OSTRAK_MORALE_SAD = 2,
    OSTRAK_MORALE_DEPRESSED = 3,
    OSTRAK_MORALE_BROKEN = 4,
};

// Who may speak a record's texts.
enum OstrakEventTextsFilter : uint32_t
{
    OSTRAK_TEXTS_FILTER_NONE = 0,
    OSTRAK_TEXTS_FILTER_ONLY_ADULTS = 1,
    OSTRAK_TEXTS_FILTER_ONLY_KIDS = 2,
};

// Value names of the morale levels and of the text filters (null-terminated).
extern const char* const OstrakMoraleLevelNames[];
extern const char* const OstrakEventTextsFilterNames[];

// A depression modifier for one psyche type (and sub-type; empty: the type in
// general). Positive values depress, negative ones cheer up.
struct OstrakPsycheValue
{
    NameString PsycheTag;
    NameString PsycheTagModifier;
    float DepressionModifier = 0.0f;

    RTTI_DECLARE_RECORD(OstrakPsycheValue)
};

// The localisation path of what a speaker of one morale level may say.
struct OstrakEventTextData
{
    NameString TextsPath;
    uint32_t Morale = OSTRAK_MORALE_SAD;

    RTTI_DECLARE_RECORD(OstrakEventTextData)
};

class OstrakEmotionalEventData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakEmotionalEventData)
public:
    OstrakEmotionalEventData() = default;
    ~OstrakEmotionalEventData() override = default;

    // Sorts both text lists by morale, Broken first and Content last.
    void OnAfterDeserialize(uint32_t flags) override;

    virtual const char* GetClassName() const { return "OstrakEmotionalEventData"; }
    // The one-line description of the record ("GroupID : EventID").
    virtual void Describe(DynArray<char>& out) const;

    // The owner's or the others' default modifier and psyche value list.
    float GetDefaultDepressionModifier(bool owner) const
    {
        return owner ? DefaultOwnerDepressionModifier : DefaultOthersDepressionModifier;
    }
    const DynArray<OstrakPsycheValue>& GetDepressionModifiers(bool owner) const
    {
        return owner ? OwnerDepressionModifier : OthersDepressionModifier;
    }

    // The texts path of the first text of the owner's or the others' list
    // whose morale is moraleLevel, after the list's speaker filter passed the
    // dweller (no dweller: always passes); the empty name otherwise.
    const NameString& GetText(bool owner, uint32_t moraleLevel, const OstrakGameEntity* dweller) const;

    // Quicksort (middle pivot) by morale, highest first; equal levels end in
    // no defined order.
    static void SortTextsByMorale(DynArray<OstrakEventTextData>& texts);

    uint32_t BarColor = 27;  // for the data's editors only
    NameString GroupID;
    NameString EventID;
    float DefaultOwnerDepressionModifier = 0.0f;
    float DefaultOthersDepressionModifier = 0.0f;
    DynArray<OstrakPsycheValue> OwnerDepressionModifier;
    DynArray<OstrakPsycheValue> OthersDepressionModifier;
    uint32_t OwnerTextsFilter = OSTRAK_TEXTS_FILTER_NONE;
    DynArray<OstrakEventTextData> OwnerTexts;
    uint32_t OthersTextsFilter = OSTRAK_TEXTS_FILTER_NONE;
    DynArray<OstrakEventTextData> OthersTexts;
};

// A shelter attack whose loss lies in [LossFrom, LossTo]; the group is the
// diary's kind name "ShelterAttacked".
class OstrakEmotionalEventShelterAttackData : public OstrakEmotionalEventData
{
    RTTI_DECLARE_CLASS(OstrakEmotionalEventShelterAttackData)
public:
    OstrakEmotionalEventShelterAttackData();
    ~OstrakEmotionalEventShelterAttackData() override = default;

    const char* GetClassName() const override { return "OstrakEmotionalEventShelterAttackData"; }
    // "GroupID : Loss [from - to]", the loss part cut to 31 characters.
    void Describe(DynArray<char>& out) const override;
    // Both bounds inclusive.
    bool HoldsLoss(float loss) const { return loss >= LossFrom && loss <= LossTo; }

    float LossFrom = 0.0f;
    float LossTo = 0.0f;
};

// Appends the description of a reflected object through its class's
// description hook; nothing when the class has none.
void OstrakDescribeObject(const RTTIPropertyManager* manager, const void* object, DynArray<char>& out);
