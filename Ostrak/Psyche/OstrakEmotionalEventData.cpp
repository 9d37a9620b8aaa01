/*
 * Event records are described to the property system here, and their speech texts are put in order
 * and looked up. After loading, OnAfterDeserialize sorts both text lists by morale, and GetText
 * later scans the owner's or the others' list for an exact level once the speaker has passed that
 * list's filter. The shelter attack subclass inherits all of this and adds a loss range.
 * Descriptions go through a hook stored in each property manager, which hands event records on to
 * the virtual Describe.
 */
#include "Ostrak/Psyche/OstrakEmotionalEventData.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

// The position of a name is its enum value, so "Sad" at index 2 stands for OSTRAK_MORALE_SAD.
// Names and enum must change together, and the closing null has to stay last.
const char* const OstrakMoraleLevelNames[] = {"Content", "Neutral", "Sad", "Depressed", "Broken", nullptr};
const char* const OstrakEventTextsFilterNames[] = {"None", "Only adults", "Only kids", nullptr};

namespace
{
// The cast only fits the table to an untyped parameter. The tables are constant and must not be
// written through the result.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// A null text adds nothing. No terminator is added either, so a caller who needs a C string must
// append the zero itself.
void AppendText(DynArray<char>& out, const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p)
        out.Add(*p);
}

// An empty sub-type still leaves the space after the tag.
void DescribePsycheValue(const void* object, DynArray<char>& out)
{
    const OstrakPsycheValue& value = *static_cast<const OstrakPsycheValue*>(object);
    AppendText(out, value.PsycheTag.GetText());
    AppendText(out, " ");
    AppendText(out, value.PsycheTagModifier.GetText());
}

// Describe is virtual, so this one hook serves the base record and the shelter attack record
// alike. The object must really be an OstrakEmotionalEventData, as nothing checks the cast.
void DescribeEventData(const void* object, DynArray<char>& out)
{
    static_cast<const OstrakEmotionalEventData*>(object)->Describe(out);
}
}  // namespace

// A null manager or a null object is accepted as well and leaves out unchanged.
void OstrakDescribeObject(const RTTIPropertyManager* manager, const void* object, DynArray<char>& out)
{
    if (manager && manager->DescribeFunction && object)
        manager->DescribeFunction(object, out);
}

RTTI_IMPLEMENT_BUILDER(OstrakPsycheValue, (void)0, "RTTIPropertiesBase", "A depression modifier of a psyche type",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakPsycheValue>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakPsycheValue>,
                        manager->DescribeFunction = &DescribePsycheValue))

void OstrakPsycheValue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakPsycheValue C;
    m->AddNameStringProperty("Psyche tag", &C::PsycheTag, 0, nullptr, "Psyche type of the dwellers concerned");
    m->AddNameStringProperty("Psyche tag modifier", &C::PsycheTagModifier, 0, nullptr,
                             "Psyche sub-type; empty: the type in general");
    m->AddFloatProperty("Depression modifier", &C::DepressionModifier, 0, nullptr,
                        "Change of \"Depressed\"; negative values cheer up");
}

RTTI_IMPLEMENT_RECORD(OstrakEventTextData, "What a speaker of one morale level may say")

void OstrakEventTextData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEventTextData C;
    m->AddEnumProperty("Morale", &C::Morale, 0, Names(OstrakMoraleLevelNames), "Morale level of the speaker");
    m->AddNameStringProperty("Texts path", &C::TextsPath, 0, nullptr, "Localisation path of the texts");
}

// ---------------------------------------------------------------------------
// Event data

RTTIPropertyManager* OstrakEmotionalEventData::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakEmotionalEventData, (void)0, "RTTIPropertiesBase", "Emotional weight of a diary event",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakEmotionalEventData>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakEmotionalEventData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakEmotionalEventData>,
                        manager->DescribeFunction = &DescribeEventData, manager->SetClassVersion(2)))

void OstrakEmotionalEventData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEmotionalEventData C;
    m->AddEnumProperty("Bar color", &C::BarColor, 0, nullptr, "Colour of the record in the data's editors");
    m->AddNameStringProperty("GroupID", &C::GroupID, 0, nullptr, "Group of the diary event (its kind name)");
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "Sub-id of the diary event within its group");
    m->AddFloatProperty("Default owner depression modifier", &C::DefaultOwnerDepressionModifier, 0, nullptr,
                        "The hero's modifier when no psyche value matches");
    m->AddFloatProperty("Default others depression modifier", &C::DefaultOthersDepressionModifier, 0, nullptr,
                        "Everybody else's modifier when no psyche value matches");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakPsycheValue>>(
        "Owner depression modifier", &C::OwnerDepressionModifier, 0x100000, nullptr, "The hero's modifiers by psyche");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakPsycheValue>>(
        "Others depression modifier", &C::OthersDepressionModifier, 0x100000, nullptr,
        "Everybody else's modifiers by psyche");
    m->AddEnumProperty("OwnerTextsFilter", &C::OwnerTextsFilter, 0, Names(OstrakEventTextsFilterNames),
                       "Who may speak the owner texts");
    // Applies to the property added just before it, so the two lines must stay together when
    // properties are moved or inserted.
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEventTextData>>(
        "Owner texts", &C::OwnerTexts, 0x100000, nullptr, "What the hero may say, per morale level");
    m->AddEnumProperty("OthersTextsFilter", &C::OthersTextsFilter, 0, Names(OstrakEventTextsFilterNames),
                       "Who may speak the others' texts");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEventTextData>>(
        "Others texts", &C::OthersTexts, 0x100000, nullptr, "What the others may say, per morale level");
}

