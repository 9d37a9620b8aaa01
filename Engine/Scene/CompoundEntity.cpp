/*
 * Expands a compound template's element tree into child entities and keeps them in step with the
 * compound. SetTemplate starts the expansion, and ChildrenCreated stops a second run until
 * DestroyCompoundChildren clears it. The layer, colour, effect and bounds methods pick their
 * targets by IsPartOfCompoundEntity, so entities attached from elsewhere are left out. In a scene
 * load the children are there before the compound's own data is read, which is why
 * OnAfterDeserialize and OnSceneLoaded apply mappings, presets and colour to them afterwards.
 */
#include "Engine/Scene/CompoundEntity.h"

#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityManager.h"

namespace
{
// Holds for one SetTemplate call and leaves ChildrenCreated false, so a later call can still
// expand. The entity flag below stays with the entity and turns down later attempts as well.
const uint32_t ENTITYCREATION_NOCOMPOUNDCHILDREN = 0x80;
const uint32_t ENTITYFLAG_NOCOMPOUNDCHILDREN = 0x20000000;

// Inside out, with the minimum at the largest float and the maximum at the lowest, so the first
// box added replaces both.
const BoundingBox4 EmptyBox(Vector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
                            Vector(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f));

MeshEntity* AsMesh(Entity* e)
{
    return e && e->IsMesh() ? dynamic_cast<MeshEntity*>(e) : nullptr;
}

// Breadth first: the entity, its children in order, then theirs.
void CollectSubtree(Entity* top, DynArray<Entity*>& out)
{
    // The loop below reads out.Size() afresh, so entities it appends get their turn too: A with
    // children B and C, and D under B, gives A, B, C, D. Starting at first leaves entries already
    // in the list alone.
    const int first = out.Size();
    out.Add(top);
    for (int i = first; i < out.Size(); ++i)
        for (int c = 0; c < out[i]->GetChildrenCount(); ++c)
            out.Add(out[i]->GetChild(c));
}

// Once a compound is made only by its template, its class has no factory entry.
}  // namespace

RTTIPropertyManager* CompoundEntity::GetPropertyManager() const
{
    return BuildPropertyManager();
}

RTTI_IMPLEMENT_BUILDER(CompoundEntity, Entity::BuildPropertyManager(), "Entity", "Entity made of a tree of entities",
                       (manager->CreateFunction = &RTTIRegistration::Create<CompoundEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<CompoundEntity>))

void CompoundEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef CompoundEntity C;
    m->AddColorProperty("Local color", &C::LocalColor, 0, nullptr, "Tint of every mesh child");
    m->AddMemberProperty<RTTIPropertyBoundingBox>("Local bounding box", &C::LocalBoundingBox, 2, nullptr,
                                                  "Union of the compound children's boxes");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<LightmapMapping>>(
        "ElemLmMappingArr", &C::ElemLmMappingArr, 0, nullptr, "Lightmap mapping of each direct child");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShaderPresetElement>>(
        "ShaderPresetMapping", &C::ShaderPresetMapping, 0, nullptr, "Shader presets of the mesh children");
}

CompoundEntity::~CompoundEntity()
{
    ElemLmMappingArr.Reset();
    ShaderPresetMapping.Reset();
}

CompoundTemplate* CompoundEntity::GetCompoundTemplate() const
{
    return dynamic_cast<CompoundTemplate*>(Template);
}

void CompoundEntity::SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags)
{
    Entity::SetTemplate(entityTemplate, creationFlags);
    // The multiplayer role bits are taken out, so they apply to the compound and are not handed to
    // its children.
    if (!(creationFlags & ENTITYCREATION_NOCOMPOUNDCHILDREN))
        CreateCompoundChildren(creationFlags & ~(ENTITYCREATION_MULTIPLAYER_AUTHORITY |
                                                 ENTITYCREATION_MULTIPLAYER_PROXY |
                                                 ENTITYCREATION_MULTIPLAYER_STATIC));
}

void CompoundEntity::CreateCompoundChildren(uint32_t creationFlags)
{
    if (ChildrenCreated)
        return;
    // Set ahead of the checks, so that an attempt that ends without children, as on a cycle, is
    // not repeated by the next call.
    ChildrenCreated = true;
    if (Flags & ENTITYFLAG_NOCOMPOUNDCHILDREN)
        return;
    CompoundTemplate* compoundTemplate = GetCompoundTemplate();
    if (!compoundTemplate)
        return;
    // The stack holds the templates being expanded at this moment. If A contains B and B contains
    // A, it grows to A, B; the inner A is then found on it and stays without children. Each
    // expansion takes its own entry off again, so using B twice side by side is no cycle.
    for (const EntityTemplate* t : CompoundExpansionStack)
        if (t == compoundTemplate)
        {
            GameConsole::PrintError(2, "Cannot create compound %s because its definition leads to a cycle",
                                    compoundTemplate->GetName());
            return;
        }
    CompoundExpansionStack.Add(compoundTemplate);
    CreateElementChildren(compoundTemplate->Elements, this, creationFlags);
    RecomputeLocalBounds();
    CompoundExpansionStack.Remove(CompoundExpansionStack.Size() - 1);
}

