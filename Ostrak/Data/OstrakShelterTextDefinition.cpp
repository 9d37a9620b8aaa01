/*
 * Composes a title and a body that describe the shelter, out of sentence records held as data.
 * BuildShelterDescription picks one of two record sets by the size of the household, stores counts
 * in the description, and then takes from each list the first record that fits. Records hold
 * string keys, which become localised text only when appended. Counts must be set before the
 * sentences that test them are chosen, and the closing 0 of each text must come last. Stimulants
 * and the child follow rules of their own and may add nothing.
 */
#include "Ostrak/Data/OstrakShelterTextDefinition.h"

#include <cstdio>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

namespace
{
// The null entry ends the list. GetCountClass yields only the zero, one and many classes, so no
// count is ever classed as invalid.
const char* const kCountNames[] = {"Invalid", "Zero", "One", "Many", nullptr};
// The property call takes the name table as an untyped, non-const pointer, hence the cast; the
// table itself is constant and must not be written through it.
void* CountNames() { return const_cast<char**>(kCountNames); }
const uint32_t kEditorFlags = 0x500000;
const uint32_t kCountFlags = 0x80;
}  // namespace

RTTI_IMPLEMENT_RECORD(OstrakShelterOpeningTextDefinition, "Opening sentence by the comfort's mood")
void OstrakShelterOpeningTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterOpeningTextDefinition C;
    // A string key, not the sentence itself: AppendText looks it up in the string table in the
    // wanted variant.
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    // Both limits belong to the range. They are compared with the DepressionLoss of the current
    // comfort entry.
    m->AddIntProperty("Depression modifier from", &C::DepressionFrom, 0, nullptr, nullptr);
    m->AddIntProperty("Depression modifier to", &C::DepressionTo, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterChairsAndArmChairsTextDefinition, "Sentence by chairs and armchairs")
void OstrakShelterChairsAndArmChairsTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterChairsAndArmChairsTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    // Both classes of a record must fit at once, so a record for many chairs and one armchair is
    // passed over when there is no armchair.
    m->AddEnumProperty("Chairs count", &C::ChairsCount, kCountFlags, CountNames(), nullptr);
    m->AddEnumProperty("Armchairs count", &C::ArmchairsCount, kCountFlags, CountNames(), nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterBedsTextDefinition, "Sentence by beds")
void OstrakShelterBedsTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterBedsTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    m->AddEnumProperty("Beds count", &C::BedsCount, kCountFlags, CountNames(), nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterRadioTextDefinition, "Sentence by radios")
void OstrakShelterRadioTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterRadioTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    m->AddEnumProperty("Radio count", &C::RadioCount, kCountFlags, CountNames(), nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterGuitarAndQuenaTextDefinition, "Sentence by guitars and Quena")
void OstrakShelterGuitarAndQuenaTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterGuitarAndQuenaTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    m->AddEnumProperty("Quenas count", &C::QuenasCount, kCountFlags, CountNames(), nullptr);
    m->AddEnumProperty("Guitars count", &C::GuitarsCount, kCountFlags, CountNames(), nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterBooksTextDefinition, "Sentence by books")
void OstrakShelterBooksTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterBooksTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    // The limits are inclusive and compared with the exact number of books, unlike the beds and
    // radios, which are matched by class.
    m->AddIntProperty("Books count from", &C::BooksFrom, 0, nullptr, nullptr);
    m->AddIntProperty("Books count to", &C::BooksTo, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterClosingTextDefinition, "Closing sentence by the comfort's mood")
void OstrakShelterClosingTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterClosingTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    m->AddIntProperty("Depression modifier from", &C::DepressionFrom, 0, nullptr, nullptr);
    m->AddIntProperty("Depression modifier to", &C::DepressionTo, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterDefenceTextDefinition, "Sentence by the shelter's defence")
void OstrakShelterDefenceTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterDefenceTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    m->AddIntProperty("Defence value from", &C::DefenceFrom, 0, nullptr, nullptr);
    m->AddIntProperty("Defence value to", &C::DefenceTo, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterStimulantsTextDefinition, "Sentences of coffee and cigarettes")
void OstrakShelterStimulantsTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterStimulantsTextDefinition C;
    // There is one such record for each set, not a list: AppendStimulants picks among its five
    // keys by need and stock.
    m->AddNameStringProperty("ConsumeCoffee", &C::ConsumeCoffee, 0, nullptr, nullptr);
    m->AddNameStringProperty("ConsumeCigarettes", &C::ConsumeCigarettes, 0, nullptr, nullptr);
    m->AddNameStringProperty("LackOfCoffee", &C::LackOfCoffee, 0, nullptr, nullptr);
    m->AddNameStringProperty("LackOfCigarettes", &C::LackOfCigarettes, 0, nullptr, nullptr);
    m->AddNameStringProperty("LackOfCoffeAndCigarettes", &C::LackOfCoffeAndCigarettes, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakShelterChildTextDefinition, "Sentence by a child's condition")
void OstrakShelterChildTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterChildTextDefinition C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, nullptr);
    m->AddNameStringProperty("Parameter Name", &C::ParameterName, 0, nullptr, nullptr);
    // Compared for equality with the child's level of the named parameter, so each level that
    // should have a sentence needs its own record.
    m->AddIntProperty("Parameter Level", &C::ParameterLevel, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_BUILDER(OstrakShelterTextDefinition, (void)0, "RTTIPropertiesBase", "The shelter description's sentences",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakShelterTextDefinition>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakShelterTextDefinition>,
                        manager->SetClassVersion(2)))

void OstrakShelterTextDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterTextDefinition C;
// Registers one list of records; the macro relies on the local names m and C and is undefined
// again at the end of the function.
#define OSTRAK_SHELTER_LIST(Key, Member, Element) \
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<Element>>(Key, &C::Member, kEditorFlags, nullptr, nullptr)
    OSTRAK_SHELTER_LIST("Opening texts", OpeningTexts, OstrakShelterOpeningTextDefinition);
    OSTRAK_SHELTER_LIST("Chairs texts", ChairsTexts, OstrakShelterChairsAndArmChairsTextDefinition);
    OSTRAK_SHELTER_LIST("Beds texts", BedsTexts, OstrakShelterBedsTextDefinition);
    OSTRAK_SHELTER_LIST("Radio texts", RadioTexts, OstrakShelterRadioTextDefinition);
    OSTRAK_SHELTER_LIST("Guitar texts", GuitarTexts, OstrakShelterGuitarAndQuenaTextDefinition);
    OSTRAK_SHELTER_LIST("Book texts", BookTexts, OstrakShelterBooksTextDefinition);
    OSTRAK_SHELTER_LIST("Closeing texts", ClosingTexts, OstrakShelterClosingTextDefinition);
    OSTRAK_SHELTER_LIST("Defence texts", DefenceTexts, OstrakShelterDefenceTextDefinition);
    // A single record, so it is registered directly and not through the list macro.
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakShelterStimulantsTextDefinition>>(
        "Stimulants texts", &C::StimulantsTexts, kEditorFlags, nullptr, nullptr);
    OSTRAK_SHELTER_LIST("Child texts", ChildTexts, OstrakShelterChildTextDefinition);
    // Marks only the property added last, the child texts, as version 2.
    m->SetLastPropertyVersion(2);
#undef OSTRAK_SHELTER_LIST
}

void OstrakShelterTextDefinition::Clear()
{
    OpeningTexts.Clear();
    ChairsTexts.Clear();
    BedsTexts.Clear();
    RadioTexts.Clear();
    GuitarTexts.Clear();
    BookTexts.Clear();
    ClosingTexts.Clear();
    DefenceTexts.Clear();
    // Assigning a fresh record resets all its keys at once. Singular is not touched by this method
    // and keeps its value.
    StimulantsTexts = OstrakShelterStimulantsTextDefinition();
    ChildTexts.Clear();
}

// ---- The description

void OstrakShelterDescription::SetCount(const char* name, int32_t value)
{
    // Names are compared without regard to case, so setting "Bed" to 2 and then "bed" to 3 leaves
    // a single entry with the value 3. An entry keeps the spelling it was first added with.
    const NameString key(name);
    for (Count& count : Counts)
        if (count.Name.CompareNoCase(key) == 0)
        {
            count.Value = value;
            return;
        }
    Count added;
    added.Name = key;
    added.Value = value;
    Counts.Add(added);
}

// The result is 0 both for a stored 0 and for an unknown name; a caller that must tell them apart
// passes found, others may leave it null.
int32_t OstrakShelterDescription::GetCount(const char* name, bool* found) const
{
    const NameString key(name);
    for (const Count& count : Counts)
        if (count.Name.CompareNoCase(key) == 0)
        {
            if (found)
                *found = true;
            return count.Value;
        }
    if (found)
        *found = false;
    return 0;
}

