// The UI package's weak element pointer, text measures and copies, text box
// line queries, tiled pictures and the typed text of an input, through the
// real Lua 5.1 interpreter and the generated tolua++ bindings.
#include <gtest/gtest.h>

#include <string>

#include <tolua++.h>

#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UITextBase.h"
#include "Tests/LuaPackages/LuaPackageTestSupport.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Drives text, picture, pointer, event and screen bindings from Lua and checks the outcome in C++,
// often with tables of cases. A row is usually pasted into a chunk as script text, the chunk
// leaves its results in Lua globals, and these are read back as plain values or, through Global,
// as pointers to the C++ objects. Globals set by one chunk are still there for the next one in the
// same test. The C++ loops that build elements release them at the end of each pass, so the rows
// stay independent.
class UITextToolsBindingsTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        // Elements that scripts build land under the guard root.
        UIElement::EnableUIMemoryGuard();
    }
    void TearDown() override
    {
        UIElement::DisableUIMemoryGuard();
        LuaPackageTest::TearDown();
    }
    // Hands out the C++ object behind a Lua global without checking its type, so the caller must
    // name a T that fits. T may be a base class only if the base starts at the object's own
    // address, because the pointer comes in untyped. A nil global gives null. The pointer is
    // borrowed: an object that Lua owns lives only while the script still refers to it.
    template <typename T>
    T* Global(const char* name)
    {
        lua_getglobal(L(), name);
        T* value = static_cast<T*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        return value;
    }
    // A null text becomes a marker string, so that a missing object shows as a failed comparison
    // and not as a crash.
    static std::u16string RenderText(const UITextBase* text) { return text ? text->GetRenderText() : u"<null>"; }
};
}  // namespace

TEST_F(UITextToolsBindingsTest, PointerTurnsNilWhenItsElementIsReleased)
{
    MustRun("e = UIElement:new() e:SetName('held') p = LuaUIPointer:Instance(e) "
            "n0 = p:IsNull() name0 = p:Get():GetName() empty = LuaUIPointer:Instance() n1 = empty:IsNull()");
    EXPECT_FALSE(Bool("n0"));
    EXPECT_EQ(String("name0"), "held");
    EXPECT_TRUE(Bool("n1"));
    EXPECT_EQ(Type("empty:Get()"), "nil");

    // The script does not tell p about the release; the pointer has to turn null by itself.
    MustRun("e:Release() n2 = p:IsNull() g = p:Get()");
    EXPECT_TRUE(Bool("n2"));
    EXPECT_EQ(Type("g"), "nil");

    // Set can fill a pointer again after its first element died. Set(nil) must empty it just as
    // SetNull does, and f is still alive in both cases, so the null comes from the call and not
    // from a release.
    MustRun("f = UIElement:new() p:Set(f) n3 = p:IsNull() same = p:Get():GetId() == f:GetId() "
            "p:SetNull() n4 = p:IsNull() p:Set(f) p:Set(nil) n5 = p:IsNull() f:Release()");
    EXPECT_FALSE(Bool("n3"));
    EXPECT_TRUE(Bool("same"));
    EXPECT_TRUE(Bool("n4"));
    EXPECT_TRUE(Bool("n5"));
}

// Under ASan/LSan: holders that Lua drops free their weak references, also
// for elements released before or after the drop.
TEST_F(UITextToolsBindingsTest, DroppedPointersAndLocalTextsLeaveNothing)
{
    // Odd passes release the element at once and even passes hang it under root, which gives 5000
    // of each. The first collection can drop the pointers while the children are alive, and the
    // second runs after root was released. Nothing is compared here, so a leak shows up in the
    // sanitizer alone.
    MustRun("local root = UIElement:new() "
            "for i = 1, 10000 do local e = UIElement:new() local p = LuaUIPointer:Instance(e) "
            "if i % 2 == 0 then root:AddChild(e) else e:Release() end end "
            "collectgarbage('collect') root:Release() collectgarbage('collect')");
    MustRun("for i = 1, 10000 do local t = UIText:new_local('x') end collectgarbage('collect')");
}

