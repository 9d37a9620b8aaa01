// The UI pass on the render thread: the frame setup, the depth-first walk of
// a screen's render-side tree (actions, placement, window alignment, aspect
// scaling, colour modes, border fades, culling, clipping, drawing and the
// collection of clickable quads) and the base element's draw operations.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ScissorRectStack.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/UIRenderGathering.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIRendering.h"
#include "Engine/UI/UIScreen.h"
#include "iPhone/PlatformEnvironment.h"

// Draws a tree of elements in one depth-first walk over the state in gUIFrameState. SetupUIFrame
// or SetupUIFrameForWorld fills that state first; RenderUIPass or RenderTreeInWorld then starts
// the walk at a root. On its way down an element plays its actions, builds its matrix and colour
// from those of its parent, draws, registers its clickable quad, and hands matrix, colour,
// mirroring and alignment bits to its children. The base draw only gathers quads in a channel, so
// the walk flushes the channels where the camera or clip area is about to change, and the pass
// flushes them at the end.
UIFrameState gUIFrameState;

namespace
{
// Selects the devices for which SetupUIFrame takes the constant edge factor -0.19 instead of the
// one derived from the horizontal aspect.
bool IsFixedAlignmentDevice()
{
    const int type = GetDeviceHardwareType();
    return type == 26 || type == 27;
}

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// The factor of one border fade: the gap over the fade distance, 1 without
// a positive distance.
float FadeFactor(float gap, float distance) { return distance > 0.0f ? Clamp01(gap / distance) : 1.0f; }

// The renderer's camera projection followed by a clip-space translation.
void OffsetCamera(const Vector& offset, Matrix& savedProjection, Matrix& savedOrthographic)
{
    // Both matrices are copied out before the change, and nested calls add up: a child aligned on
    // the other axis shifts the projection its parent already moved, and later restores that one.
    const RenderCameraState& camera = gBrenilRenderer.GetCameraState();
    savedProjection = camera.Projection;
    savedOrthographic = gUIFrameState.Orthographic;
    Matrix translation;
    translation.LoadTranslationXYZ(offset.x, offset.y, 0.0f);
    Matrix projection;
    // The translation stands left of the projection and so acts after it: x becomes x + offset.x *
    // w. After the divide by w the shift is offset.x at any depth, and 0.25 means an eighth of the
    // view's width.
    projection.Mul(translation, savedProjection);
    gBrenilRenderer.SetCameraMatricesForView(projection, true);
    gUIFrameState.Orthographic.Mul(translation, savedOrthographic);
}

void RestoreCamera(const Matrix& savedProjection, const Matrix& savedOrthographic)
{
    gBrenilRenderer.SetCameraMatricesForView(savedProjection, true);
    gUIFrameState.Orthographic = savedOrthographic;
}

// True when the box under the matrix and the view-projection lies wholly
// outside one side of the view.
bool IsOutsideView(const Matrix& matrix, const Vector& boxMin, const Vector& boxMax)
{
    // Each corner gets a bit for each side it lies beyond, and the AND keeps a bit only if all
    // eight corners share it. With x = 3 and w = 2 everywhere the first bit survives and the box
    // is outside. A box beside a corner of the view may share no side and is then kept.
    Matrix transform;
    transform.Mul(gBrenilRenderer.GetCameraState().ViewProjection, matrix);
    uint32_t outsideAll = 0x3F;
    for (int i = 0; i < 8; ++i)
    {
        const Vector corner((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y,
                            (i & 4) ? boxMax.z : boxMin.z, 1.0f);
        Vector p;
        p.SetTransformed(transform, corner);
        uint32_t outside = 0;
        if (p.x > p.w) outside |= 1;
        if (p.x < -p.w) outside |= 2;
        if (p.y > p.w) outside |= 4;
        if (p.y < -p.w) outside |= 8;
        // A corner at or behind the eye sets both upper bits, so a box wholly behind the viewer
        // counts as outside. Depth itself is not tested.
        if (p.w <= 0.0f) outside |= 0x30;
        outsideAll &= outside;
    }
    return outsideAll != 0;
}

// The unit square scaled by the size, then the draw matrix.
Matrix QuadMatrix(const Vector& size, const Matrix& drawMatrix)
{
    Matrix scale, result;
    scale.LoadScale3(size.x, size.y, 1.0f);
    result.Mul(drawMatrix, scale);
    return result;
}
}  // namespace

// ---------------------------------------------------------------------------
// Frame

void UIRendering::SetupUIFrame(const Matrix& perspective, const Matrix& orthographic, const Time& uiTime,
                               const Time& gameplayTime, float width, float height, float aspectX, float aspectY,
                               const Vector& pointer)
{
    UIFrameState& s = gUIFrameState;
    s.Perspective = perspective;
    s.Orthographic = orthographic;
    s.UITime = uiTime;
    s.GameplayTime = gameplayTime;
    s.SystemTime.LoadHardwareTime();
    s.Width = width;
    s.Height = height;
    s.InvWidth = width != 0.0f ? 1.0f / width : 0.0f;
    s.InvHeight = height != 0.0f ? 1.0f / height : 0.0f;
    // An aspect of zero or less counts as 1, which lets the walk divide by AspectX and AspectY.
    const float rx = aspectX > 0.0f ? aspectX : 1.0f;
    const float ry = aspectY > 0.0f ? aspectY : 1.0f;
    s.AspectX = rx;
    s.AspectY = ry;
    // The extent is the visible part of the full size: width 1000 with aspect 1.25 gives 800.
    s.Extent = Vector(width / rx, height / ry, 0.0f, 0.0f);
    s.InvExtent = Vector(s.Extent.x != 0.0f ? 1.0f / s.Extent.x : 0.0f, s.Extent.y != 0.0f ? 1.0f / s.Extent.y : 0.0f,
                         0.0f, 0.0f);
    s.Pointer = Vector(pointer.x * width, pointer.y * height, pointer.z, pointer.w);
    s.PointerClip = Vector((pointer.x - 0.5f) * 2.0f * rx, -(pointer.y - 0.5f) * 2.0f * ry, 0.0f, 1.0f);
    // The edge is the strip on one side between the full size and the extent: 0.25 / 1.25 = 0.2,
    // times 1000 * 0.5 gives 100, which is (1000 - 800) / 2. The fixed devices get a negative edge
    // whatever their aspect.
    const float fx = IsFixedAlignmentDevice() ? -0.19f : (rx - 1.0f) / rx;
    s.EdgeX = fx * width * 0.5f;
    s.EdgeY = ((ry - 1.0f) / ry) * height * 0.5f;
    // The same edge in clip units, where the extent is 2 wide: -2 * 100 / 800 = -0.25. The signs
    // of the two axes differ because clip y points up, and ApplyWindowAlignment relies on them.
    s.AlignmentX = s.Extent.x != 0.0f ? -2.0f * s.EdgeX / s.Extent.x : 0.0f;
    s.AlignmentY = s.Extent.y != 0.0f ? 2.0f * s.EdgeY / s.Extent.y : 0.0f;
    // Only world trees use these matrices. A screen's tree is aligned by moving the camera, so
    // they are reset here.
    s.AlignLeft = s.AlignRight = s.AlignTop = s.AlignBottom = Matrix::ONE;
    gUIActionClocks.UITime = uiTime;
    gUIActionClocks.GameplayTime = gameplayTime;
    gUIActionClocks.SystemTime = s.SystemTime;
}

void UIRendering::SetupUIFrameForWorld(float halfWidth, float halfHeight)
{
    UIFrameState& s = gUIFrameState;
    // Both projections become the view-projection of the current camera, so the camera of the view
    // has to be set before this call.
    const RenderCameraState& camera = gBrenilRenderer.GetCameraState();
    s.Perspective = camera.ViewProjection;
    s.Orthographic = camera.ViewProjection;
    s.UITime = gUIActionClocks.UITime;
    s.GameplayTime = gUIActionClocks.GameplayTime;
    s.Width = s.Height = 1.0f;
    s.InvWidth = s.InvHeight = 1.0f;
    s.AspectX = s.AspectY = 1.0f;
    s.Extent = s.InvExtent = Vector(1.0f, 1.0f, 0.0f, 0.0f);
    s.EdgeX = s.EdgeY = 0.0f;
    s.AlignmentX = s.AlignmentY = 0.0f;
    s.AlignLeft.LoadTranslationXYZ(-halfWidth, 0.0f, 0.0f);
    s.AlignRight.LoadTranslationXYZ(halfWidth, 0.0f, 0.0f);
    s.AlignTop.LoadTranslationXYZ(0.0f, -halfHeight, 0.0f);
    s.AlignBottom.LoadTranslationXYZ(0.0f, halfHeight, 0.0f);
}

void UIRendering::FlushChannels() { UIRenderGathering::FlushAll(); }

void UIRendering::RenderUIPass(UIScreen* screen)
{
    if (!screen)
        return;
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    gBrenilRenderer.SetDepthBias(0.0f);
    if (device)
        device->SetNoStencilDepthStencilState(0, 0);
    UIScreen* const _CurrentlyRenderedScreen = gUIFrameState.CurrentScreen;
    // Passes cannot nest: CurrentScreen is one global that is set to null at the end, which would
    // leave an outer pass without its screen.
    BR_CHECK(!_CurrentlyRenderedScreen);
    gUIFrameState.CurrentScreen = screen;
    screen->RenderBeginCandidates();
    static const float kNoClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (device)
        device->BeginPass(29, kNoClear, 0);
    screen->RenderUpdateAndDraw(Matrix::ONE, Vector(1.0f, 1.0f, 1.0f, 1.0f), false, 0);
    // Without a current screen, a later RenderTreeInWorld registers no candidates and counts no
    // focus blocks.
    gUIFrameState.CurrentScreen = nullptr;
    screen->RenderEndCandidates();
    FlushChannels();
    if (device)
        device->EndPass(29);
}

void UIRendering::RenderTreeInWorld(UIElement* element, const Matrix& matrix, const Vector& color, bool parity)
{
    if (!element)
        return;
    // UIALIGNSTATE_WORLD makes window alignment use the Align matrices instead of a camera offset.
    element->RenderUpdateAndDraw(matrix, color, parity, UIALIGNSTATE_WORLD);
    FlushChannels();
}

// ---------------------------------------------------------------------------
// The walk

bool UIElement::ApplyWindowAlignment(Matrix& world, uint32_t& alignState, Vector& offset) const
{
    // Returns true only if the caller must shift the camera. alignState is the caller's own copy,
    // which it passes on to its children: the outermost aligned element on an axis sets the bit,
    // and its descendants move along with it instead of being shifted twice. The axes are
    // independent, so a left-aligned parent may hold a top-aligned child.
    bool left = false, right = false, top = false, bottom = false;
    switch (_WindowAlignment)
    {
    case UIWINDOWALIGNMENT_LEFT: left = true; break;
    case UIWINDOWALIGNMENT_RIGHT: right = true; break;
    case UIWINDOWALIGNMENT_TOP: top = true; break;
    case UIWINDOWALIGNMENT_BOTTOM: bottom = true; break;
    case UIWINDOWALIGNMENT_LEFTTOP: left = top = true; break;
    case UIWINDOWALIGNMENT_LEFTBOTTOM: left = bottom = true; break;
    case UIWINDOWALIGNMENT_RIGHTTOP: right = top = true; break;
    case UIWINDOWALIGNMENT_RIGHTBOTTOM: right = bottom = true; break;
    default: return false;
    }
    const UIFrameState& s = gUIFrameState;
    const bool inWorld = (alignState & UIALIGNSTATE_WORLD) != 0;
    bool requested = false;
    if ((left || right) && !(alignState & UIALIGNSTATE_HORIZONTAL))
    {
        if (inWorld)
            world.Mul(left ? s.AlignLeft : s.AlignRight, world);
        else
        {
            // With AlignmentX = -0.25, left gives +0.25: the element moves right by 100 of the 800
            // visible units, from the full edge to the visible one.
            offset.x = left ? -s.AlignmentX : s.AlignmentX;
            requested = true;
        }
        alignState |= UIALIGNSTATE_HORIZONTAL;
    }
    if ((top || bottom) && !(alignState & UIALIGNSTATE_VERTICAL))
    {
        if (inWorld)
            world.Mul(top ? s.AlignTop : s.AlignBottom, world);
        else
        {
            // Clip y points up, so a negative offset moves a top-aligned element down to the
            // visible edge.
            offset.y = top ? -s.AlignmentY : s.AlignmentY;
            requested = true;
        }
        alignState |= UIALIGNSTATE_VERTICAL;
    }
    return requested;
}

void UIElement::RenderUpdateAndDraw(const Matrix& parentMatrix, const Vector& parentColor, bool parity,
                                    uint32_t alignState)
{
    // Actions run before the hidden test, so one that hides this element takes effect in the same
    // frame. Hidden children are not visited by the loop below, so this matters for a hidden
    // element only when it is the root.
    PlayRenderActions();
    if (_Flags & UIFLAG_HIDDEN)
        return;
    UIScreen* const screen = gUIFrameState.CurrentScreen;
    // Kept in a local so that the +1 here and the -1 at the end pair up. For the same reason
    // nothing may return in between.
    const bool blocksFocus = (_Flags & UIFLAG_BLOCKFOCUS) && screen;
    if (blocksFocus)
        screen->RenderAdjustBlockFocusDepth(1);

    if (_Flags & UIFLAG_FOLLOWMOUSE)
        SetRenderPosition(gUIFrameState.Pointer);
    if (_Flags & UIFLAG_FOLLOWTOUCH)
        PlaceAtTrackedTouch();

    Matrix world;
    world.Mul(parentMatrix, _LocalMatrix);
    Vector offset(0.0f, 0.0f, 0.0f, 0.0f);
    const bool offsetRequested = ApplyWindowAlignment(world, alignState, offset);

    const uint32_t flushBefore = UIFLAG_DRAWPENDINGUIELEMENTSBEFORE | UIFLAG_CLIPCHILDREN | UIFLAG_SCISSORCHILDREN;
    // Quads gathered so far belong to the old camera and clip area, so they are drawn before
    // either changes.
    if (offsetRequested || (_Flags & flushBefore))
        UIRendering::FlushChannels();

    if (_AspectScaling != UIWINDOWASPECTSCALING_NONE)
    {
        const UIFrameState& s = gUIFrameState;
        const float ix = 1.0f / s.AspectX, iy = 1.0f / s.AspectY;
        Vector scale(1.0f, 1.0f, 1.0f, 1.0f);
        switch (_AspectScaling)
        {
        case UIWINDOWASPECTSCALING_HORIZONTAL: scale.x = ix; break;
        case UIWINDOWASPECTSCALING_VERTICAL: scale.y = iy; break;
        case UIWINDOWASPECTSCALING_BOTH: scale.x = ix; scale.y = iy; break;
        case 4: scale.x = scale.y = ix; break;
        case 5: scale.x = scale.y = iy; break;
        default: break;
        }
        // The scaling works about the centre of the frame and on top of the placement, so children
        // inherit it through the world matrix. With width 1000 and aspect 1.25, x = 1000 goes to
        // 500, then 400, then 900, which is the visible right edge.
        Matrix toCentre, scaling, back, about, step;
        toCentre.LoadTranslationXYZ(-s.Width * 0.5f, -s.Height * 0.5f, 0.0f);
        scaling.LoadScale3(scale.x, scale.y, 1.0f);
        back.LoadTranslationXYZ(s.Width * 0.5f, s.Height * 0.5f, 0.0f);
        step.Mul(scaling, toCentre);
        about.Mul(back, step);
        world.Mul(about, world);
    }

    Matrix savedProjection, savedOrthographic;
    if (offsetRequested)
        OffsetCamera(offset, savedProjection, savedOrthographic);

    Vector color;
    // The result is also the parent colour of the children. Alpha 0.5 under a parent alpha of 0.5
    // gives 0.25 in the multiplying modes; a static colour ignores the parent, including its
    // fades.
    switch (_ColorMode)
    {
    case UICOLOR_STATIC: color = _Color; break;
    case UICOLOR_MULTIPLYBYPARENTALPHA: color = Vector(_Color.x, _Color.y, _Color.z, _Color.w * parentColor.w); break;
    case UICOLOR_MULTIPLYBYPARENTCOLOR:
        color = Vector(_Color.x * parentColor.x, _Color.y * parentColor.y, _Color.z * parentColor.z,
                       _Color.w * parentColor.w);
        break;
    default:
        BR_CHECK(false);
        color = _Color;
        break;
    }

    if (_Parent && (_Flags & (UIFLAG_FADEATPARENTBORDERLEFTRIGHT | UIFLAG_FADEATPARENTBORDERUPDOWN)))
    {
        // Gaps are measured in the parent's space, without scale or rotation. _Anchor is stored
        // negated, hence the sum. With distance 20, a left edge at 5 and a right edge 10 short of
        // the parent's, alpha is multiplied by 0.25 * 0.5 = 0.125. An edge outside the parent
        // gives 0.
        const float distance = _ExtraParam.x;
        const float left = _Position.x + _Anchor.x, top = _Position.y + _Anchor.y;
        const float right = left + _Size.x, bottom = top + _Size.y;
        if (_Flags & UIFLAG_FADEATPARENTBORDERLEFTRIGHT)
            color.w *= FadeFactor(left, distance) * FadeFactor(_Parent->_Size.x - right, distance);
        if (_Flags & UIFLAG_FADEATPARENTBORDERUPDOWN)
            color.w *= FadeFactor(top, distance) * FadeFactor(_Parent->_Size.y - bottom, distance);
    }

    // The reset comes before this element registers, so its own quad and those of its children are
    // added after it.
    if ((_State & UIRENDERSTATE_MODAL) && screen)
        screen->RenderResetCandidates();

    // Mirroring cancels in pairs: a mirrored element below a mirrored parent has even parity
    // again.
    const bool childParity = _Mirrored != parity;
    Matrix childMatrix = world;
    bool clipPushed = false, scissorPushed = false, culled = false;

    // Shared by both anchor branches. The clickable quad is registered even if nothing is drawn,
    // so an invisible element can still serve as a button area. It is registered before the
    // element's own clip rectangle is pushed, so that rectangle does not cut it.
    auto drawAndRegister = [&](const Matrix& drawMatrix) {
        if (!(_Flags & UIFLAG_TRANSPARENT) && (color.w > 0.0f || (_Flags & UIFLAG_DRAWZEROALPHA)))
        {
            if (_Flags & UIFLAG_DRAWDEBUGBOX)
                UIElement::RenderDraw(drawMatrix, Vector(1.0f, 0.0f, 0.0f, 0.5f), childParity);
            RenderDraw(drawMatrix, color, childParity);
        }
        if (_Flags & UIFLAG_FOCUSABLEWITHMOUSE)
            RegisterSelectionCandidate(drawMatrix);
        if (_Flags & UIFLAG_CLIPCHILDREN)
        {
            gScissorRectStack.PushClipRect(drawMatrix, _Size);
            clipPushed = true;
        }
    };

    // Without a hierarchical anchor the anchor moves only this element's own quad, and children
    // are placed from its pivot. With the flag, children start from the anchored corner.
    if (!(_Flags & UIFLAG_HIERARCHICALANCHOR))
    {
        const uint32_t drawing = UIFLAG_FOCUSABLEWITHMOUSE | UIFLAG_CLIPCHILDREN | UIFLAG_SCISSORCHILDREN;
        // An element with nothing to draw, register or clip skips the cull test too, so its
        // children are walked anyway.
        if (!(_Flags & UIFLAG_TRANSPARENT) || (_Flags & drawing))
        {
            Matrix anchor, drawMatrix;
            anchor.LoadTranslation(_Anchor);
            drawMatrix.Mul(world, anchor);
            // The box's upper corner follows this element's own size, yet culling drops the whole
            // subtree. The flag therefore suits elements whose children stay inside them.
            if ((_Flags & UIFLAG_CULLTOVIEW) && IsOutsideView(drawMatrix, _BoxMin, _BoxMax))
                culled = true;
            else
                drawAndRegister(drawMatrix);
        }
    }
    else
    {
        Matrix anchor;
        anchor.LoadTranslation(_Anchor);
        world.Mul(world, anchor);
        childMatrix = world;
        if ((_Flags & UIFLAG_CULLTOVIEW) && IsOutsideView(world, _BoxMin, _BoxMax))
        {
            culled = true;
        }
        else
        {
            if (_Flags & UIFLAG_SCISSORCHILDREN)
            {
                UIRendering::FlushChannels();
                gScissorRectStack.Push(world, _Size);
                scissorPushed = true;
            }
            drawAndRegister(world);
        }
    }

    if (!culled)
    {
        for (UIElement* child = _FirstChild; child;)
        {
            // A child's actions may unlink it: remember the next one first.
            UIElement* const next = child->_Next;
            // Children hidden either way are not entered, so their actions stand still. One hidden
            // by tracking returns through PlaceAtProjectedPoint, which clears the state bit
            // without a visit from the walk.
            if (!(child->_Flags & (UIFLAG_HIDDEN | UIFLAG_TEXTTAG)) && !(child->_State & UIRENDERSTATE_TRACKINGHIDDEN))
                child->RenderUpdateAndDraw(childMatrix, color, childParity, alignState);
            child = next;
        }
    }

    // The children's quads have to be drawn while the offset camera and the pushed rectangles
    // still hold, so this flush precedes the restore and the pops.
    const uint32_t flushAfter = UIFLAG_DRAWPENDINGUIELEMENTS | UIFLAG_CLIPCHILDREN | UIFLAG_SCISSORCHILDREN;
    if (offsetRequested || (_Flags & flushAfter))
        UIRendering::FlushChannels();
    if (offsetRequested)
        RestoreCamera(savedProjection, savedOrthographic);
    if (scissorPushed)
        gScissorRectStack.Pop();
    if (clipPushed)
        gScissorRectStack.PopClipRect();
    if (blocksFocus)
        screen->RenderAdjustBlockFocusDepth(-1);
}

// ---------------------------------------------------------------------------
// Selection candidates

void UIElement::RegisterSelectionCandidate(const Matrix& drawMatrix)
{
    UIScreen* const screen = gUIFrameState.CurrentScreen;
    // World trees have no screen to register with. An element that blocks focus is excluded
    // itself, since the depth is raised before it draws.
    if (!screen || screen->RenderGetBlockFocusDepth() > 0)
        return;
    Matrix transform;
    transform.Mul(gBrenilRenderer.GetCameraState().ViewProjection, drawMatrix);
    const float ex = _ExtraVector.x, ey = _ExtraVector.y, sx = _Size.x, sy = _Size.y;
    const Vector corners[4] = {Vector(-ex, -ey, 0.0f, 1.0f), Vector(sx, -ey, 0.0f, 1.0f), Vector(sx, sy, 0.0f, 1.0f),
                               Vector(-ex, sy, 0.0f, 1.0f)};
    Vector quad[4];
    for (int i = 0; i < 4; ++i)
    {
        quad[i].SetTransformed(transform, corners[i]);
        // The divide by w is meaningful only in front of the eye, so one corner behind it drops
        // the whole quad. The negated test also rejects NaN.
        if (!(quad[i].w > 0.0f))
            return;
    }
    ScissorRect clip;
    const bool clipped = gScissorRectStack.CopyRect(clip);
    for (Vector& p : quad)
    {
        const float k = 1.0f / p.w;
        p = Vector(p.x * k, p.y * k, p.z * k, 1.0f);
        if (clipped)
        {
            // Corners are clamped one by one, with y up, so Bottom is the lower limit. A quad from
            // -0.8 to 0.2 under a rectangle from -0.5 to 0.5 becomes -0.5 to 0.2. One fully
            // outside collapses onto the rectangle's edge but is still added.
            p.x = std::min(std::max(p.x, clip.Left), clip.Right);
            p.y = std::min(std::max(p.y, clip.Bottom), clip.Top);
            p.z = std::min(std::max(p.z, -FLT_MAX), FLT_MAX);
            p.w = std::min(std::max(p.w, -FLT_MAX), FLT_MAX);
        }
    }
    screen->RenderAddCandidate(quad, Id, _Flags);
}

// ---------------------------------------------------------------------------
// Drawing

void UIElement::GetLocalQuad(Vector out[4]) const
{
    out[0] = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    out[1] = Vector(_Size.x, 0.0f, 0.0f, 1.0f);
    out[2] = Vector(_Size.x, _Size.y, 0.0f, 1.0f);
    out[3] = Vector(0.0f, _Size.y, 0.0f, 1.0f);
}

void UIElement::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    // The quad waits in channel 0 until a flush. A blend mode out of range falls back to alpha,
    // and a selector other than these two falls back to the shader without a texture.
    UIRenderGathering& channel = gUIRenderGatheringChannels[0];
    channel.SetState(_BlendMode < BLEND_BLENDCOUNT ? _BlendMode : BLEND_ALPHA,
                     _ShaderSelector == UIPIPELINESTATE_TEXSHADER || _ShaderSelector == UIPIPELINESTATE_STENCILSHADER
                         ? _ShaderSelector
                         : UIPIPELINESTATE_NOTEXSHADER,
                     nullptr, 0, nullptr, 0);
    channel.AddQuad(QuadMatrix(_Size, drawMatrix), color, parity, Vector(1.0f, 1.0f, 1.0f, 1.0f), Vector::ZERO4);
}