uint32_t OstrakShelterDescription::GetCountClass(const char* name) const
{
    bool found = false;
    const int32_t n = GetCount(name, &found);
    // An unknown name and a negative count are classed as zero. So 0 gives zero, 1 gives one, and
    // 2 or more gives many.
    if (!found || n < 1)
        return OSTRAK_SHELTER_COUNT_ZERO;
    return n == 1 ? OSTRAK_SHELTER_COUNT_ONE : OSTRAK_SHELTER_COUNT_MANY;
}

namespace
{
OstrakItemEntity* AsItem(Entity* entity)
{
    // The type is checked before the cast, since static_cast does not check it. Null goes in and
    // comes out as null, so callers can pass on a lookup result and test only once.
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// Asks the dweller by event and returns the record as the event left it. The dweller must not be
// null.
OstrakPersonalInfo PersonalRecord(OstrakGameEntity* dweller)
{
    OstrakPersonalInfo info;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    return info;
}

// The number serves as the text variant: 1 for a dweller who is not male, 0 for a male one and
// also for null.
int Gender(OstrakGameEntity* dweller) { return dweller && !PersonalRecord(dweller).IsMale ? 1 : 0; }

void Append(DynArray<char16_t>& out, const char* text)
{
    // Going through unsigned char keeps a byte above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9. Bytes are widened one by one and not decoded as UTF-8. The text must not
    // be null.
    for (const char* p = text; *p; ++p)
        out.Add(static_cast<char16_t>(static_cast<unsigned char>(*p)));
}

// The key's text in the gender variant; the key's own characters when the
// string table lacks it (the table logs the miss). An empty key says nothing.
void AppendText(DynArray<char16_t>& out, const NameString& key, int variant)
{
    if (key.IsEmpty())
        return;
    // Without a string manager the text is null as well, so that case also falls back to the key.
    const char16_t* text = gStringManager ? gStringManager->GetStringForLanguage(key.GetText(), variant, variant,
                                                                                 LANGUAGE_CURRENT, nullptr, true, true)
                                          : nullptr;
    if (!text)
    {
        Append(out, key.GetText());
        return;
    }
    for (const char16_t* p = text; *p; ++p)
        out.Add(*p);
}

void AppendNumber(DynArray<char16_t>& out, int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and the closing 0, which fits into 16.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(value));
    Append(out, digits);
}

// The order of the records decides when several fit, so a general record has to stand behind the
// special ones. The pointer is into the list.
template <class R, class M>
const R* FirstMatch(const DynArray<R>& list, M matches)
{
    for (const R& record : list)
        if (matches(record))
            return &record;
    return nullptr;
}

// R needs a Text member. The space is added even when no record fits, so a following sentence is
// separated in every case and an unmatched list leaves just a blank.
template <class R, class M>
void AppendSentence(DynArray<char16_t>& out, const DynArray<R>& list, int variant, M matches)
{
    if (const R* record = FirstMatch(list, matches))
        AppendText(out, record->Text, variant);
    Append(out, " ");
}

// Counts the item entities the scene finds for the tag; the inventory is not consulted here.
int CountWithTag(const char* tag)
{
    DynArray<OstrakItemEntity*> items;
    OstrakScene::GetItemEntitiesWithTag(NameString(tag), items);
    return items.Size();
}

void AppendStimulants(DynArray<char16_t>& out, const OstrakShelterStimulantsTextDefinition& texts, int variant,
                      const DynArray<OstrakGameEntity*>& dwellers)
{
    int32_t coffeeNeed = 0;
    int32_t smokeNeed = 0;
    for (OstrakGameEntity* dweller : dwellers)
    {
        OstrakStimulantsInfo info;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
        // A negative need counts as 0 and cannot cancel another dweller's: needs of 2, -1 and 3
        // add up to 5.
        coffeeNeed += info.CoffeeNeed > 0 ? info.CoffeeNeed : 0;
        smokeNeed += info.SmokeNeed > 0 ? info.SmokeNeed : 0;
    }
    // When nobody needs either, the body gets nothing at all, not even the line break below.
    if (coffeeNeed == 0 && smokeNeed == 0)
        return;
    Append(out, "\n");
    const OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;
    const int coffee = stock.GetItemCount(NameString("Coffee"));
    // Three kinds of item serve the same need, so smokes count as lacking only when the sum of all
    // three is 0.
    const int smokes = stock.GetItemCount(NameString("Joint")) + stock.GetItemCount(NameString("Cigarette")) +
                       stock.GetItemCount(NameString("QualityJoint"));
    // Ends each sentence with a line break. The number is optional: null leaves it out, as the
    // sentences about a lack do.
    auto line = [&out](const NameString& key, int v, const int32_t* number) {
        AppendText(out, key, v);
        if (number)
            AppendNumber(out, *number);
        Append(out, " \n");
    };
    // The number printed is the summed need, not the stock: a need of 3 with 10 in stock prints 3,
    // and so does a need of 3 with 1 in stock.
    if (smokeNeed > 0 && smokes > 0)
        line(texts.ConsumeCigarettes, variant, &smokeNeed);
    if (coffeeNeed > 0 && coffee > 0)
        line(texts.ConsumeCoffee, 0, &coffeeNeed);
    // At most one sentence about a lack is added. The combined case has to be tested first, or the
    // branch for cigarettes would take it and the coffee would go unmentioned. With coffee in
    // stock but no smokes, and both needed, the body gets the coffee sentence above and then the
    // one for cigarettes.
    if (coffeeNeed > 0 && coffee == 0 && smokeNeed > 0 && smokes == 0)
        line(texts.LackOfCoffeAndCigarettes, 0, nullptr);
    else if (smokeNeed > 0 && smokes == 0)
        line(texts.LackOfCigarettes, 0, nullptr);
    else if (coffeeNeed > 0 && coffee == 0)
        line(texts.LackOfCoffee, 0, nullptr);
}

void AppendChild(DynArray<char16_t>& out, const DynArray<OstrakGameEntity*>& dwellers, int othersInHousehold)
{
    // The others in the household count as adults here. If nobody is left besides the child, no
    // sentence is added.
    const int adults = (gOstrakScene ? gOstrakScene->GetLivingAdultDwellerCount() : 0) + othersInHousehold;
    if (adults <= 0)
        return;
    // The set is chosen anew by adults alone and can differ from the one used for the rest of the
    // body: one adult and one child make a household of 2, which uses the set for many, but the
    // child's sentence comes from the set for one.
    const OstrakShelterTextDefinition& set =
        adults == 1 ? gOstrakComfortConfig.ShelterDescriptionOne : gOstrakComfortConfig.ShelterDescriptionMany;
    OstrakGameEntity* kid = nullptr;
    // Only the first dweller with the tag is described; a second child adds no sentence.
    for (OstrakGameEntity* dweller : dwellers)
        if (dweller->HasTag("Kid"))
        {
            kid = dweller;
            break;
        }
    // AsItem passes null through, so this one test covers both a household without a child and an
    // entity that is not an item.
    OstrakItemEntity* item = AsItem(kid);
    if (!item)
        return;
    const OstrakShelterChildTextDefinition* record =
        FirstMatch(set.ChildTexts, [item](const OstrakShelterChildTextDefinition& r) {
            return item->GetParameterLevelByNameString(r.ParameterName) == r.ParameterLevel;
        });
    if (!record)
        return;
    // The blank line is added only once a record is found, so a child without a fitting one leaves
    // no gap in the body.
    Append(out, "\n\n");
    // The variant follows the child's gender, not that of the first dweller.
    AppendText(out, record->Text, Gender(kid));
}
}  // namespace

