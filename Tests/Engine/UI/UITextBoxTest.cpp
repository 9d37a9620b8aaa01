// Text boxes: the game side posts whole texts, the render side wraps them into
// lines at word ends or at any character, and the per-character reveal; the
// Lua function uitext_printtable. The render side is driven directly with a
// font parsed from the independent Python writer's file (A advances 9, B 8,
// C 7; line height 15).
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UITextBase.h"
#include "Tests/Support/TestFiles.h"
#include "Tests/Support/TestHelpers.h"

namespace
{
// Runs the Python writer once per process and keeps its output in a static string. After a failure
// the string stays empty, so the next call tries again and SetUp reports the missing font.
std::string BinFontBytes()
{
    static std::string bytes;
    if (bytes.empty())
    {
        const std::string dir = TestSupport::MakeTempDir("brenil_textbox_");
        TestSupport::RunCommand("mkdir -p '" + dir + "/common/Fonts'");
        // Starting at -1 makes a status that was not filled in count as a failure, so the file is
        // read back only after an explicit 0.
        int status = -1;
        TestSupport::RunTestScript("binfont_fixture.py", "write '" + dir + "/common/Fonts'", &status);
        if (status == 0)
            bytes = TestSupport::ReadFile(dir + "/common/Fonts/good.BinFont");
        // Reached on success and on failure alike; by now the font lives in the static string, so
        // the directory is no longer needed.
        TestSupport::RemoveTree(dir);
    }
    return bytes;
}

// A text box whose render side uses a parsed font directly.
class BoxWithFont : public UITextBox
{
public:
    explicit BoxWithFont(Font* font) { _Font = font; }
    // The font belongs to the fixture, not to the box. Clearing the pointer here means the base
    // destructor, which runs next, finds no font to act on.
    ~BoxWithFont() override { _Font = nullptr; }
    // Sets the flag without wrapping again, so call it before the size and the text are given.
    void SetCharacterWrap(bool on) { _CharWrap = on; }
    // Copies each wrapped line into its own string, so the result stays valid when the box wraps
    // again or is released.
    std::vector<std::u16string> Lines() const
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < GetRenderLineCount(); ++i)
            out.emplace_back(GetRenderLine(i));
        return out;
    }
};

// A single-block text whose render side uses a parsed font directly.
class TextWithFont : public UIText
{
public:
    explicit TextWithFont(Font* font) { _Font = font; }
    ~TextWithFont() override { _Font = nullptr; }
    // Writes the render-side scale and offset directly, so a test can check the extent without
    // posting a command.
    void SetRenderTextPlacement(const Vector& scale, const Vector& offset)
    {
        _TextScale = scale;
        _TextOffset = offset;
    }
};

// The smooth text actions posted on a channel: mode and text of each.
std::vector<std::pair<uint32_t, std::u16string>> SmoothActions(UIElement* element, uint32_t channel)
{
    // Walks the channel's list in its linked order and skips actions of other types. The texts are
    // copied, so the result may be read after the actions are removed.
    std::vector<std::pair<uint32_t, std::u16string>> out;
    for (const UIAction* a = element->GetFirstRenderAction(channel); a; a = a->Next)
        if (const auto* smooth = dynamic_cast<const UIActionTextSmooth*>(a))
            out.emplace_back(smooth->Mode, smooth->GetText());
    return out;
}

// Gives each test its own freshly parsed font. If an assertion in SetUp fails, gtest skips the
// test body, so bodies may rely on the font. Elements using it must be released within the body,
// before the fixture destroys it.
class UITextBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string bytes = BinFontBytes();
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(TestFont.ParseBinFont(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<uint32_t>(bytes.size())));
    }
    Font TestFont{"good"};
};
}  // namespace

