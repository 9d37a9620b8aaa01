// The item grids: a group's rows, empty and locked slots, counts and health
// bars, and the presenter's slots (damaged units alone, stacks, greyed
// elements), its tap-transfers, its selection after a rebuild, its
// equipped marks, and the rows of both layouts. Recipes come from Tests/scripts/ui_items_recipes.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Framework/GameInput.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "iPhone/PlatformEnvironment.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIItemsPresenter.h"
#include "Ostrak/UI/OstrakUIItemsPresenterHelper.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Casts each 16-bit unit to char, which keeps plain ASCII as it is and cuts anything above it. A
// null pointer gives an empty string, as does a text that ends at once.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

std::string TextOf(UIElement* parent, const char* name)
{
    UIElement* element = parent ? parent->FindElementByName(name) : nullptr;
    return element && element->IsUITextBase() ? Narrow(static_cast<UITextBase*>(element)->GetText()) : "<none>";
}

// Records what the presenter reports.
class Recorder : public OstrakUIItemsPresenterListener
{
public:
    void OnItemsChanged() override { ++Changes; }
    void OnSelectionChanged(bool equipped) override { LastEquipped = equipped; }
    // A missing config is recorded as "?", so the name comparison fails in the test instead of a
    // null pointer being read here.
    void OnItemUnequipped(OstrakUIItemsPresenter*, const OstrakItemElementConfig* item) override
    {
        Unequipped.push_back(item ? item->Name.GetTextSafe() : "?");
    }
    int Changes = 0;
    bool LastEquipped = false;
    std::vector<std::string> Unequipped;
};

