// Lines of a localised text shown one after another on a text element: the
// timing, the line cuts, repeated starts, missing strings and the element
// going away first.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <lua.h>
}

#include <limits>
#include <string>

#include "Core/CoreInit.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/GameStringPartitioner.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UITextBase.h"

namespace
{
// Builds one string with English text only and adds it to the group. The speaker is an index into
// gSpeakerNames, and 0 is used when the caller gives none.
GameString* AddString(GameStringGroup& group, const char* id, const std::u16string& english, uint32_t speaker = 0)
{
    GameString* string = new GameString();
    string->Id = id;
    string->Speaker = speaker;
    string->SetText(LANGUAGE_ENGLISH, english.c_str());
    group.Strings.Add(string);
    return string;
}

// Puts a private config and string manager behind the globals for each test, so that paths such as
// "sub/abc" are looked up among the four strings made here and nowhere else.
class GameStringPartitionerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both old pointers are saved before they are replaced, since TearDown has no other way to
        // get them back.
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        PreviousManager = gStringManager;
        gStringManager = &Manager;
        GameStringGroup* group = new GameStringGroup();
        group->Id = "sub";
        Manager.GetRootGroup().Groups.Add(group);
        // Speaker 3 is what the speaker tests later compare with gSpeakerNames[3]; the other
        // strings keep 0.
        AddString(*group, "abc", u"A\nB\nC", 3);
        AddString(*group, "two", u"D\nE");
        AddString(*group, "blank", u"A\n\nB\n");
        // The first line is longer than the 2047 units that can be shown, and the short second
        // line reveals whether the surplus spills over into it.
        AddString(*group, "long", std::u16string(3000, u'x') + u"\nshort");
        Manager.InvalidateTree();
    }
    void TearDown() override
    {
        // The globals must let go of Manager and Config here, because both are members of the
        // fixture and are destroyed with it right after the test.
        gStringManager = PreviousManager;
        SetCoreConfig(PreviousConfig);
    }

    // The actions of every channel, channel 0 first (the renderer does not
    // run here, so posted actions are attached at once).
    static std::vector<const UIAction*> Actions(const UIElement& element)
    {
        // The pointers are borrowed from the element's own lists, so a vector taken before an
        // Update or Clear that replaces the actions must not be read afterwards.
        std::vector<const UIAction*> actions;
        for (uint32_t channel = 0; channel < UIACTION_CHANNEL_COUNT; ++channel)
            for (const UIAction* action = element.GetFirstRenderAction(channel); action; action = action->Next)
                actions.push_back(action);
        return actions;
    }

    // The text the element fades in last ("<none>" when nothing is fading in).
    static std::u16string Shown(const UITextBase& element)
    {
        const std::vector<const UIAction*> actions = Actions(element);
        // Counts down with an unsigned index: the test compares before it decrements, so the body
        // sees size - 1 down to 0 and an empty list skips the loop.
        for (size_t i = actions.size(); i-- > 0;)
        {
            // The cast is unchecked. It holds because these tests put nothing but text actions on
            // their elements; an element with another kind of action cannot be passed to this
            // helper.
            const UIActionTextSmooth* action = static_cast<const UIActionTextSmooth*>(actions[i]);
            if (action->Mode == UIActionTextSmooth::MODE_FADEIN)
                return action->GetText();
        }
        return u"<none>";
    }

    // googletest builds a new fixture object for each test, so strings and settings never carry
    // over from one test to the next.
    EngineConfig Config;
    StringManager Manager;
    CoreConfig* PreviousConfig = nullptr;
    StringManager* PreviousManager = nullptr;
};

