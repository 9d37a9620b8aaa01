/*
 * Turns a camera's placement into view and projection matrices and hands them to CameraServices,
 * which gives back the inverses that also place the sound listener. Apply runs the whole path: the
 * subclass computes the matrices, Submit passes them on, the listener follows. Turning, moving or
 * focusing only changes stored state, so nothing shows until the next Submit(true) or Apply. Set
 * the viewport before that, because its aspect goes into the projection.
 */
#include "Engine/Framework/BaseCamera.h"

#include <cmath>

#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/CameraServices.h"

// ---------------------------------------------------------------------------
// BaseCamera

RTTI_IMPLEMENT_ABSTRACT_CLASS(BaseCamera, RTTIPropertiesBase, "Camera with a viewport and view matrices")

void BaseCamera::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddVectorProperty("Position", &BaseCamera::Position, 0, nullptr, "Eye position");
    m->AddMemberProperty<RTTIPropertyQuaternion>("Rotation", &BaseCamera::Rotation, 0, nullptr, "Orientation");
    m->AddFloatProperty("FOV", &BaseCamera::FOV, 0, nullptr, "Vertical field of view in degrees");
    m->AddFloatProperty("zNear", &BaseCamera::zNear, 0, nullptr, "Near clip distance");
    m->AddFloatProperty("zFar", &BaseCamera::zFar, 0, nullptr, "Far clip distance");
}

void BaseCamera::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ)
{
    Viewport.X = x;
    Viewport.Y = y;
    Viewport.Width = width;
    Viewport.Height = height;
    Viewport.MinZ = minZ;
    Viewport.MaxZ = maxZ;
}

float BaseCamera::GetAspect() const
{
    if (Viewport.Width == 0 || Viewport.Height == 0)
        return 1.0f;
    return static_cast<float>(Viewport.Width) / static_cast<float>(Viewport.Height);
}

bool BaseCamera::Submit(bool recompute)
{
    if (recompute)
        ComputeViewProjection(View, Projection);
    const bool valid = Viewport.Width != 0 && Viewport.Height != 0;
    // InvView and InvViewProjection are outputs of this call, so after a change to the camera they
    // describe the previous submission until it runs again.
    CameraServices::Get().SetCamera(View, Projection, Matrix::ONE, InvView, InvViewProjection);
    return valid;
}

bool BaseCamera::Apply(bool updateListener)
{
    const bool valid = Submit(true);
    // The listener is placed by InvView, which Submit has just refreshed; the other order would
    // leave it one submission behind.
    if (valid && updateListener)
        UpdateSoundListener();
    return valid;
}

void BaseCamera::SetClipPlanes(float nearPlane, float farPlane)
{
    zNear = nearPlane;
    zFar = farPlane;
    // The stored Projection keeps the old planes until it is next recomputed.
    CameraServices::Get().SetViewportParameters(nearPlane, farPlane, FOV, GetAspect());
}

void BaseCamera::UpdateSoundListener() { CameraServices::Get().SetSoundListener(InvView); }

// ---------------------------------------------------------------------------
// YawPitchCamera

RTTI_IMPLEMENT_ABSTRACT_CLASS(YawPitchCamera, BaseCamera, "Camera turned by yaw and pitch")

void YawPitchCamera::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Yaw", &YawPitchCamera::Yaw, 0, nullptr, "Turn in degrees");
    m->AddFloatProperty("Pitch", &YawPitchCamera::Pitch, 0, nullptr, "Tilt in degrees");
    m->AddBoolProperty("UseGlobalZUp", &YawPitchCamera::UseGlobalZUp, 0, nullptr,
                       "Yaw turns about z and the pitch is free");
}

namespace
{
float ClampPitch(float pitch)
{
    if (pitch < -90.0f)
        return -90.0f;
    if (pitch > 90.0f)
        return 90.0f;
    return pitch;
}
}  // namespace

void YawPitchCamera::RotateLocal(float dYaw, float dPitch)
{
    // fmod keeps the sign: 350 + 20 gives 10, and -350 - 20 gives -10.
    Yaw = std::fmod(Yaw + dYaw, 360.0f);
    Pitch = std::fmod(Pitch + dPitch, 360.0f);
    // Wrapping comes before the clamp: 80 + 30 is held at 90, but 80 + 300 wraps to 20.
    if (!UseGlobalZUp)
        Pitch = ClampPitch(Pitch);
}

