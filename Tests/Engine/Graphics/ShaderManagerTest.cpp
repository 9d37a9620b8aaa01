// The shader manager on definition files written by an independent Python
// writer, with the resource loader and the render thread running over a
// device that records the shaders it is asked to compile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// One compile request as the device received it. The strings are copies, so a record stays
// readable after the caller frees its source buffer and after the resource that owned the name is
// gone.
struct CompiledShader
{
    std::string Name;
    std::string Source;
    bool Vertex;
};

// Guards gCompiled, which the device appends to while the test thread reads or clears it. Take it
// for every access; Compiled() does so for the tests.
std::mutex gCompiledLock;
std::vector<CompiledShader> gCompiled;
// Number of CountedDeviceShader objects that exist right now. It rises in their constructor and
// falls in their destructor, so a value other than zero at the end of a test means a shader was
// not released. It is atomic because shaders may be created and destroyed on another thread than
// the one that checks it.
std::atomic<int> gLiveDeviceShaders{0};
// Answer of RecordingDevice::KeepsShaderSource(). It is a global because the renderer creates the
// device through a factory, which leaves a test without a pointer to it; a test can flip this even
// after the device exists.
std::atomic<bool> gKeepSource{false};

class CountedDeviceShader : public DeviceShader
{
public:
    CountedDeviceShader() { ++gLiveDeviceShaders; }
    ~CountedDeviceShader() override { --gLiveDeviceShaders; }
};

// Compiles nothing: records each request and answers a counted shader.
class RecordingDevice : public RenderingDeviceNull
{
public:
    DeviceShader* CreateVertexShader(const char* name, const char* source, uint32_t length) override
    {
        return Record(name, source, length, true);
    }
    DeviceShader* CreatePixelShader(const char* name, const char* source, uint32_t length) override
    {
        return Record(name, source, length, false);
    }
    bool KeepsShaderSource() override { return gKeepSource; }

private:
    DeviceShader* Record(const char* name, const char* source, uint32_t length, bool vertex)
    {
        // Held across the push so that a concurrent Compiled() never copies a vector that is being
        // reallocated.
        std::lock_guard<std::mutex> lock(gCompiledLock);
        // The source is taken by its length and need not end in a zero, whereas the name must.
        // Exactly the given bytes are kept, so the tests can compare whole sources for equality.
        gCompiled.push_back(CompiledShader{name, std::string(source, length), vertex});
        // The device keeps no pointer to the new shader. Whoever receives it has to delete it, or
        // gLiveDeviceShaders stays above zero.
        return new CountedDeviceShader();
    }
};

// Returns a snapshot made under the lock, so a test can walk the list while further compilations
// are recorded. Requests made later do not appear in it.
std::vector<CompiledShader> Compiled()
{
    std::lock_guard<std::mutex> lock(gCompiledLock);
    return gCompiled;
}