// Each test gets a panel built from the item recipes, a five-item config in the global table and
// an open entity world. Source and Target are created by the tests through MakePresenter and
// deleted by TearDown; the helpers from MakeGroup are not, so a test deletes those itself.
class OstrakUIItemsPresenterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before Panel is set, and GoogleTest still runs TearDown
        // afterwards, which is why TearDown begins by testing Panel. The mount comes first because
        // the recipes created below are read from these templates.
        if (!Templates.Mount(PanelTest::CompiledItemRecipes()))
            GTEST_SKIP() << "the data compiler is not built";
        PanelTest::OpenEntityWorld();
        gOstrakItemConfig.Clear();
        // The values cover the cases the tests need. Water and Pipe stack by 4, Wood by 20, and
        // Scrap has a stack size of 0. Pipe is the one item with health: 10 is its full value, so
        // a unit at 5 gives a fraction of 0.5. Pistol is the one item with an equipment slot.
        const struct
        {
            const char* Name;
            uint32_t Stack;
            float HP;
            uint32_t Slot;
        } items[] = {{"Water", 4, -1.0f, 0}, {"Pipe", 4, 10.0f, 0}, {"Scrap", 0, -1.0f, 0},
                     {"Pistol", 1, -1.0f, OstrakItemElementConfig::SLOT_GUN}, {"Wood", 20, -1.0f, 0}};
        for (const auto& item : items)
        {
            OstrakItemElementConfig entry;
            entry.Name = NameString(item.Name);
            entry.StackSize = item.Stack;
            entry.HP = item.HP;
            entry.Slot = item.Slot;
            entry.TakeSound = NameString();
            gOstrakItemConfig.Entries.Add(entry);
        }
        // Copied before the three texts below are bound, so what TearDown puts back doesn't refer
        // to texts that it has released.
        Saved.CopyEntriesFrom(gUIProperties);
        testing::internal::CaptureStderr();
        // The presenter reports the selected item through these global properties. The tests read
        // SelectedItemName back with Property() to see what is selected.
        for (const char* name : {"SelectedItemName", "SelectedItemDescription", "InventoryScreen_EquippedItemSlot"})
        {
            Texts.push_back(new UIText("?", nullptr, 0));
            gUIProperties.BindElement(NameString(name), Texts.back());
        }
        Panel = UIElement::CreateFromRecipe("UI/Test/ItemsPanel", "ItemsPanel");
        // Ends the capture before the assertion, which can return from SetUp. GoogleTest allows
        // one stderr capture at a time, so one left open would break the next.
        testing::internal::GetCapturedStderr();
        ASSERT_NE(Panel, nullptr);
        // Both sides hold a child named ITEMS_LAYOUT, so the search starts at LEFT or RIGHT; a
        // search from the panel could not tell them apart.
        Left = Panel->FindElementByName("LEFT")->FindElementByName("ITEMS_LAYOUT");
        Right = Panel->FindElementByName("RIGHT")->FindElementByName("ITEMS_LAYOUT");
        ASSERT_TRUE(Left && Right);
    }
    void TearDown() override
    {
        if (!Panel)
            return;
        // The presenters work on layouts inside the panel, so they go before the panel is
        // released. Deleting null does nothing, which covers tests that never made a presenter or
        // that deleted it and cleared the pointer.
        delete Source;
        delete Target;
        Panel->Release();
        for (UIText* text : Texts)
            text->Release();
        gUIProperties.Clear();
        gUIProperties.CopyEntriesFrom(Saved);
        gOstrakItemConfig.Clear();
        PanelTest::CloseEntityWorld();
        Templates.Unmount();
    }
    // A group on the left list, as the presenter makes it.
    OstrakUIItemsPresenterHelper* MakeGroup()
    {
        // The element hangs under Left, while the returned helper belongs to the caller. Several
        // groups can be added one after another, since every check goes through the helper's own
        // element.
        UIElement* element = UIElement::CreateFromRecipe("UI/ItemsPresenter", "GROUP");
        Left->AddChild(element);
        return new OstrakUIItemsPresenterHelper(element);
    }
    // Refresh takes no container, so the presenter goes back to the one set here and the container
    // must outlive it. All presenters made here share the one Events recorder, so its counts are
    // sums over both lists.
    OstrakUIItemsPresenter* MakePresenter(UIElement* root, OstrakInventoryContainer& container)
    {
        OstrakUIItemsPresenter* presenter = new OstrakUIItemsPresenter(root);
        presenter->SetContainer(&container);
        presenter->Listener = &Events;
        return presenter;
    }
    // A slot whose button has no entry becomes {-1, -1}, which no expected list holds, so a lost
    // entry shows up as a mismatch.
    std::vector<std::pair<int, int>> Slots(const OstrakUIItemsPresenter& presenter)
    {
        // (count, first unit) of every selectable slot in order.
        std::vector<std::pair<int, int>> out;
        for (int32_t i = 0; i < presenter.GetTotalSlots(); ++i)
        {
            const OstrakUIItemSlotEntry* entry = OstrakUIItemSlotEntry::FromButton(presenter.GetSlotElement(i));
            out.emplace_back(entry ? entry->Count : -1, entry ? entry->FirstEntry : -1);
        }
        return out;
    }
    // A property that isn't found and one whose text is empty both give "". The size is tested
    // before the data is read.
    std::string Property(const char* name)
    {
        const UIProperties::Entry* entry = gUIProperties.GetEntry(gUIProperties.FindIndex(name));
        return entry && entry->Text.Size() ? Narrow(entry->Text.GetData()) : "";
    }

    PanelTest::MountedTemplates Templates;
    UIProperties Saved;
    std::vector<UIText*> Texts;
    UIElement* Panel = nullptr;
    UIElement* Left = nullptr;
    UIElement* Right = nullptr;
    Recorder Events;
    OstrakUIItemsPresenter* Source = nullptr;
    OstrakUIItemsPresenter* Target = nullptr;
    // The containers are fixture members, so they are still alive when TearDown deletes the
    // presenters that use them. A container local to a test needs its presenter deleted inside
    // that test.
    OstrakInventoryContainer From;
    OstrakInventoryContainer To;
    // Kept as a member so that the template outlasts the entity made from it: TearDown closes the
    // entity world before the fixture's members are destroyed.
    OstrakItemEntityTemplate ItemTemplate;
};
}  // namespace