TEST_F(UITextToolsBindingsTest, CopyTextAndResizeParent)
{
    // The first argument is the source, and the second, when true, empties it after the copy. The
    // third makes no difference to the texts in the second row. A source that is nil or not a text
    // leaves the target at 'before'.
    const struct
    {
        const char* Args;
        const char16_t* Target;
        const char16_t* SourceAfter;
    } cases[] = {
        {"a", u"Hello", u"Hello"},
        {"a, false, true", u"Hello", u"Hello"},
        {"a, true", u"Hello", u""},
        {"nil", u"before", u"Hello"},
        {"UIElement:new()", u"before", u"Hello"},  // not a text: nothing copied
    };
    for (const auto& c : cases)
    {
        // Both texts are made anew for each row, since the third row empties a.
        MustRun(std::string("a = UIText:new('Hello') b = UIText:new('before') b:CopyText(") + c.Args + ")");
        EXPECT_EQ(RenderText(Global<UIText>("b")), c.Target) << c.Args;
        EXPECT_EQ(RenderText(Global<UIText>("a")), c.SourceAfter) << c.Args;
        MustRun("a:Release() b:Release()");
    }

    // The parent takes the measured size; a text without a font measures 0.
    MustRun("parent = UIElement:new() parent:SetSize(5, 7) t = UIText:new('abc') parent:AddChild(t) "
            "t:ResizeParentToMySize()");
    // The parent began at 5 by 7, so zeros prove that the call wrote a size and did not leave the
    // old one.
    EXPECT_EQ(Global<UIElement>("parent")->GetRenderSize(), Vector(0, 0, 0, 0));
    MustRun("orphan = UIText:new('abc') orphan:ResizeParentToMySize()");  // no parent: nothing to resize
}

TEST_F(UITextToolsBindingsTest, MeasuresWithoutAFontAreZero)
{
    // The vectors start at 9 in all four parts, so the zeros below show that z and w are written
    // too. The localized size is bound under two spellings and both are called, the second with
    // nil to show that a missing target is accepted.
    MustRun("t = UIText:new('Ab') v = Vector:Instance(9, 9, 9, 9) t:GetTextSize('Ab', v) "
            "w = t:GetTextWidth('Ab') h = t:GetTextHeight('Ab') lw = t:GetLocalizedTextWidth('NoSuchKey') "
            "lh = t:GetLocalizedTextHeight('NoSuchKey') u = Vector:Instance(9, 9, 9, 9) "
            "t:GetLocallizedTextSize('NoSuchKey', u) t:GetLocalizedTextSize('NoSuchKey', nil)");
    EXPECT_EQ(*Global<Vector>("v"), Vector(0, 0, 0, 0));
    EXPECT_EQ(*Global<Vector>("u"), Vector(0, 0, 0, 0));
    EXPECT_EQ(Number("w") + Number("h") + Number("lw") + Number("lh"), 0.0);
}

TEST_F(UITextToolsBindingsTest, TextBoxLinesAndSpacing)
{
    MustRun("box = UITextBox:new('one') box:SetLineSpacingScale(1.5) lines = box:HackGetLinesCount() "
            "empty = UITextBox:new() none = empty:HackGetLinesCount()");
    EXPECT_EQ(Global<UITextBox>("box")->GetLineSpacing(), 1.5f);
    EXPECT_EQ(Number("lines"), double(Global<UITextBox>("box")->GetRenderLineCount()));
    EXPECT_GE(Number("lines"), 1.0);
    EXPECT_EQ(Number("none"), 0.0);
}