void CompoundEntity::CreateElementChildren(const DynArray<CompoundTemplateElement>& elements, Entity* parent,
                                           uint32_t creationFlags)
{
    for (int i = 0; i < elements.Size(); ++i)
    {
        const CompoundTemplateElement& element = elements[i];
        Entity* child = gEntityManager.CreateEntity(element.TemplateName.GetTextSafe(), parent,
                                                    element.LocationMatrix, creationFlags);
        // An element whose entity cannot be made loses its nested elements too; its siblings go
        // on.
        if (!child)
            continue;
        child->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        child->SetLayer(&Layer);
        if (!element.Name.IsEmpty())
        {
            const NameString name = NameString("~") + element.Name;
            child->SetName(name.GetText());
        }
        if (MeshEntity* mesh = AsMesh(child))
        {
            // The first mapping entry of the element's name decides whether
            // the entity overrides the preset; the override used is the
            // entry at the element's own index.
            NameString preset;
            bool matched = false;
            for (const ShaderPresetElement& entry : ShaderPresetMapping)
                if (entry.MeshName.EqualsNoCase(element.Name))
                {
                    matched = true;
                    break;
                }
            if (matched)
            {
                if (i < ShaderPresetMapping.Size())
                    preset = ShaderPresetMapping[i].ShaderPreset;
            }
            else
            {
                // Without an entry the template's preset is used and recorded, so a rebuild finds
                // it. For mesh elements a and b and an empty array, a becomes entry 0 and b entry
                // 1, the indices they are read back from.
                ShaderPresetElement entry;
                entry.MeshName = element.Name;
                entry.ShaderPreset = element.ShaderPreset;
                ShaderPresetMapping.Add(entry);
                preset = element.ShaderPreset;
            }
            mesh->SetShaderPreset(preset, 0);
            mesh->SetLocalColor(LocalColor);
            if (!element.Animation.IsEmpty())
            {
                AnimationParams params;
                params.Flags = ANIMFLAG_LOOP | ANIMFLAG_SYSTEMTIME | ANIMFLAG_SOUNDS;
                mesh->StartAnimation("root", element.Animation.GetText(), &params);
            }
        }
        if (element.Hidden)
            child->Hide(false);
        // Nested elements hang below this child, not below the compound itself. Walks that must
        // reach them therefore collect whole subtrees, while the bounds look at direct children.
        CreateElementChildren(element.Children, child, creationFlags);
    }
}

// Leaves out untouched when there is no compound child, so the callers keep the box they had.
bool CompoundEntity::ComputeChildrenBounds(BoundingBox4& out) const
{
    BoundingBox4 box = EmptyBox;
    bool any = false;
    for (Entity* child : Children)
        if (child->IsPartOfCompoundEntity())
        {
            // The child's matrix carries its box into this entity's space: a box from -1 to 1 at x
            // = 5 adds 4 to 6.
            box.Expand3D(child->GetLocalBoundingBox(), child->GetLocalLocationMatrix());
            any = true;
        }
    if (any)
        out = box;
    return any;
}

void CompoundEntity::RecomputeLocalBounds()
{
    BoundingBox4 box;
    if (ComputeChildrenBounds(box))
        LocalBoundingBox = box;
}

void CompoundEntity::DestroyCompoundChildren()
{
    if (!ChildrenCreated)
        return;
    // Runs backwards and tests the index against the size again, because destroying a child can
    // shrink Children during the loop.
    for (int i = Children.Size() - 1; i >= 0; --i)
        if (i < Children.Size() && Children[i]->IsPartOfCompoundEntity())
            gEntityManager.DestroyEntity(Children[i]);
    ChildrenCreated = false;
}

void CompoundEntity::OnPropertyChanged(const char* propertyName)
{
    Entity::OnPropertyChanged(propertyName);
    // Whichever property changed, the children are made anew, since colour and presets reach them
    // during creation.
    DestroyCompoundChildren();
    CreateCompoundChildren(0);
    RestartEffects();
}