TEST_F(OstrakUIItemsPresenterTest, AGroupLaysItsSlotsOutInRowsWithEmptyAndLockedSlots)
{
    From.AddItems(NameString("Water"), 8);
    OstrakInventoryElement& water = From.GetElement(0);
    // Bounds of -1 add no filler slots. In the second case 5 entries are filled up with 7 empty
    // slots to the minimum of 12, then with 18 locked ones to the maximum of 30, which makes seven
    // rows of 4 and one of 2. With both bounds at 3 and no entries there are three empty slots and
    // none locked.
    const struct
    {
        int Entries;
        int MinSlots, MaxSlots;
        int Buttons, Empty, Locked;
        std::vector<int> Rows;
    } cases[] = {
        {7, -1, -1, 7, 0, 0, {4, 3}},
        {5, 12, 30, 5, 7, 18, {4, 4, 4, 4, 4, 4, 4, 2}},
        {0, 3, 3, 0, 3, 0, {3}},
    };
    for (const auto& c : cases)
    {
        OstrakUIItemsPresenterHelper* group = MakeGroup();
        EXPECT_EQ(group->SlotsPerRow, 4u);
        EXPECT_EQ(group->SlotWidth, 80u);
        group->MinSlots = c.MinSlots;
        group->MaxSlots = c.MaxSlots;
        // The same element is added each time with a count of 2 and first unit 0. The group
        // doesn't merge equal entries: each call makes its own button.
        for (int i = 0; i < c.Entries; ++i)
            group->AddEntry(&water, 2, 0);
        group->Build();
        EXPECT_EQ(group->GetButtonCount(), c.Buttons);
        int empty = 0, locked = 0;
        // GetSlotCount covers buttons, empty and locked slots together, with the buttons in front,
        // so the first c.Buttons slots must carry the item's name.
        for (int32_t i = 0; i < group->GetSlotCount(); ++i)
        {
            const std::string name = group->GetSlot(i)->GetName().GetTextSafe();
            empty += name == "SLOT_EMPTY";
            locked += name == "SLOT_OFF";
            if (i < c.Buttons)
                EXPECT_EQ(name, "SLOT_Water");
        }
        EXPECT_EQ(empty, c.Empty);
        EXPECT_EQ(locked, c.Locked);
        std::vector<int> rows;
        // The group's children are the rows and each row's children are its slots. Counting them
        // here checks the element tree itself and not the helper's own numbers, and shows that a
        // short last row is not filled up.
        for (UIElement* row = group->GetGroupElement()->GetFirstChild(); row; row = row->GetNextSibling())
        {
            int n = 0;
            for (UIElement* slot = row->GetFirstChild(); slot; slot = slot->GetNextSibling())
                ++n;
            rows.push_back(n);
        }
        EXPECT_EQ(rows, c.Rows) << c.Entries << " entries";
        delete group;
    }
    OstrakUIItemsPresenterHelper* group = MakeGroup();
    // This group has no entries and is never built, so the position follows from the index alone.
    // Index 6 with 4 per row is column 2, and its middle is 2.5 slots of 80, thus 200. The y stays
    // at 40 although the slot is in the second row, so rows are not added to it.
    EXPECT_FLOAT_EQ(group->GetSlotPosition(6).x, 2.5f * 80.0f);
    EXPECT_FLOAT_EQ(group->GetSlotPosition(6).y, 40.0f);
    delete group;
}

TEST_F(OstrakUIItemsPresenterTest, SlotsShowTheirCountAndTheHealthOfASingleUnit)
{
    From.AddItems(NameString("Pipe"), 3);
    OstrakInventoryElement& pipe = From.GetElement(0);
    // Only unit 0 is damaged. The third argument of AddEntry picks the first unit of a slot, so
    // the entries starting at unit 1 below see full health.
    pipe.GetEntry(0).HP = 5.0f;
    OstrakUIItemsPresenterHelper* group = MakeGroup();
    group->AddEntry(&pipe, 1, 0);  // half HP
    group->AddEntry(&pipe, 1, 1);  // full HP
    group->AddEntry(&pipe, 2, 1);
    group->AddEntry(&pipe, 0, 1);  // greyed
    group->Build();
    ASSERT_EQ(group->GetButtonCount(), 4);
    EXPECT_EQ(TextOf(group->GetButton(0), "COUNT"), "");
    EXPECT_EQ(TextOf(group->GetButton(2), "COUNT"), "2");
    EXPECT_FLOAT_EQ(group->GetEntry(0).HPFraction, 0.5f);
    UIElement* half = group->GetButton(0)->FindElementByName("HP_BAR");
    EXPECT_TRUE(half->IsVisibleFlag());
    // The bar's width follows the fraction: 0.5 gives 32, so a full bar would be 64. Units at full
    // health and stacks hide the whole HP_BAR instead of showing it full.
    EXPECT_FLOAT_EQ(half->FindElementByName("BAR")->GetGameSideSize().x, 32.0f);
    EXPECT_FALSE(group->GetButton(1)->FindElementByName("HP_BAR")->IsVisibleFlag());
    EXPECT_FALSE(group->GetButton(2)->FindElementByName("HP_BAR")->IsVisibleFlag());
    // A greyed entry still gets a real button with an entry behind it, so code that reads a
    // button's entry must be ready for a count of 0.
    EXPECT_EQ(OstrakUIItemSlotEntry::FromButton(group->GetButton(3))->Count, 0);
    delete group;
}

