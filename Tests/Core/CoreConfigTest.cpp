/*
 * Checks the settings that CoreConfig exposes through reflection: the property manager found by
 * class name, and an object made by the class factory whose properties are set from text and
 * serialised to bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/ClassFactory.h"
#include "Core/CoreConfig.h"
#include "Core/RTTIPropertyKinds.h"

TEST(CoreConfig, ReflectedSettings)
{
    const RTTIPropertyManager* manager = RTTI::FindManager("CoreConfig");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, CoreConfig::BuildPropertyManager());
    EXPECT_EQ(manager->Parent, nullptr);
    ASSERT_EQ(manager->GetPropertyCount(), 3);
    const struct
    {
        const char* Name;
        uint32_t Kind;
        uint32_t Flags;
    } expected[] = {{"Connect to external console", PROPERTY_BOOL, 0},
                    {"Break on assert", PROPERTY_BOOL, 0},
                    {"Log frame info", PROPERTY_UNSIGNED_CHAR, 128}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(manager->GetProperty(i)->GetName(), expected[i].Name);
        EXPECT_EQ(manager->GetProperty(i)->GetType(), expected[i].Kind);
        EXPECT_EQ(manager->GetProperty(i)->GetFlags(), expected[i].Flags);
    }
    // The extra data of the third property is an array of names indexed by value, so names[2]
    // labels the value 2 that is set below.
    const char* const* names = static_cast<const char* const*>(manager->GetProperty(2)->GetExtraData());
    EXPECT_STREQ(names[2], "Only when changed");

    RTTIPropertiesBase* created = ClassFactory::CreateObject("CoreConfig");
    ASSERT_NE(created, nullptr);
    CoreConfig* config = dynamic_cast<CoreConfig*>(created);
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->IsStandaloneBuild());
    // The name differs in case from the registered "Log frame info", so the lookup must ignore
    // case.
    EXPECT_TRUE(config->SetPropertyFromString("log frame info", "2"));
    EXPECT_TRUE(config->SetPropertyFromString("Break on assert", "1"));
    EXPECT_EQ(config->LogFrameInfo, 2);
    // The call with a null buffer returns the size needed and the second call fills it. The bytes
    // follow property order: 0 untouched, then the 1 and the 2 set above.
    std::vector<char> bytes(config->SolidSerialize(nullptr, 0));
    config->SolidSerialize(bytes.data(), 0);
    EXPECT_EQ(bytes, (std::vector<char>{0, 1, 2}));
    delete created;
}
