/*
 * Describes the elements an effect is made of and readies them for playing. Each kind registers
 * its properties by name, sets default envelopes in its constructor and creates the context that
 * plays it. Once the properties hold their values, Prepare rebuilds what is derived from them: the
 * envelope table, the view mask and, depending on the kind, pass mask, textures, shaders and
 * referenced templates. Kinds that override Prepare call the base version first, because it clears
 * the table they append to. References taken in Prepare are given back by ReleaseResources or the
 * destructor, and a property edit runs Prepare again and then informs the owner.
 */
#include "Engine/Effects/SFXElementDefinition.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Effects/PhysicalEffect.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"

namespace
{
// The property calls take the name list as an untyped, non-const pointer without a count, so each
// list has to end with a null entry.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

const Vector ZERO_VECTOR(0.0f, 0.0f, 0.0f, 0.0f);

// An envelope member with its interpolation and constant value.
template <class T>
void InitEnvelope(TEnvelope<T>& envelope, uint32_t interpolation, const T& constant)
{
    envelope.InterpolationType = interpolation;
    envelope.ConstantValue = constant;
}

template <class C>
void AddVectorEnvelope(RTTIPropertyManager* m, const char* name, TEnvelopeVector C::*member, const char* description)
{
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeVector>>(name, member, 0, nullptr, description);
}

// Compares exactly, without a tolerance: 0 and -0 count as equal, and a vector holding a NaN
// differs even from itself.
bool SameVector(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Gives an empty text for a null template or one without a name, so the result can go straight
// into a %s format.
const char* TemplateName(const EntityTemplate* t) { return t && t->GetName() ? t->GetName() : ""; }

// Loads a texture resource by name; null for an empty name or without a
// resource manager.
ResourceTexture* LoadTexture(const NameString& name, bool now)
{
    if (name.IsEmpty() || !gResourceManager.IsInitialized())
        return nullptr;
    // The resource comes with a reference that the caller keeps in its member and gives back
    // through ReleaseTexture.
    auto* texture =
        static_cast<ResourceTexture*>(gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name.GetText(), 0, true, 0));
    if (texture)
        texture->EnsureLoaded(now);
    return texture;
}

// Clearing the pointer makes a second call harmless, which matters because both Prepare and the
// destructors release the same member.
void ReleaseTexture(ResourceTexture*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// SFXElementDefinition

const char* const SFXElementDefinition::FaceCameraModeNames[] = {
    "None", "Screen-full", "Camera-full", "Fix-X", "Fix-Y", "Screen fix-X", "Screen fix-Y", "Camera offset",
    "World-ground", nullptr};
// The first entry makes the extended tactical view follow "Visible in tactical view"; Prepare
// resolves the choice into a bit of ViewMask.
const char* const SFXElementDefinition::TacticalExtendedNames[] = {"Same as VR", "True", "False", nullptr};

RTTIPropertyManager* SFXElementDefinition::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(SFXElementDefinition, (void)0, "RTTIPropertiesBase", "Element of a special effect",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<SFXElementDefinition>),
                        manager->CreateFunction = &RTTIRegistration::Create<SFXElementDefinition>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SFXElementDefinition>))

void SFXElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXElementDefinition C;
    AddVectorEnvelope(m, "Position", &C::Position, "Translation over time");
    AddVectorEnvelope(m, "Rotation", &C::Rotation, "Rotation over time");
    AddVectorEnvelope(m, "Scale", &C::Scale, "Scale over time");
    // The old static pivot is still registered so that stored data can be read; OnAfterDeserialize
    // moves it into the envelope and zeroes it.
    m->AddVectorProperty("Pivot", &C::Pivot, 0x4042, nullptr, "Legacy static pivot");
    // The trailing space belongs to the name: it keeps this property apart from the legacy "Pivot"
    // above, and trimming it would give two properties the same name.
    AddVectorEnvelope(m, "Pivot ", &C::PivotEnvelope, "Pivot over time");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeHDRColor>>("Color", &C::Color, 0, nullptr,
                                                                         "Colour over time");
    m->AddEnumProperty("Face camera mode", &C::FaceCameraMode, PROP_HASVALUENAMES, Names(FaceCameraModeNames),
                       "Billboarding");
    m->AddFloatProperty("Face camera offset", &C::FaceCameraOffset, 0, nullptr, "Offset of the billboard");
    m->AddMemberProperty<RTTIPropertyString>("Description", &C::Description, 0, nullptr,
                                             "Name the commands of running effects use");
    m->AddBoolProperty("Scale with parent", &C::ScaleWithParent, 0, nullptr, "Keeps the owner's scale");
    m->AddBoolProperty("Visible in combat view", &C::VisibleInCombatView, 0, nullptr, nullptr);
    m->AddBoolProperty("Visible in tactical view", &C::VisibleInTacticalView, 0, nullptr, nullptr);
    m->AddByteEnumProperty("Visible in tactical extended", &C::VisibleInTacticalExtended, PROP_HASVALUENAMES,
                           Names(TacticalExtendedNames), nullptr);
    m->AddBoolProperty("Enabled", &C::Enabled, 0, nullptr, "A disabled element does not run");
    m->AddBoolProperty("Expands bounding box", &C::ExpandsBoundingBox, 0, nullptr, "Counts for the effect's bounds");
    m->AddBoolProperty("Use FSE SFX color mult", &C::UseSFXColorMultiplier, 0, nullptr,
                       "Multiplied by the scene's effect colour");
}

