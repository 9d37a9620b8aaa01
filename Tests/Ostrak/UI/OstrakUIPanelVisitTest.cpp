// The "Visit" panel on a recipe from Tests/scripts/ui_items_recipes.py: the
// button set chosen by the visit's state, the offered or demanded items with
// their counts, and the answers reaching the visit entry; the NPC speech
// window on the same recipe.
#include <gtest/gtest.h>

#include <string>

#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelNPCSpeechWindow.h"
#include "Ostrak/UI/OstrakUIPanelVisit.h"
#include "Ostrak/Visits/OstrakNPCSpeechComponent.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Tells a character's portrait, as its personality does.
class PortraitProbe : public OstrakComponent
{
public:
    explicit PortraitProbe(const char* texture) : Texture(texture)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
    }
    const char* GetClassName() const override { return "PortraitProbe"; }
    // Casts the data without looking at the event id, which holds only while the constructor lists
    // this one event; a second event in EventList would need a check here first.
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        OstrakPersonalInfo& info = *static_cast<OstrakPersonalInfo*>(data);
        info.PortraitTextureName = NameString(Texture);
        info.PortraitTextureTileData = Vector(1.0f, 2.0f, 4.0f, 4.0f);
    }
    // Kept as a bare pointer and not copied, so the text must outlive the probe; the test passes
    // literals from its case table.
    const char* Texture;
};

// Tells a character's personal name, as its personality does.
class NameProbe : public OstrakComponent
{
public:
    explicit NameProbe(const char16_t* name) : Name(name) { EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE); }
    const char* GetClassName() const override { return "NameProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        OstrakPersonalInfo& info = *static_cast<OstrakPersonalInfo*>(data);
        // Appends the characters up to the terminating zero and adds no zero of its own: "Marek"
        // appends five values. Nothing is cleared first, so the record is expected to arrive with
        // an empty CustomName.
        for (const char16_t* c = Name; *c; ++c)
            info.CustomName.Add(uint16_t(*c));
    }
    const char16_t* Name;
};

// Reads the name back from the shared UI property rather than from an element. A missing property
// and an empty text both give an empty string, so a test has to make the property exist before the
// result means anything. Each character is narrowed to one byte, which suits plain ASCII names
// only.
std::string VisitorName()
{
    const UIProperties::Entry* entry = gUIProperties.GetEntry(gUIProperties.FindIndex("Visitor_CharacterName"));
    std::string out;
    if (entry)
        for (int i = 0; i < entry->Text.Size() && entry->Text[i]; ++i)
            out += char(entry->Text[i]);
    return out;
}

class OstrakUIPanelVisitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves Root null and the test body is not run, but gtest still calls
        // TearDown, which has to cope with that.
        if (!Templates.Mount(PanelTest::CompiledItemRecipes()))
            GTEST_SKIP() << "the data compiler is not built";
        // The item list is global, so it is rebuilt with just the two items that the tests demand
        // or give.
        gOstrakItemConfig.Clear();
        for (const char* name : {"Water", "Wood"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            gOstrakItemConfig.Entries.Add(item);
        }
        // Starts from an empty stock, so that the tests can compare exact counts after an answer.
        gOstrakGlobalState.GlobalInventory = OstrakInventoryContainer();
        // Drops what creating the elements logs. gtest allows one stderr capture at a time, so
        // this one must end before a test starts its own.
        testing::internal::CaptureStderr();
        Root = UIElement::CreateFromRecipe("UI/Test/ItemsPanel", "VisitRoot");
        testing::internal::GetCapturedStderr();
        ASSERT_NE(Root, nullptr);
        Panel.Init(nullptr, Root);
    }
    void TearDown() override
    {
        // Root is null after a skip or when the recipe could not be created; a mount that did
        // succeed is then undone by the destructor of Templates.
        if (!Root)
            return;
        // The elements are released while the template and resource managers still run, since
        // Unmount closes both.
        Root->Release();
        // The close state is static, so a close left pending by an answer would otherwise reach
        // the next test.
        OstrakUIPanel::ClearCloseState();
        gOstrakGlobalState.GlobalInventory = OstrakInventoryContainer();
        gOstrakItemConfig.Clear();
        Templates.Unmount();
    }
    // The params last only for this call, yet a later AnswerWith still changes the entry, so the
    // entry must outlive the answer and not just the opening. Each opening replaces Log.
    void Open(OstrakVisitEntry& entry, OstrakGameEntity* visitor = nullptr)
    {
        OstrakUIPanelVisitParams params;
        params.Silent = true;
        params.Entry = &entry;
        params.Visitor = SafePointer<OstrakGameEntity>(visitor);
        Log = TestSupport::Stderr([&] { Panel.Open(&params); });
    }
    std::string SetName() const
    {
        UIElement* set = Panel.GetButtonSet();
        return set ? set->GetName().GetTextSafe() : "<none>";
    }
    std::string Count(const char* slot) const
    {
        UIElement* element = Panel.GetItemsLine()->FindElementByName(slot);
        UIElement* count = element ? element->FindElementByName("COUNT") : nullptr;
        if (!count || !count->IsUITextBase())
            return "<none>";
        std::string out;
        for (const char16_t* c = static_cast<UITextBase*>(count)->GetText(); *c; ++c)
            out += char(*c);
        return out;
    }

    // Declared before Panel and so destroyed after it: when TearDown returns early, the unmount
    // still comes after the panel is gone.
    PanelTest::MountedTemplates Templates;
    UIElement* Root = nullptr;
    OstrakUIPanelVisit Panel;
    std::string Log;
};
}  // namespace

// Opens one entry three times and follows its button set: unpaid and not yet postponed, unpaid but
// postponed, then payable. The entry carries the postponement from one opening to the next.
TEST_F(OstrakUIPanelVisitTest, AnUnpayableDemandOffersToPostponeOnce)
{
    OstrakDemandItemsVisitEntry demand;
    demand.Name = NameString("Beggar");
    demand.AlmsMode = false;
    demand.CanBePostponed = true;
    OstrakVisitItemSetEntry set;
    // Two Wood against an empty stock, so the demand cannot be paid at first.
    set.Items.Add(OstrakSimpleItemListEntry(NameString("Wood"), 2));
    demand.Demands.Add(set);
    Open(demand);
    EXPECT_EQ(SetName(), "BUTTONS_CANTPAYPOSTPONE");
    EXPECT_EQ(Count("SLOT_Wood"), "2");
    ASSERT_NE(Panel.GetButtonSet()->FindElementByName("BUTTON_POSTPONE"), nullptr);

    Log = TestSupport::Stderr([&] { Panel.AnswerWith(OstrakUIPanelVisit::ANSWER_POSTPONE); });
    EXPECT_NE(Log.find("Visit: the shelter postpones Beggar"), std::string::npos) << Log;
    EXPECT_TRUE(demand.Postponed);
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
    // The test changes nothing itself between the two openings, so the missing postpone button
    // comes from what the answer stored in the entry.
    Open(demand);
    EXPECT_EQ(SetName(), "BUTTONS_CANTPAY");

    // Once the shelter can pay, the visit can be answered.
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Wood"), 2);
    // Exactly two in stock for two demanded: having just enough counts as being able to pay.
    Open(demand);
    EXPECT_EQ(SetName(), "BUTTONS_NORMAL");
}

TEST_F(OstrakUIPanelVisitTest, AnOfferShowsItsCountsAndOkTakesItIntoTheStock)
{
    OstrakGiveItemsVisitEntry gift;
    gift.Name = NameString("Settler");
    gift.ItemsToGive.Add(OstrakSimpleItemListEntry(NameString("Water"), 3));
    gift.ItemsToGive.Add(OstrakSimpleItemListEntry(NameString("Wood"), 1));
    Open(gift);
    EXPECT_EQ(SetName(), "BUTTONS_NORMAL");
    EXPECT_EQ(Count("SLOT_Water"), "3");
    EXPECT_EQ(Count("SLOT_Wood"), "");
    // The log counts the entries of the list, not the pieces: three Water and one Wood make 2
    // items, not 4.
    EXPECT_NE(Log.find("Visit: Settler at the door (BUTTONS_NORMAL, 2 item(s) shown)"), std::string::npos) << Log;

    Log = TestSupport::Stderr([&] { Panel.AnswerWith(OstrakUIPanelVisit::ANSWER_OK); });
    EXPECT_NE(Log.find("Visit: the shelter accepts Settler"), std::string::npos) << Log;
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Water")), 3);
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Wood")), 1);
}

