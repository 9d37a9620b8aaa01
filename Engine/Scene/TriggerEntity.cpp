/*
 * Tests entities against a box or unit-sphere volume and keeps the address-sorted list of those
 * inside. A move or an activation leads to CheckInside, which only marks candidates through
 * EntityTriggerSupport; the list itself changes through OnEnter and OnExit. In a tree of triggers
 * a sub-trigger keeps its own list and forwards to the top trigger, whose counters decide when
 * Notify reaches the gameplay delegate or the Lua script. Callbacks can change lists, so Exit
 * looks its entry up again, and ExitAll and ClearAllTriggers hold safe pointers.
 */
#include "Engine/Scene/TriggerEntity.h"

#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Scene/TriggerTemplate.h"

namespace
{
// Goes through IsA, so types registered below ENTITY_TRIGGER count too. The static_casts to
// TriggerTemplate and TriggerEntity rely on this test.
bool IsTriggerType(uint32_t type) { return TemplateRegister::GetInstance().IsA(type, ENTITY_TRIGGER); }

// Compares the squared length, which needs no square root; the surface counts as inside. (0.5,
// 0.5, 0.5) gives 0.75 and passes, (1, 1, 0) gives 2 and fails.
bool InsideUnitSphere(const Vector& p) { return p.Dot3(p) <= 1.0f; }

Vector ToLocal(const Vector& p, const Matrix& inverse)
{
    Vector r = p;
    r.Transform3D(inverse);
    return r;
}
}  // namespace

RTTIPropertyManager* TriggerEntity::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(TriggerEntity, Entity::BuildPropertyManager(), "Entity", "Invisible volume that reports entities",
                       (manager->CreateFunction = &RTTIRegistration::Create<TriggerEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<TriggerEntity>))

void TriggerEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef TriggerEntity C;
    m->AddBoolProperty("Active", &C::Active, 0, nullptr, "Inactive triggers test nothing and report nothing");
    m->AddMemberProperty<RTTIPropertyString>("CustomUserData", &C::CustomUserData, 0, nullptr,
                                             "Free text for scripts and game code");
}

TriggerEntity::TriggerEntity() { Flags |= ENTITYFLAG_POSTFSE; }

TriggerEntity::~TriggerEntity()
{
    // Destroy has run ExitAll; entries left come from the property path and
    // only name entities that are alive (they drop them when they go).
    for (const InsideEntry& entry : EntitiesInside)
        if (EntityTriggerHelper* helper = entry.Ent->GetTriggerHelper())
            helper->RemoveTrigger(this);
    EntitiesInside.Reset();
    RTTIOwnedText::Free(CustomUserData);
}

void TriggerEntity::OnAfterDeserialize(uint32_t flags)
{
    Entity::OnAfterDeserialize(flags);
    // Raised after the base call, so nothing that call does to Flags can leave the bit clear.
    Flags |= ENTITYFLAG_POSTFSE;
}

void TriggerEntity::Destroy()
{
    // The exits go out before Entity::Destroy runs, and child triggers exit first, which brings
    // the top trigger's counters down step by step.
    ExitAll();
    // Entries kept while inactive: the entities forget this trigger.
    for (const InsideEntry& entry : EntitiesInside)
        if (EntityTriggerHelper* helper = entry.Ent->GetTriggerHelper())
            helper->RemoveTrigger(this);
    EntitiesInside.Reset();
    Entity::Destroy();
}

TriggerTemplate* TriggerEntity::GetTriggerTemplate() const
{
    if (!Template || !IsTriggerType(Template->Type))
        return nullptr;
    return static_cast<TriggerTemplate*>(Template);
}

void TriggerEntity::SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags)
{
    Entity::SetTemplate(entityTemplate, creationFlags);
    if (const TriggerTemplate* t = GetTriggerTemplate())
    {
        // Starts from the box the base call leaves in LocalBoundingBox. A side from -1 to 1 with a
        // Scale of 3 becomes -3 to 3.
        BoundingBox4 box = LocalBoundingBox;
        for (int i = 0; i < 3; ++i)
        {
            box.Min[i] *= t->Scale[i];
            box.Max[i] *= t->Scale[i];
        }
        SetLocalBoundingBox(box);
    }
}