// The defaults leave an element at its parent's origin, unrotated, at scale 1 and white. The
// envelope table is not filled here but in Prepare, which has to run before the table is used.
SFXElementDefinition::SFXElementDefinition()
    : Pivot(0.0f, 0.0f, 0.0f, 0.0f)
{
    InitEnvelope(Position, ENVELOPE_INTERPOLATION_CUBICBEZIER, Vector(0.0f, 0.0f, 0.0f, 1.0f));
    InitEnvelope(Rotation, ENVELOPE_INTERPOLATION_CUBICBEZIER, ZERO_VECTOR);
    InitEnvelope(Scale, ENVELOPE_INTERPOLATION_LINEAR, Vector(1.0f, 1.0f, 1.0f, 0.0f));
    InitEnvelope(PivotEnvelope, ENVELOPE_INTERPOLATION_CUBICBEZIER, ZERO_VECTOR);
    InitEnvelope(Color, ENVELOPE_INTERPOLATION_LINEAR, HDRColor::WHITE);
}

// The description is text owned by the definition and is freed through the property system's own
// helper rather than a plain delete.
SFXElementDefinition::~SFXElementDefinition() { RTTIOwnedText::Free(Description); }

// Kinds that can play override this; the base version asserts and hands back null.
SFXElementContext* SFXElementDefinition::CreateContext() const
{
    BR_ASSERT(false && "an element of the base class plays nothing");
    return nullptr;
}

// Kinds whose own playing state is not built yet run their envelopes only,
// so that the effect's length and loops still hold. Physical debris is
// simulated only by an initialised physics, which this system never has:
// its elements run their envelopes and draw nothing.
SFXElementContext* SFXParticleElementDefinition::CreateContext() const { return new SFXParticleElementContext(); }
SFXElementContext* SFXMeshElementDefinition::CreateContext() const { return new SFXMeshElementContext(); }
SFXElementContext* SFXSoundElementDefinition::CreateContext() const
{
    // The context makes its audio proxy only when told to here, so an element without a sound
    // entry runs its envelopes without holding a proxy.
    return new SFXSoundElementContext(!SoundEntryName.IsEmpty());
}
SFXElementContext* SFXPhysicalEffectElementDefinition::CreateContext() const { return new SFXElementContext(); }
SFXElementContext* SFXEmbeddedSfxElementDefinition::CreateContext() const
{
    return new SFXEmbeddedSfxElementContext();
}
SFXElementContext* SFXQuadElementDefinition::CreateContext() const { return new SFXQuadElementContext(); }
SFXElementContext* SFXPointLightElementDefinition::CreateContext() const
{
    // Point and spot lights share one context class; only the kind given to its renderer light
    // differs.
    return new SFXLightElementContext(RENDERERLIGHT_POINT);
}
SFXElementContext* SFXSpotLightElementDefinition::CreateContext() const
{
    return new SFXLightElementContext(RENDERERLIGHT_SPOT);
}

// Reverses AddEnvelope: the slot's byte offset is added to this object's address. The slot must
// come from the table of this same object, since another kind can have something else at that
// offset.
Envelope* SFXElementDefinition::GetEnvelope(const SFXEnvelopeSlot& slot) const
{
    return reinterpret_cast<Envelope*>(reinterpret_cast<char*>(const_cast<SFXElementDefinition*>(this)) +
                                       slot.EnvelopeOffset);
}

// The envelope must be a member of this very object, because it is stored as a byte distance from
// this. The state offset is the slot's index times the size of a state: with five envelopes in the
// table, the next one gets 5 * sizeof(EnvelopeState). The order of the calls therefore decides
// which state belongs to which envelope, and changing it while contexts play would mix up their
// states.
void SFXElementDefinition::AddEnvelope(const Envelope& envelope)
{
    const auto offset = uint32_t(reinterpret_cast<const char*>(&envelope) - reinterpret_cast<const char*>(this));
    const SFXEnvelopeSlot slot = {offset, uint32_t(EnvelopeTable.Size()) * uint32_t(sizeof(EnvelopeState))};
    EnvelopeTable.Add(slot);
}

void SFXElementDefinition::Prepare(bool now)
{
    (void)now;
    // Clearing first lets Prepare run again after each edit without listing an envelope twice. It
    // is also why a derived class may add its own envelopes only after this call.
    EnvelopeTable.Clear();
    AddEnvelope(Position);
    AddEnvelope(Rotation);
    AddEnvelope(Scale);
    AddEnvelope(Color);
    AddEnvelope(PivotEnvelope);
    // Built from zero each time, one bit per view: 1 combat, 2 tactical, 4 extended tactical. With
    // both views on and the extended setting at "Same as VR" the mask is 1 + 2 + 4 = 7; with the
    // extended setting at "False" it is 3.
    ViewMask = 0;
    if (VisibleInCombatView)
        ViewMask |= 1;
    if (VisibleInTacticalView)
        ViewMask |= 2;
    // "True" sets the bit even when the element is hidden in the plain tactical view; "Same as VR"
    // copies that view's setting.
    if (VisibleInTacticalExtended == SFXTACTICALEXTENDED_TRUE ||
        (VisibleInTacticalExtended == SFXTACTICALEXTENDED_SAME_AS_VR && VisibleInTacticalView))
        ViewMask |= 4;
}

