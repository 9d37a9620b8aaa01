// The world UI controller: a room keeps its world UI at its origin, other
// hosts at the centre of their bounding box; the show and hide events, the
// context-menu question and the add-to-game event without or with its flag;
// a script class that hands the element over and shows its part after each
// bare showing.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "Engine/UI/UIElement.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakUIControllerComponent.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// Counts how often the controller announces a finished showing. The test reads Count after each
// add-to-game event to tell a bare showing from none.
class ShowingCounter : public OstrakComponent
{
public:
    // The subscription is made in the constructor, so the list is already filled when AddComponent
    // receives the component.
    ShowingCounter() { EventList.Add(OSTRAK_EVENT_ONAFTERSHOWINGUI); }
    const char* GetClassName() const override { return "ShowingCounter"; }
    // The comparison adds 1 for the awaited id and 0 for another one, so a foreign event cannot
    // disturb the count.
    void HandleEvent(OstrakComponentHost*, uint32_t id, void*, void*) override { Count += id == OSTRAK_EVENT_ONAFTERSHOWINGUI; }
    int Count = 0;
};

// The same host is asked twice with only its group changed, so the differing answers can come from
// nothing but the room group.
TEST(OstrakUIControllerComponent, ARoomKeepsTheOriginOtherHostsTheCentreOfTheirBox)
{
    OstrakItemEntity host;
    Vector centre;
    host.SetGroup(OSTRAK_GROUP_ROOM);
    EXPECT_FALSE(OstrakUIControllerComponent::PlaceAtBoxCentre(host, centre));
    host.SetGroup(0);
    ASSERT_TRUE(OstrakUIControllerComponent::PlaceAtBoxCentre(host, centre));
    Vector expected;
    // The expected point is taken from the host's own world box, so the test holds whatever size
    // an empty host's box has. Only w is a fixed number.
    host.GetWorldBoundingBox().GetCenter(expected);
    EXPECT_FLOAT_EQ(centre.x, expected.x);
    EXPECT_FLOAT_EQ(centre.y, expected.y);
    EXPECT_FLOAT_EQ(centre.z, expected.z);
    EXPECT_FLOAT_EQ(centre.w, 1.0f);
}

TEST(OstrakUIControllerComponent, EventsShowHideAndAnswerTheContextMenu)
{
    OstrakUIControllerConfig config;
    config.ContextMenuDisabled = true;
    OstrakItemEntity host;
    auto* component = static_cast<OstrakUIControllerComponent*>(config.CreateComponent());
    auto* counter = new ShowingCounter();
    host.GetHost().AddComponent(component);
    host.GetHost().AddComponent(counter);
    UIElement* element = new UIElement();
    // The part stands for content that a script would show selectively. It starts visible so that
    // the later bare showing has something to hide.
    UIElement* part = new UIElement();
    element->AddChild(part);
    part->SetVisible(true, true, true);
    component->SetWorldUIElement(element);

    // Hide and show go through the host and not straight to HandleEvent, so the component's
    // subscription to both events is covered as well.
    host.GetHost().SendEvent(OSTRAK_EVENT_HIDEUI, nullptr, true);
    EXPECT_FALSE(component->IsShown());
    EXPECT_FALSE(element->IsVisibleFlag());
    host.GetHost().SendEvent(OSTRAK_EVENT_SHOWUI, nullptr, true);
    EXPECT_TRUE(component->IsShown());
    EXPECT_TRUE(element->IsVisibleFlag());

    // No result pointer: nothing is written, nothing breaks.
    component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ISCONTEXTMENUDISABLED, nullptr, nullptr);
    bool disabled = false;
    component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ISCONTEXTMENUDISABLED, nullptr, &disabled);
    EXPECT_TRUE(disabled);

    // The flag travels in the data argument. Both a true flag and a null pointer must leave the
    // layout alone: the counter stays at 0 and the part stays visible.
    bool loaded = true;
    component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ONADDTOOSTRAK, &loaded, nullptr);
    component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ONADDTOOSTRAK, nullptr, nullptr);
    EXPECT_EQ(counter->Count, 0);
    EXPECT_TRUE(part->IsVisibleFlag());
    // A false flag triggers the bare showing: the element itself becomes visible, its part is
    // hidden, and the after-showing event goes out once.
    bool fresh = false;
    component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ONADDTOOSTRAK, &fresh, nullptr);
    EXPECT_EQ(counter->Count, 1);
    EXPECT_TRUE(element->IsVisibleFlag());
    EXPECT_FALSE(part->IsVisibleFlag()) << "the script shows the parts it needs";
    component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ONREMOVEFROMOSTRAK, &fresh, nullptr);
    // The removal event comes first, while the element still exists. Release only queues the
    // deletion, and the next call carries it out.
    element->Release();
    UIElement::ReleasePendingDeletion();
}
using OstrakUIControllerScript = ShelterTest::WorldFixture;