// The result points into the list passed in. Keep that list in a named variable for as long as the
// pointer is used: calling this with Compiled() directly would leave the pointer dangling at the
// end of the statement. With several requests of one name, the first is returned.
const CompiledShader* FindCompiled(const std::vector<CompiledShader>& list, const std::string& name)
{
    for (const CompiledShader& shader : list)
        if (shader.Name == name)
            return &shader;
    return nullptr;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // The search resumes one character after each hit, not after its end, so overlapping hits
    // count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Fills the option mask in a shader name up to its 32 hex digits. Each digit holds four options,
// lowest first: the first digit covers options 0 to 3, with option 0 as its value 1. Option 1
// alone is therefore "2" and 31 zeros, and options 6 and 7 together are "0C" and 30 zeros.
std::string Zeros(size_t n) { return std::string(n, '0'); }

std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Gives each test a fresh folder tree, a running renderer on a RecordingDevice and a running
// resource manager, but leaves the shader manager closed. A test first writes its definitions and
// sources, then calls InitCapturing() itself, because Init reads the definition file and loads the
// standard shaders at once.
class ShaderManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("brenil_shaders_");
        ASSERT_FALSE(Root.empty());
        // Parents come before their children, since mkdir creates one level at a time.
        for (const char* sub : {"/Common", "/Common/Shaders", "/locals", "/locals/inc", "/textures"})
            ASSERT_EQ(mkdir((Root + sub).c_str(), 0777), 0);
        Mount(Root + "/locals");
        {
            std::lock_guard<std::mutex> lock(gCompiledLock);
            // The list is global and outlives a test, so without this the counts of compiled
            // shaders would include those of earlier tests in the same process.
            gCompiled.clear();
        }
        gKeepSource = false;
        // The project settings are global as well. They are saved here, put back in TearDown, and
        // switched off so that the set of standard shaders does not depend on what was configured
        // before.
        SavedOutlines = gProjectConfig.Outlines;
        SavedFakeShadows = gProjectConfig.FakeShadows;
        gProjectConfig.Outlines = false;
        gProjectConfig.FakeShadows = false;
        ShaderManager::SetMissingDefinitionFileAllowed(true);

        // The factory has to be in place before Init, which creates the device. The return type is
        // spelled out because the lambda would otherwise return a RecordingDevice pointer.
        BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RecordingDevice(); });
        gBrenilRenderer.SetInitialScreenSize(64, 64, 12, 0);
        ASSERT_TRUE(gBrenilRenderer.Init(0, false, false));
        gResourceManager.Init(true);
    }

    void TearDown() override
    {
        // Device options are global state that changes shader names, so they are cleared for the
        // next test even when a test stopped halfway.
        gShaderManager.DeviceShaderOptionFlags = 0;
        // Several tests end with a closed manager, hence the check. The shader manager goes first
        // because it holds references to resources, and those hold device shaders that the
        // renderer has to release; the renderer is therefore closed last.
        if (gShaderManager.IsInitialized())
            gShaderManager.Close();
        gResourceManager.Close();
        gBrenilRenderer.Close();
        BrenilRenderer::SetDeviceFactory(nullptr);
        ShaderManager::SetMissingDefinitionFileAllowed(true);
        gProjectConfig.Outlines = SavedOutlines;
        gProjectConfig.FakeShadows = SavedFakeShadows;
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
        // Checked only after everything is closed. A test that forgets a Release() on a shader it
        // loaded can show up here and not where the mistake was made.
        EXPECT_EQ(gLiveDeviceShaders.load(), 0);
    }

    // "Common" and "textures" in the test folder, "locals" where the sources are.
    void Mount(const std::string& sources)
    {
        // Starting from no mounts lets a test call this a second time to point "locals" at another
        // folder. That has to happen before the shader manager's Init, which already reads
        // sources.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", (Root + "/Common").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("textures", (Root + "/textures").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("locals", sources.c_str()));
    }

    std::string DefinitionPath() const { return Root + "/Common/Shaders/Shaders.DefBin"; }

    void WriteDefinitions(const char* which)
    {
        // The quotes let both paths contain spaces. The variant name is passed unquoted and so
        // must be a single plain word.
        const std::string command = std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/shader_defbin_writer.py' '" +
                                    DefinitionPath() + "' " + which;
        // Zero means that the script ran and exited without error. A failed ASSERT leaves only
        // this helper, not the calling test, which then runs on with the old file or none.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    void WriteSource(const std::string& name, const std::string& text)
    {
        // The name is relative to the test's own "locals" folder, also when Mount() has pointed
        // the mount elsewhere. Folders are not created: only "inc" exists below it. Binary mode
        // keeps the newlines exact for the source comparisons.
        std::ofstream out(Root + "/locals/" + name, std::ios::binary);
        out << text;
    }

    // Init with console output captured; returns the output.
    std::string InitCapturing(bool binaryData, bool& result)
    {
        // The capture redirects the stderr of the whole process, so messages from the loader and
        // render threads are caught too. Only one capture can be active at a time, so each must be
        // ended before this helper is called.
        testing::internal::CaptureStderr();
        result = gShaderManager.Init(binaryData);
        return testing::internal::GetCapturedStderr();
    }

    // What a failed Init must leave behind: nothing from a partly read file, neither families nor
    // the stamp, and no standard shader resources.
    void ExpectClosedAndEmpty()
    {
        EXPECT_FALSE(gShaderManager.IsInitialized());
        EXPECT_EQ(gShaderManager.GetFamilyCount(), 0);
        EXPECT_EQ(gShaderManager.GetDefinitionStamp(), 0u);
        for (const ShaderDefinition& definition : gShaderManager.StandardShaderDefinitions)
            EXPECT_TRUE(!definition.vsRes && !definition.psRes);
    }

    // The test family's sources: nested includes, a line without quotes.
    void WriteTestSources()
    {
        // The files cover the newline cases of include expansion: "inc/a.h" ends without a newline
        // and "inc/b.h" ends with one. "inc/b.h" is named from the root of "locals", although the
        // file including it lies in "inc" itself.
        WriteSource("test.vsh", "V1\n#include \"inc/a.h\"\n#include nothing\nV2\n");
        WriteSource("inc/a.h", "A1\n#include \"inc/b.h\"\nA2");
        WriteSource("inc/b.h", "B1\n");
        WriteSource("test.fsh", "P\n");
    }

    std::string Root;
    bool SavedOutlines = false;
    bool SavedFakeShadows = false;
};

// Tells whether the resource manager still has a shader of this name in its table. The mutex is
// needed because the table is shared with the loader.
bool Listed(const char* name)
{
    ScopedCriticalSection lock(gResourceManager.GetMutex());
    return gResourceManager.GetClassTable(RESOURCECLASS_SHADER)->Find(name) != nullptr;
}
}  // namespace

