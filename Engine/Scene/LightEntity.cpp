/*
 * Turns a light's settings into renderer commands and a local bounding box. UpdateLight does the
 * main work: it fetches the mask texture, sends the parameters for the template's light type and
 * sets the box, and it runs again in full after template overrides, property changes and
 * deserialisation. A move sends the world matrix alone. The renderer-side object is created and
 * handed over in the constructor, so from then on it is changed through the Send functions and its
 * deletion is scheduled, not done directly, while the renderer's thread interface is up.
 */
#include "Engine/Scene/LightEntity.h"

#include <algorithm>
#include <cmath>

#include "Core/GameConsole.h"
#include "Core/MathUtil.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RendererLight.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/LightTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"

namespace
{
char* const TexturesFolder = const_cast<char*>("Textures");
const uint32_t TEXTURE_NAME_FLAGS = 0x800;
const uint32_t COLOR_FLAGS = 8;
const uint32_t VECTOR_FLAGS = 64;
}  // namespace

const char* const LightEntity::TwoSidedModeNames[] = {"Single sided", "Double sided", "Gooch lighting", nullptr};

RTTIPropertyManager* LightEntity::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(LightEntity, Entity::BuildPropertyManager(), "Entity", "Dynamic light",
                       (manager->CreateFunction = &RTTIRegistration::Create<LightEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<LightEntity>))

void LightEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef LightEntity C;
    m->AddColorProperty("Color", &C::Color, COLOR_FLAGS, nullptr, "");
    m->AddFloatProperty("Specualar multiplier", &C::SpecularMultiplier, 0, nullptr, "");
    m->AddFloatProperty("Start falloff", &C::StartFalloff, 0, nullptr, "Radius of full light");
    m->AddFloatProperty("End falloff", &C::EndFalloff, 0, nullptr, "Radius where the light ends");
    // The number given to a group equals the count of properties registered after it up to the
    // next group: 2 here, for width and softness. Keep it in step when a property is added or
    // moved.
    m->AddGroupProperty("Spotlight specific", 2, 0, nullptr);
    m->AddFloatProperty("Spotlight width", &C::SpotlightWidth, 0, nullptr, "Degrees");
    m->AddFloatProperty("Spotlight softness", &C::SpotlightSoftness, 0, nullptr, "");
    m->AddGroupProperty("Tube specific", 1, 0, nullptr);
    m->AddFloatProperty("Tube length", &C::TubeLength, 0, nullptr, "");
    m->AddGroupProperty("Directional ambient specific", 4, 0, nullptr);
    m->AddEnumProperty("Two sided mode", &C::TwoSidedMode, PROP_HASVALUENAMES, const_cast<char**>(TwoSidedModeNames),
                       "");
    m->AddFloatProperty("Wrap around factor", &C::WrapAroundFactor, 0, nullptr, "");
    m->AddColorProperty("Secondary color", &C::SecondaryColor, COLOR_FLAGS, nullptr, "");
    m->AddColorProperty("Side color", &C::SideColor, 0, nullptr, "");
    m->AddGroupProperty("Mask", 3, 0, nullptr);
    m->AddNameStringProperty("Mask texture file name", &C::MaskTextureFileName, TEXTURE_NAME_FLAGS, TexturesFolder, "");
    m->AddVectorProperty("Mask texture rotation", &C::MaskTextureRotation, VECTOR_FLAGS, nullptr, "");
    m->AddVectorProperty("Mask texture scale", &C::MaskTextureScale, VECTOR_FLAGS, nullptr, "");
}

LightEntity::LightEntity()
{
    SetTypeId(ENTITY_LIGHT);
    RendererLightObject = new LightRenderingContext();
    // No parameters are sent yet, because the light type comes from the template; the first
    // UpdateLight supplies them.
    RendererLightObject->HandOverToRenderThread();
}

