// The render-side half of the in-world UI: the context's draw among the
// scene's transparent objects.
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/InGameUIEntity.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIRendering.h"

Matrix InGameUIRenderingContext::BuildDrawingMatrix(const Matrix& world, float horizontal, float vertical, float depth)
{
    const Vector& x = world.v[0];
    const Vector& y = world.v[1];
    const Vector& z = world.v[2];
    const Vector& t = world.v[3];
    Matrix m;
    m.v[0] = x * horizontal;
    m.v[1] = z * vertical;
    m.v[2] = y * depth;
    m.v[3] = t + y + z - x;
    m.v[0].w = m.v[1].w = m.v[2].w = 0.0f;
    m.v[3].w = 1.0f;
    return m;
}

void InGameUIRenderingContext::GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags,
                                                 uint32_t technique)
{
    (void)tint, (void)technique;
    if (!Element)
        return;
    UIRendering::SetupUIFrameForWorld(Width * HorizontalScale, Height * VerticalScale);
    if (RenderingDeviceBase* device = gBrenilRenderer.GetDevice())
        device->SetNoStencilDepthStencilState((flags & 4) ? 0 : 2, 0);
    const Matrix drawing = BuildDrawingMatrix(world, HorizontalScale, VerticalScale, DepthScale);
    // The drawing matrix turns the UI's downward y into the world's up axis
    // and so mirrors: the quads keep facing the viewer that reads them the
    // right way round (from the entity's +y side) through the parity.
    const Vector& a = drawing.v[0];
    const Vector& b = drawing.v[1];
    const Vector& c = drawing.v[2];
    const float determinant = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    UIRendering::RenderTreeInWorld(Element, drawing, Vector(1.0f, 1.0f, 1.0f, 1.0f), Mirrored != (determinant < 0.0f));
}