// The portrait is the entry's own, else the visitor's; a visit and visitor
// with none hide the picture rather than leave a white square.
TEST_F(OstrakUIPanelVisitTest, ThePortraitIsTheEntrysOrTheVisitorsAndHiddenWithoutOne)
{
    // Looked up once and kept for all cases, so each opening changes the same picture and a flag
    // left by the previous case would show.
    UIElement* portrait = Root->FindElementByName("PORTRAIT");
    ASSERT_NE(portrait, nullptr);
    ASSERT_TRUE(portrait->IsUIPicture());
    const struct
    {
        const char* EntryTexture;
        const char* VisitorTexture;  // null: a visitor that tells no portrait
        bool Shown;
    } cases[] = {
        {"UI/Visitors/Messenger", nullptr, true},
        {"UI/Visitors/Messenger", "UI/Characters/Face", true},
        {"", "UI/Characters/Face", true},
        {"", nullptr, false},
        {"", "", false},
        {"", "UI/Characters/Face", true},  // shown again after a visit without one
    };
    for (const auto& c : cases)
    {
        // The null check matters, as a std::string cannot be built from a null pointer.
        SCOPED_TRACE(std::string(c.EntryTexture) + " / " + (c.VisitorTexture ? c.VisitorTexture : "(none)"));
        OstrakItemEntity visitor;
        if (c.VisitorTexture)
            visitor.GetHost().AddComponent(new PortraitProbe(c.VisitorTexture));
        OstrakVisitEntry entry;
        entry.Name = NameString("Messenger");
        entry.PortraitTextureName = NameString(c.EntryTexture);
        // Set in every case, so the tile data alone must not count as having a portrait.
        entry.PortraitTextureTileData = Vector(3.0f, 0.0f, 4.0f, 4.0f);
        Open(entry, &visitor);
        EXPECT_EQ(portrait->IsVisibleFlag(), c.Shown);
        // Takes the probe off while the visitor still exists; the next case builds a new visitor.
        visitor.GetHost().RemoveAllComponents();
    }
}

