/*
 * Connects a scene entity to a mesh template: it keeps the per-entity animation state and
 * appearance choices, and forwards them to a MeshEntityRenderingContext through Post calls.
 * Binding a template rebuilds the hierarchy state, which then supplies bone matrices, node
 * positions and mount records. Appearance setters generally store their value first and post it
 * only if a context exists; CreateRenderingContext hands the stored values to a new one. Switching
 * the level of detail changes which hierarchy and rendering data are current, so methods fetch
 * both from the template on each call. A file-wide preset name can temporarily override the shader
 * preset of all meshes.
 */
#include "Engine/Meshes/MeshEntity.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Behaviour/TileMap.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshEntityRenderingContext.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// Empty means that no override is active. SetTemplate reads it too, so meshes bound to a template
// while the override lasts also take the preset.
NameString gTemporaryShaderPresetForAllMeshes;
}

RTTIPropertyManager* MeshEntity::GetPropertyManager() const
{
    return BuildPropertyManager();
}

// Made only by its template: no factory entry.
RTTI_IMPLEMENT_BUILDER(MeshEntity, Entity::BuildPropertyManager(), "Entity", "Entity showing a mesh template",
                       (manager->CreateFunction = &RTTIRegistration::Create<MeshEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<MeshEntity>))

void MeshEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshEntity C;
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<LightmapMapping>>("LmMapping", &C::LmMapping, 2, nullptr,
                                                                      "Where the mesh lies in its scene lightmap");
}

void MeshEntity::OnInit()
{
    Entity::OnInit();
    // The mapping read with the entity's properties reaches its context.
    if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
        context->PostLightmapMapping(LmMapping);
    // A mesh that players collide with blocks the walk tiles under it.
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    if (meshTemplate && meshTemplate->DynamicPlayerCollision)
        if (TileMap* tileMap = gEntityManager.GetTileMap())
            tileMap->AddObstacleEntity(this);
}

MeshEntity::MeshEntity() = default;

MeshEntity::~MeshEntity()
{
    DeleteHierarchyState();
    // Gives back the reference that ResolveAnimationTemplate took.
    if (AnimationTemplate)
        AnimationTemplate->Release();
    AnimationTemplate = nullptr;
}

MeshTemplate* MeshEntity::GetMeshTemplate() const
{
    EntityTemplate* entityTemplate = GetTemplate();
    // The IsMeshTemplate test is what makes the static_cast valid. Callers get null both for a
    // missing template and for one of another kind.
    return entityTemplate && entityTemplate->IsMeshTemplate() ? static_cast<MeshTemplate*>(entityTemplate) : nullptr;
}

MeshHierarchy* MeshEntity::GetCurrentHierarchy() const
{
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    return meshTemplate ? meshTemplate->GetActiveHierarchy() : nullptr;
}

// ---------------------------------------------------------------------------
// Template binding and the hierarchy state

void MeshEntity::SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags)
{
    Entity::SetTemplate(entityTemplate, creationFlags);
    // The state has to be rebuilt before the preset is chosen below, because RefreshLevelOfDetail
    // inside it selects the template's level, and GetCurrentRenderingData depends on that level.
    RecreateHierarchyState();
    if (!gTemporaryShaderPresetForAllMeshes.IsEmpty())
    {
        const MeshTemplateRenderingData* data = GetCurrentRenderingData();
        int32_t index = -1;
        if (data)
            for (int32_t i = 0; i < data->ShaderPresetDefinitions.Size() && index < 0; ++i)
                if (data->ShaderPresetDefinitions[i].Name == gTemporaryShaderPresetForAllMeshes)
                    index = i;
        // A mesh without the override preset goes to its "Default" preset, or to index 0 if it has
        // none.
        SelectShaderPreset(index >= 0 ? index : ResolveShaderPreset(nullptr, false));
    }
    ResolveAnimationTemplate();
    ResetAnimationTags();
}

void MeshEntity::ChangeTemplate(EntityTemplate* entityTemplate)
{
    Entity::ChangeTemplate(entityTemplate);
    RecreateHierarchyState();
}