TEST_F(UITextBoxTest, WordsStayWholeUnlessCharactersWrap)
{
    const std::u16string longWord(17, u'A');  // 153 units wide
    const std::u16string text = u"AB " + longWord + u" CC\nB";
    // The box is 100 wide. By words, the 153-unit word stays whole on its own line and sticks out,
    // and the spaces at the breaks are dropped. By characters, a tenth A would pass 100, so 9 A
    // stay beside "AB " and the other 8 (72) share the next line with " CC" (14). The newline
    // starts a new line in both modes.
    const struct
    {
        bool CharacterWrap;
        std::vector<std::u16string> Lines;
    } cases[] = {
        {false, {u"AB", longWord, u"CC", u"B"}},
        // 100 units hold "AB " and 9 A (98; the space has no glyph), then the rest.
        {true, {u"AB " + std::u16string(9, u'A'), std::u16string(8, u'A') + u" CC", u"B"}},
    };
    for (const auto& c : cases)
    {
        BoxWithFont* box = new BoxWithFont(&TestFont);
        box->SetCharacterWrap(c.CharacterWrap);
        box->RenderSetSize(Vector(100, 50, 0, 0));
        box->RenderSetText(text.c_str());
        EXPECT_EQ(box->Lines(), c.Lines) << c.CharacterWrap;
        box->Release();
    }
    // Widening the box wraps the text again.
    BoxWithFont* box = new BoxWithFont(&TestFont);
    // Here the text comes before the size, so the new size alone has to trigger the wrap. At 40
    // units AAA and BBB (27 + 24) do not fit together, nor do BBB and CCC (24 + 21), which leaves
    // one word a line.
    box->RenderSetText(u"AAA BBB CCC");
    box->RenderSetSize(Vector(40, 50, 0, 0));
    EXPECT_EQ(box->GetRenderLineCount(), 3);
    EXPECT_FLOAT_EQ(box->GetRenderLineWidth(1), 8 + 8 + 6);  // the last B by its image
    box->RenderSetSize(Vector(400, 50, 0, 0));
    EXPECT_EQ(box->GetRenderLineCount(), 1);
    // On one line both spaces count as characters: 3 + 1 + 3 + 1 + 3.
    EXPECT_EQ(box->GetRenderCharacterCount(), 11u);
    // The result indexes the raw string, tag included. The first A covers 0 to 9, the A at index 5
    // covers 9 to 18 and the A at index 6 covers 18 to 27, so 19 falls on index 6.
    EXPECT_EQ(box->RenderCharacterIndexAtWidth(u"A|#d|AAA", 19.0f), 6u);  // the tag counts nothing
    box->Release();
}

TEST_F(UITextBoxTest, InlineElementsTakeTheirWidthInTheText)
{
    BoxWithFont* box = new BoxWithFont(&TestFont);
    // Each call adds another child under the same tag, so a second call does not replace the first
    // icon: their widths add up, as the 20 + 12 below shows. Before the first call the tag has no
    // matching child and takes no width.
    const auto icon = [box](float width) {
        UIElement* e = new UIElement();
        e->SetTag("ICON");
        e->RaiseFlag(UIFLAG_TEXTTAG);
        e->SetSize(Vector(width, 10, 0, 0));
        box->AddChild(e);
    };
    // Each run ends on its image (A 7, B 6); "/" has no glyph; colour tags take nothing.
    EXPECT_FLOAT_EQ(box->RenderMeasureTagged(u"A|ICON|B", false).x, 7 + 6);
    icon(20);
    EXPECT_FLOAT_EQ(box->RenderMeasureTagged(u"A|ICON|B", false).x, 7 + 20 + 6);
    icon(12);
    EXPECT_FLOAT_EQ(box->RenderMeasureTagged(u"A|ICON||#color=FF0000|B", false).x, 7 + 20 + 12 + 6);
    box->Release();
}

// The cut shows on both sides: the game side's length and the text that arrived on the render side
// agree, at 3072 for a text and at the full 5000 for a box.
TEST_F(UITextBoxTest, BoxesPostWholeTextsAndTextsAreCut)
{
    const std::string long5000(5000, 'x');
    UIText* text = new UIText();
    text->SetText(long5000.c_str());
    EXPECT_EQ(text->GetTextLength(), 3072);
    EXPECT_EQ(std::u16string(text->GetRenderText()).size(), 3072u);
    UITextBox* box = new UITextBox(long5000.c_str());
    EXPECT_EQ(box->GetTextLength(), 5000);
    EXPECT_EQ(std::u16string(box->GetRenderText()).size(), 5000u);
    EXPECT_STREQ(box->GetLuaClassName(), "UITextBox");
    box->Clear();
    EXPECT_TRUE(box->RenderIsTextEmpty());
    text->Release();
    box->Release();
}

