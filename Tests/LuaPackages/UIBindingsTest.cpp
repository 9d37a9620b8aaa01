// The UI package through the real Lua 5.1 interpreter and the generated
// tolua++ bindings: element construction, colours, argument orders,
// defaults and the constants.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/UI/UIElement.h"

namespace
{
// Runs Lua chunks through the generated bindings and then checks from C++ what they did to the
// elements. SetUp starts the global Lua state and switches on the UI memory guard, so an element
// made by a script hangs under the guard root until AddChild moves it. Script globals such as e
// and child live until TearDown, which lets later chunks in a test go on with the same elements. A
// failed Lua assert makes its chunk fail, and Run turns that into a test failure that shows the
// captured error output.
class UIBindingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the start-up output out of the test log. Google Test allows one stderr capture at
        // a time, so a capture has to be ended before the next one begins.
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        // Elements that scripts build land under the guard root, where the
        // test finds them.
        UIElement::EnableUIMemoryGuard();
    }
    void TearDown() override
    {
        UIElement::DisableUIMemoryGuard();
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }
    void Run(const char* chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk);
        // Flushed before the capture ends, so that console lines still waiting can land in err.
        GameConsole::Flush();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << chunk << "\n" << err;
    }
    // The element the script built last.
    static UIElement* Built() { return UIElement::GetMemoryGuardRoot()->GetLastChild(); }
};
}  // namespace

TEST_F(UIBindingsTest, ColoursAreConvertedFromGammaUnlessLinear)
{
    const float expected = std::pow(0.5f, 2.2f);  // Python 0.5**2.2 = 0.21763764...
    EXPECT_NEAR(expected, 0.2176376f, 1e-6f);
    Run("e = UIElement:new() e:SetColor(0.5, 0.5, 0.5, 0.5)");
    UIElement* e = Built();
    ASSERT_NE(e, nullptr);
    const Vector color = e->GetRenderColor();
    EXPECT_NEAR(color.x, 0.21763764f, 1e-6f);
    EXPECT_NEAR(color.y, 0.21763764f, 1e-6f);
    EXPECT_NEAR(color.z, 0.21763764f, 1e-6f);
    // Alpha skips the gamma step, so 0.5 stays 0.5.
    EXPECT_FLOAT_EQ(color.w, 0.5f);

    Run("e:SetLinearColor(0.5, 0.25, 0.125)");  // alpha 1 when omitted
    EXPECT_EQ(e->GetRenderColor(), Vector(0.5f, 0.25f, 0.125f, 1.0f));

    // The arguments run duration, red, green, blue, alpha, flags, channel, and the last one
    // decides where the action is looked up below.
    Run("e:ChangeColor(1.0, 0.5, 0.5, 0.5, 0.5, UIACTIONFLAG_HALFSINE, 2)");
    const UIAction* action = e->GetFirstRenderAction(2);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Flags, uint32_t(UIACTIONFLAG_HALFSINE));
    EXPECT_FLOAT_EQ(action->Duration, 1.0f);
    const Vector target = static_cast<const UIActionVector*>(action)->Target;
    EXPECT_NEAR(target.x, 0.21763764f, 1e-6f);
    EXPECT_FLOAT_EQ(target.w, 0.5f);
    Run("e:ChangeLinearColor(2.0, 0.5, 0.5, 0.5, 0.5, 0, 1)");
    EXPECT_FLOAT_EQ(static_cast<const UIActionVector*>(e->GetFirstRenderAction(1))->Target.x, 0.5f);
}