void SFXElementDefinition::OnAfterDeserialize(uint32_t)
{
    // Data of old editors kept a static pivot; a shipping build runs on the
    // game's own data only, which never does, and leaves it alone.
    EngineConfig* config = GetEngineConfig();
    // Without a configuration the build counts as not shipping, so the conversion still runs.
    if ((config && config->IsShippingBuild()) || SameVector(Pivot, ZERO_VECTOR))
        return;
    // The old pivot is taken over only by an untouched envelope. With no keys and a zero constant,
    // a pivot of (1, 0, 0, 0) becomes the constant value; an envelope that already has keys or a
    // constant keeps them and the old pivot is dropped.
    if (PivotEnvelope.GetKeyCount() == 0 && SameVector(PivotEnvelope.ConstantValue, ZERO_VECTOR))
        PivotEnvelope.ConstantValue = Pivot;
    // Zeroed in both cases, so a second call returns early and cannot overwrite a later change to
    // the envelope.
    Pivot = ZERO_VECTOR;
}

// The render thread updates playing contexts from this definition, so its queued tasks are flushed
// before a value changes under them. A definition without an owner belongs to no effect and skips
// the flush, as does a renderer whose thread interface is not set up.
void SFXElementDefinition::OnBeforePropertyChange()
{
    if (Owner && gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.FlushTasks(true);
}

// The derived data has to be rebuilt before the owner hears of the change, so that the owner finds
// the new table, masks and resources. The property's name is not passed on.
void SFXElementDefinition::OnPropertyChanged(const char*)
{
    Prepare(true);
    if (Owner)
        Owner->OnPropertyChanged(nullptr);
}

// Takes the pointer by reference and clears it, so a slot never keeps a template whose reference
// was given back, and releasing twice does nothing.
void SFXElementDefinition::ReleaseTemplate(EntityTemplate*& held)
{
    if (held)
        held->ReleaseResourceReference();
    held = nullptr;
}

// Afterwards held is either null or a template of the wanted type with exactly one reference owned
// by this slot. AcquireTemplateByGUID brings a reference of its own, so every path below either
// stores it or gives it back. A zero GUID, a failed lookup or a missing template manager empties
// the slot.
void SFXElementDefinition::HoldTemplate(EntityTemplate*& held, const SimpleGUID& guid, uint32_t type,
                                        const char* wrongTypeFormat, bool now)
{
    EntityTemplate* found = guid.IsZero() || !gTemplateManager.IsInitialized()
                                ? nullptr
                                : gTemplateManager.AcquireTemplateByGUID(guid, !now);
    if (found && found == held)
    {
        // The slot already owns a reference to this template; keeping the new one as well would
        // add one with each Prepare and the template would never be freed.
        found->ReleaseResourceReference();
        return;
    }
    // The old template goes only after the new one was acquired. It is released even if the new
    // one then turns out to have the wrong type, which leaves the slot empty.
    ReleaseTemplate(held);
    if (!found)
        return;
    if (!TemplateRegister::GetInstance().IsA(found->GetType(), type))
    {
        GameConsole::PrintError(2, wrongTypeFormat, TemplateName(found));
        found->ReleaseResourceReference();
        return;
    }
    held = found;
}

// ---------------------------------------------------------------------------
// SFXQuadElementDefinition

const char* const SFXQuadElementDefinition::BlendingModeNames[] = {
    "None", "Alpha", "Add", "Add+Alpha", "Inv alpha", "Subtract", "Modulate", "Modulate inv", "Min", "Max", nullptr};
const char* const SFXQuadElementDefinition::AlphaTestModeNames[] = {"None", "Greater", "Less", nullptr};
const char* const SFXQuadElementDefinition::RefractionLevelNames[] = {"Ultra low", "Low", "Medium", "High",
                                                                      "Very high", nullptr};

RTTI_IMPLEMENT_CLASS(SFXQuadElementDefinition, SFXElementDefinition, "Textured quad of an effect")

void SFXQuadElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXQuadElementDefinition C;
    const uint32_t E = PROP_HASVALUENAMES;
    m->AddNameStringProperty("Texture file name", &C::TextureFileName, 0x800, const_cast<char*>("Textures"), nullptr);
    m->AddAccessorProperty<RTTIPropertyUnsigned, C>("Texture frames X", &C::GetTextureFramesX,
                                                    &C::SetTextureFramesX, 0, nullptr, "Frame columns");
    m->AddAccessorProperty<RTTIPropertyUnsigned, C>("Texture frames Y", &C::GetTextureFramesY,
                                                    &C::SetTextureFramesY, 0, nullptr, "Frame rows");
    m->AddFloatProperty("Random frame timeout", &C::RandomFrameTimeout, 0, nullptr,
                        "Seconds between random frames; 0: the curve drives the frame");
    AddVectorEnvelope(m, "Frame animation curve", &C::FrameAnimationCurve, "Frame number over time");
    m->AddEnumProperty("Blending mode", &C::BlendingMode, E, Names(BlendingModeNames), nullptr);
    m->AddEnumProperty("Alpha test mode", &C::AlphaTestMode, E, Names(AlphaTestModeNames), nullptr);
    m->AddFloatProperty("Alpha reference value", &C::AlphaReferenceValue, 0, nullptr, nullptr);
    m->AddFloatProperty("Refraction power", &C::RefractionPower, 0, nullptr, nullptr);
    m->AddFloatProperty("Refraction granularity", &C::RefractionGranularity, 0, nullptr, nullptr);
    m->AddEnumProperty("Refraction level", &C::RefractionLevel, E, Names(RefractionLevelNames), nullptr);
    m->AddVectorProperty("UV center", &C::UVCenter, 0, nullptr, "Point of the quad at the element's origin");
    m->AddBoolProperty("Softness", &C::Softness, 0, nullptr, "Soft against scene depth");
    m->AddBoolProperty("2-sided", &C::TwoSided, 0, nullptr, nullptr);
    m->AddBoolProperty("Depth read", &C::DepthRead, 0, nullptr, nullptr);
    m->AddGroupProperty("Lens flare", 0, 0, nullptr);
    m->AddBoolProperty("Render as lens flare", &C::RenderAsLensFlare, 0, nullptr, nullptr);
    m->AddFloatProperty("Flare distance", &C::FlareDistance, 0, nullptr, nullptr);
}

