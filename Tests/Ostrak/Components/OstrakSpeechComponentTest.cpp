// Speech bubbles: what a request expands to (speech tags, variants, exact
// ids), the repetition filters, priorities, delays, the speech class
// intervals and the bubble's time by the UTF-16 length of its text. Strings
// come from Tests/scripts/speech_strings.py, the bubble recipe from
// Tests/scripts/ui_speech_box_recipes.py.
#include "Tests/Ostrak/Components/OstrakSpeechFixture.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

namespace
{
using namespace SpeechTest;

// Sends speech requests to a speaking entity and reads back the answered time, the bubble, the
// last spoken id and the log. A shown line answers its bubble's time, a refused one 1.0, and a
// delayed or ended one 0.0. Later tests run whole conversations, where a leader may first invite a
// partner and the lines then follow by themselves as time is stepped on. One step is a tenth of a
// second, so step counts just below and just above a limit show where it lies.
TEST_F(OstrakSpeechComponentTest, SpeechTagsPickTaggedOrPlainIds)
{
    struct Case
    {
        std::vector<const char*> Tags;
        std::set<std::string> Expected;
    };
    // G holds three ids: G/Night/1, G/Day/1 and the plain G/2. Without a matching tag only the
    // plain one is offered; with one, only the tagged ids. The tag "Default" stands for the plain
    // ids, so together with "Night" it adds G/2 to G/Night/1.
    const Case cases[] = {
        {{}, {"G/2"}},
        {{"Night"}, {"G/Night/1"}},
        {{"Default"}, {"G/2"}},
        {{"Unknown"}, {"G/2"}},
        {{"Night", "Day"}, {"G/Night/1", "G/Day/1"}},
        {{"Night", "Default"}, {"G/Night/1", "G/2"}},
    };
    for (const Case& c : cases)
    {
        // Tags stay with the component, so each case needs a new one, or the tags of the case
        // before would still count.
        Speaker->GetHost().RemoveAllComponents();
        Speech = static_cast<OstrakSpeechComponent*>(Config.CreateComponent());
        Speaker->GetHost().AddComponent(Speech);
        for (const char* tag : c.Tags)
            AddSpeechTag(tag);
        EXPECT_EQ(Candidates(Request({"G"})), c.Expected) << (c.Tags.empty() ? "" : c.Tags[0]);
    }
    // "Default" as a folder is no tag; exact ids skip the filter.
    EXPECT_EQ(Candidates(Request({"Tagged"})), std::set<std::string>({"Tagged/Default/1"}));
    SpeechRequest exact = Request({"G"});
    exact.ExactTextIds = true;
    EXPECT_EQ(Candidates(exact), std::set<std::string>({"G/Night/1", "G/Day/1", "G/2"}));
    // With Localized off the text is no id to look up, but is itself what will be said.
    SpeechRequest literal = Request({"Hello there"});
    literal.Localized = false;
    EXPECT_EQ(Candidates(literal), std::set<std::string>({"Hello there"}));
}

TEST_F(OstrakSpeechComponentTest, SpeechVariantIsPreferredWhenItHasIds)
{
    // The variant is put in front of the requested id, so G is looked for as V/G. The cast is
    // needed because event data is passed as a non-const pointer.
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_SETSPEECHVARIANT, const_cast<char*>("V"), false);
    EXPECT_EQ(Candidates(Request({"G"})), std::set<std::string>({"V/G/1"}));
    // Nothing under V/Five: the plain ids count.
    EXPECT_EQ(Candidates(Request({"Five/1"})), std::set<std::string>({"Five/1"}));
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_SETSPEECHVARIANT, const_cast<char*>(""), false);
    EXPECT_EQ(Candidates(Request({"G"})), std::set<std::string>({"G/2"}));
}

TEST_F(OstrakSpeechComponentTest, MissingTextSpeaksTheDebugTextWithWarnings)
{
    // The debug id has no text of its own: a bubble of no time.
    EXPECT_EQ(Speak(Request({"No/Such"})), 0.0f);
    EXPECT_NE(Speech->GetBubble(), nullptr);
    // The id asked for is given up and the debug id is recorded as spoken; only the log still
    // names No/Such.
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "DEBUGTEXT_FINAL");
    EXPECT_NE(Log.find("OstrakSpeechComponent::OnSpeak cannot find text"), std::string::npos) << Log;
    EXPECT_NE(Log.find("Text 0: No/Such"), std::string::npos) << Log;
}

