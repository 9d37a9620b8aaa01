/*
 * Implements the base behaviour of scene entities: life cycle, template link, hierarchy, flags,
 * transforms, grid registration, bone mounting, sounds and set membership. The local matrix is the
 * source of an entity's placement; a change to it walks the subtree parents first, and each world
 * matrix then updates the rendering context, the world box, the grid cells, the trigger check and
 * the audio stub. Rotation, scale and the inverse matrix are caches, computed when asked for and
 * guarded by validity flags. The name, GUID and multiplayer id are mirrored in tables of the
 * entity manager, so they have to change through their setters. An entity is ended through
 * Destroy, which does work the destructor relies on.
 */
#include "Engine/Scene/Entity.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/HDRColor.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// These tables are handed to the byte properties registered below as their extra data, and a null
// entry closes each of them.
const char* const RenderingPassNames[] = {"Pass 0", "Pass 1", "Pass 2", "Pass 3", nullptr};
const char* const OverrideNames[] = {"Template default", "True", "False", nullptr};

// GetLocalColor returns this by reference, so it has to outlive the call.
const HDRColor WhiteColor(255, 255, 255, 255, 1.0f);

// Shared results of the template-name queries, overwritten by the next call.
char gTemplateNameBuffer[4096];

bool AxisTooShort(const Vector& row)
{
    // The limit is on the squared length, so it means an axis shorter than 0.001. An axis of
    // length 0.0005 gives 0.00000025 and counts as collapsed.
    return row.Length2() < 1e-6f;
}
}  // namespace

// ---------------------------------------------------------------------------
// Reflection: the base level of every entity. Entities are created by their
// templates, so the class has no factory entry, only create and destroy
// functions for tools.

RTTIPropertyManager* Entity::GetPropertyManager() const
{
    return BuildPropertyManager();
}

RTTI_IMPLEMENT_BUILDER(Entity, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<Entity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<Entity>))