void MeshEntity::ResolveAnimationTemplate()
{
    // The entity holds one counted reference to its animation template. The old one is dropped
    // before the new one is looked up, so leaving early for lack of a mesh template ends with null
    // and not a stale pointer.
    if (AnimationTemplate)
        AnimationTemplate->Release();
    AnimationTemplate = nullptr;
    MeshTemplate* own = GetMeshTemplate();
    if (!own)
        return;
    MeshTemplate* source = nullptr;
    if (!own->AnimationSourceTemplate.IsEmpty())
    {
        EntityTemplate* found = gTemplateManager.FindTemplateByName(own->AnimationSourceTemplate.GetText(), true);
        if (found && found->IsMeshTemplate())
            source = static_cast<MeshTemplate*>(found);
    }
    // The mesh's own template stands in when no source is named, when the name is not found, or
    // when it names something other than a mesh.
    AnimationTemplate = source ? source : own;
    AnimationTemplate->AddRef();
}

void MeshEntity::DeleteHierarchyState()
{
    // Only OwnedHierarchyState carries a reference. HierarchyState is either the same pointer or
    // null, so it is cleared without a release; releasing both would drop the reference twice.
    if (OwnedHierarchyState)
        OwnedHierarchyState->Release();
    OwnedHierarchyState = nullptr;
    HierarchyState = nullptr;
}

void MeshEntity::RecreateHierarchyState()
{
    DeleteHierarchyState();
    // Cleared first, so that the early return below leaves the entity marked as not animated.
    Flags &= ~uint32_t(ENTITYFLAG_ANIMATED);
    MeshTemplate* meshTemplate = GetMeshTemplate();
    if (!BR_CHECK(meshTemplate && TemplateRegister::GetInstance().IsA(meshTemplate->GetType(), ENTITY_MESH)))
        return;
    meshTemplate->SelectLevel(MeshDetailLevel, false);
    const MeshHierarchy* level0 = meshTemplate->GetHierarchy(0);
    if (level0 && level0->GetNodeCount() > 0 && level0->GetBoneCount() > 0)
    {
        // Room for the largest bone count of any level, so that a level with
        // more bones than level 0 never writes past the palette.
        uint32_t capacity = level0->GetBoneCount();
        for (int32_t level = 1; level < MeshTemplate::LEVEL_COUNT; ++level)
            if (const MeshHierarchy* h = meshTemplate->GetHierarchy(level))
                if (h->GetBoneCount() > capacity)
                    capacity = h->GetBoneCount();
        // Node count and animation tree size come from level 0, while the bone capacity covers all
        // levels. With 40 bones at level 0 and 55 at level 2, there is room for 55 and the count
        // starts at 40.
        OwnedHierarchyState =
            new MeshHierarchyState(level0->GetNodeCount(), capacity, level0->GetAnimationTreeSize(), this);
        OwnedHierarchyState->SetBoneCount(level0->GetBoneCount());
        HierarchyState = OwnedHierarchyState;
    }
    // Must run before the flag is set: it can change the bone count to that of the active level,
    // or set HierarchyState to null when that level has no hierarchy.
    RefreshLevelOfDetail(MeshDetailLevel);
    if (HierarchyState)
        Flags |= ENTITYFLAG_ANIMATED;
}

void MeshEntity::RefreshLevelOfDetail(int32_t level)
{
    if (!RenderingContext)
        return;
    MeshTemplate* meshTemplate = GetMeshTemplate();
    if (!meshTemplate)
        return;
    meshTemplate->SelectLevel(level, false);
    // Both pointers are tested because HierarchyState may be null while the owned state still
    // exists. That happens after a level without a hierarchy, and a later level that has one
    // switches the kept state back on, mounts included.
    if (HierarchyState || OwnedHierarchyState)
    {
        if (const MeshHierarchy* current = meshTemplate->GetActiveHierarchy())
        {
            HierarchyState = OwnedHierarchyState;
            if (HierarchyState)
                HierarchyState->SetBoneCount(current->GetBoneCount());
        }
        else
            HierarchyState = nullptr;
    }
    // Rendering data and flags are posted only when the template's actual level differs from the
    // last one posted. The comparison uses GetActualLevel, not `level`, so a request that leaves
    // the actual level unchanged posts nothing.
    if (meshTemplate->GetActualLevel() != CachedTemplateLevel)
    {
        MeshTemplateRenderingData* data = GetCurrentRenderingData();
        UpdateRenderFlagsFromRenderingData(data);
        if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
            context->PostRenderingData(data);
        CachedTemplateLevel = meshTemplate->GetActualLevel();
    }
}