void UIElement::RenderDrawImmediate(const Matrix& drawMatrix, const Vector& color, bool parity, DeviceTexture* texture,
                                    uint32_t samplerFlags, const Vector* extent, const Vector* origin,
                                    float* pixelUniforms, uint32_t pixelBytes)
{
    // Draws at once and leaves the channels alone, so quads gathered earlier would land on top of
    // this one. UIFLAG_DRAWPENDINGUIELEMENTSBEFORE on the element makes the walk flush them first.
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return;
    const uint32_t blend = _BlendMode < BLEND_BLENDCOUNT ? _BlendMode : BLEND_ALPHA;
    const uint32_t shader = _ShaderSelector < UIPIPELINESTATE_SHADERCOUNT ? _ShaderSelector : UIPIPELINESTATE_NOTEXSHADER;
    DevicePipelineState* state = UIRenderGathering::SetBlendAndShader(blend, shader);
    // A kind the device has no state for draws nothing.
    if (!state)
        return;
    device->SetPipelineState(state);
    UIVertex vertices[4];
    UIRenderGathering::BuildQuad(vertices, QuadMatrix(_Size, drawMatrix), color, false,
                                 extent ? *extent : Vector(1.0f, 1.0f, 1.0f, 1.0f), origin ? *origin : Vector::ZERO4);
    device->SetUserVertices(UIRenderGathering::GetVertexDeclaration(), vertices);
    if (texture)
        device->SetTexture(0, texture, samplerFlags);
    // The matrix, then a coordinate scale and offset that leaves the quad's
    // own coordinates as they are (the video shader reads it). The blur
    // shaders keep their matrix in their per-draw-call block: set as a
    // per-object block it would never reach them, and with a zero matrix
    // their quad covers no pixel.
    alignas(16) float block[20] = {};
    block[16] = block[17] = 1.0f;
    static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    // BuildQuad has already applied the draw matrix to the vertices, so the world matrix is the
    // identity; otherwise the placement would count twice.
    const Matrix world = Matrix::ONE;
    const bool blur = shader == UIPIPELINESTATE_BLURSHADER || shader == UIPIPELINESTATE_BLURSATURATIONSHADER;
    device->SetVertexShaderUniforms(blur ? UNIFORMFREQUENCY_PER_DRAW_CALL : UNIFORMFREQUENCY_PER_OBJECT, block,
                                    sizeof(block), kAutos, &world);
    if (pixelUniforms && pixelBytes)
    {
        static const AutoUniform kNoAutos[1] = {{AUTOUNIFORM_END, 0}};
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixelUniforms, pixelBytes, kNoAutos, &world);
    }
    gBrenilRenderer.SetCullMode(parity && gBrenilRenderer.GetCameraState().Mirrored ? 0x405u : 0x404u);
    device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
}