// Text is only ever added to the title and the body, so both should be empty on entry; counts, in
// contrast, are overwritten by name.
void OstrakShelterTextDefinition::BuildShelterDescription(OstrakShelterDescription& out)
{
    DynArray<OstrakGameEntity*> dwellers;
    // Without a scene the loop does not run, and the description is built for an empty dweller
    // list. Null dwellers are skipped, so the later loops need no test.
    for (int i = 0; gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            dwellers.Add(dweller);
    OstrakGameEntity* first = dwellers.IsEmpty() ? nullptr : dwellers[0];
    // Characters held by visits and those in the scavenge return system are added to the dwellers
    // of the scene: one dweller at home and one returning make a household of 2.
    const int others = static_cast<int>(gOstrakVisitsSystem.CountVisitsHoldingCharacters()) +
                       gOstrakScavengeReturnSystem.GetCount();
    const int household = dwellers.Size() + others;
    const OstrakShelterTextDefinition& set =
        household < 2 ? gOstrakComfortConfig.ShelterDescriptionOne : gOstrakComfortConfig.ShelterDescriptionMany;
    // Gender matters only in a set marked as singular, where the sentences follow the first
    // dweller; otherwise variant 0 is used. An empty dweller list gives 0 too.
    const int variant = set.Singular ? Gender(first) : 0;

    for (const char* tag : {"Chair", "Armchair", "Bed", "Radio", "Guitar"})
        out.SetCount(tag, CountWithTag(tag));
    // This one is a dweller, found by personal name and not by tag. The count is set to 1 at most;
    // without a match no entry is made, which GetCountClass reads as zero.
    for (OstrakGameEntity* dweller : dwellers)
        if (PersonalRecord(dweller).Name.CompareNoCase(NameString("Quena")) == 0)
        {
            out.SetCount("Quena", 1);
            break;
        }
    // Books are counted in the global inventory, not as entities in the scene.
    out.SetCount("Book", gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Book")));

    const OstrakComfortEntry* comfort =
        gOstrakComfortConfig.GetEntryForComfort(gOstrakScene ? static_cast<int32_t>(gOstrakScene->GetShelterComfort()) : 0);
    // Reads comfort without a test, so it may be called only where comfort is known not to be
    // null. Both limits are inclusive: a loss of 5 fits a range from 5 to 8.
    auto inMood = [comfort](int32_t from, int32_t to) {
        return from <= comfort->DepressionLoss && comfort->DepressionLoss <= to;
    };
    // Without a comfort entry there is no opening sentence, and the title ends up holding just its
    // closing 0.
    if (comfort)
        AppendSentence(out.Title, set.OpeningTexts, variant, [&](const OstrakShelterOpeningTextDefinition& r) {
            return inMood(r.DepressionFrom, r.DepressionTo);
        });

    // With 3 chairs and 1 armchair the classes are many and one, and only a record with exactly
    // that pair fits.
    const uint32_t chairs = out.GetCountClass("Chair");
    const uint32_t armchairs = out.GetCountClass("Armchair");
    AppendSentence(out.Body, set.ChairsTexts, variant, [&](const OstrakShelterChairsAndArmChairsTextDefinition& r) {
        return r.ChairsCount == chairs && r.ArmchairsCount == armchairs;
    });
    const uint32_t beds = out.GetCountClass("Bed");
    AppendSentence(out.Body, set.BedsTexts, variant,
                   [&](const OstrakShelterBedsTextDefinition& r) { return r.BedsCount == beds; });
    const uint32_t radios = out.GetCountClass("Radio");
    AppendSentence(out.Body, set.RadioTexts, variant,
                   [&](const OstrakShelterRadioTextDefinition& r) { return r.RadioCount == radios; });
    const uint32_t guitars = out.GetCountClass("Guitar");
    const uint32_t quenas = out.GetCountClass("Quena");
    AppendSentence(out.Body, set.GuitarTexts, variant, [&](const OstrakShelterGuitarAndQuenaTextDefinition& r) {
        return r.GuitarsCount == guitars && r.QuenasCount == quenas;
    });
    const int32_t books = out.GetCount("Book");
    AppendSentence(out.Body, set.BookTexts, variant, [&](const OstrakShelterBooksTextDefinition& r) {
        // With 5 books, both a range of 3 to 5 and one of 5 to 9 fit; the record that stands first
        // in the list is used.
        return r.BooksFrom <= books && books <= r.BooksTo;
    });
    if (comfort)
        AppendSentence(out.Body, set.ClosingTexts, variant, [&](const OstrakShelterClosingTextDefinition& r) {
            return inMood(r.DepressionFrom, r.DepressionTo);
        });

    AppendStimulants(out.Body, set.StimulantsTexts, variant, dwellers);

    Append(out.Body, "\n");
    OstrakItemEntity* home = AsItem(gOstrakScene ? gOstrakScene->GetHomeEntity() : nullptr);
    // A missing home entity gives a defence of 0, which still looks for a fitting sentence. The
    // cast drops any fraction, so 7.9 is compared as 7.
    const int32_t defence = home ? static_cast<int32_t>(home->GetParameterValue(NameString("Defense"))) : 0;
    // Takes the first dweller's gender directly and not the variant from above, so this sentence
    // follows it even in a set that is not singular.
    AppendSentence(out.Body, set.DefenceTexts, Gender(first), [&](const OstrakShelterDefenceTextDefinition& r) {
        return r.DefenceFrom <= defence && defence <= r.DefenceTo;
    });

    // The others are passed on because the child's sentence depends on the number of adults in the
    // whole household.
    AppendChild(out.Body, dwellers, others);
    // The closing 0 must come after every addition; text added later would lie behind the end and
    // not be read as part of the string.
    out.Title.Add(0);
    out.Body.Add(0);
}