TEST_F(OstrakSpeechComponentTest, RecentlySpokenTextsAreAvoided)
{
    // The pick is random, so one seed could give a fresh line by luck. A filter that didn't work
    // would have to be lucky forty times.
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        gRandomSeed.Init(seed);
        Speaker->GetHost().RemoveAllComponents();
        // Recent texts are also kept in a list shared by the scene, which outlives the component.
        // Without clearing it, lines of the previous seed would still be avoided.
        OstrakSpeechComponent::ClearSceneRecentTexts();
        Speech = static_cast<OstrakSpeechComponent*>(Config.CreateComponent());
        Speaker->GetHost().AddComponent(Speech);
        // Say three of the five, one after another.
        for (const char* line : {"Five/1", "Five/2", "Five/3"})
            Speak(Request({line}));
        Speak(Request({"Five"}));
        const std::string chosen = Speech->GetLastSpoken().GetTextSafe();
        EXPECT_TRUE(chosen == "Five/4" || chosen == "Five/5") << "seed " << seed << ": " << chosen;
    }
    // A single candidate is said again in the shelter.
    Speak(Request({"Solo"}));
    Speak(Request({"Solo"}));
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Solo/1");
}

TEST_F(OstrakSpeechComponentTest, HigherPriorityBubbleRefusesLowerOne)
{
    SpeechRequest high = Request({"Solo"});
    high.Priority = 10;
    EXPECT_GT(Speak(high), 0.0f);
    UIElement* first = Speech->GetBubble();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BubbleText(), "Alone.");

    SpeechRequest low = Request({"Five/1"});
    low.Priority = 5;
    // 1.0 is the answer to a refusal, not a bubble time: the bubble, its priority and the last
    // spoken id all stay as they were.
    EXPECT_EQ(Speak(low), 1.0f);
    EXPECT_EQ(Speech->GetBubble(), first);
    EXPECT_EQ(Speech->GetBubblePriority(), 10);
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Solo/1");

    SpeechRequest equal = Request({"Five/2"});
    equal.Priority = 10;
    // Equal priority is enough to replace a bubble; only a lower one is refused.
    EXPECT_GT(Speak(equal), 0.0f);
    EXPECT_NE(Speech->GetBubble(), first);
    EXPECT_EQ(BubbleText(), "two");
}

TEST_F(OstrakSpeechComponentTest, DelayedRequestIsSpokenAfterItsDelay)
{
    SpeechRequest later = Request({"Solo"});
    later.Delay = 2.0f;
    EXPECT_EQ(Speak(later), 0.0f);
    EXPECT_EQ(Speech->GetBubble(), nullptr);
    EXPECT_EQ(Speech->GetDelayedSpeechCount(), 1);
    // 1.9 s have passed, just short of the 2 s delay. The two steps that follow make it 2.1 s.
    Step(19);
    EXPECT_EQ(Speech->GetBubble(), nullptr);
    Step(2);
    EXPECT_NE(Speech->GetBubble(), nullptr);
    EXPECT_EQ(Speech->GetDelayedSpeechCount(), 0);
    EXPECT_EQ(BubbleText(), "Alone.");
}

TEST_F(OstrakSpeechComponentTest, SequenceWithoutLoopEndsPastItsLastText)
{
    SpeechRequest first = Request({"Solo"});
    EXPECT_GT(Speak(first), 0.0f);
    ASSERT_NE(Speech->GetBubble(), nullptr);

    SpeechRequest sequence = Request({"Five/1", "Five/2", "Five/3"});
    sequence.SequencedSpeak = true;
    // The three texts have the indexes 0 to 2, so 3 is the first one past the end.
    sequence.SequenceIndex = 3;
    EXPECT_EQ(Speak(sequence), 0.0f);
    EXPECT_EQ(Speech->GetBubble(), nullptr);  // the shown bubble went all the same

    // With the loop the index wraps round: 3 modulo 3 is 0, the first text.
    sequence.SequencedSpeakWithLoop = true;
    EXPECT_GT(Speak(sequence), 0.0f);
    EXPECT_EQ(BubbleText(), "one");
    // A negative index is not wrapped; nothing is said, even with the loop on.
    sequence.SequenceIndex = -1;
    EXPECT_EQ(Speak(sequence), 0.0f);
}