TEST_F(UITextBoxTest, TextExtentsFollowTheKindsMeasure)
{
    // A text: its measure in the font, scaled, plus the text offset.
    TextWithFont* text = new TextWithFont(&TestFont);
    text->RenderSetText(u"AB");
    const Vector measured = text->RenderMeasureTagged(u"AB", false);
    EXPECT_GT(measured.x, 0.0f);
    text->SetRenderTextPlacement(Vector(2, 2, 1, 1), Vector(3, 1, 0, 0));
    const Vector extent = text->GetTextExtent();
    // "AB" measures 15 (A's advance 9, B's image 6), so the extent is 15 * 2 + 3 = 33 wide and 15
    // * 2 + 1 = 31 high. The offset is added after scaling and is not scaled itself.
    EXPECT_FLOAT_EQ(extent.x, measured.x * 2 + 3);
    EXPECT_FLOAT_EQ(extent.y, 15 * 2 + 1);
    text->Release();

    // A box: one line keeps its measure; a text wider than the box takes
    // the box's width and the height of its lines.
    BoxWithFont* box = new BoxWithFont(&TestFont);
    box->RenderSetSize(Vector(400, 50, 0, 0));
    box->RenderSetText(u"AAA BBB CCC");
    const Vector line = box->RenderMeasureTagged(u"AAA BBB CCC", false);
    EXPECT_FLOAT_EQ(box->GetTextExtent().x, line.x);
    EXPECT_FLOAT_EQ(box->GetTextExtent().y, 15);
    box->RenderSetSize(Vector(40, 50, 0, 0));
    ASSERT_EQ(box->GetRenderLineCount(), 3);
    // The widest line is well below 40 (AAA is 9 + 9 + 7 = 25); once the text wraps, the box's
    // width is reported and not that of the longest line.
    EXPECT_FLOAT_EQ(box->GetTextExtent().x, 40);
    EXPECT_FLOAT_EQ(box->GetTextExtent().y, 15 * 3);
    EXPECT_FALSE(box->IsTextEmpty());
    box->Clear();
    EXPECT_TRUE(box->IsTextEmpty());
    box->Release();
}

// The replacements are global, so the saved copy must be put back for later tests. The checks in
// between are EXPECTs, which do not return early and so cannot skip the restore.
TEST_F(UITextBoxTest, AFontReplacementScalesTheBoxsLineSpacing)
{
    // The replacement for the language in use (English without a string
    // manager) scales the spacing the box draws its lines with.
    const DynArray<FontReplacement> saved = gProjectConfig.FontReplacements;
    FontReplacement replacement;
    replacement.Language = LANGUAGE_ENGLISH;
    replacement.Original = NameString("boxface");
    replacement.Replacement = NameString("boxface_wide");
    replacement.LineSpacingScale = 1.5f;
    gProjectConfig.FontReplacements.Add(replacement);
    UITextBox* box = new UITextBox();
    box->SetLineSpacing(2.0f);
    EXPECT_FLOAT_EQ(box->GetRenderLineSpacing(), 2.0f);
    // The spacing was set before the font, so choosing the font has to rescale a value already in
    // place: 2.0 * 1.5 = 3.0. The lower-case entry matches although the font is asked for as
    // "BoxFace".
    box->SetFont("BoxFace", 10, false, 0);
    EXPECT_FLOAT_EQ(box->GetRenderLineSpacing(), 3.0f);
    box->Release();
    gProjectConfig.FontReplacements = saved;
}

TEST_F(UITextBoxTest, AResizedParentWrapsItsTextAndTakesItsAlignment)
{
    UIElement* parent = new UIElement();
    TextWithFont* text = new TextWithFont(&TestFont);
    parent->AddChild(text);
    text->SetAlignment(TEXTALIGNMENT_CENTER, 2);
    text->RenderSetText(u"AB");
    // Read before the resize, since the parent's anchor is compared with the text's earlier
    // offset. Requiring both parts to be negative keeps the comparison from passing on two zeros.
    const Vector offset = text->GetRenderAlignmentOffset();
    ASSERT_LT(offset.x, 0.0f);
    ASSERT_LT(offset.y, 0.0f);
    text->ResizeParentToMySize();
    EXPECT_FLOAT_EQ(parent->GetRenderSize().x, text->GetRenderMeasuredSize().x);
    EXPECT_FLOAT_EQ(parent->GetRenderAnchor().x, offset.x);
    EXPECT_FLOAT_EQ(parent->GetRenderAnchor().y, offset.y);
    parent->Release();
}

