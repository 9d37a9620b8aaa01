// The patrol tasks: their logic and property tables.
#include "Ostrak/Tasks/OstrakBTTaskPatrol.h"

#include <cstdlib>
#include <limits>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEnemyEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// The three tasks pass their work on through the blackboard:
// BTTaskOstrakEntityEnemyChangePatrolPath writes the name in CurrentPatrolPath, this one turns it
// into a node in NextPatrolNode, and BTTaskOstrakEntityEnemyExecutePatrolNode acts on that node.
// The last one fails its check as long as no living node is recorded there.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnemyChoosePatrolNode, BehaviourNode,
                      "Sets the next node of the active patrol path as the patrol node (NextPatrolNode) and the "
                      "position (GoToDestination), the nearest node when the path starts. Fails without a path "
                      "or nodes.",
                      0)

void BTTaskOstrakEntityEnemyChoosePatrolNode::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityEnemyChoosePatrolNode C;
    m->AddBoolProperty("RandomNode", &C::RandomNode, BINDABLE, nullptr, "choose the next node at random");
    m->AddBoolProperty("AvoidPreviousNode", &C::AvoidPreviousNode, 0, nullptr,
                       "leave the node drawn last out of the random choice where possible");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("GoToTags", &C::GoToTags, 0, nullptr,
                                                                        "tags set on the resulting position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnemyChangePatrolPath, BehaviourNode,
                      "Changes the enemy's active patrol path.", 0)

void BTTaskOstrakEntityEnemyChangePatrolPath::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityEnemyChangePatrolPath C;
    m->AddNameStringProperty("PathName", &C::PathName, BINDABLE, nullptr, "the new patrol path");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnemyExecutePatrolNode, BehaviourNode,
                      "Succeeds when the current patrol node's action is ActionName. Reads the patrol node; "
                      "writes the position and the target when asked to.",
                      0)

void BTTaskOstrakEntityEnemyExecutePatrolNode::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityEnemyExecutePatrolNode C;
    m->AddNameStringProperty("ActionName", &C::ActionName, 0, nullptr, "the patrol action");
    m->AddBoolProperty("SaveItemTargetAsPosition", &C::SaveItemTargetAsPosition, 0, nullptr,
                       "save a random one of the node's target items found as the position");
    m->AddBoolProperty("SaveItemTargetAsTarget", &C::SaveItemTargetAsTarget, 0, nullptr,
                       "save a random one of the node's target items found as the target");
    m->AddNameStringProperty("TargetItemActionTag", &C::TargetItemActionTag, 0, nullptr,
                             "with a saved position: the item's action with this tag is performed there");
}