TEST_F(OstrakSpeechComponentTest, SpeechClassIntervalRefusesEarlyRequests)
{
    SpeechRequest chatter = Request({"Solo"});
    chatter.SpeechClass = NameString("Chatter");
    gNow = Time(gNow.Ticks + 40 * Timer::TicksPerSecondInteger);
    EXPECT_GT(Speak(chatter), 0.0f);
    // Only the clock is moved and no step is run. 10 s after the accepted line the class still
    // refuses, and 30 s after it a line is accepted again, so the interval lies between the two.
    gNow = Time(gNow.Ticks + 10 * Timer::TicksPerSecondInteger);
    EXPECT_EQ(Speak(chatter), 1.0f);
    gNow = Time(gNow.Ticks + 20 * Timer::TicksPerSecondInteger);
    // "Alone." has 6 characters, which at 0.2 s each gives 1.2 s. Comparing with 1.0 therefore
    // tells a spoken line from a refusal.
    EXPECT_GT(Speak(chatter), 1.0f);
    // An unknown class limits nothing.
    chatter.SpeechClass = NameString("Whisper");
    EXPECT_GT(Speak(chatter), 1.0f);
}

TEST_F(OstrakSpeechComponentTest, BubbleTimeFollowsTheUtf16LengthOfTheLocalisedText)
{
    // Maps language slot and id to a length: a line "0 Long/1=20" is split at the '=' into the key
    // "0 Long/1" and the number 20.
    std::map<std::string, int> units;
    std::ifstream lengths(Dir + "/lengths.txt");
    for (std::string line; std::getline(lengths, line);)
        units[line.substr(0, line.find('='))] = std::stoi(line.substr(line.find('=') + 1));
    // A missing key would read as 0, so this also catches a lengths file that is absent or empty.
    ASSERT_EQ(units["0 Long/1"], 20);

    struct Case
    {
        uint32_t Slot;
        float MinVisible;
        float Expected;
    };
    // 20 units at 0.2 s make 4 s. A minimum of 6 s lengthens that, while a minimum of 2 s leaves
    // it at 4 s: the longer of the two counts.
    const Case cases[] = {
        {0, 0.0f, 0.2f * float(units["0 Long/1"])},
        {6, 0.0f, 0.2f * float(units["6 Long/1"])},
        {0, 6.0f, 6.0f},
        {0, 2.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        Manager->SetSystemLanguage(c.Slot);
        ASSERT_EQ(Manager->GetCurrentLanguage(), c.Slot);
        SpeechRequest request = Request({"Long/1"});
        request.MinVisibleTime = c.MinVisible;
        // The same id is said in each case, and the filter would otherwise see it as recently
        // spoken.
        request.SkipRepetitionFilter = true;
        EXPECT_FLOAT_EQ(Speak(request), c.Expected) << c.Slot << " " << c.MinVisible;
    }
}

// Answers the speaker's question about recent events as an emotional
// component does: the given ids, in order.
class EventSpeeches : public OstrakComponent
{
public:
    EventSpeeches() { EventList.Add(OSTRAK_EVENT_GETSTORYEVENTSPEECHES); }
    const char* GetClassName() const override { return "EventSpeeches"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        auto* info = static_cast<OstrakStoryEventSpeechesInfo*>(data);
        // Kept so that a test can tell whether the question came at all, and for how many texts;
        // -1 means it never did.
        Asked = info->ToFetch;
        for (const char* id : Ids)
        {
            OstrakStoryEventSpeech speech;
            speech.SpeechID = NameString(id);
            // Widens the characters one by one, which is correct for plain ASCII names only, and
            // then ends the name with a zero.
            for (const char* c = Hero; *c; ++c)
                speech.HeroName.Add(uint16_t(*c));
            speech.HeroName.Add(0);
            info->SpeechData.Add(speech);
        }
    }
    std::vector<const char*> Ids;
    const char* Hero = "";
    int32_t Asked = -1;
};

TEST_F(OstrakSpeechComponentTest, EventTextsReplaceTheRequestedTextsWhenThereAreAny)
{
    auto* events = new EventSpeeches();
    Speaker->GetHost().AddComponent(events);
    // "Nothing to say." is the text of the requested G. It gives way only when event texts are
    // asked for and at least one comes back.
    const struct
    {
        bool eventText;
        std::vector<const char*> ids;
        const char* said;
    } cases[] = {{true, {"Solo"}, "Alone."}, {true, {}, "Nothing to say."}, {false, {"Solo"}, "Nothing to say."}};
    for (const auto& c : cases)
    {
        events->Ids = c.ids;
        events->Asked = -1;
        SpeechRequest request = Request({"G"});
        request.EventText = c.eventText;
        request.EventTextsToFetch = 2;
        request.SkipRepetitionFilter = true;
        Speak(request);
        EXPECT_EQ(BubbleText(), c.said) << c.eventText << c.ids.size();
        // The question is put with the requested count even when no ids come back, and not at all
        // when the request doesn't want event texts.
        EXPECT_EQ(events->Asked, c.eventText ? 2 : -1);
        // The message must appear in exactly the case where texts were replaced. This works
        // because Log doesn't carry the first case's message over into the later ones.
        EXPECT_EQ(Log.find("Event text found, removing default texts") != std::string::npos,
                  c.eventText && !c.ids.empty())
            << Log;
    }
}

// A listener's record, and a child's answer about its protector.
class Listener : public OstrakComponent
{
public:
    Listener() { EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE); }
    const char* GetClassName() const override { return "Listener"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        auto* record = static_cast<OstrakPersonalInfo*>(data);
        for (char c : std::string("Pete"))
            record->CustomName.Add(uint16_t(c));
        // An id, not the name itself: the first case of the test below shows it as "Papa".
        record->LocalizedProtectorName = NameString("Names/Dad");
    }
};
class ChildOf : public OstrakComponent
{
public:
    ChildOf() { EventList.Add(OSTRAK_EVENT_GETCHILDPROTECTOR); }
    const char* GetClassName() const override { return "ChildOf"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        static_cast<OstrakChildProtectorInfo*>(data)->Protector = Protector;
    }
    Entity* Protector = nullptr;
};