TEST_F(ShaderManagerTest, InitReadsTheIndependentlyWrittenDefinitionFile)
{
    WriteDefinitions("families");
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(gShaderManager.IsInitialized());
    EXPECT_EQ(gShaderManager.GetFamilyCount(), 14);
    EXPECT_EQ(gShaderManager.GetDefinitionStamp(), 0x1122334455667788ull);

    // Held until the end of the test because the family pointers below point into the manager's
    // own data.
    ScopedCriticalSection lock(gShaderManager.GetLock());
    // Lookup ignores case, while the family keeps the spelling from the file.
    ShaderFamily* test = gShaderManager.FindFamily("tEsT");
    ASSERT_NE(test, nullptr);
    EXPECT_STREQ(test->Name.GetText(), "Test");
    ASSERT_EQ(test->OptionsByName.Size(), 8);
    // An option's index here is also its bit in shader names: D at index 3 is the value 8 of the
    // first hex digit. Since D leaves the vertex shader alone, it turns up in pixel shader names
    // only.
    const ShaderOption& d = test->OptionsByName[3];
    EXPECT_STREQ(d.Name.GetText(), "D");
    EXPECT_FALSE(d.AffectsVertexShader);
    EXPECT_TRUE(d.AffectsPixelShader);
    EXPECT_TRUE(d.System);
    // The list is stored as the raw text from the file, with its mixed separators and a name that
    // is no option of the family. Loading neither splits nor checks it.
    EXPECT_STREQ(test->OptionsByName[4].DisabledOptionNames.GetText(), "C,\tD UNKNOWN");
    EXPECT_TRUE(test->OptionsByName[4].Default);
    ASSERT_EQ(test->OptionsByName[0].ParameterDefinitions.Size(), 1);
    const ShaderParameterDefinition& optionParameter = test->OptionsByName[0].ParameterDefinitions[0];
    EXPECT_EQ(optionParameter.Register, -5);  // "DepthBias"
    EXPECT_EQ(optionParameter.Flags, 0x11u);
    EXPECT_EQ(optionParameter.ParamType, static_cast<uint32_t>(SHADERPARAMTYPE_BOOL));

    ASSERT_EQ(test->ParameterDefinitions.Size(), 2);
    const ShaderParameterDefinition& map = test->ParameterDefinitions[0];
    EXPECT_STREQ(map.Name.GetText(), "DiffuseMap");
    EXPECT_EQ(map.ParamType, static_cast<uint32_t>(SHADERPARAMTYPE_TEXTURE));
    EXPECT_EQ(map.Register, -24);
    EXPECT_EQ(map.Flags, SHADERPARAMFLAG_LINEAR | SHADERPARAMFLAG_PIXEL_SHADER | 4u);
    EXPECT_EQ(map.SecondaryRegister, 3);
    EXPECT_STREQ(map.Default.GetText(), "white");
    EXPECT_EQ(map.DefaultFlags, 7u);
    EXPECT_STREQ(map.AssociatedOption.GetText(), "A");
    EXPECT_STREQ(map.RequiredOption.GetText(), "B");
    EXPECT_EQ(test->ParameterDefinitions[1].Register, 12);
    EXPECT_EQ(test->ParameterDefinitions[1].SecondaryRegister, -1);

    ShaderFamily* simple = gShaderManager.FindFamily("SimpleShader");
    ASSERT_NE(simple, nullptr);
    EXPECT_STREQ(simple->MobileName.GetText(), "SimpleMobile");
    EXPECT_TRUE(simple->SolidNonDeferred);
    EXPECT_FALSE(simple->Deferred);
    EXPECT_TRUE(gShaderManager.FindFamily("DeferredComposition")->Deferred);
    EXPECT_EQ(gShaderManager.FindFamily("Missing"), nullptr);
    EXPECT_EQ(gShaderManager.FindFamily(nullptr), nullptr);

    // The engine's own binary form of every family reproduces its record.
    const std::string file = ReadBytes(DefinitionPath());
    // The records start after a 16 byte header. Each is a 32 bit size followed by that many bytes,
    // in the order in which GetFamily() numbers the families.
    size_t at = 16;
    const RTTIPropertyManager* manager = ShaderFamily::BuildPropertyManager();
    for (int i = 0; i < gShaderManager.GetFamilyCount(); ++i)
    {
        // Makes sure the size field lies inside the file before it is copied out. memcpy is used
        // because a record can start at an address not aligned for a 32 bit read.
        ASSERT_LE(at + 4, file.size());
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at, 4);
        const ShaderFamily* family = gShaderManager.GetFamily(i);
        SCOPED_TRACE(family->Name.GetTextSafe());
        // WriteBinary without a buffer only returns the size needed; the second call fills the
        // buffer. A differing size would make the comparison below fail as well.
        std::vector<char> written(manager->WriteBinary(nullptr, family, 0));
        manager->WriteBinary(written.data(), family, 0);
        EXPECT_EQ(std::string(written.data(), written.size()), file.substr(at + 4, size));
        at += 4 + size;
    }
    // The walk must end exactly at the end of the file, so no bytes are left that no family
    // accounts for.
    EXPECT_EQ(at, file.size());
}

TEST_F(ShaderManagerTest, DamagedDefinitionFilesFailCleanly)
{
    struct Case
    {
        const char* Which;
        bool MagicMessage;
    };
    const Case cases[] = {
        {"badmagic", true}, {"short", false},     {"lyingcount", false},
        {"lyingsize", false}, {"truncated", false}, {"overrun", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Which);
        WriteDefinitions(c.Which);
        // Starts as the opposite of the expected result, so the check cannot pass on a value that
        // Init did not write.
        bool ok = true;
        const std::string log = InitCapturing(true, ok);
        EXPECT_FALSE(ok);
        // Only the wrong magic has a message of its own. The other kinds of damage, a short file
        // included, are reported by the general message alone, which must appear once in each
        // case.
        EXPECT_EQ(CountOf(log, "Shaders.DefBin magic mismatch"), c.MagicMessage ? 1u : 0u) << log;
        EXPECT_EQ(CountOf(log, "Unable to load shader definition file"), 1u) << log;
        EXPECT_NE(log.find("ShaderManager closed"), std::string::npos);
        // This also prepares the next round: Init on a manager that is still open would fail for
        // that reason and hide what the next file does.
        ExpectClosedAndEmpty();
    }
}

