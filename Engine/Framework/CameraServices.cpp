/*
 * Routes camera requests through one replaceable pointer that starts at a built-in default, so Get
 * has an object to return before anything is installed. The base methods are that default:
 * SetCamera computes both inverses and the other methods discard their arguments.
 */
#include "Engine/Framework/CameraServices.h"

namespace
{
CameraServices gDefaultCameraServices;
CameraServices* gCameraServices = &gDefaultCameraServices;
}  // namespace

void CameraServices::SetCamera(const Matrix& view, const Matrix& projection, const Matrix&, Matrix& outInvView,
                               Matrix& outInvViewProjection)
{
    Matrix viewProjection;
    viewProjection.Mul(projection, view);
    outInvView.InverseFrom(view);
    outInvViewProjection.InverseFrom(viewProjection);
}

void CameraServices::SetViewportParameters(float, float, float, float) {}
void CameraServices::SetCameraScale(float) {}
void CameraServices::RegisterCamera(BaseCamera*) {}
void CameraServices::UnregisterCamera(BaseCamera*) {}
void CameraServices::SetSoundListener(const Matrix&) {}
void CameraServices::RequestFrameRate(float, float) {}
void CameraServices::VibrateXController(uint32_t, float, float) {}

CameraServices& CameraServices::Get() { return *gCameraServices; }

void CameraServices::Install(CameraServices* services)
{
    // The pointer is only borrowed, so an implementation must be replaced, for instance by
    // installing null, before it is destroyed.
    gCameraServices = services ? services : &gDefaultCameraServices;
}