TEST_F(UITextToolsBindingsTest, TiledPicturesAndTheAbsentAvatar)
{
    // The last row has 0 columns and so breaks this condition on purpose; the assertion is
    // announced before the loop reaches it.
    const TestSupport::ExpectedAssertions assertionsExpected{"countX > 0 && countY > 0"};
    // Tile holds column, row, column count and row count. The extent is one over each count and
    // the origin is the index over the count: 1, 2, 4, 8 gives 1/4 and 1/8, then 1/4 and 2/8. In
    // the third row 3.9 becomes 3, so the origin is 3/4. A refused tile leaves the whole texture
    // mapped.
    const struct
    {
        const char* Tile;
        Vector Extent, Origin;
    } cases[] = {
        {"1, 2, 4, 8", Vector(0.25f, 0.125f, 1, 1), Vector(0.25f, 0.25f, 0, 0)},
        {"0, 0, 1, 1", Vector(1, 1, 1, 1), Vector(0, 0, 0, 0)},
        {"3.9, 1, 4, 2", Vector(0.25f, 0.5f, 1, 1), Vector(0.75f, 0.5f, 0, 0)},  // truncated toward zero
        {"1, 1, 0, 2", Vector(1, 1, 1, 1), Vector(0, 0, 0, 0)},                   // no columns: refused
    };
    for (const auto& c : cases)
    {
        // The texture call comes after the tile, so the comparisons also show that it leaves the
        // mapping alone.
        MustRun(std::string("p = UIPicture:new() p:SetTextureTileVec(Vector:Instance(") + c.Tile + ")) "
                "p:SetSteamTexture(12345, 2)");
        const UIPicture* p = Global<UIPicture>("p");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetRenderMappingExtent(), c.Extent) << c.Tile;
        EXPECT_EQ(p->GetRenderMappingOrigin(), c.Origin) << c.Tile;
        MustRun("p:Release()");
    }
}

TEST_F(UITextToolsBindingsTest, InputKeepsItsMaximumAndHandsOutItsText)
{
    // The codes are A, b, C and d, and the maximum of 3 turns the d away. The typed text then goes
    // to a second element by its raw pointer, without passing through a Lua string.
    MustRun("input = UIUniTextInput:new(nil, 10, true, 3) "
            "for _, c in ipairs({65, 98, 67, 100}) do input:ProcessKeyCharEvent(c) end "
            "n = input:GetCurrentLength() ptr = input:GetInputStringUnicharPtr() "
            "shown = UIText:new() shown:SetTextUnicharPtr(ptr)");
    EXPECT_EQ(Number("n"), 3.0);
    EXPECT_EQ(Type("ptr"), "userdata");
    EXPECT_EQ(RenderText(Global<UIText>("shown")), u"AbC");
}

