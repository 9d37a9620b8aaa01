/*
 * Answers the diary's questions about one night attack from the figures saved with the entry, and
 * puts its texts together. Texts, pictures and limits come from the linked story event: the
 * methods that need them fetch it through AttackLink first and give nothing when there is no such
 * link. The questions about people go by WoundedDwellers, whose GUIDs are matched against the
 * records of gOstrakDiary. The report is built from modules whose position decides which figure
 * they describe, with joining modules between them.
 */
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Visits/OstrakDiary.h"

RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryShelterAttacked, OstrakDiaryEntry, "A night attack on the shelter")

void OstrakDiaryEntryShelterAttacked::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryShelterAttacked C;
    typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry> Items;
    m->AddFloatProperty("Loss", &C::Loss, 0, nullptr, "Value of what the shelter lost");
    m->AddIntProperty("AmmoLoss", &C::AmmoLoss, 0, nullptr, "Ammunition spent");
    m->AddFloatProperty("RealStealLoss", &C::RealStealLoss, 0, nullptr, "Value of what was stolen");
    m->AddFloatProperty("WoundsTotal", &C::WoundsTotal, 0, nullptr, "Wounds dealt to the defenders");
    m->AddEnumProperty("AttackPower", &C::AttackPower, 0, nullptr, "Strength of the attack");
    m->AddIntProperty("PeopleWithWeapons", &C::PeopleWithWeapons, 0, nullptr, "Armed defenders");
    m->AddIntProperty("PeopleWithNoWeapons", &C::PeopleWithNoWeapons, 0, nullptr, "Unarmed defenders");
    m->AddMemberProperty<Items>("Items", &C::Items, 0, nullptr, "Stolen items");
    m->AddMemberProperty<Items>("UsedAmmo", &C::UsedAmmo, 0, nullptr, "Ammunition used");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyGUID>>("WoundedDwellers", &C::WoundedDwellers, 0, nullptr,
                                                                 "Wounded dwellers");
}

namespace
{
// Adds no terminating zero, so pieces can follow one another; BuildDayLogReport closes the text
// itself. Null counts as empty text.
void AppendText(DynArray<char16_t>& out, const char16_t* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        out.Add(*text);
}

const char16_t* StringOf(const NameString& id)
{
    // Null when there is no string manager or no id. AppendText accepts that, so callers need no
    // test of their own.
    if (!gStringManager || id.IsEmpty())
        return nullptr;
    return gStringManager->GetString(id.GetText(), LANGUAGE_CURRENT, nullptr, true, true);
}

// A random string of the localisation group the key names.
void AppendFromContainer(DynArray<char16_t>& out, const NameString& key)
{
    // The choice is made anew at each call, so two reports of the same attack may be worded
    // differently.
    AppendText(out, StringOf(gOstrakMainParams.GetRandomLocalizedText(key)));
}

// Both bounds belong to the range and the first hit wins: with ranges 0 to 5 and 5 to 10, the
// value 5 gives index 0. -1 means that no range holds the value.
int FirstMatching(const DynArray<OstrakStoryEventShelterAttackValueDescriptorEntry>& values, int32_t value)
{
    for (int i = 0; i < values.Size(); ++i)
        if (values[i].MinValue <= value && value <= values[i].MaxValue)
            return i;
    return -1;
}

void AppendDisplayName(DynArray<char16_t>& out, const OstrakPersonalInfo& record)
{
    DynArray<char16_t> name;
    record.GetDisplayName(name);
    AppendText(out, name.IsEmpty() ? nullptr : name.GetData());
}
}  // namespace

const OstrakStoryEventShelterAttackedConfigEntry* OstrakDiaryEntryShelterAttacked::AttackLink() const
{
    // A plain story event in the group carries none of the attack's texts: it
    // counts as no link here.
    if (!OstrakDiaryIsOfClass(ConfigLink, OstrakStoryEventShelterAttackedConfigEntry::BuildPropertyManager()))
        return nullptr;
    // The class test above is what makes this cast valid.
    return static_cast<const OstrakStoryEventShelterAttackedConfigEntry*>(ConfigLink);
}

void OstrakDiaryEntryShelterAttacked::GetDayLogText(DynArray<char16_t>& out) const
{
    if (const OstrakStoryEventShelterAttackedConfigEntry* link = AttackLink())
        LocalizeKey(Items.IsEmpty() ? link->TextNoItemsStolen : link->TextItemsStolen, out, false);
}