void TriggerEntity::DebugDraw(uint32_t renderFlags)
{
    Entity::DebugDraw(renderFlags);
    if (TriggerTemplate* t = GetTriggerTemplate())
        t->RenderShapeInTemplateColour(GlobalLocationMatrix, renderFlags);
}

void TriggerEntity::OnGlobalTransformChanged()
{
    Entity::OnGlobalTransformChanged();
    CheckInside();
}

// ---------------------------------------------------------------------------
// Volume tests

bool TriggerEntity::IsInside(Entity* entity)
{
    const TriggerTemplate* t = GetTriggerTemplate();
    if (!entity || !t)
        return false;
    const Matrix& inverse = GetInversedGlobalLocationMatrix();
    const BoundingBox4& box = LocalBoundingBox;
    const bool sphere = t->Shape == TRIGGERSHAPE_SPHERE;
    // Shape and Mode are plain integers, so values beyond the enums are possible; they are
    // reported and count as outside.
    if (t->Shape > TRIGGERSHAPE_SPHERE || t->Mode > TRIGGERMODE_POSITIONWITHRADIUS)
    {
        BR_ASSERT(false);
        return false;
    }
    switch (t->Mode)
    {
    case TRIGGERMODE_POSITIONINSIDE:
    {
        const Vector p = ToLocal(entity->GetGlobalPosition(), inverse);
        return sphere ? InsideUnitSphere(p) : box.Inside3D(p);
    }
    case TRIGGERMODE_WHOLEENTITYINSIDE:
    {
        Matrix toLocal;
        toLocal.Mul(inverse, entity->GetGlobalLocationMatrix());
        if (!sphere)
        {
            // The volume's box is axis-aligned in this space, so comparing against the box
            // enclosing the transformed entity is enough.
            BoundingBox4 placed;
            placed.Transform3D(entity->GetLocalBoundingBox(), toLocal);
            return box.Inside3D(placed);
        }
        // A sphere is convex: once all eight corners are inside it, the whole box is. One corner
        // outside settles the opposite.
        for (uint32_t i = 0; i < 8; ++i)
        {
            Vector corner;
            entity->GetLocalBoundingBox().GetVertex(corner, i);
            corner.Transform3D(toLocal);
            if (!InsideUnitSphere(corner))
                return false;
        }
        return true;
    }
    case TRIGGERMODE_JUSTTOUCH:
    {
        Matrix toLocal;
        toLocal.Mul(inverse, entity->GetGlobalLocationMatrix());
        if (!sphere)
            return entity->GetLocalBoundingBox().CollidesWithOrientedBox(toLocal, box);
        // The sphere's centre is the local origin, so the box touches the sphere when its point
        // nearest the origin is inside. A box reaching from x = 0.5 to 3 across the x axis has
        // (0.5, 0, 0) as that point, and 0.25 passes.
        Vector nearest;
        entity->GetLocalBoundingBox().GetNearestPoint(Vector(0.0f, 0.0f, 0.0f, 1.0f), toLocal, nearest);
        return InsideUnitSphere(nearest);
    }
    // Only TRIGGERMODE_POSITIONWITHRADIUS arrives here, as larger values were refused above. An
    // entity without a helper has radius 0 and is tested as a bare point.
    default:
    {
        const EntityTriggerHelper* helper = entity->GetTriggerHelper();
        const float r = helper ? helper->RadiusForTrigger : 0.0f;
        const Vector& p = entity->GetGlobalPosition();
        if (!sphere)
        {
            Vector nearest;
            box.GetNearestPoint(p, GlobalLocationMatrix, nearest);
            return p.Distance2(nearest) <= r * r;
        }
        Vector d = p - GetGlobalPosition();
        const float d2 = d.Dot3(d);
        // Besides accepting an entity whose radius reaches the centre, this keeps a zero length
        // out of the division below.
        if (d2 <= r * r)
            return true;
        const float length = std::sqrt(d2);
        // Pulls the position towards the centre by the radius while still in world units, then
        // tests what is left in local space. With length 5 and radius 2 the factor is 0.6 and 3
        // units remain; a uniform world scale of 4 turns them into 0.75, which is inside.
        d = d * ((length - r) / length);
        d.TransformDirection3D(inverse);
        return InsideUnitSphere(d);
    }
    }
}