TEST_F(OstrakSpeechComponentTest, TheLineNamesTheProtectorTheListenerOrTheEventsHero)
{
    auto* listener = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
    listener->GetHost().AddComponent(new Listener());
    auto* child = new ChildOf();
    Speaker->GetHost().AddComponent(child);
    auto* events = new EventSpeeches();
    events->Hero = "Ann";
    Speaker->GetHost().AddComponent(events);
    // These cases fix which name wins. A listener who is the speaker's protector is called by the
    // protector name, any other listener by its custom name. The event's hero is named only when
    // nobody is addressed: with both a listener and a hero, the line says Pete and not Ann.
    const struct
    {
        bool toListener, listenerIsProtector, eventText;
        const char* said;
    } cases[] = {{true, true, false, "Hello Papa."},
                 {true, false, false, "Hello Pete."},
                 {false, false, true, "Hello Ann."},
                 {true, false, true, "Hello Pete."}};
    for (const auto& c : cases)
    {
        // A null protector is the answer of a child that has none, so the listener counts as
        // anyone else.
        child->Protector = c.listenerIsProtector ? listener : nullptr;
        events->Ids = {"Greet"};
        SpeechRequest request = Request({"Greet"});
        request.SkipRepetitionFilter = true;
        request.EventText = c.eventText;
        if (c.toListener)
            request.Target = SafePointer<Entity>(listener);
        Speak(request);
        EXPECT_EQ(BubbleText(), c.said) << c.toListener << c.listenerIsProtector << c.eventText;
    }
}

TEST_F(OstrakSpeechComponentTest, NoPlaceForABubbleAnswersOne)
{
    OstrakSpeechComponent::FindBubbleParent = &OstrakSpeechComponent::DefaultBubbleParent;
    EXPECT_EQ(Speak(Request({"Solo"})), 1.0f);
    EXPECT_EQ(Speech->GetBubble(), nullptr);
    // Unlike a refusal for priority, a line that finds no place for its bubble is still recorded
    // as spoken.
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Solo/1");
}

TEST_F(OstrakSpeechComponentTest, MarkedSpeechTagsTheSpeakerWhileItLasts)
{
    SpeechRequest marked = Request({"Five/3"});  // 5 characters: 1 s
    marked.MarkDuringSpeech = true;
    EXPECT_FLOAT_EQ(Speak(marked), 1.0f);
    EXPECT_TRUE(Speaker->HasTag("DuringSpeech"));
    // The tag outlasts the 1 s bubble: it is still there after 2.9 s and gone after 3.1 s.
    Step(29);
    EXPECT_TRUE(Speaker->HasTag("DuringSpeech"));
    Step(2);
    EXPECT_FALSE(Speaker->HasTag("DuringSpeech"));
}