// The event agent: one listener per identical registration, the listener
// flags against the element's enabled state, and the user value through a
// single-precision number.
TEST_F(UITextToolsBindingsTest, EventAgentListenersByFlags)
{
    // Provides the script handler that the listeners end up in. It looks up UIEventAgent.Heard at
    // each call, so replacing that table in every row below clears what was heard.
    MustRun("UIEventAgent = { Heard = {} } "
            "function UIEventAgent:UITrigger(v) table.insert(UIEventAgent.Heard, v) end");
    // Register takes element, event, value and flags. Flag 1 listens while the element is enabled,
    // 2 while it is disabled, and 4 hears the event without consuming it, so 5 gives '7' with
    // nothing consumed. Leaving the flags out acts like 1: the disabled second row hears nothing.
    // Two identical registrations give one '7', while different values count as two listeners.
    // 16777217 is 2 to the 24th plus 1, which single precision cannot hold, so it arrives as
    // 16777216.
    const struct
    {
        const char* Register;
        bool Enabled;
        const char* Heard;
        bool Consumed;
    } cases[] = {
        {"R(e, UIEVENT_MOUSEDOWN, 7) R(e, UIEVENT_MOUSEDOWN, 7)", true, "7", true},
        {"R(e, UIEVENT_MOUSEDOWN, 7) R(e, UIEVENT_MOUSEDOWN, 7)", false, "", false},
        {"R(e, UIEVENT_MOUSEDOWN, 7, 1) R(e, UIEVENT_MOUSEDOWN, 8, 1)", true, "7 8", true},
        {"R(e, UIEVENT_MOUSEDOWN, 7, 2)", true, "", false},
        {"R(e, UIEVENT_MOUSEDOWN, 7, 2)", false, "7", true},
        {"R(e, UIEVENT_MOUSEDOWN, 7, 3)", true, "7", true},
        {"R(e, UIEVENT_MOUSEDOWN, 7, 3)", false, "7", true},
        {"R(e, UIEVENT_MOUSEDOWN, 7, 5)", true, "7", false},
        {"R(e, UIEVENT_MOUSEUP, 7, 3)", true, "", false},
        {"R(e, UIEVENT_MOUSEDOWN, 16777217, 3)", true, "16777216", true},
        {"R(nil, UIEVENT_MOUSEDOWN, 7, 3)", true, "", false},
    };
    for (const auto& c : cases)
    {
        // R only shortens the rows. ConsumeMouseDown is called on the element itself, with no
        // screen or cursor involved, and a listener for UIEVENT_MOUSEUP must stay silent.
        MustRun(std::string("UIEventAgent.Heard = {} e = UIElement:new() e:SetEnable(") +
                (c.Enabled ? "true" : "false") + ") R = function(...) UIEventLuaAgent:Register(...) end " + c.Register +
                " consumed = e:ConsumeMouseDown() heard = table.concat(UIEventAgent.Heard, ' ') e:Release()");
        EXPECT_EQ(String("heard"), c.Heard) << c.Register << " enabled " << c.Enabled;
        EXPECT_EQ(Bool("consumed"), c.Consumed) << c.Register << " enabled " << c.Enabled;
    }
}

