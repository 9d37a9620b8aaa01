// The daily trauma check: the draw against the cumulative chances (checked
// against the independent model of the random generators in
// Tests/scripts/random_seed_model.py), the choice of the victim and the pass,
// the collapse of an all-Broken group, and the outcomes of the effects.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"

namespace
{
using namespace PsycheTest;

// Answers what the dweller controller, the HP and combat components, the
// stimulant component and the child components answer.
class TraumaAnswers : public OstrakComponent
{
public:
    // An event needs its id here as well as a case in HandleEvent.
    TraumaAnswers()
    {
        for (uint32_t id : {OSTRAK_EVENT_GET_DWELLER_STATE_INFO, OSTRAK_EVENT_SET_DWELLER_STATE, OSTRAK_EVENT_GETHP,
                            OSTRAK_EVENT_REDUCEHP, OSTRAK_EVENT_SIMULATECLOSECOMBAT, OSTRAK_EVENT_GET_STIMULANTS_INFO,
                            OSTRAK_EVENT_CONSUME_STIMULANT, OSTRAK_EVENT_GETCHILDPROTECTOR,
                            OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "TraumaAnswers"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        switch (eventId)
        {
            case OSTRAK_EVENT_GET_DWELLER_STATE_INFO:
                // A negative State leaves the asker's variable alone, as if no component had
                // answered. That is the starting value, so a test must set State before the
                // dweller counts as being in any state.
                if (State >= 0)
                    *static_cast<int32_t*>(data) = State;
                break;
            case OSTRAK_EVENT_SET_DWELLER_STATE:
                State = *static_cast<int32_t*>(data);
                break;
            case OSTRAK_EVENT_GETHP:
                *static_cast<float*>(data) = HP;
                break;
            case OSTRAK_EVENT_REDUCEHP:
            {
                auto* hit = static_cast<OstrakHitRecord*>(data);
                // Each hit is recorded, even one of 0 damage, and taken off HP so that a later HP
                // query sees the result.
                Hits.push_back(hit->Damage);
                HP -= hit->Damage;
                break;
            }
            case OSTRAK_EVENT_SIMULATECLOSECOMBAT:
            {
                auto* combat = static_cast<OstrakCloseCombatSimulation*>(data);
                // Only the verdict is given here; the damage reaches the loser as a separate
                // REDUCEHP event.
                combat->Winner = WinsFights ? GetMyHost()->GetOwnerEntity() : combat->Opponent;
                combat->Damage = FightDamage;
                break;
            }
            case OSTRAK_EVENT_GET_STIMULANTS_INFO:
                static_cast<OstrakStimulantsInfo*>(data)->HadCigarette = HadCigarette;
                break;
            case OSTRAK_EVENT_CONSUME_STIMULANT:
            {
                auto* consumption = static_cast<OstrakStimulantConsumption*>(data);
                Consumed.push_back({consumption->Kind, consumption->Value});
                break;
            }
            case OSTRAK_EVENT_GETCHILDPROTECTOR:
                static_cast<OstrakChildProtectorInfo*>(data)->Protector = Protector;
                break;
            case OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS:
            {
                auto* points = static_cast<OstrakChildInteractionPoints*>(data);
                auto found = Points.find(points->Dweller);
                if (found != Points.end())
                    points->Points = found->second;
                break;
            }
            default:
                break;
        }
    }
    int32_t State = -1;
    float HP = 0.0f;
    bool WinsFights = false;
    float FightDamage = 0.0f;
    bool HadCigarette = false;
    Entity* Protector = nullptr;
    std::map<Entity*, float> Points;
    std::vector<float> Hits;
    std::vector<std::pair<int32_t, int32_t>> Consumed;
};

class OstrakTraumaSystemTest : public PsycheWorld
{
protected:
    // The tests rewrite global configuration, so what they touch is saved here and put back in
    // TearDown. With IsWinter off, robbery uses the Summer list that its test fills.
    void SetUp() override
    {
        PsycheWorld::SetUp();
        SavedStimulants = {gOstrakStimulantsConfig.RemoveFrom, gOstrakStimulantsConfig.RemoveTo};
        SavedRobbery = gOstrakEmotionalInfluenceConfig.LeftAndRobbedTraumaData.ExcludedItems;
        SavedSummer = gOstrakScenariosConfig.Summer.StolenItemsDefinitions;
        SavedWinter = gOstrakGlobalState.IsWinter;
        SavedItems = gOstrakItemConfig.Entries;
        gOstrakGlobalState.IsWinter = false;
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        // The configured effects wait aside; each test sets its own.
        std::swap(SavedEffects, gOstrakEmotionalInfluenceConfig.TraumaEffects);
    }
    void TearDown() override
    {
        gOstrakStimulantsConfig.RemoveFrom = SavedStimulants.first;
        gOstrakStimulantsConfig.RemoveTo = SavedStimulants.second;
        gOstrakEmotionalInfluenceConfig.LeftAndRobbedTraumaData.ExcludedItems = SavedRobbery;
        gOstrakScenariosConfig.Summer.StolenItemsDefinitions = SavedSummer;
        gOstrakGlobalState.IsWinter = SavedWinter;
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        // The test's own effects must be deleted before the swap: after it the list holds the
        // configured records, and DropEffects would delete those.
        DropEffects();
        std::swap(SavedEffects, gOstrakEmotionalInfluenceConfig.TraumaEffects);
        PsycheWorld::TearDown();
        gOstrakItemConfig.Entries = SavedItems;
    }

    struct Dweller
    {
        OstrakItemEntity* Entity;
        TraumaAnswers* Answers;
    };
    Dweller Add(const char* name, float depressed = 0.0f, int32_t morale = 0, bool kid = false, bool female = false)
    {
        OstrakItemEntity* entity = AddDweller(DwellerSpec(name, {}, kid, female));
        // Depression travels in the float slot of the parameter and morale in the integer slot.
        entity->SetParameterValue(NameString("Depressed"), 0, depressed);
        entity->SetParameterValue(NameString("Morale"), morale, 0.0f);
        auto* answers = new TraumaAnswers();
        entity->GetHost().AddComponent(answers);
        return Dweller{entity, answers};
    }
    // An effect whose chance at morale level 0 is fixed.
    static OstrakTraumaEffectData* AddEffect(uint32_t id, float chance, uint32_t pass = 0)
    {
        // There is no psyche curve, so the morale table alone gives the chance, and only level 0
        // has an entry. The record belongs to the global effect list until DropEffects deletes it.
        auto* record = new OstrakTraumaEffectData();
        record->EffectId = id;
        record->ProcessingPass = pass;
        OstrakMoraleTraumaProbability entry;
        entry.Morale = 0;
        entry.Probability = chance;
        record->EffectMoraleProbabilities.Add(entry);
        gOstrakEmotionalInfluenceConfig.TraumaEffects.Add(record);
        return record;
    }
    // The trauma entries as "character:sub-id:flags:other".
    static std::vector<std::string> TraumaEntries()
    {
        // A cry reads "Ann:Cry:2:" with nothing after the last colon when no other dweller is
        // involved, a stamp reads "Ann:stamp23", and leaving the shelter "Ann:LeftShelter:4".
        std::vector<std::string> out;
        for (int i = 0; i < gOstrakDiary.GetEntryCount(); ++i)
        {
            OstrakDiaryEntry* entry = gOstrakDiary.GetEntry(i);
            std::string text = std::string(entry->DwellerName.GetTextSafe()) + ":";
            // The id is checked against the count before it indexes the name table, so an unset id
            // prints "?".
            if (auto* trauma = dynamic_cast<OstrakDiaryEntryTraumaEffect*>(entry))
                text += std::string(trauma->TraumaEffectId < OSTRAK_TRAUMA_COUNT
                                        ? OstrakTraumaEffectIdNames[trauma->TraumaEffectId]
                                        : "?") +
                        ":" + std::to_string(entry->Flags) + ":" +
                        trauma->OtherDwellerName.GetTextSafe();
            else if (auto* stamp = dynamic_cast<OstrakDiaryEntryStamp*>(entry))
                text += "stamp" + std::to_string(stamp->Type);
            else
                text += std::string(entry->GetSubId() ? entry->GetSubId() : "?") + ":" + std::to_string(entry->Flags);
            out.push_back(text);
        }
        return out;
    }
    static void DropEffects()
    {
        for (OstrakTraumaEffectData* record : gOstrakEmotionalInfluenceConfig.TraumaEffects)
            delete record;
        gOstrakEmotionalInfluenceConfig.TraumaEffects.Clear();
    }
    static int Living() { return gOstrakScene->GetDwellerCount(); }

    std::pair<uint32_t, uint32_t> SavedStimulants;
    DynArray<NameString> SavedRobbery;
    DynArray<OstrakStolenItemDefinition> SavedSummer;
    bool SavedWinter = false;
    DynArray<OstrakItemElementConfig> SavedItems;
    DynArray<OstrakTraumaEffectData*> SavedEffects;
};

// The chances of the possible effects of one pass are added up in list order, and the draw takes
// the effect whose stretch it falls into. The impossible WETBED adds nothing, so the stretches are
// 0 to 25 for CRY and 25 to 50 for PROTECTORLEFT, and above 50 nothing happens.
TEST_F(OstrakTraumaSystemTest, DrawFallsIntoTheCumulativeChances)
{
    Dweller ann = Add("Ann");
    AddEffect(OSTRAK_TRAUMA_CRY, 25.0f);
    AddEffect(OSTRAK_TRAUMA_WETBED, 50.0f);  // impossible for an adult: no entry
    AddEffect(OSTRAK_TRAUMA_PROTECTORLEFT, 25.0f);
    AddEffect(OSTRAK_TRAUMA_CRY, 90.0f, 1);  // another pass
    // Draw v (state >> 16) is the percentage v * 100 / 65536: sums 25 and 50.
    const struct
    {
        // 16383 is just under 25 percent and gives CRY, 16384 is exactly 25 and gives nothing,
        // 16385 is just over and gives PROTECTORLEFT. A draw equal to a sum belongs to neither
        // side; 0 still goes to the first effect.
        uint32_t v;
        uint32_t expected;
    } cases[] = {{0, OSTRAK_TRAUMA_CRY},         {16383, OSTRAK_TRAUMA_CRY},          {16384, OSTRAK_TRAUMA_NONE},
                 {16385, OSTRAK_TRAUMA_PROTECTORLEFT}, {32767, OSTRAK_TRAUMA_PROTECTORLEFT}, {32768, OSTRAK_TRAUMA_NONE},
                 {65535, OSTRAK_TRAUMA_NONE}};
    for (const auto& c : cases)
    {
        // The draw uses the upper half of the state as it stands, so shifting v up by 16 bits
        // forces the draw to be v.
        gRandomSeed.Words[0] = c.v << 16;
        EXPECT_EQ(gOstrakTraumaSystem.DrawEffect(ann.Entity, 0), c.expected) << c.v;
    }
}

// Three dwellers and three passes make nine draws, also for the child and for effects with a
// chance of 0. A shortcut that skipped or added a draw would leave the generator in another state
// and shift later random results.
TEST_F(OstrakTraumaSystemTest, EveryDwellerDrawsOncePerPass)
{
    Add("Ann");
    Add("Bob", 0.0f, 0, true);  // a kid, for whom no effect is possible
    Add("Cid");
    AddEffect(OSTRAK_TRAUMA_FIGHT, 0.0f);
    AddEffect(OSTRAK_TRAUMA_AFFRAY, 0.0f, 1);
    AddEffect(OSTRAK_TRAUMA_NONE, 100.0f, 2);  // drawn, and means nothing
    const uint32_t seed = 123456789u;
    gRandomSeed.Words[0] = seed;
    gOstrakTraumaSystem.OnDayBegin();
    const std::vector<uint32_t> model = TestSupport::RandomSeedModel("lcg", 9, seed, 1, 1);
    // Nine steps give ten values; the last is the state the generator must end in.
    ASSERT_EQ(model.size(), 10u);
    EXPECT_EQ(gRandomSeed.Words[0], model.back());
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 0);
}

// Each dweller draws, but one is struck: the most depressed among those who drew something in the
// earliest pass that drew anything. Equal depression goes to the one added first, here Ann.
TEST_F(OstrakTraumaSystemTest, MostDepressedOfTheEarliestPassIsStruck)
{
    const struct
    {
        float annDepressed, bobDepressed;
        bool pass0;
        const char* expected;
    } cases[] = {{30.0f, 60.0f, true, "Bob:Cry:2:"},
                 {60.0f, 60.0f, true, "Ann:Cry:2:"},
                 {30.0f, 60.0f, false, "Bob:Insomnia:2:"}};
    for (const auto& c : cases)
    {
        Dweller ann = Add("Ann", c.annDepressed);
        Dweller bob = Add("Bob", c.bobDepressed);
        // State 0 makes insomnia possible; at the starting -1 pass 1 would draw nothing.
        ann.Answers->State = bob.Answers->State = 0;
        // Pass 0 draws Cry for everybody, or nothing; pass 1 Insomnia.
        AddEffect(c.pass0 ? OSTRAK_TRAUMA_CRY : OSTRAK_TRAUMA_WETBED, 100.0f);
        // A chance of 100 always hits, since the highest draw is 65535 * 100 / 65536, just under
        // 100. Insomnia could strike in all three cases but loses to Cry whenever pass 0 yields
        // something.
        AddEffect(OSTRAK_TRAUMA_INSOMNIA, 100.0f, 1);
        gOstrakDiary.Clear();
        gOstrakTraumaSystem.OnDayBegin();
        EXPECT_EQ(TraumaEntries(), std::vector<std::string>{c.expected});
        gOstrakScene->RemoveDweller(ann.Entity);
        gOstrakScene->RemoveDweller(bob.Entity);
        DropEffects();
    }
}
// When everybody living is at morale 4, the day goes its own way and the ordinary draw is left
// out. For an adult alone the draw must be above one half: 0x8000 is exactly 50 percent and only
// stamps, 0x8001 is enough. A child is stamped even at the highest draw.
TEST_F(OstrakTraumaSystemTest, ALoneBrokenDwellerTakesHisLifeAboveOneHalf)
{
    // The chance of 0 shows that the outcome does not come from the effect's own chance.
    AddEffect(OSTRAK_TRAUMA_SUICIDE, 0.0f);
    AddEffect(OSTRAK_TRAUMA_CRY, 100.0f);  // never drawn on a Broken day
    const struct
    {
        uint32_t v;
        bool kid;
        std::vector<std::string> expected;
        int living;
    } cases[] = {{0x8000, false, {"Ann:stamp23"}, 1},
                 {0x8001, false, {"Ann:Suicide:4:"}, 0},
                 {0xFFFF, true, {"Ann:stamp23"}, 1}};
    for (const auto& c : cases)
    {
        Dweller ann = Add("Ann", 90.0f, 4, c.kid);
        gRandomSeed.Words[0] = c.v << 16;
        gOstrakDiary.Clear();
        gOstrakTraumaSystem.OnDayBegin();
        EXPECT_EQ(TraumaEntries(), c.expected) << c.v;
        EXPECT_EQ(Living(), c.living);
        EXPECT_FALSE(gOstrakDiary.Locked);
        if (Living())
            gOstrakScene->RemoveDweller(ann.Entity);
    }
}

// One dweller leaves and each one who stays gets a stamp. Bob is the most depressed but is the
// child, and Cid is his protector, so Ann goes; without a child the choice falls on Dan, who ties
// with Cid at 50 and was added later. The ordinary choice of a victim settles ties the other way,
// for the first.
TEST_F(OstrakTraumaSystemTest, ABrokenGroupLosesOneAndStampsTheRest)
{
    // With a child: the dweller who is neither the child nor its protector
    // leaves; without: the most depressed, the last of equals.
    Add("Ann", 50.0f, 4);
    Dweller bob = Add("Bob", 80.0f, 4, true);
    Dweller cid = Add("Cid", 50.0f, 4);
    bob.Answers->Protector = cid.Entity;
    gOstrakTraumaSystem.OnDayBegin();
    EXPECT_EQ(TraumaEntries(), (std::vector<std::string>{"Ann:LeftShelter:4", "Bob:stamp23", "Cid:stamp23"}));
    EXPECT_EQ(Living(), 2);

    // The entries' emotions moved the morale: everybody Broken again.
    gOstrakScene->RemoveDweller(bob.Entity);
    cid.Entity->SetParameterValue(NameString("Morale"), 4, 0.0f);
    Add("Dan", 50.0f, 4);
    gOstrakDiary.Clear();
    gOstrakTraumaSystem.OnDayBegin();
    EXPECT_EQ(TraumaEntries(), (std::vector<std::string>{"Dan:LeftShelter:4", "Cid:stamp23"}));
    EXPECT_EQ(Living(), 1);
}

// The loser is hit for the smaller of the fight's damage and his HP less 15, and never for less
// than 0. With 40 HP, damage 30 becomes 25 and damage 20 stays 20; with 10 HP the hit is 0 but is
// still sent.
TEST_F(OstrakTraumaSystemTest, FightLeavesTheLoserFifteenHP)
{
    const struct
    {
        float loserHP, damage;
        bool dwellerWins;
        float expected;
    } cases[] = {{40.0f, 30.0f, false, 25.0f}, {40.0f, 20.0f, false, 20.0f}, {10.0f, 30.0f, false, 0.0f},
                 {40.0f, 30.0f, true, 25.0f}};
    for (const auto& c : cases)
    {
        Dweller ann = Add("Ann");
        Dweller eve = Add("Eve", 0.0f, 0, false, true);  // stronger, but not male
        Dweller bob = Add("Bob");
        // Ann starts the fight, so the verdict and the damage come from Ann's component; Bob's
        // keeps its defaults.
        ann.Answers->WinsFights = c.dwellerWins;
        ann.Answers->FightDamage = c.damage;
        (c.dwellerWins ? bob : ann).Answers->HP = c.loserHP;
        (c.dwellerWins ? ann : bob).Answers->HP = c.dwellerWins ? 50.0f : 30.0f;
        eve.Answers->HP = 100.0f;
        gOstrakDiary.Clear();
        gOstrakTraumaSystem.ApplyEffect(ann.Entity, OSTRAK_TRAUMA_FIGHT);
        TraumaAnswers* loser = (c.dwellerWins ? bob : ann).Answers;
        EXPECT_EQ(loser->Hits, std::vector<float>{c.expected});
        EXPECT_TRUE(eve.Answers->Hits.empty());
        EXPECT_EQ(TraumaEntries(), std::vector<std::string>{"Ann:Fight:2:Bob"});
        for (const Dweller& d : {ann, eve, bob})
            gOstrakScene->RemoveDweller(d.Entity);
    }
}

// As long as another man lives here, Eve is left out, even when that man has no HP: the entry is
// then written with no opponent and nobody is hurt. Without Bob she is the opponent, and the full
// 25 lands because 100 - 15 leaves room for it.
TEST_F(OstrakTraumaSystemTest, FightTakesAWomanOnlyWhenNoOtherManLivesHere)
{
    // A man without HP is still the only candidate: nobody fights him.
    const struct
    {
        bool withBob;
        const char* entry;
        // -1 means that Eve must not be hit at all, which differs from a hit of 0.
        float eveHit;
    } cases[] = {{true, "Ann:Fight:2:", -1.0f}, {false, "Ann:Fight:2:Eve", 25.0f}};
    for (const auto& c : cases)
    {
        Dweller ann = Add("Ann");
        Dweller eve = Add("Eve", 0.0f, 0, false, true);
        Dweller bob = c.withBob ? Add("Bob") : Dweller{nullptr, nullptr};
        ann.Answers->WinsFights = true;
        ann.Answers->FightDamage = 25.0f;
        ann.Answers->HP = 50.0f;
        eve.Answers->HP = 100.0f;
        gOstrakDiary.Clear();
        gOstrakTraumaSystem.ApplyEffect(ann.Entity, OSTRAK_TRAUMA_FIGHT);
        EXPECT_EQ(eve.Answers->Hits, c.eveHit < 0.0f ? std::vector<float>{} : std::vector<float>{c.eveHit});
        EXPECT_EQ(TraumaEntries(), std::vector<std::string>{c.entry});
        for (const Dweller& d : {ann, eve, bob})
            if (d.Entity)
                gOstrakScene->RemoveDweller(d.Entity);
    }
}

// Chat looks for a partner whose tiredness is at most MaxTiredValue and moves both talkers to
// state 5. Cry takes the others who are in state 1 back to 0, and insomnia moves a dweller in
// state 0 to 5 while one in state 2 stays as he is.
TEST_F(OstrakTraumaSystemTest, ChatCryAndInsomniaWorkOnTheDwellerStates)
{
    auto* chat = new OstrakTraumaEffectChattingData();
    chat->MaxTiredValue = 80.0f;
    gOstrakEmotionalInfluenceConfig.TraumaEffects.Add(chat);
    // With the limit at 80, Cid at 70 is chosen over Bob at 30; at 90 he is over the limit and Bob
    // is taken. Dan at 95 is out both times.
    for (float sleeperTired : {70.0f, 90.0f})
    {
        Dweller ann = Add("Ann");
        Dweller bob = Add("Bob");
        Dweller cid = Add("Cid");
        Dweller dan = Add("Dan");
        bob.Entity->SetParameterValue(NameString("Tired"), 0, 30.0f);
        cid.Entity->SetParameterValue(NameString("Tired"), 0, sleeperTired);
        dan.Entity->SetParameterValue(NameString("Tired"), 0, 95.0f);
        bob.Answers->State = 0;
        cid.Answers->State = 1;
        gOstrakDiary.Clear();
        gOstrakTraumaSystem.ApplyEffect(ann.Entity, OSTRAK_TRAUMA_CHAT);
        const bool sleeperWoken = sleeperTired <= 80.0f;
        EXPECT_EQ(TraumaEntries(), std::vector<std::string>{sleeperWoken ? "Ann:Chat:2:Cid" : "Ann:Chat:2:Bob"});
        EXPECT_EQ(ann.Answers->State, 5);
        EXPECT_EQ((sleeperWoken ? cid : bob).Answers->State, 5);
        for (const Dweller& d : {ann, bob, cid, dan})
            gOstrakScene->RemoveDweller(d.Entity);
    }

    Dweller ann = Add("Ann");
    Dweller bob = Add("Bob");
    Dweller cid = Add("Cid");
    ann.Answers->State = 1;
    bob.Answers->State = 2;
    cid.Answers->State = 1;
    gOstrakTraumaSystem.ApplyEffect(bob.Entity, OSTRAK_TRAUMA_CRY);
    EXPECT_EQ(ann.Answers->State, 0);
    EXPECT_EQ(bob.Answers->State, 2);
    EXPECT_EQ(cid.Answers->State, 0);
    gOstrakTraumaSystem.ApplyEffect(ann.Entity, OSTRAK_TRAUMA_INSOMNIA);
    gOstrakTraumaSystem.ApplyEffect(bob.Entity, OSTRAK_TRAUMA_INSOMNIA);
    EXPECT_EQ(ann.Answers->State, 5);
    EXPECT_EQ(bob.Answers->State, 2);
}

// Robbery works through the season's list of stealable items, less the excluded ones, and takes
// each of them down to zero. Ammo is on both lists, so it neither makes a robbery possible nor
// leaves the store.
TEST_F(OstrakTraumaSystemTest, RobberyTakesEveryListedUnitAndListsTheWholeStore)
{
    OstrakItemElementConfig item;
    for (const char* name : {"Food", "Water", "Ammo", "Knife"})
    {
        item.Name = NameString(name);
        item.StackSize = 10;
        gOstrakItemConfig.Entries.Add(item);
    }
    for (const char* name : {"Food", "Water", "Ammo"})
    {
        OstrakStolenItemDefinition entry;
        entry.Name = NameString(name);
        gOstrakScenariosConfig.Summer.StolenItemsDefinitions.Add(entry);
    }
    OstrakRobberyData& robbery = gOstrakEmotionalInfluenceConfig.LeftAndRobbedTraumaData;
    robbery.ExcludedItems.Clear();
    robbery.ExcludedItems.Add(NameString("Ammo"));
    OstrakInventoryContainer& store = gOstrakGlobalState.GlobalInventory;
    Dweller ann = Add("Ann");
    Add("Bob");
    EXPECT_FALSE(gOstrakTraumaSystem.CanRobShelter());
    EXPECT_FALSE(gOstrakTraumaSystem.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_LEFTANDROBBEDSHELTER));
    store.AddItems(NameString("Ammo"), 5);
    EXPECT_FALSE(gOstrakTraumaSystem.CanRobShelter());
    store.AddItems(NameString("Food"), 3);
    store.AddItems(NameString("Water"), 2);
    EXPECT_TRUE(gOstrakTraumaSystem.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_LEFTANDROBBEDSHELTER));
    // What the thief carries already is listed in the entry along with the loot, which is why
    // Knife appears without being on the stealable list.
    ann.Entity->EquipmentContainer.AddItems(NameString("Knife"), 1);