TEST_F(OstrakSpeechComponentTest, SmallEventsKeepTheirState)
{
    float blocking = 2.0f;
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_BLOCKINGSPEECH, &blocking, false);
    // The same variable takes each answer in turn. As it holds 1 after the first question, the
    // later 0 must have been written by the handler.
    uint8_t answer = 0;
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH, &answer, false);
    EXPECT_EQ(answer, 1);
    // 2.5 s pass against a block of 2 s. The time left stops at 0 and doesn't become -0.5.
    Step(25);
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH, &answer, false);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Speech->GetBlockingTimeLeft(), 0.0f);

    float since = 0.0f;
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_GETTIMESINCELASTSPEECHORDIALOGUE, &since, false);
    // Twenty-five steps add up to 2.5 s, and the tolerance allows for rounding in that sum.
    EXPECT_NEAR(since, 2.5f, 1e-4f);
    Speak(Request({"Solo"}));
    Step(1);
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_GETTIMESINCELASTSPEECHORDIALOGUE, &since, false);
    // While a line is being spoken the time since the last speech is 0; it doesn't run from the
    // start of the line.
    EXPECT_EQ(since, 0.0f);
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGSPEECH, &answer, false);
    EXPECT_EQ(answer, 1);
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, false);
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGSPEECH, &answer, false);
    EXPECT_EQ(answer, 0);

    for (const char* tag : {"Calm", "Calm", "Night", "Calm"})
        Speaker->GetHost().SendEvent(OSTRAK_EVENT_ADDDIALOGUETAG, const_cast<char*>(tag), false);
    // One removal must leave no "Calm" behind, however often it was added, so "Night" alone
    // remains.
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_REMOVEDIALOGUETAG, const_cast<char*>("Calm"), false);
    ASSERT_EQ(Speech->DialogueTags.Size(), 1);
    EXPECT_EQ(std::string(Speech->DialogueTags[0].GetTextSafe()), "Night");
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_CLEARDIALOGUETAGS, nullptr, false);
    EXPECT_EQ(Speech->DialogueTags.Size(), 0);
}

TEST_F(OstrakSpeechComponentTest, FirstInitGivesTheConfigDialogueTagsWithoutRuns)
{
    // The tags are added after the component was created from this config, so it has to read them
    // when the first-init event comes. Calm, Calm, Night then becomes Calm, Night.
    Config.DialogueTags.Add(NameString("Calm"));
    Config.DialogueTags.Add(NameString("Calm"));
    Config.DialogueTags.Add(NameString("Night"));
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ONFIRSTINIT, nullptr, false);
    ASSERT_EQ(Speech->DialogueTags.Size(), 2);
    EXPECT_EQ(std::string(Speech->DialogueTags[1].GetTextSafe()), "Night");
}

TEST_F(OstrakSpeechComponentTest, EntitySpeechOperationsReachTheComponent)
{
    // The number 1000 arrives as the bubble's priority, and the 1 after it shows as the speaker's
    // DuringSpeech tag.
    Speaker->SpeakComment(NameString("Five/3"), 1000, 1, 0);
    EXPECT_EQ(BubbleText(), "three");
    EXPECT_EQ(Speech->GetBubblePriority(), 1000);
    EXPECT_TRUE(Speaker->HasTag("DuringSpeech"));
    // A comment of lower priority does not cover it; a timed one of equal
    // priority replaces it.
    Speaker->SpeakComment(NameString("Five/4"), 5, 0, 0);
    EXPECT_EQ(BubbleText(), "three");
    Speaker->SpeakTimed(NameString("Five/5"), 1000, 0, 1, 6.0f);
    EXPECT_EQ(BubbleText(), "five");
    // Plain Speak is given no priority, and it doesn't displace a bubble of priority 1000.
    Speaker->Speak(NameString("Solo/1"), nullptr);
    EXPECT_EQ(BubbleText(), "five");
}

TEST_F(OstrakSpeechComponentTest, KoreanMovesTheTextInItsBubble)
{
    for (uint32_t slot : {0u, 10u})
    {
        Manager->SetSystemLanguage(slot);
        SpeechRequest request = Request({"Solo/1"});
        request.SkipRepetitionFilter = true;
        Speak(request);
        ASSERT_NE(Speech->GetBubble(), nullptr);
        const Vector at = Speech->GetBubble()->FindElementByName("TEXT")->GetRenderPosition();
        // The recipe puts the text at (1, 2). In slot 10 it sits at (1, -25) instead: the height
        // is replaced and x is kept.
        if (slot == 10)
            EXPECT_EQ(std::vector<float>({at.x, at.y, at.z, at.w}), std::vector<float>({1, -25, 0, 1}));
        else
            EXPECT_EQ(std::vector<float>({at.x, at.y}), std::vector<float>({1, 2}));
    }
}

