#include "Engine/Graphics/EngineRendering.h"

#include <algorithm>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Behaviour/WalkMapVisualizer.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"

namespace
{
// The entities whose context the last release deleted, sorted by address:
// the restore gives a context back to exactly these.
std::vector<const Entity*> gReleasedEntities;
}  // namespace

void EngineRendering::RegisterCamera(BaseCamera* camera)
{
    DynArray<BaseCamera*>& Cameras = gBrenilEngine.Cameras;
    if (!BR_CHECK(camera))
        return;
    if (!BR_CHECK(!Cameras.Contains(camera)))
        return;
    Cameras.Add(camera);
}

void EngineRendering::UnregisterCamera(BaseCamera* camera)
{
    DynArray<BaseCamera*>& cameras = gBrenilEngine.Cameras;
    for (int i = cameras.Size() - 1; i >= 0; --i)
        if (cameras[i] == camera)
            cameras.Remove(i);
}

void EngineRendering::ReleaseRenderingResources()
{
    // The path display's buffers go first; the next path sent makes new ones.
    gWalkMapVisualizer.Close();
    if (GameDelegate* delegate = gGame.GetDelegate())
        delegate->OnReleaseRenderingResources();
    gReleasedEntities.clear();
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    for (Entity* entity : entities)
    {
        if (!entity->GetRenderingContext())
            continue;
        entity->DeleteRenderingContext();
        gReleasedEntities.push_back(entity);
    }
    std::sort(gReleasedEntities.begin(), gReleasedEntities.end());
}

void EngineRendering::RestoreRenderingResources()
{
    if (GameDelegate* delegate = gGame.GetDelegate())
        delegate->OnRestoreRenderingResources();
    // Walk the live list rather than the kept pointers: an entity destroyed
    // since the release is simply no longer found.
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    for (Entity* entity : entities)
        if (std::binary_search(gReleasedEntities.begin(), gReleasedEntities.end(), entity))
            entity->RecreateRenderingContext(true);
    gReleasedEntities.clear();
}