TEST_F(OstrakUIItemsPresenterTest, DamagedUnitsStandAloneAndTheRestStacks)
{
    From.AddItems(NameString("Pipe"), 6);
    OstrakInventoryElement& pipe = From.GetElement(0);
    // The full units stand at 0 and 3, between the damaged ones. The refresh has to bring the four
    // damaged units to the front, each in a slot of its own, and leave the two full ones as one
    // stack from unit 4. The bars below confirm it: slot 0 shows one although unit 0 was set to
    // full health.
    const float hp[] = {10.0f, 3.0f, 1.0f, 10.0f, 4.0f, 2.0f};
    for (int i = 0; i < 6; ++i)
        pipe.GetEntry(i).HP = hp[i];
    Source = MakePresenter(Left, From);
    Source->Refresh(false);
    EXPECT_EQ(Slots(*Source), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Source->GetSlotElement(i)->FindElementByName("HP_BAR")->IsVisibleFlag()) << i;
    EXPECT_FALSE(Source->GetSlotElement(4)->FindElementByName("HP_BAR")->IsVisibleFlag());

    // One slot per unit when stacks are cut by a stack size of 0 (each
    // stack starts where the previous one leaves once it moved); an element
    // without units shows one greyed slot.
    OstrakInventoryContainer scrap;
    scrap.AddItems(NameString("Scrap"), 3);
    // AppendElement with 0 units keeps an element that owns nothing, which is where the greyed
    // slot comes from. That slot is expected with first unit 1 and count 0, so FirstEntry must not
    // be used as an index before the count is checked.
    scrap.AppendElement(NameString("Water"), 0);
    Target = MakePresenter(Right, scrap);
    Target->StackAll = false;
    Target->Refresh(false);
    EXPECT_EQ(Slots(*Target), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {1, 0}, {0, 1}}));
    // The local container is destroyed when the test body ends, before TearDown runs, so the
    // presenter using it has to go here. The pointer is cleared because TearDown deletes Target
    // too.
    delete Target;
    Target = nullptr;
}

TEST_F(OstrakUIItemsPresenterTest, TapTransfersMoveAtMostTenUnitsAndNothingWithoutRoom)
{
    From.AddItems(NameString("Wood"), 25);
    Source = MakePresenter(Left, From);
    Target = MakePresenter(Right, To);
    // The link gives a transfer its destination: units taken from Source's selected slot go into
    // Target's container.
    Source->LinkPresenter(Target);
    Source->Refresh(false);
    Target->Refresh(false);
    Source->SelectFirst();
    UIElement* slot = Source->GetSelectedSlotElement();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Property("SelectedItemName"), "Wood");

    // A right-button press and release on the selected slot moves all of it,
    // ten at a time.
    UIEvent press;
    press.Target = slot;
    press.TouchId = LEMB_RIGHT;
    press.Type = UIEVENT_MOUSEDOWN;
    // A tap takes both handlers in this order: the first is given the press and the second, on
    // release, does the transfer. They are static and get the presenter as their first argument,
    // so they can be called without going through the buttons.
    OstrakUIItemsPresenter::OnSlotUnselectedEvent(Source, press);
    press.Type = UIEVENT_MOUSEUP;
    const std::string log = TestSupport::Stderr([&] { OstrakUIItemsPresenter::OnSlotReleasedEvent(Source, press); });
    EXPECT_EQ(To.GetItemCount(NameString("Wood")), 10);
    EXPECT_EQ(From.GetItemCount(NameString("Wood")), 15);
    // Moving ten units counts as one change, not ten. As both presenters report to the same
    // recorder, it also shows that the change is not reported a second time by the target.
    EXPECT_EQ(Events.Changes, 1);

    // A left tap moves one.
    Source->Refresh(false);
    Source->SelectFirst();
    // The slot is asked for again after the refresh and the new selection, since the element from
    // the first press may no longer be in the list.
    press.Target = Source->GetSelectedSlotElement();
    press.TouchId = 1;
    OstrakUIItemsPresenter::OnSlotUnselectedEvent(Source, press);
    TestSupport::Stderr([&] { OstrakUIItemsPresenter::OnSlotReleasedEvent(Source, press); });
    EXPECT_EQ(To.GetItemCount(NameString("Wood")), 11);

    // No room (the target counts its slots, and its one slot holds a full
    // stack): "UI_Wrong" and nothing moves.
    To.RemoveItems(NameString("Wood"), 11, false);
    To.SlotCount = 1;
    Target->StackAll = false;
    // Four units are exactly one full stack of Water, so the single slot is taken and Wood would
    // need a second one.
    To.AddItems(NameString("Water"), 4);
    Target->Refresh(false);
    Source->Refresh(false);
    Source->SelectFirst();
    const std::string refused = TestSupport::Stderr([&] { Source->TransferSelectedToLinked(true, false); });
    EXPECT_NE(refused.find("UI_Wrong"), std::string::npos) << refused;
    EXPECT_EQ(From.GetItemCount(NameString("Wood")), 14);
    EXPECT_EQ(To.GetItemCount(NameString("Wood")), 0);
}