TEST_F(ShaderManagerTest, AZeroSizeRecordLeavesAnEmptyFamily)
{
    WriteDefinitions("zerosize");
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(gShaderManager.GetFamilyCount(), 3);
    ScopedCriticalSection lock(gShaderManager.GetLock());
    // The record of size zero sits between two others. It keeps its place as a family without name
    // or options, so the indices of the families after it do not shift.
    EXPECT_TRUE(gShaderManager.GetFamily(1)->Name.IsEmpty());
    EXPECT_EQ(gShaderManager.GetFamily(1)->OptionsByName.Size(), 0);
}

TEST_F(ShaderManagerTest, AMissingDefinitionFile)
{
    bool ok = false;
    std::string log = InitCapturing(true, ok);
    EXPECT_TRUE(ok) << log;  // allowed until the data set carries one
    EXPECT_TRUE(gShaderManager.IsInitialized());
    EXPECT_EQ(gShaderManager.GetFamilyCount(), 0);
    EXPECT_EQ(log.find("Unable to load shader definition file"), std::string::npos);
    // Needed before the next Init, which would otherwise fail because the manager is open and not
    // because the file is missing.
    gShaderManager.Close();

    ShaderManager::SetMissingDefinitionFileAllowed(false);
    log = InitCapturing(true, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountOf(log, "Unable to load shader definition file"), 1u) << log;
    EXPECT_EQ(log.find("magic mismatch"), std::string::npos);
    ExpectClosedAndEmpty();
}

TEST_F(ShaderManagerTest, SourceFormDefinitionsAreNotSupported)
{
    // The file itself is valid, so the failure can only come from asking for the source form.
    WriteDefinitions("families");
    bool ok = true;
    const std::string log = InitCapturing(false, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountOf(log, "Unable to load shader definition file"), 1u) << log;
    ExpectClosedAndEmpty();
}

TEST_F(ShaderManagerTest, InitOnAnInitialisedManagerClosesAndFails)
{
    WriteDefinitions("empty");
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    // The second call does more than fail: it also closes the working manager. Code that wants to
    // start again has to call Close() first.
    InitCapturing(true, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(gShaderManager.IsInitialized());
}

TEST_F(ShaderManagerTest, WithoutFamiliesEveryLoadFails)
{
    WriteDefinitions("empty");
    bool ok = false;
    const std::string initLog = InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(gShaderManager.GetFamilyCount(), 0);
    // The standard shaders were asked for too, each one failing.
    EXPECT_NE(initLog.find("Cannot load shader SimpleShader with options TEXTURE CLAMP_OUTPUT"), std::string::npos);

    // Marker values that are compared but never dereferenced. They show that a failed load leaves
    // the caller's pointers as they were and does not set them to null.
    ResourceShader* vertex = reinterpret_cast<ResourceShader*>(0x1);
    ResourceShader* pixel = reinterpret_cast<ResourceShader*>(0x2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gShaderManager.LoadShader("UI", "NO_TEXTURE", &vertex, &pixel, false, true, 0));
    EXPECT_FALSE(gShaderManager.LoadShader(nullptr, nullptr, &vertex, &pixel, false, true, 0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Cannot load shader UI with options NO_TEXTURE"), std::string::npos) << log;
    // Null names are logged as empty text, which is why two spaces follow "shader".
    EXPECT_NE(log.find("Cannot load shader  with options "), std::string::npos) << log;
    EXPECT_EQ(vertex, reinterpret_cast<ResourceShader*>(0x1));
    EXPECT_EQ(pixel, reinterpret_cast<ResourceShader*>(0x2));
}

TEST_F(ShaderManagerTest, TheSameVariantGivesTheSameResourcesWithOneMoreReference)
{
    WriteDefinitions("families");
    WriteTestSources();
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);

    ResourceShader* v1 = nullptr;
    ResourceShader* p1 = nullptr;
    ResourceShader* v2 = nullptr;
    ResourceShader* p2 = nullptr;
    ASSERT_TRUE(gShaderManager.LoadShader("Test", "B", &v1, &p1, true, true, 0x40));
    // Family and option names ignore case, a comma separates options and an unknown option is
    // skipped. Both calls thus arrive at the mask "2" for B, and so at the same names and
    // resources.
    ASSERT_TRUE(gShaderManager.LoadShader("test", "b, UNKNOWN", &v2, &p2, true, true, 0));
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(p1, p2);
    EXPECT_STREQ(v1->GetName(), ("Test/2" + Zeros(31) + ".vsh").c_str());
    EXPECT_STREQ(p1->GetName(), ("Test/2" + Zeros(31) + ".psh").c_str());
    EXPECT_EQ(v1->GetType(), static_cast<uint32_t>(ResourceShader::SHADERTYPE_VERTEX));
    EXPECT_EQ(p1->GetType(), static_cast<uint32_t>(ResourceShader::SHADERTYPE_PIXEL));
    // The flag came with the first load. The second load passed 0 and did not clear it.
    EXPECT_TRUE(v1->GetFlags() & 0x40);
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        EXPECT_EQ(v1->GetReferenceCount(), 2);
        EXPECT_EQ(p1->GetReferenceCount(), 2);
    }
    ASSERT_NE(v1->GetVertexShader(), nullptr);
    EXPECT_TRUE(v1->GetVertexShader()->IsVertexShader());
    EXPECT_EQ(v1->GetPixelShader(), nullptr);
    ASSERT_NE(p1->GetPixelShader(), nullptr);
    EXPECT_TRUE(p1->GetPixelShader()->IsPixelShader());
    EXPECT_NE(v1->GetVertexShader()->GetShader(), nullptr);
    // Two loads, one compilation per stage.
    EXPECT_EQ(Compiled().size(), 2u);

    // Each successful load adds a reference to both resources. The two pairs are the same objects,
    // so each one is released twice here.
    for (ResourceShader* r : {v1, p1, v2, p2})
        r->Release();
}

TEST_F(ShaderManagerTest, ASourceIsDefinesThenTheFileWithIncludesExpanded)
{
    WriteDefinitions("families");
    WriteTestSources();
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);

    // C enforces D, which only the pixel shader takes.
    ResourceShader* vertex = nullptr;
    ResourceShader* pixel = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gShaderManager.LoadShader("Test", "A C", &vertex, &pixel, false, false, 0));
    testing::internal::GetCapturedStderr();
    const std::vector<CompiledShader> compiled = Compiled();
    // A and C are bits 0 and 2, giving 1 + 4 = 5 for the vertex shader. The pixel shader adds D,
    // bit 3, giving 13, the digit D.
    const CompiledShader* vs = FindCompiled(compiled, "Test/5" + Zeros(31) + ".vsh");
    const CompiledShader* ps = FindCompiled(compiled, "Test/D" + Zeros(31) + ".psh");
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(vs->Vertex);
    EXPECT_FALSE(ps->Vertex);
    // An include is replaced by the file's text plus one newline. "inc/b.h" already ends in a
    // newline, so an empty line follows B1; "inc/a.h" does not, so V2 comes directly after A2. The
    // include without quotes disappears with its line. The defines come first, one per option.
    EXPECT_EQ(vs->Source, "#define A\n#define C\nV1\nA1\nB1\n\nA2\nV2\n");
    EXPECT_EQ(ps->Source, "#define A\n#define C\n#define D\nP\n");
    EXPECT_EQ(vertex->GetState(), static_cast<uint32_t>(RESOURCESTATE_LOADED));
    EXPECT_EQ(vertex->GetDefinitionStamp(), 0x1122334455667788ull);
    // The device keeps no source, so the object keeps none either.
    EXPECT_EQ(static_cast<VertexShaderObject*>(vertex->GetVertexShader())->KeptCode, nullptr);
    vertex->Release();
    pixel->Release();
}

