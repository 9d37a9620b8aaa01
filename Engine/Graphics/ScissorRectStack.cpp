/*
 * Limits UI drawing to nested areas, kept as two independent stacks. PushClipRect projects an
 * element to a clip-space box, cuts it to the box beneath and has Apply turn it into device
 * pixels; PopClipRect applies the box below again. Push and Pop do the same for rotated shapes by
 * drawing quads into the stencil buffer, first with a mark or clear state and then leaving a test
 * state set for the drawing that follows. Those states come from CreateDeviceStates, which has to
 * run before stencil clips are used and empties both stacks.
 */
#include "Engine/Graphics/ScissorRectStack.h"

#include <algorithm>
#include <cmath>

#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/UIRenderGathering.h"

ScissorRectStack gScissorRectStack;

namespace
{
// The batch that draws the stencil quads, apart from the element channels.
UIRenderGathering& StencilBatch()
{
    // Built on the first call, so it does not depend on the order in which globals are
    // constructed.
    static UIRenderGathering batch;
    return batch;
}

uint8_t LowByte(uint32_t value) { return static_cast<uint8_t>(value & 0xFFu); }

// The pixel boundary a clip edge (in pixels from the viewport's top left)
// falls on, so that the scissor keeps exactly the pixels whose centres lie
// inside the rectangle, the pixels the element's own quad covers: the first
// pixel whose centre is at or past the edge. An edge on a boundary stays
// there even when the projection leaves it a hair short (truncating 131.9999
// would cost a panel its last column); an edge inside a pixel goes to the
// nearer boundary.
int32_t PixelEdge(float edge) { return static_cast<int32_t>(std::ceil(edge - 0.5f)); }
}  // namespace

ScissorRectStack::ScissorRectStack() { Rects.SetMaxSize(8); }

void ScissorRectStack::PushClipRect(const Matrix& matrix, const Vector& size)
{
    // The element matrix acts first and the view-projection second, so the corners below can be
    // given in the element's own units.
    Matrix transform;
    transform.Mul(gBrenilRenderer.GetCameraState().ViewProjection, matrix);
    const Vector corners[4] = {Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(size.x, 0.0f, 0.0f, 1.0f),
                               Vector(0.0f, size.y, 0.0f, 1.0f), Vector(size.x, size.y, 0.0f, 1.0f)};
    ScissorRect rect{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        // The box around all four projected corners is kept, so a rotated element is clipped to
        // its bounding box, not to its outline.
        Vector p;
        p.SetTransformedHomogen(transform, corners[i]);
        // The first corner seeds the bounds; starting from the zeros above would stretch the box
        // to the centre of the screen.
        if (i == 0)
        {
            rect.Left = rect.Right = p.x;
            rect.Top = rect.Bottom = p.y;
            continue;
        }
        rect.Left = std::min(rect.Left, p.x);
        rect.Right = std::max(rect.Right, p.x);
        rect.Bottom = std::min(rect.Bottom, p.y);
        rect.Top = std::max(rect.Top, p.y);
    }
    // Each entry is stored already cut to the one beneath, so a pop needs no recalculation. A
    // parent from -0.5 to 0.5 and a child from 0 to 0.8 give 0 to 0.5.
    if (!Rects.IsEmpty())
    {
        const ScissorRect& top = Rects.Last();
        rect.Left = std::max(rect.Left, top.Left);
        rect.Bottom = std::max(rect.Bottom, top.Bottom);
        rect.Right = std::min(rect.Right, top.Right);
        rect.Top = std::min(rect.Top, top.Top);
    }
    else if (RenderingDeviceBase* device = gBrenilRenderer.GetDevice())
    {
        device->EnableScissor(true);
    }
    // Areas that do not overlap come out inverted, such as Left 0.6 and Right 0.2. Right is raised
    // to 0.6, giving an empty rectangle that keeps Top >= Bottom and stays empty under further
    // pushes.
    rect.Right = std::max(rect.Right, rect.Left);
    rect.Top = std::max(rect.Top, rect.Bottom);
    Rects.Add(rect);
    Apply(rect);
}

void ScissorRectStack::PopClipRect()
{
    if (!BR_CHECK(!IsEmpty()))
        return;
    Rects.Remove(Rects.Size() - 1);
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (Rects.IsEmpty())
    {
        if (device)
            device->EnableScissor(false);
        return;
    }
    Apply(Rects.Last());
}

bool ScissorRectStack::CopyRect(ScissorRect& out) const
{
    if (Rects.IsEmpty())
        return false;
    out = Rects.Last();
    return true;
}

void ScissorRectStack::Apply(const ScissorRect& rect)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return;
    // Maps -1..1 to 0..1 and turns y over, since pixel rows count downwards. In a viewport 1280
    // wide, Left -0.5 becomes 0.25 and then pixel 320.
    float fl = 0.5f + 0.5f * rect.Left;
    float ft = 0.5f - 0.5f * rect.Top;
    float fr = 0.5f + 0.5f * rect.Right;
    float fb = 0.5f - 0.5f * rect.Bottom;
    fl *= static_cast<float>(device->CurrentViewportSizeX);
    fr *= static_cast<float>(device->CurrentViewportSizeX);
    ft *= static_cast<float>(device->CurrentViewportSizeY);
    fb *= static_cast<float>(device->CurrentViewportSizeY);
    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    DeviceRect pixels;
    pixels.Left = PixelEdge(fl) + static_cast<int32_t>(layout.ViewportX);
    pixels.Right = PixelEdge(fr) + static_cast<int32_t>(layout.ViewportX);
    pixels.Top = PixelEdge(ft) + static_cast<int32_t>(layout.ViewportY);
    pixels.Bottom = PixelEdge(fb) + static_cast<int32_t>(layout.ViewportY);
    // A rectangle wholly left of the target, say -40 to -10, becomes 0 to 1, so no negative
    // coordinate reaches the device.
    pixels.Left = std::max(pixels.Left, 0);
    pixels.Top = std::max(pixels.Top, 0);
    pixels.Right = std::max(pixels.Right, 1);
    pixels.Bottom = std::max(pixels.Bottom, 1);
    device->SetScissorRect(pixels);
}