bool TriggerEntity::IsPositionInside(const Vector& point)
{
    const TriggerTemplate* t = GetTriggerTemplate();
    if (!t)
        return false;
    const Vector p = ToLocal(point, GetInversedGlobalLocationMatrix());
    return t->Shape == TRIGGERSHAPE_SPHERE ? InsideUnitSphere(p) : LocalBoundingBox.Inside3D(p);
}

// Without a trigger template this falls through to the box, whereas IsInside and IsPositionInside
// answer false.
bool TriggerEntity::GetClosestPoint(const Vector& point, Vector& out)
{
    const TriggerTemplate* t = GetTriggerTemplate();
    if (t && t->Shape == TRIGGERSHAPE_SPHERE)
    {
        const Vector q = ToLocal(point, GetInversedGlobalLocationMatrix());
        const float s = q.Dot3(q);
        // The slack accepts points that rounding leaves just off the surface. Past this test s is
        // above 1, so the square root below cannot be zero.
        if (s <= 1.001f)
        {
            out = point;
            return true;
        }
        // Scales the local point back to length 1 along its line from the centre: for s = 4 the
        // factor is 0.5. The global matrix then returns it to world space.
        Vector onSurface = q * (1.0f / std::sqrt(s));
        onSurface.w = 1.0f;
        onSurface.Transform3D(GlobalLocationMatrix);
        out = onSurface;
        return false;
    }
    LocalBoundingBox.GetNearestPoint(point, GlobalLocationMatrix, out);
    return std::fabs(point.x - out.x) <= 0.01f && std::fabs(point.y - out.y) <= 0.01f &&
           std::fabs(point.z - out.z) <= 0.01f;
}

// ---------------------------------------------------------------------------
// The list