TEST_F(UITextBoxTest, ALayoutGrowsItsTextBoxesToTheirLines)
{
    // A box 40 wide holds one word a line: three lines of 15.
    UILayout* layout = new UILayout();
    layout->SetSizeXY(200, 200);
    layout->SetOrientation(UILAYOUT_VERTICAL);
    layout->SetSpacing(0, 0, 5, 2);
    BoxWithFont* box = new BoxWithFont(&TestFont);
    // The box starts only 5 high, so the 45 checked below has to come from the layout growing it.
    box->RenderSetSize(Vector(40, 5, 0, 0));
    box->RenderSetText(u"AAA BBB CCC");
    ASSERT_EQ(box->GetRenderLineCount(), 3);
    layout->AddChild(box);
    UIElement* below = new UIElement();
    layout->AddChild(below);
    layout->RequestLayout();
    EXPECT_FLOAT_EQ(box->GetRenderSize().y, 45.0f);
    // The third spacing value (5) lies before the first child and the fourth (2) between the
    // children, which puts the second child at 52.
    EXPECT_FLOAT_EQ(below->GetRenderPosition().y, 5.0f + 45.0f + 2.0f);
    layout->Release();
}

TEST_F(UITextBoxTest, WideTextsClearTheKeyAndAreCutToTheirMaximum)
{
    const std::u16string long5000(5000, u'y');
    // The shown length is the smallest of the text's 5000, the given maximum and, for a plain
    // text, 3072. A maximum of 0 gives an empty text; it does not mean "no limit".
    const struct
    {
        bool Box;
        uint32_t Maximum;
        int Shown;
    } cases[] = {
        {false, 3, 3}, {false, 4000, 3072}, {false, 0, 0}, {true, 4000, 4000}, {true, 9000, 5000},
    };
    for (const auto& c : cases)
    {
        // The cast gives the conditional a common type, as pointers to the two classes do not
        // convert to each other.
        UITextBase* text = c.Box ? static_cast<UITextBase*>(new UITextBox()) : new UIText();
        text->SetTextRawWideN(long5000.c_str(), c.Maximum);
        EXPECT_EQ(text->GetTextLength(), c.Shown) << c.Box << " " << c.Maximum;
        EXPECT_EQ(std::u16string(text->GetRenderText()).size(), static_cast<size_t>(c.Shown));
        text->Release();
    }

    UIText* text = new UIText();
    text->SetLocalizedText("NO_SUCH_KEY_IN_TESTS");
    text->SetTextUnicharPtr(u"pointer");
    EXPECT_TRUE(text->GetLocalizationKey().IsEmpty());
    EXPECT_EQ(std::u16string(text->GetText()), u"pointer");
    // The key is set again so that the next setter has something to clear; otherwise the emptiness
    // check would pass on the work of the previous one.
    text->SetLocalizedText("NO_SUCH_KEY_IN_TESTS");
    text->SetTextFromWideString(LuaUnicodeString(u"object"));
    EXPECT_TRUE(text->GetLocalizationKey().IsEmpty());
    EXPECT_EQ(std::u16string(text->GetRenderText()), u"object");
    // A bound property's text goes the same way.
    EXPECT_TRUE(text->AcceptsText());
    text->ReceivePropertyText(u"bound");
    EXPECT_EQ(std::u16string(text->GetText()), u"bound");
    text->SetSubjectGender(1);
    text->SetReceiverGender(0);
    EXPECT_EQ(text->SubjectGender, 1u);
    EXPECT_EQ(text->ReceiverGender, 0u);
    text->Release();
}

