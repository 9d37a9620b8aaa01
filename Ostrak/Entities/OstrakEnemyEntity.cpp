/*
 * Runs an enemy from its setup in a scene to its death. SetGhostMode is the one method here that
 * changes GhostMode, and it drives the "~Ghost" and "~Base" children to match. A sighting sets
 * DisappearTimer; once that has run out, Update picks the mode from the distance to the dwellers
 * instead. Patrol paths are resolved before one is chosen, because the choice passes over paths
 * whose Graph was not found. Enemies share graphs through the OSTRAK_GROUP_TAKEN bit on the graph
 * entity, so a graph claimed by one is not chosen by another.
 */
#include "Ostrak/Entities/OstrakEnemyEntity.h"

#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakFlagEntity.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

RTTI_IMPLEMENT_RECORD(PatrolPathNodeEntry, "A node of an enemy's patrol path")

void PatrolPathNodeEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef PatrolPathNodeEntry C;
    // Node is not registered; ResolvePatrolPath fills it in at run time.
    m->AddNameStringProperty("NodeName", &C::NodeName, 0, nullptr, nullptr);
    m->AddNameStringProperty("ActionName", &C::ActionName, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemTargetsNames", &C::ItemTargetsNames, 0,
                                                                       nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(EnemyPatrolPath, "An enemy's patrol path over a graph of flags")

void EnemyPatrolPath::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EnemyPatrolPath C;
    m->AddNameStringProperty("PathName", &C::PathName, 0, nullptr, nullptr);
    m->AddNameStringProperty("PatrolGraphName", &C::PatrolGraphName, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<PatrolPathNodeEntry>>(
        "PatrolPathNodeNames", &C::PatrolPathNodeNames, 0x10000, nullptr, nullptr);
    // Counts in the random draw of ChoosePatrolPath; the branch for DefaultPatrolPath does not
    // look at it.
    m->AddBoolProperty("CanBeChoosedByRandom", &C::CanBeChoosedByRandom, 0, nullptr, nullptr);
    m->AddBoolProperty("ForceRandomNode", &C::ForceRandomNode, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_CLASS(OstrakEnemyEntityTemplate, OstrakItemEntityTemplate, nullptr)

void OstrakEnemyEntityTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Ghost visualization range", &OstrakEnemyEntityTemplate::GhostVisualizationRange, 0, nullptr,
                        nullptr);
}

// Made by its template, not by name.
RTTI_IMPLEMENT_BUILDER(OstrakEnemyEntity, OstrakItemEntity::BuildPropertyManager(), "OstrakItemEntity", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakEnemyEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakEnemyEntity>))
RTTIPropertyManager* OstrakEnemyEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void OstrakEnemyEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEnemyEntity C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<EnemyPatrolPath>>("PatrolPaths", &C::PatrolPaths,
                                                                                 0x10000, nullptr, nullptr);
    m->AddNameStringProperty("DefaultPatrolPath", &C::DefaultPatrolPath, 0, nullptr, nullptr);
    m->AddBoolProperty("RandomDefaultPatrolPath", &C::RandomDefaultPatrolPath, 0, nullptr, nullptr);
}

namespace
{
// The records, the template, its type, then the entity.
[[maybe_unused]] const bool EnemyTypeRegistered =
    (PatrolPathNodeEntry::BuildPropertyManager(), EnemyPatrolPath::BuildPropertyManager(),
     OstrakEnemyEntityTemplate::BuildPropertyManager(),
     TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_ENEMYENTITY, OSTRAK_ENTITY_ITEMENTITY,
                                              "OstrakEnemyEntityTemplate"),
     OstrakEnemyEntity::BuildPropertyManager(), true);

// Both the parameter and the run-time switch must be on. With either off, SetGhostMode turns the
// mode it applies into OSTRAK_GHOST_SHOWN and IsVisibleToPlayer answers true.
bool FieldOfVisionInUse()
{
    return gOstrakMainParams.DrawFieldOfVision && gOstrakFieldOfVision.IsEnabled();
}
}  // namespace

