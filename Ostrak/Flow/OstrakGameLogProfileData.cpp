/*
 * Keeps a log with one record per game, where the last record stands for the game being played.
 * AddPlaythrough appends it from the game's setup, SetDaysSurvived and FinishPlaythrough then
 * update that last record, and FindFinishedPlaythrough picks the best one for a scenario. Both
 * updaters add a record first when the log is empty, so they work without an earlier
 * AddPlaythrough.
 */
#include "Ostrak/Flow/OstrakGameLogProfileData.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakProfileRecordIO.h"

RTTI_IMPLEMENT_RECORD(OstrakPlaythroughInfo, "One game of the player's game log")

void OstrakPlaythroughInfo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakPlaythroughInfo C;
    m->AddNameStringProperty("ScenarioName", &C::ScenarioName, 0, nullptr, "Scenario of the game");
    m->AddNameStringProperty("LocationPackName", &C::LocationPackName, 0, nullptr, "Its location pack");
    m->AddMemberProperty<RTTIPropertyUnsigned>("DaysSurvived", &C::DaysSurvived, 0, nullptr,
                                               "Day last reported at a day begin");
    m->AddBoolProperty("SurvivedTheWar", &C::SurvivedTheWar, 0, nullptr, "The game ended in victory");
    m->AddBoolProperty("Finished", &C::Finished, 0, nullptr, "The game has ended");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakKeyValueNameString>>(
        "AdditionalData", &C::AdditionalData, 0, nullptr, "Free key and value pairs");
}

RTTIPropertyManager* OstrakGameLogProfileData::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakGameLogProfileData, (void)0, "RTTIPropertiesBase", "The player's playthroughs",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakGameLogProfileData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakGameLogProfileData>))

void OstrakGameLogProfileData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGameLogProfileData C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakPlaythroughInfo>>(
        "Playthroughs", &C::Playthroughs, 0, nullptr, "One record per game, oldest first");
}

void OstrakGameLogProfileData::AddPlaythrough() { AddPlaythrough(gOstrakGlobalState.GameSetup.Info); }

void OstrakGameLogProfileData::AddPlaythrough(const OstrakGameSetupInfo& info)
{
    if (Playthroughs.Size() >= MAX_PLAYTHROUGHS)
    {
        // Looks for the first record that repeats the scenario of an earlier one and marks one of
        // the two for removal. It starts at 1 because index 0 has nothing before it.
        int remove = -1;
        for (int i = 1; i < Playthroughs.Size() && remove < 0; ++i)
            for (int j = 0; j < i; ++j)
            {
                if (!(Playthroughs[j].ScenarioName == Playthroughs[i].ScenarioName))
                    continue;
                const OstrakPlaythroughInfo& later = Playthroughs[i];
                const OstrakPlaythroughInfo& first = Playthroughs[j];
                // When both games are finished, or neither is, the one with fewer days goes, and
                // on a tie the later one: 20 days at j against 12 at i removes i. When only one is
                // finished, the unfinished one goes, whatever its days.
                if (later.Finished == first.Finished)
                    remove = later.DaysSurvived <= first.DaysSurvived ? i : j;
                else
                    remove = later.Finished ? j : i;
                break;
            }
        // If no scenario repeats, nothing is removed and the new record is still added, so the
        // limit only thins out repeats.
        if (remove >= 0)
            Playthroughs.Remove(remove);
    }
    OstrakPlaythroughInfo record;
    record.ScenarioName = info.ScenarioName;
    record.LocationPackName = info.LocationPackName;
    Playthroughs.Add(record);
}

void OstrakGameLogProfileData::SetDaysSurvived(uint32_t day)
{
    if (Playthroughs.Size() == 0)
        AddPlaythrough();
    // Overwrites the value and does not keep the highest, so a lower day reported later replaces a
    // higher one.
    Playthroughs.Last().DaysSurvived = day;
}

void OstrakGameLogProfileData::FinishPlaythrough(bool survived)
{
    if (Playthroughs.Size() == 0)
        AddPlaythrough();
    Playthroughs.Last().Finished = true;
    Playthroughs.Last().SurvivedTheWar = survived;
}

// The result points into Playthroughs, so it must not be held across calls that add or remove
// records. It is null when the scenario has no record, and it may be an unfinished game, so
// callers that need an ended one must check Finished.
const OstrakPlaythroughInfo* OstrakGameLogProfileData::FindFinishedPlaythrough(const NameString& scenario) const
{
    const OstrakPlaythroughInfo* best = nullptr;
    for (const OstrakPlaythroughInfo& record : Playthroughs)
    {
        if (!(record.ScenarioName == scenario))
            continue;
        // The first victory in the list wins at once, even over later records with more days.
        if (record.SurvivedTheWar)
            return &record;
        // On equal days the later record wins. A finished game also replaces an unfinished best
        // with more days: 15 days unfinished followed by 10 days finished gives the second.
        if (!best || record.DaysSurvived >= best->DaysSurvived || (record.Finished && !best->Finished))
            best = &record;
    }
    return best;
}

char* OstrakGameLogProfileData::Serialize(uint32_t& size) { return OstrakProfileRecordIO::Serialize(*this, size); }

bool OstrakGameLogProfileData::Deserialize(const char* data, uint32_t size)
{
    return OstrakProfileRecordIO::Deserialize(*this, data, size, [this] { Reset(); });
}
