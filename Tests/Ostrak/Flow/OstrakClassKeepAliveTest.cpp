// The keep-alive list: every listed class is registered with the class
// factory and creatable by name in the statically linked program (a plain
// record by its registered description), except the classes not built yet. The set below shrinks as they land: a listed class
// that becomes creatable fails the test until it leaves the set.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Flow/OstrakClassKeepAlive.h"

namespace
{
const std::set<std::string>& NotBuiltYet()
{
    static const std::set<std::string> names = {};
    return names;
}

TEST(OstrakClassKeepAliveTest, EveryListedClassIsCreatableByNameExceptThoseNotBuiltYet)
{
    std::set<std::string> seen;
    std::string missing, built;
    for (const char* const* name = gOstrakKeptClassNames; *name; ++name)
    {
        EXPECT_TRUE(seen.insert(*name).second) << *name << " is listed twice";
        RTTIPropertiesBase* object = ClassFactory::CreateObject(*name);
        bool made = object != nullptr;
        if (object)
        {
            EXPECT_EQ(object->GetPropertyManager()->ClassName, std::string(*name));
            delete object;
        }
        else if (const RTTIPropertyManager* record = RTTI::FindManager(*name))
            if (record->CreateFunction && record->DestroyFunction)
            {
                record->DestroyFunction(record->CreateFunction());
                made = true;
            }
        const bool notBuilt = NotBuiltYet().count(*name) != 0;
        if (!made && !notBuilt)
            missing += std::string(*name) + " ";
        if (made && notBuilt)
            built += std::string(*name) + " ";
    }
    EXPECT_EQ(missing, "") << "listed classes the class factory cannot create";
    EXPECT_EQ(built, "") << "built now: take them out of the not-built-yet set";
    for (const std::string& name : NotBuiltYet())
        EXPECT_EQ(seen.count(name), 1u) << name << " is not on the list";
}
}  // namespace