// The package's constants, all 99 with their values, and no other name of
// their families; the classes' Lua bases; the helper functions after it.
TEST_F(UITextToolsBindingsTest, ConstantsAndClassBases)
{
    const struct
    {
        const char* Name;
        double Value;
    } constants[] = {
        {"UIFLAG_TRANSPARENT", 1},
        {"UIFLAG_HIDDEN", 2},
        {"UIFLAG_CLEARZATSTART", 4},
        {"UIFLAG_FOLLOWMOUSE", 8},
        {"UIFLAG_FOCUSABLEWITHMOUSE", 16},
        {"UIFLAG_PIXELPERFECTFONT", 96},
        {"UIFLAG_NOSPECIALTAGSUBSTITUTION", 256},
        {"UIFLAG_HIERARCHICALANCHOR", 512},
        {"UIFLAG_DRAWPENDINGUIELEMENTS", 2048},
        {"UIFLAG_DRAWDEBUGBOX", 4096},
        {"UIFLAG_PERSISTENTTAP", 8192},
        {"UIFLAG_TEXTTAG", 16384},
        {"UIFLAG_APPENDSPACETOCOMPUTETEXTLENGTH", 32768},
        {"UIFLAG_FADEATPARENTBORDERUPDOWN", 65536},
        {"UIFLAG_FADEATPARENTBORDERLEFTRIGHT", 131072},
        {"UIFLAG_FREEZEALIGNMENTOFFSET", 262144},
        {"UIFLAG_DEPTHTEST", 524288},
        {"UIFLAG_DRAWPENDINGUIELEMENTSBEFORE", 2097152},
        {"UIFLAG_FADECHILDREN", 4194304},
        {"UIFLAG_DISABLEFADE", 8388608},
        {"UIFLAG_DRAWZEROALPHA", 268435456},
        {"UIFLAG_BLOCKFOCUS", 536870912},
        {"UIFLAG_AUTOLAYOUT", 1073741824},
        {"UIWINDOWALIGNMENT_NONE", 0},
        {"UIWINDOWALIGNMENT_LEFT", 1},
        {"UIWINDOWALIGNMENT_RIGHT", 2},
        {"UIWINDOWALIGNMENT_TOP", 3},
        {"UIWINDOWALIGNMENT_BOTTOM", 4},
        {"UIWINDOWALIGNMENT_LEFTTOP", 5},
        {"UIWINDOWALIGNMENT_LEFTBOTTOM", 6},
        {"UIWINDOWALIGNMENT_RIGHTTOP", 7},
        {"UIWINDOWALIGNMENT_RIGHTBOTTOM", 8},
        {"UICOLOR_STATIC", 0},
        {"UICOLOR_MULTIPLYBYPARENTALPHA", 1},
        {"UICOLOR_MULTIPLYBYPARENTCOLOR", 2},
        {"UIENTITYTRACKING_STAYONSCREEN", 1},
        {"UIENTITYTRACKING_BORDERONLY", 2},
        {"UIENTITYTRACKING_ROTATETOWARDSTARGET", 4},
        {"UIENTITYTRACKING_PERSPECTIVESCALE", 8},
        {"UIENTITYTRACKING_HEALTHBARMODE", 16},
        {"UIENTITYTRACKING_SURVIVEENTITYDEATH", 32},
        {"UIENTITYTRACKING_HIDEWITHENTITY", 64},
        {"UIENTITYTRACKING_RELATIVETOPARENT", 128},
        {"UIENTITYTRACKING_ANCHORINCENTER", 256},
        {"UIACTIONFLAG_LINEAR", 0},
        {"UIACTIONFLAG_HALFSINE", 1},
        {"UIACTIONFLAG_INVHALFSINE", 2},
        {"UIACTIONFLAG_SINE", 3},
        {"UIACTIONFLAG_HALFSINESLOW", 4},
        {"UIACTIONFLAG_REPEAT", 8},
        {"UIACTIONFLAG_GAMEPLAYTIME", 16},
        {"UIACTIONFLAG_SYSTEMTIME", 32},
        {"UIACTIONFLAG_REMOVEOTHERACTIONS", 64},
        {"UIACTIONFLAG_DONOTWAIT", 128},
        {"UIACTIONFLAG_RESETIFNOPRESET", 256},
        {"BLEND_NONE", 0},
        {"BLEND_ALPHA", 1},
        {"BLEND_ADD", 2},
        {"BLEND_ADDALPHA", 3},
        {"BLEND_INVALPHA", 4},
        {"TEXTALIGNMENT_LEFT", 0},
        {"TEXTALIGNMENT_RIGHT", 1},
        {"TEXTALIGNMENT_CENTER", 2},
        {"UITEXTCONVERSION_NONE", 0},
        {"UITEXTCONVERSION_UPPERCASE", 1},
        {"UIWINDOWASPECTSCALING_NONE", 0},
        {"UIWINDOWASPECTSCALING_HORIZONTAL", 1},
        {"UIWINDOWASPECTSCALING_VERTICAL", 2},
        {"UIWINDOWASPECTSCALING_BOTH", 3},
        {"UIEVENT_ACTION", 0},
        {"UIEVENT_KEY", 1},
        {"UIEVENT_MOUSEDOWN", 2},
        {"UIEVENT_MOUSEUP", 3},
        {"UIEVENT_CLICK", 4},
        {"UIEVENT_DOUBLECLICK", 5},
        {"UIEVENT_MOUSEOVERBEGIN", 6},
        {"UIEVENT_MOUSEOVEREND", 7},
        {"UIEVENT_DRAGBEGIN", 9},
        {"UIEVENT_DRAGEND", 10},
        {"UIEVENT_ONSHOW", 11},
        {"UIEVENT_ONHIDE", 12},
        {"UIEVENT_ONDISABLE", 13},
        {"UIEVENT_ONENABLE", 14},
        {"UIEVENT_ONPRESS", 15},
        {"UIEVENT_ONUNPRESS", 16},
        {"UIEVENT_ONHIGHLIGHT", 17},
        {"UIEVENT_ONUNHIGHLIGHT", 18},
        {"UIEVENT_ONSELECT", 19},
        {"UIEVENT_ONUNSELECT", 20},
        {"UIEVENT_ONSELECTIONCHANGED", 21},
        {"UIEVENT_ONFOCUS", 22},
        {"UIEVENT_ONUNFOCUS", 23},
        {"UIEVENTFLAG_ONENABLE", 1},
        {"UIEVENTFLAG_ONDISABLE", 2},
        {"UIEVENTFLAG_ONALL", 3},
        {"UIEVENTFLAG_NOCONSUME", 4},
        {"PICTUREATLAS_POSITION3", 0},
        {"PICTUREATLAS_MAPPING2", 1},
        {"PICTUREATLAS_COLOR4", 2}

    };
    ASSERT_EQ(sizeof(constants) / sizeof(constants[0]), 99u);
    std::string expected;
    for (const auto& c : constants)
    {
        EXPECT_EQ(Type(c.Name), "number") << c.Name;
        EXPECT_EQ(Number(c.Name), c.Value) << c.Name;
        expected += std::string(c.Name) + " ";
    }
    // Every global of the families, sorted as the table above is not: compare as sets.
    MustRun("local prefixes = { 'UIFLAG_', 'UIWINDOWALIGNMENT_', 'UICOLOR_', 'UIENTITYTRACKING_', 'UIACTIONFLAG_', "
            "'BLEND_', 'TEXTALIGNMENT_', 'UITEXTCONVERSION_', 'UIWINDOWASPECTSCALING_', 'UIEVENT_', 'UIEVENTFLAG_', "
            "'PICTUREATLAS_' } found = {} eight = {} "
            "for name, value in pairs(_G) do for _, p in ipairs(prefixes) do "
            "if type(name) == 'string' and name:sub(1, #p) == p then found[name] = true "
            "if p == 'UIEVENT_' and value == 8 then table.insert(eight, name) end end end end "
            "count = 0 for _ in pairs(found) do count = count + 1 end eights = table.concat(eight, ' ')");
    // The event numbers jump from 7 to 9, and this makes sure that no UIEVENT_ global has 8.
    // UIEVENTFLAG_ names do not fall under that prefix, since an F follows UIEVENT there and not
    // an underscore.
    EXPECT_EQ(String("eights"), "");
    // found is still set from the chunk before. No listed name missing and 99 names found together
    // mean that the two sets are equal, so an extra constant fails the count.
    MustRun("missing = '' for name in string.gmatch('" + expected + "', '%S+') do "
            "if not found[name] then missing = missing .. name .. ' ' end end");
    EXPECT_EQ(String("missing"), "");
    EXPECT_EQ(Number("count"), 99.0);

    const struct
    {
        const char* Class;
        const char* Base;  // "" for none
    } bases[] = {
        {"StringReplacementContainer", ""}, {"UIProperties", ""}, {"UIElement", ""}, {"LuaUIPointer", ""},
        {"UIEventLuaAgent", ""}, {"UIPicture", "UIElement"}, {"UIList", "UIElement"},
        {"UIPictureAtlas", "UIPicture"}, {"UIBlur", "UIElement"}, {"UIVideo", "UIElement"},
        {"UITextBase", "UIElement"}, {"UIText", "UITextBase"}, {"UITextBox", "UITextBase"},
        {"UIUniTextInput", "UIText"}, {"UITemplateView", "UIElement"}, {"UIRoundedRect", "UIElement"},
        {"UIScreen", "UIElement"}, {"UIScreenWithPanels", "UIScreen"}, {"GameStringPartitioner", ""},
        {"UICreditsHelper", ""}, {"UIButton", "UIPicture"}, {"UIScrollPane", "UIElement"},
    };
    // The base is found backwards: tolua++ keeps metatables in the registry by class name, so the
    // script searches for the name whose table is the metatable of the class's own. Const variants
    // and the common root are passed over, which leaves an empty string for a class without a
    // base.
    for (const auto& b : bases)
    {
        // tolua++ chains a class's metatable to its base's (a class without
        // one to its common root).
        MustRun(std::string("local r = debug.getregistry() local mt = r['") + b.Class + "'] "
                "base = '' registered = mt ~= nil if mt then for name, t in pairs(r) do "
                "if type(name) == 'string' and t == getmetatable(mt) and not name:find('^const ') and name ~= 'tolua_commonclass' then base = name end end end");
        EXPECT_TRUE(Bool("registered")) << b.Class;
        EXPECT_EQ(String("base"), b.Base) << b.Class;
    }
    EXPECT_EQ(Type("uitext_printtable"), "function");
    EXPECT_EQ(Type("uielement_getprefab"), "function");
}

