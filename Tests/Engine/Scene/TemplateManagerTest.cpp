/*
 * Exercises gTemplateManager on real files: a Python script writes a catalogue, single templates
 * and packs from a JSON description, and the tests compare what the manager reads with what was
 * described. The fixture mounts two folders of a temporary directory. A test writes its files
 * first and calls Init afterwards, because Init reads the catalogue and builds the directory tree
 * and the GUID index from it. Lookups by path or GUID end at a stub, which leads to the template
 * registered with gResourceManager. Failures are recognised by messages caught from stderr, so
 * their wording is part of what is checked.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// GUIDs as stored, byte 0 first; the catalogue lists them in ascending order
// of the 128-bit value (byte 15 most significant).
const char* const GUID_LAMP = "01000000000000000000000000000010";
// Just bytes 0 and 15 are set. The chair has 0x02 in byte 0 and 0x20 in byte 15, so the order by
// value can be read off the last two digits: 10, 20, 30, 40, a0, b0, c0.
const char* const GUID_CHAIR = "02000000000000000000000000000020";
const char* const GUID_TABLE = "03000000000000000000000000000030";
const char* const GUID_DWELLER = "04000000000000000000000000000040";
// The three PACK GUIDs are kept out of the catalogues written here, so finding one of them proves
// that a pack brought it in.
const char* const GUID_PACK0 = "0a0000000000000000000000000000a0";
const char* const GUID_PACK1 = "0b0000000000000000000000000000b0";
const char* const GUID_PACK2 = "0c0000000000000000000000000000c0";

// Turns 32 hex digits into a GUID, digit pair i becoming Bytes[i]. The string has to supply 16
// bytes, because the loop reads that many whatever its length.
SimpleGUID Guid(const char* hex)
{
    SimpleGUID g;
    const std::vector<char> bytes = FromHex(hex);
    for (int i = 0; i < 16; ++i)
        g.Bytes[i] = static_cast<uint8_t>(bytes[i]);
    return g;
}

// Describes one catalogue record for the writer. Name and GUID go into the JSON unescaped, so they
// must not contain quotes or backslashes.
std::string Stub(const char* name, const char* guid, uint32_t type = 1)
{
    return std::string("{\"name\": \"") + name + "\", \"guid\": \"" + guid + "\", \"type\": " + std::to_string(type) +
           "}";
}

// The data set: Templates/{Lamp, Props/{Chair, Table}, Chars/Humans/Dweller}.
std::string CatalogueFile(const std::string& path, const std::string& extra = "")
{
    // The stubs are described once in a flat list, and the tree refers to them by GUID. The text
    // in extra lands behind the closing brace of root, among the keys of the catalogue entry
    // itself, so it has to begin with a comma, as in ', "truncate": 3'.
    return "{\"kind\": \"catalogue\", \"path\": \"" + path + "\", \"stubs\": [" + Stub("Lamp", GUID_LAMP) + ", " +
           Stub("Chair", GUID_CHAIR) + ", " + Stub("Table", GUID_TABLE) + ", " + Stub("Dweller", GUID_DWELLER) +
           "], \"root\": {\"name\": \"Templates\", \"stubs\": [\"" + GUID_LAMP +
           "\"], \"dirs\": [{\"name\": \"Chars\", \"dirs\": [{\"name\": \"Humans\", \"stubs\": [\"" + GUID_DWELLER +
           "\"]}]}, {\"name\": \"Props\", \"stubs\": [\"" + GUID_CHAIR + "\", \"" + GUID_TABLE + "\"]}]}" + extra +
           "}";
}

// Returns a complete JSON object. A pack record nests it as it is under "template". A template
// file entry has already opened its own object with kind and path, so those callers drop the first
// brace with substr(1) and let the remaining keys continue that object. As in CatalogueFile, extra
// must begin with a comma.
std::string Template(const char* guid, const std::string& props, const std::string& extra = "")
{
    return std::string("{\"guid\": \"") + guid + "\", \"type\": 1, \"class\": \"MeshTemplate\", \"props\": {" +
           props + "}" + extra + "}";
}

class TemplateManagerTest : public testing::Test
{
protected:
    // Leaves gTemplateManager uninitialised: its Init reads the catalogue, which a test has to
    // write first. The resource manager can start here, because templates are registered with it
    // later.
    void SetUp() override
    {
        // Mounts are global to the process, so any left by an earlier test would otherwise still
        // take part in finding files.
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_tpl_");
        ASSERT_FALSE(Root.empty());
        ASSERT_EQ(mkdir((Root + "/Templates").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((Root + "/scenes").c_str(), 0777), 0);
        ASSERT_TRUE(FileSystem::MountDirectory("Templates", (Root + "/Templates").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/scenes").c_str()));
        gResourceManager.Init(true);
    }
    // Runs after a failed ASSERT as well. The template manager closes before the resource manager,
    // since its stubs hold references to templates that are registered there. The files go last,
    // when nothing is mounted on them any more.
    void TearDown() override
    {
        gTemplateManager.Close();
        gResourceManager.Close();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // Runs the independent writer over the files of the description.
    void Write(const std::string& files)
    {
        const std::string json = Root + "/description.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the script opens the file.
        std::ofstream(json) << "{\"files\": [" << files << "]}";
        const std::string out = RunTestScript("template_writer.py", "'" + json + "'");
        // The script's output has to mention the temporary directory, which serves as the sign
        // that it wrote there; if not, the output is shown as the failure message.
        ASSERT_NE(out.find(Root), std::string::npos) << out;
    }

    // Writes the catalogue and three of its four templates. Lamp gets no file, which makes it the
    // case of a listed template that cannot be loaded. Table has its magic altered, and Dweller
    // carries five bytes behind its properties. Chair sets properties of several kinds to values
    // that the loading test compares one by one.
    void WriteDataSet()
    {
        Write(CatalogueFile(Root + "/Templates/TemplateInfo.Bin") + ", {\"kind\": \"template\", \"path\": \"" + Root +
              "/Templates/Props/Chair.BinaryTemplate\", " +
              Template(GUID_CHAIR,
                       "\"Lua class\": \"ChairScript\", \"Sort offset\": 2.5, \"Activates triggers\": true, "
                       "\"Wireframe color\": [10, 20, 30, 40, 2.0], \"Minimum quality level\": 3, "
                       "\"Static bounding box\": [-2, -3, -4, 1, 2, 3, 4, 1]")
                  .substr(1) +
              ", {\"kind\": \"template\", \"path\": \"" + Root + "/Templates/Props/Table.BinaryTemplate\", " +
              Template(GUID_TABLE, "", ", \"magic_xor\": 1").substr(1) +
              ", {\"kind\": \"template\", \"path\": \"" + Root + "/Templates/Chars/Humans/Dweller.BinaryTemplate\", " +
              Template(GUID_DWELLER, "\"Lua class\": \"Dweller\"", ", \"tail\": \"0102030405\"").substr(1));
    }

    // Files of several cases are written by one run of the writer, each under
    // its own name, and moved into place one after the other.
    std::string Variant(size_t i) { return Root + "/variants/" + std::to_string(i); }
    // Moves variant i to path, which is relative to Root and starts with a slash.
    void Use(size_t i, const char* path)
    {
        const std::string target = Root + path;
        // Creates the last folder of the path, for example Templates/Props, which no mount in
        // SetUp has made. The result is ignored because the folder already exists from the second
        // case on.
        mkdir(target.substr(0, target.rfind('/')).c_str(), 0777);
        // rename replaces an existing target, so the file of the previous case needs no removal.
        ASSERT_EQ(std::rename(Variant(i).c_str(), target.c_str()), 0) << path;
    }

    // Tells whether the resource manager still has a template of this name. It takes the full
    // resource name including the root, such as "Templates/Props/Chair", not the shorter path used
    // for lookups. The table is read under the manager's mutex, which the scoped lock holds until
    // the return.
    bool TemplateListed(const char* name)
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        return gResourceManager.GetClassTable(RESOURCECLASS_TEMPLATE)->Find(name) != nullptr;
    }

    std::string Root;
};
}  // namespace

TEST_F(TemplateManagerTest, CatalogueBuildsTheTreeAndTheGUIDIndex)
{
    WriteDataSet();
    gTemplateManager.Init(true);
    EntityTemplateDirectory* root = gTemplateManager.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name, "Templates");
    ASSERT_EQ(root->Subdirectories.Size(), 2);
    EXPECT_STREQ(root->Subdirectories[0]->Name, "Chars");
    EXPECT_STREQ(root->Subdirectories[1]->Name, "Props");
    EXPECT_EQ(gTemplateManager.GetStubsByGUID().Size(), 4);
    // The index gives the same stub that hangs in the tree: its Directory is checked below by
    // pointer against the Props node, not by name.
    EntityTemplateStub* chair = gTemplateManager.FindStubByGUID(Guid(GUID_CHAIR));
    ASSERT_NE(chair, nullptr);
    EXPECT_STREQ(chair->FileName, "Chair");
    EXPECT_EQ(chair->Type, 1u);
    EXPECT_EQ(chair->Directory, root->Subdirectories[1]);
    char path[256];
    // The flag decides whether the root's own name is part of the path. With true the result has
    // the form of a resource name, with false the form that FindStubByPath accepts.
    chair->GetPath(path, sizeof(path), true);
    EXPECT_STREQ(path, "Templates/Props/Chair");
    chair->GetPath(path, sizeof(path), false);
    EXPECT_STREQ(path, "Props/Chair");
    // A GUID that is not in the catalogue gives null, not a neighbouring entry.
    EXPECT_EQ(gTemplateManager.FindStubByGUID(Guid(GUID_PACK0)), nullptr);
    EXPECT_EQ(DefaultShaderPresetName, "Default");
}

TEST_F(TemplateManagerTest, LookupsByPathIgnoreCaseAndSlashDirection)
{
    WriteDataSet();
    gTemplateManager.Init(true);
    struct Case
    {
        const char* path;
        const char* guid;  // null: no stub
    };
    // Components are matched one by one beneath the root, so "props\CHAIR" goes to Props and then
    // to Chair. An empty component matches nothing, which rules out doubled, leading and trailing
    // slashes. "Props" alone names a directory, and directories are no stubs.
    const Case cases[] = {
        {"Props/Chair", GUID_CHAIR},
        {"props\\CHAIR", GUID_CHAIR},
        {"PROPS/table", GUID_TABLE},
        {"Chars\\Humans/Dweller", GUID_DWELLER},
        {"Lamp", GUID_LAMP},
        {"Templates/Props/Chair", nullptr},  // the root's own name is not a component
        {"Props//Chair", nullptr},
        {"/Props/Chair", nullptr},
        {"Props/", nullptr},
        {"Props", nullptr},
        {"Props/Chair/", nullptr},
        {"Props/Sofa", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        EntityTemplateStub* stub = gTemplateManager.GetRoot()->FindStubByPath(c.path);
        if (!c.guid)
            EXPECT_EQ(stub, nullptr) << c.path;
        else
        {
            ASSERT_NE(stub, nullptr) << c.path;
            EXPECT_EQ(stub->GUID, Guid(c.guid)) << c.path;
        }
    }
    // The same rule seen through the manager: a path without a stub is refused with false, and a
    // null name gives null.
    EXPECT_FALSE(gTemplateManager.PrefetchTemplate(""));
    EXPECT_FALSE(gTemplateManager.PrefetchTemplate("Props/Sofa"));
    EXPECT_EQ(gTemplateManager.FindTemplateByName(nullptr, true), nullptr);
}

TEST_F(TemplateManagerTest, BinaryTemplateLoadsItsProperties)
{
    WriteDataSet();
    gTemplateManager.Init(true);
    // Without load nothing is created.
    EXPECT_EQ(gTemplateManager.FindTemplateByName("Props/Chair", false), nullptr);
    EXPECT_FALSE(TemplateListed("Templates/Props/Chair"));

    // The request is spelled differently from the catalogue on purpose. The name checked below
    // keeps the catalogue's spelling, so one template cannot end up registered under several
    // spellings.
    EntityTemplate* chair = gTemplateManager.FindTemplateByName("props\\chair", true);
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->GetState(), RESOURCESTATE_LOADED);
    EXPECT_STREQ(chair->GetName(), "Templates/Props/Chair");
    EXPECT_TRUE(chair->IsMeshTemplate());
    EXPECT_STREQ(chair->GetClassName(), "MeshTemplate");
    EXPECT_EQ(chair->GUID, Guid(GUID_CHAIR));
    EXPECT_EQ(chair->GetType(), 1u);
    EXPECT_STREQ(chair->LuaClass, "ChairScript");
    EXPECT_FLOAT_EQ(chair->SortOffset, 2.5f);
    EXPECT_TRUE(chair->ActivatesTriggers);
    EXPECT_EQ(chair->MinimumQualityLevel, 3);
    EXPECT_EQ(chair->WireframeColor, HDRColor(10, 20, 30, 40, 2.0f));
    EXPECT_EQ(chair->StaticBoundingBox, BoundingBox4(Vector(-2, -3, -4, 1), Vector(2, 3, 4, 1)));
    EXPECT_TRUE(chair->VisibleInCombatView);  // defaults where the data says so
    EXPECT_EQ(chair->DataVersion, TEMPLATE_DATA_VERSION);
    // Stub and template refer to each other; UnloadingFollowsEntityReferences checks that both
    // links are cut again.
    EXPECT_EQ(chair->GetStub(), gTemplateManager.FindStubByGUID(Guid(GUID_CHAIR)));

    // Now that the template is in memory, lookups without load return it, by path and by GUID, and
    // both give the same object.
    EXPECT_EQ(gTemplateManager.FindTemplateByName("PROPS/Chair", false), chair);
    EXPECT_EQ(gTemplateManager.FindTemplateByGUID(Guid(GUID_CHAIR), false), chair);

    // A class block the class does not read yet is left over, harmlessly.
    EntityTemplate* dweller = gTemplateManager.FindTemplateByGUID(Guid(GUID_DWELLER), true);
    // The five extra bytes lie outside the stated property size, so the load succeeds.
    // DamagedBinaryTemplatesFailCleanly has the opposite case, where the size counts them in.
    ASSERT_NE(dweller, nullptr);
    EXPECT_STREQ(dweller->LuaClass, "Dweller");
}

TEST_F(TemplateManagerTest, FailedTemplateLoadsAreReportedAndEndLoaded)
{
    WriteDataSet();
    gTemplateManager.Init(true);
    struct Case
    {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"Props/Table", "stored for another layout of MeshTemplate"},  // wrong magic
        {"Lamp", "Resource loading failed (Templates/Lamp)"},          // no file
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        EntityTemplate* t = gTemplateManager.FindTemplateByName(c.path, true);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(t, nullptr) << c.path;
        // A failed load still ends in the loaded state, so the state does not tell success from
        // failure. What shows the failure is the zero GUID and the missing LuaClass, besides the
        // message.
        EXPECT_EQ(t->GetState(), RESOURCESTATE_LOADED) << c.path;
        EXPECT_TRUE(t->GUID.IsZero()) << c.path;
        EXPECT_EQ(t->LuaClass, nullptr);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.path << err;
        // The general message comes on top of the specific one, so Table has to produce two.
        EXPECT_NE(err.find("Resource loading failed"), std::string::npos) << c.path;
    }
}

TEST_F(TemplateManagerTest, DamagedBinaryTemplatesFailCleanly)
{
    struct Case
    {
        const char* what;
        std::string extra;
        const char* message;
    };
    // A cut at 20 bytes falls inside the header, one at 40 behind it, in the properties. The size
    // 326 is 321 bytes of properties plus the 5 of the tail: the bytes exist in the file, so the
    // size does not run past the data, and the mismatch shows when the reader has consumed 321 of
    // them.
    const Case cases[] = {
        {"cut in the header", ", \"truncate\": 20", "data ends inside its header"},
        {"cut in the properties", ", \"truncate\": 40", "runs past its data"},
        {"property size beyond the file", ", \"property_size\": 100000", "runs past its data"},
        // The block of these properties is 321 bytes.
        {"property size longer than the block", ", \"property_size\": 326, \"tail\": \"0102030405\"",
         "321 of 326 property bytes were read"},
        {"property size shorter than the block", ", \"property_size\": 10", "Resource loading failed"},
    };
    std::string files = CatalogueFile(Root + "/Templates/TemplateInfo.Bin");
    // All variants are written in one run under Root/variants, as a run of the script for each
    // case would be slower. They share the chair's GUID, since each in turn becomes the chair's
    // file.
    for (size_t i = 0; i < std::size(cases); ++i)
        files += ", {\"kind\": \"template\", \"path\": \"" + Variant(i) + "\", " +
                 Template(GUID_CHAIR, "\"Lua class\": \"x\"", cases[i].extra).substr(1);
    Write(files);
    // One Init serves all cases, because they exchange the template file and leave the catalogue
    // alone.
    gTemplateManager.Init(true);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        Use(i, "/Templates/Props/Chair.BinaryTemplate");
        testing::internal::CaptureStderr();
        EntityTemplate* t = gTemplateManager.FindTemplateByName("Props/Chair", true);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetState(), RESOURCESTATE_LOADED) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << err;
        EXPECT_NE(err.find("Resource loading failed (Templates/Props/Chair)"), std::string::npos) << c.what;
        // Drops the failed template. Otherwise the lookup of the next case would return the object
        // in memory and never open the new file.
        gTemplateManager.UnloadUnusedTemplates();
        EXPECT_FALSE(TemplateListed("Templates/Props/Chair")) << c.what;
    }
}

TEST_F(TemplateManagerTest, AcquireCountsResourceReferences)
{
    WriteDataSet();
    gTemplateManager.Init(true);
    // Unlike false in FindTemplateByName, false here still yields a template that was not in
    // memory. Its state is checked after the second call, which passes true.
    EntityTemplate* a = gTemplateManager.AcquireTemplate("Props/Chair", false);
    EntityTemplate* b = gTemplateManager.AcquireTemplate("props/chair", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetState(), RESOURCESTATE_LOADED);
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        // 1 for the stub and 1 for each of the two calls makes 3. A different spelling of the path
        // adds to the same count, as both calls reach the same template.
        EXPECT_EQ(a->GetReferenceCount(), 3);  // the stub and two callers
    }
    EntityTemplate* c = gTemplateManager.AcquireTemplateByGUID(Guid(GUID_CHAIR), true);
    EXPECT_EQ(c, a);
    // Nothing was acquired for an unknown path, so there is no reference to give back.
    EXPECT_EQ(gTemplateManager.AcquireTemplate("Props/Sofa", false), nullptr);
    // Three successful acquires, by path or by GUID, are balanced by three releases. The stub's
    // own reference is not the caller's to release.
    a->ReleaseResourceReference();
    b->ReleaseResourceReference();
    c->ReleaseResourceReference();
}

TEST_F(TemplateManagerTest, UnloadingFollowsEntityReferences)
{
    WriteDataSet();
    gTemplateManager.Init(true);
    EntityTemplate* chair = gTemplateManager.FindTemplateByName("Props/Chair", true);
    EntityTemplate* dweller = gTemplateManager.FindTemplateByName("Chars/Humans/Dweller", true);
    ASSERT_TRUE(chair && dweller);
    // The stubs belong to the catalogue and outlive their templates, so they are fetched now,
    // while the templates can still name them.
    EntityTemplateStub* chairStub = chair->GetStub();
    EntityTemplateStub* dwellerStub = dweller->GetStub();

    // With RESOURCEFLAG_UNLOADWITHLASTENTITY the last entity unloads it at once.
    chair->AddResourceFlags(RESOURCEFLAG_UNLOADWITHLASTENTITY);
    // Entity references are counted apart from resource references. Two are taken: the first
    // Release leaves one and changes nothing, the second reaches zero and unloads.
    chair->AddRef();
    chair->AddRef();
    chair->Release();
    EXPECT_EQ(chairStub->Template, chair);
    chair->Release();
    EXPECT_EQ(chairStub->Template, nullptr);
    // The link is cut from both sides. Whether the resource manager has dropped the template is
    // checked further down, after UnloadUnusedTemplates.
    EXPECT_EQ(chair->GetStub(), nullptr);

    // Without it the template stays until unused templates are unloaded.
    dweller->AddRef();
    dweller->Release();
    EXPECT_EQ(dwellerStub->Template, dweller);
    // Takes an entity reference again, so that the next call finds one template in use and has to
    // pass over it.
    dweller->AddRef();
    gTemplateManager.UnloadUnusedTemplates();
    EXPECT_EQ(dwellerStub->Template, dweller);  // an entity still uses it
    EXPECT_FALSE(TemplateListed("Templates/Props/Chair"));
    dweller->Release();
    gTemplateManager.UnloadUnusedTemplates();
    EXPECT_EQ(dwellerStub->Template, nullptr);
    EXPECT_FALSE(TemplateListed("Templates/Chars/Humans/Dweller"));
}

TEST_F(TemplateManagerTest, OptimizedPackAddsTemplatesByGUID)
{
    struct Case
    {
        uint32_t variation;
        bool has[3];
    };
    // Bit n of a record's mask admits it for variation n. Mask 8 is bit 3 and mask 32 is bit 5,
    // while 4294967295 has all 32 bits set. Variation 35 gives 35 % 32 = 3 and so loads records 0
    // and 1. Variation 255 loads all three although 255 % 32 = 31 would match just record 0, so it
    // must be recognised before the modulo is taken.
    const Case cases[] = {
        {255, {true, true, true}},
        {3, {true, true, false}},
        {35, {true, true, false}},  // taken modulo 32
        {5, {true, false, true}},
        {7, {true, false, false}},
    };
    const char* guids[] = {GUID_PACK0, GUID_PACK1, GUID_PACK2};
    // Record 0 carries four surplus bytes behind its template. Records 1 and 2 still have to be
    // read correctly after it.
    Write(CatalogueFile(Root + "/Templates/TemplateInfo.Bin") + ", {\"kind\": \"pack\", \"path\": \"" + Root +
          "/scenes/Level1.opt\", \"version\": 61, \"records\": [" + "{\"mask\": 4294967295, \"template\": " +
          Template(GUID_PACK0, "\"Lua class\": \"Zero\"", ", \"tail\": \"deadbeef\"") + "}, " +
          "{\"mask\": 8, \"template\": " + Template(GUID_PACK1, "\"Lua class\": \"One\"") + "}, " +
          "{\"mask\": 32, \"template\": " + Template(GUID_PACK2, "\"Lua class\": \"Two\"") + "}]}");
    gTemplateManager.Init(true);
    const char* luaClasses[] = {"Zero", "One", "Two"};
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        gTemplateManager.LoadOptimizedTemplates("Level1", "scenes", c.variation);
        const std::string err = testing::internal::GetCapturedStderr();
        // A successful load writes its timing to stderr too, so the test searches the text for
        // failures and does not expect it to be empty.
        EXPECT_NE(err.find("LoadOptimizedTemplates in "), std::string::npos);
        EXPECT_EQ(err.find("Resource loading failed"), std::string::npos) << err;
        for (int i = 0; i < 3; ++i)
        {
            EntityTemplateStub* stub = gTemplateManager.FindStubByGUID(Guid(guids[i]));
            EXPECT_EQ(stub != nullptr, c.has[i]) << c.variation << " record " << i;
            if (!stub)
                continue;
            EntityTemplate* t = gTemplateManager.FindTemplateByGUID(Guid(guids[i]), false);
            ASSERT_NE(t, nullptr);
            char name[64];
            // The number is the record's position in the pack, not a count of loaded templates.
            // With variation 5, record 1 is skipped and record 2 is still named
            // "#optimizedtemplate002".
            std::snprintf(name, sizeof(name), "#optimizedtemplate%03d", i);
            EXPECT_STREQ(t->GetName(), name);
            EXPECT_STREQ(t->LuaClass, luaClasses[i]);
            EXPECT_TRUE(t->IsMeshTemplate());
            // Both bits of the mask 10, 8 and 2, have to be set; other flags may be set as well.
            EXPECT_EQ(t->GetFlags() & 10u, 10u);
            EXPECT_EQ(stub->StubFlags, STUBFLAG_OPTIMIZED | STUBFLAG_INDEXED);
            // A pack template has no place in the directory tree, so it can be found by GUID but
            // not by a catalogue path.
            EXPECT_EQ(stub->Directory, nullptr);
        }
        // The catalogue stays; the pack leaves with the scene.
        gTemplateManager.UnloadUnusedTemplates();
        EXPECT_EQ(gTemplateManager.GetStubsByGUID().Size(), 4);
        // The next variation depends on this: stubs left over from the current one would make its
        // records look loaded when their mask excludes them.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(gTemplateManager.FindStubByGUID(Guid(guids[i])), nullptr);
            char name[64];
            std::snprintf(name, sizeof(name), "#optimizedtemplate%03d", i);
            EXPECT_FALSE(TemplateListed(name));
        }
    }
}

TEST_F(TemplateManagerTest, PackTemplateWithAListedGUIDIsDropped)
{
    // Record 0 repeats the chair's GUID from the catalogue and record 1 has a new one, so the test
    // also shows that a dropped record does not stop those behind it.
    Write(CatalogueFile(Root + "/Templates/TemplateInfo.Bin") + ", {\"kind\": \"pack\", \"path\": \"" + Root +
          "/scenes/Dup.opt\", \"records\": [{\"template\": " + Template(GUID_CHAIR, "\"Lua class\": \"Copy\"") +
          "}, {\"template\": " + Template(GUID_PACK0, "") + "}]}");
    gTemplateManager.Init(true);
    gTemplateManager.LoadOptimizedTemplates("Dup", "scenes", 255);
    EntityTemplateStub* chair = gTemplateManager.FindStubByGUID(Guid(GUID_CHAIR));
    ASSERT_NE(chair, nullptr);
    EXPECT_STREQ(chair->FileName, "Chair");  // the first stub keeps answering
    EXPECT_NE(gTemplateManager.FindStubByGUID(Guid(GUID_PACK0)), nullptr);
    // Four stubs from the catalogue plus one for PACK0; the copy of the chair adds none.
    EXPECT_EQ(gTemplateManager.GetStubsByGUID().Size(), 5);
}

TEST_F(TemplateManagerTest, PacksThatCannotBeReadAddNothing)
{
    struct Case
    {
        const char* what;
        std::string pack;
        const char* message;  // null: quietly nothing
    };
    const std::string record = "{\"template\": " + Template(GUID_PACK0, "") + "}";
    // The version and the record count are each refused with a message. A file of 7 bytes is too
    // short to hold both and is passed over in silence.
    const Case cases[] = {
        {"old version", "\"version\": 60, \"records\": [" + record + "]", "Wrong opt file version Bad"},
        {"shorter than 8 bytes", "\"records\": [" + record + "], \"truncate\": 7", nullptr},
        {"count beyond the file", "\"count\": 100000, \"records\": [" + record + "]", "lists 100000 records"},
    };
    std::string files = CatalogueFile(Root + "/Templates/TemplateInfo.Bin");
    for (size_t i = 0; i < std::size(cases); ++i)
        files += ", {\"kind\": \"pack\", \"path\": \"" + Variant(i) + "\", " + cases[i].pack + "}";
    Write(files);
    gTemplateManager.Init(true);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        Use(i, "/scenes/Bad.opt");
        testing::internal::CaptureStderr();
        gTemplateManager.LoadOptimizedTemplates("Bad", "scenes", 255);
        const std::string err = testing::internal::GetCapturedStderr();
        // Searching for "rror" catches "Error" as well as "error".
        if (c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << err;
        else
            EXPECT_EQ(err.find("rror"), std::string::npos) << c.what << err;
        EXPECT_EQ(gTemplateManager.GetStubsByGUID().Size(), 4) << c.what;
        EXPECT_FALSE(TemplateListed("#optimizedtemplate000")) << c.what;
    }
    // A scene without a pack file is accepted too and leaves the index as it was.
    gTemplateManager.LoadOptimizedTemplates("NoSuchScene", "scenes", 255);
    EXPECT_EQ(gTemplateManager.GetStubsByGUID().Size(), 4);
}

TEST_F(TemplateManagerTest, LyingPackRecordsFailWithoutReadingPastThePack)
{
    // Record 1 claims more bytes than the pack has: it and every later record
    // fail, and all of them still end loaded.
    const std::string records = "{\"template\": " + Template(GUID_PACK0, "\"Lua class\": \"Good\"") +
                                "}, {\"length\": 1000000, \"template\": " + Template(GUID_PACK1, "") +
                                "}, {\"template\": " + Template(GUID_PACK2, "") + "}";
    // The length of 1000000 is written into record 1 while its real data stays small, so a reader
    // that trusted the number would leave the buffer.
    Write(CatalogueFile(Root + "/Templates/TemplateInfo.Bin") + ", {\"kind\": \"pack\", \"path\": \"" + Root +
          "/scenes/Lying.opt\", \"records\": [" + records + "]}");
    gTemplateManager.Init(true);
    testing::internal::CaptureStderr();
    gTemplateManager.LoadOptimizedTemplates("Lying", "scenes", 255);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("runs past the pack"), std::string::npos) << err;
    EXPECT_NE(err.find("Resource loading failed (#optimizedtemplate001)"), std::string::npos);
    EXPECT_NE(err.find("Resource loading failed (#optimizedtemplate002)"), std::string::npos);
    // Bad data has to take the ordinary path of a failed load, not trip an assertion.
    EXPECT_EQ(err.find("Assertion failed"), std::string::npos) << err;
    // Record 0 was read before the damage and stays usable, so a bad record does not discard the
    // whole pack.
    EntityTemplate* good = gTemplateManager.FindTemplateByGUID(Guid(GUID_PACK0), false);
    ASSERT_NE(good, nullptr);
    EXPECT_STREQ(good->LuaClass, "Good");
    // Failed records have no GUID and get no stub.
    EXPECT_EQ(gTemplateManager.GetStubsByGUID().Size(), 5);
}

TEST_F(TemplateManagerTest, DamagedCataloguesLeaveNoDirectory)
{
    struct Case
    {
        const char* what;
        std::string extra;
    };
    // Three bytes are too few for the count, and the other cuts fall later in the file. The last
    // case claims 5 records where 4 are stored, so the reader takes bytes of the tree for a
    // record.
    const Case cases[] = {
        {"cut in the count", ", \"truncate\": 3"},
        {"cut in a record", ", \"truncate\": 30"},
        {"cut in the tree", ", \"truncate\": 150"},
        {"count beyond the file", ", \"count\": 100000000"},
        {"count larger than the records", ", \"count\": 5"},
    };
    std::string files;
    for (size_t i = 0; i < std::size(cases); ++i)
        files += (i ? ", " : "") + CatalogueFile(Variant(i), cases[i].extra);
    Write(files);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        Use(i, "/Templates/TemplateInfo.Bin");
        testing::internal::CaptureStderr();
        gTemplateManager.Init(true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Unable to read template directory Templates/TemplateInfo.Bin"), std::string::npos)
            << c.what << err;
        EXPECT_EQ(gTemplateManager.GetRoot(), nullptr) << c.what;
        // The catalogue is taken whole or not at all: stubs read before the damage must not stay
        // in the index.
        EXPECT_EQ(gTemplateManager.GetStubsByGUID().Size(), 0) << c.what;
        // Without a catalogue there is no root, and lookups through the manager have to cope with
        // that and return null.
        EXPECT_EQ(gTemplateManager.FindTemplateByName("Props/Chair", true), nullptr);
        // Each turn calls Init again, so the manager is closed first.
        gTemplateManager.Close();
    }
    // No catalogue at all: a manager without directory.
    std::remove((Root + "/Templates/TemplateInfo.Bin").c_str());
    gTemplateManager.Init(true);
    EXPECT_EQ(gTemplateManager.GetRoot(), nullptr);
    EXPECT_EQ(gTemplateManager.FindTemplateByGUID(Guid(GUID_CHAIR), true), nullptr);
}

TEST_F(TemplateManagerTest, UnsortedCatalogueIsSortedAndDoubleListingIgnored)
{
    // Records out of GUID order, and the chair listed in two directories.
    Write("{\"kind\": \"catalogue\", \"path\": \"" + Root + "/Templates/TemplateInfo.Bin\", \"stubs\": [" +
          Stub("Table", GUID_TABLE) + ", " + Stub("Chair", GUID_CHAIR) + ", " + Stub("Lamp", GUID_LAMP) +
          "], \"root\": {\"name\": \"Templates\", \"stubs\": [\"" + GUID_LAMP + "\", \"" + GUID_CHAIR +
          "\"], \"dirs\": [{\"name\": \"Props\", \"stubs\": [\"" + GUID_TABLE + "\", \"" + GUID_CHAIR + "\"]}]}}");
    // Init repairs this catalogue and reports what it did, so the messages are caught around it.
    testing::internal::CaptureStderr();
    gTemplateManager.Init(true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("out of order; sorted"), std::string::npos);
    EXPECT_NE(err.find("listed in two directories"), std::string::npos);
    // All three are looked up because a search that relies on the order could still hit the middle
    // entry, the chair, in an unsorted index.
    for (const char* guid : {GUID_LAMP, GUID_CHAIR, GUID_TABLE})
        EXPECT_NE(gTemplateManager.FindStubByGUID(Guid(guid)), nullptr) << guid;
    // The file lists Lamp before Chair in the root, so finding both by path shows that the
    // directory was ordered by name after reading.
    EXPECT_NE(gTemplateManager.GetRoot()->FindStubByPath("Chair"), nullptr);  // sorted by name as well
    EXPECT_NE(gTemplateManager.GetRoot()->FindStubByPath("Lamp"), nullptr);
    // The first listing, in the root, wins. The one in Props is dropped, so the stub has a single
    // directory.
    EXPECT_EQ(gTemplateManager.GetRoot()->FindStubByPath("Props/Chair"), nullptr);
}

TEST_F(TemplateManagerTest, DirectoryInsertsStaySortedAndReportDuplicates)
{
    // Announces the assertion that the duplicate below triggers on purpose. The text has to match
    // the asserted expression in AddStub, so a change there must be repeated here.
    const TestSupport::ExpectedAssertions assertionsExpected{"ind==0 || cmp(EntityTemplateStubs[ind-1])!=0"};
    gTemplateManager.Init(true);  // no catalogue
    // A local directory, destroyed at the end of the test body and thus before TearDown closes the
    // managers.
    EntityTemplateDirectory root;
    for (const char* name : {"b", "D", "a", "c"})
    {
        EntityTemplateStub* stub = new EntityTemplateStub();
        stub->FileName = new char[2]{name[0], 0};
        root.AddStub(stub);
    }
    ASSERT_EQ(root.EntityTemplateStubs.Size(), 4);
    EXPECT_STREQ(root.EntityTemplateStubs[0]->FileName, "a");
    // Case is ignored in the order, giving a, b, c, D. A plain comparison of characters would put
    // "D" first, as capitals come before small letters in ASCII.
    EXPECT_STREQ(root.EntityTemplateStubs[3]->FileName, "D");
    EXPECT_EQ(root.EntityTemplateStubs[0]->Directory, &root);
    EntityTemplateStub* again = new EntityTemplateStub();
    // "B" equals "b" when case is ignored. The duplicate is reported but still inserted, which
    // brings the size from 4 to 5.
    again->FileName = new char[2]{'B', 0};
    testing::internal::CaptureStderr();
    root.AddStub(again);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cmp(EntityTemplateStubs[ind-1])!=0"), std::string::npos);
    EXPECT_EQ(root.EntityTemplateStubs.Size(), 5);
    EXPECT_TRUE(root.UnloadTemplates(true));
}