// ---------------------------------------------------------------------------
// Placement

void UIElement::PlaceAtTrackedTouch()
{
    float x = 0.0f, y = 0.0f;
    if (!ActiveTouchTable::GetTouchPosition(_TrackedTouchId, x, y))
        return;
    const UIFrameState& s = gUIFrameState;
    // Maps a fraction onto the visible part: 0.5 * 800 + 100 = 500, the middle of 1000. Without a
    // known touch the last position stays.
    SetRenderPosition(Vector(x * s.Extent.x + s.EdgeX, y * s.Extent.y + s.EdgeY, 0.0f, 0.0f));
}

bool UIElement::ProjectIntoParentPlane(const Vector& screenPoint, Vector& position) const
{
    // The parent chain's matrices, then the UI camera: local points of the
    // parent's z = 0 plane go (x, y, 0, 1) -> clip space by the rows 0, 1 and
    // 3 of M. The point that lands on the target (the clip-space point, y up)
    // solves x (m0 - t m0.w) + y (m1 - t m1.w) = t m3.w - m3 in x and y.
    Matrix chain = Matrix::ONE;
    // Each step puts the next outer matrix on the left, the same order as in the walk. The
    // element's own matrix is left out because the result becomes its position.
    for (const UIElement* parent = _Parent; parent; parent = parent->_Parent)
        chain.Mul(parent->_LocalMatrix, chain);
    Matrix m;
    m.Mul(gBrenilRenderer.GetCameraState().ViewProjection, chain);
    const float tx = screenPoint.x, ty = -screenPoint.y;
    const float a = m.v[0].x - tx * m.v[0].w, b = m.v[1].x - tx * m.v[1].w, e = tx * m.v[3].w - m.v[3].x;
    const float c = m.v[0].y - ty * m.v[0].w, d = m.v[1].y - ty * m.v[1].w, f = ty * m.v[3].w - m.v[3].y;
    // Cramer's rule for a x + b y = e and c x + d y = f. On failure position is not written, and
    // PlaceAtProjectedPoint relies on that for its fallback.
    const float det = a * d - b * c;
    // A parent plane seen edge-on has no such point: keep the screen placement.
    if (!(std::fabs(det) > 1e-12f))
        return false;
    position = Vector((e * d - b * f) / det, (a * f - e * c) / det, 0.0f, 1.0f);
    return true;
}

