#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "Core/NoCaseHashIndex.h"

namespace
{
struct Named
{
    std::string Name;
};
struct NameOfNamed
{
    static const char* Get(const Named* object) { return object->Name.c_str(); }
};
}  // namespace

// Texts of every length up to 40 (the word-wise tails of the hash and the
// comparison), found ignoring case and, with Exact, only byte for byte;
// changing any one byte, or the length, finds nothing.
TEST(NoCaseHashIndex, FindsEveryLengthAndPositionAsStrcasecmpWould)
{
    std::vector<Named> objects;
    for (int length = 1; length <= 40; ++length)
    {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(i % 3 == 0 ? 'A' + (i + length) % 26 : (i % 3 == 1 ? 'q' : '0' + i % 10));
        objects.push_back({text});
    }
    NoCaseHashIndex<Named, NameOfNamed> index;
    NoCaseHashIndex<Named, NameOfNamed, true> exact;
    for (Named& object : objects)
    {
        index.Add(&object);
        exact.Add(&object);
    }
    for (const Named& object : objects)
    {
        const std::string& text = object.Name;
        std::string swapped = text;
        for (char& c : swapped)
            c = static_cast<char>(isupper(static_cast<unsigned char>(c)) ? tolower(c) : toupper(c));
        EXPECT_EQ(index.Find(text.c_str()), &object) << text;
        EXPECT_EQ(index.Find(swapped.c_str()), &object) << swapped;
        EXPECT_EQ(index.Find(swapped.c_str(), swapped.size()), &object) << swapped;
        EXPECT_EQ(exact.Find(text.c_str()), &object) << text;
        EXPECT_EQ(exact.Find(swapped.c_str()), nullptr) << swapped;
        for (size_t at = 0; at < text.size(); ++at)
        {
            std::string changed = text;
            changed[at] = changed[at] == '#' ? '%' : '#';
            EXPECT_EQ(index.Find(changed.c_str()), nullptr) << changed;
            EXPECT_EQ(exact.Find(changed.c_str()), nullptr) << changed;
        }
        EXPECT_EQ(index.Find((text + "q").c_str()), nullptr);
        EXPECT_EQ(index.Find(text.substr(0, text.size() - 1).c_str()), nullptr);
    }
    // Bytes past ASCII letters are compared as they are, as strcasecmp does
    // in the C locale.
    Named accented{"Caf\xC3\xA9"};
    index.Add(&accented);
    EXPECT_EQ(index.Find("CAF\xC3\xA9"), &accented);
    EXPECT_EQ(index.Find("CAF\xC3\x89"), nullptr);
    EXPECT_EQ(strcasecmp("CAF\xC3\x89", accented.Name.c_str()) == 0, false);
}