// The frame size of 1 by 1 stands for the whole texture as a single frame, until the frame setters
// compute another.
SFXQuadElementDefinition::SFXQuadElementDefinition()
    : TextureFileName("SFX/glow.dds"),
      BlendingMode(BLEND_ADDALPHA),
      UVCenter(0.5f, 0.5f, 0.0f, 0.0f),
      FrameSize(1.0f, 1.0f, 1.0f, 1.0f)
{
    InitEnvelope(FrameAnimationCurve, ENVELOPE_INTERPOLATION_NONE, ZERO_VECTOR);
}

SFXQuadElementDefinition::~SFXQuadElementDefinition() { ReleaseResources(true); }

// Both frame counts are set through accessors rather than as plain members, so that the size and
// number of frames follow each change, including the ones made while loading.
void SFXQuadElementDefinition::SetTextureFramesX(uint32_t x)
{
    TextureFramesX = x;
    UpdateFrames();
}

void SFXQuadElementDefinition::SetTextureFramesY(uint32_t y)
{
    TextureFramesY = y;
    UpdateFrames();
}

// Derives the size of one frame in texture space and the number of frames. 4 columns and 2 rows
// give a size of 0.25 by 0.5 and 8 frames. With a count of 0 that side gets size 0, avoiding a
// division by zero, and the number of frames is still at least 1.
void SFXQuadElementDefinition::UpdateFrames()
{
    const float w = TextureFramesX ? 1.0f / float(TextureFramesX) : 0.0f;
    const float h = TextureFramesY ? 1.0f / float(TextureFramesY) : 0.0f;
    FrameSize = Vector(w, h, w, h);
    // Multiplied in 64 bits because two 32-bit counts can overflow: 65536 * 65536 would wrap to 0,
    // but is held at 0xFFFFFFFF here.
    const uint64_t count = uint64_t(TextureFramesX) * uint64_t(TextureFramesY);
    FrameCount = count == 0 ? 1 : (count > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(count));
}

// Writes the option names separated and ended by spaces. A soft quad with 8 frames and no alpha
// test gives "SOFTNESS TEXTURE_ANIMATION " on a device that supports softness. All three together
// take 38 characters and the terminator, which fits the 64 bytes Prepare passes; a smaller buffer
// cuts the text short but keeps it terminated.
void SFXQuadElementDefinition::BuildShaderOptions(char* out, uint32_t size, bool softnessSupported) const
{
    if (!out || !size)
        return;
    std::snprintf(out, size, "%s%s%s", Softness && softnessSupported ? "SOFTNESS " : "",
                  FrameCount >= 2 ? "TEXTURE_ANIMATION " : "", AlphaTestMode != SFXALPHATEST_NONE ? "ALPHA_TEST " : "");
}

// Leaves all three pointers null, so it can run at each Prepare and again in the destructor.
void SFXQuadElementDefinition::ReleaseResources(bool)
{
    ReleaseTexture(Texture);
    for (ResourceShader** shader : {&VertexShader, &PixelShader})
    {
        if (*shader)
            (*shader)->Release();
        *shader = nullptr;
    }
}

// Any of the three may be null, when loading failed or Prepare has not run, and is then skipped.
void SFXQuadElementDefinition::AddResourceFlags(uint32_t flags)
{
    for (Resource* resource : {static_cast<Resource*>(Texture), static_cast<Resource*>(VertexShader),
                               static_cast<Resource*>(PixelShader)})
        if (resource)
            gResourceManager.AddResourceFlags(resource, flags);
}

