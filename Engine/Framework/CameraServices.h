// What the cameras ask of the rest of the engine: the renderer's camera state,
// the rendering camera list, the sound listener and the game's frame-rate and
// controller-vibration requests. The engine installs its implementation when
// those systems come up; until then the default computes what a camera reads
// back (the inverse matrices) itself and sends nothing. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"

class BaseCamera;

class CameraServices
{
public:
    virtual ~CameraServices() = default;

    // The renderer's camera set-up for a frame. Fills the inverse view (the
    // camera's own placement) and the inverse of view*projection that the
    // renderer keeps.
    virtual void SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third, Matrix& outInvView,
                           Matrix& outInvViewProjection);
    // Near, far, vertical field of view in degrees and aspect for the renderer.
    virtual void SetViewportParameters(float zNear, float zFar, float fov, float aspect);
    // The frame's camera scale (the controller's shake along z).
    virtual void SetCameraScale(float scale);
    // The rendering camera list; a camera joins it at creation and leaves it
    // when destroyed.
    virtual void RegisterCamera(BaseCamera* camera);
    virtual void UnregisterCamera(BaseCamera* camera);
    // Rows right, up, forward, position.
    virtual void SetSoundListener(const Matrix& transform);
    // Asks the game to render at least `rate` frames a second for `duration` s.
    virtual void RequestFrameRate(float rate, float duration);
    // Controller 256 means any controller; zero strengths stop the motors.
    virtual void VibrateXController(uint32_t controller, float leftStrength, float rightStrength);

    // The installed services; never null.
    static CameraServices& Get();
    // Installs services (not owned); null restores the default.
    static void Install(CameraServices* services);
};