bool MeshEntity::IsOptimizable() const
{
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    const RTTIPropertyManager* manager = GetPropertyManager();
    if (!Optimizable || !meshTemplate || !meshTemplate->OptimizableMesh || !manager)
        return false;
    // A subclass is never optimizable, even when it reports the same class.
    if (std::strcmp(manager->GetClassName(), "MeshEntity") != 0 || typeid(*this) != typeid(MeshEntity))
        return false;
    // A null and an empty class name both count as having no Lua class.
    return !meshTemplate->LuaClass || !meshTemplate->LuaClass[0];
}

// ---------------------------------------------------------------------------
// Animation of a frame

void MeshEntity::Animate(uint32_t flags)
{
    (void)flags;
    gProfiler.StartTimer(PROFILE_ANIMATION, PROFILERTHREAD_GAME);
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    // There is no early return in this method, since the timer started above must be stopped on
    // every path.
    if (HierarchyState && hierarchy && meshTemplate)
    {
        HierarchyState->Evaluate(gAnimationEvaluationContext, hierarchy, nullptr, meshTemplate->XSIAnimationScale,
                                 meshTemplate->XSIAnimationHierarchyTranslationScale);
        // Posted after Evaluate, which fills the matrices. The count is the active level's bone
        // count, which may be smaller than the palette's capacity.
        if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
            context->PostBoneMatrices(HierarchyState->GetBoneCount(), HierarchyState->GetBoneMatrices());
    }
    gProfiler.StopTimer(PROFILE_ANIMATION, PROFILERTHREAD_GAME);
}

void MeshEntity::AnimateEntity(Entity* entity)
{
    // The condition covers `entity && entity->IsMesh()` as a whole, so a null entity or one that
    // is not a mesh yields null and is ignored.
    if (MeshEntity* mesh = entity && entity->IsMesh() ? dynamic_cast<MeshEntity*>(entity) : nullptr)
        mesh->Animate(0);
}

// ---------------------------------------------------------------------------
// Appearance

int32_t MeshEntity::ResolveShaderPreset(const char* name, bool ignoreCase) const
{
    // Looks for the name first, then for "Default", then settles for 0, so the result is never
    // negative. With presets "Default" and "Snow", the name "snow" gives 1 when case is ignored
    // and 0 when it is not. An index of 0 does not prove that a preset exists: it is also the
    // answer without rendering data.
    const MeshTemplateRenderingData* data = GetCurrentRenderingData();
    if (!data)
        return 0;
    const DynArray<ShaderPresetDefinition>& presets = data->ShaderPresetDefinitions;
    if (name && name[0])
        for (int32_t i = 0; i < presets.Size(); ++i)
            if (ignoreCase ? strcasecmp(presets[i].Name.GetTextSafe(), name) == 0
                           : std::strcmp(presets[i].Name.GetTextSafe(), name) == 0)
                return i;
    for (int32_t i = 0; i < presets.Size(); ++i)
        if (std::strcmp(presets[i].Name.GetTextSafe(), "Default") == 0)
            return i;
    return 0;
}

void MeshEntity::SelectShaderPreset(int32_t index)
{
    // Stored even without a context, because CreateRenderingContext passes this index to the
    // context it makes. Negative values become 0.
    ShaderPresetIndex = static_cast<uint32_t>(index < 0 ? 0 : index);
    if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
    {
        context->PostShaderPreset(int32_t(ShaderPresetIndex));
        // Colours are built from the draw calls of the selected preset, so they are refreshed
        // after ShaderPresetIndex has changed.
        UpdateDrawCallColors();
    }
}

void MeshEntity::SetShaderPreset(const NameString& name, uint32_t flags)
{
    // The name is remembered even if the custom temporary preset wins below;
    // ReturnAllMeshesToDefaultShaderPreset resolves it again later.
    ShaderPreset = name;
    // 255 stands for no custom temporary preset, so the flag alone does not select one.
    if ((flags & MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY) && CustomTemporaryShaderPreset != 255)
        SelectShaderPreset(CustomTemporaryShaderPreset);
    else
        SelectShaderPreset(ResolveShaderPreset(name.GetText(), false));
}

