// LightEntity: a dynamic light placed in a scene. It keeps the light's
// settings, owns the renderer-side light (a LightRenderingContext handed to
// the render thread) and sends it every change: the parameters when settings
// change or the light is loaded, the world matrix when it moves. Its local box
// follows its range so that the grid finds it, and visibility gathering adds
// it to the frame's light list. Game thread only.
#pragma once

#include <cstdint>

#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"

class LightRenderingContext;
class ResourceTexture;

class LightEntity : public Entity
{
    RTTI_DECLARE_CLASS(LightEntity)
public:
    static const char* const TwoSidedModeNames[];

    LightEntity();
    // Schedules the renderer light's deletion and releases the mask texture.
    ~LightEntity() override;

    // Loads the mask texture (blocking when `wait`), sends the parameters of
    // the template's light type and sizes the local box from the range.
    void UpdateLight(bool wait);

    void ApplyTemplateOverrides() override;
    void OnPropertyChanged(const char* propertyName) override;
    // Waits for the mask texture unless loading on the resource loader thread.
    void OnAfterDeserialize(uint32_t flags) override;
    void RefreshRenderingData() override { UpdateLight(true); }
    bool ReservedQuery() const override { return false; }
    // Adds the light to the frame's light list.
    bool RenderWithoutContext(uint32_t renderFlags) override;
    // Lights draw no selection box.
    void DrawDebug(const BoundingBox4& box, const Vector& color) override;
    // The light's gizmo at its world matrix.
    void DebugDraw(uint32_t flags) override;
    void OnGlobalTransformChanged() override;

    // The template's light type (point without a light template).
    uint32_t GetLightType() const;
    LightRenderingContext* GetRendererLight() const { return RendererLightObject; }
    ResourceTexture* GetMaskTexture() const { return MaskTexture; }

    HDRColor Color = HDRColor(255, 255, 255, 255, 1.0f);
    HDRColor SecondaryColor = HDRColor::FromVector(Vector(0.25f, 0.25f, 0.25f, 0.25f));
    HDRColor SideColor = HDRColor(0, 0, 0, 0, 1.0f);
    float StartFalloff = 0.5f;
    float EndFalloff = 1.0f;
    float SpecularMultiplier = 1.0f;
    float SpotlightWidth = 30.0f;
    float SpotlightSoftness = 0.5f;
    float TubeLength = 2.0f;
    float WrapAroundFactor = 0.0f;
    uint32_t TwoSidedMode = 0;
    Vector MaskTextureRotation = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    Vector MaskTextureScale = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    NameString MaskTextureFileName;

private:
    // Owned by the render thread once handed over; deleted there.
    LightRenderingContext* RendererLightObject = nullptr;
    ResourceTexture* MaskTexture = nullptr;  // one reference, or null
    bool ReportedVisible = false;            // the first visible frame is logged
};
