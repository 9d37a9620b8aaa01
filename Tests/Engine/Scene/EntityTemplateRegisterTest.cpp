/*
 * Checks the register that gives an entity type number its parent type and the name of its
 * template class, and the resource manager's use of that class name to create templates. A family
 * of test types is registered during static initialization, before the tests run. The register is
 * one shared instance, so the tests read the same entries, and a refused registration must leave
 * them as they were. Refusals are seen through the assertion text on stderr.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// A family shaped like the engine's own (ambient sound under compound, beam
// under effect), in ids nothing else registers.
constexpr uint32_t BASE = 3000;
constexpr uint32_t COMPOUND = 3005;
constexpr uint32_t SFX = 3007;
constexpr uint32_t AMBIENT = 3017;
constexpr uint32_t BEAM = 3018;
// Has no entry in the register; it stands for a type that nobody declared.
constexpr uint32_t UNREGISTERED = 3300;

// Initializing this constant is what runs the registrations; its value is never read, hence
// maybe_unused. ENTITY_UNKNOWN as parent marks BASE as the top of the family, so AMBIENT leads to
// COMPOUND, then BASE, then nothing.
[[maybe_unused]] const bool Registered = [] {
    TemplateRegister& r = TemplateRegister::GetInstance();
    r.Register(BASE, ENTITY_UNKNOWN, "EntityTemplate");
    r.Register(COMPOUND, BASE, "EntityTemplate");
    r.Register(SFX, BASE, "EntityTemplate");
    r.Register(AMBIENT, COMPOUND, "EntityTemplate");
    r.Register(BEAM, SFX, "EntityTemplate");
    return true;
}();
}  // namespace

TEST(TemplateRegister, IsAFollowsParents)
{
    struct Case
    {
        uint32_t type;
        uint32_t base;
        bool expected;
    };
    // IsA compares the type itself and then each parent in turn. BEAM is no COMPOUND because its
    // way up is SFX, BASE, no parent. An unregistered type has no parents and so matches nothing
    // but itself, and a number as large as 70000 must simply answer false.
    const Case cases[] = {
        {AMBIENT, COMPOUND, true},
        {AMBIENT, BASE, true},
        {COMPOUND, AMBIENT, false},
        {BEAM, SFX, true},
        {BEAM, COMPOUND, false},
        {AMBIENT, AMBIENT, true},  // a type is a kind of itself
        {UNREGISTERED, BASE, false},
        {UNREGISTERED, UNREGISTERED, true},
        {ENTITY_MESH, ENTITY_NULL, true},
        {ENTITY_NULL, ENTITY_MESH, false},
        {ENTITY_UNKNOWN, ENTITY_NULL, false},
        {70000, ENTITY_NULL, false},
        {BASE, ENTITY_UNKNOWN, true},  // the walk ends at "no parent"
    };
    const TemplateRegister& r = TemplateRegister::GetInstance();
    for (const Case& c : cases)
        EXPECT_EQ(r.IsA(c.type, c.base), c.expected) << c.type << " is a " << c.base;
    EXPECT_STREQ(r.GetClassName(ENTITY_MESH), "MeshTemplate");
    EXPECT_STREQ(r.GetClassName(ENTITY_NULL), "EntityTemplate");
    // A type without an entry answers null, and so does the "no parent" value itself.
    EXPECT_EQ(r.GetClassName(UNREGISTERED), nullptr);
    EXPECT_EQ(r.GetClassName(ENTITY_UNKNOWN), nullptr);
    EXPECT_EQ(r.GetParentType(ENTITY_MESH), ENTITY_NULL);
}

TEST(TemplateRegister, RegisteringTwiceOrOutOfRangeIsReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"entityType<ENTITY_UNKNOWN && className", "entry.className==NULL"};
    testing::internal::CaptureStderr();
    // BASE already has a class name, so this call is refused and must change neither the class nor
    // the parent.
    TemplateRegister::GetInstance().Register(BASE, ENTITY_NULL, "MeshTemplate");
    // ENTITY_UNKNOWN is the first number outside the valid range, as types must be below it.
    TemplateRegister::GetInstance().Register(ENTITY_UNKNOWN, ENTITY_NULL, "MeshTemplate");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("entry.className==NULL"), std::string::npos);
    EXPECT_NE(err.find("entityType<ENTITY_UNKNOWN && className"), std::string::npos);
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(BASE), "EntityTemplate");
    EXPECT_EQ(TemplateRegister::GetInstance().GetParentType(BASE), ENTITY_UNKNOWN);
}

TEST(TemplateRegister, TemplateResourcesAreMadeByTheirTypesClass)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"className"};
    gResourceManager.Init(true);
    // The type passed as parameter selects the class through the register: ENTITY_MESH leads to
    // "MeshTemplate", and the object made is of that class.
    Resource* mesh = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "a/mesh", ENTITY_MESH, true, 0);
    ASSERT_NE(mesh, nullptr);
    // The cast relies on resources of the template class being EntityTemplate objects.
    EntityTemplate* meshTemplate = static_cast<EntityTemplate*>(mesh);
    EXPECT_STREQ(meshTemplate->GetClassName(), "MeshTemplate");
    EXPECT_TRUE(meshTemplate->IsMeshTemplate());
    EXPECT_EQ(mesh->GetParameter(), uint32_t(ENTITY_MESH));  // a mesh template is of its kind from the start
    EXPECT_EQ(mesh->GetResourceClass(), RESOURCECLASS_TEMPLATE);
    EXPECT_STREQ(mesh->GetName(), "a/mesh");

    Resource* plain = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "a/plain", ENTITY_NULL, true, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(static_cast<EntityTemplate*>(plain)->IsMeshTemplate());

    testing::internal::CaptureStderr();
    // With no class name for the type there is nothing to create: the call asserts, reports the
    // name and returns null.
    EXPECT_EQ(gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "a/nothing", UNREGISTERED, true, 0), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Resource of name a/nothing not created!"), std::string::npos);
    {
        // The manager's mutex is held while its table is read.
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        // Two entries, "a/mesh" and "a/plain", show that the failed request left none behind under
        // its name.
        EXPECT_EQ(gResourceManager.GetClassTable(RESOURCECLASS_TEMPLATE)->ResourcesByName.Size(), 2);
    }
    // Both resources are given back before the manager closes.
    mesh->Release();
    plain->Release();
    gResourceManager.Close();
}