void SFXQuadElementDefinition::Prepare(bool now)
{
    SFXElementDefinition::Prepare(now);
    AddEnvelope(FrameAnimationCurve);
    // The previous texture and shaders are released before the members are overwritten, otherwise
    // each further Prepare would leak their references.
    ReleaseResources(now);
    Texture = LoadTexture(TextureFileName, now);
    if (gShaderManager.IsInitialized())
    {
        char options[64];
        RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
        // The shader variant depends on the device: without a device, or on one that lacks
        // depth-based softness, the quad gets the hard-edged variant even when "Softness" is set.
        BuildShaderOptions(options, sizeof(options), device && device->SupportsDepthBasedSoftness());
        gShaderManager.LoadShader("SFXQuad", options, &VertexShader, &PixelShader, false, false, 0);
    }
    // Turns the comparison into a sign and an offset, so that sign * alpha + offset is positive
    // where the pixel passes. With a reference of 0.5 and an alpha of 0.7, "Greater" gives 0.7 -
    // 0.5 = 0.2 and passes, while "Less" gives -0.7 + 0.5 = -0.2 and fails. Without a test the
    // result is 1 for any alpha.
    switch (AlphaTestMode)
    {
    case SFXALPHATEST_GREATER:
        AlphaTestSign = 1.0f, AlphaTestOffset = -AlphaReferenceValue;
        break;
    case SFXALPHATEST_LESS:
        AlphaTestSign = -1.0f, AlphaTestOffset = AlphaReferenceValue;
        break;
    default:
        AlphaTestSign = 0.0f, AlphaTestOffset = 1.0f;
        break;
    }
    // Refraction is not drawn here; an opaque refracting quad would only
    // cover the scene.
    if (RefractionPower > 0.0f && BlendingMode == BLEND_NONE)
        Enabled = false;
}

// ---------------------------------------------------------------------------
// SFXParticleElementDefinition

RTTI_IMPLEMENT_CLASS(SFXParticleElementDefinition, SFXElementDefinition, "Particle system of an effect")

void SFXParticleElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXParticleElementDefinition C;
    m->AddGUIDProperty("Particle template", &C::ParticleTemplate, 0x1000, nullptr, nullptr);
    AddVectorEnvelope(m, "Spawn rate multiplier", &C::SpawnRateMultiplier, "Scales the spawn rate over time");
}

SFXParticleElementDefinition::SFXParticleElementDefinition()
{
    // Only x is used as a factor by default: 1 leaves the spawn rate of the particle template as
    // it is.
    InitEnvelope(SpawnRateMultiplier, ENVELOPE_INTERPOLATION_LINEAR, Vector(1.0f, 0.0f, 0.0f, 0.0f));
}

SFXParticleElementDefinition::~SFXParticleElementDefinition() { ReleaseTemplate(HeldTemplate); }

void SFXParticleElementDefinition::ReleaseResources(bool) { ReleaseTemplate(HeldTemplate); }

// Only the held template receives the flags, so a call before Prepare, or with no template found,
// does nothing.
void SFXParticleElementDefinition::AddResourceFlags(uint32_t flags)
{
    if (HeldTemplate)
        HeldTemplate->AddResourceFlags(flags);
}

void SFXParticleElementDefinition::Prepare(bool now)
{
    SFXElementDefinition::Prepare(now);
    HoldTemplate(HeldTemplate, ParticleTemplate, ENTITY_PARTICLE,
                 "Template %s is not particle while used as such in SFX definition", now);
    if (HeldTemplate)
    {
        // The leading :: is needed because the member ParticleTemplate, a GUID, hides the class of
        // that name. The cast is valid because HoldTemplate keeps only templates of the particle
        // type.
        const ParticleSystem& system = static_cast<::ParticleTemplate*>(HeldTemplate)->ParticleSystemDefinition;
        // Particles without a mesh are entered in both the transparent and the solid pass.
        // Particles with a mesh start with the transparent pass and gain the solid one only if the
        // mesh template resource is there.
        PassMask = system.MeshTemplate.IsZero() ? SFXPASS_TRANSPARENT | SFXPASS_SOLID : SFXPASS_TRANSPARENT;
        if (!system.MeshTemplate.IsZero() && system.GetMeshTemplateResource())
            PassMask |= SFXPASS_SOLID;
    }
    // Added even when no template is held, so the table has the same layout whatever the lookup
    // gave: the five base envelopes, then this one.
    AddEnvelope(SpawnRateMultiplier);
}

// ---------------------------------------------------------------------------
// SFXMeshElementDefinition

RTTI_IMPLEMENT_CLASS(SFXMeshElementDefinition, SFXElementDefinition, "Mesh of an effect")

void SFXMeshElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXMeshElementDefinition C;
    m->AddGUIDProperty("Mesh template", &C::MeshTemplate, 0x1000, nullptr, nullptr);
    m->AddNameStringProperty("Shader preset", &C::ShaderPreset, 0, nullptr, nullptr);
    m->AddNameStringProperty("Skinning preset", &C::SkinningPreset, 0, nullptr, nullptr);
    m->AddNameStringProperty("Animation", &C::Animation, 0, nullptr, nullptr);
    m->AddNameStringProperty("Preset", &C::Preset, 0, nullptr, nullptr);
    AddVectorEnvelope(m, "AnimationProgress", &C::AnimationProgress, "Animation position from 0 to 1");
}

// The bounds start inverted, with the minimum above the maximum, which marks an empty box: merging
// it with another box by minimum and maximum yields the other box unchanged.
SFXMeshElementDefinition::SFXMeshElementDefinition()
    : BoundsMin(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f), BoundsMax(-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f)
{
    InitEnvelope(AnimationProgress, ENVELOPE_INTERPOLATION_LINEAR, ZERO_VECTOR);
}