int TriggerEntity::UpperBound(const Entity* entity) const
{
    int low = 0, high = EntitiesInside.Size();
    while (low < high)
    {
        const int mid = (low + high) / 2;
        if (EntitiesInside[mid].Ent <= entity)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int TriggerEntity::FindInside(const Entity* entity) const
{
    const int index = UpperBound(entity) - 1;
    return (index >= 0 && EntitiesInside[index].Ent == entity) ? index : -1;
}

TriggerEntity* TriggerEntity::GetTopTrigger()
{
    TriggerEntity* top = this;
    for (Entity* parent = Parent; parent && IsTriggerType(parent->GetTypeId()); parent = parent->GetParent())
        top = static_cast<TriggerEntity*>(parent);
    return top;
}

Entity* TriggerEntity::GetEntityInside(int index) const
{
    if (!BR_CHECK(index >= 0 && index < EntitiesInside.Size()))
        return nullptr;
    return EntitiesInside[index].Ent;
}

// A gameplay delegate replaces the script: when one is set, Lua is not called. Any method name
// other than "OnEnter" and "OnExit" is delivered as a clear, and a null entity means a call
// without arguments.
void TriggerEntity::Notify(const char* method, Entity* entity)
{
    if (EntityGameplayDelegate* gameplay = GameplayDelegate.Get())
    {
        if (std::strcmp(method, "OnEnter") == 0)
            gameplay->OnTriggerEntered(entity);
        else if (std::strcmp(method, "OnExit") == 0)
            gameplay->OnTriggerExited(entity);
        else
            gameplay->OnTriggerCleared();
        return;
    }
    if (!gLua.IsOpen())
        return;
    int argCount = 0;
    if (entity)
    {
        gLua.PushEntity(entity);
        argCount = 1;
    }
    gLua.CallEntityMethod(this, method, argCount, 0);
}

// A sub-trigger lists the entity with counter 1 and passes the enter straight to the top trigger,
// skipping triggers in between. The top trigger notifies for a new entry only: entering
// sub-triggers A and then B raises its counter from 1 to 2 with a single "OnEnter".
void TriggerEntity::OnEnter(Entity* entity)
{
    TriggerEntity* top = GetTopTrigger();
    if (top != this)
    {
        const int index = UpperBound(entity);
        BR_ASSERT((index == 0 || EntitiesInside[index - 1].Ent != entity) &&
                  "index==0 || cmp(EntitiesInside[index-1])>0");
        EntitiesInside.Insert(index, InsideEntry{entity, 1});
        top->OnEnter(entity);
        return;
    }
    const int index = UpperBound(entity);
    if (index > 0 && EntitiesInside[index - 1].Ent == entity)
    {
        ++EntitiesInside[index - 1].Counter;
        return;
    }
    // Inserted before the notification, so the callback already finds the entity in the list.
    EntitiesInside.Insert(index, InsideEntry{entity, 1});
    Notify("OnEnter", entity);
}

// Mirrors OnEnter, with notify handed on to the top trigger. An entity held by two sub-triggers
// has counter 2 there: the first exit lowers it to 1 and returns, the second removes the entry and
// may notify.
void TriggerEntity::Exit(Entity* entity, bool notify)
{
    const int index = FindInside(entity);
    if (!BR_CHECK(index >= 0 && "index>=0"))
        return;
    TriggerEntity* top = GetTopTrigger();
    if (top != this)
    {
        // The top trigger goes first, so its callback runs while this sub-trigger still lists the
        // entity.
        top->Exit(entity, notify);
        // The top trigger's script may have changed this list meanwhile.
        const int again = FindInside(entity);
        if (again < 0)
            return;
        BR_ASSERT(EntitiesInside[again].Counter == 1 && "EntitiesInside[index].counter==1");
        EntitiesInside.Remove(again);
        return;
    }
    // The comparison sees the value before the decrement, so 2 becomes 1 and stays, while 1 goes
    // on to removal.
    if (EntitiesInside[index].Counter-- > 1)
        return;
    EntitiesInside.Remove(index);
    if (notify)
        Notify("OnExit", entity);
}

void TriggerEntity::OnExit(Entity* entity) { Exit(entity, true); }

void TriggerEntity::RemoveSilently(Entity* entity) { Exit(entity, false); }

void TriggerEntity::ExitAll()
{
    // OnExit can run callbacks, so the loop below checks this pointer before each step and stops
    // once it reads null.
    SafePointer<TriggerEntity> self(this);
    for (int i = 0; i < Children.Size(); ++i)
        if (IsTriggerType(Children[i]->GetTypeId()))
            static_cast<TriggerEntity*>(Children[i])->ExitAll();
    for (int i = EntitiesInside.Size() - 1; i >= 0 && self.Get(); --i)
    {
        // A callback may have shortened the list by more than one entry; indices past the new end
        // are skipped until one is valid again.
        if (i >= EntitiesInside.Size())
            continue;
        Entity* entity = EntitiesInside[i].Ent;
        if (EntityTriggerHelper* helper = entity->GetTriggerHelper())
            helper->RemoveTrigger(this);
        OnExit(entity);
    }
}

// No exits are sent, but each trigger reached sends its own "OnCleared", even when its list was
// already empty. The helpers are told first, while the entries still name their entities.
void TriggerEntity::ClearInsideList()
{
    for (int i = 0; i < Children.Size(); ++i)
        if (IsTriggerType(Children[i]->GetTypeId()))
            static_cast<TriggerEntity*>(Children[i])->ClearInsideList();
    for (int i = EntitiesInside.Size() - 1; i >= 0; --i)
        if (EntityTriggerHelper* helper = EntitiesInside[i].Ent->GetTriggerHelper())
            helper->RemoveTrigger(this);
    EntitiesInside.Clear();
    Notify("OnCleared", nullptr);
}

void TriggerEntity::Activate(bool on)
{
    if (Active == on)
        return;
    // Has to be set before the calls below, because CheckInside returns at once while Active is
    // false.
    Active = on;
    if (on)
        OnGlobalTransformChanged();
    else
        ExitAll();
}

void TriggerEntity::CheckInside()
{
    if (!Active)
        return;
    // Entities already listed are marked first, because one that has left may no longer be in the
    // grid cells visited below.
    for (const InsideEntry& entry : EntitiesInside)
        EntityTriggerSupport::MarkForTriggerCheck(entry.Ent);
    BoundingBox4 box;
    box.Transform3D(LocalBoundingBox, GlobalLocationMatrix);
    const TriggerTemplate* t = GetTriggerTemplate();
    // In this mode an entity can count while its position is outside the volume, so the search box
    // is widened.
    if (t && t->Mode == TRIGGERMODE_POSITIONWITHRADIUS)
        box.Grow(PositionMaxRange);
    SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    if (grid.GetCellXCount() == 0 || grid.GetCellZCount() == 0)
        return;
    const GridCellRange range = grid.ComputeRange(box);
    // One bit per entity id, since an entity can appear in several cells and needs marking only
    // once. Id 70 is bit 6 of word 2.
    uint32_t visited[EntityManager::MAX_ENTITIES / 32] = {};
    for (int32_t cx = range.X0; cx < range.X1; ++cx)
        for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
        {
            const SimpleSubdivisionGridCell* cell = grid.GetCell(uint32_t(cx), uint32_t(cz));
            if (!cell)
                continue;
            for (int i = 0; i < cell->Entries.Size(); ++i)
            {
                const SimpleSubdivisionGridEntry& entry = cell->Entries[i];
                const uint32_t id = entry.ReusableId & (EntityManager::MAX_ENTITIES - 1);
                if (visited[id >> 5] & (1u << (id & 31)))
                    continue;
                visited[id >> 5] |= 1u << (id & 31);
                if (entry.Ent->GetTriggerHelper())
                    EntityTriggerSupport::MarkForTriggerCheck(entry.Ent);
            }
        }
}

// Widens only the search in CheckInside; IsInside uses the entity's own RadiusForTrigger. An
// entity whose radius exceeds this range can therefore be missed by the grid search.
void TriggerEntity::SetPositionMaxRange(float range)
{
    // A negative range is reported and kept as it is.
    BR_ASSERT(range >= 0.0f && "posRange >= 0.0f");
    PositionMaxRange = range;
}

void TriggerEntity::ClearAllTriggers()
{
    // Collected before clearing, because "OnCleared" callbacks may create or destroy entities
    // during the walk. The safe pointers let triggers that are gone be skipped.
    DynArray<SafePointer<Entity>> triggers;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (IsTriggerType(e->GetTypeId()))
            triggers.Add(SafePointer<Entity>(e));
    for (const SafePointer<Entity>& t : triggers)
        if (Entity* e = t.Get())
            static_cast<TriggerEntity*>(e)->ClearInsideList();
}

void TriggerEntity::RecheckAllTriggers()
{
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (IsTriggerType(e->GetTypeId()))
            static_cast<TriggerEntity*>(e)->CheckInside();
}

// A null entity or one without a helper is ignored silently; a negative radius is reported and the
// old value stays.
void Entity_SetRadiusForTrigger(Entity* entity, float radius)
{
    EntityTriggerHelper* helper = entity ? entity->GetTriggerHelper() : nullptr;
    if (!helper || !BR_CHECK(radius >= 0.0f && "f >= 0.f"))
        return;
    helper->RadiusForTrigger = radius;
}

float Entity_GetRadiusForTrigger(const Entity* entity)
{
    const EntityTriggerHelper* helper = entity ? entity->GetTriggerHelper() : nullptr;
    return helper ? helper->RadiusForTrigger : 0.0f;
}
