// The fake-shadow record of a mesh: defaults, its properties in data order and
// their text forms, and data that leaves the switch out.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Graphics/MeshFakeShadowDefinition.h"

namespace
{
TEST(MeshFakeShadowDefinitionTest, DefaultsAndPropertyOrder)
{
    const MeshFakeShadowDefinition d;
    EXPECT_FALSE(d.Enabled);
    EXPECT_EQ(d.BodyMapping, Vector(0, 0, 0, 0));
    EXPECT_EQ(d.BodyScaleOffset, Vector(1, 1, 0, 0));
    EXPECT_FLOAT_EQ(d.BodyPivotY, 2.0f);
    EXPECT_FLOAT_EQ(d.BodyMaxShadowOffset, 10.0f);
    EXPECT_EQ(d.HeadAScaleOffset, Vector(1, 1, 0, 0));
    EXPECT_EQ(d.HeadBScaleOffset, Vector(1, 1, 0, 0));
    EXPECT_FLOAT_EQ(d.HeadAMaxShadowOffset, 10.0f);
    EXPECT_FLOAT_EQ(d.HeadBMaxShadowOffset, 10.0f);
    EXPECT_EQ(d.WorkIndices[0], -1);
    EXPECT_EQ(d.WorkIndices[1], -1);

    // The text lookups further down go by these exact names, and the loop pins their order, so
    // renaming or moving a property breaks this test.
    const RTTIPropertyManager* m = MeshFakeShadowDefinition::BuildPropertyManager();
    const char* const order[] = {"Enabled",           "Body mapping",       "Body scale offset",
                                 "Body pivot Y",      "Body max shadow offset", "HeadA mapping",
                                 "HeadA scale offset", "HeadA max shadow offset", "HeadB mapping",
                                 "HeadB scale offset", "HeadB max shadow offset"};
    // Stops the test on another count, since the loop calls GetName on each of the 11 properties.
    ASSERT_EQ(m->GetPropertyCount(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_STREQ(m->GetProperty(i)->GetName(), order[i]);
    EXPECT_STREQ(m->GetPropertyValueAsText(&d, "Body scale offset"), "1.000000 1.000000 0.000000 0.000000");
    EXPECT_STREQ(m->GetPropertyValueAsText(&d, "Body pivot Y"), "2.000000");
}

// Searches the whole tree, because the test does not depend on how deep the Prop elements are
// nested. Every element with a matching name is removed, not just the first.
void RemoveProp(TiXmlElement* element, const char* name)
{
    for (TiXmlElement* child = element->FirstChildElement(); child;)
    {
        // Fetched first because RemoveChild deletes the child, after which its sibling link cannot
        // be read.
        TiXmlElement* next = child->NextSiblingElement();
        // Attribute returns null for an element without a Name, so that is tested before strcmp
        // sees it.
        if (std::strcmp(child->Value(), "Prop") == 0 && child->Attribute("Name") &&
            std::strcmp(child->Attribute("Name"), name) == 0)
            element->RemoveChild(child);
        else
            RemoveProp(child, name);
        child = next;
    }
}

TEST(MeshFakeShadowDefinitionTest, DataWithoutTheSwitchKeepsTheShadowOff)
{
    const RTTIPropertyManager* m = MeshFakeShadowDefinition::BuildPropertyManager();
    // Each value set here differs from its default, so a property that was not read back would
    // show. Enabled is written as true and then cut out, so a false after reading is the untouched
    // default.
    MeshFakeShadowDefinition written;
    written.Enabled = true;
    written.BodyPivotY = 3.5f;
    written.HeadBMapping = Vector(0.5f, 0.25f, 0.125f, 1.0f);
    TiXmlElement root("Root");
    m->WritePropertiesToXML(&written, &root, 0);
    RemoveProp(&root, "Enabled");

    MeshFakeShadowDefinition read;
    m->ReadPropertiesFromXML(&read, &root, 0);
    EXPECT_FALSE(read.Enabled);
    EXPECT_FLOAT_EQ(read.BodyPivotY, 3.5f);
    EXPECT_EQ(read.HeadBMapping, Vector(0.5f, 0.25f, 0.125f, 1.0f));
    // The switch is still an ordinary property: setting it from text turns the shadow on.
    EXPECT_TRUE(m->SetPropertyFromText(&read, "Enabled", "1"));
    EXPECT_TRUE(read.Enabled);
}
}  // namespace