// The slots hear the presses their buttons are sent (as a tap on the screen
// sends them), not only calls of the presenter's handlers: the first tap
// selects a slot, a second tap on it moves one unit to the linked list.
TEST_F(OstrakUIItemsPresenterTest, ATappedSlotIsSelectedAndASecondTapMovesAUnit)
{
    From.AddItems(NameString("Wood"), 3);
    From.AddItems(NameString("Water"), 2);
    Source = MakePresenter(Left, From);
    Target = MakePresenter(Right, To);
    Source->LinkPresenter(Target);
    Source->Refresh(false);
    Target->Refresh(false);
    Source->SelectFirst();
    ASSERT_EQ(Source->GetTotalSlots(), 2);
    UIElement* second = Source->GetSlotElement(1);
    ASSERT_NE(second, nullptr);
    const std::string item = second->GetName().GetTextSafe();
    // A slot is named "SLOT_" followed by its item, so dropping five characters gives the item's
    // name. Reading it from the slot keeps the test independent of the order in which the
    // presenter lists the two items.
    const NameString name(item.substr(5).c_str());
    const int before = From.GetItemCount(name);
    // Sends the press and the release to the element itself, so the test fails if the presenter
    // has not registered its handlers on the slots.
    auto tap = [&](UIElement* slot) {
        TestSupport::Stderr([&] {
            UIElement::ConsumeMouseDown(slot, 1, 1);
            UIElement::ConsumeMouseUp(slot, 1, 1);
        });
    };

    tap(second);
    EXPECT_EQ(Source->GetSelectedIndex(), 1);
    EXPECT_EQ(Property("SelectedItemName"), item.substr(5));
    // The first tap must leave the stock alone. SelectFirst has put the selection on slot 0, so
    // slot 1 is not selected when it is tapped for the first time.
    EXPECT_EQ(From.GetItemCount(name), before);

    tap(Source->GetSlotElement(1));
    EXPECT_EQ(From.GetItemCount(name), before - 1);
    EXPECT_EQ(To.GetItemCount(name), 1);
    // The selecting tap reports no item change, so two taps give a count of one.
    EXPECT_EQ(Events.Changes, 1);
}

