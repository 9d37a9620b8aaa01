// The compiled sample data for tests: its containers mounted as the engine
// mounts them ("common", "scenes", "templates"), and the resource, template
// and entity managers started on them and closed again.
#pragma once

#ifdef BRENIL_SAMPLE_DATA_DIR

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"

namespace TestSupport
{
// Unmounts everything, then mounts the three containers; false (with a test
// failure) when one cannot be mounted.
inline bool MountSampleContainers()
{
    FileSystem::UnmountAll();
    const struct
    {
        const char* Name;
        uint32_t Index;
    } packs[] = {{"common", 1}, {"scenes", 2}, {"templates", 4}};
    for (const auto& pack : packs)
        if (!FileSystem::MountContainer(pack.Name,
                                        (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/" + pack.Name + ".dat").c_str(),
                                        pack.Index, 0x5BD1E995, 8))
        {
            ADD_FAILURE() << "cannot mount the sample container " << pack.Name;
            return false;
        }
    return true;
}

// The managers in binary-data mode on the mounted data; an entity world of
// 128 m around the origin. Their console lines are swallowed.
inline void StartSampleManagers()
{
    testing::internal::CaptureStderr();
    ResourceList::InstallPreloader();
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    // A world an earlier fixture left goes first: the manager is initialised
    // once between clears.
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
    testing::internal::GetCapturedStderr();
}

// Clears the entities, closes the managers and unmounts everything.
inline void StopSampleManagers()
{
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    gTemplateManager.Close();
    gResourceManager.Close();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
}
}  // namespace TestSupport

#endif
