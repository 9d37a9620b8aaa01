// Localised-text parameters: tag replacement and the shared, counted bodies
// that text elements hold.
#include <gtest/gtest.h>

#include <string>

#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UITextBase.h"

namespace
{
std::u16string Fill(const StringReplacementData* body, const char16_t* text)
{
    DynArray<char16_t> out;
    body->Substitute(out, text);
    return std::u16string(out.GetData() ? out.GetData() : u"", static_cast<size_t>(out.Size()));
}
}  // namespace

TEST(StringReplacementContainerTest, TagsAreFilledFromTheSharedValues)
{
    StringReplacementContainer values;
    EXPECT_EQ(values.GetBody(), nullptr);
    StringReplacementData* body = values.AcquireBody();
    const struct
    {
        const char16_t* Text;
        const char16_t* Filled;
    } cases[] = {
        {u"Day ^DAY^", u"Day "},  // no entry yet
        {u"Day ^DAY", u"Day "},   // a lone '^' drops the rest
        {u"^^x", u"x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fill(body, c.Text), std::u16string(c.Filled));
    values.AddInt(NameString("DAY"), 3);
    EXPECT_EQ(Fill(body, u"Day ^DAY^"), u"Day 3");
    values.AddWideText(NameString("DAY"), u"three");
    values.AddText(NameString("DAY"), "3");
    EXPECT_EQ(values.GetEntries().Size(), 1);
    EXPECT_EQ(Fill(body, u"Day ^DAY^"), u"Day 3");

    // Dropping the body: the holder keeps the old values, later adds go to a new one.
    values.Clear(true);
    EXPECT_EQ(values.GetBody(), nullptr);
    values.AddInt(NameString("DAY"), 4);
    EXPECT_EQ(Fill(body, u"Day ^DAY^"), u"Day 3");
    EXPECT_EQ(Fill(values.GetBody(), u"Day ^DAY^"), u"Day 4");
    // Clearing without dropping empties the body for every sharer.
    StringReplacementData* shared = values.AcquireBody();
    values.Clear();
    EXPECT_EQ(Fill(shared, u"Day ^DAY^"), u"Day ");
    EXPECT_EQ(shared->RefCount, 2);
    shared->Release();
    body->Release();
}

TEST(StringReplacementContainerTest, TextsShareTheDefaultValuesFromTheirCreation)
{
    StringReplacementData* before = gDefaultReplacementContainer.AcquireBody();
    const int32_t count = before->RefCount;
    UIText* text = new UIText();
    EXPECT_EQ(before->RefCount, count + 1);
    StringReplacementContainer own;
    text->SetReplacementContainer(&own);
    EXPECT_EQ(before->RefCount, count);
    ASSERT_NE(own.GetBody(), nullptr);
    EXPECT_EQ(own.GetBody()->RefCount, 2);
    text->Release();
    EXPECT_EQ(own.GetBody()->RefCount, 1);
    before->Release();
}