void YawPitchCamera::SetYawPitch(float yaw, float pitch)
{
    Yaw = yaw;
    Pitch = UseGlobalZUp ? pitch : ClampPitch(pitch);
}

Quaternion YawPitchCamera::GetYawPitchRotation() const
{
    Quaternion pitch, yaw, q;
    pitch.LoadXRotation(-Pitch);
    if (UseGlobalZUp)
        yaw.LoadZRotation(-Yaw);
    else
        yaw.LoadYRotation(-Yaw);
    q.Mul(pitch, yaw);
    return q;
}

void YawPitchCamera::GetRotationMatrix(Matrix& out) const { out.LoadQuaternion(GetYawPitchRotation()); }

Vector YawPitchCamera::GetViewDirection() const
{
    // Row 2 of the inverse (transposed) rotation is column 2 of R.
    Matrix r;
    GetRotationMatrix(r);
    return Vector(r.v[0].z, r.v[1].z, r.v[2].z, 0.0f);
}

// ---------------------------------------------------------------------------
// TargetViewCamera

RTTI_IMPLEMENT_CLASS(TargetViewCamera, YawPitchCamera, "Camera orbiting a target point")

void TargetViewCamera::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddVectorProperty("Target position", &TargetViewCamera::TargetPosition, 0, nullptr, "Point looked at");
    m->AddFloatProperty("View distance", &TargetViewCamera::ViewDistance, 0, nullptr, "Distance from eye to target");
}

TargetViewCamera::TargetViewCamera()
{
    // The base class leaves these at 0, which gives no usable projection.
    FOV = 60.0f;
    zNear = 0.01f;
    zFar = 1000.0f;
    TargetPosition.Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void TargetViewCamera::ComputeViewProjection(Matrix& outView, Matrix& outProjection)
{
    // Row-vector order: move by -target, rotate, push along +z.
    Matrix toTarget, rotation, push;
    toTarget.LoadTranslationXYZ(-TargetPosition.x, -TargetPosition.y, -TargetPosition.z);
    GetRotationMatrix(rotation);
    push.LoadTranslationXYZ(0.0f, 0.0f, ViewDistance);
    Matrix view;
    // With no turn, target z 5 and distance 2, world z 5 becomes 0 and then 2, while z 3 ends at
    // 0: the eye. Position is not read here.
    view.Mul(rotation, toTarget);
    view.Mul(push, view);
    outView = view;
    outProjection.LoadPerspectiveFovLH(FOV, GetAspect(), zNear, zFar);
}

void TargetViewCamera::AlterViewDistance(float delta)
{
    const float d = ViewDistance + delta;
    ViewDistance = d > 0.0f ? d : 0.0f;
}

void TargetViewCamera::MoveLocal(const Vector& v)
{
    Matrix inverse;
    GetRotationMatrix(inverse);
    // A pure rotation is inverted by its transpose, which takes camera axes back to world axes.
    inverse.Transpose();
    TargetPosition.Add(inverse.RowTimes(v));
    const Vector forward = inverse.RowTimes(Vector(0.0f, 0.0f, 1.0f, 0.0f));
    Position.MulAdd(TargetPosition, forward, -ViewDistance);
}

void TargetViewCamera::RotateAroundEye(float dYaw, float dPitch)
{
    const Vector before = GetViewDirection();
    RotateLocal(dYaw, dPitch);
    const Vector after = GetViewDirection();
    // Stepping back along the old direction reaches the eye, and stepping out along the new one
    // gives the target: from z 5 at distance 2, the pivot is z 3.
    TargetPosition.MulAdd(before, -ViewDistance);
    TargetPosition.MulAdd(after, ViewDistance);
}

void TargetViewCamera::Focus(const BoundingBox4& box, const Matrix& m)
{
    Vector centre;
    box.GetCenter(centre);
    TargetPosition = m.RowTimes(centre);
    const Vector corner = m.RowTimes(box.Max);
    // The radius runs from centre to corner after m, so its scale counts. With FOV 60 and radius 1
    // the distance is 1 / tan(30 degrees), about 1.73. FOV must lie between 0 and 180; yaw and
    // pitch stay as they are.
    ViewDistance = TargetPosition.Distance(corner) / std::tan(FOV * 0.5f * MATH_DEG2RAD);
}