TEST_F(GameStringPartitionerTest, ThreeLinesOverThreeSecondsThenFinished)
{
    GameStringPartitioner partitioner;
    UIText element;
    // Three seconds over the three lines of "A\nB\nC" give one second per line, and the first line
    // is shown by the start itself, before any Update.
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/abc", &element, 3.0f));
    EXPECT_EQ(partitioner.GetLineCount(), 3);
    EXPECT_FLOAT_EQ(partitioner.GetTimePerLine(), 1.0f);
    EXPECT_EQ(Shown(element), u"A");

    struct Step
    {
        float Time;
        int Line;
        const char16_t* Text;
    };
    const Step steps[] = {
        {0.5f, 0, u"A"}, {1.0f, 1, u"B"}, {1.9f, 1, u"B"}, {2.0f, 2, u"C"},
        {2.99f, 2, u"C"}, {3.0f, -1, u"C"}, {0.0f, -1, u"C"},  // finished: stays finished
    };
    for (const Step& step : steps)
    {
        partitioner.Update(step.Time);
        EXPECT_EQ(partitioner.GetCurrentLine(), step.Line) << step.Time;
        EXPECT_EQ(Shown(element), step.Text) << step.Time;
    }
}

TEST_F(GameStringPartitionerTest, EachLineReplacesTheRunningActionsWithOneSmoothChange)
{
    GameStringPartitioner partitioner;
    UIText element;
    // The element's default flags are combined with the partitioner's fade flags: 0x80 and 0x2
    // make the 0x82 expected on both actions below.
    element.SetDefaultActionFlags(0x80);
    element.AddAction(new UIActionTextSmooth(UIActionTextSmooth::MODE_FADEIN, u"old", 0, 3, 1.0f));
    partitioner.SetTextFadeTime(0.5f);
    partitioner.SetTextFadeFlags(0x2);
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/abc", &element, 6.0f));

    const std::vector<const UIAction*> actions = Actions(element);
    // A change of line is a pair on channel 0: a fade-out with empty text, then the fade-in that
    // carries the new line.
    ASSERT_EQ(actions.size(), 2u);  // the old action on channel 3 went too
    const UIActionTextSmooth* out = static_cast<const UIActionTextSmooth*>(actions[0]);
    const UIActionTextSmooth* in = static_cast<const UIActionTextSmooth*>(actions[1]);
    EXPECT_EQ(out->Mode, UIActionTextSmooth::MODE_FADEOUT);
    EXPECT_EQ(std::u16string(out->GetText()), u"");
    EXPECT_EQ(in->Mode, UIActionTextSmooth::MODE_FADEIN);
    for (const UIActionTextSmooth* action : {out, in})
    {
        EXPECT_EQ(action->Channel, 0u);
        EXPECT_EQ(action->Flags, 0x82u);
        EXPECT_FLOAT_EQ(action->Duration, 0.5f);
    }
    // The same line again changes nothing.
    partitioner.Update(1.0f);
    EXPECT_EQ(Actions(element).size(), 2u);
    EXPECT_EQ(Actions(element)[1], in);
}

TEST_F(GameStringPartitionerTest, BlankLinesAndATrailingNewline)
{
    GameStringPartitioner partitioner;
    UIText element;
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/blank", &element, 3.0f));
    // A newline after a newline makes an empty line; the last one adds none,
    // so the last line runs to the terminator.
    ASSERT_EQ(partitioner.GetLineCount(), 3);
    const std::u16string expected[] = {u"A", u"", u"B\n"};
    for (int line = 0; line < 3; ++line)
    {
        // Samples the middle of each one-second line (0.5, 1.5, 2.5), away from the boundaries.
        partitioner.Update(static_cast<float>(line) + 0.5f);
        EXPECT_EQ(Shown(element), expected[line]) << line;
    }
}

TEST_F(GameStringPartitionerTest, LongLinesAreCutAt2047Units)
{
    GameStringPartitioner partitioner;
    UIText element;
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/long", &element, 2.0f));
    // Of the 3000 units 2047 are shown and the other 953 are dropped; the next line still begins
    // after the newline.
    EXPECT_EQ(Shown(element), std::u16string(2047, u'x'));
    partitioner.Update(1.0f);
    EXPECT_EQ(Shown(element), u"short");
}