void OstrakDiaryEntryShelterAttacked::GetBigPictureText(DynArray<char16_t>& out) const
{
    if (const OstrakStoryEventShelterAttackedConfigEntry* link = AttackLink())
        LocalizeKey(IsSomebodyInShelter() ? link->TextBigPictureDescription
                                          : link->TextNoOneInShelterBigPictureDescription,
                    out, false);
}

void OstrakDiaryEntryShelterAttacked::GetUsedAmmoText(DynArray<char16_t>& out) const
{
    const OstrakStoryEventShelterAttackedConfigEntry* link = AttackLink();
    if (link && !UsedAmmo.IsEmpty())
        LocalizeKey(link->TextUsedAmmo, out, false);
}

bool OstrakDiaryEntryShelterAttacked::IsAboutCharacter(const NameString& name) const
{
    // WoundedDwellers holds GUIDs, so the name has to be turned into a record before it can be
    // compared.
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByName(name);
    if (!record)
        return false;
    for (const SimpleGUID& guid : WoundedDwellers)
        if (guid == record->CharacterGUID)
            return true;
    return false;
}

bool OstrakDiaryEntryShelterAttacked::IsDwellerKid() const
{
    // One wounded child is enough. A GUID without a record is passed over.
    for (const SimpleGUID& guid : WoundedDwellers)
        if (const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByGuid(guid))
            if (record->IsKid)
                return true;
    return false;
}

bool OstrakDiaryEntryShelterAttacked::IsDwellerParent() const
{
    // A ChildGUID other than zero marks a parent, and again one match is enough.
    for (const SimpleGUID& guid : WoundedDwellers)
        if (const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByGuid(guid))
            if (!record->ChildGUID.IsZero())
                return true;
    return false;
}

bool OstrakDiaryEntryShelterAttacked::HasDayLogPicture() const
{
    const OstrakStoryEventShelterAttackedConfigEntry* link = AttackLink();
    // The three limits are inclusive and must all be met: an attack that exactly reaches each of
    // them still gets the picture.
    return link && link->EnableDayLogBigPicture && WoundsTotal >= link->DayLogBigPictureMinWoundsTotal &&
           RealStealLoss >= link->DayLogBigPictureMinStolenItemsValue &&
           AttackPower >= link->DayLogBigPictureMinAttackPower;
}

NameString OstrakDiaryEntryShelterAttacked::GetDayLogPictureTextureName() const
{
    const OstrakStoryEventShelterAttackedConfigEntry* link = AttackLink();
    if (!link)
        return NameString();
    return IsSomebodyInShelter() ? link->GetDayLogBigPictureTextureName() : link->GetNoOneInShelterTextureName();
}

Vector OstrakDiaryEntryShelterAttacked::GetDayLogPictureTileData() const
{
    const OstrakStoryEventShelterAttackedConfigEntry* link = AttackLink();
    if (!link)
        return Vector();
    return IsSomebodyInShelter() ? link->GetDayLogBigPictureTextureTileData()
                                 : link->GetNoOneInShelterTextureTileData();
}