TEST_F(OstrakUIItemsPresenterTest, ASelectionPastTheLastSlotFallsOnTheLastSlotAfterARebuild)
{
    From.AddItems(NameString("Wood"), 3);
    From.AddItems(NameString("Water"), 2);
    From.AddItems(NameString("Scrap"), 1);
    Source = MakePresenter(Left, From);
    Source->Refresh(false);
    ASSERT_EQ(Source->GetTotalSlots(), 3);
    // SetSelectedIndex is followed by ApplySelection wherever a test selects by index: the
    // listener's report and the equipped flag are looked at only after the second call.
    Source->SetSelectedIndex(2);
    Source->ApplySelection();
    // Taking an element's last unit away this way removes its slot altogether instead of leaving a
    // greyed one. The three slots become two, and the remembered index 2 has to drop to 1.
    From.RemoveItems(NameString("Wood"), 3, false);
    Source->Refresh(false);
    EXPECT_EQ(Source->GetTotalSlots(), 2);
    EXPECT_EQ(Source->GetSelectedIndex(), 1);
    EXPECT_TRUE(Source->GetSlotElement(1)->IsSelectedFlag());
    EXPECT_FALSE(Source->GetSlotElement(0)->IsSelectedFlag());

    // Nothing left: no groups, no selection.
    From.RemoveItems(NameString("Water"), 2, false);
    From.RemoveItems(NameString("Scrap"), 1, false);
    Source->Refresh(false);
    EXPECT_EQ(Source->GetGroupCount(), 0);
    // An empty list has no selection, written as -1, and the shown name must be cleared too, or
    // the text of the last item would stay on screen.
    EXPECT_EQ(Source->GetSelectedIndex(), -1);
    EXPECT_EQ(Property("SelectedItemName"), "");
}

TEST_F(OstrakUIItemsPresenterTest, TheOwnersEquippedWeaponIsMarkedAndNamedBySlot)
{
    ItemTemplate.SetName("Items/Owner");
    OstrakItemEntity* owner = nullptr;
    TestSupport::Stderr([&] {
        owner = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
    });
    ASSERT_NE(owner, nullptr);
    OstrakInventoryContainer& stock = owner->EquipmentContainer;
    stock.SetOwner(owner);
    stock.AddItems(NameString("Water"), 2);
    stock.AddItems(NameString("Pistol"), 1);
    // The pistol is put into the owner's own container before it is equipped, and the container
    // knows its owner, which is how the presenter can tell which slot to mark.
    TestSupport::Stderr([&] { owner->EquipItem(NameString("Pistol")); });
    ASSERT_EQ(owner->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_GUN), NameString("Pistol"));
    Source = MakePresenter(Left, stock);
    Source->UseGroups = false;
    Source->Refresh(false);
    const int32_t gun = Source->GetEquippedIndex(OstrakItemElementConfig::SLOT_GUN);
    ASSERT_GE(gun, 0);
    EXPECT_EQ(Source->GetSlotItemConfig(Source->GetSlotElement(gun))->Name, NameString("Pistol"));
    // 0 is the value that items without an equipment slot have in the config. Asking for it must
    // give -1 and not the Water slot.
    EXPECT_EQ(Source->GetEquippedIndex(0), -1);
    Source->SetSelectedIndex(gun);
    Source->ApplySelection();
    EXPECT_TRUE(Events.LastEquipped);
    // The stock has two slots, so this picks the other one wherever the pistol was placed.
    Source->SetSelectedIndex(gun == 0 ? 1 : 0);
    Source->ApplySelection();
    EXPECT_FALSE(Events.LastEquipped);

    // Unequipping through the presenter tells the owner and the listener.
    TestSupport::Stderr([&] { Source->ToggleEquipped(Source->GetSlotElement(gun)); });
    EXPECT_TRUE(owner->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_GUN).IsEmpty());
    EXPECT_EQ(Events.Unequipped, std::vector<std::string>{"Pistol"});
    // The container shown is part of the owner entity, so the presenter is deleted while that
    // entity still exists. The pointer is cleared for TearDown.
    delete Source;
    Source = nullptr;
}

