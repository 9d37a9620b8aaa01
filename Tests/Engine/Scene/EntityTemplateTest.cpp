/*
 * Covers the pieces that template loading rests on. TemplateBinaryReader hands out bytes of a
 * FileReader within a fixed budget and, inside that, within length-prefixed records; its tests
 * share a fixture whose file holds at each offset the value of that offset. The remaining tests
 * cover the defaults of EntityTemplate, its count of entity references, its stub slot, and
 * IsLoadedClientSide, which asks a Lua class and so needs gLua to be initialized first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// A file of bytes 0, 1, 2, ... opened through a mount.
class TemplateBinaryReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Mounts left by another test could otherwise answer the same paths.
        FileSystem::UnmountAll();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/brenil_tbr_XXXXXX";
        Dir = mkdtemp(pattern);
        FILE* f = std::fopen((Dir + "/data.bin").c_str(), "wb");
        // Byte n has the value n, so a value read also tells which offset it came from.
        for (int i = 0; i < 64; ++i)
            std::fputc(i, f);
        std::fclose(f);
        ASSERT_TRUE(FileSystem::MountDirectory("fixture", Dir.c_str()));
        ASSERT_TRUE(File.Open("fixture/data.bin", nullptr, nullptr, 0));
    }
    // The file is closed before its mount goes, and the directory is deleted last.
    void TearDown() override
    {
        File.Close();
        FileSystem::UnmountAll();
        std::system(("rm -rf '" + Dir + "'").c_str());
    }
    std::string Dir;
    FileReader File;
};
}  // namespace

TEST_F(TemplateBinaryReaderTest, ReadsNeverPassTheBudget)
{
    // The budget of 10 is well below the 64 bytes in the file, so a refusal here comes from the
    // budget and not from the end of the file.
    TemplateBinaryReader reader(File, 10);
    uint8_t bytes[16] = {};
    EXPECT_FALSE(reader.Read(bytes, 11));  // nothing is read
    EXPECT_EQ(reader.GetRemaining(), 10u);
    EXPECT_TRUE(reader.Read(bytes, 4));
    EXPECT_EQ(bytes[3], 3);
    // 4 bytes read and 6 skipped use up the 10 exactly, so even one more byte is refused.
    EXPECT_TRUE(reader.Skip(6));
    EXPECT_FALSE(reader.Read(bytes, 1));
    // Asking for more than the budget is merely refused; it does not put the reader in the failed
    // state.
    EXPECT_FALSE(reader.IsFailed());

    // A stream that holds less than the budget says fails the reader for good.
    FileReader other("fixture/data.bin", nullptr, nullptr, 0);
    TemplateBinaryReader lying(other, 1000);
    // 100 is within the claimed 1000, so the budget lets it through and the 64-byte file is what
    // runs out. From then on even a read of one byte is refused.
    EXPECT_FALSE(lying.Read(nullptr, 100));
    EXPECT_TRUE(lying.IsFailed());
    EXPECT_FALSE(lying.Read(bytes, 1));
}

TEST_F(TemplateBinaryReaderTest, RecordsConfineReadingAndSkipTheirRest)
{
    // Bytes 8..11 of the file read as the record length 0x0B0A0908: past the budget.
    TemplateBinaryReader reader(File, 64);
    EXPECT_TRUE(reader.Skip(8));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.BeginRecord());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("runs past the pack"), std::string::npos);
    EXPECT_TRUE(reader.IsFailed());
    // A failed reader has nothing left to give, and EndRecord may still be called after a
    // BeginRecord that returned false.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    reader.EndRecord();

    // A stream whose record lengths fit: [len 3][3 bytes][len 1][1 byte]
    FILE* f = std::fopen((Dir + "/pack.bin").c_str(), "wb");
    // Lengths are four bytes with the lowest first, so 3, 0, 0, 0 means 3.
    const uint8_t pack[] = {3, 0, 0, 0, 'a', 'b', 'c', 1, 0, 0, 0, 'd'};
    std::fwrite(pack, 1, sizeof(pack), f);
    std::fclose(f);
    FileReader packFile("fixture/pack.bin", nullptr, nullptr, 0);
    TemplateBinaryReader records(packFile, sizeof(pack));
    ASSERT_TRUE(records.BeginRecord());
    // Inside a record the size is that of the record, 3, and not the 12 bytes of the whole pack.
    EXPECT_EQ(records.GetSize(), 3u);
    char c = 0;
    EXPECT_TRUE(records.Read(&c, 1));
    EXPECT_EQ(c, 'a');
    EXPECT_FALSE(records.Read(nullptr, 3));  // only 2 left in the record
    records.EndRecord();                     // skips "bc"
    // This works only if EndRecord moved to the end of the first record, at offset 7; from offset
    // 5 the length would be read out of the letters.
    ASSERT_TRUE(records.BeginRecord());
    EXPECT_TRUE(records.Read(&c, 1));
    EXPECT_EQ(c, 'd');
    records.EndRecord();
    // 4 + 3 + 4 + 1 = 12 bytes, the whole budget.
    EXPECT_EQ(records.GetRemaining(), 0u);
}

TEST(EntityTemplate, DefaultsAndEntityReferences)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!Stub || !stub", "ReferenceCount>0"};
    EntityTemplate t;
    EXPECT_TRUE(t.GUID.IsZero());
    EXPECT_EQ(t.WireframeColor, HDRColor(0, 0, 0, 255, 1.0f));
    EXPECT_EQ(t.StaticBoundingBox, BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)));
    EXPECT_TRUE(t.VisibleInCombatView);
    EXPECT_FALSE(t.VisibleInTacticalView);
    EXPECT_EQ(t.GetResourceClass(), 4u);
    EXPECT_STREQ(t.GetClassName(), "EntityTemplate");
    EXPECT_STREQ(t.GetEntityClassName(), "Entity");
    // The caller owns the entity that CreateEntity returns and has to delete it.
    Entity* entity = t.CreateEntity();
    ASSERT_NE(entity, nullptr);
    delete entity;

    // The count goes 0, 1, 0, and one Release too many asserts and leaves it at 0 instead of -1.
    // The template lives on the stack and is used further down, so reaching zero must not delete
    // it.
    t.AddRef();
    EXPECT_EQ(t.GetEntityReferenceCount(), 1);
    t.Release();
    testing::internal::CaptureStderr();
    t.Release();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ReferenceCount>0"), std::string::npos);
    EXPECT_EQ(t.GetEntityReferenceCount(), 0);

    // A stub is set once and cleared, never replaced.
    EntityTemplateStub first, second;
    t.SetStub(&first);
    testing::internal::CaptureStderr();
    // A second stub is refused while one is set, and the first stays in place; passing null is the
    // way to clear the slot.
    t.SetStub(&second);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("!Stub || !stub"), std::string::npos);
    EXPECT_EQ(t.GetStub(), &first);
    t.SetStub(nullptr);
    EXPECT_EQ(t.GetStub(), nullptr);
}

TEST(EntityTemplate, IsLoadedClientSideAsksTheLuaClass)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ EntityTemplate.cpp"};
    // Capturing starts before Lua is initialized, so the output of the whole Lua session ends up
    // in err.
    testing::internal::CaptureStderr();
    gLua.Init();
    lua_State* L = gLua.GetState();
    ASSERT_NE(L, nullptr);
    // Stores a table in the Lua registry under this name and leaves it on the stack.
    luaL_newmetatable(L, "ClientSideTemplateTest");
    // The chunk returns a function, which lands on top of the table; lua_setfield takes it off and
    // stores it in the table at -2, and lua_pop then removes the table.
    ASSERT_EQ(luaL_dostring(L, "return function() return true end"), 0);
    lua_setfield(L, -2, "IsLoadedClientSide");
    lua_pop(L, 1);
    // The stack height before the lookups. Each of them, whether it finds the class or not, has to
    // leave the stack as it found it, or repeated calls would fill it up.
    const int top = lua_gettop(L);

    EntityTemplate t;
    RTTIOwnedText::Assign(t.LuaClass, "ClientSideTemplateTest");
    EXPECT_TRUE(t.IsLoadedClientSide());
    // A class name that Lua does not know gives false and no error to the caller.
    RTTIOwnedText::Assign(t.LuaClass, "NoSuchLuaClass");
    EXPECT_FALSE(t.IsLoadedClientSide());
    RTTIOwnedText::Free(t.LuaClass);
    EXPECT_FALSE(t.IsLoadedClientSide());  // the entity class "Entity" has none here
    EXPECT_EQ(lua_gettop(L), top);
    gLua.Close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos);
}