SFXMeshElementDefinition::~SFXMeshElementDefinition() { ReleaseResources(true); }

// Both slots own a reference of their own even when they point to the same template, so each is
// released separately.
void SFXMeshElementDefinition::ReleaseResources(bool)
{
    ReleaseTemplate(AnimationSource);
    ReleaseTemplate(HeldTemplate);
}

void SFXMeshElementDefinition::AddResourceFlags(uint32_t flags)
{
    if (HeldTemplate)
        HeldTemplate->AddResourceFlags(flags);
}

// Reads what the element needs from a newly held mesh template: the source of its animations, its
// bounds and its render passes. The former animation source is released first, so with no mesh
// held the slot stays empty.
void SFXMeshElementDefinition::RefreshMeshTemplate()
{
    ReleaseTemplate(AnimationSource);
    if (!HeldTemplate)
        return;
    auto* mesh = static_cast<::MeshTemplate*>(HeldTemplate);
    if (!mesh->AnimationSourceTemplate.IsEmpty() && gTemplateManager.IsInitialized())
    {
        AnimationSource = gTemplateManager.FindTemplateByName(mesh->AnimationSourceTemplate.GetText(), true);
        // The name lookup, unlike the acquisition by GUID, is followed by an explicit reference,
        // which ReleaseTemplate later gives back.
        if (AnimationSource)
            AnimationSource->AddResourceReference();
    }
    // A mesh that names no animation source, or one that cannot be found, serves as its own. It
    // gets a second reference for this slot, which keeps the two releases balanced.
    if (!AnimationSource)
    {
        AnimationSource = HeldTemplate;
        AnimationSource->AddResourceReference();
    }
    BoundsMin = mesh->StaticBoundingBox.Min;
    BoundsMax = mesh->StaticBoundingBox.Max;
    // Assigned rather than added to, so passes of a previous mesh do not linger. The solid and
    // layer passes depend on the mesh having rendering data.
    PassMask = SFXPASS_TRANSPARENT;
    if (const MeshTemplateRenderingData* data = mesh->GetRenderingData(0))
    {
        PassMask |= SFXPASS_SOLID;
        // An outlined mesh draws in the layer pass too.
        if (data->Flags[3])
            PassMask |= SFXPASS_LAYER;
    }
}

void SFXMeshElementDefinition::Prepare(bool now)
{
    SFXElementDefinition::Prepare(now);
    // Kept only to be compared, not dereferenced, since HoldTemplate may release it. The
    // comparison holds because the new template is acquired before the old one is let go, so both
    // cannot share an address.
    EntityTemplate* before = HeldTemplate;
    HoldTemplate(HeldTemplate, MeshTemplate, ENTITY_MESH, "Template %s is not mesh while used as such in SFX definition", now);
    // Runs when the template changed or its animation source was released; an edit of another
    // property keeps the source, bounds and passes already found.
    if (HeldTemplate && (HeldTemplate != before || !AnimationSource))
        RefreshMeshTemplate();
    // Without a mesh there is nothing left to animate, so the source must not outlive it in its
    // slot.
    if (!HeldTemplate)
        ReleaseTemplate(AnimationSource);
    if (HeldTemplate)
    {
        auto* mesh = static_cast<::MeshTemplate*>(HeldTemplate);
        // The presets are looked up at every Prepare, because their names can change while the
        // mesh stays the same. A shader preset that is not found falls back to the one with the
        // empty name and then to index 0, so the index is never negative.
        ShaderPresetIndex = mesh->FindShaderPresetByNameString(ShaderPreset);
        if (ShaderPresetIndex < 0)
            ShaderPresetIndex = mesh->FindShaderPreset("");
        if (ShaderPresetIndex < 0)
            ShaderPresetIndex = 0;
        SkinningPresetIndex = mesh->FindSkinningPreset(SkinningPreset);
    }
    AddEnvelope(AnimationProgress);
}

// ---------------------------------------------------------------------------
// Lights

RTTI_IMPLEMENT_CLASS(SFXPointLightElementDefinition, SFXElementDefinition, "Point light of an effect")

void SFXPointLightElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXPointLightElementDefinition C;
    AddVectorEnvelope(m, "Range", &C::Range, "Inner and outer radius over time");
    m->AddNameStringProperty("Mask texture", &C::MaskTexture, 0x800, const_cast<char*>("Textures"), nullptr);
    m->AddBoolProperty("Draw light wireframe", &C::DrawLightWireframe, 0, nullptr, nullptr);
}

SFXPointLightElementDefinition::SFXPointLightElementDefinition()
{
    // x is the inner and y the outer radius, so by default the light reaches to 1 and its inner
    // radius is half of that.
    InitEnvelope(Range, ENVELOPE_INTERPOLATION_LINEAR, Vector(0.5f, 1.0f, 0.0f, 0.0f));
    // Set once here because the pass of a light depends on none of its properties; Prepare leaves
    // it alone.
    PassMask = SFXPASS_LIGHT;
}

SFXPointLightElementDefinition::~SFXPointLightElementDefinition() { ReleaseTexture(MaskTextureResource); }

void SFXPointLightElementDefinition::ReleaseResources(bool) { ReleaseTexture(MaskTextureResource); }

