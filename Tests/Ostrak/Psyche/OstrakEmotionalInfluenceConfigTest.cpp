/*
 * Checks what the emotional, speech and stimulant configs return for lookups, random choices,
 * texts, descriptions and script calls. Tests fill config objects in memory and pass in bare game
 * entities, whose attached component answers the psyche and protector events that the configs ask
 * about. Random choices read the shared gRandomSeed, so those tests set its words within a scope
 * and compare the results with draws computed by a separate script.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Support/TestFiles.h"

namespace
{
// Answers the psyche and child-protector questions the way the emotional and
// child components will: a psyche tag, and (for a child) a protector.
class PsycheAnswerComponent : public OstrakComponent
{
public:
    // Registers the two events that HandleEvent knows how to answer. The list and the branches
    // there have to be kept in step.
    PsycheAnswerComponent(const char* psycheTag, Entity* protector) : PsycheTag(psycheTag), Protector(protector)
    {
        EventList.Add(OSTRAK_EVENT_GETPSYCHEINFO);
        EventList.Add(OSTRAK_EVENT_GETCHILDPROTECTOR);
    }
    // Answers by writing into the caller's payload, whose type follows from the event id. Without
    // a protector the payload is left untouched, so the asker keeps the value it started with.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_GETPSYCHEINFO)
            static_cast<OstrakPsycheInfo*>(data)->PsycheTag = PsycheTag;
        else if (eventId == OSTRAK_EVENT_GETCHILDPROTECTOR && Protector)
            static_cast<OstrakChildProtectorInfo*>(data)->Protector = Protector;
    }

    NameString PsycheTag;
    // Borrowed, not owned: the entity named here must outlive the questions asked through this
    // component.
    Entity* Protector;
};

// A character with an optional "Kid" tag and an answering component.
struct Character
{
    explicit Character(const char* psycheTag, bool kid = false, Entity* protector = nullptr)
        : Game(new OstrakGameEntity())
    {
        // Being a kid is decided by this tag alone; having a protector does not make a character
        // one, as the cheering test shows.
        if (kid)
            Game->AddTag(NameString("Kid"));
        Game->GetHost().AddComponent(new PsycheAnswerComponent(psycheTag, protector));
    }
    // Deletes the entity alone. The component was handed to the entity's host and is not deleted
    // here.
    ~Character() { delete Game; }
    // A copy would delete the same entity twice.
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    OstrakGameEntity* Game;
};

// Sets the multiply-with-carry words and restores the whole state after.
class RandomWords
{
public:
    // The whole seed is saved in the initialiser, before the two words change, so the destructor
    // can put back every word and not just these two.
    RandomWords(uint32_t z, uint32_t w) : Saved(gRandomSeed)
    {
        gRandomSeed.Words[1] = z;
        gRandomSeed.Words[2] = w;
    }
    ~RandomWords() { gRandomSeed = Saved; }

    // The first `count` draws the independent model predicts from (z, w).
    static std::vector<uint32_t> Predicted(uint32_t z, uint32_t w, int count)
    {
        int status = 0;
        std::istringstream out(TestSupport::RunTestScript(
            "random_seed_model.py",
            std::to_string(count) + " 0 " + std::to_string(z) + " " + std::to_string(w) + " 0 0", &status));
        std::string line;
        std::vector<uint32_t> draws;
        while (std::getline(out, line))
            if (line.compare(0, 4, "mwc ") == 0)
            {
                std::istringstream values(line.substr(4));
                unsigned long v = 0;
                while (int(draws.size()) < count && values >> v)
                    draws.push_back(uint32_t(v));
            }
        return draws;
    }

private:
    RandomSeed Saved;
};

OstrakCheerAnimationSet Set(const char* action, bool kid)
{
    OstrakCheerAnimationSet set;
    set.CheerDwellerActionAnimationName = NameString(action);
    set.KidRelation = kid;
    return set;
}

OstrakEventTextData Text(uint32_t morale, const char* path)
{
    OstrakEventTextData text;
    text.Morale = morale;
    text.TextsPath = NameString(path);
    return text;
}

// Builds the string from the buffer's size, so the result does not rely on a terminating zero.
std::string Described(const RTTIPropertiesBase& object)
{
    DynArray<char> out;
    OstrakDescribeObject(object.GetPropertyManager(), &object, out);
    return std::string(out.GetData(), size_t(out.Size()));
}
}  // namespace

TEST(OstrakEmotionalInfluenceConfigTest, Lookups)
{
    OstrakEmotionalInfluenceConfig config;
    // The level is the number of bounds reached, and a bound belongs to the level above it: 5
    // gives 0, exactly 10 gives 1, 45 gives 2, and 80 lies past the last bound and gives 3.
    // Without bounds the level is 0 for the same 80.
    for (float bound : {10.0f, 30.0f, 60.0f})
        config.ImpactLevelMaxDepressionValues.Add(bound);
    struct
    {
        float Change;
        int32_t Level;
    } impact[] = {{5, 0}, {10, 1}, {45, 2}, {80, 3}};
    for (const auto& c : impact)
        EXPECT_EQ(config.GetImpactLevel(c.Change), c.Level) << c.Change;
    EXPECT_EQ(OstrakEmotionalInfluenceConfig().GetImpactLevel(80.0f), 0);

    // The count is the highest pass plus one, and 1 when there are no effects. With passes 1, 2
    // and 0 it becomes 3, whatever their order.
    EXPECT_EQ(config.GetTraumaPassCount(), 1);
    for (uint32_t pass : {1u, 2u, 0u})
    {
        config.TraumaEffects.Add(new OstrakTraumaEffectData());
        config.TraumaEffects.Last()->ProcessingPass = pass;
        config.TraumaEffects.Last()->EffectId = 10 + pass;
    }
    // A null element must be skipped both when counting passes and when searching by id.
    config.TraumaEffects.Add(nullptr);
    EXPECT_EQ(config.GetTraumaPassCount(), 3);
    // Ids are 10 plus the pass, so 12 belongs to pass 2, which was added second.
    EXPECT_EQ(config.FindTraumaEffect(12), config.TraumaEffects[1]);
    EXPECT_EQ(config.FindTraumaEffect(-1), nullptr);

    OstrakShelterLeaveProbability stoic;
    stoic.Psyche = NameString("Stoic");
    // The thresholds rise, and the last one not above the points decides: 7 points pass 5 but not
    // 10 and give 0.3, while 12 gives 0.6.
    for (auto threshold : {std::make_pair(0u, 0.1f), std::make_pair(5u, 0.3f), std::make_pair(10u, 0.6f)})
    {
        OstrakPsycheLeaveProbability p;
        p.AngryPoints = threshold.first;
        p.Probability = threshold.second;
        stoic.Probabilities.Add(p);
    }
    OstrakShelterLeaveProbability empty;
    empty.Psyche = NameString("Empty");
    // Has no step below 10 points, so 7 points give 0 and exactly 10 give 0.6.
    OstrakShelterLeaveProbability late;
    late.Psyche = NameString("Late");
    late.Probabilities.Add(stoic.Probabilities[2]);
    config.ShelterLeaveProbabilities.Add(stoic);
    config.ShelterLeaveProbabilities.Add(empty);
    config.ShelterLeaveProbabilities.Add(late);
    struct
    {
        const char* Psyche;
        uint32_t Points;
        float Probability;
    } leave[] = {{"Stoic", 0, 0.1f}, {"Stoic", 7, 0.3f},  {"Stoic", 12, 0.6f}, {"sTOIC", 7, 0.3f},
                 {"Empty", 7, 0.0f}, {"Late", 7, 0.0f},   {"Late", 10, 0.6f},  {"Nobody", 7, 0.0f}};
    // Psyche names match without regard to case here ("sTOIC" finds the record), unlike the event
    // data below. An unknown psyche and a record without steps both give 0.
    for (const auto& c : leave)
        EXPECT_EQ(config.GetLeaveProbability(NameString(c.Psyche), c.Points), c.Probability)
            << c.Psyche << " " << c.Points;

    // Event data by identity of the interned names; null elements skipped.
    auto* died = new OstrakEmotionalEventData();
    died->GroupID = NameString("DwellerDied");
    died->EventID = NameString("Friend");
    // Shelter attack records bring their own group name and no event id. Two of them therefore
    // share one key: the search returns the one added first, while the collecting call returns
    // both in the order of the list.
    auto* low = new OstrakEmotionalEventShelterAttackData();
    auto* high = new OstrakEmotionalEventShelterAttackData();
    config.EventsData.Add(nullptr);
    config.EventsData.Add(low);
    config.EventsData.Add(died);
    config.EventsData.Add(high);
    EXPECT_EQ(config.FindEventData(NameString("DwellerDied"), NameString("Friend")), died);
    EXPECT_EQ(config.FindEventData(NameString("dwellerdied"), NameString("Friend")), nullptr);
    EXPECT_EQ(config.FindEventData(NameString("DwellerDied"), NameString::Null), nullptr);
    EXPECT_EQ(config.FindEventData(NameString("ShelterAttacked"), NameString::Null), low);
    DynArray<OstrakEmotionalEventData*> attacks;
    config.CollectEventDataOfGroup(NameString("ShelterAttacked"), attacks);
    ASSERT_EQ(attacks.Size(), 2);
    EXPECT_EQ(attacks[0], low);
    EXPECT_EQ(attacks[1], high);

    // Help records: first of the item, the empty name without one.
    OstrakHelpDwellerConfig help;
    help.ItemName = NameString("Bandage");
    help.SpeakPath = NameString("Help/Bandage");
    help.VictimAnimationName = NameString("Helped");
    config.HelpDwellerSettings.Add(help);
    EXPECT_STREQ(config.GetHelpDwellerSpeak(NameString("Bandage")).GetText(), "Help/Bandage");
    // The record exists but its animation name was never set, so the empty result comes from the
    // field and not from a failed search.
    EXPECT_TRUE(config.GetHelpDwellerAnimationName(NameString("Bandage")).IsEmpty());
    EXPECT_STREQ(config.GetHelpDwellerVictimAnimationName(NameString("Bandage")).GetText(), "Helped");
    // Comparing addresses shows that a failed search returns a reference to the shared null name,
    // not to a temporary. The lower-case name fails because item names are compared by identity.
    EXPECT_EQ(&config.GetHelpDwellerSpeak(NameString("bandage")), &NameString::Null);
}

TEST(OstrakEmotionalInfluenceConfigTest, EventTextsAreSortedAndFilteredAndRecordsDescribeThemselves)
{
    OstrakEmotionalEventData data;
    data.GroupID = NameString("DwellerDied");
    data.EventID = NameString("Friend");
    // Added out of order on purpose, so that the order found after loading can only come from the
    // sort.
    for (uint32_t morale : {0u, 4u, 2u, 3u, 1u})
        data.OwnerTexts.Add(Text(morale, ("Owner/" + std::string(OstrakMoraleLevelNames[morale])).c_str()));
    data.OthersTexts.Add(Text(0, "Others/Content"));
    data.OthersTexts.Add(Text(2, "Others/Sad"));
    data.OwnerTextsFilter = OSTRAK_TEXTS_FILTER_ONLY_ADULTS;
    data.OthersTextsFilter = OSTRAK_TEXTS_FILTER_ONLY_KIDS;
    // Through the binary form, as a load sorts them.
    std::string bytes(data.SolidSerialize(nullptr, 0), '\0');
    data.SolidSerialize(&bytes[0], 0);
    OstrakEmotionalEventData loaded;
    ASSERT_EQ(loaded.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), uint32_t(bytes.size()));
    ASSERT_EQ(loaded.OwnerTexts.Size(), 5);
    // Sorted from the highest morale value down, so index 0 holds 4 and index 4 holds 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loaded.OwnerTexts[i].Morale, uint32_t(4 - i));
    EXPECT_STREQ(loaded.OthersTexts[0].TextsPath.GetText(), "Others/Sad");

    Character adult("Stoic");
    Character kid("Stoic", true);
    EXPECT_STREQ(loaded.GetText(true, OSTRAK_MORALE_SAD, adult.Game).GetText(), "Owner/Sad");
    // The owner texts are for adults only, so a kid gets the empty name. Without a dweller the
    // filter is not applied and the text is returned.
    EXPECT_TRUE(loaded.GetText(true, OSTRAK_MORALE_SAD, kid.Game).IsEmpty());
    EXPECT_STREQ(loaded.GetText(true, OSTRAK_MORALE_SAD, nullptr).GetText(), "Owner/Sad");
    EXPECT_STREQ(loaded.GetText(false, OSTRAK_MORALE_SAD, kid.Game).GetText(), "Others/Sad");
    EXPECT_TRUE(loaded.GetText(false, OSTRAK_MORALE_SAD, adult.Game).IsEmpty());
    // The others' texts cover morale 0 and 2. For a level without its own text the result is
    // empty; the text of a lower level does not stand in.
    EXPECT_TRUE(loaded.GetText(false, OSTRAK_MORALE_BROKEN, kid.Game).IsEmpty());

    EXPECT_EQ(Described(loaded), "DwellerDied : Friend");
    OstrakEmotionalEventShelterAttackData attack;
    attack.LossFrom = 10.0f;
    attack.LossTo = 20.0f;
    EXPECT_EQ(Described(attack), "ShelterAttacked : Loss [10.000000 - 20.000000]");
    attack.LossFrom = 1000000.0f;
    attack.LossTo = 2000000.0f;
    // The limit applies to the part after "ShelterAttacked : ": "Loss [" takes 6 characters, the
    // first number 14, " - " 3 and "2000000." the last 8, which makes 31. The closing bracket is
    // lost with the rest.
    EXPECT_EQ(Described(attack), "ShelterAttacked : Loss [1000000.000000 - 2000000.");  // cut to 31 characters
    // The upper end belongs to the range. The value below the lower end is chosen so that a float
    // can still tell it from 1000000.
    EXPECT_TRUE(attack.HoldsLoss(2000000.0f));
    EXPECT_FALSE(attack.HoldsLoss(999999.9f));
    OstrakPsycheValue value;
    value.PsycheTag = NameString("Stoic");
    value.PsycheTagModifier = NameString("Broken");
    DynArray<char> out;
    OstrakDescribeObject(OstrakPsycheValue::BuildPropertyManager(), &value, out);
    EXPECT_EQ(std::string(out.GetData(), size_t(out.Size())), "Stoic Broken");
}

TEST(OstrakEmotionalInfluenceConfigTest, DrawsUseTheSharedMultiplyWithCarryWords)
{
    const uint32_t z = 0x12345678u, w = 0x9ABCDEF0u;
    const std::vector<uint32_t> draws = RandomWords::Predicted(z, w, 8);
    ASSERT_EQ(draws.size(), 8u);

    OstrakEmotionalInfluenceConfig config;
    Character first("Stoic");
    Character second("Fragile");
    {
        // With no sets the answer is -1 and no number is drawn, so both words must be unchanged.
        RandomWords words(z, w);
        EXPECT_EQ(config.GetRandomCheerAnimationSetIndex(first.Game, second.Game), -1);
        EXPECT_EQ(gRandomSeed.Words[1], z);
        EXPECT_EQ(gRandomSeed.Words[2], w);
    }

    config.CheerDwellerAnimationSets.Add(Set("A", false));
    // The child set stands between the adult ones, so the candidates for two adults are the
    // indices 0 and 2. The result must be an index into the full list, not into the filtered one:
    // an odd draw gives 2, not 1.
    config.CheerDwellerAnimationSets.Add(Set("Kid", true));
    config.CheerDwellerAnimationSets.Add(Set("B", false));
    {
        RandomWords words(z, w);
        for (uint32_t r : draws)
            EXPECT_EQ(config.GetRandomCheerAnimationSetIndex(first.Game, second.Game), r % 2 == 0 ? 0 : 2);
    }
    Character kid("Stoic", true);
    {
        RandomWords words(z, w);
        // One kid in either role is enough to select the child set. A draw is spent even though
        // there is a single candidate, so the next number after two calls is the third predicted
        // one.
        EXPECT_EQ(config.GetRandomCheerAnimationSetIndex(first.Game, kid.Game), 1);
        EXPECT_EQ(config.GetRandomCheerAnimationSetIndex(kid.Game, first.Game), 1);
        EXPECT_EQ(gRandomSeed.MultiplyCarryRandom(), draws[2]);  // one draw each
    }
    // Only child sets and two adults: some set is still chosen.
    config.CheerDwellerAnimationSets.Reset();
    config.CheerDwellerAnimationSets.Add(Set("Kid", true));
    {
        RandomWords words(z, w);
        EXPECT_EQ(config.GetRandomCheerAnimationSetIndex(first.Game, second.Game), 0);
    }

    OstrakSpeechAnimationsPresetsConfig presets;
    OstrakSpeechAnimationPresetConfig talk;
    talk.Name = NameString("Talk");
    for (const char* name : {"TalkA", "TalkB", "TalkC"})
        talk.Animations.Add(NameString(name));
    OstrakSpeechAnimationPresetConfig silent;
    silent.Name = NameString("Silent");
    // A second preset named "Talk" must never be used. If its animation joined the choice, the
    // remainder by 3 below would no longer predict the result.
    OstrakSpeechAnimationPresetConfig other;
    other.Name = NameString("Talk");
    other.Animations.Add(NameString("Other"));
    presets.Pressets.Add(talk);
    presets.Pressets.Add(silent);
    presets.Pressets.Add(other);
    {
        RandomWords words(z, w);
        // A missing preset and a preset without animations return the empty name and leave the
        // random words alone.
        EXPECT_TRUE(presets.GetRandomAnimation(NameString("Missing")).IsEmpty());
        EXPECT_TRUE(presets.GetRandomAnimation(NameString("Silent")).IsEmpty());
        EXPECT_EQ(gRandomSeed.Words[1], z);
        EXPECT_EQ(gRandomSeed.Words[2], w);
        for (uint32_t r : draws)
            EXPECT_EQ(presets.GetRandomAnimation(NameString("Talk")), talk.Animations[int(r % 3)]);
    }
}

TEST(OstrakEmotionalInfluenceConfigTest, ScriptOperationsReturnWhatLuaMustSee)
{
    OstrakEmotionalInfluenceConfig config;
    OstrakCheerDepressionChange stoic;
    stoic.PsycheTag = NameString("Stoic");
    stoic.DepressionChangeOnCheer = -3.75f;
    config.DepressionChangeOnCheer.Add(stoic);
    Character cheerer("Stoic");
    Character stranger("Stoic");
    // The cheerer is this kid's protector, which doubles the change: -3.75 * 2 = -7.5. The adult
    // below has the same protector but no kid tag and gets the plain -3.75.
    Character kid("Fragile", true, cheerer.Game);
    Character adult("Fragile", false, cheerer.Game);

    EXPECT_EQ(config.GetDepressionChangeOnCheer(cheerer.Game, kid.Game), -7.5f);
    // The script form drops the fraction towards zero: -7.5 becomes -7 and -3.75 becomes -3.
    // Rounding down would give -8 and -4.
    EXPECT_EQ(config.GetDepressionChangeOnCheerScript(cheerer.Game, kid.Game), -7.0f);
    EXPECT_EQ(config.GetDepressionChangeOnCheer(stranger.Game, kid.Game), -3.75f);
    EXPECT_EQ(config.GetDepressionChangeOnCheerScript(stranger.Game, kid.Game), -3.0f);
    EXPECT_EQ(config.GetDepressionChangeOnCheer(cheerer.Game, adult.Game), -3.75f);  // not a kid
    EXPECT_EQ(config.GetDepressionChangeOnCheer(kid.Game, cheerer.Game), 0.0f);      // no record for its psyche
    EXPECT_EQ(config.GetDepressionChangeOnCheer(nullptr, kid.Game), 0.0f);

    const char* help = config.GetHelpDwellerSpeakScript("none");
    // Script calls must return a real empty string instead of a null pointer, also when the
    // argument itself is null. This is checked first because the string comparison needs a valid
    // pointer to be meaningful.
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ(help, "");
    EXPECT_STREQ(config.GetHelpDwellerAnimationNameScript(nullptr), "");
    EXPECT_STREQ(config.GetHelpDwellerVictimAnimationNameScript(""), "");

    OstrakCheerAnimationSet set = Set("Hug", false);
    set.CheerDwellerVictimAnimationNamePhaseTwo = NameString("HuggedEnd");
    set.AnimationDistance = 0.75f;
    config.CheerDwellerAnimationSets.Add(set);
    EXPECT_EQ(config.GetCheerDwellerAnimationSetCountScript(), 1);
    EXPECT_STREQ(config.GetCheerDwellerAnimationNameScript(0), "Hug");
    EXPECT_STREQ(config.GetCheerDwellerVictimAnimationNameScript(0), "");
    EXPECT_STREQ(config.GetCheerDwellerVictimAnimationNamePhaseTwoScript(0), "HuggedEnd");
    EXPECT_EQ(config.GetCheerDwellerAnimationDistanceScript(0), 0.75f);
    // One set exists, so 1 is the first index past the end and -1 the first before the start. Such
    // indices give an empty name or a zero distance instead of reading outside the list.
    for (int32_t index : {99, 1, -1})
    {
        EXPECT_STREQ(config.GetCheerDwellerAnimationNameScript(index), "") << index;
        EXPECT_STREQ(config.GetCheerDwellerAnimationNamePhaseTwoScript(index), "") << index;
        EXPECT_EQ(config.GetCheerDwellerAnimationDistanceScript(index), 0.0f) << index;
    }
    EXPECT_STREQ(config.GetClassName(), "OstrakEmotionalInfluenceConfig");
    EXPECT_STREQ(config.GetDisplayName(), "Ostrak Emotion Config");
}

TEST(OstrakSpeechesConfigTest, MinimalTimeIntervalOfTheFirstClassOfTheName)
{
    OstrakSpeechesConfig config;
    // "Idle" appears twice and the first one wins, giving 30 and not 5. "Pain" has a true interval
    // of 0, which is why an unknown name has to answer -1 and not 0.
    struct
    {
        const char* Name;
        float Interval;
    } classes[] = {{"Idle", 30.0f}, {"Pain", 0.0f}, {"Idle", 5.0f}};
    for (const auto& c : classes)
    {
        OstrakSpeechClassConfig speechClass;
        speechClass.ClassName = NameString(c.Name);
        speechClass.MinimalTimeInterval = c.Interval;
        config.Classes.Add(speechClass);
    }
    EXPECT_EQ(config.GetMinimalTimeInterval(NameString("Idle")), 30.0f);
    EXPECT_EQ(config.GetMinimalTimeInterval(NameString("Pain")), 0.0f);
    EXPECT_EQ(config.GetMinimalTimeInterval(NameString("Missing")), -1.0f);
    EXPECT_EQ(config.GetMinimalTimeInterval(NameString::Null), -1.0f);
    EXPECT_EQ(OstrakSpeechClassConfig().MinimalTimeInterval, 1.0f);
    config.Clear();
    EXPECT_EQ(config.Classes.Size(), 0);
}

TEST(OstrakStimulantsConfigTest, ADrinkAddsItsModifierBetweenTheLimitAndAHundred)
{
    OstrakStimulantsConfig config;
    // By default a drink adds 10, as 50 becomes 60. The sum is then kept between 31 and 100: 5 +
    // 10 = 15 is raised to 31, and 95 + 10 = 105 is cut to 100.
    EXPECT_EQ(config.GetDepressionAfterDrink(5.0f), 31.0f);
    EXPECT_EQ(config.GetDepressionAfterDrink(95.0f), 100.0f);
    EXPECT_EQ(config.GetDepressionAfterDrink(50.0f), 60.0f);
    // The lower limit also holds for a modifier that lowers the depression: 33 - 5 = 28 is raised
    // to 31.
    config.DepressionModifierAfterConsumption = -5.0f;
    EXPECT_EQ(config.GetDepressionAfterDrink(33.0f), 31.0f);
    EXPECT_EQ(config.ComfortMultiplierDidntDrinkCoffee, 0.65f);
}