TEST_F(ShaderManagerTest, AVertexObjectKeepsItsSourceWhenTheDeviceDoes)
{
    WriteDefinitions("families");
    WriteTestSources();
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    // Set after Init, so it applies to the shaders loaded from here on.
    gKeepSource = true;
    ResourceShader* vertex = nullptr;
    ResourceShader* pixel = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gShaderManager.LoadShader("Test", "F", &vertex, &pixel, true, true, 0));
    testing::internal::GetCapturedStderr();
    const VertexShaderObject* object = static_cast<VertexShaderObject*>(vertex->GetVertexShader());
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->KeptCode, nullptr);
    // The string is built from KeptCodeSize, so the size must cover exactly the expanded text,
    // defines included, without a terminating zero.
    EXPECT_EQ(std::string(object->KeptCode, object->KeptCodeSize), "#define F\nV1\nA1\nB1\n\nA2\nV2\n");
    vertex->Release();
    pixel->Release();
}

TEST_F(ShaderManagerTest, AMissingSourceFailsTheLoad)
{
    WriteDefinitions("families");
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    ResourceShader* vertex = nullptr;
    ResourceShader* pixel = nullptr;
    testing::internal::CaptureStderr();
    // The load call succeeds because family and options are known. A missing file shows only
    // later, as a shader object without a device shader, so neither this result nor the LOADED
    // state proves that a shader can be used; GetShader() has to be checked.
    ASSERT_TRUE(gShaderManager.LoadShader("Test", nullptr, &vertex, &pixel, false, false, 0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unable to load shader source: test.vsh"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to load shader source: test.fsh"), std::string::npos) << log;
    EXPECT_EQ(vertex->GetState(), static_cast<uint32_t>(RESOURCESTATE_LOADED));  // loaded, failed
    ASSERT_NE(vertex->GetVertexShader(), nullptr);
    EXPECT_EQ(vertex->GetVertexShader()->GetShader(), nullptr);
    EXPECT_TRUE(Compiled().empty());
    vertex->Release();
    pixel->Release();
}

TEST_F(ShaderManagerTest, ReloadKeepsTheShaderWhenTheDefinitionFileChanged)
{
    WriteDefinitions("families");
    WriteTestSources();
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    ResourceShader* vertex = nullptr;
    ResourceShader* pixel = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gShaderManager.LoadShader("Test", "A", &vertex, &pixel, false, false, 0));
    testing::internal::GetCapturedStderr();
    // Kept to show that a reload swaps the device shader inside the object and not the object
    // itself, so pointers to it held elsewhere stay good.
    ShaderObject* object = vertex->GetVertexShader();
    DeviceShader* first = object->GetShader();
    ASSERT_NE(first, nullptr);

    // Same definitions: the source is compiled again into the same object.
    testing::internal::CaptureStderr();
    vertex->Reload();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(vertex->GetVertexShader(), object);
    // One vertex and one pixel compilation from the load plus one vertex compilation from the
    // reload. Reloading one stage leaves the other alone.
    EXPECT_EQ(Compiled().size(), 3u);
    EXPECT_EQ(gLiveDeviceShaders.load(), 2);  // the first one was released

    // New definitions, new stamp: the reload is refused.
    gShaderManager.Close();
    WriteDefinitions("restamped");
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    testing::internal::CaptureStderr();
    vertex->Reload();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Cannot reload shader Test/1" + Zeros(31) +
                       ".vsh because definition file has changed. Please restart the application."),
              std::string::npos)
        << log;
    // A refused reload leaves the working shader in place and compiles nothing. The digits in a
    // name are only option positions and have a meaning just together with the definitions they
    // came from.
    EXPECT_EQ(vertex->GetVertexShader(), object);
    EXPECT_EQ(Compiled().size(), 3u);
    vertex->Release();
    pixel->Release();
}