void OstrakDiaryEntryShelterAttacked::BuildDayLogReport(DynArray<char16_t>& out) const
{
    // Without a link the array stays empty, without a terminator. On the other ways out it ends in
    // a zero, so a caller has to allow for the empty case.
    out.Clear();
    const OstrakStoryEventShelterAttackedConfigEntry* link = AttackLink();
    if (!link)
        return;
    if (!IsSomebodyInShelter())
    {
        AppendText(out, StringOf(link->TextNoOneInShelter));
        out.Add(0);
        return;
    }
    const DynArray<OstrakStoryEventShelterAttackModuleDescriptorEntry>& modules = link->ModuleDescriptors;
    // Figures for the two sides of a joining module. Positions 1 and 5 set them for joints that
    // follow, so the modules must be walked in ascending order.
    int32_t left = 0;
    int32_t right = 0;
    for (int i = 0; i < modules.Size(); ++i)
    {
        const OstrakStoryEventShelterAttackModuleDescriptorEntry& module = modules[i];
        const DynArray<OstrakStoryEventShelterAttackValueDescriptorEntry>& values = module.ValueDescriptors;
        if (values.IsEmpty())
        {
            // The first and the last module lack a neighbour on one side, so there only the space
            // is added.
            if (i > 0 && i + 1 < modules.Size())
            {
                // The neighbours' ranges are searched again to learn which text each side uses. If
                // left falls in range 1 of the module before and right in range 0 of the module
                // after, the conjunction with ConnectFrom 1 and ConnectTo 0 is taken.
                const int from = FirstMatching(modules[i - 1].ValueDescriptors, left);
                const int to = FirstMatching(modules[i + 1].ValueDescriptors, right);
                for (const OstrakStoryEventShelterAttackConjunctionDescriptorEntry& conjunction :
                     module.ConjunctionDescriptors)
                    if (conjunction.ConnectFrom == from && conjunction.ConnectTo == to)
                    {
                        AppendFromContainer(out, conjunction.ConjunctionText);
                        break;
                    }
            }
            out.Add(u' ');
            continue;
        }
        // -1 means no text for this module. The position alone decides which figure is looked up,
        // so the order of ModuleDescriptors in the config carries meaning.
        int chosen = -1;
        switch (i)
        {
        case 0:
            chosen = 0;
            break;
        case 1:
            left = static_cast<int32_t>(AttackPower);
            // The cast drops the fraction, so a Loss of 12.9 is looked up as 12.
            right = static_cast<int32_t>(Loss);
            chosen = FirstMatching(values, static_cast<int32_t>(AttackPower));
            break;
        case 3:
        case 8:
            chosen = FirstMatching(values, static_cast<int32_t>(Loss));
            break;
        case 4:
            // Index 2 when all are armed, 0 when none is, 1 when mixed: 3 armed and 0 unarmed give
            // 2, 0 and 2 give 0, 1 and 2 give 1. An empty shelter has already returned above.
            chosen = PeopleWithNoWeapons == 0 ? 2 : (PeopleWithWeapons == 0 ? 0 : 1);
            // A config with fewer than three texts gets none here, not an index out of range.
            if (chosen >= values.Size())
                chosen = -1;
            break;
        case 5:
        {
            right = static_cast<int32_t>(RealStealLoss);
            const int32_t count = WoundedDwellers.Size();
            left = count;
            const int match = FirstMatching(values, count);
            // Leaves the switch with chosen still -1, so only the space is added.
            if (match < 0)
                break;
            const NameString& key = values[match].TextContainer;
            // With no wounded the key is a container to draw from, as in the other modules. With
            // one or more it names a single string that is written right here, and chosen stays -1
            // so that nothing is added after it.
            if (count == 0)
                chosen = match;
            else if (count == 1)
            {
                if (const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByGuid(WoundedDwellers[0]))
                {
                    StringReplacementContainer replacements;
                    DynArray<char16_t> name;
                    record->GetDisplayName(name);
                    replacements.AddWideText(NameString("CharacterName"), name.IsEmpty() ? u"" : name.GetData());
                    const char16_t* text =
                        gStringManager && !key.IsEmpty()
                            ? gStringManager->GetStringForLanguage(key.GetText(), record->IsMale ? 0 : 1, 2,
                                                                   LANGUAGE_CURRENT, nullptr, true, true)
                            : nullptr;
                    if (text)
                        SimpleStringHelpers::SubstituteParams(out, text, replacements.GetEntries());
                }
            }
            else
            {
                DynArray<const OstrakPersonalInfo*> records;
                for (const SimpleGUID& guid : WoundedDwellers)
                    if (const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByGuid(guid))
                        records.Add(record);
                // Counted over the records found, not over the GUIDs. With none found last is -1
                // and the loop does not run.
                const int last = records.Size() - 1;
                for (int n = 0; n <= last; ++n)
                {
                    // With "and" as the conjunction three names come out as "A, B and C": a comma
                    // follows only while n < last - 1, so A gets one and B does not, and the last
                    // name is led in by space, word, space.
                    if (n == last && n > 0)
                    {
                        out.Add(u' ');
                        if (!module.ConjunctionDescriptors.IsEmpty())
                        {
                            AppendFromContainer(out, module.ConjunctionDescriptors[0].ConjunctionText);
                            out.Add(u' ');
                        }
                    }
                    AppendDisplayName(out, *records[n]);
                    if (n < last - 1)
                    {
                        out.Add(u',');
                        out.Add(u' ');
                    }
                }
                // Follows the last name directly, with no space put in between.
                AppendText(out, StringOf(key));
            }
            break;
        }
        case 7:
            chosen = FirstMatching(values, static_cast<int32_t>(RealStealLoss));
            break;
        default:
            break;
        }
        if (chosen >= 0)
            AppendFromContainer(out, values[chosen].TextContainer);
        out.Add(u' ');
    }
    out.Add(0);
}