    gOstrakTraumaSystem.ApplyEffect(ann.Entity, OSTRAK_TRAUMA_LEFTANDROBBEDSHELTER);
    EXPECT_EQ(store.GetItemCount(NameString("Food")), 0);
    EXPECT_EQ(store.GetItemCount(NameString("Water")), 0);
    EXPECT_EQ(store.GetItemCount(NameString("Ammo")), 5);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    auto* left = dynamic_cast<OstrakDiaryEntryTraumaDwellerLeftShelter*>(gOstrakDiary.GetEntry(0));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Flags, 4u);
    std::map<std::string, uint32_t> listed;
    // Counts are summed by name, so neither the order of the rows nor an item split over several
    // rows matters.
    for (const OstrakSimpleItemListEntry& entry : left->Items)
        listed[entry.Name.GetTextSafe()] += entry.Count;
    EXPECT_EQ(listed, (std::map<std::string, uint32_t>{{"Food", 3}, {"Knife", 1}, {"Water", 2}}));
    EXPECT_EQ(Living(), 1);
}

// An adult goes along with the child, and two entries are written, each naming the other; the
// child's comes first. Ann is chosen although no protector was set on the child's component. With
// no adult left the event becomes an ordinary departure, LeftShelter with flags 4 in place of 2.
TEST_F(OstrakTraumaSystemTest, ChildLeavesWithItsAdultOrAlone)
{
    AddEffect(OSTRAK_TRAUMA_LEFTSHELTER, 0.0f);
    Add("Ann");
    Dweller kid = Add("Kim", 0.0f, 0, true);
    gOstrakTraumaSystem.ApplyEffect(kid.Entity, OSTRAK_TRAUMA_CHILDLEFT);
    EXPECT_EQ(TraumaEntries(), (std::vector<std::string>{"Kim:ChildLeft:2:Ann", "Ann:ProtectorLeft:2:Kim"}));
    EXPECT_EQ(Living(), 0);
    EXPECT_FALSE(gOstrakDiary.Locked);

    gOstrakDiary.Clear();
    Dweller lone = Add("Lou", 0.0f, 0, true);
    gOstrakTraumaSystem.ApplyEffect(lone.Entity, OSTRAK_TRAUMA_CHILDLEFT);
    EXPECT_EQ(TraumaEntries(), std::vector<std::string>{"Lou:LeftShelter:4"});
    EXPECT_EQ(Living(), 0);
}