OstrakEnemyEntityTemplate::OstrakEnemyEntityTemplate() { Type = OSTRAK_ENTITY_ENEMYENTITY; }

Entity* OstrakEnemyEntityTemplate::CreateEntity() { return new OstrakEnemyEntity(); }

OstrakEnemyEntity::OstrakEnemyEntity()
{
    // SetGroup is given the old bits too, so the groups set by the base constructor are kept.
    SetGroup(GetGroup() | OSTRAK_GROUP_ENEMY);
    AddTag(NameString("Enemy"));
    UseSpawnPoints = true;
}

OstrakEnemyEntity::~OstrakEnemyEntity() = default;

// With duplicate names the first path wins. The result points into PatrolPaths, so do not hold it
// across changes to that array.
EnemyPatrolPath* OstrakEnemyEntity::FindPatrolPath(const NameString& name)
{
    for (EnemyPatrolPath& path : PatrolPaths)
        if (path.PathName == name)
            return &path;
    return nullptr;
}

void OstrakEnemyEntity::SetGhostMode(int32_t mode, bool force)
{
    // This compares the mode asked for, not the one that results. With the field of vision off and
    // GhostMode 0, a request for 2 passes the test, is turned back into 0, logs nothing and shows
    // the base again.
    if (mode == GhostMode && !force)
        return;
    const int32_t previous = GhostMode;
    GhostMode = FieldOfVisionInUse() ? mode : OSTRAK_GHOST_SHOWN;
    // The counter is raised inside the argument list, so it counts real changes and not forced
    // repeats.
    if (GhostMode != previous)
        GameConsole::Print(0, 4, "Enemy %s ghost mode %d (change %d)", GetName().GetTextSafe(),
                           static_cast<int>(GhostMode), ++GhostModeChanges);
    // Either pointer may be null, as when the enemy has no such child; that half is then skipped.
    ParticleEntity* ghost = GhostEffect.Get();
    Entity* base = Base.Get();
    if (ghost)
    {
        if (GhostMode == OSTRAK_GHOST_GHOST)
            ghost->StartSpawning();
        else
            ghost->StopSpawning();
    }
    if (base)
    {
        // The base is hidden in ghost mode as well as in hidden mode, leaving the particles alone
        // to mark the enemy.
        if (GhostMode == OSTRAK_GHOST_SHOWN)
            base->Show(true);
        else
            base->Hide(true);
    }
}

void OstrakEnemyEntity::Init()
{
    OstrakItemEntity::Init();
    if (gOstrakScene)
        gOstrakScene->AddEnemy(this);
    if (Entity* ghost = GetChildByName("~Ghost"))
    {
        // Either the registered type or the C++ class is enough to accept the child. One that
        // fails both is deleted and GhostEffect stays null.
        if (TemplateRegister::GetInstance().IsA(ghost->GetTypeId(), ENTITY_PARTICLE) ||
            dynamic_cast<ParticleEntity*>(ghost))
        {
            ghost->RaiseFlags(ENTITYFLAG_POSTFSE, true);
            GhostEffect = static_cast<ParticleEntity*>(ghost);
            GhostEffect->StopSpawning();
        }
        else
            ghost->DeleteMe();
    }
    Base = GetChildByName("~Base");
    // Must come after both children are looked up, since SetGhostMode reaches them through
    // GhostEffect and Base.
    SetGhostMode(OSTRAK_GHOST_HIDDEN, true);
    if (HasTag("SleepInBed"))
        LieDownInBed();
}

// A bed is free when its "UseItem" action exists and is not running. With no free bed the enemy
// stays where it is.
void OstrakEnemyEntity::LieDownInBed()
{
    DynArray<OstrakItemEntity*> beds;
    OstrakScene::GetBeds(beds);
    for (OstrakItemEntity* bed : beds)
    {
        QVOstrakItemAction* action = bed->GetActionWithTag("UseItem");
        if (!action || action->GetIsRunning())
            continue;
        SetGlobalPosition(bed->GetGlobalPosition());
        ActionStartRequest start;
        start.Action = action;
        start.ThroughMovement = 1;
        // The event carries a pointer to a local record, which is gone once this method returns.
        Host.SendEvent(OSTRAK_EVENT_START_ACTION, &start, true);
        return;
    }
}