void UIElement::PlaceAtProjectedPoint(const Vector& point, float scaleFactor, uint32_t flags)
{
    // A negative w puts the point behind the viewer: only the hidden bit changes, and the old
    // placement stays.
    if (point.w < 0.0f)
    {
        _State |= UIRENDERSTATE_TRACKINGHIDDEN;
        return;
    }
    _State &= ~UIRENDERSTATE_TRACKINGHIDDEN;
    const UIFrameState& s = gUIFrameState;
    const float w = std::max(point.w, 0.0001f);
    Vector n(point.x / w, point.y / w, point.z / w, 1.0f);
    // The size falls with distance: factor 500 gives scale 2 at w = 250 and 0.5 at w = 1000. The
    // field is written directly, and the SetRenderPosition call further down brings it into the
    // matrix.
    if (flags & UIENTITYTRACKING_PERSPECTIVESCALE)
        _Scale = Vector(scaleFactor / w, scaleFactor / w, scaleFactor / w, scaleFactor / w);
    n.y = -n.y;
    if ((flags & (UIENTITYTRACKING_STAYONSCREEN | UIENTITYTRACKING_BORDERONLY)) &&
        !(flags & UIENTITYTRACKING_ANCHORINCENTER) && s.Width > 0.0f && s.Height > 0.0f)
    {
        // The room needed on each side of the pivot. Since _Anchor is negated, a width of 100 with
        // _Anchor.x = -30 needs 30 on the left and 70 on the right at scale 1.
        Vector lo(-_Anchor.x * _Scale.x, -_Anchor.y * _Scale.y, 0.0f, 0.0f);
        Vector hi((_Size.x + _Anchor.x) * _Scale.x, (_Size.y + _Anchor.y) * _Scale.y, 0.0f, 0.0f);
        if (flags & UIENTITYTRACKING_ROTATETOWARDSTARGET)
        {
            // Rotation can turn any side outwards, so the largest of the four distances is kept
            // free all round.
            const float m = std::max(std::max(lo.x, lo.y), std::max(hi.x, hi.y));
            lo = hi = Vector(m, m, 0.0f, 0.0f);
        }
        // AspectX / Width equals 1 / Extent.x. With an extent of 800 the pivot may lie between 2 *
        // 30 / 800 - 1 = -0.925 and 1 - 2 * 70 / 800 = 0.825.
        const float minX = 2.0f * (s.AspectX / s.Width) * lo.x - 1.0f, maxX = 1.0f - 2.0f * (s.AspectX / s.Width) * hi.x;
        const float minY = 2.0f * (s.AspectY / s.Height) * lo.y - 1.0f, maxY = 1.0f - 2.0f * (s.AspectY / s.Height) * hi.y;
        const bool inside = n.x >= minX && n.x <= maxX && n.y >= minY && n.y <= maxY;
        if (inside)
        {
            if (flags & UIENTITYTRACKING_BORDERONLY)
                _State |= UIRENDERSTATE_TRACKINGHIDDEN;
        }
        else
        {
            if (flags & UIENTITYTRACKING_BORDERONLY)
                _State &= ~UIRENDERSTATE_TRACKINGHIDDEN;
            // The point is pulled towards the centre along its own direction, not clamped per
            // axis: (1.65, 0.4) against a limit of 0.825 gives k = 0.5 and (0.825, 0.2). The sign
            // tests also rule out a division by zero.
            float k = 1.0f;
            if (n.x > maxX && n.x > 0.0f) k = std::min(k, maxX / n.x);
            if (n.x < minX && n.x < 0.0f) k = std::min(k, minX / n.x);
            if (n.y > maxY && n.y > 0.0f) k = std::min(k, maxY / n.y);
            if (n.y < minY && n.y < 0.0f) k = std::min(k, minY / n.y);
            // An element too large for the view can turn a limit's sign and make k negative. Zero
            // puts it at the centre instead of the opposite side.
            k = std::max(k, 0.0f);
            n.x *= k;
            n.y *= k;
        }
    }
    // Both axes were scaled by the same k, so unless k is 0 the angle still points at the target.
    // It is in degrees with y down: a target straight below gives 90.
    if (flags & UIENTITYTRACKING_ROTATETOWARDSTARGET)
        _Rotation = Vector(0.0f, 0.0f, std::atan2(n.y, n.x) * 57.29578f, 1.0f);
    Vector position(n.x * 0.5f * s.Extent.x + s.Width * 0.5f, n.y * 0.5f * s.Extent.y + s.Height * 0.5f, 0.0f, 1.0f);
    if (flags & UIENTITYTRACKING_RELATIVETOPARENT)
        ProjectIntoParentPlane(n, position);
    if (flags & UIENTITYTRACKING_ANCHORINCENTER)
    {
        // Moves from the centre to the top left corner and from full-size to extent coordinates.
        // For n.x = 0 and a width of 100 this is 500 - (50 + 100) = 350.
        position.x -= _Size.x * _Scale.x * 0.5f + (s.Width - s.Extent.x) * 0.5f;
        position.y -= _Size.y * _Scale.y * 0.5f + (s.Height - s.Extent.y) * 0.5f;
        if (flags & UIENTITYTRACKING_STAYONSCREEN)
        {
            _State &= ~UIRENDERSTATE_TRACKINGHIDDEN;
            // With a width of 100 and an extent of 800, x stays within 0 to 700. An element wider
            // than the extent is pinned to 0 by the inner max.
            position.x = std::min(std::max(position.x, 0.0f), std::max(0.0f, s.Extent.x - _Scale.x * _Size.x));
            position.y = std::min(std::max(position.y, 0.0f), std::max(0.0f, s.Extent.y - _Scale.y * _Size.y));
        }
    }
    SetRenderPosition(position);
    if (flags & UIENTITYTRACKING_HEALTHBARMODE)
    {
        // The margin of 60 units lets the element slide out of view before it is hidden. This test
        // comes last and sets the hidden bit either way, replacing an earlier decision.
        if (position.x < -60.0f || position.y < -60.0f || position.x > s.Width + 60.0f || position.y > s.Height + 60.0f)
            _State |= UIRENDERSTATE_TRACKINGHIDDEN;
        else
            _State &= ~UIRENDERSTATE_TRACKINGHIDDEN;
    }
}