LightEntity::~LightEntity()
{
    // Through the task stream, after every command and visible-light entry
    // that still names the light.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        RendererLightObject->ScheduleDeletion(true, false);
    else
        delete RendererLightObject;
    RendererLightObject = nullptr;
    // Gives back the one reference that UpdateLight kept from its last GetResource call.
    if (MaskTexture)
        MaskTexture->Release();
    MaskTexture = nullptr;
}

uint32_t LightEntity::GetLightType() const
{
    const EntityTemplate* t = GetTemplate();
    // The type test guards the cast below: only a light template has a LightTypeValue to read.
    if (t && TemplateRegister::GetInstance().IsA(t->GetType(), ENTITY_LIGHT))
        return static_cast<const LightTemplate*>(t)->LightTypeValue;
    return LIGHTTYPE_POINT;
}

// Works from the current settings alone and keeps no record of what was sent before, so it may be
// called again at any time and each call replaces the whole parameter set.
void LightEntity::UpdateLight(bool wait)
{
    // The old reference goes first, even if the file name has not changed. Release only lowers the
    // count and deletes nothing, so the same texture can be fetched again just below.
    if (MaskTexture)
        MaskTexture->Release();
    MaskTexture = nullptr;
    if (!MaskTextureFileName.IsEmpty() && gResourceManager.IsInitialized())
    {
        Resource* resource =
            gResourceManager.GetResource(RESOURCECLASS_TEXTURE, MaskTextureFileName.GetText(), 0, true, 0);
        if (resource)
        {
            // Waiting polls until the loader thread has done the load, or loads right here when no
            // loader runs. Without waiting the load is merely posted, and only if a loader is
            // there to take it.
            if (wait)
                resource->EnsureLoaded(true);
            else if (gResourceManager.IsRunning())
                resource->RequestLoad();
            MaskTexture = static_cast<ResourceTexture*>(resource);
        }
    }
    DeviceTexture* mask = MaskTexture ? MaskTexture->GetTexture() : nullptr;

    const Vector c = Color.ToLinearVector();
    // Sorting the two radii lets them be entered in either order: a start of 5 and an end of 2
    // give r0 = 2 and r1 = 5.
    const float r0 = std::min(StartFalloff, EndFalloff);
    const float r1 = std::max(StartFalloff, EndFalloff);
    BoundingBox4 box;
    switch (GetLightType())
    {
    case LIGHTTYPE_SPOT:
    {
        RendererLight::SendSpotLight(RendererLightObject, c, SpecularMultiplier, r0, r1, SpotlightWidth,
                                     SpotlightSoftness, mask, MaskTextureRotation, MaskTextureScale);
        // The width is taken as the angle between the axis and the edge of the cone, which opens
        // along local z. With a width of 30 and r1 = 10 the tangent is about 0.577, so the box
        // spans 5.77 to each side in x and y and runs from -0.1 to 10 in z.
        const float t = std::tan(SpotlightWidth * MATH_PI / 180.0f);
        box = BoundingBox4(Vector(-r1 * t, -r1 * t, -0.1f, 1.0f), Vector(r1 * t, r1 * t, r1, 1.0f));
        break;
    }
    case LIGHTTYPE_TUBE:
        RendererLight::SendTubeLight(RendererLightObject, c, SpecularMultiplier, r0, r1, TubeLength, mask,
                                     MaskTextureRotation, MaskTextureScale);
        box = BoundingBox4(Vector(-r1, -r1, -TubeLength * 0.5f, 1.0f), Vector(r1, r1, TubeLength * 0.5f, 1.0f));
        break;
    case LIGHTTYPE_DIRECTIONAL_AMBIENT:
        // The falloff radii play no part for this type: they are not sent, and the box is a fixed
        // 1 by 1 by 5 units in local space. Changing them therefore has no effect on such a light.
        RendererLight::SendDirectionalAmbientLight(RendererLightObject, c, SecondaryColor.ToLinearVector(),
                                                   SideColor.ToLinearVector(), SpecularMultiplier,
                                                   static_cast<uint8_t>(TwoSidedMode), WrapAroundFactor, mask,
                                                   MaskTextureRotation, MaskTextureScale, GetBlockRenderingMask());
        box = BoundingBox4(Vector(-0.5f, -0.5f, -4.0f, 1.0f), Vector(0.5f, 0.5f, 1.0f, 1.0f));
        break;
    case LIGHTTYPE_POINT:
    // An unknown type value is treated as a point light, so box is filled on every path.
    default:
        RendererLight::SendPointLight(RendererLightObject, c, SpecularMultiplier, r0, r1, mask, MaskTextureRotation,
                                      MaskTextureScale);
        box = BoundingBox4(Vector(-r1, -r1, -r1, 1.0f), Vector(r1, r1, r1, 1.0f));
        break;
    }
    SetLocalBoundingBox(box);
}