TEST_F(GameStringPartitionerTest, ASecondStartAppendsItsLinesAndSpreadsTheNewTimeOverAll)
{
    GameStringPartitioner partitioner;
    UIText element;
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/abc", &element, 3.0f));
    partitioner.Update(2.0f);
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/two", &element, 10.0f));
    EXPECT_EQ(partitioner.GetLineCount(), 5);
    // Three old lines and two new ones share the new ten seconds: 10 / 5 = 2. The time of the
    // first start no longer counts, and the current line goes back from 2 to 0.
    EXPECT_FLOAT_EQ(partitioner.GetTimePerLine(), 2.0f);
    EXPECT_EQ(partitioner.GetCurrentLine(), 0);
    EXPECT_EQ(Shown(element), u"A");
    // The last line of the first text ends at its own terminator.
    const std::u16string expected[] = {u"A", u"B", u"C", u"D", u"E"};
    for (int line = 0; line < 5; ++line)
    {
        partitioner.Update(static_cast<float>(line) * 2.0f + 1.0f);
        EXPECT_EQ(Shown(element), expected[line]) << line;
    }
}

TEST_F(GameStringPartitionerTest, MissingIdsElementsAndOddTimes)
{
    GameStringPartitioner partitioner;
    UIText element;
    EXPECT_FALSE(partitioner.StartGameStringPartitioning(nullptr, &element, 1.0f));

    // Without an element: false, nothing listed, but the text is looked up.
    EXPECT_FALSE(partitioner.StartGameStringPartitioning("sub/abc", nullptr, 1.0f));
    EXPECT_EQ(partitioner.GetLineCount(), 0);
    // The speaker is set although the start was refused, so a speaker alone does not mean that
    // lines are running.
    ASSERT_NE(partitioner.GetSpeaker(), nullptr);
    EXPECT_STREQ(partitioner.GetSpeaker(), gSpeakerNames[3]);

    testing::internal::CaptureStderr();
    // An unknown id still returns true: the result does not tell whether a text was found. The log
    // and the line count of 0 do, and the speaker of the earlier lookup is reset.
    EXPECT_TRUE(partitioner.StartGameStringPartitioning("sub/none", &element, 1.0f));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("stringId sub/none is empty!"), std::string::npos) << log;
    EXPECT_EQ(partitioner.GetSpeaker(), nullptr);
    EXPECT_EQ(partitioner.GetLineCount(), 0);
    EXPECT_TRUE(Actions(element).empty());

    // No text and no lines: an update only ends the partitioning.
    partitioner.Update(5.0f);
    EXPECT_EQ(partitioner.GetCurrentLine(), -1);

    // Negative, undefined and huge times, and lines of no duration.
    GameStringPartitioner zero;
    ASSERT_TRUE(zero.StartGameStringPartitioning("sub/abc", &element, 0.0f));
    zero.Update(-1.0f);
    EXPECT_EQ(zero.GetCurrentLine(), 0);
    zero.Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(zero.GetCurrentLine(), 0);
    zero.Update(1e30f);
    EXPECT_EQ(zero.GetCurrentLine(), -1);
}

TEST_F(GameStringPartitionerTest, ClearFadesToEmptyAndKeepsTheLines)
{
    GameStringPartitioner partitioner;
    partitioner.Clear();  // no element yet: nothing
    UIText element;
    partitioner.SetTextFadeFlags(0x4);
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/abc", &element, 3.0f));
    partitioner.Clear();
    const std::vector<const UIAction*> actions = Actions(element);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(static_cast<const UIActionTextSmooth*>(actions[1])->Mode, UIActionTextSmooth::MODE_FADEIN);
    EXPECT_EQ(std::u16string(static_cast<const UIActionTextSmooth*>(actions[1])->GetText()), u"");
    // Clear does not use the fade flags set above: 0x4 was set, yet the action carries 0.
    EXPECT_EQ(actions[1]->Flags, 0u);
    EXPECT_FLOAT_EQ(actions[1]->Duration, 0.3f);
    EXPECT_EQ(partitioner.GetLineCount(), 3);
    partitioner.Update(1.5f);
    EXPECT_EQ(Shown(element), u"B");
}

