// The credits tokenizer over texts given directly (the string table is
// the localisation tests' business): tags, strings, lines and the syntax
// warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/UI/CreditsHelper.h"

namespace
{
// The tokens of a text as "<tag>" and "string", and what the console got.
std::vector<std::string> Tokens(const char16_t* text, std::string* log = nullptr, uint32_t* lines = nullptr)
{
    UICreditsHelper helper;
    testing::internal::CaptureStderr();
    helper.OpenText(text);
    std::vector<std::string> tokens;
    while (!helper.IsEof() && tokens.size() < 100)
    {
        if (helper.IsTag())
            tokens.push_back("<" + std::string(helper.GetTag()) + ">");
        else if (helper.IsString())
        {
            std::string narrow;
            for (const char16_t* c = helper.GetString(); *c; ++c)
                narrow += static_cast<char>(*c);
            tokens.push_back(narrow);
        }
        helper.SkipToken();
    }
    GameConsole::Flush();
    const std::string captured = testing::internal::GetCapturedStderr();
    if (log)
        *log = captured;
    if (lines)
        *lines = helper.GetLine();
    return tokens;
}
}  // namespace

TEST(CreditsHelperTest, TagsStringsAndLines)
{
    uint32_t lines = 0;
    EXPECT_EQ(Tokens(u"<TITLE>\n  Ada Stone  \n<ROLE>Lead<GAP>", nullptr, &lines),
              (std::vector<std::string>{"<TITLE>", "Ada Stone  ", "<ROLE>", "Lead", "<GAP>"}));
    EXPECT_EQ(lines, 2u);
    // Reading restores the text: a second pass over the same helper's
    // copy gives the same tokens.
    UICreditsHelper helper;
    helper.OpenText(u"<A>b");
    UICreditsHelper* moved = UICreditsHelper::Instance(&helper);
    EXPECT_TRUE(helper.IsEof());
    EXPECT_TRUE(moved->IsTag());
    moved->SkipToken();
    EXPECT_TRUE(moved->IsString());
    delete moved;
}

TEST(CreditsHelperTest, MalformedTextsWarnWithTheLineAndEnd)
{
    const struct
    {
        const char16_t* Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {u"ok\n<BROKEN\nTAG>", {"ok"}},
        {u"ok\n<a<b>", {"ok"}},
        {u"ok\n<open", {"ok"}},
        {u"ok\nstray > here", {"ok", "stray "}},  // the string ends at the stray '>'
    };
    for (const auto& c : cases)
    {
        std::string log;
        const std::vector<std::string> tokens = Tokens(c.Text, &log);
        EXPECT_EQ(tokens, c.Expected);
        EXPECT_NE(log.find("Credits syntax error. Line: 1"), std::string::npos) << log;
    }
}

TEST(CreditsHelperTest, LongTagsAreCutAndEmptyTextsEndAtOnce)
{
    std::u16string text = u"<";
    text.append(200, u'x');
    text += u">";
    const std::vector<std::string> tokens = Tokens(text.c_str());
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 127u + 2u);
    EXPECT_TRUE(Tokens(u"").empty());
    EXPECT_TRUE(Tokens(u" \n\t ").empty());
}
