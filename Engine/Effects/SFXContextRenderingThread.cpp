// The render thread's drawing of running effects: the scene's gathering and
// the UI's direct draw hand the context's world matrix and colour to every
// element that takes part in the pass.
#include <algorithm>

#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"

namespace
{
// Works component by component, w included, so tints can be chained in any order: 0.5 from the
// effect and 0.5 from the caller leave 0.25.
Vector Times(const Vector& a, const Vector& b) { return Vector(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }

Vector NonNegative(const Vector& v)
{
    return Vector(std::max(v.x, 0.0f), std::max(v.y, 0.0f), std::max(v.z, 0.0f), std::max(v.w, 0.0f));
}

// Gathering flags of effects: skip the effect, draw meshes only, and the two
// tactical views.
enum : uint32_t
{
    SFXGATHER_SKIP = 0x1,
    SFXGATHER_MESHES_ONLY = 0x10,
    SFXGATHER_TACTICAL = 0x1000,
    SFXGATHER_TACTICAL_EXTENDED = 0x2000,
};

// Compares the technique as a whole value, not bit by bit, so a listed technique with an extra bit
// falls to the default and draws nothing transparent.
bool DrawsTransparent(uint32_t technique)
{
    switch (technique)
    {
    case 0:  // the UI's direct draw
    case GATHERTECHNIQUE_FORWARD:
    case GATHERTECHNIQUE_MOBILE_FORWARD:
    case GATHERTECHNIQUE_IMMEDIATE:
    case GATHERTECHNIQUE_IMMEDIATE | GATHERTECHNIQUE_MOBILE:
        return true;
    default:
        return false;
    }
}
}  // namespace

void SFXContext::GatherRenderTasks(const Vector& color) { GatherRenderTasks(World, color, 0, 0); }

// Draws up to two passes: lights once a frame while the renderer gathers, and transparent elements
// at every call whose technique allows them.
void SFXContext::GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique)
{
    if (!Active)
        return;
    LastGatheredFrame = gBrenilRenderer.GetExecutedFrameCounter();
    if (!Registered && !Nested)
        Register();
    const Vector color = Times(Color, tint);
    // The context's masks have the last word: the AND mask removes caller bits, then the OR mask
    // forces bits on. Flags 0x11 with an AND mask lacking bit 0x1 and an OR mask of 0x1000 become
    // 0x1010: not skipped, meshes only, tactical view.
    flags = (flags & FlagAndMask) | FlagOrMask;
    // An effect registered in several lists is gathered more than once a
    // frame; its lights join the frame's list only once.
    if (gBrenilRenderer.IsGatheringActive() && LightPassFrame != LastGatheredFrame)
    {
        LightPassFrame = LastGatheredFrame;
        DrawElements(world, color, SFXPASS_LIGHT, flags);
    }
    if (DrawsTransparent(technique))
        DrawElements(world, color, SFXPASS_TRANSPARENT, flags);
}

// Shares LightPassFrame with GatherRenderTasks, so whichever comes first in a frame supplies the
// lights and the other leaves them out. It neither registers the context nor touches
// LastGatheredFrame.
void SFXContext::GatherLights(const Matrix& world, const Vector& tint, uint32_t flags)
{
    const uint32_t frame = gBrenilRenderer.GetExecutedFrameCounter();
    if (!Active || !gBrenilRenderer.IsGatheringActive() || LightPassFrame == frame)
        return;
    LightPassFrame = frame;
    DrawElements(world, Times(Color, tint), SFXPASS_LIGHT, (flags & FlagAndMask) | FlagOrMask);
}

// Draws with the context's own World and the pass its caller picked. There is no once-a-frame test
// for lights here, so that rule rests with the caller.
void SFXContext::DrawNested(const Vector& color, uint32_t pass, uint32_t flags)
{
    if (!Active)
        return;
    DrawElements(World, Times(Color, color), pass, (flags & FlagAndMask) | FlagOrMask);
}

void SFXContext::DrawElements(const Matrix& world, const Vector& color, uint32_t pass, uint32_t flags)
{
    if ((flags & SFXGATHER_SKIP) || !_ElementContexts || !Definition)
        return;
    Matrix scaled, normalised;
    ParentMatrices(world, scaled, normalised);
    // The extended view wins when both flags are set: 0x3000 gives 4, 0x1000 gives 2 and neither
    // gives 1. An element draws only if its view mask holds that bit.
    const uint32_t view = (flags & SFXGATHER_TACTICAL_EXTENDED) ? 4u : (flags & SFXGATHER_TACTICAL) ? 2u : 1u;
    const SceneParametersWrapper* scene = gSceneParameters.GetActiveParams();
    const DynArray<SFXElementDefinition*>& elements = Definition->ElementDefinitions;
    for (uint32_t i = 0; i < ElementCount; ++i)
    {
        SFXElementContext* element = _ElementContexts[i];
        // Contexts and definitions are paired by index. If the count exceeds the definition list,
        // the surplus entries get a null definition and are skipped.
        const SFXElementDefinition* d = int(i) < elements.Size() ? elements[int(i)] : nullptr;
        if (!element || !d || !(pass & d->GetPassMask()) || !(view & d->GetViewMask()))
            continue;
        if ((flags & SFXGATHER_MESHES_ONLY) && !d->IsMeshElement())
            continue;
        if (d->SuppressDraw)
            continue;
        // Only the element's own alpha is tested for zero; the tints multiplied in below are not.
        const HDRColor own = element->EvaluateColor(*d);
        if (own.a == 0)
            continue;
        Vector elementColor = Times(Times(NonNegative(own.ToLinearVector()), color), element->LocalColor);
        if (UseSceneColorMultiplier && d->UseSFXColorMultiplier && scene)
            elementColor = Times(elementColor, scene->Postprocess.ColorMultipliers[3]);
        d->Draw(PlaceElement(*d, *element, scaled, normalised), elementColor, *element, pass, flags);
    }
}

