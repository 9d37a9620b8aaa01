// Speech from scripts, through the real Lua 5.1 interpreter and the game
// package's tolua++ bindings: `Speak` and the item's `SpeakComment` give the
// bubbles their C++ calls give, and `IsDuringConversation` answers while a
// cheer conversation runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Tests/Ostrak/Components/OstrakSpeechFixture.h"

namespace
{
using namespace SpeechTest;

// Compares speech started from Lua with the same speech started from C++. The base fixture
// supplies two characters, Speaker and Other; SetUp() starts the Lua host, binds the game package
// and publishes them as "speaker" and "other". Said() runs one way of speaking from a clean state
// and returns the bubble, so two results can be compared directly. The tests change global
// configuration, which is copied in SetUp() and put back in TearDown().
class SpeechPackageTest : public OstrakSpeechConversationTest
{
protected:
    void SetUp() override
    {
        OstrakSpeechConversationTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before its characters are used.
        if (HasFatalFailure())
            return;
        testing::internal::CaptureStderr();
        gLua.Init();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        testing::internal::GetCapturedStderr();
        // PushEntity leaves the entity on the Lua stack and lua_setglobal pops it, so the stack
        // ends balanced.
        gLua.PushEntity(Speaker);
        lua_setglobal(gLua.GetState(), "speaker");
        gLua.PushEntity(Other);
        lua_setglobal(gLua.GetState(), "other");
        SavedItems = gOstrakItemConfig.Entries;
        SavedPackages = gOstrakSpeakableCommentsConfig.Comments;
        const OstrakEmotionalInfluenceConfig& cheer = gOstrakEmotionalInfluenceConfig;
        SavedCheer[0] = cheer.CheerDwellerConversationID;
        SavedCheer[1] = cheer.CheerDwellerGiverRole;
        SavedCheer[2] = cheer.CheerDwellerTakerRole;
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // Lua is closed first, while the entities its globals refer to still exist; the base class
        // tears down last.
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakSpeakableCommentsConfig.Comments = SavedPackages;
        gOstrakEmotionalInfluenceConfig.CheerDwellerConversationID = SavedCheer[0];
        gOstrakEmotionalInfluenceConfig.CheerDwellerGiverRole = SavedCheer[1];
        gOstrakEmotionalInfluenceConfig.CheerDwellerTakerRole = SavedCheer[2];
        OstrakSpeechConversationTest::TearDown();
    }
    void MustRun(const char* chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk);
        // Flushed before the capture ends, so that console output still waiting is part of the
        // failure message.
        GameConsole::Flush();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << chunk << "\n" << errors;
    }
    // Reads a global by Lua's truth rules: nil and false give false, everything else gives true. A
    // global that was never set therefore also reads as false.
    bool Global(const char* name)
    {
        lua_getglobal(gLua.GetState(), name);
        const bool value = lua_toboolean(gLua.GetState(), -1) != 0;
        lua_pop(gLua.GetState(), 1);
        return value;
    }
    // What a bubble shows, and for how long, after `speak` ran.
    std::pair<std::string, int32_t> Said(const std::function<void()>& speak)
    {
        // Both steps remove traces of the previous call: the event silences the current bubble,
        // and the scene's recent texts are forgotten. Otherwise the second of two equal lines
        // could turn out differently just because the first was spoken.
        Speaker->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, false);
        OstrakSpeechComponent::ClearSceneRecentTexts();
        speak();
        return {BubbleText(), Speech->GetBubblePriority()};
    }

    DynArray<OstrakItemElementConfig> SavedItems;
    DynArray<OstrakSpeakableCommentPackageEntry> SavedPackages;
    // Conversation ID, giver role and taker role, in that order; SetUp and TearDown must agree on
    // it.
    NameString SavedCheer[3];
    // A member rather than a local, because the entity is created from its address and the
    // template should outlast the test body.
    OstrakItemEntityTemplate LampTemplate;
};

TEST_F(SpeechPackageTest, ScriptsSpeakAsTheCppCallsDo)
{
    auto fromCpp = Said([&] { Speaker->Speak(NameString("Solo/1"), Other); });
    auto fromLua = Said([&] { MustRun("speaker:Speak('Solo/1', other)"); });
    EXPECT_EQ(fromLua, fromCpp);
    // Equality alone would also hold if both ways said nothing, so the text itself is checked too.
    EXPECT_EQ(fromLua.first, "Alone.");

    // The item comment picker: one general comment in the lamp's package.
    OstrakItemElementConfig lamp;
    lamp.Name = NameString("Lamp");
    // The number 7 links the item to the comment package below. With a single comment in that
    // package the picker has no choice, so both runs must show the same text.
    lamp.SpeakPackageId = 7;
    gOstrakItemConfig.Entries.Add(lamp);
    OstrakSpeakableCommentPackageEntry package;
    package.PackageId = 7;
    OstrakSpeakableCommentEntryBase line;
    line.Text = NameString("Five/3");
    package.GeneralComments.Add(line);
    gOstrakSpeakableCommentsConfig.Comments.Add(package);
    LampTemplate.SetName("Items/Lamp");
    auto* item = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&LampTemplate, nullptr, Matrix::ONE, 0));
    gLua.PushEntity(item);
    lua_setglobal(gLua.GetState(), "lamp");
    fromCpp = Said([&] { Speaker->SpeakCommentTo(item); });
    fromLua = Said([&] { MustRun("speaker:SpeakComment(lamp)"); });
    EXPECT_EQ(fromLua, fromCpp);
    EXPECT_EQ(fromLua.first, "three");
}

TEST_F(SpeechPackageTest, ACheerConversationAnswersWhileItRuns)
{
    gOstrakEmotionalInfluenceConfig.CheerDwellerConversationID = NameString("Chat");
    gOstrakEmotionalInfluenceConfig.CheerDwellerGiverRole = NameString("Giver");
    gOstrakEmotionalInfluenceConfig.CheerDwellerTakerRole = NameString("Taker");
    // The tag is added before the conversation starts, and it shows up in the chosen lines: "Chat"
    // with "Night" gives Dialogues/Chat/Night/Giver_1.
    Speaker->GetHost().SendEvent(OSTRAK_EVENT_ADDDIALOGUETAG, const_cast<char*>("Night"), false);
    // The middle values are read in the same chunk as the start, before any time passes, so both
    // characters must be in the conversation at once.
    MustRun("before = speaker:IsDuringConversation()\n"
            "speaker:StartCheerConversation(other)\n"
            "during, listening = speaker:IsDuringConversation(), other:IsDuringConversation()\n");
    EXPECT_FALSE(Global("before"));
    EXPECT_TRUE(Global("during"));
    EXPECT_TRUE(Global("listening"));
    EXPECT_EQ(std::string(Speech->GetLastSpoken().GetTextSafe()), "Dialogues/Chat/Night/Giver_1");
    // The first step brings the taker's answer. The second ends the conversation, after which the
    // speaker answers false again.
    Step(51);
    EXPECT_EQ(std::string(OtherSpeech->GetLastSpoken().GetTextSafe()), "Dialogues/Chat/Night/Taker_1");
    Step(51);
    MustRun("after = speaker:IsDuringConversation()");
    EXPECT_FALSE(Global("after"));
}
}  // namespace
