/*
 * Checks the registry that maps class names to ids and creator functions. Registering a class adds
 * it to two lists, one in order of registration and one sorted by name, and lookup by name leads
 * to the creator. The registry is shared by the whole process and nothing here unregisters a
 * class, so the tests compare with sizes taken beforehand and use names of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/ClassFactory.h"
#include "Support/RTTITestClasses.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Starts at -2, which differs from real ids and from the -1 of a failed lookup.
int32_t gLastCreatedId = -2;

// Records the id it was called with, so a test can tell which registration was used. The caller
// must delete the object.
RTTIPropertiesBase* CreateProbe(int32_t classId)
{
    gLastCreatedId = classId;
    return new SampleChild();
}
}  // namespace

TEST(ClassFactory, RegistrationGivesIdsInOrder)
{
    const int before = ClassFactory::GetClassesInOrder().Size();
    // B is registered before A, so that id order and name order differ.
    const int32_t first = ClassFactory::RegisterClass("FactoryProbeB", "RTTIPropertiesBase", CreateProbe);
    const int32_t second = ClassFactory::RegisterClass("FactoryProbeA", "RTTIPropertiesBase", CreateProbe);
    EXPECT_EQ(first, before);
    EXPECT_EQ(second, before + 1);
    EXPECT_EQ(ClassFactory::GetClassId("FactoryProbeA"), second);
    EXPECT_EQ(ClassFactory::GetClassId("factoryprobea"), -1);
    // An id is also the index into the list kept in registration order.
    EXPECT_STREQ(ClassFactory::GetClassesInOrder()[first].BaseClassName, "RTTIPropertiesBase");

    // Sorted byte-wise: FactoryProbeA comes right before FactoryProbeB.
    const int32_t a = ClassFactory::FindClass("FactoryProbeA");
    // FindClass gives a position in the sorted list, not a class id; the two must not be mixed.
    ASSERT_GE(a, 0);
    EXPECT_STREQ(ClassFactory::GetClassesByName()[a + 1].ClassName, "FactoryProbeB");

    // The creator receives the class id.
    RTTIPropertiesBase* object = ClassFactory::CreateObject("FactoryProbeB");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(gLastCreatedId, first);
    delete object;
    EXPECT_EQ(ClassFactory::CreateObject("FactoryProbeC"), nullptr);
}

TEST(ClassFactory, DuplicateNamesAreReportedAndStillInserted)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"ind==0 || cmp((*entries)[ind-1])!=0"};
    const int byName = ClassFactory::GetClassesByName().Size();
    const int inOrder = ClassFactory::GetClassesInOrder().Size();
    const int32_t original = ClassFactory::RegisterClass("FactoryTwice", "RTTIPropertiesBase", CreateProbe);
    testing::internal::CaptureStderr();
    // The different base name is what tells the two entries apart below.
    const int32_t duplicate = ClassFactory::RegisterClass("FactoryTwice", "Other", CreateProbe);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ind==0 || cmp((*entries)[ind-1])!=0"), std::string::npos) << out;
    EXPECT_EQ(ClassFactory::GetClassesByName().Size(), byName + 2);
    EXPECT_EQ(ClassFactory::GetClassesInOrder().Size(), inOrder + 2);

    // Lookups find the first registration; the duplicate sorts after it.
    EXPECT_EQ(ClassFactory::GetClassId("FactoryTwice"), original);
    const int32_t found = ClassFactory::FindClass("FactoryTwice");
    EXPECT_STREQ(ClassFactory::GetClassesByName()[found].BaseClassName, "RTTIPropertiesBase");
    EXPECT_STREQ(ClassFactory::GetClassesByName()[found + 1].BaseClassName, "Other");
    delete ClassFactory::CreateObject("FactoryTwice");
    // Creation by name also goes to the first registration, as the recorded id shows.
    EXPECT_EQ(gLastCreatedId, original);
    EXPECT_NE(duplicate, original);
}

TEST(ClassFactory, ReflectedClassesAreCreatableByExactName)
{
    RTTIPropertiesBase* object = ClassFactory::CreateObject("SamplePolyA");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<SamplePolyA*>(object), nullptr);
    // The object's own property manager carries the same id that the name lookup gives.
    EXPECT_EQ(object->GetPropertyManager()->ClassFactoryId, ClassFactory::GetClassId("SamplePolyA"));
    delete object;
    // Names are case-sensitive; an unknown name or a null one yields null.
    EXPECT_EQ(ClassFactory::CreateObject("samplepolya"), nullptr);
    EXPECT_EQ(ClassFactory::CreateObject(nullptr), nullptr);
}