namespace
{
// The name is built at the first call and kept for the rest of the program, so the returned
// reference stays valid; the three functions below work the same way.
const NameString& CurrentPathName()
{
    static const NameString name("CurrentPatrolPath");
    return name;
}
const NameString& PreviousPathName()
{
    static const NameString name("PreviousPatrolPath");
    return name;
}
const NameString& NextNodeName()
{
    static const NameString name("NextPatrolNode");
    return name;
}
const NameString& LastNodeIndexName()
{
    static const NameString name("LastPatrolNodeIndex");
    return name;
}

// The enemy running the tree, or null when the owner is no enemy.
OstrakEnemyEntity* GetEnemy(BehaviourTreeContext* context)
{
    OstrakGameEntity* me = GetCharacter(context);
    // The type test must pass before the static_cast, which checks nothing itself at run time.
    if (!me || !TemplateRegister::GetInstance().IsA(me->GetTypeId(), OSTRAK_ENTITY_ENEMYENTITY))
        return nullptr;
    return static_cast<OstrakEnemyEntity*>(me);
}

// The enemy's current patrol path when it has nodes, else null.
EnemyPatrolPath* CurrentPath(OstrakEnemyEntity* enemy)
{
    if (!enemy)
        return nullptr;
    const AIPatrolPathName* current = enemy->GetBlackboard().GetPatrolPath(CurrentPathName());
    if (!current)
        return nullptr;
    EnemyPatrolPath* path = enemy->FindPatrolPath(current->Name);
    // No path and a path without nodes look the same to callers. The count above zero is what
    // keeps the modulo by n in OnStart and RandomNodeIndex from dividing by zero.
    return path && path->PatrolPathNodeNames.Size() > 0 ? path : nullptr;
}

// The node nearest to the position in x and z, the first of equal distance;
// -1 when a node is missing.
int NearestNode(const EnemyPatrolPath& path, const Vector& from)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < path.PatrolPathNodeNames.Size(); ++i)
    {
        const Entity* node = path.PatrolPathNodeNames[i].Node.Get();
        // One missing node gives up the whole search, even if another node was already measured,
        // and OnStart then fails.
        if (!node)
            return -1;
        const float distance = DistanceSquaredXZ(GetPosition(node), from);
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// A random index of n; avoiding `previous` (when it is one of them) draws
// from the other n - 1.
int RandomNodeIndex(int n, bool avoid, int32_t previous)
{
    // A previous index outside 0 to n - 1 excludes nothing, and a single node may be drawn again
    // since there is no other.
    if (avoid && n >= 2 && previous >= 0 && previous < n)
    {
        const int drawn = std::rand() % (n - 1);
        // Stepping over the gap leaves the previous node out without a second draw: with n 4 and
        // previous 1, the draws 0, 1 and 2 become 0, 2 and 3.
        return drawn >= previous ? drawn + 1 : drawn;
    }
    return std::rand() % n;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityEnemyChangePatrolPath::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    AIPatrolPathName* current = board ? board->GetPatrolPath(CurrentPathName()) : nullptr;
    if (!current)
        return BEHAVIOUR_FAILURE;
    // Only the name changes here; the chosen node and the last index stay until
    // BTTaskOstrakEntityEnemyChoosePatrolNode sees that the name differs from PreviousPatrolPath.
    // Setting the name already in use therefore does not restart the path. Whether the enemy has
    // such a path is not checked.
    current->Name = ReadBoundName(this, context, "PathName", PathName);
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityEnemyChoosePatrolNode::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->LastChosenIndex = std::numeric_limits<int32_t>::max();
}

BehaviourStatus BTTaskOstrakEntityEnemyChoosePatrolNode::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return CurrentPath(GetEnemy(context)) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityEnemyChoosePatrolNode::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakEnemyEntity* enemy = GetEnemy(context);
    if (!own || !enemy)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = enemy->GetBlackboard();
    const AIPatrolPathName* current = board.GetPatrolPath(CurrentPathName());
    AIPatrolPathName* previous = board.GetPatrolPath(PreviousPathName());
    if (!current || !previous)
        return BEHAVIOUR_FAILURE;
    const NameString& lastIndexName = LastNodeIndexName();
    // The last node is remembered twice: this blackboard index drives the walk in order, while
    // LastChosenIndex in the task's own data serves the random draw. Here -1 means no node yet.
    int32_t last = board.GetInt(lastIndexName, -1);
    // A new path starts again from the node nearest to the enemy.
    if (!(previous->Name == current->Name))
    {
        previous->Name = current->Name;
        last = -1;
    }
    const EnemyPatrolPath* path = CurrentPath(enemy);
    if (!path)
        return BEHAVIOUR_FAILURE;
    const int n = path->PatrolPathNodeNames.Size();
    int index;
    // The task or the path itself can demand a random node, and this comes first, so even a new
    // path then starts at random rather than at the nearest node. The walk in order wraps: with 4
    // nodes, last 3 gives 0. Its sum is taken in 64 bits so that last + 1 cannot overflow.
    if (ReadBoundBool(context, "RandomNode", RandomNode) || path->ForceRandomNode)
        index = RandomNodeIndex(n, AvoidPreviousNode, own->LastChosenIndex);
    else if (last < 0)
        index = NearestNode(*path, GetPosition(enemy));
    else
        index = int((int64_t(last) + 1) % n);
    if (index < 0)
        return BEHAVIOUR_FAILURE;
    const PatrolPathNodeEntry& entry = path->PatrolPathNodeNames[index];
    Entity* node = entry.Node.Get();
    if (!node)
        return BEHAVIOUR_FAILURE;

    AIPatrolNode* next = board.GetPatrolNode(NextNodeName());
    if (!next)
        return BEHAVIOUR_FAILURE;
    next->Node = SafePointer<Entity>(node);
    // PathEntry points into the path's node array and is no copy, so it is good only while that
    // array is neither resized nor freed.
    next->PathEntry = &entry;
    // Both memories are updated whichever way the node was chosen, so a later walk in order goes
    // on from a randomly drawn node.
    own->LastChosenIndex = index;
    board.SetInt(lastIndexName, index);
    const Vector at = GetPosition(node);
    PointAt(board.GetDestination(KeyGoToDestination()), at, true);
    PointAt(board.GetDestination(KeyConditionGoToDestination()), at, false);
    return BEHAVIOUR_SUCCESS;
}