// Timed actions from scripts: their targets, durations and flags, with the
// element's default action flags ORed in everywhere but Delete.
TEST_F(UITextToolsBindingsTest, ActionRowsAndTheDefaultFlags)
{
    // GAMEPLAYTIME is 16 and SINE is 3, so Scale3 must carry 19, while Delete with SINE carries 3
    // alone. A single angle goes to z, a single scale to x, y and z.
    const struct
    {
        const char* Call;
        float Duration;
        Vector Target;  // w = -1: no target to compare
        uint32_t Flags;
    } cases[] = {
        {"e:Rotate(1, 90)", 1.0f, Vector(0, 0, 90, 0), UIACTIONFLAG_GAMEPLAYTIME},
        {"e:Rotate(1, Vector:Instance(10, 20, 30, 0))", 1.0f, Vector(10, 20, 30, 0), UIACTIONFLAG_GAMEPLAYTIME},
        {"e:Scale(0.5, 2)", 0.5f, Vector(2, 2, 2, 1), UIACTIONFLAG_GAMEPLAYTIME},
        {"e:Scale3(0.5, 1, 2, 3, UIACTIONFLAG_SINE)", 0.5f, Vector(1, 2, 3, 1),
         UIACTIONFLAG_GAMEPLAYTIME | UIACTIONFLAG_SINE},
        {"e:Wait(2)", 2.0f, Vector(0, 0, 0, -1), UIACTIONFLAG_GAMEPLAYTIME},
        {"e:Delete(UIACTIONFLAG_SINE)", 0.0f, Vector(0, 0, 0, -1), UIACTIONFLAG_SINE},
        {"e:Delete()", 0.0f, Vector(0, 0, 0, -1), 0},
    };
    for (const auto& c : cases)
    {
        // The default flags are set before the action starts, so that they can be merged into it.
        // The calls name no channel, and the action is expected on 0.
        MustRun(std::string("e = UIElement:new() e:SetDefaultActionFlags(UIACTIONFLAG_GAMEPLAYTIME) ") + c.Call);
        const UIElement* e = Global<UIElement>("e");
        ASSERT_NE(e, nullptr);
        const UIAction* action = e->GetFirstRenderAction(0);
        ASSERT_NE(action, nullptr) << c.Call;
        EXPECT_EQ(action->Flags, c.Flags) << c.Call;
        if (c.Duration > 0.0f)
            EXPECT_FLOAT_EQ(action->Duration, c.Duration) << c.Call;
        // The cast holds only for actions with a vector target; Wait and Delete are marked with w
        // = -1 and must not get here.
        if (c.Target.w >= 0.0f)
            EXPECT_EQ(static_cast<const UIActionVector*>(action)->Target, c.Target) << c.Call;
        MustRun("e:Release()");
    }
}