TEST_F(OstrakUIControllerScript, TheScriptHandsTheElementOverAndShowsItsPartAfterEachBareShowing)
{
    // The class has to be registered before the script runs, because the script adds its methods
    // to the SampleLabel table.
    gLua.RegisterClass("SampleLabel", "OstrakUIControllerComponent");
    // LabelLog is global so that the test can read it through the Lua state. Show logs the part's
    // visibility before it changes it, so each entry records the state the controller left behind.
    ASSERT_EQ(gLua.Execute("LabelLog = ''\n"
                           "function SampleLabel:OnAddToHost()\n"
                           "  local element, part = UIElement:new(), UIElement:new()\n"
                           "  part:SetName('Part')\n"
                           "  element:AddChild(part)\n"
                           "  self:SetWorldUIElement(element)\n"
                           "  LabelLog = LabelLog .. 'add;'\n"
                           "end\n"
                           "function SampleLabel:OnRemoveFromHost() LabelLog = LabelLog .. 'remove;' end\n"
                           "local function Show(self, name)\n"
                           "  local part = self:GetWorldUIElement():FindElementByName('Part')\n"
                           "  LabelLog = LabelLog .. name .. (part:IsVisibleFlag() and ' shown;' or ' hidden;')\n"
                           "  part:SetVisible(true, true, true)\n"
                           "end\n"
                           "function SampleLabel:OnInitializeUI() Show(self, 'init') end\n"
                           "function SampleLabel:OnAfterShowingUI() Show(self, 'after') end\n"),
              1);
    OstrakUIControllerConfig config;
    config.LuaClassName = NameString("SampleLabel");
    auto* component = static_cast<OstrakUIControllerComponent*>(config.CreateComponent());
    {
        // The inner scope destroys the host before the log is read, so whatever its teardown makes
        // the script write is already in the string.
        OstrakItemEntity host;
        host.GetHost().AddComponent(component);
        UIElement* element = component->GetWorldUIElement();
        ASSERT_NE(element, nullptr) << "the script hands its element over as the component joins the host";
        UIElement* part = element->FindElementByName("Part");
        ASSERT_NE(part, nullptr);
        // This event reaches the script as OnInitializeUI. No showing has happened yet, so the
        // part is still visible and the log gets "init shown;".
        host.GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
        EXPECT_TRUE(part->IsVisibleFlag());
        // With the flag false the controller hides the part first and then calls OnAfterShowingUI,
        // which logs "after hidden;" and makes the part visible again.
        bool fresh = false;
        component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ONADDTOOSTRAK, &fresh, nullptr);
        EXPECT_TRUE(element->IsVisibleFlag());
        EXPECT_TRUE(part->IsVisibleFlag()) << "shown again by the script after the bare showing";
        component->HandleEvent(&host.GetHost(), OSTRAK_EVENT_ONREMOVEFROMOSTRAK, &fresh, nullptr);
        // The host has no world UI entity to take the element (no template
        // "UI/IngameUI" here): the test releases it.
        EXPECT_EQ(component->GetWorldUIEntity(), nullptr);
        element->Release();
    }
    UIElement::ReleasePendingDeletion();
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "LabelLog");
    // The string fixes the order of the callbacks as well as their number. It is compared before
    // the pop, since Lua guarantees the text only while the value is on the stack.
    EXPECT_STREQ(lua_tostring(L, -1), "add;init shown;after hidden;remove;");
    lua_pop(L, 1);
}
}  // namespace