void LightEntity::ApplyTemplateOverrides()
{
    // The base class goes first so that UpdateLight reads the settings after the overrides are in
    // place.
    Entity::ApplyTemplateOverrides();
    UpdateLight(true);
}

void LightEntity::OnPropertyChanged(const char* propertyName)
{
    Entity::OnPropertyChanged(propertyName);
    // The property name is not examined; any change, even one of the base class, resends
    // everything.
    UpdateLight(true);
}

void LightEntity::OnAfterDeserialize(uint32_t flags)
{
    Entity::OnAfterDeserialize(flags);
    // With the loading-thread flag set, wait is false and the mask load is only posted, so
    // deserialising does not stop for it.
    UpdateLight((flags & SERIALIZATIONFLAG_LOADINGTHREAD) == 0);
}

bool LightEntity::RenderWithoutContext(uint32_t renderFlags)
{
    (void)renderFlags;
    gBrenilRenderer.AddVisibleLight(&RendererLightObject->Light);
    // ReportedVisible is not set back, so the message appears once per entity and not every frame.
    if (!ReportedVisible)
        GameConsole::Print(1, 2, "Light %s joins the frame's light list", GetNameText());
    ReportedVisible = true;
    return true;
}

void LightEntity::DrawDebug(const BoundingBox4& box, const Vector& color)
{
    (void)box;
    (void)color;
}

void LightEntity::DebugDraw(uint32_t flags)
{
    Entity::DebugDraw(flags);
    const EntityTemplate* t = GetTemplate();
    // Testing for a missing template here also protects the access to its wireframe colour.
    const Vector c = (flags & 2) || !t ? Vector(1.0f, 1.0f, 1.0f, 1.0f) : t->WireframeColor.ToLinearVector();
    const float rgba[4] = {c.x, c.y, c.z, c.w};
    const float r0 = std::min(StartFalloff, EndFalloff);
    const float r1 = std::max(StartFalloff, EndFalloff);
    const Matrix& world = GetGlobalLocationMatrix();
    switch (GetLightType())
    {
    case LIGHTTYPE_POINT:
        gBrenilRenderer.DrawDebugPointLight(world, rgba, r0, r1);
        break;
    case LIGHTTYPE_SPOT:
        gBrenilRenderer.DrawDebugSpotLight(world, rgba, r0, r1, SpotlightWidth);
        break;
    case LIGHTTYPE_TUBE:
        // The gizmo takes half the length: a tube of 2 is passed as 1.
        gBrenilRenderer.DrawDebugTubeLight(world, rgba, r0, r1, TubeLength * 0.5f);
        break;
    case LIGHTTYPE_DIRECTIONAL_AMBIENT:
        gBrenilRenderer.DrawDebugLightMarker(world, rgba);
        break;
    // Unlike UpdateLight, which falls back to a point light, an unknown type draws no gizmo.
    default:
        break;
    }
}

void LightEntity::OnGlobalTransformChanged()
{
    Entity::OnGlobalTransformChanged();
    // The parameters and the box are in local space and stay valid when the light moves, so the
    // matrix is enough.
    RendererLight::SendTransform(RendererLightObject, GetGlobalLocationMatrix());
}