TEST_F(UIBindingsTest, ScriptsBuildTreesAndStartActions)
{
    Run("root = UIElement:new() root:SetName('root')\n"
        "child = UIElement:new() child:SetName('child') root:AddChild(child)\n"
        "assert(root:FindElementByName('child'):GetId() == child:GetId())\n"
        "assert(child:GetParent():GetName() == 'root')\n"
        "assert(root:GetName() == 'root' and UIElement:new():GetName() == nil)\n"
        "assert(root:HasElementWithId(child:GetId()) and child:IsDescendantOf(root))\n"
        "child:SetPosition(1, 2)\n"
        "child:SetPositionWithMask(7, 8, 9, true)\n"
        "child:SetRotation(30)\n"
        "child:SetScale(2)\n"
        "child:SetSize(10, 20)\n"
        "child:Move2(1.5, 4, 5)\n"
        "child:Rotate(2.0, 90, UIACTIONFLAG_SINE, 3)\n"
        "child:Wait(0.5, 0, 1)\n"
        "child:BlendOutAndHide(1.0)\n"
        "assert(UIFLAG_AUTOLAYOUT == 1073741824 and UIFLAG_PIXELPERFECTFONT == 96)\n"
        "assert(UIACTIONFLAG_REMOVEOTHERACTIONS == 64 and BLEND_INVALPHA == 4)\n"
        "assert(UIWINDOWALIGNMENT_RIGHTBOTTOM == 8 and UIWINDOWASPECTSCALING_BOTH == 3)\n"
        "assert(UICOLOR_MULTIPLYBYPARENTCOLOR == 2 and UIEVENT_ONUNFOCUS == 23 and UIEVENTFLAG_NOCONSUME == 4)\n"
        "assert(uielement_getprefab(child) == nil)\n");
    // The chunk also makes an unnamed element for a GetName check. It ends up last under the guard
    // root, so root is fetched as the first child and not through Built.
    UIElement* root = UIElement::GetMemoryGuardRoot()->GetFirstChild();
    ASSERT_NE(root, nullptr);
    UIElement* child = root->GetFirstChild();
    ASSERT_NE(child, nullptr);
    // SetPosition gave (1, 2). The masked call then took x = 7 alone, since the switches for y and
    // z were left out.
    EXPECT_EQ(child->GetRenderPosition(), Vector(7, 2, 0, 1));
    EXPECT_EQ(child->GetRenderRotation(), Vector(0, 0, 30, 0));
    EXPECT_EQ(child->GetRenderScale(), Vector(2, 2, 2, 0));
    EXPECT_EQ(child->GetRenderSize(), Vector(10, 20, 0, 0));
    // Move2 and BlendOutAndHide fall on channel 0 when none is named, while Rotate names 3 and
    // Wait names 1.
    ASSERT_EQ(child->CountRenderActions(0), 2);
    EXPECT_EQ(static_cast<const UIActionVector*>(child->GetFirstRenderAction(0))->Target, Vector(4, 5, 0, 1));
    EXPECT_FLOAT_EQ(child->GetFirstRenderAction(0)->Duration, 1.5f);
    EXPECT_EQ(static_cast<const UIActionVector*>(child->GetFirstRenderAction(3))->Target, Vector(0, 0, 90, 0));
    EXPECT_EQ(child->GetFirstRenderAction(3)->Flags, uint32_t(UIACTIONFLAG_SINE));
    EXPECT_FLOAT_EQ(child->GetFirstRenderAction(1)->Duration, 0.5f);
    EXPECT_FALSE(child->IsFlag(UISTATE_VISIBLE));  // hideNow defaults to true

    Run("child:RemoveAllActions()");
    EXPECT_EQ(child->CountRenderActions(0) + child->CountRenderActions(1) + child->CountRenderActions(3), 0);
    Run("root:Release()");
    // With root and its child gone, the unnamed element is both first and last.
    EXPECT_EQ(UIElement::GetMemoryGuardRoot()->GetFirstChild(), UIElement::GetMemoryGuardRoot()->GetLastChild());
}

TEST_F(UIBindingsTest, GetPrefabRefusesAWrongArgument)
{
    // The last argument of string.find asks for a plain search without patterns. select('#') tells
    // no return value at all from a returned nil, which a comparison with nil could not.
    Run("local ok, message = pcall(uielement_getprefab, 5)\n"
        "assert(not ok)\n"
        "assert(string.find(message, \"error in function 'uielement_getprefab'\", 1, true), message)\n"
        "assert(select('#', uielement_getprefab(UIElement:new())) == 0)\n");
}