void SFXPointLightElementDefinition::Prepare(bool now)
{
    SFXElementDefinition::Prepare(now);
    // Released before the reload, so that clearing the mask's name also drops the old texture:
    // LoadTexture then returns null.
    ReleaseTexture(MaskTextureResource);
    MaskTextureResource = LoadTexture(MaskTexture, now);
    AddEnvelope(Range);
}

// The spot light's own level names "Range" again and adds the cone; the
// point light's level is not one of its ancestors in the stored form.
RTTIPropertyManager* SFXSpotLightElementDefinition::GetPropertyManager() const { return BuildPropertyManager(); }
// The parent level is the common element's manager, not the point light's, although the class
// inherits its members from the point light. That is why RegisterProperties has to list the
// inherited members itself.
RTTI_IMPLEMENT_BUILDER(SFXSpotLightElementDefinition, SFXElementDefinition::BuildPropertyManager(),
                       "SFXElementDefinition", "Spot light of an effect",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "SFXElementDefinition",
                            &RTTIRegistration::CreateForFactory<SFXSpotLightElementDefinition>),
                        manager->CreateFunction = &RTTIRegistration::Create<SFXSpotLightElementDefinition>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SFXSpotLightElementDefinition>))

void SFXSpotLightElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXSpotLightElementDefinition C;
    // A pointer to an inherited member has the type of the class that declares it; the cast turns
    // it into a member pointer of the spot light, the class registered here. The mask texture and
    // wireframe entries below need the same.
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeVector>>(
        "Range", static_cast<TEnvelopeVector C::*>(&C::Range), 0, nullptr, "Inner and outer radius over time");
    m->AddFloatProperty("Spot width", &C::SpotWidth, 0, nullptr, "Cone angle in degrees");
    m->AddFloatProperty("Spot softness", &C::SpotSoftness, 0, nullptr, nullptr);
    m->AddNameStringProperty("Mask texture", static_cast<NameString C::*>(&C::MaskTexture), 0x800,
                             const_cast<char*>("Textures"), nullptr);
    m->AddBoolProperty("Draw light wireframe", static_cast<bool C::*>(&C::DrawLightWireframe), 0, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// SFXSoundElementDefinition

RTTI_IMPLEMENT_CLASS(SFXSoundElementDefinition, SFXElementDefinition, "Sound of an effect")

void SFXSoundElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXSoundElementDefinition C;
    m->AddNameStringProperty("Sound entry name", &C::SoundEntryName, 0, nullptr, nullptr);
    m->AddEnumProperty("Sound channel", &C::SoundChannel, 0, nullptr, nullptr);
    AddVectorEnvelope(m, "Sound start envelope", &C::SoundStartEnvelope, "The sound plays while x is above 0");
    AddVectorEnvelope(m, "Volume", &C::Volume, "Volume over time");
}

SFXSoundElementDefinition::SFXSoundElementDefinition()
{
    // The constant of 1 is above 0, so a sound without keys in this envelope plays from the
    // beginning of the element.
    InitEnvelope(SoundStartEnvelope, ENVELOPE_INTERPOLATION_NONE, Vector(1.0f, 0.0f, 0.0f, 0.0f));
    InitEnvelope(Volume, ENVELOPE_INTERPOLATION_LINEAR, Vector(1.0f, 0.0f, 0.0f, 0.0f));
}

void SFXSoundElementDefinition::Prepare(bool now)
{
    SFXElementDefinition::Prepare(now);
    // These two follow the five base envelopes, the start envelope at index 5 and the volume at
    // index 6.
    AddEnvelope(SoundStartEnvelope);
    AddEnvelope(Volume);
}

// Loads the sounds of the entry ahead of playing; an element without an entry name has nothing to
// load.
void SFXSoundElementDefinition::PreloadContent()
{
    if (!SoundEntryName.IsEmpty())
        gSoundEntriesContainer.LoadEntrySounds(SoundEntryName.GetText(), nullptr);
}

// ---------------------------------------------------------------------------
// SFXPhysicalEffectElementDefinition

RTTI_IMPLEMENT_CLASS(SFXPhysicalEffectElementDefinition, SFXElementDefinition, "Physical debris of an effect")

void SFXPhysicalEffectElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXPhysicalEffectElementDefinition C;
    m->AddGUIDProperty("Physical effect template", &C::PhysicalEffectTemplate, 0x1000, nullptr, nullptr);
    m->AddNameStringProperty("Shader preset", &C::ShaderPreset, 0, nullptr, nullptr);
    AddVectorEnvelope(m, "Spawn rate multiplier", &C::SpawnRateMultiplier, "Scales the spawn rate over time");
}

SFXPhysicalEffectElementDefinition::SFXPhysicalEffectElementDefinition()
{
    InitEnvelope(SpawnRateMultiplier, ENVELOPE_INTERPOLATION_LINEAR, Vector(1.0f, 0.0f, 0.0f, 0.0f));
}

SFXPhysicalEffectElementDefinition::~SFXPhysicalEffectElementDefinition() { ReleaseResources(true); }

// The mesh was found through the debris template but is held by a reference of its own, so both
// slots need their release.
void SFXPhysicalEffectElementDefinition::ReleaseResources(bool)
{
    ReleaseTemplate(HeldMesh);
    ReleaseTemplate(HeldTemplate);
}

