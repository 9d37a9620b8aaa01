// OstrakEnemyEntity: a hostile character of a scavenged location. Over the
// item entity it keeps patrol paths, resolved once the scene is ready
// against graph entities whose game-flag children are the patrol nodes, with
// one path chosen for its behaviour tree ("CurrentPatrolPath"); it hides
// while no dweller perceives it and shows as a ghost (its "~Ghost" particle
// child) while a dweller is near; an enemy tagged "SleepInBed" starts in a
// bed. OstrakEnemyEntityTemplate is entity type 773, a kind of item entity.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

class ParticleEntity;

enum : uint32_t
{
    OSTRAK_ENTITY_ENEMYENTITY = 773,
};

// How an enemy shows (OstrakEnemyEntity::SetGhostMode).
enum OstrakGhostMode : int32_t
{
    OSTRAK_GHOST_SHOWN = 0,
    OSTRAK_GHOST_GHOST = 1,
    OSTRAK_GHOST_HIDDEN = 2,
};

// One node of a patrol path: a flag child of the path's graph, the action
// the patrol performs there and the items that action targets.
struct PatrolPathNodeEntry
{
    NameString NodeName;
    // The resolved node (not stored).
    SafePointer<Entity> Node;
    NameString ActionName;
    DynArray<NameString> ItemTargetsNames;

    RTTI_DECLARE_RECORD(PatrolPathNodeEntry)
};

struct EnemyPatrolPath
{
    NameString PathName;
    // The graph entity of the scene whose children are the nodes.
    NameString PatrolGraphName;
    // Empty: every game-flag child of the graph, in child order.
    DynArray<PatrolPathNodeEntry> PatrolPathNodeNames;
    bool CanBeChoosedByRandom = true;
    // The resolved graph (not stored).
    SafePointer<Entity> Graph;
    // The patrol picks its next node at random instead of in order.
    bool ForceRandomNode = false;

    RTTI_DECLARE_RECORD(EnemyPatrolPath)
};

class OstrakEnemyEntityTemplate : public OstrakItemEntityTemplate
{
    RTTI_DECLARE_CLASS(OstrakEnemyEntityTemplate)
public:
    // The item template's defaults, then type 773.
    OstrakEnemyEntityTemplate();

    const char* GetClassName() const override { return "OstrakEnemyEntityTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "OstrakEnemyEntity"; }

    // Distance within which a dweller makes a hidden enemy show as a ghost;
    // negative: the main parameter GhostVisualizationRange.
    float GhostVisualizationRange = -1.0f;
};

class OstrakEnemyEntity : public OstrakItemEntity
{
    RTTI_DECLARE_CLASS(OstrakEnemyEntity)
public:
    // Group bit OSTRAK_GROUP_ENEMY, the tag "Enemy", placed at a spawn point.
    OstrakEnemyEntity();
    ~OstrakEnemyEntity() override;

    // The item entity's Init; joins the scene's enemies, takes its "~Ghost"
    // particle child (another kind of child of that name is deleted) and its
    // "~Base" body, starts hidden (or shown without the field of vision),
    // and a "SleepInBed" enemy lies down in the first free bed.
    void Init() override;
    // The item entity's update; then, once the time since the last sighting
    // has run out, a ghost while a dweller is within range, else hidden.
    void Update() override;
    // The game entity's hook; then the patrol paths are resolved and one is
    // chosen.
    void OnAfterSceneInit() override;
    // A dweller's sensor reports the enemy: shown for EnemyDisappearTime.
    void OnSeenByDweller() override;
    // False while hidden by the field of vision.
    bool IsVisibleToPlayer() const override;

    // The path of that name, or null.
    EnemyPatrolPath* FindPatrolPath(const NameString& name);
    // Applies a ghost mode (unchanged without force when already in it);
    // the field of vision off forces mode 0.
    void SetGhostMode(int32_t mode, bool force);
    int32_t GetGhostMode() const { return GhostMode; }
    float GetDisappearTimer() const { return DisappearTimer; }
    // The item entity's death, a share of the equipment lost and the shout
    // "DeathShout" at the enemy.
    void DieWithDeathShout(const NameString& cause, int32_t value);

    DynArray<EnemyPatrolPath> PatrolPaths;
    NameString DefaultPatrolPath;
    bool RandomDefaultPatrolPath = false;

private:
    // Resolves one path's graph and nodes; false without the graph.
    bool ResolvePatrolPath(EnemyPatrolPath& path);
    void ChoosePatrolPath();
    void LogPatrolPath(const EnemyPatrolPath& path) const;
    void LieDownInBed();

    int32_t GhostMode = OSTRAK_GHOST_SHOWN;
    int32_t GhostModeChanges = 0;  // numbers the log's lines
    float DisappearTimer = 0.0f;
    SafePointer<Entity> Base;
    SafePointer<ParticleEntity> GhostEffect;
};