void MeshEntity::SetShaderPresetFromString(const char* name, uint32_t flags)
{
    // Unlike SetShaderPreset, this ignores case and leaves ShaderPreset as it was. Ending a global
    // override therefore returns to the name last stored there, not to this one.
    if ((flags & MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY) && CustomTemporaryShaderPreset != 255)
        SelectShaderPreset(CustomTemporaryShaderPreset);
    else
        SelectShaderPreset(ResolveShaderPreset(name, true));
}

const BoundingBox4& MeshEntity::GetLocalCollisionBoundingBox() const
{
    // Without a mesh template: the box a new template starts with.
    static const BoundingBox4 unitBox(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    // The result is a reference into the template, or to a static box, so it should not be kept
    // beyond the template's life.
    return meshTemplate ? meshTemplate->CollisionBoundingBoxNonSource : unitBox;
}

bool MeshEntity::HasShaderPreset(const char* name) const
{
    const MeshTemplateRenderingData* data = GetCurrentRenderingData();
    if (!data || !name)
        return false;
    for (const ShaderPresetDefinition& preset : data->ShaderPresetDefinitions)
        if (std::strcmp(preset.Name.GetTextSafe(), name) == 0)
            return true;
    return false;
}

void MeshEntity::SetCustomTemporaryShaderPreset(const char* name)
{
    // Reset before the search, so an unknown or null name ends with no custom preset instead of
    // the previous one. The selected preset does not change here; setters read the value when
    // their flag asks for it.
    CustomTemporaryShaderPreset = 255;
    const MeshTemplateRenderingData* data = GetCurrentRenderingData();
    if (!data || !name)
        return;
    for (int32_t i = 0; i < data->ShaderPresetDefinitions.Size(); ++i)
        if (strcasecmp(data->ShaderPresetDefinitions[i].Name.GetTextSafe(), name) == 0)
        {
            // The index must fit in a byte whose value 255 is reserved, which makes 254 the
            // highest usable one.
            if (BR_CHECK(i < 0xFF))
                CustomTemporaryShaderPreset = static_cast<uint8_t>(i);
            return;
        }
}

const NameString& MeshEntity::GetTemporaryShaderPresetForAllMeshes() { return gTemporaryShaderPresetForAllMeshes; }

void MeshEntity::TemporarySetShaderPresetForAllMeshes(const char* name, uint32_t flags)
{
    gTemporaryShaderPresetForAllMeshes.Set(name);
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
    {
        MeshEntity* mesh = e->IsMesh() ? dynamic_cast<MeshEntity*>(e) : nullptr;
        if (!mesh)
            continue;
        // The mesh's own temporary preset takes precedence over the global name when the flag is
        // given.
        if ((flags & MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY) && mesh->CustomTemporaryShaderPreset != 255)
        {
            mesh->SelectShaderPreset(mesh->CustomTemporaryShaderPreset);
            continue;
        }
        const MeshTemplateRenderingData* data = mesh->GetCurrentRenderingData();
        if (!data)
            continue;
        // A mesh without this preset keeps its current one. This differs from SetTemplate, which
        // falls back to "Default" while the override is active.
        for (int32_t i = 0; i < data->ShaderPresetDefinitions.Size(); ++i)
            if (data->ShaderPresetDefinitions[i].Name == gTemporaryShaderPresetForAllMeshes)
            {
                mesh->SelectShaderPreset(i);
                break;
            }
    }
}

void MeshEntity::ReturnAllMeshesToDefaultShaderPreset()
{
    // Emptying the name ends the override, so templates bound from now on no longer pick it up.
    gTemporaryShaderPresetForAllMeshes = NameString();
    // Each mesh resolves its stored ShaderPreset name afresh, falling back to "Default" or index 0
    // if its current rendering data does not have it.
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (MeshEntity* mesh = e->IsMesh() ? dynamic_cast<MeshEntity*>(e) : nullptr)
            mesh->SelectShaderPreset(mesh->ResolveShaderPreset(mesh->ShaderPreset.GetText(), false));
}

void MeshEntity::SetSkinningPreset(const NameString& name)
{
    SkinningPreset = name;
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    // -1 means that there is no mesh template or no such preset. The index is stored for the next
    // context, but a negative one is not posted, so an existing context is told nothing.
    SkinningPresetIndex = meshTemplate ? meshTemplate->FindSkinningPreset(name) : -1;
    if (SkinningPresetIndex >= 0)
        if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
            context->PostSkinningPreset(SkinningPresetIndex);
}

void MeshEntity::SetLocalColor(const Vector& color)
{
    // The stored HDRColor is what a context created later starts from, while an existing one gets
    // the vector's components directly.
    LocalColor = HDRColor::FromVector(color);
    if (RenderingContext)
        RenderingContext->SetColor(color.x, color.y, color.z, color.w);
}

void MeshEntity::ApplyLocalColor(const HDRColor& color)
{
    // An equal colour returns before any conversion or context call, so repeating the same value
    // is cheap.
    if (color == LocalColor)
        return;
    LocalColor = color;
    if (RenderingContext)
    {
        const Vector linear = color.ToLinearVector();
        RenderingContext->SetColor(linear.x, linear.y, linear.z, linear.w);
    }
}

void MeshEntity::SetLightmapMapping(const LightmapMapping& mapping)
{
    // The copy is kept for contexts made later: OnInit posts it and CreateRenderingContext passes
    // it on.
    LmMapping = mapping;
    if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
            context->PostLightmapMapping(mapping);
}

void MeshEntity::SetFakeShadowStrength(float strength)
{
    if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
        context->PostFakeShadowStrength(strength);
}

namespace
{
// One switch for the whole program. Setting it changes no entity or context; readers ask through
// AreEntityOutlinesDisabled.
bool gEntityOutlinesDisabled = false;
}

void MeshEntity::SetEntityOutlinesDisabled(bool disabled) { gEntityOutlinesDisabled = disabled; }
bool MeshEntity::AreEntityOutlinesDisabled() { return gEntityOutlinesDisabled; }

void MeshEntity::SetEntityOutlineState(bool state)
{
    if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
        context->PostOutlineState(state ? 1 : 0);
}

void MeshEntity::SetEntityOutlineIndex(int32_t index)
{
    if (auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext))
        context->PostOutlineIndex(index);
    // Bit 0x200 has two sources: an index of 0 or more, and Flags[3] of the rendering data. An
    // index of -1 therefore clears it only when the data does not ask for it as well.
    if (index >= 0)
        EnforcedRenderingFlags |= 0x200u;
    else
    {
        const MeshTemplateRenderingData* data = GetCurrentRenderingData();
        if (!data || !data->Flags[3])
            EnforcedRenderingFlags &= ~0x200u;
    }
}

