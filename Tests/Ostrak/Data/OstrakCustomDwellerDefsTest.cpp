// Custom dweller definitions and the content configuration: a pattern made
// in code carries its default component configurations (the personality
// tagged "Dweller" first), one read from data holds exactly the stored list;
// the charity graffiti add each texture name once to a resource list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Components/OstrakPersonalityComponent.h"
#include "Ostrak/Data/OstrakCustomDwellerDefs.h"
#include "Ostrak/Data/OstrakDLCConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

namespace
{
template <class Record>
std::string Write(const Record& record)
{
    const RTTIPropertyManager* manager = Record::GetPropertyManager();
    std::string bytes(manager->WriteBinary(nullptr, &record, 0), '\0');
    manager->WriteBinary(bytes.empty() ? nullptr : &bytes[0], &record, 0);
    return bytes;
}

template <class Record>
uint32_t Read(Record& record, const std::string& bytes)
{
    return Record::GetPropertyManager()->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &record, 0);
}

TEST(OstrakCustomDwellerDefsTest, PatternsMadeInCodeAndReadFromData)
{
    OstrakCustomDwellerPatternDef pattern;
    // Every default class this build registers, in the fixed order.
    int registered = 0;
    for (const char* className : OstrakCustomDwellerPatternDef::DefaultComponentClasses)
    {
        if (ClassFactory::FindClass(className) < 0)
            continue;
        ASSERT_LT(registered, pattern.Components.Size());
        EXPECT_STREQ(pattern.Components[registered]->GetPropertyManager()->ClassName, className);
        ++registered;
    }
    EXPECT_EQ(pattern.Components.Size(), registered);
    ASSERT_GE(registered, 1);
    auto* personality = dynamic_cast<OstrakPersonalityComponentConfig*>(pattern.Components[0]);
    ASSERT_NE(personality, nullptr);
    ASSERT_EQ(personality->GroupTags.Size(), 1);
    EXPECT_EQ(personality->GroupTags[0], NameString("Dweller"));

    // Written and read back: the same classes, the tag kept.
    pattern.ID = NameString("Pattern_Medic");
    const std::string bytes = Write(pattern);
    {
        OstrakCustomDwellerPatternDef copy;
        ASSERT_EQ(Read(copy, bytes), bytes.size());
        ASSERT_EQ(copy.Components.Size(), registered);
        EXPECT_EQ(copy.ID, NameString("Pattern_Medic"));
        auto* tagged = dynamic_cast<OstrakPersonalityComponentConfig*>(copy.Components[0]);
        ASSERT_NE(tagged, nullptr);
        ASSERT_EQ(tagged->GroupTags.Size(), 1);
        EXPECT_EQ(tagged->GroupTags[0], NameString("Dweller"));
    }

    // Stored with an empty list: no configurations, the defaults gone.
    const std::string empty = std::string("\1Bare\0\0", 7) + std::string(4, '\0');
    OstrakCustomDwellerPatternDef bare;
    ASSERT_EQ(Read(bare, empty), empty.size());
    EXPECT_EQ(bare.ID, NameString("Bare"));
    EXPECT_EQ(bare.Components.Size(), 0);

    // Templates and portraits fit any gender unless told; a portrait shows
    // the whole texture.
    OstrakCustomDwellerTemplateDef templ;
    OstrakCustomDwellerPortraitDef portrait;
    EXPECT_EQ(templ.Gender, uint32_t(OSTRAK_CUSTOM_DWELLER_ANY));
    EXPECT_EQ(portrait.Gender, uint32_t(OSTRAK_CUSTOM_DWELLER_ANY));
    EXPECT_EQ(portrait.EyesClosed.TextureTileData.z, 1.0f);
}

TEST(OstrakCustomDwellerDefsTest, GraffitiAddEachTextureOnce)
{
    OstrakDLCConfig config;
    config.HelvinGraffitiData.Resize(3);
    config.HelvinGraffitiData[0].BigTextureName = NameString("Graffiti/Big");
    config.HelvinGraffitiData[0].SmallTextureName = NameString("Graffiti/SmallA");
    config.HelvinGraffitiData[1].BigTextureName = NameString("Graffiti/Big");
    config.HelvinGraffitiData[1].SmallTextureName = NameString("Shared/Icon");
    config.HelvinGraffitiData[2].BigTextureName = NameString("Graffiti/Other");
    // The third has no small picture: the empty name enters once.
    DynArray<NameString> names;
    names.Add(NameString("Shared/Icon"));  // from another configuration
    config.CollectResourceNames(names);
    config.CollectResourceNames(names);
    const char* expected[] = {"Shared/Icon", "Graffiti/Big", "Graffiti/SmallA", "Graffiti/Other", nullptr};
    ASSERT_EQ(names.Size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        if (expected[i])
            EXPECT_EQ(names[i], NameString(expected[i]));
        else
            EXPECT_TRUE(names[i].IsEmpty());
    }
    config.Clear();
    EXPECT_EQ(config.HelvinGraffitiData.Size(), 0);
}
}  // namespace