TEST_F(ShaderManagerTest, ReloadShadersDoesNothingInBinaryDataMode)
{
    WriteDefinitions("families");
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    testing::internal::CaptureStderr();
    gShaderManager.ReloadShaders();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Reloading shaders"), std::string::npos) << log;
    EXPECT_EQ(gShaderManager.GetFamilyCount(), 14);
}

TEST_F(ShaderManagerTest, ResolvingCompiledNames)
{
    WriteDefinitions("families");
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);

    DynArray<ShaderOptionName> names;
    // Bits 0 (A), 6 (FINAL_TARGET_NO_SRGB, pixel only) and 7 (HARDWARE_DEPTH).
    const std::string digits = "1C" + Zeros(30);
    ASSERT_TRUE(gShaderManager.ResolveShaderFile(("Test/" + digits + ".psh").c_str(), names, false));
    ASSERT_EQ(names.Size(), 3);
    // The names come in bit order, so index 1 is bit 6.
    EXPECT_STREQ(names[1].Text, "FINAL_TARGET_NO_SRGB");
    ASSERT_TRUE(gShaderManager.ResolveShaderFile(("Test/" + digits + ".psh").c_str(), names, true));
    EXPECT_EQ(names.Size(), 1);
    EXPECT_FALSE(gShaderManager.ResolveShaderFile(("Nope/" + digits + ".psh").c_str(), names, false));
    // The list still held one name from the call before. A failure empties it, so a caller never
    // sees stale options.
    EXPECT_EQ(names.Size(), 0);
    EXPECT_FALSE(gShaderManager.ResolveShaderFile(digits.c_str(), names, false));
    EXPECT_FALSE(gShaderManager.ResolveShaderFile("Test/xyz.vsh", names, false));

    struct Case
    {
        uint32_t Flags;
        std::string Name;
        std::string Expected;
    };
    // ResolveShaderName sets or clears the bits of the device options to match
    // DeviceShaderOptionFlags and leaves other bits alone. With flags 0, the pixel name "1C" loses
    // bits 6 and 7 and becomes "10", while the vertex name loses only bit 7 and becomes "14". The
    // suffix decides the stage in either case of letters and is kept as written.
    const Case cases[] = {
        // Flags 0 clears the device options of the name's stage.
        {0, "Test/" + digits + ".psh", "Test/1" + Zeros(31) + ".psh"},
        {0, "Test/" + digits + ".vsh", "Test/14" + Zeros(30) + ".vsh"},  // bit 6 is no vertex option
        {DEVICESHADEROPTION_HARDWARE_DEPTH, "Test/" + Zeros(32) + ".psh", "Test/08" + Zeros(30) + ".psh"},
        {DEVICESHADEROPTION_HARDWARE_DEPTH | DEVICESHADEROPTION_FINAL_TARGET_NO_SRGB, "Test/" + Zeros(32) + ".PSH",
         "Test/0C" + Zeros(30) + ".PSH"},
        {DEVICESHADEROPTION_FINAL_TARGET_NO_SRGB, "Test/" + Zeros(32) + ".vsh", "Test/" + Zeros(32) + ".vsh"},
        // Families without the options, unknown families and odd names stay.
        {DEVICESHADEROPTION_HARDWARE_DEPTH, "UI/" + Zeros(32) + ".psh", "UI/" + Zeros(32) + ".psh"},
        {0, "Nope/" + digits + ".psh", "Nope/" + digits + ".psh"},
        {0, "Test/" + digits, "Test/" + digits},
        {0, "Test." + digits, "Test." + digits},
        {0, "Test/0G" + Zeros(30) + ".psh", "Test/0G" + Zeros(30) + ".psh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        gShaderManager.DeviceShaderOptionFlags = c.Flags;
        // The name is rewritten in place, so it needs a writable copy with its terminating zero.
        // The number of digits does not change, so the buffer need not grow.
        std::vector<char> buffer(c.Name.begin(), c.Name.end());
        buffer.push_back(0);
        gShaderManager.ResolveShaderName(buffer.data());
        EXPECT_STREQ(buffer.data(), c.Expected.c_str());
    }
    // A null name must be accepted without effect.
    gShaderManager.ResolveShaderName(nullptr);

    // Device options join every option string LoadShader is given.
    WriteTestSources();
    gShaderManager.DeviceShaderOptionFlags = DEVICESHADEROPTION_HARDWARE_DEPTH | DEVICESHADEROPTION_FINAL_TARGET_NO_SRGB;
    ResourceShader* vertex = nullptr;
    ResourceShader* pixel = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gShaderManager.LoadShader("Test", nullptr, &vertex, &pixel, true, false, 0));
    testing::internal::GetCapturedStderr();
    // Both device options are on, but only the hardware depth option belongs to the vertex stage,
    // giving 8 in the second digit. The pixel stage takes both, 4 + 8 = C.
    EXPECT_STREQ(vertex->GetName(), ("Test/08" + Zeros(30) + ".vsh").c_str());
    EXPECT_STREQ(pixel->GetName(), ("Test/0C" + Zeros(30) + ".psh").c_str());
    gShaderManager.DeviceShaderOptionFlags = 0;
    gResourceManager.Flush();
    vertex->Release();
    pixel->Release();
}