void CompoundEntity::OnAfterDeserialize(uint32_t flags)
{
    const int oldSize = ElemLmMappingArr.Size();
    const int childCount = Children.Size();
    ElemLmMappingArr.Resize(childCount);
    // Entries pair with direct children by index. With 2 stored and 4 children, 0 and 1 are kept
    // and 2 and 3 get the default.
    for (int i = oldSize; i < childCount; ++i)
        ElemLmMappingArr[i] = LightmapMapping();
    for (int i = 0; i < childCount; ++i)
    {
        MeshEntity* mesh = AsMesh(Children[i]);
        if (!mesh)
            continue;
        if (i < ElemLmMappingArr.Size())
            mesh->SetLightmapMapping(ElemLmMappingArr[i]);
        if (i < ShaderPresetMapping.Size())
            mesh->SetShaderPreset(ShaderPresetMapping[i].ShaderPreset, 0);
    }
    Entity::OnAfterDeserialize(flags);
    RefreshBoundsAndGrid();
}

void CompoundEntity::OnBeforeSerialize(uint32_t flags)
{
    Entity::OnBeforeSerialize(flags);
    BoundingBox4 box;
    if (ComputeChildrenBounds(box))
        LocalBoundingBox = box;
    RefreshBoundsAndGrid();
}

// Appends the compound children at any depth, those of nested compounds included. An unflagged
// entity is left out, yet the branch below it is still searched.
void CompoundEntity::CollectCompoundChildren(DynArray<Entity*>& out) const
{
    DynArray<Entity*> queue;
    for (Entity* child : Children)
    {
        queue.Reset();
        CollectSubtree(child, queue);
        for (Entity* e : queue)
            if (e->IsPartOfCompoundEntity())
                out.Add(e);
    }
}

void CompoundEntity::OnSceneLoaded()
{
    Entity::OnSceneLoaded();
    DynArray<Entity*> children;
    CollectCompoundChildren(children);
    for (Entity* e : children)
    {
        // The scene loader creates entities with GUID generation off, so a child may still lack
        // one here.
        if (e->GetGUID().IsZero())
        {
            e->GenerateGUID();
            e->RecreateRenderingContext(true);
        }
        // The child took its colour when it was created, before the scene record could set
        // LocalColor.
        if (MeshEntity* mesh = AsMesh(e))
            mesh->SetLocalColor(LocalColor);
    }
}

void CompoundEntity::SetLayer(const uint8_t* layer)
{
    Entity::SetLayer(layer);
    DynArray<Entity*> children;
    CollectCompoundChildren(children);
    for (Entity* e : children)
        e->SetLayer(layer);
}

void CompoundEntity::RestartEffects()
{
    DynArray<Entity*> children;
    CollectCompoundChildren(children);
    for (Entity* e : children)
        e->RestartEffects();
}

void CompoundEntity::OnInit()
{
    Entity::OnInit();
    // Top-level elements pair with the direct compound children in order.
    if (CompoundTemplate* compoundTemplate = GetCompoundTemplate())
    {
        int element = 0;
        for (Entity* child : Children)
        {
            if (element >= compoundTemplate->Elements.Size())
                break;
            // An attached entity uses up no element: for compound child, attached entity, compound
            // child, the pairs are element 0, none, element 1.
            if (!child->IsPartOfCompoundEntity())
                continue;
            if (compoundTemplate->Elements[element].HiddenInGame)
                child->Hide(true);
            ++element;
        }
    }
    // A compound child that is a compound initialises its own compound
    // children too; this walk reaches them as well.
    DynArray<Entity*> direct(Children);
    DynArray<Entity*> subtree;
    // Goes through a copy, so an OnInit that changes Children does not disturb the loop.
    for (Entity* child : direct)
    {
        subtree.Reset();
        CollectSubtree(child, subtree);
        for (Entity* e : subtree)
            if (e->IsPartOfCompoundEntity())
                e->OnInit();
    }
    if (Template && Template->InitializationPassCount != 0)
        if (GameDelegate* gameDelegate = gGame.GetDelegate())
            if (gameDelegate->IsLuaEnabled())
                gLua.CallEntityMethod(this, "InitCompoundEntity", 0, 0);
}

void CompoundEntity::DebugDraw(uint32_t renderFlags)
{
    Entity::DebugDraw(renderFlags);
    // One compound child is enough to end the call, so the box is drawn just for a compound
    // without them.
    for (Entity* child : Children)
        if (child->IsPartOfCompoundEntity())
            return;
    const Vector color = Template ? Template->WireframeColor.ToLinearVector() : Vector(0.0f, 0.0f, 0.0f, 1.0f);
    const float rgba[4] = {color.x, color.y, color.z, color.w};
    gBrenilRenderer.DrawDebugBox(LocalBoundingBox, GlobalLocationMatrix, rgba);
}