// Fills one colour per draw call of the selected preset, in draw call order. An empty result means
// that no draw call varies, or that there is no usable preset, and the caller then posts null.
void MeshEntity::BuildDrawCallColors(DynArray<Vector>& colours) const
{
    colours.Resize(0);
    const MeshTemplateRenderingData* data = GetCurrentRenderingData();
    if (!data || data->ShaderPresetDefinitions.Size() == 0)
        return;
    if (!BR_CHECK(int32_t(ShaderPresetIndex) < data->ShaderPresetDefinitions.Size()))
        return;
    const ShaderPresetDefinition& preset = data->ShaderPresetDefinitions[int32_t(ShaderPresetIndex)];
    // The entity's random id drives the variation, so the same id and preset give the same colours
    // on every rebuild.
    const uint32_t s = GetRandomId();
    bool varied = false;
    for (const MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
    {
        const Vector& base = call.DiffuseColor();
        if (!(call.DrawCallFlags & DRAWCALLFLAG_COLOR_VARIATION))
        {
            // Draw calls without variation still add their base colour; skipping them would shift
            // the colours after them to the wrong draw call.
            colours.Add(base);
            continue;
        }
        varied = true;
        // This is 1 / 2.2, a gamma exponent: a base channel of 0.5 becomes about 0.73 before the
        // conversion to hue, saturation and lightness.
        const float g = 0.45454544f;
        Vector hsl(std::pow(base.x, g), std::pow(base.y, g), std::pow(base.z, g), std::pow(base.w, g));
        hsl.RGBToHSL();
        const Vector target = call.GetVariationTarget();
        // Each divisor is the largest value its mask can give (0xFF0 is 4080, 0xF0F is 3855, 0xFF
        // is 255), so each channel moves between 0 and 1 of the way to the target. For s = 0x0F0
        // the fractions are 240 / 4080 = 0.06 for x, 0 for y and 240 / 255 = 0.94 for z.
        hsl.x += (target.x - hsl.x) * float(s & 0xFF0) / 4080.0f;
        hsl.y += (target.y - hsl.y) * float(s & 0xF0F) / 3855.0f;
        hsl.z += (target.z - hsl.z) * float(s & 0xFF) / 255.0f;
        hsl.HSLToRGB();
        colours.Add(hsl);
    }
    if (!varied)
        colours.Resize(0);
}

void MeshEntity::UpdateDrawCallColors()
{
    auto* context = dynamic_cast<MeshEntityRenderingContext*>(RenderingContext);
    if (!context)
        return;
    DynArray<Vector> colours;
    BuildDrawCallColors(colours);
    // Null is posted for an empty list, so a preset without variation also replaces colours posted
    // for an earlier preset.
    context->PostDrawCallColors(colours.Size() ? &colours : nullptr);
}

void MeshEntity::ReapplyTemplate()
{
    // The order matters: the level selected while rebuilding the state decides which rendering
    // data the new context gets, and the colours can only be posted once that context exists.
    RecreateHierarchyState();
    RecreateRenderingContext(true);
    UpdateDrawCallColors();
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        const EntityMountToBone* mount = child ? child->GetMountToBone() : nullptr;
        // Mount records live in the hierarchy state, which was just replaced, so children mounted
        // by bone name have to be mounted again on the new one.
        if (mount && !mount->BoneName.IsEmpty())
            child->Remount();
    }
}