void OstrakEnemyEntity::Update()
{
    OstrakItemEntity::Update();
    if (IsDead())
        return;
    DisappearTimer -= static_cast<float>(Game::LOGIC_STEP);
    if (DisappearTimer >= 0.0f)
        return;
    // Back at 0, the timer turns negative again on the next update, so the range check below runs
    // on each update until a new sighting sets the timer.
    DisappearTimer = 0.0f;
    if (!gOstrakScene)
        return;
    const OstrakEnemyEntityTemplate* t = dynamic_cast<const OstrakEnemyEntityTemplate*>(GetTemplate());
    // A template range of 0 counts as set, and then no dweller is near enough. A negative one, or
    // a template of another class, falls back to the main parameter.
    const float range = t && t->GhostVisualizationRange >= 0.0f ? t->GhostVisualizationRange
                                                                : gOstrakMainParams.GhostVisualizationRange;
    const Vector& here = GetGlobalPosition();
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        const OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        Vector offset = dweller->GetGlobalPosition() - here;
        // Compares squares to spare a square root, and the limit itself is outside: with range 5,
        // a dweller at offset (3, 4, 0) gives 25 > 25, false, while (3, 3, 0) gives 25 > 18 and
        // the ghost appears.
        if (range * range > offset.Length2())
        {
            SetGhostMode(OSTRAK_GHOST_GHOST, false);
            return;
        }
    }
    // Reached when no dweller is in range, also when the scene has none.
    SetGhostMode(OSTRAK_GHOST_HIDDEN, false);
}

void OstrakEnemyEntity::OnSeenByDweller()
{
    OstrakItemEntity::OnSeenByDweller();
    // Each sighting restarts the full time instead of adding to it. While it runs, Update returns
    // before its range check, so the enemy stays shown.
    DisappearTimer = gOstrakMainParams.EnemyDisappearTime;
    SetGhostMode(OSTRAK_GHOST_SHOWN, false);
}

bool OstrakEnemyEntity::IsVisibleToPlayer() const
{
    // A ghost counts as visible; only the hidden mode can make this false.
    return !(GhostMode == OSTRAK_GHOST_HIDDEN && FieldOfVisionInUse());
}

bool OstrakEnemyEntity::ResolvePatrolPath(EnemyPatrolPath& path)
{
    Entity* graph =
        path.PatrolGraphName.IsEmpty() ? nullptr : gEntityManager.FindEntityByName(path.PatrolGraphName.GetTextSafe());
    if (!graph)
    {
        GameConsole::PrintError(0, "Unable to find enemy graph %s for enemy %s in path %s", path.PatrolGraphName.GetTextSafe(),
                                GetName().GetTextSafe(), path.PathName.GetTextSafe());
        // Graph is left unset here, which is how ChoosePatrolPath knows to pass over the path.
        return false;
    }
    // The list filled here stays filled, so another call for the same path would look its nodes up
    // by name instead. A graph with the children flag A, a lamp and flag B gives two entries, A
    // and B, without action or item targets.
    if (path.PatrolPathNodeNames.IsEmpty())
    {
        for (int i = 0; i < graph->GetChildrenCount(); ++i)
        {
            Entity* child = graph->GetChild(i);
            if (!child || !TemplateRegister::GetInstance().IsA(child->GetTypeId(), OSTRAK_ENTITY_FLAG))
                continue;
            PatrolPathNodeEntry entry;
            entry.NodeName = child->GetName();
            entry.Node = child;
            path.PatrolPathNodeNames.Add(entry);
        }
    }
    else
        for (PatrolPathNodeEntry& entry : path.PatrolPathNodeNames)
        {
            // A node that is not found is logged, but its entry stays with a null Node and the
            // path still counts as resolved, so code that walks the path must expect null nodes.
            entry.Node = graph->GetChildByName(entry.NodeName.GetTextSafe());
            if (!entry.Node.Get())
                GameConsole::PrintError(0, "Unable to find node %s in enemy graph %s for enemy %s in path %s",
                                        entry.NodeName.GetTextSafe(), path.PatrolGraphName.GetTextSafe(), GetName().GetTextSafe(),
                                        path.PathName.GetTextSafe());
        }
    path.Graph = graph;
    return true;
}