TEST_F(OstrakSpeechComponentTest, AStringsOwnAnimationPlaysWithItsLineOnly)
{
    auto* probe = new BodyProbe();
    Speaker->GetHost().AddComponent(probe);
    SpeechRequest request = Request({"Five/1"});
    request.ExactTextIds = true;
    Speak(request);
    EXPECT_EQ(BubbleText(), "one");
    EXPECT_EQ(probe->Played, std::vector<std::string>({"Talk_Wave"}));
    request = Request({"Five/2"});
    request.ExactTextIds = true;
    Speak(request);
    EXPECT_EQ(BubbleText(), "two");
    // Still one entry: Five/2 has no animation of its own, and the one of Five/1 is not played
    // again.
    EXPECT_EQ(probe->Played.size(), 1u);
}

TEST_F(OstrakSpeechConversationTest, MonologueStartsAtOnceAndEachLineStaysItsBubblePlusOne)
{
    Begin("Mono", false);
    // The conversation states seen in these tests are 0 for none, 1 for waiting until the partner
    // accepts and 2 for speaking. A monologue has nobody to wait for and goes straight to 2.
    EXPECT_EQ(Speech->GetConversationState(), 2);
    EXPECT_EQ(Speech->GetLineIndex(), 0);
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Dialogues/Mono/Giver_1");
    EXPECT_EQ(BubbleText(), "Twenty units of text");
    EXPECT_TRUE(Speaker->IsDuringConversation());
    // 20 units give a bubble of 4 s, and the line lasts 1 s longer. After 4.8 s it is still the
    // first line, and after 5.1 s the second.
    Step(48);
    EXPECT_EQ(Speech->GetLineIndex(), 0);
    Step(3);
    EXPECT_EQ(Speech->GetLineIndex(), 1);
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Dialogues/Mono/Giver_2");
    Step(51);
    EXPECT_EQ(Speech->GetConversationState(), 0);
    EXPECT_FALSE(Speaker->IsDuringConversation());
}

TEST_F(OstrakSpeechConversationTest, InviteeAcceptsAndTheRolesSpeakInTurn)
{
    // The tag must be set before the conversation begins, as it decides which variant of Chat is
    // taken.
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ADDDIALOGUETAG, const_cast<char*>("Night"), false);
    Begin("Chat", true);
    EXPECT_EQ(Speech->GetConversationState(), 1);
    // The invitation lies on the partner's blackboard. Accepting clears its requester in place,
    // which is why this pointer can be read again afterwards.
    AIConversationRequest* invitation =
        Other->GetBlackboard().GetConversationRequest(NameString("ConversationRequest"));
    ASSERT_NE(invitation, nullptr);
    EXPECT_EQ(invitation->Requester.Get(), Speaker);
    EXPECT_EQ(Speech->GetLastSpoken().GetTextSafe(), std::string(""));

    Accept();
    EXPECT_EQ(invitation->Requester.Get(), nullptr);
    EXPECT_EQ(Speech->GetConversationState(), 2);
    EXPECT_EQ(OtherSpeech->GetConversationState(), 2);
    EXPECT_TRUE(Other->IsDuringConversation());
    EXPECT_EQ(VariantName(), "Night");
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Dialogues/Chat/Night/Giver_1");
    Step(51);
    // The second line belongs to the other role, so it is recorded at the partner's component and
    // not at the leader's.
    EXPECT_EQ(std::string(OtherSpeech->GetLastSpoken().GetTextSafe()), "Dialogues/Chat/Night/Taker_1");
    Step(51);
    EXPECT_EQ(Speech->GetConversationState(), 0);
    EXPECT_EQ(OtherSpeech->GetConversationState(), 0);
}

TEST_F(OstrakSpeechConversationTest, UntaggedVariantsAreAllUsedBeforeAnyRepeats)
{
    // Gives the same picks on each run. The checks hold for any order, since three rounds must use
    // up three variants.
    std::srand(7);
    std::set<std::string> used;
    for (int round = 0; round < 3; ++round)
    {
        Begin("Chat", false);
        used.insert(VariantName());
        // Ends the conversation at once, so the next round can begin; the variant still counts as
        // used.
        Speaker->GetHost().SendEvent(OSTRAK_EVENT_FORCEFINISHCONVERSATION, nullptr, false);
        EXPECT_EQ(Speech->GetConversationState(), 0);
    }
    EXPECT_EQ(used, std::set<std::string>({"Night", "Day", "Calm"}));
    ASSERT_EQ(Speech->LastUsedDialogues.Size(), 1);
    EXPECT_EQ(Speech->LastUsedDialogues[0].Variants.Size(), 3);
    Begin("Chat", false);
    // With all three used up, the list starts again and holds just the variant picked now.
    EXPECT_EQ(Speech->LastUsedDialogues[0].Variants.Size(), 1);
}

