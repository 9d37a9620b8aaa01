// The character details panel: the arrows step through the small select's
// list (hidden without one), the biography's font is a point smaller for the
// text languages that allow it, and the remembered events are listed newest
// first with the text each keeps, and the states worth telling stand in their
// rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/UI/UIButton.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// StepInList returns the index to go to, or -1 to stay. The walk itself runs over slots 1 to 4;
// slot 0 is the big frame and is reached only by a character that stands in none of them.
TEST(OstrakUIPanelCharacterDetails, TheArrowsWalkTheListAndWrapPastItsLivingSlots)
{
    OstrakItemEntity big, first, current;
    // [0] the big frame, [1] and [2] the filled slots (the current character
    // in [2]), [3] and [4] empty.
    SafePointer<OstrakGameEntity> list[OstrakUIPanelCharacterDetails::LIST_SIZE] = {
        SafePointer<OstrakGameEntity>(&big), SafePointer<OstrakGameEntity>(&first),
        SafePointer<OstrakGameEntity>(&current), SafePointer<OstrakGameEntity>(), SafePointer<OstrakGameEntity>()};
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &current, true), 1) << "slot 3 is empty: back to 1";
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &first, true), 2);
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &first, false), 2) << "from 4 down to 2";
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &current, false), 1);
    // The big frame's character is in no slot: next is slot 0, previous the
    // first living one from 0.
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &big, true), 0);
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &big, false), 0);
    // A missing list is a normal case, since the panel can be opened without one, and it gives -1
    // instead of being read.
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(nullptr, &current, true), -1);
    list[0] = SafePointer<OstrakGameEntity>();
    list[1] = SafePointer<OstrakGameEntity>();
    EXPECT_EQ(OstrakUIPanelCharacterDetails::StepInList(list, &big, false), -1) << "nobody alive: stays";
}

TEST(OstrakUIPanelCharacterDetails, WithoutAListTheArrowsAreHiddenAndDoNothing)
{
    UIElement* root = new UIElement();
    for (const char* name : {"LEFT_BTN", "RIGHT_BTN"})
    {
        UIButton* button = new UIButton();
        button->SetName(name);
        // The buttons start out visible, so the checks after the first Open prove that the panel
        // hides them and not that they were never shown.
        button->SetVisible(true, true, true);
        root->AddChild(button);
    }
    OstrakItemEntity a, b, c;
    SafePointer<OstrakGameEntity> list[OstrakUIPanelCharacterDetails::LIST_SIZE] = {
        SafePointer<OstrakGameEntity>(&a), SafePointer<OstrakGameEntity>(&b), SafePointer<OstrakGameEntity>(&c),
        SafePointer<OstrakGameEntity>(), SafePointer<OstrakGameEntity>()};
    {
        // The panel is given root in Init, so the block ends its life before root is released
        // below.
        OstrakUIPanelCharacterDetails panel;
        panel.Init(nullptr, root);
        OstrakUIPanelCharacterDetailsParams params;
        params.Entity = &b;
        params.Silent = true;
        panel.Open(&params);
        EXPECT_FALSE(root->FindElementByName("LEFT_BTN")->IsVisibleFlag());
        EXPECT_FALSE(root->FindElementByName("RIGHT_BTN")->IsVisibleFlag());
        // Without a list there is no index to step to, so the call must leave the current
        // character alone even though the button is hidden and could not be pressed.
        panel.ShowNextCharacter();
        EXPECT_EQ(panel.GetCurrent(), &b);
        panel.BeginClose(nullptr);

        // The same parameters are used again, now with a list. Character b stands in slot 1, so
        // next goes to c in slot 2 and previous comes back to b.
        params.Characters = list;
        panel.Open(&params);
        EXPECT_TRUE(root->FindElementByName("LEFT_BTN")->IsVisibleFlag());
        EXPECT_TRUE(root->FindElementByName("RIGHT_BTN")->IsVisibleFlag());
        panel.ShowNextCharacter();
        EXPECT_EQ(panel.GetCurrent(), &c);
        panel.ShowPreviousCharacter();
        EXPECT_EQ(panel.GetCurrent(), &b);
        // The result is the address of the character shown last, as an integer. It follows the
        // arrows, so the caller learns where the player stopped.
        EXPECT_EQ(panel.GetResult(), reinterpret_cast<uint64_t>(&b));
        panel.BeginClose(nullptr);
    }
    root->Release();
    // Release may only queue elements for deletion; this call frees the queued ones before the
    // next test starts.
    UIElement::ReleasePendingDeletion();
}