void OstrakEnemyEntity::OnAfterSceneInit()
{
    OstrakItemEntity::OnAfterSceneInit();
    // The result can be ignored, because a failed path shows itself by its null Graph.
    for (EnemyPatrolPath& path : PatrolPaths)
        ResolvePatrolPath(path);
    if (!PatrolPaths.IsEmpty())
        ChoosePatrolPath();
}

void OstrakEnemyEntity::ChoosePatrolPath()
{
    const NameString current("CurrentPatrolPath");
    if (!RandomDefaultPatrolPath)
    {
        AIPatrolPathName* value = Blackboard.GetPatrolPath(current);
        const EnemyPatrolPath* path = FindPatrolPath(DefaultPatrolPath);
        Entity* graph = path ? path->Graph.Get() : nullptr;
        // All conditions are checked before the graph is marked, so an enemy that cannot take the
        // path leaves the graph free for others. No other path is tried in its place.
        if (!value || !graph || (graph->GetGroup() & OSTRAK_GROUP_TAKEN))
            return;
        graph->SetGroup(graph->GetGroup() | OSTRAK_GROUP_TAKEN);
        value->Name = DefaultPatrolPath;
        LogPatrolPath(*path);
        return;
    }
    // Holds indices into PatrolPaths. With three paths and the graph of the second taken, it is
    // {0, 2}; a rand() of 7 gives 7 % 2 = 1 and so path 2.
    DynArray<int> candidates;
    for (int i = 0; i < PatrolPaths.Size(); ++i)
    {
        const Entity* graph = PatrolPaths[i].Graph.Get();
        if (PatrolPaths[i].CanBeChoosedByRandom && graph && !(graph->GetGroup() & OSTRAK_GROUP_TAKEN))
            candidates.Add(i);
    }
    // Also keeps the modulo below from dividing by zero.
    if (candidates.IsEmpty())
        return;
    EnemyPatrolPath& chosen = PatrolPaths[candidates[std::rand() % candidates.Size()]];
    if (AIPatrolPathName* value = Blackboard.GetPatrolPath(current))
        value->Name = chosen.PathName;
    // Not null, since the loop above admits only paths with a graph.
    Entity* graph = chosen.Graph.Get();
    graph->SetGroup(graph->GetGroup() | OSTRAK_GROUP_TAKEN);
    LogPatrolPath(chosen);
}

void OstrakEnemyEntity::LogPatrolPath(const EnemyPatrolPath& path) const
{
    GameConsole::Print(0, 4, "Enemy %s patrols %s over %s (%d nodes)", GetName().GetTextSafe(),
                       path.PathName.GetTextSafe(), path.PatrolGraphName.GetTextSafe(),
                       path.PatrolPathNodeNames.Size());
}

void OstrakEnemyEntity::DieWithDeathShout(const NameString& cause, int32_t value)
{
    OstrakItemEntity::Die(cause, value, 0, 0.0f);
    // Counts down so that, if a removal drops an element, only indices already handled shift.
    for (int i = EquipmentContainer.GetElementCount() - 1; i >= 0; --i)
    {
        const OstrakInventoryElement& element = EquipmentContainer.GetElement(i);
        const OstrakItemElementConfig* definition = element.GetDefinition();
        // An element without a definition keeps its whole count.
        const float preserve = definition ? definition->PreserveCountFractureAfterEnemyDeath : 1.0f;
        // The cast drops the fraction in favour of what is kept: with preserve 0.25 and a count of
        // 5, 0.75 * 5 = 3.75 becomes 3 lost and 2 kept.
        const int lost = static_cast<int>((1.0f - preserve) * static_cast<float>(element.GetCount()));
        EquipmentContainer.RemoveItemsAt(i, lost, false);
    }
    if (gOstrakScene)
        gOstrakScene->StartSound(GetGlobalPosition(), this, NameString("DeathShout"), NameString());
}