// The number smoked is drawn from RemoveFrom to RemoveTo, both ends included: from 2 to 6 there
// are five values, hence the model's first output % 5 + 2. When the range is reversed, as in 6 to
// 2, RemoveFrom is taken as it stands.
TEST_F(OstrakTraumaSystemTest, CigaretteBoutSmokesADrawnNumber)
{
    Dweller ann = Add("Ann");
    const uint32_t z = 521288629u, w = 362436069u;
    const std::vector<uint32_t> model = TestSupport::RandomSeedModel("mwc", 2, 0, z, w);
    ASSERT_EQ(model.size(), 4u);
    const struct
    {
        uint32_t from, to, expected;
    } cases[] = {{2, 6, model[0] % 5 + 2}, {6, 2, 6}};
    // This range draw uses Words[1] and Words[2], whereas the effect draw uses Words[0]. They are
    // set once, before the loop, so the first case gets the first output, and the second case
    // expects a fixed value.
    gRandomSeed.Words[1] = z;
    gRandomSeed.Words[2] = w;
    for (const auto& c : cases)
    {
        gOstrakStimulantsConfig.RemoveFrom = c.from;
        gOstrakStimulantsConfig.RemoveTo = c.to;
        ann.Answers->Consumed.clear();
        gOstrakTraumaSystem.ApplyEffect(ann.Entity, OSTRAK_TRAUMA_CIGARETTETRAUMA);
        // The whole bout arrives as one event carrying the number, not as one event per cigarette.
        ASSERT_EQ(ann.Answers->Consumed.size(), 1u);
        EXPECT_EQ(ann.Answers->Consumed[0].first, 2);
        EXPECT_EQ(static_cast<uint32_t>(ann.Answers->Consumed[0].second), c.expected) << c.from << "-" << c.to;
    }
}

