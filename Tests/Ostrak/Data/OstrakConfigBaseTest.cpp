/*
 * Runs a small configuration class through loading, using files that a script writes into a fresh
 * temporary directory for each test. The fixture mounts that directory as "common" and keeps the
 * hex text the script prints, so a loaded probe can be compared with bytes the C++ writer did not
 * produce. The tests judge a load by its return value, by what it prints on stderr and by the
 * probe's bytes before and after. The last test is built only with BRENIL_DATA_COMPILER defined
 * and takes an object through XML and the external compiler back into a loaded object.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakLootComponent.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::Stderr;

// A configuration of the tests: a number, a list of names and a list of
// component configurations, loaded from the file its FileName names.
class OstrakConfigProbe : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakConfigProbe)
public:
    // The probe owns its component objects. Inside a destructor the call resolves to this class's
    // own Clear, so the lists must still be alive here, and they are.
    ~OstrakConfigProbe() override { Clear(); }

    const char* GetConfigName() const override { return FileName; }
    const char* GetDisplayName() const override { return "Ostrak Config Probe"; }
    // Puts back the value Scale has in a new probe and destroys the owned components. FileName is
    // left alone, so a cleared probe still loads the same file.
    void Clear() override
    {
        Scale = 1.0f;
        Names.Clear();
        // The list may hold null slots, as ProbeGood gives one at index 1; deleting a null pointer
        // does nothing.
        for (OstrakComponentConfig* config : Components)
            delete config;
        // Without this the list would keep dangling pointers, and the next Clear, at the latest
        // the one in the destructor, would delete them again.
        Components.Clear();
    }

    // Held as a bare pointer, so the text must outlive its use; the tests assign string literals.
    // It is not registered as a property, so switching files does not change the probe's bytes.
    const char* FileName = "ProbeGood";
    float Scale = 1.0f;
    DynArray<NameString> Names;
    DynArray<OstrakComponentConfig*> Components;
};

RTTI_IMPLEMENT_CLASS(OstrakConfigProbe, RTTIPropertiesBase, "Configuration of the tests")

void OstrakConfigProbe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakConfigProbe C;
    m->AddFloatProperty("Scale", &C::Scale, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Names", &C::Names, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakComponentConfig>>("Components",
                                                                                          &C::Components, 0,
                                                                                          nullptr, "");
}

// Hex text instead of raw bytes lets a failed comparison print something readable.
std::string Bytes(OstrakConfigProbe& probe)
{
    const std::vector<char> data = WriteObject(probe, 0);
    return ToHex(data.data(), data.size());
}

class OstrakConfigBaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostrakcfg");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        // The script's whole output is kept, closing newline included, which is why the comparison
        // in the first test adds "\n" to the probe's own hex text.
        GoodHex = TestSupport::RunTestScript("ostrak_record_writer.py", "configs " + Root, &status);
        ASSERT_EQ(status, 0);
        // Mounts are global state, so those left by an earlier test are dropped before "common" is
        // mounted.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/common").c_str()));
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // A probe in a state no file gives.
    static void MakeDistinct(OstrakConfigProbe& probe)
    {
        // These values differ from the defaults, so a failed load that resets the probe shows up
        // as well as one that fills it partly.
        probe.Scale = 7.0f;
        probe.Names.Add(NameString("kept"));
        auto* loot = new OstrakLootComponentConfig();
        loot->MaxTotalValue = 3.0f;
        // Ownership passes to the probe, whose Clear deletes the object.
        probe.Components.Add(loot);
    }

    std::string Root;
    std::string GoodHex;
};
}  // namespace

TEST_F(OstrakConfigBaseTest, AFileWrittenIndependentlyLoadsAndLoadingTwiceEqualsOnce)
{
    OstrakConfigProbe probe;
    EXPECT_EQ(probe.Load(), 1);
    EXPECT_EQ(probe.Scale, 2.5f);
    ASSERT_EQ(probe.Names.Size(), 2);
    EXPECT_STREQ(probe.Names[1].GetText(), "beta");
    ASSERT_EQ(probe.Components.Size(), 2);
    EXPECT_EQ(probe.Components[1], nullptr);
    auto* loot = dynamic_cast<OstrakLootComponentConfig*>(probe.Components[0]);
    ASSERT_NE(loot, nullptr);
    EXPECT_STREQ(loot->GetClassName(), "OstrakLootComponentConfig");
    EXPECT_EQ(loot->MaxTotalValue, 12.5f);
    ASSERT_EQ(loot->ItemPool.Size(), 2);
    // Above 2147483647, so the weight needs the full range of an unsigned 32-bit number.
    EXPECT_EQ(loot->ItemPool[0].Weight, 4000000000u);
    EXPECT_TRUE(loot->ItemPool[1].Tag);
    EXPECT_EQ(Bytes(probe) + "\n", GoodHex);

    const std::string once = Bytes(probe);
    EXPECT_EQ(probe.Load(), 1);
    // A load that appended to the lists would give four names and four components here instead of
    // two and two.
    EXPECT_EQ(Bytes(probe), once);

    // A stored size of 0 counts as loaded and changes nothing.
    probe.FileName = "ProbeEmpty";
    EXPECT_EQ(probe.Load(), 1);
    EXPECT_EQ(Bytes(probe), once);
}

TEST_F(OstrakConfigBaseTest, AMissingFileKeepsTheDefaultsQuietly)
{
    OstrakConfigProbe probe;
    probe.FileName = "X";
    const std::string before = Bytes(probe);
    // Load returns 0 for a bad file too; the empty stderr is what sets a missing file apart.
    std::string err = Stderr([&] { EXPECT_EQ(probe.Load(), 0); });
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(Bytes(probe), before);
    EXPECT_EQ(probe.Scale, 1.0f);
}

TEST_F(OstrakConfigBaseTest, ABadFileFailsTheLoadAndLeavesTheObjectAsItWas)
{
    const struct
    {
        const char* File;
        const char* Message;
    } cases[] = {
        {"ProbeShortFile", "does not fit the file"},
        {"ProbeShortBody", " of configuration ProbeShortBody"},
        {"ProbeLongBody", "stored bytes were read"},
        {"ProbeUnknownClass", "Class factory cannot create an object of class NoSuchComponentConfig"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.File);
        OstrakConfigProbe probe;
        MakeDistinct(probe);
        const std::string before = Bytes(probe);
        OstrakComponentConfig* kept = probe.Components[0];
        probe.FileName = c.File;
        std::string err = Stderr([&] { EXPECT_EQ(probe.Load(), 0); });
        EXPECT_FALSE(err.empty());
        EXPECT_NE(err.find(c.Message), std::string::npos) << err;
        EXPECT_EQ(Bytes(probe), before);
        // Equal bytes would also result from an equal copy; the pointer shows that the original
        // component is still in place.
        EXPECT_EQ(probe.Components[0], kept);
    }
}

TEST_F(OstrakConfigBaseTest, KeyValueRecordsAreReflectedRecords)
{
    const RTTIPropertyManager* names = OstrakKeyValueNameString::BuildPropertyManager();
    const RTTIPropertyManager* ints = OstrakKeyValueNameStringInt::BuildPropertyManager();
    ASSERT_TRUE(names && ints);
    EXPECT_EQ(names->GetParent(), nullptr);
    ASSERT_EQ(names->GetPropertyCount(), 2);
    // Index 1 is the second property, the one whose type differs between the two records.
    EXPECT_EQ(names->GetProperty(1)->GetType(), static_cast<uint32_t>(PROPERTY_NAMESTRING));
    ASSERT_EQ(ints->GetPropertyCount(), 2);
    EXPECT_EQ(ints->GetProperty(1)->GetType(), static_cast<uint32_t>(PROPERTY_INT));
    EXPECT_EQ(RTTI::FindManager("OstrakConfigBase")->GetPropertyCount(), 0);
}

#ifdef BRENIL_DATA_COMPILER
TEST_F(OstrakConfigBaseTest, TheDataCompilerWritesGameClassesIntoLoadableFiles)
{
    OstrakLootComponentConfig source;
    source.MaxTotalValue = 40.0f;
    source.ItemPool.Resize(1);
    source.ItemPool[0].Name = "Medicine";
    source.ItemPool[0].Tag = true;
    source.ItemPool[0].Weight = 3000000000u;

    TiXmlDocument doc;
    auto* element = new TiXmlElement("Object");
    element->SetAttribute("Class", "OstrakLootComponentConfig");
    // The document takes ownership of the element and frees it, so there is no delete here.
    doc.LinkEndChild(element);
    source.WriteXML(element, 0);
    // SaveFile does not create directories, so the path has to exist first.
    TestSupport::RunCommand("mkdir -p '" + Root + "/src/common'");
    ASSERT_TRUE(doc.SaveFile((Root + "/src/common/LootCrate.bin.xml").c_str()));

    int status = -1;
    // Redirecting stderr into the output puts the compiler's messages into the log shown when the
    // status is not 0.
    const std::string log = TestSupport::RunCommand("'" + std::string(BRENIL_DATA_COMPILER) + "' '" + Root +
                                                        "/src' '" + Root + "/out' 2>&1",
                                                    &status);
    ASSERT_EQ(status, 0) << log;

    // The directory mounted by SetUp has to go first, so that "common" means the compiler's output
    // alone.
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/out/common").c_str()));
    OstrakLootComponentConfig loaded;
    ASSERT_TRUE(loaded.LoadFromSolidBinFile("LootCrate", "common"));
    EXPECT_EQ(loaded.MaxTotalValue, 40.0f);
    ASSERT_EQ(loaded.ItemPool.Size(), 1);
    EXPECT_STREQ(loaded.ItemPool[0].Name.GetText(), "Medicine");
    EXPECT_TRUE(loaded.ItemPool[0].Tag);
    EXPECT_EQ(loaded.ItemPool[0].Weight, 3000000000u);
}
#endif