TEST_F(OstrakSpeechConversationTest, UsedVariantsAndTagsGoWithTheStoredState)
{
    std::srand(3);
    // Two of the three variants are used, so exactly one is left for the restored character to
    // take.
    for (int round = 0; round < 2; ++round)
    {
        Begin("Chat", false);
        Speaker->GetHost().SendEvent(OSTRAK_EVENT_FORCEFINISHCONVERSATION, nullptr, false);
    }
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ADDDIALOGUETAG, const_cast<char*>("Calm"), false);
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_SETSPEECHVARIANT, const_cast<char*>("V"), false);
    ASSERT_EQ(Speech->HasSaveState(), 1u);
    OstrakGameStateEntityState state;
    gOstrakGlobalState.CaptureEntityState(state, Speaker);
    // The speaker's state is restored into the other character, which has held no conversation, so
    // whatever is found there came from the stored state.
    gOstrakGlobalState.RestoreComponentStates(state, Other);
    ASSERT_EQ(OtherSpeech->LastUsedDialogues.Size(), 1);
    EXPECT_EQ(std::string(OtherSpeech->LastUsedDialogues[0].Name.GetTextSafe()), "Chat");
    ASSERT_EQ(OtherSpeech->LastUsedDialogues[0].Variants.Size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(OtherSpeech->LastUsedDialogues[0].Variants[i], Speech->LastUsedDialogues[0].Variants[i]);
    ASSERT_EQ(OtherSpeech->DialogueTags.Size(), 1);
    EXPECT_EQ(std::string(OtherSpeech->DialogueTags[0].GetTextSafe()), "Calm");
    EXPECT_EQ(std::string(OtherSpeech->CurrentSpeechVariant.GetTextSafe()), "V");
    // The third conversation of the restored character takes the one
    // variant left.
    std::set<std::string> all = {"Night", "Day", "Calm"};
    for (const NameString& used : OtherSpeech->LastUsedDialogues[0].Variants)
        all.erase(used.GetTextSafe());
    // The restored "Calm" tag would decide the variant by itself. Without it, only the list of
    // used variants does.
    OtherSpeech->DialogueTags.Reset();
    ConversationRequest request;
    request.MyRole = NameString("Giver");
    request.ConversationId = NameString("Chat");
    Other->GetHost().SendEvent(OSTRAK_EVENT_BEGINCONVERSATION, &request, false);
    ASSERT_NE(OtherSpeech->GetCurrentVariant(), nullptr);
    EXPECT_EQ(all, std::set<std::string>({OtherSpeech->GetCurrentVariant()->VariantName.GetTextSafe()}));
}

TEST_F(OstrakSpeechConversationTest, TimeoutEndsTheWaitOnlyFromOneSecondUp)
{
    Begin("Chat", true, 10.0f);
    // 9.8 s of waiting is below the 10 s timeout; three more steps bring it to 10.1 s.
    Step(98);
    EXPECT_EQ(Speech->GetConversationState(), 1);
    Step(3);
    EXPECT_EQ(Speech->GetConversationState(), 0);

    // A timeout below one second counts as none: after 30 s the leader is still waiting.
    Begin("Chat", true, 0.5f);
    Step(300);
    EXPECT_EQ(Speech->GetConversationState(), 1);
}

TEST_F(OstrakSpeechConversationTest, DeathOfALeaderOrFollowerEndsItAtTheNextStep)
{
    Begin("Chat", true);
    Accept();
    ASSERT_EQ(OtherSpeech->GetConversationState(), 2);
    testing::internal::CaptureStderr();
    // The death itself doesn't end the conversation for the leader; its next update notices it,
    // hence the single step below.
    Other->MarkDeadAndStopAI();
    testing::internal::GetCapturedStderr();
    Step(1);
    EXPECT_EQ(Speech->GetConversationState(), 0);

    Begin("Mono", false);
    ASSERT_EQ(Speech->GetConversationState(), 2);
    testing::internal::CaptureStderr();
    // Here the leader itself dies. This part has to come last, since the speaker can't lead
    // another conversation afterwards.
    Speaker->MarkDeadAndStopAI();
    testing::internal::GetCapturedStderr();
    Step(1);
    EXPECT_EQ(Speech->GetConversationState(), 0);
}