TEST(OstrakUIPanelCharacterDetails, TheBiographyIsAPointSmallerExceptForLanguagesZeroOneAndFifteen)
{
    // The loop runs past 15 to catch a range test in place of single values: languages 14 and 16
    // must give 21, while 15 keeps 22.
    for (uint32_t language = 0; language < 20; ++language)
    {
        const bool full = language == 0 || language == 1 || language == 15;
        EXPECT_EQ(OstrakUIPanelCharacterDetails::BioFontSize(22, language), full ? 22u : 21u) << language;
    }
}

// The base fixture supplies the dwellers, the clock and the event log. This class adds only a way
// to read the list back from the element tree.
class OstrakUIPanelCharacterDetailsEvents : public PsycheTest::PsycheWorld
{
protected:
    // The rows of the event list: their date and text.
    static std::vector<std::string> Rows(UIElement* root)
    {
        std::vector<std::string> out;
        UIElement* layout = root->FindElementByName("LAYOUT");
        for (UIElement* row = layout ? layout->GetFirstChild() : nullptr; row; row = row->GetNextSibling())
        {
            // Each row becomes "date|text|", with a missing or non-text element leaving its part
            // empty. A row without a text is thus still 7 characters long, as in "Day 3||", which
            // is why the test below asks for more than 7.
            std::string line;
            for (const char* name : {"EVENT_ENTRY_DATE", "EVENT_ENTRY_TEXT"})
            {
                UIElement* text = row->FindElementByName(name);
                const char16_t* wide =
                        text && text->IsUITextBase() ? static_cast<UITextBase*>(text)->GetText() : nullptr;
                for (; wide && *wide; ++wide)
                    line += char(*wide);
                line += "|";
            }
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(OstrakUIPanelCharacterDetailsEvents, TheEventsAreListedNewestFirstAndKeepTheirTexts)
{
    LoadBiographyTexts();
    AddEvent("Died", "x")->BioLogSpectatorTextCatalog = NameString("Bio/Died/Spectator");
    PanelTest::MountedTemplates templates;
    if (!templates.Mount(PanelTest::CompiledRecipes()))
        GTEST_SKIP() << "the data compiler is not built";
    OstrakItemEntity* ann = AddDweller({"Ann", {}, false, false, "Brave"});
    OstrakItemEntity* hal = AddDweller({"Hal"});
    AddEventData("Died", "x", 0.0f, 40.0f);
    // Events are weighed against this limit: "Died" with 40 passes the 30 and is listed, "Quiet"
    // with 0 is not.
    gOstrakEmotionalInfluenceConfig.BioLogAbsDepressionValue = 30.0f;
    AddEventData("Quiet", "x", 0.0f, 0.0f);
    SetClock(2, 10);
    Log(hal, "Quiet", "x");  // too weak to be listed
    SetClock(3, 10);
    Log(hal, "Died", "x");
    SetClock(5, 10);
    Log(hal, "Died", "x");
    // A reference to Ann's live memory, so the flags and text ids the panel writes can be read
    // here. Entries stand oldest first: 0 is the weak event of day 2, 1 is day 3 and 2 is day 5.
    // The weak one is remembered as well, it just gets no row.
    DynArray<OstrakEmotionalMemoryData>& memory = Emotions(ann)->EventsMemory;
    ASSERT_EQ(memory.Size(), 3);
    // The day 3 event has no text yet: the page picks one.
    memory[1].UsedTextID = NameString();

    testing::internal::CaptureStderr();
    UIElement* screen = UIElement::CreateFromRecipe("UI/CharacterInfoBox", nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(screen, nullptr);
    UIElement* root = screen->FindElementByName("BOX_BIG");
    ASSERT_NE(root, nullptr);
    {
        OstrakUIPanelCharacterDetails panel;
        panel.Init(nullptr, root);
        OstrakUIPanelCharacterDetailsParams params;
        params.Entity = ann;
        params.Silent = true;
        testing::internal::CaptureStderr();
        panel.Open(&params);
        testing::internal::GetCapturedStderr();
        const std::vector<std::string> first = Rows(root);
        ASSERT_EQ(first.size(), 2u);
        // The page turns the memory's order round, so entry 2 comes first. "Day 5|" is six
        // characters, which is the length compared.
        EXPECT_EQ(first[0].substr(0, 6), "Day 5|");
        EXPECT_EQ(first[1].substr(0, 6), "Day 3|");
        EXPECT_GT(first[1].size(), 7u) << "a text was picked";
        EXPECT_FALSE(memory[1].UsedTextID.IsEmpty());
        EXPECT_TRUE(memory[1].ReadInBioLog && memory[2].ReadInBioLog);
        // Only events that were listed are marked as read; the weak one keeps its flag unset.
        EXPECT_FALSE(memory[0].ReadInBioLog);

        // Closed and opened again: the same lines (the texts were kept).
        panel.BeginClose(nullptr);
        EXPECT_TRUE(Rows(root).empty());
        testing::internal::CaptureStderr();
        panel.Open(&params);
        testing::internal::GetCapturedStderr();
        // Comparing whole lines shows that the text picked at the first opening was stored in the
        // memory entry. A fresh pick on each opening could give other words.
        EXPECT_EQ(Rows(root), first);
        panel.BeginClose(nullptr);
    }
    // Releases the whole screen, of which root is only a child, after the block above has ended
    // the panel that used it.
    screen->Release();
    UIElement::ReleasePendingDeletion();
}

TEST(OstrakUIPanelCharacterDetails, StateRowsShowTheLevelsWorthTellingAndTheLineOnlyBelowAny)
{
    // The parameters' levels, which rows show, the height taken and the line.
    struct Case
    {
        int32_t wounded, morale, hungry;
        bool woundedRow, moraleRow, hungryRow;
        int height;
    };
    // Each visible row adds 40, so one, two and three rows give 40, 80 and 120, and the line adds
    // nothing. Morale's usual level is 1: it is shown at 0 and at 2, while the other parameters
    // are shown from 1 upwards.
    const Case cases[] = {
        {2, 1, 0, true, false, false, 40},   // Morale at its usual level tells nothing
        {0, 0, 3, false, true, true, 80},    // Morale away from it does, any other above 0
        {0, 1, 0, false, false, false, 0},   // nothing to tell: no line either
        {3, 2, 1, true, true, true, 120},
    };
    UIElement* root = new UIElement();
    UILayout* rows = new UILayout();
    // The panel finds the rows by name: the layout must be LAYOUT2 and each row must be called
    // like its parameter.
    rows->SetName("LAYOUT2");
    root->AddChild(rows);
    for (const char* name : {"Wounded", "Morale", "Hungry", "LINE"})
    {
        UIElement* row = new UIElement();
        row->SetName(name);
        rows->AddChild(row);
    }
    // A row of a parameter the character lacks stays hidden.
    UIElement* sick = new UIElement();
    sick->SetName("Sick");
    // Starts visible and has no matching parameter below, so the panel has to hide it actively.
    sick->SetVisible(true, true, true);
    rows->AddChild(sick);
    OstrakItemEntity character;
    for (const char* name : {"Wounded", "Morale", "Hungry"})
    {
        OstrakItemParameterEntry entry;
        entry.Name = NameString(name);
        // The order in which the parameters are added fixes the indices 0, 1 and 2 used for the
        // levels in the loop.
        character.Parameters.Add(entry);
    }
    {
        OstrakUIPanelCharacterDetails panel;
        panel.Init(nullptr, root);
        for (const Case& c : cases)
        {
            character.Parameters[0].Level = c.wounded;
            character.Parameters[1].Level = c.morale;
            character.Parameters[2].Level = c.hungry;
            // One panel goes through all the cases, so rows shown by one case must be hidden again
            // by the next: Wounded is visible in the first and must be gone in the second.
            EXPECT_EQ(panel.FillStateRows(&character), c.height) << c.wounded << c.morale << c.hungry;
            EXPECT_EQ(rows->FindElementByName("Wounded")->IsVisibleFlag(), c.woundedRow);
            EXPECT_EQ(rows->FindElementByName("Morale")->IsVisibleFlag(), c.moraleRow);
            EXPECT_EQ(rows->FindElementByName("Hungry")->IsVisibleFlag(), c.hungryRow);
            EXPECT_EQ(rows->FindElementByName("LINE")->IsVisibleFlag(), c.height != 0);
            EXPECT_FALSE(sick->IsVisibleFlag());
        }
        // Without a character nothing is filled in and no height is taken.
        EXPECT_EQ(panel.FillStateRows(nullptr), 0);
    }
    root->Release();
    UIElement::ReleasePendingDeletion();
}
}  // namespace