void OstrakEmotionalEventData::OnAfterDeserialize(uint32_t flags)
{
    // The base class finishes its own work first; the lists are sorted once they hold the loaded
    // texts.
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    SortTextsByMorale(OwnerTexts);
    SortTextsByMorale(OthersTexts);
}

void OstrakEmotionalEventData::Describe(DynArray<char>& out) const
{
    AppendText(out, GroupID.GetText());
    AppendText(out, " : ");
    AppendText(out, EventID.GetText());
}

namespace
{
// Sorts the inclusive range in place, highest morale first. Levels 2, 0, 4, 1 take the pivot 0
// from index 1; swapping it with the last element gives 2, 1, 4, 0, and the front part is then
// sorted to 4, 2, 1. A range of one element or none ends at once.
void QuickSortByMorale(OstrakEventTextData* texts, int first, int last)
{
    while (first < last)
    {
        // The pivot is a copied value, so swapping the element it came from does not disturb the
        // partition.
        const uint32_t pivot = texts[first + (last - first) / 2].Morale;
        int i = first;
        int j = last;
        while (i <= j)
        {
            // Both scans use strict comparisons and stop at elements equal to the pivot. That
            // keeps them inside the range without an index check; with >= or <= they could run
            // past its ends.
            while (texts[i].Morale > pivot)
                ++i;
            while (texts[j].Morale < pivot)
                --j;
            if (i <= j)
            {
                if (i != j)
                    std::swap(texts[i], texts[j]);
                // Both indices move even when they met on one element; otherwise the loop would
                // never end for i == j.
                ++i;
                --j;
            }
        }
        // Recurse into the smaller side, loop over the larger one.
        if (j - first < last - i)
        {
            // Taking the smaller side keeps the recursion depth logarithmic, even when the
            // partitions are very uneven.
            QuickSortByMorale(texts, first, j);
            first = i;
        }
        else
        {
            QuickSortByMorale(texts, i, last);
            last = j;
        }
    }
}
}  // namespace

void OstrakEmotionalEventData::SortTextsByMorale(DynArray<OstrakEventTextData>& texts)
{
    // Lists of zero or one text return before their data pointer is used.
    if (texts.Size() >= 2)
        QuickSortByMorale(texts.GetData(), 0, texts.Size() - 1);
}

const NameString& OstrakEmotionalEventData::GetText(bool owner, uint32_t moraleLevel,
                                                    const OstrakGameEntity* dweller) const
{
    // The two lists have separate filters, so a kid may be barred from the owner's texts and still
    // speak the others'.
    const uint32_t filter = owner ? OwnerTextsFilter : OthersTextsFilter;
    if (dweller)
    {
        static const NameString kid("Kid");
        if (filter == OSTRAK_TEXTS_FILTER_ONLY_KIDS && !dweller->HasTag(kid))
            return NameString::Null;
        if (filter == OSTRAK_TEXTS_FILTER_ONLY_ADULTS && dweller->HasTag(kid))
            return NameString::Null;
    }
    // There is no fallback to a neighbouring level: with texts for Sad only, a Broken speaker gets
    // the empty name. If two texts share a level, the first one found wins, and sorting does not
    // fix which that is. The returned reference points into the record and lasts only while its
    // list is unchanged.
    for (const OstrakEventTextData& text : owner ? OwnerTexts : OthersTexts)
        if (text.Morale == moraleLevel)
            return text.TextsPath;
    return NameString::Null;
}

// ---------------------------------------------------------------------------
// Shelter attacks

RTTIPropertyManager* OstrakEmotionalEventShelterAttackData::GetPropertyManager() const
{
    return BuildPropertyManager();
}
// The base class's manager is passed as the parent, so the texts and modifiers are not registered
// again here.
RTTI_IMPLEMENT_BUILDER(OstrakEmotionalEventShelterAttackData, OstrakEmotionalEventData::BuildPropertyManager(),
                       "OstrakEmotionalEventData", "Emotional weight of a shelter attack by its loss",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakEmotionalEventData",
                            &RTTIRegistration::CreateForFactory<OstrakEmotionalEventShelterAttackData>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakEmotionalEventShelterAttackData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakEmotionalEventShelterAttackData>,
                        manager->DescribeFunction = &DescribeEventData))

void OstrakEmotionalEventShelterAttackData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEmotionalEventShelterAttackData C;
    m->AddFloatProperty("Loss from (inclusive)", &C::LossFrom, 0, nullptr, "Lowest loss the record covers");
    m->AddFloatProperty("Loss to (inclusive)", &C::LossTo, 0, nullptr, "Highest loss the record covers");
}

OstrakEmotionalEventShelterAttackData::OstrakEmotionalEventShelterAttackData()
{
    // GroupID is also a registered property, so loaded data can replace this value. The name must
    // equal the diary's kind name, or the lookup by group will not find the record.
    GroupID = NameString("ShelterAttacked");
}

void OstrakEmotionalEventShelterAttackData::Describe(DynArray<char>& out) const
{
    AppendText(out, GroupID.GetText());
    AppendText(out, " : ");
    char loss[32];
    // The buffer leaves room for 31 characters and a terminator. Bounds 0 and 0.5 give "Loss
    // [0.000000 - 0.500000]" with 26 characters; 1000 and 2000 would need 32, so the closing
    // bracket is lost.
    std::snprintf(loss, sizeof(loss), "Loss [%f - %f]", double(LossFrom), double(LossTo));
    AppendText(out, loss);
}