TEST_F(ShaderManagerTest, IncludeExpansion)
{
    WriteSource("inc/plain.h", "X");
    WriteSource("self.h", "S\n#include \"self.h\"\n");
    struct Case
    {
        const char* Text;
        const char* Expected;
        bool Complete;
        const char* Message;
    };
    // A found file brings its text and one newline even when the directive ended the text without
    // one. A missing file drops the line with its newline and makes the result false, but the rest
    // of the text is still processed. The message splits the path: "inc/missing.h" is reported as
    // missing.h in locals/inc.
    const Case cases[] = {
        {"no directive\n", "no directive\n", true, nullptr},
        {"a\n#include \"inc/plain.h\"\nb", "a\nX\nb", true, nullptr},
        {"a\n#include \"inc/plain.h\"", "a\nX\n", true, nullptr},
        {"#include <plain.h>\nb", "b", true, nullptr},  // fewer than two quotes: the line goes
        {"#include \"plain.h\nb", "b", true, nullptr},
        {"a\n#include \"missing.h\"\nb", "a\nb", false, "Unable to include: missing.h (path: locals/)"},
        {"#include \"inc/missing.h\"\n", "", false, "Unable to include: missing.h (path: locals/inc)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        uint32_t length = static_cast<uint32_t>(std::strlen(c.Text));
        // The text has to come from CountedMalloc because ResolveIncludes takes the pointer and
        // the length by reference and can put a new buffer in its place. The length leaves out the
        // terminating zero, hence the extra byte.
        char* text = static_cast<char*>(CountedMalloc(length + 1));
        std::memcpy(text, c.Text, length + 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ResourceShader::ResolveIncludes(text, length, "locals"), c.Complete);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(text, length), c.Expected);
        EXPECT_EQ(text[length], 0);
        if (c.Message)
        {
            EXPECT_NE(log.find(c.Message), std::string::npos) << log;
            // Then the fallback folder, which fails too.
            EXPECT_EQ(CountOf(log, "Unable to include: "), 2u) << log;
            EXPECT_NE(log.find("../../Shaders/)"), std::string::npos) << log;
        }
        // Frees whatever buffer the pointer refers to after the call, which need not be the one
        // allocated above.
        MemoryFree(text);
    }

    // A file that includes itself stops at the depth limit with an error.
    const char* selfInclude = "#include \"self.h\"\nend";
    uint32_t length = static_cast<uint32_t>(std::strlen(selfInclude));
    char* text = static_cast<char*>(CountedMalloc(length + 1));
    std::memcpy(text, selfInclude, length + 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ResourceShader::ResolveIncludes(text, length, "locals"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(log, "Unable to include: self.h (nested deeper than 16 files)"), 1u) << log;
    const std::string result(text, length);
    // Each of the 16 permitted levels adds its S line. The directive in the innermost one is
    // refused and removed, so no include is left, and the text after the first directive still
    // follows.
    EXPECT_EQ(CountOf(result, "S\n"), 16u) << result;
    EXPECT_EQ(result.find("#include"), std::string::npos);
    EXPECT_EQ(result.substr(result.size() - 3), "end");
    MemoryFree(text);
}

TEST_F(ShaderManagerTest, ShaderWrapper)
{
    // The second Load below trips this assertion on purpose. The object announces it and must be
    // alive when that happens.
    const TestSupport::ExpectedAssertions assertionsExpected{"!VertexShaderResource"};
    WriteDefinitions("families");
    WriteTestSources();
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);

    ShaderWrapper wrapper;
    EXPECT_FALSE(wrapper.IsValid());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(wrapper.Load("Test", "E", 0));
    // Loading over held resources would lose the references to them, so the wrapper refuses until
    // it is released.
    EXPECT_FALSE(wrapper.Load("Test", "E", 0));  // holds resources already
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("!VertexShaderResource"), std::string::npos) << log;
    // The load has to be through before Resolve, which takes the two shader objects from the
    // loaded resources. Only then is the wrapper valid.
    gResourceManager.Flush();
    wrapper.Resolve();
    EXPECT_TRUE(wrapper.IsValid());
    EXPECT_TRUE(wrapper.VertexShader->IsVertexShader());
    EXPECT_TRUE(wrapper.PixelShader->IsPixelShader());
    wrapper.Release();
    EXPECT_FALSE(wrapper.IsValid());
    EXPECT_EQ(wrapper.VertexShaderResource, nullptr);

    ShaderWrapper unknown;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unknown.Load("Nope", nullptr, 0));
    testing::internal::GetCapturedStderr();
    // Resolve may also follow a failed Load: with no resources it leaves the wrapper invalid.
    unknown.Resolve();
    EXPECT_FALSE(unknown.IsValid());
}