// ---------------------------------------------------------------------------
// Node queries

int32_t MeshEntity::GetHierarchySubobjectIndex(const char* name) const
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    // -1 covers a missing hierarchy and a null name.
    return hierarchy && name ? hierarchy->FindNode(NameString(name)) : -1;
}

Matrix MeshEntity::GetLocalHierarchyPosition(int32_t index)
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    // Without animation state the node counts as lying at the entity's origin, so
    // GetGlobalHierarchyPosition then gives the entity's own matrix.
    if (!HierarchyState || !hierarchy || !meshTemplate)
        return Matrix::ONE;
    return HierarchyState->GetNodeTransform(index, gAnimationEvaluationContext, hierarchy,
                                            meshTemplate->XSIAnimationScale,
                                            meshTemplate->XSIAnimationHierarchyTranslationScale);
}

Matrix MeshEntity::GetGlobalHierarchyPosition(int32_t index)
{
    const Matrix model = GetLocalHierarchyPosition(index);
    Matrix global;
    // The node's matrix is relative to the model; multiplying by the entity's matrix on the left
    // takes it to world space.
    global.Mul(GetGlobalLocationMatrix(), model);
    return global;
}

Matrix MeshEntity::GetTemplateHierarchyPosition(int32_t index) const
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    // Reads the hierarchy's stored matrix and not the animated pose, so no HierarchyState is
    // needed. The negative test comes first because the cast would turn -1 into a huge number.
    if (!hierarchy || index < 0 || uint32_t(index) >= hierarchy->GetNodeCount())
        return Matrix::ONE;
    return hierarchy->GetNodeModelMatrix(index);
}

// ---------------------------------------------------------------------------
// Mounts

bool MeshEntity::MountEntityByName(const char* boneName, Entity* child, const Matrix& offset,
                                   uint32_t faceCameraMode)
{
    if (!child)
        return false;
    // A null name becomes an empty string, since `node` is printed with %s and used to build a
    // NameString.
    const char* node = boneName ? boneName : "";
    // Mounting requires an existing parent link, because it records a child on a node but does not
    // attach it to this entity.
    if (child->GetParent() != this)
    {
        GameConsole::PrintError(2, "Cannot mount %s to %s in %s because only children can be mounted",
                                child->GetNameText(), node, GetNameText());
        return false;
    }
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    if (!HierarchyState || !hierarchy)
    {
        GameConsole::PrintError(2, "Cannot mount %s to %s in %s because %s has no hierarchy", child->GetNameText(),
                                node, GetNameText(), GetNameText());
        return false;
    }
    return HierarchyState->MountEntityByName(hierarchy, NameString(node), child, offset, int32_t(faceCameraMode));
}

