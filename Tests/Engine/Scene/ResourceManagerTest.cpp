/*
 * Exercises the resource manager with its real loader thread over a temporary folder tree: lookup
 * by name, reference counts, queued and direct loads, eviction, removal, preheating and closing.
 * Requests put messages in the loader's queue, and Flush waits until they are handled, so tests
 * flush before they look at results. Much of the behaviour shows only in the log, which is
 * captured from stderr. All tests share the global gResourceManager, which the fixture opens after
 * mounting its folders and closes before removing them. GatedTestTemplate can hold the loader
 * still, which makes the states in between observable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Core/FileSystem.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Type numbers for the two test templates, registered further down; they must not collide with
// those of real entity types.
constexpr uint32_t GATED_TYPE = 900;
constexpr uint32_t HOLDER_TYPE = 901;

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // Moves on by one character, so overlapping matches count as well.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
}  // namespace

// A template whose load waits until the test opens the gate: it keeps the
// loader thread busy for as long as a test needs.
class GatedTestTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(GatedTestTemplate)

public:
    // Both are atomic because the test thread and the loader thread use them at the same time.
    static std::atomic<bool> Open;
    static std::atomic<int> Loads;
    bool LoadBinary() override
    {
        // Blocks whichever thread does the load. The short sleep keeps the wait from using a whole
        // core.
        while (!Open.load())
            usleep(1000);
        // Never reset between tests, so a test compares it with the value it read beforehand.
        ++Loads;
        return true;
    }
};
// Starts open, so that a load by a test that does not use the gate returns at once.
std::atomic<bool> GatedTestTemplate::Open{true};
std::atomic<int> GatedTestTemplate::Loads{0};
RTTI_IMPLEMENT_CLASS(GatedTestTemplate, EntityTemplate, "Test template with a gated load")
void GatedTestTemplate::RegisterProperties(RTTIPropertyManager*) {}

// A template that holds a texture while it lives, as mesh templates do.
class TextureHolderTestTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(TextureHolderTestTemplate)

public:
    ~TextureHolderTestTemplate() override
    {
        // Held stays null when the template was never loaded; then there is no reference to give
        // back.
        if (Held)
            Held->Release();
    }
    bool LoadBinary() override
    {
        // GetResource returns with a reference added, which the destructor releases. The texture
        // is only created and listed here; its file is not loaded.
        Held = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, "held", 0, true, 0);
        return Held != nullptr;
    }
    Resource* Held = nullptr;
};
RTTI_IMPLEMENT_CLASS(TextureHolderTestTemplate, EntityTemplate, "Test template holding a texture")
void TextureHolderTestTemplate::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
// The comma expression makes both Register calls while static objects are initialized, before any
// test runs, and then yields true. The constant itself is not read, hence maybe_unused.
[[maybe_unused]] const bool TestTypesRegistered =
    (TemplateRegister::GetInstance().Register(GATED_TYPE, ENTITY_NULL, "GatedTestTemplate"),
     TemplateRegister::GetInstance().Register(HOLDER_TYPE, ENTITY_NULL, "TextureHolderTestTemplate"), true);

class ResourceManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_res_");
        ASSERT_FALSE(Root.empty());
        for (const char* sub : {"/textures", "/scenes", "/sounds", "/Animations"})
            ASSERT_EQ(mkdir((Root + sub).c_str(), 0777), 0);
        ASSERT_TRUE(FileSystem::MountDirectory("textures", (Root + "/textures").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/scenes").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("sounds", (Root + "/sounds").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("Animations", (Root + "/Animations").c_str()));
        gResourceManager.Init(true);
        // The mask belongs to the global manager, and a test that stopped early may have left it
        // narrowed.
        gResourceManager.SetLoadMask(0xFFFFFFFFu);
        GatedTestTemplate::Open = true;
    }
    void TearDown() override
    {
        // The gate opens before Close: a loader still waiting in GatedTestTemplate::LoadBinary
        // could otherwise never finish its message.
        GatedTestTemplate::Open = true;
        gResourceManager.Close();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // The content does not matter but the length does: files of 150 bytes and more load in these
    // tests, while one of 144 bytes counts as failed.
    void WriteTexture(const char* folder, const char* name, size_t size = 200)
    {
        const std::string path = Root + "/" + folder + "/" + name + ".texture";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bytes(size, 'x');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // The reference that comes with the result belongs to the caller, who must release it; a
    // fixture that closes with references left would have its Close refused.
    Resource* Texture(const char* name, uint32_t flags = 0, bool create = true)
    {
        return gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name, 0, create, flags);
    }

    // Whether a resource of the class is still listed (adds no reference).
    bool Listed(uint32_t resourceClass, const char* name)
    {
        // The loader thread changes the class tables too, so they are read under the manager's
        // mutex.
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        return gResourceManager.GetClassTable(resourceClass)->Find(name) != nullptr;
    }

    std::string Root;
};
}  // namespace

TEST_F(ResourceManagerTest, OneResourcePerNameWhateverCaseAndSlashes)
{
    Resource* first = Texture("Props\\Wood\\Oak");
    ASSERT_NE(first, nullptr);
    Resource* second = Texture("pROPS/wood/OAK");
    EXPECT_EQ(first, second);
    // The first request fixes the spelling: its case is kept and its backslashes become slashes.
    // The second request only finds it.
    EXPECT_STREQ(first->GetName(), "Props/Wood/Oak");
    // One reference for each successful request, even though both returned the same object.
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(first->GetState(), RESOURCESTATE_UNLOADED);

    // Same name in another class is another resource.
    Resource* sound = gResourceManager.GetResource(RESOURCECLASS_SOUND, "Props/Wood/Oak", 0, true, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(static_cast<void*>(sound), static_cast<void*>(first));

    // With create off this is a pure lookup, which must not leave an entry behind either.
    EXPECT_EQ(Texture("Nothing", 0, false), nullptr);
    EXPECT_FALSE(Listed(RESOURCECLASS_TEXTURE, "Nothing"));
    EXPECT_EQ(Texture(""), nullptr);
    EXPECT_EQ(Texture(nullptr), nullptr);

    first->Release();
    second->Release();
    sound->Release();
}

TEST_F(ResourceManagerTest, TableStaysSortedIgnoringCase)
{
    // Mixed case on purpose: a plain byte comparison would put B and Y before a, while the table
    // must give a, B, c, m, Y, z.
    const char* names[] = {"m", "B", "z", "a", "Y", "c"};
    Resource* made[6];
    for (int i = 0; i < 6; ++i)
        made[i] = Texture(names[i]);
    {
        // The lock lives only in this block and is given up before the references are released.
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        const DynArray<Resource*>& listed = gResourceManager.GetClassTable(RESOURCECLASS_TEXTURE)->ResourcesByName;
        ASSERT_EQ(listed.Size(), 6);
        const char* expected[] = {"a", "B", "c", "m", "Y", "z"};
        for (int i = 0; i < 6; ++i)
            EXPECT_STREQ(listed[i]->GetName(), expected[i]);
    }
    // Drops one reference per element. The pointers stay readable below, as reaching zero does not
    // delete.
    Resource::ReleaseArray(made, 6);
    for (Resource* r : made)
        EXPECT_EQ(r->GetReferenceCount(), 0);
}

TEST_F(ResourceManagerTest, ReferencesCountAndReleaseNeverDeletes)
{
    // Names the assertion that the surplus Release further down raises on purpose.
    const TestSupport::ExpectedAssertions assertionsExpected{"ResourceReferenceCount>0"};
    WriteTexture("textures", "counted");
    Resource* r = Texture("counted");
    r->AddRef();
    EXPECT_EQ(r->GetReferenceCount(), 2);
    r->Release();
    r->Release();
    EXPECT_EQ(r->GetReferenceCount(), 0);
    gResourceManager.Flush();
    EXPECT_TRUE(Listed(RESOURCECLASS_TEXTURE, "counted"));

    testing::internal::CaptureStderr();
    r->Release();  // underflow: reported, count stays
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ResourceReferenceCount>0"), std::string::npos);
    EXPECT_EQ(r->GetReferenceCount(), 0);

    // The first argument is a mask with one bit per class, and bit 0 stands for textures. This
    // eviction is what deletes the resource, so r must not be used afterwards.
    gResourceManager.EvictResources(1, 0, 0, 0);
    gResourceManager.Flush();
    EXPECT_FALSE(Listed(RESOURCECLASS_TEXTURE, "counted"));
}

TEST_F(ResourceManagerTest, LoadRequestIsPostedOnce)
{
    // The shut gate keeps the load from completing, so the queued state can be examined without a
    // race.
    GatedTestTemplate::Open = false;
    const int loadsBefore = GatedTestTemplate::Loads;
    Resource* gated = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "gated", GATED_TYPE, true, 0);
    ASSERT_NE(gated, nullptr);
    testing::internal::CaptureStderr();
    gated->RequestLoad();
    // A second message would bring its own reference and raise the count to 3.
    gated->RequestLoad();
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        // The caller's reference and the one message's.
        EXPECT_EQ(gated->GetReferenceCount(), 2);
        EXPECT_EQ(gated->GetState(), RESOURCESTATE_QUEUED);
    }
    GatedTestTemplate::Open = true;
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GatedTestTemplate::Loads, loadsBefore + 1);
    EXPECT_EQ(CountOf(err, "Loading template resource: gated"), 1u);
    // A message that finds its resource already loaded logs "skipped". None did, so only one was
    // ever posted.
    EXPECT_EQ(err.find("skipped"), std::string::npos);
    EXPECT_EQ(gated->GetState(), RESOURCESTATE_LOADED);
    // The message gave its reference back after the load; the caller's is left.
    EXPECT_EQ(gated->GetReferenceCount(), 1);
    gated->RequestLoad();  // loaded: nothing
    EXPECT_EQ(gated->GetReferenceCount(), 1);
    gated->Release();
}

TEST_F(ResourceManagerTest, SynchronousLoadMakesTheQueuedMessageSkip)
{
    WriteTexture("textures", "early");
    // The blocker has to be requested before the texture, so that the texture's message waits
    // behind it in the queue.
    GatedTestTemplate::Open = false;
    Resource* gated = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "blocker", GATED_TYPE, true, 0);
    gated->RequestLoad();  // the loader waits in this load
    Resource* texture = Texture("early");
    texture->RequestLoad();  // queued behind it
    testing::internal::CaptureStderr();
    // Passing false loads on the calling thread. The gate is still shut, so the loader cannot have
    // done this work.
    texture->EnsureLoaded(false);
    EXPECT_EQ(texture->GetState(), RESOURCESTATE_LOADED);
    // Now the loader reaches the texture's message, finds the texture loaded, logs the skip and
    // drops the message's reference, which takes the count from 2 to 1.
    GatedTestTemplate::Open = true;
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Resource load request skipped. The resource have already been loaded in between (early)"),
              std::string::npos);
    EXPECT_EQ(CountOf(err, "Loading texture resource: early"), 1u);
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    texture->Release();
    gated->Release();
}

TEST_F(ResourceManagerTest, WaiterWarnsWhileTheLoadIsDelayed)
{
    GatedTestTemplate::Open = false;
    Resource* gated = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "slow", GATED_TYPE, true, 0);
    // The gate needs its own thread, since this one is about to block in EnsureLoaded.
    std::thread opener([] {
        usleep(50000);
        GatedTestTemplate::Open = true;
    });
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    gated->EnsureLoaded(true);
    const double waitedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string err = testing::internal::GetCapturedStderr();
    opener.join();
    EXPECT_EQ(gated->GetState(), RESOURCESTATE_LOADED);
    // Once before the first 10 ms sleep, then every hundredth poll: at most
    // one more per second waited, however late the opener ran.
    EXPECT_GE(CountOf(err, "Loading of slow is causing delay!"), 1u);
    // A hundred polls of 10 ms make one second, so the limit grows by one for each full second: a
    // wait of 0.05 s allows 1 warning, one of 2.3 s allows 3.
    EXPECT_LE(CountOf(err, "Loading of slow is causing delay!"), 1u + static_cast<size_t>(waitedSeconds));
    gated->Release();
}

TEST_F(ResourceManagerTest, LoadMaskSkipsAClassAndStillMarksItLoaded)
{
    WriteTexture("textures", "masked");
    // Clears bit 0, the texture class, and leaves the other classes loadable.
    gResourceManager.SetLoadMask(~1u);
    Resource* r = Texture("masked");
    testing::internal::CaptureStderr();
    r->EnsureLoaded(true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Resource loading skipped (masked)"), std::string::npos);
    // Loaded means that the load is over, not that there is data. A waiter would otherwise never
    // return for a masked class.
    EXPECT_EQ(r->GetState(), RESOURCESTATE_LOADED);
    EXPECT_EQ(static_cast<ResourceTexture*>(r)->GetData(), nullptr);
    gResourceManager.SetLoadMask(0xFFFFFFFFu);
    r->Release();
}

TEST_F(ResourceManagerTest, FailedLoadIsLoggedAndEndsLoaded)
{
    WriteTexture("textures", "good", 300);
    // This file can be opened but is too short to be accepted, which tells a bad file from a
    // missing one.
    WriteTexture("textures", "header", 144);
    struct Case
    {
        const char* name;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"good", true, "Resource loaded successfully (good) in "},
        {"missing", false, "Unable to open texture file missing"},
        {"header", false, "Resource loading failed (header)"},
    };
    for (const Case& c : cases)
    {
        Resource* r = Texture(c.name);
        testing::internal::CaptureStderr();
        r->EnsureLoaded(true);  // returns whatever the outcome
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r->GetState(), RESOURCESTATE_LOADED) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << err;
        // The failure line must appear exactly when ok is false, so the missing file logs it in
        // addition to its own message.
        EXPECT_EQ(err.find("Resource loading failed") == std::string::npos, c.ok) << c.name;
        // A failed load reports size 0, so callers can tell from the size what the state does not
        // say.
        EXPECT_EQ(static_cast<ResourceTexture*>(r)->GetDataSize(), c.ok ? 300u : 0u);
        r->Release();
    }
}

TEST_F(ResourceManagerTest, TextureFolderAndNameFollowItsFlags)
{
    WriteTexture("scenes", "light", 150);
    WriteTexture("textures", "wall", 160);
    {
        FILE* f = std::fopen((Root + "/textures/raw.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(std::string(170, 'r').data(), 1, 170, f);
        std::fclose(f);
    }
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t size;
    };
    // The files differ in size, so the size shows which one was read. The lightmap flag leads to
    // the scenes folder, and the full file name flag takes the name as a path with its own folder
    // and extension. The two wall names both reduce to "wall", 160 bytes.
    const Case cases[] = {
        {"light", RESOURCEFLAG_LIGHTMAP, 150},
        {"wall.tga", 0, 160},       // the extension goes
        {"wall|03", 0, 160},        // so does a patch part
        {"textures/raw.bin", RESOURCEFLAG_TEXTURE_FULLFILENAME, 170},
    };
    for (const Case& c : cases)
    {
        Resource* r = Texture(c.name, c.flags);
        r->EnsureLoaded(false);
        EXPECT_EQ(static_cast<ResourceTexture*>(r)->GetDataSize(), c.size) << c.name;
        r->Release();
    }
}

TEST_F(ResourceManagerTest, NameSuffixIsTriedFirst)
{
    WriteTexture("textures", "skin", 150);
    WriteTexture("textures", "skin_h10x", 190);
    WriteTexture("textures", "plain", 150);
    gResourceManager.AddNameSuffix("_h10x");
    gResourceManager.AddNameSuffix(nullptr);  // nothing
    // Flushed before the first load, so the suffix is in force for both textures.
    gResourceManager.Flush();
    Resource* suffixed = Texture("skin");
    Resource* plain = Texture("plain");
    suffixed->EnsureLoaded(true);
    plain->EnsureLoaded(true);
    // Both skin files exist and the 190 byte one with the suffix wins. For plain there is no such
    // file, so the load falls back to the bare name and its 150 bytes.
    EXPECT_EQ(static_cast<ResourceTexture*>(suffixed)->GetDataSize(), 190u);
    EXPECT_EQ(static_cast<ResourceTexture*>(plain)->GetDataSize(), 150u);
    suffixed->Release();
    plain->Release();
}

TEST_F(ResourceManagerTest, EvictionDeletesTemplateThenItsTexturesInRounds)
{
    WriteTexture("textures", "held");
    Resource* holder = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "holder", HOLDER_TYPE, true, 0);
    ASSERT_NE(holder, nullptr);
    holder->EnsureLoaded(true);
    ASSERT_TRUE(Listed(RESOURCECLASS_TEXTURE, "held"));
    // The template is now unreferenced, but the texture still has the reference in Held. One pass
    // over the resources could evict only the template; deleting it frees the texture for another
    // round, which gives the 2 in the log.
    holder->Release();

    testing::internal::CaptureStderr();
    gResourceManager.EvictResources(0xFFFFFFFFu, 0, 0, 0);
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Listed(RESOURCECLASS_TEMPLATE, "holder"));
    EXPECT_FALSE(Listed(RESOURCECLASS_TEXTURE, "held"));
    EXPECT_NE(err.find("Evicted 2 resources"), std::string::npos) << err;
    // The template went in the first round, the texture it released in the second.
    EXPECT_LT(err.find("Removing unused resource: holder"), err.find("Removing unused resource: held"));
}

TEST_F(ResourceManagerTest, EvictionChoosesByClassAndFlags)
{
    struct Case
    {
        const char* what;
        uint32_t classMask;
        uint32_t flagMask;
        uint32_t flagValue;
        bool lightmapGoes;
        bool plainGoes;
        bool soundGoes;
        bool referencedGoes;
    };
    // A resource goes when it is unreferenced, its class bit is set and its flags under flagMask
    // equal flagValue. With the mask at LIGHTMAP and the value 0, the lightmap fails the
    // comparison and plain passes. A zero mask and value let any flags through. The referenced
    // texture stays in all cases.
    const Case cases[] = {
        {"lightmaps only", 1, RESOURCEFLAG_LIGHTMAP, RESOURCEFLAG_LIGHTMAP, true, false, false, false},
        {"everything but lightmaps", 1, RESOURCEFLAG_LIGHTMAP, 0, false, true, false, false},
        {"sounds only", 1u << RESOURCECLASS_SOUND, 0, 0, false, false, true, false},
        {"all classes", 0xFFFFFFFFu, 0, 0, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        Resource* lightmap = Texture("lightmap", RESOURCEFLAG_LIGHTMAP);
        Resource* plain = Texture("plain");
        Resource* sound = gResourceManager.GetResource(RESOURCECLASS_SOUND, "boom.ogg", 0, true, 0);
        Resource* referenced = Texture("referenced");
        // ReleaseArray wants a pointer to an array; the temporary list behind it lives until the
        // end of this statement, which is long enough.
        Resource::ReleaseArray(std::initializer_list<Resource*>{lightmap, plain, sound}.begin(), 3);
        gResourceManager.EvictResources(c.classMask, 0, c.flagMask, c.flagValue);
        gResourceManager.Flush();
        EXPECT_EQ(!Listed(RESOURCECLASS_TEXTURE, "lightmap"), c.lightmapGoes) << c.what;
        EXPECT_EQ(!Listed(RESOURCECLASS_TEXTURE, "plain"), c.plainGoes) << c.what;
        EXPECT_EQ(!Listed(RESOURCECLASS_SOUND, "boom.ogg"), c.soundGoes) << c.what;
        EXPECT_EQ(!Listed(RESOURCECLASS_TEXTURE, "referenced"), c.referencedGoes) << c.what;
        referenced->Release();
        // Clears the tables, so that the next case creates its resources anew under the same
        // names.
        gResourceManager.EvictResources(0xFFFFFFFFu, 0, 0, 0);
        gResourceManager.Flush();
    }
}

TEST_F(ResourceManagerTest, RemovedResourceLivesUntilItsLastReference)
{
    Resource* kept = Texture("kept", RESOURCEFLAG_LIGHTMAP);
    Resource* gone = Texture("gone");
    gone->Release();
    // The two removals differ by reference count: kept still has one and moves to the removed
    // list, while gone has none and is deleted.
    gResourceManager.RemoveResource(kept);
    gResourceManager.RemoveResource(gone);
    gResourceManager.Flush();
    EXPECT_FALSE(Listed(RESOURCECLASS_TEXTURE, "kept"));
    EXPECT_FALSE(Listed(RESOURCECLASS_TEXTURE, "gone"));  // deleted at once
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        const DynArray<Resource*>& removed = gResourceManager.GetClassTable(RESOURCECLASS_TEXTURE)->RemovedResources;
        ASSERT_EQ(removed.Size(), 1);
        EXPECT_EQ(removed[0], kept);
    }
    // A new request makes a new resource of the name.
    Resource* again = Texture("kept");
    // A removed resource can no longer be found by name, even though the old object is still
    // alive.
    EXPECT_NE(again, kept);
    again->Release();

    // Its flag test would keep it, but a removed resource goes once unreferenced.
    kept->Release();
    testing::internal::CaptureStderr();
    // Asks only for textures without the lightmap flag, which kept has.
    gResourceManager.EvictResources(1, 0, RESOURCEFLAG_LIGHTMAP, 0);
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Removing unused resource: kept"), std::string::npos);
    ScopedCriticalSection lock(gResourceManager.GetMutex());
    // Two resources were named kept, so the log line fits either; the empty list shows that the
    // removed one has gone. The lock ends with the test body, before TearDown closes the manager.
    EXPECT_EQ(gResourceManager.GetClassTable(RESOURCECLASS_TEXTURE)->RemovedResources.Size(), 0);
}

TEST_F(ResourceManagerTest, DataUnloadKeepsFlaggedTexturesAndReloadReachesAll)
{
    WriteTexture("textures", "keep");
    WriteTexture("textures", "drop");
    Resource* keep = Texture("keep", RESOURCEFLAG_KEEPDATA);
    Resource* drop = Texture("drop");
    Resource* unloaded = Texture("never");
    keep->EnsureLoaded(true);
    drop->EnsureLoaded(true);
    testing::internal::CaptureStderr();
    // There is no Flush before the log is read: these four calls do their work on this thread
    // before they return.
    gResourceManager.UnloadResourceData(1, 1);
    gResourceManager.ReloadUnloadedResourceData(1);
    gResourceManager.ReloadResources(1, true);
    gResourceManager.DumpResources(1, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unloading data for resource drop"), std::string::npos);
    EXPECT_EQ(err.find("Unloading data for resource keep"), std::string::npos);
    // A texture that was never loaded has no data to unload.
    EXPECT_EQ(err.find("Unloading data for resource never"), std::string::npos);
    // Keep and drop are reloaded; never stays in state 0, since a reload does not start a first
    // load.
    EXPECT_NE(err.find("Reloaded 2 resources"), std::string::npos);
    EXPECT_NE(err.find("00000200 drop, state: 2"), std::string::npos) << err;
    EXPECT_NE(err.find("00000000 never, state: 0"), std::string::npos);
    // All three are listed, but only two carry data: 200 + 200 + 0 = 400.
    EXPECT_NE(err.find("Total resNum:3 resSize:400"), std::string::npos);
    keep->Release();
    drop->Release();
    unloaded->Release();
}

TEST_F(ResourceManagerTest, ReadFileFillsTheSlotOnlyForAFileWithData)
{
    {
        FILE* f = std::fopen((Root + "/scenes/Level.BinaryScene").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite("scene-bytes", 1, 11, f);
        std::fclose(f);
        f = std::fopen((Root + "/scenes/Empty.BinaryScene").c_str(), "wb");
        std::fclose(f);
    }
    char* data = nullptr;
    // Without the size argument the caller must know the length, here 11 bytes.
    gResourceManager.ReadFile(&data, "Level", "BinaryScene", "scenes");
    gResourceManager.Flush();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, 11), "scene-bytes");
    delete[] data;

    for (const char* name : {"Empty", "Missing"})
    {
        char* untouched = nullptr;
        gResourceManager.ReadFile(&untouched, name, "BinaryScene", "scenes");
        gResourceManager.Flush();
        // A slot that is still null is how the caller learns that there was nothing to read.
        EXPECT_EQ(untouched, nullptr) << name;
    }
}

TEST_F(ResourceManagerTest, MissingPreloadListIsReported)
{
    // Starting a preload while a preheat is pending raises this assertion, which is the situation
    // set up here.
    const TestSupport::ExpectedAssertions assertionsExpected{"!_NextResourceToPreheat"};
    Resource* next = Texture("next");
    gResourceManager.SetNextResourceToPreheat(next);
    testing::internal::CaptureStderr();
    gResourceManager.PreloadResourceList("NoScene", "ResList", "scenes");
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot preload resource list from scenes/NoScene.ResList"), std::string::npos);
    // The pending preheat was given up.
    EXPECT_EQ(next->GetReferenceCount(), 1);
    next->Release();
}

TEST_F(ResourceManagerTest, PreheatPipelineHandsOverOneReference)
{
    WriteTexture("textures", "first");
    WriteTexture("textures", "second");
    Resource* first = Texture("first");
    Resource* second = Texture("second");
    // The pending slot holds its own reference, so the resource cannot be evicted while it waits.
    gResourceManager.SetNextResourceToPreheat(second);
    EXPECT_EQ(second->GetReferenceCount(), 2);
    first->EnsureLoaded(false);  // its load preheats the next and lets it go
    EXPECT_EQ(second->GetReferenceCount(), 1);
    // Must cope with an empty slot, without releasing second once more.
    gResourceManager.PreheatNextResource();  // nothing pending
    first->Release();
    second->Release();
}

TEST_F(ResourceManagerTest, LongBatchIsSplitAcrossMessages)
{
    // More resources than one message of the queue could carry.
    const uint32_t count = ResourceManager::MAX_BATCH_PER_MESSAGE * 9 + 7;
    DynArray<Resource*> batch;
    for (uint32_t i = 0; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "batch%05u", i);
        // Each third entry is null (i = 0, 3, 6 and so on), which the batch has to pass over. The
        // other names are unique, so each is a resource of its own.
        batch.Add(i % 3 == 0 ? nullptr : Texture(name));
    }
    gResourceManager.SetLoadMask(0);  // no files needed: every load is skipped
    testing::internal::CaptureStderr();
    gResourceManager.RequestLoadBatch(batch.GetData(), count);
    gResourceManager.Flush();
    testing::internal::GetCapturedStderr();
    gResourceManager.SetLoadMask(0xFFFFFFFFu);
    for (Resource* r : batch)
        if (r)
        {
            EXPECT_EQ(r->GetState(), RESOURCESTATE_LOADED);
            // Each message holds references for its part of the batch; a count of 1 shows that all
            // of them were returned, whichever message carried the resource.
            EXPECT_EQ(r->GetReferenceCount(), 1);
            r->Release();
        }
}

TEST_F(ResourceManagerTest, CloseDeletesEverythingAndInitStartsAgain)
{
    Resource* r = Texture("survivor");
    // Unreferenced, so Close is free to delete it. The pointer is dead from then on, and the test
    // looks for the resource by name only.
    r->Release();
    testing::internal::CaptureStderr();
    gResourceManager.Close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gResourceManager.IsRunning());
    EXPECT_FALSE(gResourceManager.IsInitialized());
    EXPECT_NE(err.find("ResourceManager closing..."), std::string::npos);
    EXPECT_NE(err.find("Removing unused resource: survivor"), std::string::npos);
    EXPECT_NE(err.find("ResourceManager closed"), std::string::npos);
    // Starts the manager again, which shows that a close is not final and gives TearDown a running
    // one to close.
    gResourceManager.Init(true);
    EXPECT_TRUE(gResourceManager.IsRunning());
    EXPECT_FALSE(Listed(RESOURCECLASS_TEXTURE, "survivor"));
}

TEST_F(ResourceManagerTest, TooLongNameIsRefused)
{
    // Exactly MAX_NAME characters are already too many, so an accepted name is shorter than that.
    const std::string name(ResourceManager::MAX_NAME, 'n');
    testing::internal::CaptureStderr();
    EXPECT_EQ(Texture(name.c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Resource name longer than"), std::string::npos);
}

TEST_F(ResourceManagerTest, CloseWhileResourcesAreHeldKeepsThemUntilReleased)
{
    // The text holds both the condition and the message of the assertion, quotes included.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "referenced == 0 && \"Resources still referenced when the resource manager closes\""};
    // A holder outlives a close, as a template manager closed after the
    // resource manager does: its resource must stay valid to release.
    Resource* held = Texture("held");
    ASSERT_NE(held, nullptr);
    const std::string err = TestSupport::Stderr([] { gResourceManager.Close(); });
    EXPECT_NE(err.find("ResourceManager not closed: 1 resources still referenced (first: texture held)"),
              std::string::npos)
        << err;
    // The refused close leaves the manager initialized and the resource listed, so the pointer is
    // still good for the Release below.
    EXPECT_TRUE(gResourceManager.IsInitialized());
    EXPECT_TRUE(Listed(RESOURCECLASS_TEXTURE, "held"));
    // Takes the count to 0, the one thing that stood in the way of the second Close.
    held->Release();

    // Once nothing is held the close goes through; the fixture's Init and
    // Close around the next test still pair up.
    const std::string closed = TestSupport::Stderr([] { gResourceManager.Close(); });
    EXPECT_FALSE(gResourceManager.IsInitialized());
    EXPECT_EQ(closed.find("still referenced"), std::string::npos) << closed;
    gResourceManager.Init(true);
}