void ScissorRectStack::DrawStencilQuad(const Matrix& record)
{
    UIRenderGathering& batch = StencilBatch();
    batch.SetState(BLEND_NONE, UIPIPELINESTATE_STENCILSHADER, nullptr, 0, nullptr, 0);
    batch.AddQuad(record, Vector(0.0f, 0.0f, 0.0f, 0.0f), false, Vector(1.0f, 1.0f, 1.0f, 1.0f), Vector::ZERO4);
    // Flushed at once, because the quad must be drawn under the depth-stencil state the caller has
    // just set, before the caller changes it.
    batch.Flush();
}

void ScissorRectStack::Push(const Matrix& matrix, const Vector& size)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // Only the outermost clip resets the stencil buffer; a nested one needs the bits its parents
    // have marked.
    if (Stack.IsEmpty() && device)
        device->ResetStencil();
    Matrix scale, record;
    scale.LoadScale(size);
    record.Mul(matrix, scale);  // the scaling first, then the element matrix
    // Recorded even without a device or past the depth limit, so that each Pop finds its partner
    // and can redraw the same quad.
    Stack.Add(record);
    const uint32_t depth = static_cast<uint32_t>(Stack.Size());
    if (!device || depth > MAX_STENCIL_DEPTH)
        return;
    // With reference 255 every masked bit compares as set, so an EQUAL test asks whether the bit
    // is marked and REPLACE writes a one into it.
    device->SetStencilReference(255);
    device->SetDepthStencilState(MarkStates[depth - 1]);
    DrawStencilQuad(record);
    device->SetStencilReference(255);
    device->SetDepthStencilState(TestStates[depth - 1]);
}

void ScissorRectStack::Pop()
{
    if (!BR_CHECK(Stack.Size() > 0))
        return;
    const uint32_t depth = static_cast<uint32_t>(Stack.Size());
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // The quad that marked the area is drawn again to clear its bit, which has to happen before
    // the record is removed.
    if (device && depth <= MAX_STENCIL_DEPTH)
    {
        device->SetStencilReference(255);
        device->SetDepthStencilState(ClearStates[depth - 1]);
        DrawStencilQuad(Stack.Last());
    }
    Stack.Remove(Stack.Size() - 1);
    if (!device)
        return;
    device->SetStencilReference(255);
    // `depth` still counts the removed clip: popping depth 3 leaves depth 2, whose test state has
    // index 1.
    if (Stack.IsEmpty())
        device->SetNoStencilDepthStencilState(0, 0);
    else if (depth - 1 <= MAX_STENCIL_DEPTH)
        device->SetDepthStencilState(TestStates[depth - 2]);
}

void ScissorRectStack::CreateDeviceStates()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return;
    // Releases the states of an earlier call, so this can run again, but not between a push and
    // its pop, as the stacks are emptied too.
    Reset();
    for (uint32_t k = 0; k < MAX_STENCIL_DEPTH; ++k)
    {
        // For k = 2 the bit is 4 and the parent's bit 2. The masks are one byte wide, so from k =
        // 8 on the level's own bit is 0.
        const uint8_t bit = k < 8 ? LowByte(1u << k) : uint8_t(0);
        const uint8_t parentBit = k >= 1 && k - 1 < 8 ? LowByte(1u << (k - 1)) : uint8_t(0);
        DepthStencilStateDesc mark;
        if (k == 0)
            mark = DepthStencilStateDesc{DEPTHFUNC_ALWAYS, DEPTHFUNC_ALWAYS, 0, 0xFF, 0x01, STENCILOP_KEEP,
                                         STENCILOP_KEEP, STENCILOP_REPLACE};
        else
            // Marks bit k only where the parent's bit k - 1 is set, so a
            // child's area stays inside its parent's.
            mark = DepthStencilStateDesc{DEPTHFUNC_ALWAYS, DEPTHFUNC_EQUAL, 0, parentBit, bit, STENCILOP_KEEP, STENCILOP_KEEP, STENCILOP_REPLACE};
        const DepthStencilStateDesc test{DEPTHFUNC_ALWAYS, DEPTHFUNC_EQUAL, 0, bit, 0, STENCILOP_KEEP, STENCILOP_KEEP,
                                         STENCILOP_KEEP};
        // Clears only its own bit: popping a child keeps the parent's area.
        const DepthStencilStateDesc clear{DEPTHFUNC_ALWAYS, DEPTHFUNC_EQUAL, 0, bit, bit, STENCILOP_KEEP,
                                          STENCILOP_KEEP, STENCILOP_ZERO};
        MarkStates[k] = device->GetDepthStencilState(mark);
        TestStates[k] = device->GetDepthStencilState(test);
        ClearStates[k] = device->GetDepthStencilState(clear);
    }
}

void ScissorRectStack::Reset()
{
    for (uint32_t k = 0; k < MAX_STENCIL_DEPTH; ++k)
    {
        BrenilRenderer::SafeRelease(MarkStates[k]);
        BrenilRenderer::SafeRelease(TestStates[k]);
        BrenilRenderer::SafeRelease(ClearStates[k]);
    }
    Rects.Clear();
    Stack.Clear();
}