// Picks the parent matrix with or without its scale, applies the element's local matrix inside it,
// then turns the result to the camera as the definition's mode says. The drawing methods share it,
// so shadow, layer and instance of an element follow the same placement rules.
Matrix SFXContext::PlaceElement(const SFXElementDefinition& d, const SFXElementContext& element, const Matrix& scaled,
                                const Matrix& normalised) const
{
    Matrix placed;
    placed.Mul(d.ScaleWithParent ? scaled : normalised, element.LocalMatrix);
    Matrix faced;
    Matrix::BuildFaceCamera(faced, placed, d.FaceCameraMode, gBrenilRenderer.GetCameraState().CameraToWorld,
                            d.FaceCameraOffset);
    return faced;
}

// Visits elements in definition order. A passBits of 0 switches the pass test off. The context's
// masks are applied here, so callers hand over raw flags; Active and SuppressDraw are left to the
// callers.
template <typename Visit>
void SFXContext::ForEachElement(uint32_t flags, uint32_t passBits, Visit visit) const
{
    if (!_ElementContexts || !Definition)
        return;
    flags = (flags & FlagAndMask) | FlagOrMask;
    const uint32_t view = (flags & SFXGATHER_TACTICAL_EXTENDED) ? 4u : (flags & SFXGATHER_TACTICAL) ? 2u : 1u;
    const DynArray<SFXElementDefinition*>& elements = Definition->ElementDefinitions;
    for (uint32_t i = 0; i < ElementCount; ++i)
    {
        SFXElementContext* element = _ElementContexts[i];
        const SFXElementDefinition* d = int(i) < elements.Size() ? elements[int(i)] : nullptr;
        if (element && d && (view & d->GetViewMask()) && (!passBits || (passBits & d->GetPassMask())))
            visit(*d, *element);
    }
}

uint32_t SFXContext::GetDrawFlags(uint32_t renderFlags) const
{
    if (!Active)
        return 0;
    uint32_t mask = 0;
    ForEachElement(renderFlags, SFXPASS_LAYER,
                   [&](const SFXElementDefinition& d, const SFXElementContext& element) { mask |= d.GetLayerMask(element); });
    return mask;
}

void SFXContext::AddInstance(InstancingManager& instancing)
{
    if (!Active)
        return;
    Matrix scaled, normalised;
    ParentMatrices(World, scaled, normalised);
    // Flags of 0 still run through the context's OR mask, which can select a tactical view.
    ForEachElement(0, 0, [&](const SFXElementDefinition& d, SFXElementContext& element) {
        if (!element.Instanced || d.SuppressDraw)
            return;
        const HDRColor own = element.EvaluateColor(d);
        if (own.a == 0)
            return;
        const Vector color = Times(Times(NonNegative(own.ToLinearVector()), Color), element.LocalColor);
        d.DrawInstanced(instancing, PlaceElement(d, element, scaled, normalised), color, element);
    });
}

void SFXContext::DrawShadow(uint32_t flags)
{
    if (!Active)
        return;
    Matrix scaled, normalised;
    ParentMatrices(World, scaled, normalised);
    ForEachElement(flags, 0, [&](const SFXElementDefinition& d, SFXElementContext& element) {
        if (d.CastsShadows() && !d.SuppressDraw && element.EvaluateColor(d).a != 0)
            d.DrawShadow(PlaceElement(d, element, scaled, normalised), element);
    });
}

bool SFXContext::DrawLayer(uint32_t flags)
{
    if (!Active)
        return false;
    Matrix scaled, normalised;
    ParentMatrices(World, scaled, normalised);
    bool any = false;
    ForEachElement(flags, SFXPASS_LAYER, [&](const SFXElementDefinition& d, SFXElementContext& element) {
        // Set before the SuppressDraw test: the result says that an element belongs to this pass
        // and view, even if it then draws nothing.
        any = true;
        if (!d.SuppressDraw)
            d.DrawLayer(PlaceElement(d, element, scaled, normalised), element);
    });
    return any;
}