namespace
{
// The entry of the chosen node while the node lives, else null.
const PatrolPathNodeEntry* ChosenEntry(AIBlackboard* board)
{
    const AIPatrolNode* next = board ? board->GetPatrolNode(NextNodeName()) : nullptr;
    if (!next || !next->Node.Get() || !next->PathEntry)
        return nullptr;
    return static_cast<const PatrolPathNodeEntry*>(next->PathEntry);
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityEnemyExecutePatrolNode::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    const PatrolPathNodeEntry* entry = ChosenEntry(GetBlackboard(context));
    return entry && entry->ActionName == ActionName ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityEnemyExecutePatrolNode::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    const PatrolPathNodeEntry* entry = ChosenEntry(board);
    // ChosenEntry returns null for a missing blackboard, so this test also covers the uses of
    // board below.
    if (!me || !entry)
        return BEHAVIOUR_FAILURE;
    DynArray<OstrakItemEntity*> candidates;
    for (const NameString& name : entry->ItemTargetsNames)
    {
        // Names that lead to no entity, or to one that is not an item, are passed over. A name
        // listed twice enters twice and has twice the chance: A, A, B puts A in two of three
        // places.
        Entity* found = gEntityManager.FindEntityByName(name.GetTextSafe());
        if (found && TemplateRegister::GetInstance().IsA(found->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            candidates.Add(static_cast<OstrakItemEntity*>(found));
    }
    // A node without usable items is no failure: the position and the target stay as they were.
    if (candidates.Size() == 0)
        return BEHAVIOUR_SUCCESS;
    // One draw serves both switches, so a saved position and a saved target belong to the same
    // item.
    OstrakItemEntity* item = candidates[std::rand() % candidates.Size()];
    if (SaveItemTargetAsPosition)
        if (AIDestination* destination = board->GetDestination(KeyGoToDestination()))
        {
            // An item without the tagged action leaves Action null and the earlier Transform in
            // place, and prints an error; TargetEntity still becomes the item and the task still
            // succeeds.
            destination->Action = item->GetActionWithTag(TargetItemActionTag.GetTextSafe());
            if (destination->Action)
                destination->Transform = destination->Action->GetUserStopTransform(me);
            else
                GameConsole::PrintError(0,
                                        "BTTaskOstrakEntityEnemyExecutePatrolNode: Target item has no action with "
                                        "tag:%s",
                                        TargetItemActionTag.GetTextSafe());
            destination->TargetEntity = item;
            destination->AnimationOverride = nullptr;
        }
    if (SaveItemTargetAsTarget)
        if (AITarget* target = board->GetTarget(KeyAttackTarget()))
            target->Target = SafePointer<Entity>(item);
    return BEHAVIOUR_SUCCESS;
}
