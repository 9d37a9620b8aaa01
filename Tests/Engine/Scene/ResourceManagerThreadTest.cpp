// Several threads take, load and drop resources while the loader loads and
// evicts them; run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Support/TestFiles.h"

namespace
{
// Even indices below this count get a file and odd ones do not, so the threads work on 12 loadable
// textures and 12 missing ones.
constexpr int NAMES = 24;

std::string NameOf(int i)
{
    // The two-digit form has to agree with the file names built in the test: index 8 gives Tex08
    // in both places. The name uses a backslash, while the log is searched for "Shared/Tex" with a
    // forward slash.
    char name[32];
    std::snprintf(name, sizeof(name), "Shared\\Tex%02d", i);
    return name;
}
}  // namespace

TEST(ResourceManagerThreads, AcquireReleaseWhileTheLoaderLoadsAndEvicts)
{
    FileSystem::UnmountAll();
    const std::string root = TestSupport::MakeTempDir("brenil_rthr_");
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(mkdir((root + "/Shared").c_str(), 0777), 0);
    for (int i = 0; i < NAMES; i += 2)  // every other texture exists
    {
        std::string path = root + "/Shared/Tex";
        path += std::to_string(i / 10) + std::to_string(i % 10) + ".texture";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Each length is different (Tex04 holds 204 bytes), so a texture that ended up with
        // another one's data would show as a wrong size.
        const std::string bytes(200 + i, 't');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ASSERT_TRUE(FileSystem::MountDirectory("textures", root.c_str()));
    gResourceManager.Init(true);

    // The capture starts before the first thread and ends after the last join, so it covers the
    // output of the whole run.
    testing::internal::CaptureStderr();
    std::atomic<bool> stop{false};
    std::atomic<int> wrongSize{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t)
        users.emplace_back([t, &wrongSize] {
            for (int round = 0; round < 60; ++round)
            {
                // Since 7 and 24 share no factor, 60 rounds take each thread through all 24 names
                // at least twice. The offset of 5 per thread makes them collide at different
                // moments: thread 1 in round 2 gets 14 + 5 = 19, a missing file.
                const int i = (round * 7 + t * 5) % NAMES;
                const std::string name = NameOf(i);
                Resource* r = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name.c_str(), 0, true,
                                                           round % 3 == 0 ? uint32_t(RESOURCEFLAG_LOADINGSCREEN) : 0u);
                if (!r)
                    continue;
                // Odd rounds only ask for the load and go on, so the state check below may run
                // while the loader is still busy with this resource.
                if (round % 2)
                    r->RequestLoad();
                else
                    r->EnsureLoaded(true);
                if (r->GetState() == RESOURCESTATE_LOADED)
                {
                    // Loaded data is complete for whoever sees the state.
                    const uint32_t size = static_cast<ResourceTexture*>(r)->GetDataSize();
                    // The threads only count mismatches, in an atomic because four of them may add
                    // at once; the total is checked after the joins.
                    if (size != (i % 2 ? 0u : 200u + i))
                        ++wrongSize;
                }
                // The first Release undoes this AddRef and the second gives back the reference
                // from GetResource. After that the evictor may delete the resource, so r must not
                // be touched again.
                r->AddRef();
                r->Release();
                r->Release();
            }
        });
    std::thread evictor([&stop] {
        int round = 0;
        while (!stop.load())
        {
            // The flag mask changes every third round and the first argument every second, so the
            // evictor goes through all their combinations every six rounds.
            const uint32_t flagMask = round % 3 ? 0u : uint32_t(RESOURCEFLAG_LOADINGSCREEN);
            gResourceManager.EvictResources(round % 2 ? 1u : 0xFFFFFFFFu, 0, flagMask, RESOURCEFLAG_LOADINGSCREEN);
            if (++round % 4 == 0)
                gResourceManager.Flush();
        }
    });
    for (std::thread& user : users)
        user.join();
    // Stopping only after the users have joined keeps eviction running against them for their
    // whole life.
    stop = true;
    evictor.join();
    // No user holds a reference any more, so this last pass and the flush must leave the texture
    // table empty, as checked below.
    gResourceManager.EvictResources(0xFFFFFFFFu, 0, 0, 0);
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();

    // Loads and deletions did happen while others held and dropped references.
    EXPECT_NE(err.find("Resource loaded successfully (Shared/Tex"), std::string::npos);
    EXPECT_NE(err.find("Removing unused resource: Shared/Tex"), std::string::npos);
    EXPECT_EQ(wrongSize.load(), 0);
    {
        // The table is read under the manager's mutex, and the inner block gives the lock back
        // before Close runs.
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        EXPECT_EQ(gResourceManager.GetClassTable(RESOURCECLASS_TEXTURE)->ResourcesByName.Size(), 0);
    }
    gResourceManager.Close();
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}