TEST_F(UITextBoxTest, SmoothTextChangesFadeOutThenInTheNewText)
{
    UIText* text = new UIText();
    // A null text posts a single action with an empty text, where a real text posts a pair.
    text->SetTextSmooth(nullptr, 0, 1, 0.5f);
    EXPECT_EQ(SmoothActions(text, 1), (std::vector<std::pair<uint32_t, std::u16string>>{{0, u""}}));
    text->RemoveRenderActions(-1);
    // 8-bit characters widen unit by unit; the text is cut at 2047.
    const std::string latin = "\xE9t\xE9" + std::string(3000, 'z');
    text->SetTextSmooth(latin.c_str(), 0, 2, 0.5f);
    const auto actions = SmoothActions(text, 2);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].first, UIActionTextSmooth::MODE_FADEOUT);
    EXPECT_EQ(actions[1].first, UIActionTextSmooth::MODE_FADEIN);
    EXPECT_EQ(actions[1].second.size(), 2047u);
    EXPECT_EQ(actions[1].second.substr(0, 3), u"\u00E9t\u00E9");
    text->RemoveRenderActions(-1);
    // A localised smooth change keeps its key for later language changes.
    text->SetLocalizedTextSmooth("NO_SUCH_KEY_IN_TESTS", 0, 0, 0.5f);
    EXPECT_STREQ(text->GetLocalizationKey().GetTextSafe(), "NO_SUCH_KEY_IN_TESTS");
    EXPECT_EQ(SmoothActions(text, 0).size(), 2u);
    text->Release();
}

TEST_F(UITextBoxTest, PerCharacterRevealRampsOneCharacterAtATime)
{
    BoxWithFont* box = new BoxWithFont(&TestFont);
    box->RenderSetSize(Vector(400, 50, 0, 0));
    box->RenderSetText(u"ABCABCABCA");
    ASSERT_EQ(box->GetRenderCharacterCount(), 10u);
    UIActionBlendInTextPerChar reveal(0, 0, 1.0f, nullptr, -1.0f);
    // The action is driven by hand and not posted, so the test sets its owner itself. It lives on
    // the stack until after the box is released, so the owner must be cleared before that.
    reveal.Owner = box;
    reveal.Start();
    reveal.Apply(0.5f);
    std::vector<float> alpha;
    for (int i = 0; i < 10; ++i)
    {
        // A character's alpha is the start plus its index times the step, clamped to 0..1. A start
        // of 5.5 with a step of -1, for example, gives index 4 a 1.5 (shown as 1), index 5 a 0.5
        // and index 6 a -0.5 (shown as 0).
        const float a = box->GetRenderFadeStart() + static_cast<float>(i) * box->GetRenderFadeStep();
        alpha.push_back(a < 0 ? 0 : (a > 1 ? 1 : a));
    }
    EXPECT_EQ(alpha, (std::vector<float>{1, 1, 1, 1, 1, 0.5f, 0, 0, 0, 0}));
    reveal.Apply(1.0f);
    EXPECT_GE(box->GetRenderFadeStart() + 9 * box->GetRenderFadeStep(), 1.0f);
    reveal.Owner = nullptr;

    // The element's default action flags are not added to the reveal.
    UITextBox* posted = new UITextBox("ABC");
    posted->SetDefaultActionFlags(UIACTIONFLAG_GAMEPLAYTIME);
    posted->BlendInTextPerChar(UIACTIONFLAG_SYSTEMTIME, 1, nullptr, 2.0f, -1.0f);
    ASSERT_NE(posted->GetFirstRenderAction(1), nullptr);
    EXPECT_EQ(posted->GetFirstRenderAction(1)->Flags, static_cast<uint32_t>(UIACTIONFLAG_SYSTEMTIME));
    posted->Release();
    box->Release();
}

TEST_F(UITextBoxTest, ARevealsCursorSitsAtTheNextCharacterToAppear)
{
    // Two lines of a 30-unit box: "ABC" (24 wide), then "AB" on the second
    // line, 15 lower; the box stands at (100, 50) in its parent.
    BoxWithFont* box = new BoxWithFont(&TestFont);
    box->SetRenderPosition(Vector(100, 50, 0, 1));
    box->RenderSetSize(Vector(30, 50, 0, 0));
    box->RenderSetText(u"ABC AB");
    ASSERT_EQ(box->GetRenderLineCount(), 2);
    UIElement* cursor = new UIElement();
    UIActionBlendInTextPerChar reveal(0, 0, 1.0f, cursor, -1.0f);
    reveal.Owner = box;
    reveal.Start();
    const uint32_t count = box->GetRenderCharacterCount();
    // Five and not six: the space dropped at the line break is not counted, so it takes no share
    // of the reveal.
    ASSERT_EQ(count, 5u);
    // Positions are in the space of the box's parent. At 0.4 the next character is C, at 100 + 9 +
    // 8 = 117; at 0.6 it is the second line's A, back at 100 and 15 lower. At 1.0 nothing is left
    // to appear and the cursor rests behind the last B.
    const struct
    {
        float Progress, X, Y;
    } cases[] = {{0.0f, 100, 50}, {0.4f, 117, 50}, {0.6f, 100, 65}, {0.8f, 109, 65}, {1.0f, 117, 65}};
    for (const auto& c : cases)
    {
        reveal.Apply(c.Progress);
        EXPECT_FLOAT_EQ(cursor->GetRenderPosition().x, c.X) << c.Progress;
        EXPECT_FLOAT_EQ(cursor->GetRenderPosition().y, c.Y) << c.Progress;
    }
    reveal.Owner = nullptr;
    cursor->Release();
    box->Release();
}