void Entity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef Entity C;
    void* passNames = const_cast<char**>(RenderingPassNames);
    void* overrideNames = const_cast<char**>(OverrideNames);
    // A member property is written straight into the field, without the side effects of
    // RaiseFlags. OnAfterDeserialize therefore rebuilds what depends on Flags: the selection bit
    // for rendering and the grid lists.
    m->AddMemberProperty<RTTIPropertyUnsigned>("Flags", &C::Flags, 0x2, nullptr, nullptr);
    // Accessor properties go through the setters, so a name or GUID set by reflection also reaches
    // the manager's index.
    m->AddAccessorProperty<RTTIPropertyNameString, C>("Name", &C::GetName, &C::SetNameFrom, 0, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyGUID, C>("GUID", &C::GetGUID, &C::SetGUID, 0x4, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyEntityPointer, C>("Parent entity", &C::GetParentRef, &C::SetParentFrom, 0,
                                                         nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("Rendering pass", &C::RenderingPass, 0x80, passNames, nullptr);
    m->AddMemberProperty<RTTIPropertyFloat>("Sort offset", &C::SortOffset, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyBool>("Sort offset from Template", &C::SortOffsetFromTemplate, 0, nullptr,
                                           nullptr);
    m->AddMemberProperty<RTTIPropertyFloat>("Camera distance sort offset multiplier",
                                            &C::CameraDistanceSortOffsetMultiplier, 0, nullptr, nullptr);
    m->AddGroupProperty("Location", 8, 0, nullptr);
    m->AddAccessorProperty<RTTIPropertyMatrix, C>("Local location matrix", &C::GetLocalLocationMatrix,
                                                  &C::SetLocalLocationMatrix, 0, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Local position", &C::GetLocalPositionRef, &C::SetLocalPosition,
                                                  0x6440, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Local rotation", &C::GetLocalRotation, &C::SetLocalRotation,
                                                  0x6440, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Local scale", &C::GetLocalScale, &C::SetLocalScale, 0x6440,
                                                  nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Global position", &C::GetGlobalPosition, &C::SetGlobalPosition,
                                                  0x6440, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Global rotation", &C::GetGlobalRotation, &C::SetGlobalRotation,
                                                  0x6440, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Global scale", &C::GetGlobalScale, &C::SetGlobalScale, 0x6440,
                                                  nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsigned>("Random id", &C::RandomId, 0x5, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsigned>("Enforced rendering flags", &C::EnforcedRenderingFlags, 0x2, nullptr,
                                               nullptr);
    m->AddAccessorProperty<RTTIPropertyUnsignedChar, C>("Layer", &C::GetLayerRef, &C::SetLayerFrom, 0x2, nullptr,
                                                        nullptr);
    m->AddAccessorProperty<RTTIPropertyNameString, C>("Mount to bone", &C::GetMountBone, &C::SetMountBoneFrom,
                                                      0x8080, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyMatrix, C>("Mount to bone location", &C::GetMountLocation,
                                                  &C::SetMountLocation, 0x2, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Mount to bone position", &C::GetMountPosition,
                                                  &C::SetMountPosition, 0x6040, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Mount to bone rotation", &C::GetMountRotation,
                                                  &C::SetMountRotation, 0x6040, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyVector, C>("Mount to bone scale", &C::GetMountScale, &C::SetMountScale,
                                                  0x6040, nullptr, nullptr);
    m->AddGroupProperty("Visibility", 2, 0, nullptr);
    // The two overrides are stored directly as well. BlockRenderingMask follows them only once
    // ResolveVisibility runs, which OnPropertyChanged and OnAfterDeserialize both see to.
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("Visible in combat view", &C::VisibleInCombatView, 0x80,
                                                   overrideNames, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("Visible in tactical view", &C::VisibleInTacticalView, 0x80,
                                                   overrideNames, nullptr);
}

// ---------------------------------------------------------------------------
// Life cycle

Entity::Entity()
{
    // The grid and the culling boxes identify the entity by this id, so it is taken first and kept
    // until the destructor has left the grid.
    ReusableId = gEntityManager.AllocateReusableId();
    // Only the low 15 bits are kept, which gives 0 to 32767 whatever the range of rand; 40000, for
    // example, becomes 7232.
    RandomId = static_cast<uint32_t>(std::rand()) & 0x7FFF;
    gEntityManager.LinkLiveEntity(this);
}

Entity::~Entity()
{
    delete MultiplayerProperties;
    MultiplayerProperties = nullptr;
    // Setting a null delegate deletes the previous one if it is owned, and otherwise clears its
    // Owner, so that it doesn't point at a dead entity.
    SetGameplayDelegate(nullptr, false);
    ReleaseAudioStub();
    DeleteRenderingContext();
    // The trigger helper is removed by Destroy, not here. Deleting an entity directly while it
    // still has one trips this assertion.
    BR_ASSERT(!MarkerMask && !TriggerHelper);

    // Depth first, last child first; a child's destructor finds no parent to
    // touch, so none survives and none is re-parented.
    while (Children.Size() > 0)
    {
        Entity* child = Children.Last();
        // The child leaves the list before it is destroyed, so the loop advances and the child's
        // destructor, finding no parent, doesn't search this list.
        Children.Remove(Children.Size() - 1);
        child->Parent = nullptr;
        child->Destroy();
    }
    if (Parent)
        Parent->RemoveChild(this);
    Parent = nullptr;
    if (Template)
        Template->Release();
    Template = nullptr;
    // Grid entries are removed by ReusableId, so this comes before the id is given back. In the
    // other order a new entity could receive the id while this one is still listed.
    RemoveFromGrid();
    gEntityManager.FreeReusableId(ReusableId);
    // The entity leaves the name index while it still carries the name, the same order SetName
    // keeps; the GUID and the multiplayer id below follow the same pattern.
    if (!Name.IsEmpty())
        gEntityManager.RemoveFromNameIndex(this);
    Name = NameString();
    if (!GUID.IsZero())
        gEntityManager.RemoveFromGUIDIndex(this);
    GUID.Clear();
    if (MultiplayerId != NULL_ENTITY_MULTIPLAYER_ID)
        gEntityManager.UnregisterMultiplayerId(this);
    MultiplayerId = NULL_ENTITY_MULTIPLAYER_ID;
    delete MountToBone;
    MountToBone = nullptr;
    delete SetMembership;
    SetMembership = nullptr;
    gEntityManager.UnlinkLiveEntity(this);
    PlayerOwner.Reset();
    Children.Reset();
}

// Ends the entity and frees its memory, so neither the caller nor any code after the last line may
// touch it. The steps that need a whole entity, such as the network notice, the trigger helper and
// the script object, run before the delete. Children are destroyed from the destructor through
// this same method, so they get the same treatment.
void Entity::Destroy()
{
    gEntityManager.NetDestroyEntity(this);
    if (TriggerHelper)
        EntityTriggerSupport::DestroyTriggerHelper(this);
    InvalidateSafePointers();
    // The entity's script object goes with it.
    if (gLua.IsOpen())
        gLua.ReleaseObject(this);
    delete this;
}

// Picks the script class in order: the template's LuaClass if it is set and not empty, then the
// template's entity class name, and plain "Entity" when there is no template.
const char* Entity::GetLuaClassName() const
{
    if (!Template)
        return "Entity";
    if (Template->LuaClass && Template->LuaClass[0])
        return Template->LuaClass;
    return Template->GetEntityClassName();
}

uint32_t Entity::GetInitializationPassCount() const
{
    return Template ? Template->InitializationPassCount : 0;
}

// Binds the entity to its template, once. A second call or a null template is reported and
// ignored; ChangeTemplate is the way to swap templates later. The world box and the grid are not
// touched here: they follow with the next transform or bounds update.
void Entity::SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags)
{
    if (!BR_CHECK(!Template) || !BR_CHECK(entityTemplate))
        return;
    Template = entityTemplate;
    // This reference is held for as long as the template is in use. It is returned by
    // ChangeTemplate or by the destructor.
    Template->AddRef();
    TypeId = Template->GetType();
    if (!(creationFlags & ENTITYCREATION_NOGUIDGENERATION))
        GenerateGUID();
    // If both role flags are passed, authority wins. With neither, the role stays as it was.
    if (creationFlags & ENTITYCREATION_MULTIPLAYER_AUTHORITY)
        MultiplayerRole = ENTITYROLE_AUTHORITY;
    else if (creationFlags & ENTITYCREATION_MULTIPLAYER_PROXY)
        MultiplayerRole = ENTITYROLE_PROXY;
    if (creationFlags & ENTITYCREATION_MULTIPLAYER_STATIC)
        MultiplayerStatic = true;
    // The box is copied before the rendering context is created, so a context that reads it while
    // being set up finds the template's box.
    LocalBoundingBox = Template->StaticBoundingBox;
    ResolveVisibility();
    if (!(creationFlags & ENTITYCREATION_DONOTCREATERENDERINGCONTEXT))
    {
        // Any context made earlier is dropped first, also when the entity's flags then forbid a
        // new one.
        DeleteRenderingContext();
        if (!(Flags & ENTITYFLAG_NORENDERINGCONTEXT))
        {
            RenderingContext = CreateRenderingContext();
            if (RenderingContext)
                RenderingContext->Refresh();
        }
    }
}

// Swaps the template for another of the same type. The GUID, the multiplayer role and the entity's
// own visibility overrides stay, while the values derived from the template are computed again.
void Entity::ChangeTemplate(EntityTemplate* entityTemplate)
{
    // Another class of template would not fit the entity's class.
    if (!BR_CHECK(Template && entityTemplate && Template->GetType()==entityTemplate->GetType()))
        return;
    Template->Release();
    Template = entityTemplate;
    Template->AddRef();
    ApplyTemplateOverrides();
}

void Entity::ApplyTemplateOverrides()
{
    // The box has to be set first, because recreating the context with feedTransform passes
    // LocalBoundingBox on to it.
    if (Template)
        LocalBoundingBox = Template->StaticBoundingBox;
    ResolveVisibility();
    RecreateRenderingContext(true);
    // The world box follows the template's box.
    RefreshBoundsAndGrid();
}

// Combines the entity's overrides with the template's defaults into BlockRenderingMask, where a
// set bit means not drawn in that view. An explicit value on the entity wins: with the override at
// FALSE the bit is set even if the template says visible, and with TRUE it stays clear even if the
// template says hidden.
void Entity::ResolveVisibility()
{
    // Without a template only the entity's overrides count.
    const bool combat = Template ? Template->VisibleInCombatView : true;
    const bool tactical = Template ? Template->VisibleInTacticalView : true;
    const uint8_t extended = Template ? Template->VisibleInTacticalExtended : 0;
    uint32_t mask = 0;
    if (VisibleInCombatView == ENTITYOVERRIDETEMPLATEFLAG_FALSE ||
        (VisibleInCombatView == ENTITYOVERRIDETEMPLATEFLAG_TEMPLATEDEFAULT && !combat))
        mask |= ENTITYBLOCKRENDERINGMASK_COMBATVIEW;
    if (VisibleInTacticalView == ENTITYOVERRIDETEMPLATEFLAG_FALSE ||
        (VisibleInTacticalView == ENTITYOVERRIDETEMPLATEFLAG_TEMPLATEDEFAULT && !tactical))
        mask |= ENTITYBLOCKRENDERINGMASK_TACTICALVIEW;
    // The extended view is decided by template values alone. A 2 blocks it, a 0 follows the
    // template's tactical setting, and other values leave it open. With 0 and a template hidden in
    // tactical view it is blocked, even if this entity overrides the tactical view to TRUE.
    if (extended == 2 || (extended == 0 && !tactical))
        mask |= ENTITYBLOCKRENDERINGMASK_TACTICALVIEWEXTENDED;
    BlockRenderingMask = mask;
    MinimumQualityLevel = Template ? Template->MinimumQualityLevel : 0;
}

void Entity::SetVisibleInCombatView(uint8_t value)
{
    // The mask is derived data, so it is recomputed as soon as the override changes. The same
    // holds for the tactical setter.
    VisibleInCombatView = value;
    ResolveVisibility();
}

void Entity::SetVisibleInTacticalView(uint8_t value)
{
    VisibleInTacticalView = value;
    ResolveVisibility();
}

bool Entity::IsVisibleInGame() const
{
    if (Layer == 0)
        return false;
    // Layer ids start at 1 while the table starts at 0, so layer 3 is read from slot 2. Id 0 means
    // no layer and was answered above, which keeps the index from going below zero.
    const EntityLayer* layer = EntityLayer::LayersById[Layer - 1];
    return layer && layer->VisibleInGame;
}

const HDRColor& Entity::GetLocalColor() const
{
    return WhiteColor;
}

void Entity::OnPropertyChanged(const char* propertyName)
{
    (void)propertyName;
    // The property's name is not examined: after any change the visibility is resolved and the
    // context rebuilt, since the changed value may affect either.
    ResolveVisibility();
    RecreateRenderingContext(true);
}

void Entity::GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices)
{
    // Bone names come from a mesh parent's skeleton; other kinds have none.
    (void)propertyName;
    (void)choices;
}

void Entity::OnAfterDeserialize(uint32_t flags)
{
    (void)flags;
    // The loaded matrix may differ from the one the caches were computed from, so they are all
    // dropped and computed again on the next request.
    InverseValid = false;
    LocalRotationValid = LocalScaleValid = GlobalRotationValid = GlobalScaleValid = false;
    if (Flags & ENTITYFLAG_SELECTED)
        EnforcedRenderingFlags |= ENTITYRENDERFLAG_SELECTED;
    else
        EnforcedRenderingFlags &= ~ENTITYRENDERFLAG_SELECTED;
    ResolveVisibility();
    // Flags read as data decide the grid lists the entity belongs to.
    RefreshBoundsAndGrid();
}

// The counterpart of RestoreRenderingContextIf. Both ask ShouldRefreshRenderingContext with the
// given reason, so a pair of calls with the same reason releases and rebuilds the same entities as
// long as the answer doesn't change in between.
void Entity::ReleaseRenderingContextIf(uint32_t reason)
{
    if (ShouldRefreshRenderingContext(reason))
        DeleteRenderingContext();
}

void Entity::RestoreRenderingContextIf(uint32_t reason)
{
    if (ShouldRefreshRenderingContext(reason))
        RecreateRenderingContext(true);
}

void Entity::SetLayer(const uint8_t* layer)
{
    // The value is copied, so the pointer has to be valid only during the call; AssignCurrentLayer
    // passes the address of a local variable.
    Layer = *layer;
    if (RenderingContext)
        RenderingContext->SetLayer(Layer);
}

void Entity::OnInit()
{
    // The test for an existing helper keeps a repeated OnInit from creating a second one.
    if (Template && Template->ActivatesTriggers && !TriggerHelper)
        EntityTriggerSupport::CreateTriggerHelper(this);
}

void Entity::OnScheduledCallback(int callbackId)
{
    // Callback 0 is reserved for the entity's own deletion and is not passed to the delegate.
    // Other ids go to the gameplay delegate, and without one they have no effect here.
    if (callbackId == 0)
        DeleteMe();
    else if (EntityGameplayDelegate* gameplay = GameplayDelegate.Get())
        gameplay->OnScheduledCallback(callbackId);
}

void Entity::DebugDraw(uint32_t renderFlags)
{
    // One marker per set the entity belongs to, stacked above its box.
    (void)renderFlags;
    if (!SetMembership)
        return;
    Vector top;
    if (GetMarkerPositions(&top, 1) > 0)
        SetMembership->DrawMarkers(top, -1);
}

int Entity::GetMarkerPositions(Vector* positions, int maxPositionCount) const
{
    // The base kind writes a single position however large the array is: the middle of the world
    // box in x and z, at its top in y. A box from (0, 0, 0) to (2, 5, 4) gives (1, 5, 2). A count
    // below 1 is reported and nothing is written.
    if (!BR_CHECK(maxPositionCount>0))
        return 0;
    positions[0].Set((WorldBoundingBox.Min.x + WorldBoundingBox.Max.x) * 0.5f, WorldBoundingBox.Max.y,
                     (WorldBoundingBox.Min.z + WorldBoundingBox.Max.z) * 0.5f,
                     (WorldBoundingBox.Min.w + WorldBoundingBox.Max.w) * 0.5f);
    return 1;
}

void Entity::AssignCurrentLayer()
{
    // Without a layer system the entity keeps its layer, but its rendering data is still
    // refreshed.
    if (EntityLayerSystem* layers = gEntityManager.GetLayerSystem())
    {
        const uint8_t id = layers->ActiveLayerId;
        SetLayer(&id);
    }
    RefreshRenderingData();
}

void Entity::CopyRenderingState(const Entity* other)
{
    if (RenderingContext && other && other->RenderingContext)
        RenderingContext->CopyRenderingPass(other->RenderingContext);
}

void Entity::NotifyParentFirst(uint32_t value, Entity* origin)
{
    // The notice climbs to the top while origin keeps naming the entity that started it. If C
    // under B under A calls this with a null origin, both B and A receive C. NotifyParentSecond
    // passes its value the same way.
    if (Parent)
        Parent->NotifyParentFirst(value, origin ? origin : this);
}

void Entity::NotifyParentSecond(uint32_t value, Entity* origin)
{
    if (Parent)
        Parent->NotifyParentSecond(value, origin ? origin : this);
}

void Entity::RemoveChild(Entity* child)
{
    // A plain scan of the storage: a scene root may have thousands of children.
    Entity* const* data = Children.GetData();
    // Going backwards keeps the remaining indices valid after a removal, and the scan goes on
    // after a match so that a child listed twice is removed twice. The child's Parent is left to
    // the caller.
    for (int i = Children.Size() - 1; i >= 0; --i)
        if (data[i] == child)
        {
            Children.Remove(i);
            // The storage pointer is read again because a removal may change the array's storage.
            data = Children.GetData();
        }
}

void Entity::DeleteRenderingContext()
{
    // The render thread deletes it after every command sent before.
    if (RenderingContext)
        RenderingContext->Release();
    RenderingContext = nullptr;
}

void Entity::RecreateRenderingContext(bool feedTransform)
{
    // The old context goes first, so with ENTITYFLAG_NORENDERINGCONTEXT set, or when the kind
    // creates none, the entity ends up without one.
    DeleteRenderingContext();
    if (!(Flags & ENTITYFLAG_NORENDERINGCONTEXT))
        RenderingContext = CreateRenderingContext();
    if (!RenderingContext)
        return;
    // A fresh context knows nothing of the entity's state. With feedTransform the colour, world
    // matrix, box and layer are pushed here; without it the context is asked to refresh itself.
    if (feedTransform)
    {
        RenderingContext->SetWireframeColor(Template ? Template->WireframeColor.ToLinearVector()
                                                     : Vector(0.0f, 0.0f, 0.0f, 1.0f));
        RenderingContext->SetWorldMatrix(GlobalLocationMatrix, GetInversedGlobalLocationMatrix(),
                                         (EnforcedRenderingFlags & ENTITYRENDERFLAG_MIRRORED) != 0, LocalBoundingBox);
        RenderingContext->SetLayer(Layer);
    }
    else
        RenderingContext->Refresh();
}

// ---------------------------------------------------------------------------
// Names, GUIDs and the template's identity

void Entity::SetName(const char* name)
{
    // The index entry belongs to the old name, so it is removed before the name changes and added
    // again after. Unnamed entities are not in the index.
    if (!Name.IsEmpty())
        gEntityManager.RemoveFromNameIndex(this);
    // An empty string and null both mean no name.
    Name.Set(name && name[0] ? name : nullptr);
    if (!Name.IsEmpty())
        gEntityManager.AddToNameIndex(this);
}

void Entity::SetGUID(const SimpleGUID& guid)
{
    // The same order as in SetName: out of the index under the old GUID, then in under the new
    // one. A zero GUID is never indexed.
    if (!GUID.IsZero())
        gEntityManager.RemoveFromGUIDIndex(this);
    GUID = guid;
    if (!GUID.IsZero())
        gEntityManager.AddToGUIDIndex(this);
}

void Entity::GenerateGUID()
{
    SimpleGUID guid;
    // Drawn again until no registered entity has the value, so the GUID is unique among the
    // entities the manager knows at this moment.
    do
        guid.Generate();
    while (gEntityManager.FindEntityByGUID(guid));
    SetGUID(guid);
}

// Returns the short name of the template and never null: the stub's file name if there is one,
// otherwise the part of the template's name after the last slash. "Units/Tank" gives "Tank", and a
// name without a slash is returned whole.
const char* Entity::GetTemplateName() const
{
    if (!Template)
        return "";
    if (Template->Stub && Template->Stub->FileName)
        return Template->Stub->FileName;
    const char* name = Template->GetName();
    if (!name)
        return "";
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

SimpleGUID Entity::GetTemplateGUID() const
{
    return Template ? Template->GUID : SimpleGUID();
}

const char* Entity::GetTemplateFullName(bool includeRoot) const
{
    // The leading zero makes this an empty string, so the length taken below is 0 when there is no
    // directory and the name is then written from the start.
    gTemplateNameBuffer[0] = 0;
    if (!Template)
        return gTemplateNameBuffer;
    if (Template->Stub && Template->Stub->Directory)
        Template->Stub->Directory->GetPath(gTemplateNameBuffer, sizeof(gTemplateNameBuffer), includeRoot);
    const size_t used = std::strlen(gTemplateNameBuffer);
    // The size passed is what the path has left over, so an overlong name is cut at the end of the
    // buffer and still terminated.
    std::snprintf(gTemplateNameBuffer + used, sizeof(gTemplateNameBuffer) - used, "%s", GetTemplateName());
    return gTemplateNameBuffer;
}

void Entity::MakeUniqueName()
{
    char name[4096];
    // Takes the first free number, starting at 0: if Tank_000 exists the result is Tank_001. Three
    // digits are a minimum, so 1000 gives Tank_1000. The entity's present name is still in the
    // index during the search and counts as taken, so a second call moves the entity to another
    // number.
    for (int number = 0;; ++number)
    {
        std::snprintf(name, sizeof(name), "%s_%03d", GetTemplateName(), number);
        if (!gEntityManager.FindEntityByName(name))
            break;
    }
    SetName(name);
}

void Entity::MakeInGameName()
{
    char name[4096];
    // The number comes from the manager's creation counter, as in Tank*57. Unlike MakeUniqueName,
    // this makes no search for an entity that already has the name.
    std::snprintf(name, sizeof(name), "%s*%d", GetTemplateName(), static_cast<int>(gEntityManager.GetCreationCounter()));
    SetName(name);
}

// ---------------------------------------------------------------------------
// Hierarchy

void Entity::SetParent(Entity* newParent, bool keepWorldTransform, bool isInitialization)
{
    // The root keeps its place and can't be given a parent. For other entities a null parent means
    // the root.
    Entity* root = gEntityManager.GetRootEntity();
    if (this == root)
        return;
    if (!newParent)
        newParent = root;
    BR_ASSERT(isInitialization || (Parent != NULL && newParent != NULL));

    // An entity with network authority may get its parent only during initialization, and only
    // under the root or under another authority entity. Anything else is reported and leaves the
    // hierarchy unchanged.
    if (MultiplayerRole == ENTITYROLE_AUTHORITY)
    {
        const char* reason = nullptr;
        if (!isInitialization)
            reason = "outside initialization!";
        else if (newParent && newParent != root && !newParent->IsMultiplayerAuthority())
            reason = "due to parent not being multiplayer authority!";
        if (reason)
        {
            GameConsole::PrintError(
                2, "SetParent of multiplayer entity %d %s %s from %d %s %s to %d %s %s is forbidden %s",
                static_cast<int>(MultiplayerId), GetNameText(), GetTemplateName(),
                Parent ? static_cast<int>(Parent->MultiplayerId) : -1, Parent ? Parent->GetNameText() : "",
                Parent ? Parent->GetTemplateName() : "", newParent ? static_cast<int>(newParent->MultiplayerId) : -1,
                newParent ? newParent->GetNameText() : "", newParent ? newParent->GetTemplateName() : "", reason);
            BR_ASSERT(false && "Forbidden SetParent of a multiplayer entity");
            return;
        }
    }

    // Walks up from the new parent. Meeting this entity means the move would close a circle, on
    // which the upward walks would never end. If A holds B and B holds C, moving A under C finds
    // C, B, then A and is refused; an entity made its own parent is caught at the first step.
    for (const Entity* ancestor = newParent; ancestor; ancestor = ancestor->Parent)
        if (ancestor == this)
        {
            GameConsole::PrintError(2, "SetParent call ignored to avoid a loop");
            return;
        }
    if (newParent == Parent)
        return;

    // The bone mount has to be undone while Parent still points to the old mesh, because
    // UnmountFromParent reaches the mesh through it.
    if ((StateFlags & ENTITYSTATE_MOUNTEDTOBONE) && Parent && Parent->IsMesh())
        UnmountFromParent();
    if (Parent)
        Parent->RemoveChild(this);
    Parent = newParent;
    if (Parent)
        Parent->AddChild(this);

    // To keep the world placement, the local matrix is recomputed from the inverse of the parent's
    // world matrix. With unrotated, unscaled axes, a parent at x = 10 and an entity at x = 12 give
    // a local x of 2. The world matrix doesn't change, so the subtree needs no walk; otherwise the
    // local matrix stays and the world matrices are recomputed.
    if (keepWorldTransform)
    {
        if (Parent)
            LocalLocationMatrix.Mul(Parent->GetInversedGlobalLocationMatrix(), GlobalLocationMatrix);
        else
            LocalLocationMatrix = GlobalLocationMatrix;
        LocalRotationValid = LocalScaleValid = false;
    }
    else
        PropagateTransform(0);

    // A mount record survives a change of parent, so an entity with a bone name is mounted again
    // as soon as its new parent is a mesh. This comes last because Remount works on the new
    // Parent.
    if (Parent && Parent->IsMesh() && MountToBone && !MountToBone->BoneName.IsEmpty())
        Remount();
}

Entity* Entity::GetChild(int index) const
{
    if (!BR_CHECK(index >= 0 && index < Children.Size()))
        return nullptr;
    return Children[index];
}

Entity* Entity::GetChildByName(const char* name) const
{
    // Only direct children are searched, the case of letters counts, and the first match wins when
    // several children share the name.
    if (!name)
        return nullptr;
    for (Entity* child : Children)
        if (!child->Name.IsEmpty() && std::strcmp(child->Name.GetText(), name) == 0)
            return child;
    return nullptr;
}

void Entity::CollectChildrenContainingName(const char* text, DynArray<Entity*>& out) const
{
    if (!text)
        return;
    // Matches are appended and the caller's array is not emptied first. An empty text is contained
    // in any string, so it collects the children that have a name.
    for (Entity* child : Children)
        if (!child->Name.IsEmpty() && std::strstr(child->Name.GetText(), text))
            out.Add(child);
}

// Climbs to the entity directly below the root. Such an entity returns itself, and so does the
// root or an entity without a parent.
Entity* Entity::GetTopLevelAncestor()
{
    Entity* root = gEntityManager.GetRootEntity();
    Entity* entity = this;
    while (entity->Parent && entity->Parent != root)
        entity = entity->Parent;
    return entity;
}

void Entity::DeleteMe()
{
    // Goes through the manager instead of calling Destroy, because the manager can defer the
    // destruction.
    gEntityManager.DestroyEntity(this);
}

void Entity::DeleteChildren()
{
    // A copy: a destruction deferred by the manager leaves the child listed.
    DynArray<Entity*> children(Children);
    for (int i = children.Size() - 1; i >= 0; --i)
        gEntityManager.DestroyEntity(children[i]);
}

// Writes this entity and its descendants level by level, using the buffer as its own queue: i
// reads entries while entCnt adds their children at the end. A holding B and C, with D under B,
// gives A, B, C, D. A parent always comes before its children, which PropagateTransform depends
// on. The result is the number of records written.
int Entity::ListMeAndChildren(EntityListRecord* buffer, int maxEntities)
{
    if (!BR_CHECK(maxEntities>0) || !buffer)
        return 0;
    int entCnt = 1;
    buffer[0].Ent = this;
    buffer[0].Value = 0;
    for (int i = 0; i < entCnt; ++i)
    {
        const DynArray<Entity*>& children = buffer[i].Ent->Children;
        for (int c = 0; c < children.Size(); ++c)
        {
            // A full buffer ends the walk with an error message. The records written so far are
            // valid, but the rest of the subtree is not listed.
            if (entCnt >= maxEntities)
            {
                GameConsole::PrintError(2, "Buffer too small (%d entities) in a call to ListMeAndChildren",
                                        maxEntities);
                return maxEntities;
            }
            buffer[entCnt].Ent = children[c];
            buffer[entCnt].Value = 0;
            ++entCnt;
        }
    }
    BR_ASSERT(entCnt<=maxEntities);
    return entCnt;
}

// ---------------------------------------------------------------------------
// Flags

void Entity::RaiseFlags(uint32_t mask, bool recursive)
{
    // Only bits that were not set yet cause side effects, so raising a flag twice doesn't repeat
    // them. With flags 5 and mask 6, the new bits are 2.
    const uint32_t newBits = mask & ~Flags;
    if (newBits)
    {
        // The flags change before the calls below, because recreating the context and registering
        // in the grid both read them.
        Flags |= newBits;
        if (newBits & ENTITYFLAG_SELECTED)
            EnforcedRenderingFlags |= ENTITYRENDERFLAG_SELECTED;
        if ((newBits & ENTITYFLAG_HIDDEN) && RenderingContext)
            RenderingContext->Hide();
        if (newBits & ENTITYFLAG_GHOSTMODE)
            OnGhostModeOn();
        if (newBits & (ENTITYFLAG_NORENDERINGCONTEXT | ENTITYFLAG_NOTINPRIMARYGRID))
            RecreateRenderingContext(true);
        if (newBits & (ENTITYFLAG_NORENDERINGCONTEXT | ENTITYFLAG_NOTINPRIMARYGRID | ENTITYFLAG_DISABLE_UPDATE))
        {
            if ((newBits & ENTITYFLAG_DISABLE_UPDATE) && RenderingContext)
                RenderingContext->Hide();
            // Leaving the grid also clears the remembered cell ranges. The transform update that
            // follows then registers the entity again, only in the lists its new flags allow.
            RemoveFromGrid();
            OnGlobalTransformChanged();
        }
    }
    if (recursive)
    {
        // Children get what this entity gained, or the whole mask when it
        // already had all of it.
        const uint32_t childMask = newBits ? newBits : mask;
        for (int i = 0; i < Children.Size(); ++i)
            Children[i]->RaiseFlags(childMask, true);
    }
}

void Entity::ClearFlags(uint32_t mask, bool recursive)
{
    const uint32_t cleared = mask & Flags;
    if (cleared)
    {
        // As in RaiseFlags, the bits go first, so the context and the grid are rebuilt from the
        // new state.
        Flags &= ~cleared;
        if (cleared & ENTITYFLAG_SELECTED)
            EnforcedRenderingFlags &= ~ENTITYRENDERFLAG_SELECTED;
        if (cleared & ENTITYFLAG_GHOSTMODE)
            OnGhostModeOff();
        if (cleared & (ENTITYFLAG_NORENDERINGCONTEXT | ENTITYFLAG_NOTINPRIMARYGRID))
            RecreateRenderingContext(true);
        if (cleared & (ENTITYFLAG_NORENDERINGCONTEXT | ENTITYFLAG_NOTINPRIMARYGRID | ENTITYFLAG_DISABLE_UPDATE))
        {
            RemoveFromGrid();
            OnGlobalTransformChanged();
        }
        // Two flags keep the context hidden, and it is shown only when neither is left. If both
        // are set, clearing ENTITYFLAG_HIDDEN alone shows nothing; clearing
        // ENTITYFLAG_DISABLE_UPDATE afterwards does.
        if ((cleared & (ENTITYFLAG_HIDDEN | ENTITYFLAG_DISABLE_UPDATE)) &&
            !(Flags & (ENTITYFLAG_HIDDEN | ENTITYFLAG_DISABLE_UPDATE)) && RenderingContext)
            RenderingContext->Show();
    }
    if (recursive)
    {
        const uint32_t childMask = cleared ? cleared : mask;
        for (int i = 0; i < Children.Size(); ++i)
            Children[i]->ClearFlags(childMask, true);
    }
}

void Entity::Hide(bool recursive)
{
    // The flag is raised here without recursion and the children are reached through their own
    // Hide. Show mirrors this.
    RaiseFlags(ENTITYFLAG_HIDDEN, false);
    if (recursive)
        for (int i = 0; i < Children.Size(); ++i)
            Children[i]->Hide(true);
}

void Entity::Show(bool recursive)
{
    ClearFlags(ENTITYFLAG_HIDDEN, false);
    if (recursive)
        for (int i = 0; i < Children.Size(); ++i)
            Children[i]->Show(true);
}

void Entity::RaiseReplicationFlag(uint8_t mask, bool recursive)
{
    ReplicationFlags |= mask;
    if (recursive)
        for (Entity* child : Children)
            child->RaiseReplicationFlag(mask, true);
}

void Entity::ClearReplicationFlag(uint8_t mask, bool recursive)
{
    ReplicationFlags &= static_cast<uint8_t>(~mask);
    if (recursive)
        for (Entity* child : Children)
            child->ClearReplicationFlag(mask, true);
}

void Entity::DecreaseDeleteGuardCounter()
{
    // A decrease without a matching increase is reported and leaves the counter at zero.
    if (BR_CHECK(DeleteGuardCounter>0))
        --DeleteGuardCounter;
}

// ---------------------------------------------------------------------------
// Multiplayer identity and the gameplay delegate

void Entity::SetMultiplayerId(uint32_t id)
{
    // An id past the table would index outside it.
    if (!BR_CHECK(id == NULL_ENTITY_MULTIPLAYER_ID || id < MAX_MULTIPLAYER_ENTITIES))
        return;
    // The old entry is removed while MultiplayerId still holds the old id, then the new id is
    // registered. Passing NULL_ENTITY_MULTIPLAYER_ID just takes the entity out of the table.
    if (MultiplayerId != NULL_ENTITY_MULTIPLAYER_ID)
        gEntityManager.UnregisterMultiplayerId(this);
    MultiplayerId = id;
    if (MultiplayerId != NULL_ENTITY_MULTIPLAYER_ID)
        gEntityManager.RegisterMultiplayerId(this);
}

void Entity::SetTornOff()
{
    // Being torn off happens once, and an entity already waiting for network destruction is left
    // alone.
    if (TornOff || NetDestroyPending)
        return;
    // Children are handled before their parent, so the manager hears of them first. The walk
    // doesn't go through a child that is not a multiplayer entity, so nothing below such a child
    // is reached.
    for (int i = 0; i < Children.Size(); ++i)
        if (Children[i]->IsMultiplayerEntity())
            Children[i]->SetTornOff();
    TornOff = true;
    gEntityManager.OnEntityTornOff(this);
}

// Replaces the delegate. An owned predecessor is deleted, while a foreign one only loses its Owner
// link, since someone else frees it. The owned flag then describes the new delegate.
void Entity::SetGameplayDelegate(EntityGameplayDelegate* gameplayDelegate, bool owned)
{
    if (EntityGameplayDelegate* previous = GameplayDelegate.Get())
    {
        if (OwnsGameplayDelegate)
            delete previous;
        else
            previous->Owner = nullptr;
    }
    GameplayDelegate.Reset();
    GameplayDelegate = gameplayDelegate;
    OwnsGameplayDelegate = owned;
    if (gameplayDelegate)
        gameplayDelegate->Owner = this;
}

void Entity::OnProcTargetingAnimRotStart()
{
    // A hidden mesh keeps animating while a procedural animation targets.
    if (IsHidden() && IsMesh())
        gGame.RegisterAnimatedMesh(this);
    // The delegate takes the place of the script: with a delegate set, the script method of this
    // name is not called.
    if (EntityGameplayDelegate* gameplay = GameplayDelegate.Get())
        gameplay->OnProcTargetingAnimRotStart();
    else
        ExecuteScript("OnProcTargetingAnimRotStart");
}

void Entity::OnProcTargetingAnimRotStop()
{
    if (IsHidden() && IsMesh())
        gGame.UnregisterAnimatedMesh(this);
    if (EntityGameplayDelegate* gameplay = GameplayDelegate.Get())
        gameplay->OnProcTargetingAnimRotStop();
    else
        ExecuteScript("OnProcTargetingAnimRotStop");
}

// ---------------------------------------------------------------------------
// Scripts and kind tests

void Entity::ExecuteScript(const char* methodName)
{
    // Without a game delegate, or with scripts disabled, the call is dropped silently.
    GameDelegate* gameDelegate = gGame.GetDelegate();
    if (gameDelegate && gameDelegate->IsLuaEnabled())
        gLua.CallEntityMethod(this, methodName, 0, 0);
}

void Entity::EnableTickCallback() { EntityScriptCalls::EnableTickCallback(this); }
void Entity::DisableTickCallback() { EntityScriptCalls::DisableTickCallback(this); }
void Entity::CallOnTick() { EntityScriptCalls::CallOnTick(this); }
void Entity::CallOnSmoothTick() { EntityScriptCalls::CallOnSmoothTick(this); }
void Entity::ScheduleScriptCall(const char* text, uint32_t flags, float delay)
{
    EntityScriptCalls::ScheduleScriptCall(this, text, flags, delay);
}
void Entity::DeleteScriptCalls(const char* text) { EntityScriptCalls::DeleteScriptCalls(this, text); }
void Entity::DeleteCallbacks(int callbackNumber) { EntityScriptCalls::DeleteCallbacks(this, callbackNumber); }
float Entity::GetCallbackRemainingTime(int callbackNumber, uint32_t flags)
{
    return EntityScriptCalls::GetCallbackRemainingTime(this, callbackNumber, flags);
}

bool Entity::IsMesh() const { return TemplateRegister::GetInstance().IsA(TypeId, ENTITY_MESH); }
bool Entity::IsFlag() const { return TemplateRegister::GetInstance().IsA(TypeId, ENTITY_FLAG); }
bool Entity::IsGraph() const { return TemplateRegister::GetInstance().IsA(TypeId, ENTITY_GRAPH); }
bool Entity::IsTrigger() const { return TemplateRegister::GetInstance().IsA(TypeId, ENTITY_TRIGGER); }
bool Entity::IsCompound() const { return TemplateRegister::GetInstance().IsA(TypeId, ENTITY_COMPOUND); }
bool Entity::IsSFX() const { return TemplateRegister::GetInstance().IsA(TypeId, ENTITY_SFX); }
bool Entity::IsInGameUI() const { return TemplateRegister::GetInstance().IsA(TypeId, ENTITY_INGAMEUI); }

bool Entity::IsGraphNode() const
{
    // This compares the parent's exact type and doesn't ask the template register as IsGraph does.
    return Parent && Parent->TypeId == ENTITY_GRAPH;
}

const char* Entity::GetTemplatePropertyValueAsString(const char* name) const
{
    return Template ? Template->GetPropertyValueAsString(name) : nullptr;
}

bool Entity::SetTemplatePropertyFromString(const char* name, const char* text)
{
    // The value is written to the template, so it is seen by every entity using that template, not
    // only this one.
    return Template && Template->SetPropertyFromString(name, text);
}

// ---------------------------------------------------------------------------
// Transforms

void Entity::PropagateTransform(int firstIndex)
{
    // Recomputes the world matrices of the subtree. firstIndex 0 includes this entity; 1 skips it
    // when its world matrix is already set, as in SetGlobalLocationMatrix. The walk uses the
    // manager's shared buffer, which one walk at a time can hold.
    EntityListRecord* buffer = gEntityManager.ReserveTemporaryEntityBuffer();
    if (!buffer)
    {
        // A walk already holds the buffer (a kind moved something from its
        // transform hook): fall back to a recursive walk.
        if (firstIndex == 0)
            UpdateWorldTransform();
        for (Entity* child : Children)
            child->UpdateSubtreeRecursively();
        return;
    }
    const int count = ListMeAndChildren(buffer, EntityManager::TEMPORARY_BUFFER_SIZE);
    // The list has parents before children, so each entity multiplies with a parent matrix that is
    // already up to date.
    for (int i = firstIndex; i < count; ++i)
        buffer[i].Ent->UpdateWorldTransform();
    // The buffer has to be handed back, or later walks would find it taken and fall back to
    // recursion.
    gEntityManager.ReleaseTemporaryEntityBuffer();
}

void Entity::UpdateSubtreeRecursively()
{
    UpdateWorldTransform();
    for (Entity* child : Children)
        child->UpdateSubtreeRecursively();
}

// Computes the world matrix from the parent's world matrix and the local one. The parent must have
// been updated before, so callers walk from the top down.
void Entity::UpdateWorldTransform()
{
    if (Parent)
    {
        // With this flag the entity takes over the parent's rotation and position but not its
        // scale. Each of the three axis rows is brought to length 1 on a copy: a row (0, 2, 0) has
        // length 2 and becomes (0, 1, 0). A row of length zero is left as it is, which avoids a
        // division by zero.
        if (Flags & ENTITYFLAG_PARENTNOSCALE)
        {
            Matrix parentWorld = Parent->GlobalLocationMatrix;
            for (int r = 0; r < 3; ++r)
            {
                Vector& row = parentWorld.v[r];
                const float length = row.Length();
                if (length > 0.0f)
                {
                    const float k = 1.0f / length;
                    row.x *= k;
                    row.y *= k;
                    row.z *= k;
                }
            }
            GlobalLocationMatrix.Mul(parentWorld, LocalLocationMatrix);
        }
        else
            GlobalLocationMatrix.Mul(Parent->GlobalLocationMatrix, LocalLocationMatrix);
    }
    else
        GlobalLocationMatrix = LocalLocationMatrix;
    // The caches are dropped before the hook below, because the hook may ask for the inverse and
    // would otherwise get the one of the old matrix.
    InverseValid = GlobalRotationValid = GlobalScaleValid = false;
    OnGlobalTransformChanged();
}

void Entity::OnGlobalTransformChanged()
{
    // The determinant is negative when an odd number of axes is flipped. A scale of (-1, 1, 1)
    // counts as mirrored, (-1, -1, 1) does not. The bit is set before the bounds are refreshed,
    // because the rendering context receives it there.
    if (GlobalLocationMatrix.Det() < 0.0f)
        EnforcedRenderingFlags |= ENTITYRENDERFLAG_MIRRORED;
    else
        EnforcedRenderingFlags &= ~ENTITYRENDERFLAG_MIRRORED;
    RefreshBoundsAndGrid();
    if (TriggerHelper)
        EntityTriggerSupport::MarkForTriggerCheck(this);
    UpdateAudioStubTransform();
}

void Entity::RefreshBoundsAndGrid()
{
    if (RenderingContext)
        RenderingContext->SetWorldMatrix(GlobalLocationMatrix, GetInversedGlobalLocationMatrix(),
                                         (EnforcedRenderingFlags & ENTITYRENDERFLAG_MIRRORED) != 0, LocalBoundingBox);
    // The box around the eight placed corners, from the centre and the
    // extent (the same box for the affine world matrices of entities).
    WorldBoundingBox.Transform3D(LocalBoundingBox, GlobalLocationMatrix);
    // The box may still grow here, so the grid is updated only afterwards, with the final box.
    ExtendWorldBox(WorldBoundingBox, GlobalLocationMatrix);
    UpdateGridRegistration(WorldBoundingBox);
}

void Entity::UpdateGridRegistration(const BoundingBox4& worldBox)
{
    // A scene load places every entity once it has read them all.
    if (gEntityManager.AreGridUpdatesSuspended())
        return;
    SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    // The two grid lists have separate conditions: the primary one is closed by
    // ENTITYFLAG_NOTINPRIMARYGRID, the secondary one by ENTITYFLAG_NORENDERINGCONTEXT, and
    // ENTITYFLAG_DISABLE_UPDATE closes both.
    const bool primary = !(Flags & (ENTITYFLAG_NOTINPRIMARYGRID | ENTITYFLAG_DISABLE_UPDATE));
    const bool secondary = !(Flags & (ENTITYFLAG_NORENDERINGCONTEXT | ENTITYFLAG_DISABLE_UPDATE));
    GridCellRange range;
    if (primary || secondary)
        range = grid.ComputeRange(worldBox);
    if (!primary)
    {
        grid.RemoveEntity(this, ReusableId, SimpleSubdivisionGrid::PRIMARY, PrimaryCells);
        PrimaryCells.Clear();
    }
    else if (range != PrimaryCells)
    {
        grid.MoveEntity(this, ReusableId, TypeId, SimpleSubdivisionGrid::PRIMARY, PrimaryCells, range);
        PrimaryCells = range;
    }
    if (!secondary)
    {
        grid.RemoveEntity(this, ReusableId, SimpleSubdivisionGrid::SECONDARY, SecondaryCells);
        SecondaryCells.Clear();
        return;
    }
    // The culling box is updated even when the cells stay the same, since the box itself may have
    // moved within them.
    gEntityManager.SetCullingBox(ReusableId, worldBox);
    if (range != SecondaryCells)
    {
        grid.MoveEntity(this, ReusableId, TypeId, SimpleSubdivisionGrid::SECONDARY, SecondaryCells, range);
        SecondaryCells = range;
    }
}

void Entity::RemoveFromGrid()
{
    SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    grid.RemoveEntity(this, ReusableId, SimpleSubdivisionGrid::PRIMARY, PrimaryCells);
    grid.RemoveEntity(this, ReusableId, SimpleSubdivisionGrid::SECONDARY, SecondaryCells);
    // Empty ranges record that the entity is in no cell, so the next registration sees a
    // difference and adds it again.
    PrimaryCells.Clear();
    SecondaryCells.Clear();
}

void Entity::SetLocalBoundingBox(const BoundingBox4& box)
{
    LocalBoundingBox = box;
    RefreshBoundsAndGrid();
}

void Entity::SetLocalPosition(const Vector& position)
{
    // Only the translation row changes, so the local rotation and scale caches stay valid.
    LocalLocationMatrix.v[3].Set(position.x, position.y, position.z, 1.0f);
    PropagateTransform(0);
}

void Entity::SetLocalRotation(const Vector& degrees)
{
    // The matrix is rebuilt from position, rotation and scale, so the present scale must be read
    // out before the old matrix is overwritten. SetLocalScale does the same with the rotation.
    if (!LocalScaleValid)
        RefreshLocalScale();
    // The angles are cached as given, so reading the rotation back returns the caller's values and
    // not an equivalent set taken from the matrix.
    LocalRotationCache = degrees;
    LocalRotationValid = true;
    GlobalRotationValid = false;
    const Vector translation = LocalLocationMatrix.v[3];
    LocalLocationMatrix.LoadComplexTransformation(translation, LocalRotationCache, LocalScaleCache);
    PropagateTransform(0);
}

void Entity::SetLocalScale(const Vector& scale)
{
    if (!LocalRotationValid)
        RefreshLocalRotation();
    LocalScaleCache = scale;
    LocalScaleValid = true;
    GlobalScaleValid = false;
    const Vector translation = LocalLocationMatrix.v[3];
    LocalLocationMatrix.LoadComplexTransformation(translation, LocalRotationCache, LocalScaleCache);
    PropagateTransform(0);
}

void Entity::SetLocalLocationMatrix(const Matrix& matrix)
{
    LocalLocationMatrix = matrix;
    // An arbitrary matrix says nothing about its angles or scale, so the caches wait for the next
    // decomposition.
    LocalRotationValid = LocalScaleValid = GlobalRotationValid = GlobalScaleValid = false;
    PropagateTransform(0);
}

void Entity::SetGlobalLocationMatrix(const Matrix& matrix)
{
    // Without a parent, local and world placement are the same, and the local setter does the
    // whole job.
    if (!Parent)
    {
        SetLocalLocationMatrix(matrix);
        return;
    }
    // The given matrix is stored as it is and the local one is derived from it, so the entity's
    // world matrix doesn't pick up rounding from being multiplied back.
    GlobalLocationMatrix = matrix;
    LocalLocationMatrix.Mul(Parent->GetInversedGlobalLocationMatrix(), matrix);
    InverseValid = false;
    LocalRotationValid = LocalScaleValid = GlobalRotationValid = GlobalScaleValid = false;
    OnGlobalTransformChanged();
    // This entity has been updated above, so the walk starts at index 1, with its children.
    PropagateTransform(1);
}

void Entity::SetGlobalPosition(const Vector& position)
{
    // The present world matrix is the base, so rotation and scale are kept and only the
    // translation row is replaced.
    Matrix world = GlobalLocationMatrix;
    world.v[3].Set(position.x, position.y, position.z, 1.0f);
    SetGlobalLocationMatrix(world);
}

void Entity::SetGlobalRotation(const Vector& degrees)
{
    if (!GlobalScaleValid)
        RefreshGlobalScale();
    Matrix world;
    world.LoadComplexTransformation(GlobalLocationMatrix.v[3], degrees, GlobalScaleCache);
    SetGlobalLocationMatrix(world);
    // The cache is filled only now, because SetGlobalLocationMatrix has just marked the global
    // caches invalid. Set earlier, the caller's angles would be lost. SetGlobalScale follows the
    // same order.
    GlobalRotationCache = degrees;
    GlobalRotationValid = true;
}

void Entity::SetGlobalScale(const Vector& scale)
{
    if (!GlobalRotationValid)
        RefreshGlobalRotation();
    Matrix world;
    world.LoadComplexTransformation(GlobalLocationMatrix.v[3], GlobalRotationCache, scale);
    SetGlobalLocationMatrix(world);
    GlobalScaleCache = scale;
    GlobalScaleValid = true;
}

void Entity::CopyLocalLocation(const Entity* other)
{
    if (other)
        SetLocalLocationMatrix(other->LocalLocationMatrix);
}

void Entity::CopyGlobalLocation(const Entity* other)
{
    if (other)
        SetGlobalLocationMatrix(other->GlobalLocationMatrix);
}

void Entity::RefreshLocalRotation()
{
    // One decomposition yields both rotation and scale, so the other cache is filled along the
    // way, but only if it was invalid: a scale set by a caller must not be replaced by one
    // recovered from the matrix. The three refresh methods below follow the same rule.
    Vector translation, rotation, scale = LocalScaleCache;
    LocalLocationMatrix.Decompose(translation, rotation, scale);
    LocalRotationCache = rotation;
    LocalRotationValid = true;
    if (!LocalScaleValid)
    {
        LocalScaleCache = scale;
        LocalScaleValid = true;
    }
}

void Entity::RefreshLocalScale()
{
    Vector translation, rotation, scale = LocalScaleCache;
    LocalLocationMatrix.Decompose(translation, rotation, scale);
    LocalScaleCache = scale;
    LocalScaleValid = true;
    if (!LocalRotationValid)
    {
        LocalRotationCache = rotation;
        LocalRotationValid = true;
    }
}

void Entity::RefreshGlobalRotation()
{
    Vector translation, rotation, scale = GlobalScaleCache;
    GlobalLocationMatrix.Decompose(translation, rotation, scale);
    GlobalRotationCache = rotation;
    GlobalRotationValid = true;
    if (!GlobalScaleValid)
    {
        GlobalScaleCache = scale;
        GlobalScaleValid = true;
    }
}

void Entity::RefreshGlobalScale()
{
    Vector translation, rotation, scale = GlobalScaleCache;
    GlobalLocationMatrix.Decompose(translation, rotation, scale);
    GlobalScaleCache = scale;
    GlobalScaleValid = true;
    if (!GlobalRotationValid)
    {
        GlobalRotationCache = rotation;
        GlobalRotationValid = true;
    }
}

const Vector& Entity::GetLocalRotation()
{
    // Computed on first request after a change. The reference returned is to the cache itself, so
    // its content changes with later updates of the entity.
    if (!LocalRotationValid)
        RefreshLocalRotation();
    return LocalRotationCache;
}

const Vector& Entity::GetLocalScale()
{
    if (!LocalScaleValid)
        RefreshLocalScale();
    return LocalScaleCache;
}

const Vector& Entity::GetGlobalRotation()
{
    if (!GlobalRotationValid)
        RefreshGlobalRotation();
    return GlobalRotationCache;
}

const Vector& Entity::GetGlobalScale()
{
    if (!GlobalScaleValid)
        RefreshGlobalScale();
    return GlobalScaleCache;
}

const Matrix& Entity::GetInversedGlobalLocationMatrix()
{
    if (!InverseValid)
    {
        const Matrix& w = GlobalLocationMatrix;
        // A collapsed axis has no inverse: the zero matrix, never a division by zero.
        if (AxisTooShort(w.v[0]) || AxisTooShort(w.v[1]) || AxisTooShort(w.v[2]))
            InverseGlobalMatrix = Matrix::ZERO;
        else
            InverseGlobalMatrix.InverseFrom(w);
        // The corner value is set for the zero matrix too, so a collapsed entity maps any point to
        // its local origin with w = 1.
        InverseGlobalMatrix.v[3].w = 1.0f;
        InverseValid = true;
    }
    return InverseGlobalMatrix;
}

float Entity::GetDistanceToBoundingBox(const Vector& point)
{
    // The point is taken into local space, where the box is aligned with the axes and clamping
    // each coordinate finds the point on it. That point goes back to world space, so the distance
    // is in world units. For a box from -1 to 1 with scale 2 at the origin, the point x = 4
    // becomes 2, is clamped to 1, returns as 2, and the distance is 2.
    const Vector p(point.x, point.y, point.z, 1.0f);
    const Vector local = GetInversedGlobalLocationMatrix().RowTimes(p);
    if (LocalBoundingBox.Inside3D(local))
        return 0.0f;
    Vector clamped = local;
    clamped.x = std::fmin(std::fmax(clamped.x, LocalBoundingBox.Min.x), LocalBoundingBox.Max.x);
    clamped.y = std::fmin(std::fmax(clamped.y, LocalBoundingBox.Min.y), LocalBoundingBox.Max.y);
    clamped.z = std::fmin(std::fmax(clamped.z, LocalBoundingBox.Min.z), LocalBoundingBox.Max.z);
    clamped.w = 1.0f;
    const Vector world = GlobalLocationMatrix.RowTimes(clamped);
    return world.Distance(p);
}

// ---------------------------------------------------------------------------
// Mount to bone

namespace
{
// Entities without a mount record return these by reference from the getters, so reading a mount
// value doesn't create a record.
const NameString gNoBone;
const Matrix gIdentity = Matrix::ONE;
const Vector gZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const Vector gUnitVector(1.0f, 1.0f, 1.0f, 1.0f);
}  // namespace

EntityMountToBone* Entity::GetOrCreateMountToBone()
{
    // The record is created on the first value that needs one and belongs to the entity, whose
    // destructor deletes it.
    if (!MountToBone)
        MountToBone = new EntityMountToBone();
    return MountToBone;
}

const NameString& Entity::GetMountBone() const
{
    return MountToBone ? MountToBone->BoneName : gNoBone;
}

void Entity::SetMountBone(const NameString& bone)
{
    // Clearing the bone of an entity that has no record creates none. With a record the name
    // becomes empty, and Remount then only undoes an existing mount.
    if (MountToBone || !bone.IsEmpty())
        GetOrCreateMountToBone()->BoneName = bone;
    Remount();
}

const Matrix& Entity::GetMountLocation() const
{
    return MountToBone ? MountToBone->Location : gIdentity;
}

void Entity::SetMountLocation(const Matrix& location)
{
    // The identity is what an entity without a record already reports, so there is nothing to
    // store.
    if (!MountToBone && location == Matrix::ONE)
        return;
    EntityMountToBone* mount = GetOrCreateMountToBone();
    mount->Location = location;
    mount->RotationValid = mount->ScaleValid = false;
}

const Vector& Entity::GetMountPosition() const
{
    return MountToBone ? MountToBone->Location.v[3] : gZeroVector;
}

void Entity::SetMountPosition(const Vector& position)
{
    // Just the translation row is written, so the cached mount rotation and scale stay valid.
    if (MountToBone || !(position == Vector(0.0f, 0.0f, 0.0f, 1.0f)))
        GetOrCreateMountToBone()->Location.v[3].Set(position.x, position.y, position.z, 1.0f);
    Remount();
}

static void RefreshMountCaches(EntityMountToBone& mount)
{
    Vector translation, rotation, scale = mount.Scale;
    mount.Location.Decompose(translation, rotation, scale);
    // Fills only the values that are not valid, so a rotation or scale set by a caller survives
    // the decomposition of the other.
    if (!mount.RotationValid)
        mount.Rotation = rotation;
    if (!mount.ScaleValid)
        mount.Scale = scale;
    mount.RotationValid = mount.ScaleValid = true;
}

const Vector& Entity::GetMountRotation()
{
    if (!MountToBone)
        return gZeroVector;
    if (!MountToBone->RotationValid)
        RefreshMountCaches(*MountToBone);
    return MountToBone->Rotation;
}

void Entity::SetMountRotation(const Vector& rotation)
{
    if (MountToBone || !(rotation == gZeroVector))
    {
        EntityMountToBone* mount = GetOrCreateMountToBone();
        // The location is rebuilt from its three parts below, so the scale has to be read from the
        // old matrix first. SetMountScale needs the rotation in the same way.
        if (!mount->ScaleValid)
            RefreshMountCaches(*mount);
        mount->Rotation = rotation;
        mount->RotationValid = true;
        const Vector translation = mount->Location.v[3];
        mount->Location.LoadComplexTransformation(translation, mount->Rotation, mount->Scale);
    }
    Remount();
}

const Vector& Entity::GetMountScale()
{
    if (!MountToBone)
        return gUnitVector;
    if (!MountToBone->ScaleValid)
        RefreshMountCaches(*MountToBone);
    return MountToBone->Scale;
}

void Entity::SetMountScale(const Vector& scale)
{
    if (MountToBone || !(scale == gUnitVector))
    {
        EntityMountToBone* mount = GetOrCreateMountToBone();
        if (!mount->RotationValid)
            RefreshMountCaches(*mount);
        mount->Scale = scale;
        mount->ScaleValid = true;
        const Vector translation = mount->Location.v[3];
        mount->Location.LoadComplexTransformation(translation, mount->Rotation, mount->Scale);
    }
    Remount();
}

void Entity::Remount()
{
    if (!Parent || !Parent->IsMesh())
        return;
    // An existing mount is undone first, so a changed bone or location replaces it and the entity
    // is not mounted twice. Without a bone name the work ends after this step.
    if (StateFlags & ENTITYSTATE_MOUNTEDTOBONE)
        UnmountFromParent();
    if (MountToBone && !MountToBone->BoneName.IsEmpty())
        if (MeshEntity* mesh = dynamic_cast<MeshEntity*>(Parent))
            mesh->MountEntityByName(MountToBone->BoneName.GetText(), this, MountToBone->Location, 0);
}

void Entity::UnmountFromParent()
{
    if (MeshEntity* mesh = dynamic_cast<MeshEntity*>(Parent))
        mesh->UnmountEntity(this);
    // The state bit is cleared even if the parent turns out not to be a MeshEntity, so the entity
    // doesn't go on claiming a mount.
    StateFlags &= ~ENTITYSTATE_MOUNTEDTOBONE;
}

void Entity::SetMountedToBone(bool mounted)
{
    // Only records the state; it neither mounts nor unmounts. SetParent and Remount read the bit
    // to decide whether a mount has to be undone.
    if (mounted)
        StateFlags |= ENTITYSTATE_MOUNTEDTOBONE;
    else
        StateFlags &= ~ENTITYSTATE_MOUNTEDTOBONE;
}

// ---------------------------------------------------------------------------
// Audio

void Entity::ReleaseAudioStub()
{
    // The sound thread frees the stub once it has handled the release.
    if (AudioStub)
        AudioStub->Release();
    AudioStub = nullptr;
}

void Entity::UpdateAudioStubTransform()
{
    if (AudioStub)
        AudioStub->SetTransform(GlobalLocationMatrix);
}

EntityAudioStub* Entity::GetAudioStub()
{
    // Most methods here leave a missing stub missing. This one creates it, at the current world
    // matrix, and from then on OnGlobalTransformChanged keeps it in place.
    if (!AudioStub)
        AudioStub = new EntityAudioStub(GlobalLocationMatrix);
    return AudioStub;
}

uint32_t Entity::PlaySound(const char* name, const SoundParamWrapper* params)
{
    return GetAudioStub()->PlaySound(name, params, nullptr);
}

void Entity::StopSound(uint32_t id, float time)
{
    // Without a stub this entity has started no sound, so there is nothing to stop and none is
    // created. The owner word made from the stub goes along with the id; the pause, resume, loop
    // and volume calls below do the same.
    if (AudioStub)
        AudioStub->GetEngine().StopSound(id, SoundEngine::OwnerWord(AudioStub), time);
}

void Entity::ExitLoop(uint32_t id)
{
    if (AudioStub)
        AudioStub->GetEngine().ExitLoop(id, SoundEngine::OwnerWord(AudioStub));
}

void Entity::PauseSound(uint32_t id, int channel, float time)
{
    if (AudioStub)
        AudioStub->GetEngine().PauseSound(id, time, SoundEngine::OwnerWord(AudioStub), channel);
}

void Entity::ResumeSound(uint32_t id, int channel, float time)
{
    if (AudioStub)
        AudioStub->GetEngine().ResumeSound(id, time, SoundEngine::OwnerWord(AudioStub), channel);
}

void Entity::SetVolume(uint32_t curve, uint32_t id, float volume, float time)
{
    if (AudioStub)
        AudioStub->GetEngine().SetVolume(id, volume, time, curve, SoundEngine::OwnerWord(AudioStub));
}

void Entity::SetVelocityForDopplerEffect(const Vector& velocity)
{
    const float v[4] = {velocity.x, velocity.y, velocity.z, velocity.w};
    // This creates the stub if needed, so a velocity set before the first sound is not lost. The
    // altitude override below works the same way.
    GetAudioStub()->SetVelocity(v);
}

void Entity::SetSoundAltitudeOverride(float altitude) { GetAudioStub()->SetAltitudeOverride(altitude); }

// ---------------------------------------------------------------------------
// Entity sets

EntitySetHelper* Entity::GetOrCreateSetMembership()
{
    if (!SetMembership)
        SetMembership = new EntitySetHelper();
    return SetMembership;
}

void Entity::AddToSet(const char* setName, bool create)
{
    EntitySet* set = gEntityManager.FindEntitySet(setName);
    if (!set)
    {
        // A missing set is made only on request; otherwise the call has no effect.
        if (!create)
            return;
        // Sets are pruned before the new one is created, while it is still empty and unnamed, so
        // the pruning can't meet it.
        gEntityManager.PruneEntitySets();
        set = gEntityManager.CreateEntitySet();
        set->SetName(setName);
    }
    set->AddEntity(this);
}

void Entity::RemoveFromSet(const char* setName)
{
    // An unknown set name is ignored, and no set is created for it.
    if (EntitySet* set = gEntityManager.FindEntitySet(setName))
        set->RemoveEntity(this);
}

int Entity::GetSetsCount()
{
    // Even counting creates the membership helper, which is why this method is not const. An
    // entity in no set returns 0.
    return GetOrCreateSetMembership()->Sets.Size();
}

const char* Entity::GetSetName(int index)
{
    EntitySetHelper* helper = GetOrCreateSetMembership();
    // Valid indices run from 0 to GetSetsCount() - 1. An index outside that range, or an empty
    // slot, is reported and gives null.
    if (!BR_CHECK(index >= 0 && index < helper->Sets.Size()))
        return nullptr;
    EntitySet* set = helper->Sets[index];
    if (!BR_CHECK(set))
        return nullptr;
    return set->GetName();
}
