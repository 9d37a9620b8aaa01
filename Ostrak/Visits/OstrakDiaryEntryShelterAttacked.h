// OstrakDiaryEntryShelterAttacked: a night attack on the shelter. Besides the
// usual diary texts it composes the day log's report of the attack out of
// the pieces of its story event (an OstrakStoryEventShelterAttackedConfigEntry):
// how strong the attack was, what was lost, whether the defenders were
// armed, who was wounded and what was stolen.
#pragma once

#include "Ostrak/Visits/OstrakDiaryEntry.h"

class OstrakStoryEventShelterAttackedConfigEntry;

class OstrakDiaryEntryShelterAttacked : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryShelterAttacked)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;

    int GetKind() const override { return OSTRAK_DIARY_SHELTERATTACKED; }
    void GetDayLogText(DynArray<char16_t>& out) const override;
    void GetBigPictureText(DynArray<char16_t>& out) const override;
    // Concerns the wounded dwellers only.
    bool IsAboutCharacter(const NameString& name) const override;
    bool IsDwellerKid() const override;
    bool IsDwellerParent() const override;
    bool HasDayLogPicture() const override;
    NameString GetDayLogPictureTextureName() const override;
    Vector GetDayLogPictureTileData() const override;

    // The line about the used ammunition (nothing without any).
    void GetUsedAmmoText(DynArray<char16_t>& out) const;
    // The report of the attack, module by module.
    void BuildDayLogReport(DynArray<char16_t>& out) const;

    bool IsSomebodyInShelter() const { return PeopleWithWeapons + PeopleWithNoWeapons != 0; }

    float Loss = 0.0f;
    int32_t AmmoLoss = 0;
    float RealStealLoss = 0.0f;
    float WoundsTotal = 0.0f;
    uint32_t AttackPower = 0;
    int32_t PeopleWithWeapons = 0;
    int32_t PeopleWithNoWeapons = 0;
    DynArray<OstrakSimpleItemListEntry> Items;
    DynArray<OstrakSimpleItemListEntry> UsedAmmo;
    DynArray<SimpleGUID> WoundedDwellers;

private:
    // The link as a shelter-attack record; null for a link of another class.
    const OstrakStoryEventShelterAttackedConfigEntry* AttackLink() const;
};