TEST_F(UITextBoxTest, PrintTableFromLua)
{
    // Swallows what starting Lua prints. gtest allows one stderr capture at a time, so this one
    // must end before run() opens its own.
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    // Runs a chunk and returns whether it succeeded. The console is flushed before the capture
    // ends, so that output still pending counts towards this chunk.
    auto run = [](const std::string& chunk, std::string* log = nullptr) {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk.c_str());
        GameConsole::Flush();
        const std::string out = testing::internal::GetCapturedStderr();
        if (log)
            *log = out;
        return ok == 1;
    };
    ASSERT_TRUE(run("PrintBox = UITextBox:new()"));
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "PrintBox");
    // The script keeps its box in the global PrintBox; this pointer is borrowed and is valid until
    // the script calls Release at the end. The pop restores the Lua stack after the read.
    UITextBox* box = static_cast<UITextBox*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(box, nullptr);
    // Whole numbers print without decimals, others with six. 1e30 is whole but too large, so it is
    // held at the largest signed 64-bit value. A key list fixes the order, quotes the keys and
    // prints nil for a missing one; the tables without a list have one entry, since Lua does not
    // define the order of traversal.
    const struct
    {
        const char* Call;
        const char* Text;
    } cases[] = {
        {"uitext_printtable(PrintBox, {a=3})", "a = 3,\n"},
        {"uitext_printtable(PrintBox, {a=2.5})", "a = 2.500000,\n"},
        {"uitext_printtable(PrintBox, {a='abc'})", "a = \"abc\",\n"},
        {"uitext_printtable(PrintBox, {a=true, b=1e30}, {'b', 'a', 'c'})",
         "\"b\" = 9223372036854775807,\n\"a\" = true,\n\"c\" = nil,\n"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(run(c.Call)) << c.Call;
        const std::u16string shown(box->GetText());
        EXPECT_EQ(std::string(shown.begin(), shown.end()), c.Text) << c.Call;
    }
    // 5000 entries need far more room than 8191 characters, so this checks that the output is cut
    // there.
    ASSERT_TRUE(run("local t = {} for i = 1, 5000 do t[i] = i end uitext_printtable(PrintBox, t)"));
    EXPECT_EQ(box->GetTextLength(), 8191);
    // A wrong argument raises the binding's script error naming the function.
    std::string err;
    // The final true makes string.find search for plain text, so the dot is not a pattern. The
    // chunk runs before the message is streamed, so err already holds its output if the check
    // fails.
    EXPECT_TRUE(run("local ok, message = pcall(uitext_printtable, PrintBox, 5)\n"
                    "assert(not ok and string.find(message, \"error in function 'uitext_printtable'.\", 1, true),"
                    " tostring(message))",
                    &err))
        << err;
    // The smooth change takes the duration first; a script's wide string
    // goes to the wide setter, a plain string to the 8-bit one.
    ASSERT_TRUE(run("PrintBox:SetTextSmooth(0.5, 'fade', 0, 3)"));
    EXPECT_EQ(SmoothActions(box, 3).size(), 2u);
    ASSERT_TRUE(run("local s = LuaUnicodeString:new_local() s:AppendChar(0x416) PrintBox:SetText(s)"));
    EXPECT_EQ(std::u16string(box->GetText()), u"\u0416");
    ASSERT_TRUE(run("PrintBox:SetText('plain')"));
    EXPECT_EQ(std::u16string(box->GetText()), u"plain");
    // The script gives up its box before Lua is closed; the C++ pointer must not be used after
    // this.
    EXPECT_TRUE(run("PrintBox:Release() PrintBox = nil"));
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}
