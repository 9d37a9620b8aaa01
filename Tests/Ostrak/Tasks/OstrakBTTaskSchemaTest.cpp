// The reflected schemas of the order, gamepad, sensor, go-to and chase task
// classes as tree data files see them, read back by an independent Python
// reader (ostrak_task_schemas.py) that holds the expected tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/TestFiles.h"

namespace
{
void PutU32(std::string& out, uint32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);  // the build targets are little-endian
    out.append(bytes, 4);
}
void PutText(std::string& out, const char* text)
{
    out += text ? text : "";
    out += '\0';
}

// One class as the reader expects it: its name, layout signature and binary
// form with the constructor's values, then every class level from the most
// derived up: name, version, each property's name, kind, flags, the version
// since which it exists and, for enumerations, the value names.
void DumpClass(std::string& out, const char* className)
{
    RTTIPropertiesBase* object = ClassFactory::CreateObject(className);
    ASSERT_NE(object, nullptr) << className;
    const RTTIPropertyManager* manager = object->GetPropertyManager();
    PutText(out, className);
    PutU32(out, manager->GetLayoutSignature(object));
    const uint32_t size = manager->WriteBinary(nullptr, object, 0);
    std::string binary(size, '\0');
    ASSERT_EQ(manager->WriteBinary(&binary[0], object, 0), size);
    PutU32(out, size);
    out += binary;

    uint32_t levels = 0;
    for (const RTTIPropertyManager* level = manager; level; level = level->GetParent())
        ++levels;
    PutU32(out, levels);
    for (const RTTIPropertyManager* level = manager; level; level = level->GetParent())
    {
        PutText(out, level->GetClassName());
        PutU32(out, level->ClassVersion);
        PutU32(out, uint32_t(level->GetPropertyCount()));
        for (int i = 0; i < level->GetPropertyCount(); ++i)
        {
            const RTTIProperty* property = level->GetProperty(i);
            PutText(out, property->GetName());
            PutU32(out, property->GetType());
            PutU32(out, property->GetFlags());
            PutU32(out, property->GetSinceVersion());
            const auto* names = (property->GetFlags() & PROP_HASVALUENAMES)
                                    ? static_cast<const char* const*>(property->GetExtraData())
                                    : nullptr;
            uint32_t count = 0;
            while (names && names[count])
                ++count;
            PutU32(out, count);
            for (uint32_t n = 0; n < count; ++n)
                PutText(out, names[n]);
        }
    }
    delete object;
}
}  // namespace

TEST(OstrakBTTaskSchemaTest, TheSixClassesReadBackAsTheTreeDataFilesExpect)
{
    const char* const classes[] = {"BTTaskOstrakEntityGoTo",
                                   "BTTaskOstrakEntityChaseTarget",
                                   "BTTaskOstrakDwellerIsForcedTargetPresentDecorator",
                                   "BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator",
                                   "BTTaskOstrakDwellerIsControlledWithGamepad",
                                   "BTTaskOstrakEntitySensorConditionDecorator"};
    std::string dump;
    PutU32(dump, sizeof(classes) / sizeof(classes[0]));
    for (const char* className : classes)
        ASSERT_NO_FATAL_FAILURE(DumpClass(dump, className));

    const std::string dir = TestSupport::MakeTempDir("taskschema");
    ASSERT_FALSE(dir.empty());
    TestSupport::WriteFile(dir + "/schemas.bin", dump);
    int status = -1;
    const std::string report = TestSupport::RunTestScript("ostrak_task_schemas.py", dir + "/schemas.bin", &status);
    TestSupport::RemoveTree(dir);
    EXPECT_EQ(status, 0) << report;
    for (const char* className : classes)
        EXPECT_NE(report.find(std::string("ok ") + className + "\n"), std::string::npos) << report;

    // The registration order of the task list: the factory ids grow along it.
    int32_t previous = -1;
    for (const char* className : classes)
    {
        const int32_t id = RTTI::FindManager(className)->ClassFactoryId;
        EXPECT_GT(id, previous) << className;
        previous = id;
    }
}