// IsEffectPossible is asked directly, so no random draw or effect record is needed. The order of
// steps matters: the checks before Bob arrives rely on Ann being the only adult, and stock and
// tags are added one at a time to show which addition turns a result.
TEST_F(OstrakTraumaSystemTest, EligibilityFollowsAgeStateStockAndTags)
{
    OstrakItemElementConfig item;
    item.StackSize = 10;
    for (const char* name : {"Cigarette", "Hooch"})
    {
        item.Name = NameString(name);
        gOstrakItemConfig.Entries.Add(item);
    }
    // The two thresholds are not among the values the fixture saves, so this test keeps and
    // restores them itself.
    const uint32_t savedCigarettes = gOstrakStimulantsConfig.MinCigarettesToTriggerTrauma;
    const uint32_t savedBooze = gOstrakStimulantsConfig.MinBoozeToTriggerTrauma;
    gOstrakStimulantsConfig.MinCigarettesToTriggerTrauma = 2;
    gOstrakStimulantsConfig.MinBoozeToTriggerTrauma = 1;
    Dweller ann = Add("Ann");
    Dweller kim = Add("Kim", 0.0f, 0, true);
    OstrakTraumaSystem& t = gOstrakTraumaSystem;
    // One adult only: nothing that needs a second adult.
    EXPECT_FALSE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_FIGHT));
    EXPECT_TRUE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_CRY));
    EXPECT_TRUE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_SUICIDE));
    EXPECT_FALSE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_NIGHTMARES));
    EXPECT_TRUE(t.IsEffectPossible(kim.Entity, OSTRAK_TRAUMA_NIGHTMARES));
    EXPECT_TRUE(t.IsEffectPossible(kim.Entity, OSTRAK_TRAUMA_HIDING));
    EXPECT_FALSE(t.IsEffectPossible(kim.Entity, OSTRAK_TRAUMA_CIGARETTETRAUMA));
    Add("Bob");
    EXPECT_TRUE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_FIGHT));
    EXPECT_FALSE(t.IsEffectPossible(kim.Entity, OSTRAK_TRAUMA_FIGHT));

    // Insomnia for sleepers only, never for a dweller nobody answers for;
    // a wet bed only for a child in state 1.
    EXPECT_FALSE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_INSOMNIA));
    const struct
    {
        int32_t state;
        bool insomnia, wetBed;
    } states[] = {{0, true, false}, {1, true, true}, {2, false, false}, {5, false, false}};
    for (const auto& c : states)
    {
        ann.Answers->State = kim.Answers->State = c.state;
        EXPECT_EQ(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_INSOMNIA), c.insomnia) << c.state;
        EXPECT_EQ(t.IsEffectPossible(kim.Entity, OSTRAK_TRAUMA_WETBED), c.wetBed) << c.state;
    }

    // Withdrawal needs the stock and a day without cigarettes; the drunkard
    // bout the stock and the tag.
    OstrakInventoryContainer& store = gOstrakGlobalState.GlobalInventory;
    store.AddItems(NameString("Cigarette"), 1);
    EXPECT_FALSE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_CIGARETTETRAUMA));
    // The second unit brings the stock to the minimum of 2, which already counts as enough.
    store.AddItems(NameString("Cigarette"), 1);
    EXPECT_TRUE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_CIGARETTETRAUMA));
    ann.Answers->HadCigarette = true;
    EXPECT_FALSE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_CIGARETTETRAUMA));
    // One Hooch meets the booze minimum of 1, so the missing tag is what still blocks the bout.
    store.AddItems(NameString("Hooch"), 1);
    EXPECT_FALSE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_DRUNKTRAUMA));
    ann.Entity->AddTag(NameString("Drunkard"));
    EXPECT_TRUE(t.IsEffectPossible(ann.Entity, OSTRAK_TRAUMA_DRUNKTRAUMA));
    gOstrakStimulantsConfig.MinCigarettesToTriggerTrauma = savedCigarettes;
    gOstrakStimulantsConfig.MinBoozeToTriggerTrauma = savedBooze;
}
}  // namespace

namespace
{
// The saved game keeps the system as the empty record of an object without
// properties; reading it back changes nothing.
TEST(OstrakTraumaSystemRecord, IsTheEmptyRecord)
{
    // The global system may have run through earlier tests, so equality with a fresh one shows
    // that nothing of its use gets into the record.
    OstrakTraumaSystem fresh;
    const uint32_t size = gOstrakTraumaSystem.SolidSerialize(nullptr, 0);
    ASSERT_EQ(size, fresh.SolidSerialize(nullptr, 0));
    // The spare byte gives data() a real buffer even if the size is 0.
    std::vector<char> written(size + 1, 0), expected(size + 1, 0);
    ASSERT_EQ(gOstrakTraumaSystem.SolidSerialize(written.data(), 0), size);
    ASSERT_EQ(fresh.SolidSerialize(expected.data(), 0), size);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(fresh.SolidDeserialize(written.data(), written.data() + size, 0), size);
    EXPECT_STREQ(gOstrakTraumaSystem.GetPropertyManager()->GetClassName(), "OstrakTraumaSystem");
}
}  // namespace