void SFXPhysicalEffectElementDefinition::PreloadContent()
{
    if (HeldTemplate)
        HeldTemplate->LoadDependencies();
}

void SFXPhysicalEffectElementDefinition::AddResourceFlags(uint32_t flags)
{
    if (HeldTemplate)
        HeldTemplate->AddResourceFlags(flags);
}

void SFXPhysicalEffectElementDefinition::Prepare(bool now)
{
    SFXElementDefinition::Prepare(now);
    HoldTemplate(HeldTemplate, PhysicalEffectTemplate, ENTITY_PHYSICALEFFECT,
                 "Template %s is not a physical effect while used as such in SFX definition!", now);
    // The mesh is looked up anew at each Prepare, since the template that names it may have
    // changed; releasing it first keeps the reference count balanced on every path below.
    ReleaseTemplate(HeldMesh);
    ShaderPresetIndex = 0;
    const PhysicalEffect* debris = HeldTemplate ? &static_cast<::PhysicalEffectTemplate*>(HeldTemplate)->Definition : nullptr;
    // Only debris with a custom mesh shape refers to a mesh template. For other shapes the mesh
    // slot stays empty and the preset index stays 0.
    if (debris && debris->ShapeDef == PHYSICALSHAPE_CUSTOM_MESH && !debris->MeshTemplatePath.IsEmpty() &&
        gTemplateManager.IsInitialized())
    {
        EntityTemplate* mesh = gTemplateManager.FindTemplateByName(debris->MeshTemplatePath.GetText(), true);
        // The template found by name gets a reference only after this check, so one of another
        // type can be ignored without a release.
        if (mesh && mesh->IsMeshTemplate())
        {
            HeldMesh = mesh;
            HeldMesh->AddResourceReference();
            const auto* meshTemplate = static_cast<const MeshTemplate*>(mesh);
            // Tries four presets in turn, each only if the one before was not found: the element's
            // own, the temporary one set for all meshes, the one with the empty name, and finally
            // index 0.
            ShaderPresetIndex = meshTemplate->FindShaderPresetByNameString(ShaderPreset);
            if (ShaderPresetIndex < 0)
                ShaderPresetIndex = meshTemplate->FindShaderPresetByNameString(
                    MeshEntity::GetTemporaryShaderPresetForAllMeshes());
            if (ShaderPresetIndex < 0)
                ShaderPresetIndex = meshTemplate->FindShaderPreset("");
            if (ShaderPresetIndex < 0)
                ShaderPresetIndex = 0;
            if (meshTemplate->GetRenderingData(0))
                PassMask |= SFXPASS_SOLID | SFXPASS_TRANSPARENT;
        }
    }
    // The solid pass is set with or without a mesh; a mesh with rendering data has added the
    // transparent pass above.
    PassMask |= SFXPASS_SOLID;
    AddEnvelope(SpawnRateMultiplier);
}

// ---------------------------------------------------------------------------
// SFXEmbeddedSfxElementDefinition

RTTI_IMPLEMENT_CLASS(SFXEmbeddedSfxElementDefinition, SFXElementDefinition, "Effect nested in an effect")

void SFXEmbeddedSfxElementDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXEmbeddedSfxElementDefinition C;
    m->AddGUIDProperty("SFX template", &C::SFXTemplate, 0x1000, nullptr, nullptr);
    m->AddFloatProperty("Start delay", &C::StartDelay, 0, nullptr, "Seconds before the nested effect starts");
    m->AddFloatProperty("Restart after", &C::RestartAfter, 0, nullptr,
                        "Above 0: seconds from a start to the next start");
}

SFXEmbeddedSfxElementDefinition::~SFXEmbeddedSfxElementDefinition() { ReleaseTemplate(HeldTemplate); }

void SFXEmbeddedSfxElementDefinition::ReleaseResources(bool) { ReleaseTemplate(HeldTemplate); }

// Passes the request on to the nested effect's definition, which holds the elements that have
// content to load.
void SFXEmbeddedSfxElementDefinition::PreloadContent()
{
    if (HeldTemplate)
        static_cast<::SFXTemplate*>(HeldTemplate)->GetDefinition().PreloadContent();
}

void SFXEmbeddedSfxElementDefinition::AddResourceFlags(uint32_t flags)
{
    if (HeldTemplate)
        HeldTemplate->AddResourceFlags(flags);
}

void SFXEmbeddedSfxElementDefinition::Prepare(bool now)
{
    SFXElementDefinition::Prepare(now);
    // Loading it by GUID makes the nested template resident before any
    // effect asks for its definition.
    HoldTemplate(HeldTemplate, SFXTemplate, ENTITY_SFX, "Template %s is not a SFX while used as such in SFX definition!", now);
    // The element takes on the passes, shadow casting and light probe use of the nested effect,
    // because that effect is drawn only through this element. A nested effect that draws in the
    // light pass, for example, puts that bit into this element's mask. Without a held template
    // they stay as they are.
    if (HeldTemplate)
    {
        const SFXDefinition& nested = static_cast<::SFXTemplate*>(HeldTemplate)->GetDefinition();
        PassMask |= nested.GetPassMask();
        CastsShadowsFlag = CastsShadowsFlag || nested.CastsShadows();
        LightProbeFlag = LightProbeFlag || nested.UsesLightProbes();
    }
}