bool MeshEntity::MountEntityByIndex(int32_t boneIndex, Entity* child, const Matrix& offset)
{
    if (!child)
        return false;
    if (child->GetParent() != this)
    {
        GameConsole::PrintError(2, "Cannot mount %s to %s because only children can be mounted", child->GetNameText(),
                                GetNameText());
        return false;
    }
    // Both are needed: a state can exist while the current template level has no hierarchy.
    if (!HierarchyState || !GetCurrentHierarchy())
    {
        GameConsole::PrintError(2, "Cannot mount %s to %s because %s has no hierarchy", child->GetNameText(),
                                GetNameText(), GetNameText());
        return false;
    }
    // Unlike mounting by name, this offers no camera-facing mode and passes 0.
    return HierarchyState->MountEntity(boneIndex, child, offset, 0);
}

void MeshEntity::UnmountEntity(Entity* child)
{
    if (HierarchyState && child)
        HierarchyState->UnmountEntity(child);
}

void MeshEntity::SetMountedEntityOffset(Entity* child, const Matrix& offset)
{
    if (HierarchyState)
        HierarchyState->SetMountOffset(child, offset);
}

const DynArray<MountRecord>& MeshEntity::GetMountedEntities() const
{
    // The shared empty list lets the method return a reference in all cases. Otherwise the
    // reference points into the hierarchy state and ends with it when the state is rebuilt.
    static const DynArray<MountRecord> none;
    return HierarchyState ? HierarchyState->GetMounts() : none;
}

void MeshEntity::UpdateMountedObjects()
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    if (!HierarchyState || !hierarchy)
        return;
    for (const MountRecord& record : HierarchyState->GetMounts())
    {
        Entity* child = record.Entity.Get();
        // The record's entity may be gone by now, and the node index may not exist in the current
        // level's hierarchy. The unsigned cast also rejects negative indices: -1 becomes
        // 4294967295.
        if (!child || uint32_t(record.NodeIndex) >= hierarchy->GetNodeCount())
            continue;
        Matrix m;
        // The child's world matrix is entity * node * offset: the offset applies in the node's
        // space, then the node's pose, then the entity's placement.
        m.Mul(GetLocalHierarchyPosition(record.NodeIndex), record.Offset);
        m.Mul(GetGlobalLocationMatrix(), m);
        child->SetGlobalLocationMatrix(m);
    }
}

void MeshEntity::RemoveChild(Entity* child)
{
    // Unmounted before the base class removes it, so that no mount record goes on moving an entity
    // that is no longer a child.
    if (child && child->IsMountedToBone())
        UnmountEntity(child);
    Entity::RemoveChild(child);
}

// ---------------------------------------------------------------------------
// Rendering

MeshTemplateRenderingData* MeshEntity::GetCurrentRenderingData() const
{
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    if (!meshTemplate)
        return nullptr;
    if (MeshTemplateRenderingData* active = meshTemplate->GetActiveRenderingData())
        return active;
    // Level 0 is the fallback when the active level has no rendering data. The result can still be
    // null, and callers check for it.
    return meshTemplate->GetRenderingData(0);
}

void MeshEntity::UpdateRenderFlagsFromRenderingData(const MeshTemplateRenderingData* data)
{
    // Only these three bits are rebuilt from the data. Bit 0x200 is not cleared, because
    // SetEntityOutlineIndex may have set it for this entity.
    EnforcedRenderingFlags &= ~(0x20u | 0x40u | 0x80u);
    if (!data)
        return;
    if (data->Flags[0])
        EnforcedRenderingFlags |= 0x40u;
    if (data->Flags[1])
        EnforcedRenderingFlags |= 0x80u;
    if (data->Flags[2])
        EnforcedRenderingFlags |= 0x20u;
    if (data->Flags[3])
        EnforcedRenderingFlags |= 0x200u;
}

EntityRenderingContext* MeshEntity::CreateRenderingContext()
{
    MeshTemplateRenderingData* data = GetCurrentRenderingData();
    // Refreshed here as well as on level changes, so the entity's flags match the data given to
    // the new context.
    UpdateRenderFlagsFromRenderingData(data);
    auto* context = new MeshEntityRenderingContext(GetReusableId(), this, GetTemplate(), 0, data,
                                                   static_cast<int32_t>(ShaderPresetIndex), SkinningPresetIndex,
                                                   LocalColor.ToLinearVector(), LmMapping);
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    // The context receives a pointer to the template's own FakeShadow member, not to a copy made
    // by the entity.
    if (meshTemplate && meshTemplate->FakeShadow.Enabled)
        context->PostFakeShadowData(&meshTemplate->FakeShadow);
    return context;
}
