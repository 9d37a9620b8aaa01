// The widget classes through the real Lua 5.1 interpreter and the generated
// bindings: buttons, screens with panels and the global UI property set.
#include <gtest/gtest.h>

#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScreenWithPanels.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITemplateView.h"
#include "Engine/UI/UITextBase.h"
#include "Engine/UI/UIUniTextInput.h"

namespace
{
// Builds widgets from Lua chunks and checks them from C++: buttons, panel screens, bound
// properties, text inputs, lists, scroll panes, layouts and template views. Run reports success
// and keeps the error output of its latest chunk in Errors, and a test stops when a chunk fails.
// Elements made by scripts hang under the guard root, so Built returns the newest one that was not
// moved under another parent. Several tests compare the number of live elements before and after,
// which shows that the script's own release or delete calls are enough.
class UIWidgetsBindingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        UIElement::EnableUIMemoryGuard();
    }
    void TearDown() override
    {
        // The property set is global and outlasts the test, so its values and bindings are dropped
        // here, before the guard is switched off.
        gUIProperties.Clear();
        UIElement::DisableUIMemoryGuard();
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }
    bool Run(const char* chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk);
        GameConsole::Flush();
        // Overwritten by each call, so a test that wants the output of one chunk must read it
        // before running the next.
        Errors = testing::internal::GetCapturedStderr();
        return ok == 1;
    }
    static UIElement* Built() { return UIElement::GetMemoryGuardRoot()->GetLastChild(); }
    std::string Errors;
};
}  // namespace