TEST_F(OstrakSpeechConversationTest, UnknownDialogueEndsAtOnce)
{
    // No dialogue has this id. The speaker must not be left marked as being in a conversation.
    Begin("Nothing", false);
    EXPECT_EQ(Speech->GetConversationState(), 0);
    EXPECT_FALSE(Speaker->IsDuringConversation());
}
TEST_F(OstrakSpeechConversationTest, ATapSkipsALineAfterItsGuardButNotTheLast)
{
    ASSERT_NE(gGame.Input, nullptr);
    Begin("Mono", false);
    // Four steps and the tap's own step make 0.5 s; two more and another tap make 0.8 s. The guard
    // therefore ends somewhere between these two times.
    Step(4);
    StepWithTap();  // 0.5 s: too early
    EXPECT_EQ(Speech->GetLineIndex(), 0);
    Step(2);
    StepWithTap();  // 0.8 s
    EXPECT_EQ(Speech->GetLineIndex(), 1);
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Dialogues/Mono/Giver_2");
    // The last line stays its whole time.
    Step(10);
    // 1.1 s into the last line, so the guard has passed and the tap is ignored only because no
    // line follows. Forty more steps bring the line to 5.1 s, past its end.
    StepWithTap();
    EXPECT_EQ(Speech->GetConversationState(), 2);
    Step(40);
    EXPECT_EQ(Speech->GetConversationState(), 0);
}

TEST_F(OstrakSpeechConversationTest, ASkippedLineTakesItsBubbleDownAsTheNextComes)
{
    ASSERT_NE(gGame.Input, nullptr);
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ADDDIALOGUETAG, const_cast<char*>("Night"), false);
    Begin("Chat", true);
    Accept();
    Step(7);
    ASSERT_NE(Speech->GetBubble(), nullptr);
    // About 3.2 s of the bubble's time are left, so it can't have run out by itself when the check
    // below finds it gone.
    StepWithTap();  // 0.8 s into the giver's 4 s line
    ASSERT_EQ(Speech->GetLineIndex(), 1);
    EXPECT_EQ(std::string(OtherSpeech->GetLastSpoken().GetTextSafe()), "Dialogues/Chat/Night/Taker_1");
    // The giver's bubble is taken down as the taker's comes.
    EXPECT_EQ(Speech->GetBubble(), nullptr);
    EXPECT_NE(OtherSpeech->GetBubble(), nullptr);
}

TEST_F(OstrakSpeechConversationTest, PartnersTurnOnlyWhenFacingAwayAndStandingStill)
{
    Other->SetGlobalPosition(Vector(3, 0, 0, 1));
    auto* speakerProbe = new BodyProbe();
    Speaker->GetHost().AddComponent(speakerProbe);
    auto* otherProbe = new BodyProbe();
    Other->GetHost().AddComponent(otherProbe);
    GiveBody(Speaker, 1.0f);   // faces the other at x 3
    GiveBody(Other, 0.0f);     // faces the camera: turns
    Begin("Chat", true, -1.0f, true);
    // Built by hand because the acceptance must ask for turning, which applies to the partner as
    // the last argument of Begin does to the leader.
    AIConversationRequest acceptance;
    acceptance.Requester = Speaker;
    acceptance.TurnToSpeaker = 1;
    Other->GetHost().SendEvent(OSTRAK_EVENT_ACCEPTCONVERSATION, &acceptance, false);
    ASSERT_EQ(OtherSpeech->GetConversationState(), 2);
    Step(1);
    Other->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
    EXPECT_TRUE(speakerProbe->Turns.empty());
    // Turns holds the x of the place turned to: 0 for the speaker here, and 3 for the partner in
    // the last check. A single entry also shows that the turn is asked for only once.
    EXPECT_EQ(otherProbe->Turns, std::vector<float>({0.0f}));

    // The leader behind its partner turns too; without the request nobody does.
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_FORCEFINISHCONVERSATION, nullptr, false);
    // The speaker still faces towards growing x, so from x 5 its partner at x 3 is now behind it.
    Speaker->SetGlobalPosition(Vector(5, 0, 0, 1));
    Begin("Mono", false, -1.0f, false);
    Step(1);
    EXPECT_TRUE(speakerProbe->Turns.empty());
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_FORCEFINISHCONVERSATION, nullptr, false);
    Begin("Chat", true, -1.0f, true);
    Other->GetHost().SendEvent(OSTRAK_EVENT_ACCEPTCONVERSATION, &acceptance, false);
    Step(1);
    EXPECT_EQ(speakerProbe->Turns, std::vector<float>({3.0f}));
}
}  // namespace