TEST_F(UITextToolsBindingsTest, ElementAtWithNoCandidate)
{
    // GetElementAt returns the id, the flag that was passed in as second argument, and the depth.
    // Both flag values are tried, because a single one could not tell an untouched flag from a
    // fixed result.
    MustRun("s = UIScreen:new() id, tap, depth = s:GetElementAt(Vector:Instance(0.5, 0.5, 0, 1), true, 7) "
            "id2, tap2, depth2 = s:GetElementAt(Vector:Instance(0.5, 0.5, 0, 1), false, 0) s:Release()");
    EXPECT_EQ(Number("id"), 0.0);
    EXPECT_TRUE(Bool("tap"));  // unchanged when nothing is hit
    EXPECT_FALSE(Bool("tap2"));
    // This is the largest single-precision value, which widens to a Lua number without loss, so
    // the comparison can be exact.
    EXPECT_EQ(Number("depth"), 3.4028234663852886e38);
    EXPECT_EQ(Number("depth2"), 3.4028234663852886e38);
}

// A script's own replacement values: Add takes a number (a numeric string
// counts, truncated toward zero) as an integer and anything else as text;
// Clear empties them.
TEST_F(UITextToolsBindingsTest, ReplacementValuesAddedByScripts)
{
    // The -2.7 tells truncation from rounding down: it has to give -2, where a floor would give
    // -3.
    MustRun("c = StringReplacementContainer:Instance() c:Add('A', 5) c:Add('B', '7') c:Add('C', 'seven') "
            "c:Add('D', -2.7)");
    const auto* c = Global<StringReplacementContainer>("c");
    ASSERT_NE(c, nullptr);
    const struct
    {
        const char* Name;
        const char* Text;
    } cases[] = {{"A", "5"}, {"B", "7"}, {"C", "seven"}, {"D", "-2"}};
    for (const auto& k : cases)
    {
        const StringReplacementEntry* entry = c->Find(NameString(k.Name));
        ASSERT_NE(entry, nullptr) << k.Name;
        EXPECT_STREQ(entry->Text, k.Text) << k.Name;
    }
    MustRun("c:Clear()");
    EXPECT_EQ(c->GetEntries().Size(), 0);
}