TEST_F(OstrakUIItemsPresenterTest, OnPhonesARowHoldsAsManySlotsAsItsListIsWide)
{
    char saved[64] = "";
    // The device model is global to the process. It is kept here and put back at the end, followed
    // by the same two calls as in the loop.
    GetDeviceModelIdentifier(saved, sizeof(saved));
    const struct
    {
        const char* Model;
        uint32_t SlotsPerRow;
        std::vector<int> Rows;
    } layouts[] = {{"iPad7,5", 4, {4, 3}}, {"iPhone10,3", 5, {5, 2}}};
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.Model);
        // The order matters: the hardware info is cached from the model name, and the phone layout
        // is detected after that. The presenter is made last, so it picks up the new layout.
        SetDeviceModelIdentifier(layout.Model);
        CacheDeviceHardwareInfo();
        gOstrakGameDelegate.DetectPhoneLayout();
        OstrakInventoryContainer stock;
        stock.AddItems(NameString("Wood"), 7);
        OstrakUIItemsPresenter presenter(Left);
        presenter.SetContainer(&stock);
        presenter.StackAll = false;
        presenter.UseGroups = false;
        // With stacking off and a stack size of 1, the 7 units become 7 slots, which fill rows as
        // 4 + 3 or 5 + 2. SetUp builds the config anew, so the change doesn't reach other tests.
        for (OstrakItemElementConfig& item : gOstrakItemConfig.Entries)
            if (item.Name == NameString("Wood"))
                item.StackSize = 1;
        TestSupport::Stderr([&] { presenter.Refresh(false); });
        ASSERT_EQ(presenter.GetGroupCount(), 1);
        OstrakUIItemsPresenterHelper* group = presenter.GetGroup(0);
        EXPECT_EQ(group->SlotsPerRow, layout.SlotsPerRow);
        // The phone recipe is the one under "UI/Phones/".
        EXPECT_EQ(std::string(group->GetGroupElement()->GetRecipeTemplate()->GetName()).find("Phones") !=
                      std::string::npos,
                  layout.SlotsPerRow == 5);
        std::vector<int> rows;
        for (UIElement* row = group->GetGroupElement()->GetFirstChild(); row; row = row->GetNextSibling())
        {
            int n = 0;
            for (UIElement* slot = row->GetFirstChild(); slot; slot = slot->GetNextSibling())
                ++n;
            rows.push_back(n);
        }
        EXPECT_EQ(rows, layout.Rows);
    }
    SetDeviceModelIdentifier(saved);
    CacheDeviceHardwareInfo();
    gOstrakGameDelegate.DetectPhoneLayout();
}

// A drag shows its copy of the slot only once the pointer has moved past a
// small distance, and its end takes the copy away again.
TEST_F(OstrakUIItemsPresenterTest, ADragShowsItsSlotOnceThePointerMovesAndItsEndTakesItAway)
{
    From.AddItems(NameString("Wood"), 3);
    Source = MakePresenter(Left, From);
    Target = MakePresenter(Right, To);
    Source->Refresh(false);
    Target->Refresh(false);
    Source->SelectFirst();
    // Counts only the direct children of the panel, which is where the dragged copy is added.
    auto children = [this] {
        int n = 0;
        for (UIElement* child = Panel->GetFirstChild(); child; child = child->GetNextSibling())
            ++n;
        return n;
    };
    const int before = children();
    OstrakUIItemsPresenter* lists[] = {Source, Target};
    {
        // The inner block ends the drag's life while its copy is still shown, so the last count
        // checks the destructor, and the one after Cancel checks the explicit way out.
        OstrakUIItemsDrag drag;
        drag.Arm(Source, Vector(0.5f, 0.0f, 0.5f, 0.0f));
        // This move is about 0.0022 long (0.002 and 0.001 on the two axes) and must not show the
        // copy, while the next one, 0.1 from the start, must. The threshold lies between them.
        drag.Move(Vector(0.502f, 0.0f, 0.501f, 0.0f), Panel, lists, 2);
        EXPECT_FALSE(drag.IsShown()) << "a press that hardly moves is a tap";
        drag.Move(Vector(0.6f, 0.0f, 0.5f, 0.0f), Panel, lists, 2);
        EXPECT_TRUE(drag.IsShown());
        EXPECT_EQ(drag.GetSource(), Source);
        EXPECT_EQ(drag.GetEntry(), Source->GetSelectedSlotEntry());
        EXPECT_EQ(children(), before + 1);
        // Cancel also forgets the source, and the same object can be armed again afterwards, as
        // the next lines do.
        drag.Cancel(lists, 2);
        EXPECT_FALSE(drag.IsShown());
        EXPECT_EQ(drag.GetSource(), nullptr);
        EXPECT_EQ(children(), before);
        // Shown when the drag goes: its copy goes with it.
        drag.Arm(Source, Vector(0.5f, 0.0f, 0.5f, 0.0f));
        drag.Move(Vector(0.7f, 0.0f, 0.5f, 0.0f), Panel, lists, 2);
        EXPECT_EQ(children(), before + 1);
    }
    EXPECT_EQ(children(), before);
}