TEST_F(GameStringPartitionerTest, AnElementThatGoesFirstIsNoLongerTouched)
{
    GameStringPartitioner partitioner;
    {
        UIText element;
        ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/abc", &element, 3.0f));
    }
    partitioner.Update(1.5f);
    EXPECT_EQ(partitioner.GetCurrentLine(), 1);
    partitioner.Clear();
    partitioner.Update(4.0f);
    EXPECT_EQ(partitioner.GetCurrentLine(), -1);
}

TEST_F(GameStringPartitionerTest, CopiesStartAfresh)
{
    GameStringPartitioner partitioner;
    UIText element;
    partitioner.SetTextFadeTime(2.0f);
    partitioner.SetTextFadeFlags(7);
    ASSERT_TRUE(partitioner.StartGameStringPartitioning("sub/abc", &element, 3.0f));
    partitioner.Update(1.0f);

    // A copy takes over neither lines, speaker, element nor fade settings; it has the default fade
    // of 0.3 seconds, not the source's 2.0.
    GameStringPartitioner copy(partitioner);
    EXPECT_EQ(copy.GetLineCount(), 0);
    EXPECT_EQ(copy.GetCurrentLine(), 0);
    EXPECT_FLOAT_EQ(copy.GetTimePerLine(), 1.0f);
    EXPECT_FLOAT_EQ(copy.GetTextFadeTime(), 0.3f);
    EXPECT_EQ(copy.GetTextFadeFlags(), 0u);
    EXPECT_EQ(copy.GetSpeaker(), nullptr);
    copy.Clear();  // no element of its own
    // B comes from the source's Update(1.0), and clearing the copy has not disturbed it.
    EXPECT_EQ(Shown(element), u"B");
}
}  // namespace

namespace
{
// Scripts make their own partitioners, owned by Lua.
TEST_F(GameStringPartitionerTest, ScriptsDriveAPartitionerTheyOwn)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    UIText element;
    // The script only borrows this element, which lives on the C++ stack and outlasts gLua.Close
    // below. lua_setglobal pops the pushed object and binds it to the name.
    gLua.PushObjectAs(&element, "UIText");
    lua_setglobal(gLua.GetState(), "subtitle");
    const char* script =
        "p = GameStringPartitioner:Instance()\n"
        "p:SetTextFadeTime(0.5)\n"
        "p:SetTextFadeFlags(2)\n"
        "started = p:StartGameStringPartitioning('sub/abc', subtitle, 6)\n"
        "p:Update(2.5)\n"
        "speaker = p:GetSpeaker()\n"
        "refused = GameStringPartitioner:Instance():StartGameStringPartitioning('sub/abc', nil, 1)\n";
    testing::internal::CaptureStderr();
    const int ok = gLua.Execute(script);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << log;
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "started");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "refused");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_getglobal(L, "speaker");
    EXPECT_STREQ(lua_tostring(L, -1), gSpeakerNames[3]);
    // Each of the three lua_getglobal calls left one value on the stack; popping them restores its
    // balance.
    lua_pop(L, 3);
    EXPECT_EQ(Shown(element), u"B");
    // Index 1 is the fade-in, after the fade-out at 0, and it carries the duration and flags the
    // script set.
    EXPECT_FLOAT_EQ(Actions(element)[1]->Duration, 0.5f);
    EXPECT_EQ(Actions(element)[1]->Flags, 2u);
    // The collector deletes the script's partitioners.
    testing::internal::CaptureStderr();
    // Dropping p removes the last reference to the first partitioner; the refused one was never
    // stored, so the same full collection can take both while the element still exists.
    gLua.Execute("p = nil collectgarbage('collect')");
    gLua.Close();
    testing::internal::GetCapturedStderr();
}
}  // namespace
