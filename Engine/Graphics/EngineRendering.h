// The game thread's rendering registry: the cameras that take part in
// rendering, and the release and restoration of every entity's rendering
// resources around a change of the screen resolution.
//
// The camera list is BrenilEngine's (it owns the cameras listed and destroys
// them at Close); the registry only adds and removes. Game thread only.
#pragma once

class BaseCamera;

class EngineRendering
{
public:
    // Appends the camera. A camera already listed is reported
    // ("!Cameras.Contains(camera)") and not listed twice, since Close
    // destroys each listed camera once.
    static void RegisterCamera(BaseCamera* camera);
    // Removes every occurrence, keeping the order of the others; a camera
    // that is not listed changes nothing.
    static void UnregisterCamera(BaseCamera* camera);

    // The game delegate's release hook (when Game has a delegate), then every
    // live entity in list order deletes its rendering context. Pair it with
    // RestoreRenderingResources.
    static void ReleaseRenderingResources();
    // The delegate's restore hook, then every live entity that had a
    // rendering context at the release gets a new one.
    static void RestoreRenderingResources();
};