TEST_F(UIWidgetsBindingsTest, ButtonsAreClickablePicturesThatScriptsRelease)
{
    const int32_t live = UIElement::GetLiveElementCount();
    ASSERT_TRUE(Run("b = UIButton:new() b:SetName('ok')\n"
                    "assert(b:IsUIPicture())\n"
                    "c = UIButton:new_local()\n"))
        << Errors;
    UIElement* c = Built();
    ASSERT_TRUE(c && c->IsUIButton());
    // Both buttons hang under the guard root in the order they were made, so b is just before c.
    UIElement* b = c->GetPrevSibling();
    ASSERT_TRUE(b && b->IsUIButton());
    EXPECT_STREQ(b->GetLuaClassName(), "UIPicture");
    // The buttons read as pictures; `delete` stays with their own class.
    ASSERT_TRUE(Run("assert(type(UIButton.delete) == 'function') b:Release() c:Release()")) << Errors;
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST_F(UIWidgetsBindingsTest, ScreenWithPanelsFromScripts)
{
    // The screen is not visible until a panel is activated. Activating one by name shows both and
    // returns the panel, while an unknown name returns nil and hides the screen again. A template
    // that cannot be found adds no panel under its name.
    ASSERT_TRUE(Run("s = UIScreenWithPanels:new()\n"
                    "p = UIElement:new() p:SetName('Menu') s:AddChild(p) p:Hide()\n"
                    "assert(not s:IsVisibleFlag())\n"
                    "local shown = s:SetActivePanel('Menu')\n"
                    "assert(shown:GetId() == p:GetId())\n"
                    "assert(s:IsVisibleFlag() and p:IsVisibleFlag())\n"
                    "assert(s:GetPanelByName('Menu'):GetId() == p:GetId())\n"
                    "assert(s:GetPanelByName('Other') == nil)\n"
                    "assert(s:SetActivePanel('none') == nil)\n"
                    "assert(not s:IsVisibleFlag())\n"
                    "s:AddPanel('Missing', 'UI/NoSuchTemplate')\n"
                    "assert(s:GetPanelByName('Missing') == nil)\n"))
        << Errors;
}

TEST_F(UIWidgetsBindingsTest, GlobalPropertiesReachBoundTexts)
{
    ASSERT_TRUE(Run("t = UIText:new()")) << Errors;
    UIElement* text = Built();
    ASSERT_TRUE(text && text->IsUITextBase());
    // The binding is made in C++ and the value set from Lua, so this passes only if both reach the
    // same global set.
    gUIProperties.BindElement(NameString("Day"), text);
    ASSERT_TRUE(Run("gUIProperties:SetText('Day', '12')")) << Errors;
    EXPECT_EQ(std::u16string(static_cast<UITextBase*>(text)->GetText()), u"12");
    // A number set under the same name replaces the text by its decimal digits.
    gUIProperties.SetInt("Day", 13);
    EXPECT_EQ(std::u16string(static_cast<UITextBase*>(text)->GetText()), u"13");
    // UTF-8 from scripts arrives as UTF-16, a character beyond the basic
    // plane as a surrogate pair.
    ASSERT_TRUE(Run("gUIProperties:SetText('Day', 'd\\195\\169j\\240\\159\\152\\128')")) << Errors;
    // The script spells the bytes in decimal: 195 169 is U+00E9, one UTF-16 unit, and 240 159 152
    // 128 is U+1F600, which becomes the pair D83D DE00. The text has five units in all.
    EXPECT_EQ(std::u16string(static_cast<UITextBase*>(text)->GetText()), u"d\u00e9j\U0001F600");
}

TEST_F(UIWidgetsBindingsTest, TextInputTypesAndPastesWithinItsCapacity)
{
    ASSERT_TRUE(Run("t = UIUniTextInput:new('DejaVuSans', 16, true, 3)\n"
                    "for _, c in ipairs({97, 98, 99, 100}) do t:ProcessKeyCharEvent(c) end\n"
                    "assert(t:GetCurrentLength() == 3)\n"))
        << Errors;
    UIElement* built = Built();
    ASSERT_TRUE(built && built->IsUIUniTextInput());
    UIUniTextInput* input = static_cast<UIUniTextInput*>(built);
    EXPECT_EQ(std::u16string(input->GetInputStringUnicharPtr()), u"abc");
    input->SetCursorPosition(1);
    ASSERT_TRUE(Run("t:ProcessKeyCharEvent(120.7)")) << Errors;  // truncated to 'x'
    // The input was full at abc with the cursor after the a. The x goes in there and the last
    // character, c, drops out to keep the maximum of 3; the cursor moves on to 2.
    EXPECT_EQ(std::u16string(input->GetInputStringUnicharPtr()), u"axb");
    EXPECT_EQ(input->GetCursorPosition(), 2u);
    EXPECT_EQ(std::u16string(static_cast<UITextBase*>(input)->GetText()), u"axb");

    // Two characters are typed and four pasted against a maximum of 4, so the paste is cut after w
    // and x instead of being refused as a whole.
    ASSERT_TRUE(Run("u = UIUniTextInput:new('DejaVuSans', 16, true, 4)\n"
                    "u:ProcessKeyCharEvent(97) u:ProcessKeyCharEvent(98)\n"
                    "local s = LuaUnicodeString:new_local()\n"
                    "for _, c in ipairs({119, 120, 121, 122}) do s:AppendChar(c) end\n"
                    "u:PasteString(s)\n"
                    "local typed = u:GetInputStringLuaUnichar()\n"
                    "assert(typed:GetLength() == 4)\n"))
        << Errors;
    UIUniTextInput* pasted = static_cast<UIUniTextInput*>(Built());
    EXPECT_EQ(std::u16string(pasted->GetInputStringUnicharPtr()), u"abwx");

    // A surrogate pair counts twice towards the maximum.
    ASSERT_TRUE(Run("v = UIUniTextInput:new('DejaVuSans', 16, true, 3)\n"
                    "v:ProcessKeyCharEvent(0xD83D) v:ProcessKeyCharEvent(0xDE00) v:ProcessKeyCharEvent(97)\n"
                    "v:ProcessKeyCharEvent(98)\n"
                    "assert(v:GetCurrentLength() == 3)\n"
                    "v:ResetInput() assert(v:GetCurrentLength() == 0)\n"))
        << Errors;
}

TEST_F(UIWidgetsBindingsTest, ListsAndScrollPanesFromScripts)
{
    ASSERT_TRUE(Run("l = UIList:new()")) << Errors;
    ASSERT_TRUE(Run("assert(l:AddListElement('Entry') == nil)")) << Errors;  // no recipe: no entry
    ASSERT_TRUE(Run("p = UIScrollPane:new() p:UpdateTotalSize()")) << Errors;
    ASSERT_TRUE(Run("p:Zoom(4)")) << Errors;
    // Asks for 0.1 with 0.5 as the last argument, and the zoom checked below ends at 0.5.
    ASSERT_TRUE(Run("p:Zoom(0.1, Vector:Instance(1, 2, 0, 0), 0.5)")) << Errors;
    // The list is not inside the pane, so this only logs a message. The chunk still succeeds, and
    // Errors is searched before another Run overwrites it.
    ASSERT_TRUE(Run("p:FocusOnElement(l)")) << Errors;
    UIElement* pane = Built();
    ASSERT_TRUE(pane && pane->IsUIScrollPane());
    EXPECT_FLOAT_EQ(static_cast<UIScrollPane*>(pane)->GetZoom(), 0.5f);
    EXPECT_NE(Errors.find("Cannot focus ScrollPane on an element that is not its ancestor"), std::string::npos);
    ASSERT_TRUE(Run("p:delete() l:Release()")) << Errors;
}

TEST_F(UIWidgetsBindingsTest, LayoutsFromScriptsPlaceTheirChildrenOnRequest)
{
    const int32_t live = UIElement::GetLiveElementCount();
    ASSERT_TRUE(Run("s = UIElement:new()\n"
                    "l = UILayout:new() l:SetName('Column') l:SetSize(100, 200) s:AddChild(l)\n"
                    "l:SetOrientation(UILAYOUT_VERTICAL) l:SetSpacing(3, 4, 5, 2)\n"
                    "for i, h in ipairs({10, 20, 30}) do\n"
                    "  local e = UIElement:new() e:SetName('Row' .. i) e:SetSize(10, h) l:AddChild(e)\n"
                    "end\n"
                    // Found by name, the layout reads as a layout.
                    "s:FindElementByName('Column'):RequestLayout()\n"
                    "assert(UIALIGN_CENTER == 3 and UILAYOUT_HORIZONTAL == 1)\n"))
        << Errors;
    // AddChild moved the layout and its rows under s, so s is what Built finds.
    UIElement* screen = Built();
    ASSERT_NE(screen, nullptr);
    UIElement* third = screen->FindElementByName("Row3");
    ASSERT_NE(third, nullptr);
    // The spacing of 3, 4, 5, 2 shows here: x is 3, and y starts at 5 and adds the rows of 10 and
    // 20 with a gap of 2 after each, so 5 + 10 + 2 + 20 + 2 = 39.
    EXPECT_EQ(third->GetRenderPosition(), Vector(3, 39, 0, 1));
    EXPECT_STREQ(screen->FindElementByName("Column")->GetLuaClassName(), "UILayout");
    // The layout is deleted while it still sits in s. The count below shows that its three rows
    // went too.
    ASSERT_TRUE(Run("l:delete() s:Release()")) << Errors;
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST_F(UIWidgetsBindingsTest, TemplateViewsFromScripts)
{
    const int32_t live = UIElement::GetLiveElementCount();
    // The template does not exist, so these calls also show that restarting and breaking loops are
    // accepted by a view whose template cannot be found.
    ASSERT_TRUE(Run("v = UITemplateView:new()\n"
                    "v:SetTemplate('Props/NoSuchTemplate')\n"
                    "v:SetTemplate('Props/NoSuchTemplate', 'Damaged')\n"
                    "v:SetShaderPreset() v:Restart() v:BreakLoop() v:BreakLoop('Loop')\n"
                    "local m = Matrix:Instance() m:LoadTranslation(4, 5, 6) v:SetLocalMatrix(m)\n"
                    "local q = Quaternion:Instance() q:LoadZRotation(90)\n"
                    "v:LocalRotateWithOffset(2.0, q, Vector:Instance(0, 10, 0, 1), UIACTIONFLAG_SINE, 2)\n"))
        << Errors;
    UIElement* built = Built();
    ASSERT_TRUE(built && built->IsUITemplateView());
    UITemplateView* view = static_cast<UITemplateView*>(built);
    // v[3] is the row of the matrix that holds the translation, so the script's 4, 5, 6 appears
    // there with a w of 1.
    EXPECT_EQ(view->GetRenderModelMatrix().v[3], Vector(4, 5, 6, 1));
    // Duration first in scripts, then the targets, flags and channel.
    UIAction* action = view->GetFirstRenderAction(2);
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->Duration, 2.0f);
    EXPECT_EQ(action->Flags, uint32_t(UIACTIONFLAG_SINE));
    ASSERT_TRUE(Run("v:delete()")) << Errors;
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}