TEST_F(ShaderManagerTest, StandardShadersAndTexturesFromTheProjectSources)
{
    // The mount must change before Init, which loads the standard shaders; otherwise it would look
    // for their sources in the empty test folder.
    Mount(std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/Shaders/Sources");
    WriteDefinitions("families");
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);

    // Together with the list further down this covers the indices 0 to 24, each once. A new
    // standard shader has to be added to one of the two.
    const uint32_t loaded[] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 24};
    for (uint32_t index : loaded)
    {
        SCOPED_TRACE(index);
        const ShaderDefinition& definition = gShaderManager.StandardShaderDefinitions[index];
        ASSERT_NE(definition.vsRes, nullptr);
        ASSERT_NE(definition.psRes, nullptr);
        ASSERT_NE(definition.VertexShader, nullptr);
        ASSERT_NE(definition.PixelShader, nullptr);
        EXPECT_TRUE(definition.VertexShader->IsVertexShader());
        EXPECT_TRUE(definition.PixelShader->IsPixelShader());
        EXPECT_NE(definition.VertexShader->GetShader(), nullptr);
        EXPECT_NE(definition.PixelShader->GetShader(), nullptr);
    }
    // Settings off and binary data: no upscale, fake shadow or lightmap view.
    for (uint32_t index : {8u, 9u, 10u, 20u, 21u, 22u, 23u})
    {
        const ShaderDefinition& definition = gShaderManager.StandardShaderDefinitions[index];
        EXPECT_TRUE(!definition.vsRes && !definition.psRes && !definition.VertexShader) << index;
    }
    // None and empty options name the same shaders.
    EXPECT_EQ(gShaderManager.StandardShaderDefinitions[STANDARDSHADER_UI].vsRes,
              gShaderManager.StandardShaderDefinitions[STANDARDSHADER_UI_NO_TEXTURE].vsRes);
    EXPECT_NE(gShaderManager.StandardShaderDefinitions[STANDARDSHADER_UI].psRes,
              gShaderManager.StandardShaderDefinitions[STANDARDSHADER_UI_NO_TEXTURE].psRes);
    EXPECT_EQ(gShaderManager.StandardTextures[STANDARDTEXTURE_NONE].txtRes, nullptr);
    EXPECT_EQ(gShaderManager.StandardTextures[STANDARDTEXTURE_SHADOW_DYNAMIC].txtRes, nullptr);
    // The slots that may be empty here come before STANDARDTEXTURE_WHITE, so from there on each
    // one must hold a texture.
    for (uint32_t slot = STANDARDTEXTURE_WHITE; slot < STANDARDTEXTURE_COUNT; ++slot)
        EXPECT_NE(gShaderManager.StandardTextures[slot].txtRes, nullptr) << slot;

    // What the device was given: the prelude-free text with defines and the
    // project's includes expanded.
    const std::vector<CompiledShader> compiled = Compiled();
    const CompiledShader* textured =
        FindCompiled(compiled, gShaderManager.StandardShaderDefinitions[STANDARDSHADER_SIMPLE_TEXTURE].vsRes->GetName());
    ASSERT_NE(textured, nullptr);
    // rfind with position 0 can only match at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(textured->Source.rfind("#define TEXTURE\n", 0), 0u);
    EXPECT_NE(textured->Source.find("attribute vec2 UV0;"), std::string::npos);
    const CompiledShader* uiPixel =
        FindCompiled(compiled, gShaderManager.StandardShaderDefinitions[STANDARDSHADER_UI].psRes->GetName());
    ASSERT_NE(uiPixel, nullptr);
    EXPECT_NE(uiPixel->Source.find("precision mediump float;"), std::string::npos);
    EXPECT_EQ(uiPixel->Source.find("#include"), std::string::npos);
    EXPECT_NE(uiPixel->Source.rfind("#define", 0), 0u);  // no options, so no define lines

    // Close drops every reference and the render thread releases every shader.
    gShaderManager.Close();
    // Read directly after Close without waiting, so Close may not return before the device shaders
    // are gone.
    EXPECT_EQ(gLiveDeviceShaders.load(), 0);
    // The name comes from the recorded copy. The resource that owned it may no longer exist at
    // this point.
    EXPECT_FALSE(Listed(textured->Name.c_str()));
    for (const StandardTextureDefinition& texture : gShaderManager.StandardTextures)
        EXPECT_EQ(texture.txtRes, nullptr);
}

TEST_F(ShaderManagerTest, ProjectSettingsAddTheUpscaleAndFakeShadowShaders)
{
    Mount(std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/Shaders/Sources");
    WriteDefinitions("families");
    // Both settings must be on before Init, which decides from them which standard shaders and
    // textures to load. TearDown restores the saved values.
    gProjectConfig.Outlines = true;
    gProjectConfig.FakeShadows = true;
    bool ok = false;
    InitCapturing(true, ok);
    ASSERT_TRUE(ok);
    for (uint32_t index : {8u, 9u, 10u})
    {
        const ShaderDefinition& definition = gShaderManager.StandardShaderDefinitions[index];
        EXPECT_TRUE(definition.VertexShader && definition.PixelShader) << index;
    }
    EXPECT_NE(gShaderManager.StandardTextures[STANDARDTEXTURE_SHADOW_DYNAMIC].txtRes, nullptr);
    // 20 is 16 + 4, so either of the two flags is enough for this check.
    EXPECT_TRUE(gShaderManager.StandardTextures[STANDARDTEXTURE_SHADOW_DYNAMIC].txtRes->GetFlags() & 20u);
    // These stay empty with both settings on as well: they depend on the binary data mode and not
    // on the project settings.
    for (uint32_t index : {20u, 21u, 22u, 23u})
        EXPECT_EQ(gShaderManager.StandardShaderDefinitions[index].vsRes, nullptr);
}