// The NPC speech window on the same recipe: the demand's set and items, and
// what each answer does to the NPC, the request and the stock.
TEST_F(OstrakUIPanelVisitTest, TheNpcWindowShowsThePayableDemandAndOkPaysIt)
{
    OstrakItemEntity npc;
    OstrakNPCSpeechQuestConfig quest;
    quest.YesEvent = NameString("Thanks");  // without its group
    // The component gets the address of quest, which is declared after npc and therefore destroyed
    // before it. RemoveAllComponents at the end of the test has to take the component off first.
    npc.GetHost().AddComponent(new OstrakNPCSpeechQuest(&quest));
    OstrakNPCSpeechWindowData data;
    // Each turn adds a set of its own, so these are two alternatives and not one demand for seven.
    // The larger comes first so that, with three in stock, the window must pass over the five and
    // settle on the two.
    for (int water : {5, 2})
    {
        OstrakVisitItemSetEntry set;
        OstrakSimpleItemListEntry item;
        item.Name = NameString("Water");
        item.Count = water;
        set.Items.Add(item);
        data.Demands.Add(set);
    }
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Water"), 3);
    OstrakUIPanelNPCSpeechWindow window;
    // Uses the same Root as Panel, which is why Count can read what this window shows.
    window.Init(nullptr, Root);
    OstrakNPCSpeechWindowParams params;
    params.Silent = true;
    params.Visitor = SafePointer<Entity>(&npc);
    params.WindowData = &data;
    Log = TestSupport::Stderr([&] { window.Open(&params); });
    // Only the second set of two can be paid: it is shown with its count.
    ASSERT_NE(window.GetButtonSet(), nullptr);
    // SetName would ask Panel, which is not opened in this test, so the window's own set is read.
    EXPECT_STREQ(window.GetButtonSet()->GetName().GetTextSafe(), "BUTTONS_PAY2");
    EXPECT_EQ(Count("SLOT_Water"), "2");

    Log = TestSupport::Stderr([&] { window.AnswerWith(OstrakUIPanelVisit::ANSWER_OK); });
    EXPECT_TRUE(npc.HasTag(NameString("AlreadySpoken")));
    EXPECT_TRUE(npc.HasTag(NameString("NPCSpeechWindowAction_Completed")));
    // The event that cannot be sent is logged as an error but does not stop the payment: 3 - 2
    // leaves 1 in stock.
    EXPECT_NE(Log.find("[ERROR] NULL GROUP FOR EVENT Thanks"), std::string::npos) << Log;
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Water")), 1);
    EXPECT_EQ(data.AnswerState, int32_t(OstrakNPCSpeechWindowData::ANSWER_PAID));
    // Clears whatever close state the first answer left before the same window is opened again.
    OstrakUIPanel::ClearCloseState();

    // One water left pays nothing: the window can only decline.
    Log = TestSupport::Stderr([&] { window.Open(&params); });
    ASSERT_NE(window.GetButtonSet(), nullptr);
    EXPECT_STREQ(window.GetButtonSet()->GetName().GetTextSafe(), "BUTTONS_CANTPAY2");
    EXPECT_EQ(Count("SLOT_Water"), "5") << "the first set when none can be paid";
    // This answer is stored as ANSWER_POSTPONED and replaces the ANSWER_PAID of the first round,
    // as both openings share data. The tags from the first answer are still on the NPC, so they
    // are not checked again.
    Log = TestSupport::Stderr([&] { window.AnswerWith(OstrakUIPanelVisit::ANSWER_CANTHELP); });
    EXPECT_EQ(data.AnswerState, int32_t(OstrakNPCSpeechWindowData::ANSWER_POSTPONED));
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Water")), 1);
    npc.GetHost().RemoveAllComponents();
}

// Both visit windows name the visitor by its personal record only: a visitor
// without one shows no name rather than its entity's ("Settler*105"), and a
// visitor after a named one does not keep that name.
TEST_F(OstrakUIPanelVisitTest, TheVisitorIsNamedByItsPersonalRecordOnly)
{
    // Named and unnamed visitors alternate, so each unnamed one follows a name that has to be
    // cleared.
    const struct
    {
        const char16_t* Personal;  // null: no personal record
        const char* Shown;
    } cases[] = {{u"Marek", "Marek"}, {nullptr, ""}, {u"Ewa", "Ewa"}, {nullptr, ""}};
    // The property exists once an element shows it, as the recipe's name
    // text does in the game.
    gUIProperties.BindElement(NameString("Visitor_CharacterName"), Root);
    OstrakUIPanelNPCSpeechWindow window;
    window.Init(nullptr, Root);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Shown);
        OstrakItemEntity visitor;
        // Gives the entity a name that must not appear: falling back to it would fail the cases
        // without a personal record.
        visitor.SetName("Settler*105");
        if (c.Personal)
            visitor.GetHost().AddComponent(new NameProbe(c.Personal));
        OstrakVisitEntry entry;
        // The entry's name must not be taken for the visitor's either.
        entry.Name = NameString("Messenger");
        Open(entry, &visitor);
        EXPECT_EQ(VisitorName(), c.Shown) << "the visit panel";

        OstrakNPCSpeechWindowData data;
        OstrakNPCSpeechWindowParams params;
        params.Silent = true;
        params.Visitor = SafePointer<Entity>(&visitor);
        params.WindowData = &data;
        Log = TestSupport::Stderr([&] { window.Open(&params); });
        // Both windows write the same property, so it is read after each opening.
        EXPECT_EQ(VisitorName(), c.Shown) << "the NPC speech window";
        OstrakUIPanel::ClearCloseState();
        visitor.GetHost().RemoveAllComponents();
    }
}