// Every element class builds through new_local and a call of its class
// table as through new (the same class); the element stays the engine's
// until released.
TEST_F(UITextToolsBindingsTest, ElementClassesAreCallable)
{
    const char* classes[] = {"UIElement", "UIScreen", "UIPicture", "UIPictureAtlas", "UIRoundedRect",
                             "UIBlur",    "UIVideo",  "UIButton",  "UIList",         "UIScrollPane"};
    for (const char* name : classes)
    {
        const std::string cls(name);
        MustRun("n = " + cls + ":new() a = " + cls + ":new_local() b = " + cls + "() tn = tolua.type(n) "
                "ta = tolua.type(a) tb = tolua.type(b) n:Release() a:Release() b:Release()");
        EXPECT_EQ(String("ta"), String("tn")) << cls;
        EXPECT_EQ(String("tb"), String("tn")) << cls;
        // Three calls that all gave nil would agree with each other, so the type must also be a
        // real one.
        EXPECT_NE(String("tn"), "nil") << cls;
    }
}

// A text made with a font and no size takes size 10.
TEST_F(UITextToolsBindingsTest, TextsTakeSizeTenByDefault)
{
    for (const char* cls : {"UIText", "UITextBox"})
    {
        // The first argument is the text, left nil here, and the font follows it; the size that
        // would come third is omitted.
        MustRun(std::string("t = ") + cls + ":new(nil, 'DejaVuSans')");
        const auto* text = Global<UITextBase>("t");
        ASSERT_NE(text, nullptr) << cls;
        EXPECT_EQ(text->GetFontSize(), 10u) << cls;
        MustRun("t:Release()");
    }
}
