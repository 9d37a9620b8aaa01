/*
 * Events drive everything here, and their payload structs carry the answers back. A ranged query
 * returns chance, damage and flags without hurting anyone. For close combat, the component that
 * starts the fight picks the winner at once in Resolve and sends both fighters into their
 * animations; its Update waits for those to end and then calls FinishCloseCombat. The opponent's
 * component merely joins, with CloseCombatResolved false, so one side alone closes the fight. The
 * outcome travels through each fighter's blackboard, and times are measured on Now, a clock that
 * Update advances.
 */
#include "Ostrak/Components/OstrakCombatComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Visits/OstrakDiary.h"

RTTI_IMPLEMENT_CLASS(OstrakCombatComponentConfig, OstrakComponentConfig, "How a character fights")

void OstrakCombatComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCombatComponentConfig C;
    m->AddFloatProperty("BaseHitProbability", &C::BaseHitProbability, 0, nullptr, "Start of the ranged hit chance");
    m->AddFloatProperty("BaseCloseCombatHitProbability", &C::BaseCloseCombatHitProbability, 0, nullptr,
                        "Start of the close-combat hit chance");
    // The swing properties are registered under longer names than their fields, so the string and
    // the member must be matched by hand when either changes.
    m->AddFloatProperty("CloseCombatHitProbabilityFluctuationPeriod", &C::FluctuationPeriod, 0, nullptr,
                        "Seconds of one swing of the close-combat chance");
    m->AddFloatProperty("CloseCombatHitProbabilityFluctuationAmplitude", &C::FluctuationAmplitude, 0, nullptr,
                        "Height of the swing");
    m->AddFloatProperty("CloseCombatHitProbabilityFluctuationAmplitudeCutoff", &C::FluctuationAmplitudeCutoff, 0,
                        nullptr, "The swing is held within plus or minus this");
}

OstrakComponent* OstrakCombatComponentConfig::CreateComponent() { return new OstrakCombatComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakCombatComponent, OstrakComponent, "Answers the combat questions")

void OstrakCombatComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCombatComponent C;
    m->AddFloatProperty("CombatCooldown", &C::CombatCooldown, 0, nullptr, "Seconds of combat cooldown left");
}

namespace
{
// The value stored under this key is 1 for a win and 2 for a loss. StartCloseCombat and Resolve
// write it, and FinishCloseCombat reads it to tell winner from loser.
const NameString& LastResultKey()
{
    static const NameString key("LastCloseCombatResult");
    return key;
}

// Null gives null, so event arguments and expired safe pointers can be passed in directly and
// tested once afterwards.
OstrakGameEntity* AsCharacter(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

// The events that carry one entity carry a slot holding it.
Entity* EntityArgument(void* data) { return data ? *static_cast<Entity**>(data) : nullptr; }

// The payload is the address of a local variable: a handler may read the entity during the call
// but must not keep the slot's address.
void SendEntity(OstrakGameEntity* to, uint32_t eventId, Entity* entity)
{
    Entity* slot = entity;
    to->GetHost().SendEvent(eventId, &slot, true);
}

// Null, or an entity that is not an item, gives null. Callers use that to skip equipment and item
// parameters for characters without them.
OstrakItemEntity* AsItem(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return dynamic_cast<OstrakItemEntity*>(entity);
}

bool IsDweller(const Entity* e) { return e && (e->GetGroup() & OSTRAK_GROUP_DWELLER); }
bool IsEnemy(const Entity* e) { return e && (e->GetGroup() & OSTRAK_GROUP_ENEMY); }

// The position of the character's body (its collidable child), else its own.
Vector BodyPosition(OstrakGameEntity* character)
{
    if (MeshEntity* body = character->GetCollidableChild())
        return body->GetGlobalPosition();
    return character->GetGlobalPosition();
}

// The facing: the third row of the body's world matrix.
Vector BodyFacing(OstrakGameEntity* character)
{
    const Entity* body = character->GetCollidableChild();
    if (!body)
        body = character;
    return body->GetGlobalLocationMatrix().v[2];
}

// Height is left out: points (0, 5, 0) and (3, 0, 4) are 5 apart.
float PlaneDistance(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Zero stays zero, which matters to the ranged back-attack test: a shooter at exactly the target's
// x never counts as behind it.
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// If nobody answers, the struct's defaults come back; callers therefore test Maximum before
// dividing by it.
OstrakHPInfo HPOf(OstrakGameEntity* character)
{
    OstrakHPInfo hp;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETHP, &hp, true);
    return hp;
}

// The movement mode's entry of a nine-entry target-movement table: modes 3
// to 8 are the walking, running and slow variants of 0 to 2 (the table keys
// only the first three).
int MovingTableEntry(int32_t mode)
{
    // Mode 6 reads entry 1 and mode 7 entry 2. A mode outside 0 to 8 gives -1, which the caller
    // must test before indexing a modifier table.
    static const int entries[9] = {0, 1, 2, 0, 0, 1, 1, 2, 2};
    return (mode >= 0 && mode < 9) ? entries[mode] : -1;
}

// Null when the blackboard has no carried item record; callers then leave out the weapon's
// factors. The cast is unchecked, so ItemConfig has to point to an item element definition.
const OstrakItemElementConfig* CarriedWeapon(OstrakGameEntity* character)
{
    AICarriedItem* carried = character->GetBlackboard().GetCarriedItem(NameString("CarriedItem"));
    return carried ? static_cast<const OstrakItemElementConfig*>(carried->ItemConfig) : nullptr;
}

void Reduce(OstrakGameEntity* character, float stamina)
{
    character->GetHost().SendEvent(OSTRAK_EVENT_REDUCESTAMINA, &stamina, true);
}

void StartCloseCombatSound(OstrakGameEntity* at)
{
    if (gOstrakScene)
        gOstrakScene->StartSound(at->GetGlobalPosition(), at, NameString("CloseCombat"), NameString());
}

// Whether a fighter may stand at the point: an enabled edge of the walking
// graph runs under it, and the edge is a plain walk (no link, or a link
// class that allows standing on it).
bool IsStandingPoint(const Vector& point)
{
    // Without a shelter there is no graph to ask, so each point is accepted and Resolve keeps its
    // first placement.
    Ostrak* shelter = gOstrakScene ? gOstrakScene->GetShelter() : nullptr;
    if (!shelter)
        return true;
    int a = -1, b = -1;
    Vector nearest;
    shelter->FindNearestEdge(point.x, point.y, point.z, a, b, nearest, false, false, false);
    if (a < 0 || b < 0)
        return false;
    const OstrakWalkingNode& na = shelter->GetNode(a);
    const OstrakWalkingNode& nb = shelter->GetNode(b);
    if (na.DisabledCount != 0 || nb.DisabledCount != 0)
        return false;
    // Projects the point onto the edge in the x-z plane. For nodes at x 0 and 4, a point at x 3
    // gives t = 0.75 and passes, while x 5 gives 1.25 and is refused because it lies past the end.
    // Nodes at the same x and z skip the test, which would otherwise divide by zero.
    const float ex = nb.Position[0] - na.Position[0], ez = nb.Position[2] - na.Position[2];
    const float length2 = ex * ex + ez * ez;
    if (length2 > 0.0f)
    {
        const float t = ((point.x - na.Position[0]) * ex + (point.z - na.Position[2]) * ez) / length2;
        if (t < 0.0f || t > 1.0f)
            return false;
    }
    // The link class is stored on the edge leaving a, so that node's list is searched for b.
    // Classes from WALKLINK_CONNECTOR_COUNT upwards have no parameter entry and count as plain
    // walking; lower ones depend on Flag5. An edge that a does not list is accepted.
    for (int i = 0; i < na.EdgeCount; ++i)
        if (na.Edges[i].Target == b)
        {
            const uint32_t c = na.Edges[i].LinkClass;
            return c >= WALKLINK_CONNECTOR_COUNT || gOstrakMainParams.WalkLinkConnectorParams[c].Flag5 != 0;
        }
    return true;
}
}  // namespace

OstrakCombatComponent::OstrakCombatComponent(OstrakCombatComponentConfig* config)
    : OstrakComponent(config), Config(config)
{
    // Each id here has a case in HandleEvent; add or remove both together.
    for (uint32_t id :
         {OSTRAK_EVENT_GETCOMBATINFO, OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, OSTRAK_EVENT_BEGINCLOSECOMBAT,
          OSTRAK_EVENT_FORCECLOSECOMBAT, OSTRAK_EVENT_UPDATE, OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO,
          OSTRAK_EVENT_FINISHCLOSECOMBAT, OSTRAK_EVENT_ISDURINGCLOSECOMBAT, OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN,
          OSTRAK_EVENT_REDUCEHP, OSTRAK_EVENT_SHOTOCCURED, OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE,
          OSTRAK_EVENT_TARGETTRULYOUTOFSIGHTRANGE, OSTRAK_EVENT_GETTIMESINCEANYDWELLERINSIGHT,
          OSTRAK_EVENT_NOTIFYCLOSECOMBAT, OSTRAK_EVENT_SIMULATECLOSECOMBAT})
        EventList.Add(id);
}

// Components without a config record share one default record, so callers can read the settings
// without a null test.
const OstrakCombatComponentConfig& OstrakCombatComponent::GetConfig() const
{
    static const OstrakCombatComponentConfig defaults;
    return Config ? *Config : defaults;
}

// Null when the component has no host or its owner is not a game entity, so methods test the
// result before using it.
OstrakGameEntity* OstrakCombatComponent::Host() const
{
    return GetMyHost() ? AsCharacter(GetMyHost()->GetOwnerEntity()) : nullptr;
}

void OstrakCombatComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (Entity* owner = host ? host->GetOwnerEntity() : nullptr)
        owner->SetGroup(owner->GetGroup() | OSTRAK_GROUP_ATTACKABLE);
}

void OstrakCombatComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // The bit is cleared before the base class does its own removal, mirroring OnAddToHost, which
    // sets it after the base call. The other group bits are left as they are.
    if (Entity* owner = host ? host->GetOwnerEntity() : nullptr)
        owner->SetGroup(owner->GetGroup() & ~uint32_t(OSTRAK_GROUP_ATTACKABLE));
    OstrakComponent::OnRemoveFromHost(host);
}

void OstrakCombatComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    // The event id alone decides what data is cast to, with no check of the type, so a sender must
    // pass exactly the struct its event expects. Ids without a case go on to the base class.
    switch (eventId)
    {
        case OSTRAK_EVENT_GETCOMBATINFO:
            if (data)
                *static_cast<float*>(data) = GetConfig().BaseHitProbability;
            break;
        case OSTRAK_EVENT_CALCULATEDISTANTCOMBAT:
            if (data)
                CalculateDistantCombat(*static_cast<OstrakDistantCombatQuery*>(data));
            break;
        case OSTRAK_EVENT_BEGINCLOSECOMBAT:
            AssertionCheck(EntityArgument(data) != nullptr, "info->Target", __FILE__, __LINE__);
            BeginCloseCombat(AsCharacter(EntityArgument(data)));
            break;
        case OSTRAK_EVENT_FORCECLOSECOMBAT:
            AssertionCheck(EntityArgument(data) != nullptr, "info->Target", __FILE__, __LINE__);
            JoinCloseCombat(AsCharacter(EntityArgument(data)));
            break;
        case OSTRAK_EVENT_UPDATE:
            // One event advances the component by one fixed logic step; the payload is not read.
            Update(float(Game::LOGIC_STEP));
            break;
        case OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO:
            if (data)
            {
                // This host is the attacker and info->Other the defender. NotAnswered carries the
                // special-attack flag, which Resolve reads back as the opponent's own claim to a
                // surprise attack.
                auto* info = static_cast<OstrakCloseCombatHitProbInfo*>(data);
                bool special = false;
                info->Value = GetCloseCombatHitProbability(Host(), AsCharacter(info->Other), special);
                info->NotAnswered = special;
                info->BaseProbability = GetConfig().BaseCloseCombatHitProbability;
            }
            break;
        case OSTRAK_EVENT_FINISHCLOSECOMBAT:
            if (data)
            {
                const auto* finish = static_cast<const OstrakCloseCombatFinish*>(data);
                OnFinish(finish->Cooldown, finish->Won);
            }
            break;
        case OSTRAK_EVENT_ISDURINGCLOSECOMBAT:
            if (data)
            {
                auto* state = static_cast<OstrakCloseCombatState*>(data);
                state->DuringCloseCombat = DuringCloseCombat;
                state->WaitingForCloseCombat = WaitingForCloseCombat;
                state->Opponent = Opponent.Get();
                state->CloseCombatCount = CloseCombatCount;
            }
            break;
        case OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN:
            if (data)
                *static_cast<bool*>(data) = CombatCooldown > 0.0f;
            break;
        case OSTRAK_EVENT_REDUCEHP:
            // A hit can lengthen the cooldown but not shorten it. Close-combat hits carry a time
            // of 0 and so leave it alone; their cooldown comes with the finish event.
            if (data)
                ExtendCooldown(static_cast<const OstrakHitRecord*>(data)->CooldownTime);
            break;
        case OSTRAK_EVENT_SHOTOCCURED:
            LastShotTime = Now;
            break;
        case OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE:
            // Sight events are counted, so each arrival needs its matching departure. The timer
            // drops to zero on every arrival and runs again in Update once the count is back at 0.
            if (IsDweller(EntityArgument(data)))
            {
                ++DwellersInSight;
                TimeSinceAnyDwellerInSight = 0.0f;
            }
            break;
        case OSTRAK_EVENT_TARGETTRULYOUTOFSIGHTRANGE:
            if (IsDweller(EntityArgument(data)))
                --DwellersInSight;
            break;
        case OSTRAK_EVENT_GETTIMESINCEANYDWELLERINSIGHT:
            if (data)
                *static_cast<float*>(data) = TimeSinceAnyDwellerInSight;
            break;
        case OSTRAK_EVENT_NOTIFYCLOSECOMBAT:
            TagOpponentWeapon(AsCharacter(EntityArgument(data)));
            break;
        case OSTRAK_EVENT_SIMULATECLOSECOMBAT:
            if (data)
            {
                auto* simulation = static_cast<OstrakCloseCombatSimulation*>(data);
                Simulate(simulation->Opponent, simulation->Winner, simulation->Damage);
            }
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// Takes the longer of the two times instead of adding them: 3 seconds left and a new 2 stay 3,
// while a new 5 makes 5. The begin event goes out just when a cooldown starts from nothing, paired
// with the end event in Update, and it is sent before the new time is stored.
void OstrakCombatComponent::ExtendCooldown(float time)
{
    if (CombatCooldown <= 0.0f && time > 0.0f)
        if (OstrakGameEntity* self = Host())
            self->GetHost().SendEvent(OSTRAK_EVENT_BEGINCOMBATCOOLDOWN, nullptr, true);
    CombatCooldown = std::max(CombatCooldown, time);
}

// ---------------------------------------------------------------------------
// Ranged

bool OstrakCombatComponent::PerformsCoverAction(OstrakGameEntity* character, const Vector& shooter,
                                                const Vector& target) const
{
    OstrakRunningItemActionInfo info;
    character->GetHost().SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &info, true);
    // An action with another one pending does not count, so a character about to leave its cover
    // is treated as uncovered.
    if (!info.Running || info.HasPending || !info.Action)
        return false;
    auto* action = static_cast<QVOstrakItemAction*>(info.Action);
    if (!action->HasTag("Cover"))
        return false;
    OstrakItemEntity* owner = action->GetOwner();
    if (!owner)
        return false;
    const float x = owner->GetGlobalPosition().x;
    // The product is negative exactly when the cover's x lies strictly between the two. With the
    // shooter at 0 and the target at 10, cover at 4 gives 4 * -6 = -24 and protects; cover at 12
    // gives 12 * 2 = 24 and does not. An item offering a "CoverBoth" action skips this test and
    // protects from either side.
    return owner->GetActionWithTag("CoverBoth") != nullptr || (x - shooter.x) * (x - target.x) < 0.0f;
}

void OstrakCombatComponent::CalculateDistantCombat(OstrakDistantCombatQuery& query)
{
    // Modifiers are added to the base chance first, then the weapon curve multiplies the sum, then
    // the limits apply; moving a term across one of these stages changes its weight. If either
    // fighter is missing the query is left untouched.
    OstrakGameEntity* shooter = Host();
    OstrakGameEntity* target = AsCharacter(query.Target);
    if (!shooter || !target)
        return;
    const OstrakMainParams& mp = gOstrakMainParams;
    const bool dwellerShooter = IsDweller(shooter);
    const Vector s = BodyPosition(shooter);
    const Vector t = BodyPosition(target);
    float p = GetConfig().BaseHitProbability;

    const bool targetCovered = PerformsCoverAction(target, s, t);
    bool targetInCover = false;
    if (targetCovered)
    {
        OstrakCoverInfo cover;
        target->GetHost().SendEvent(OSTRAK_EVENT_ISINCOVER, &cover, true);
        targetInCover = cover.InCover;
    }
    // In skull mode cover is not added here; it lengthens the effective distance further down, so
    // counting it here as well would apply it twice.
    if (!mp.SkullCombatModeEnabled && targetCovered)
        p += targetInCover ? mp.HitProbModCoveredTarget : mp.HitProbModCoveredButLeanedTarget;

    DynArray<IsDuringMovementAnswer> moves;
    target->GetHost().SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &moves, true);
    // The first answer that reports movement decides and ends the loop, so several movement
    // components cannot stack their modifiers.
    for (const IsDuringMovementAnswer& move : moves)
        if (move.Moving)
        {
            const int entry = MovingTableEntry(move.MoveMode);
            if (entry >= 0)
                p += dwellerShooter ? mp.DwellersHitProbModMovingTarget[entry]
                                    : mp.EnemiesHitProbModMovingTarget[entry];
            break;
        }

    // Brought to unit length so that the 0.75 limits below compare plain direction parts, about 41
    // degrees off the axis. A zero vector stays zero and meets neither limit.
    Vector f = BodyFacing(target);
    const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (length > 0.0f)
        f = Vector(f.x / length, f.y / length, f.z / length, 0.0f);
    // True when the target faces away from the shooter: with the shooter at x 0, the target at x
    // 10 and f.x = 1 the product is 1. Facing the shooter, f.x = -1 gives -1.
    const bool backAttack = Sign(t.x - s.x) * f.x > 0.75f;
    if (backAttack)
        p += dwellerShooter ? mp.DwellersHitProbModBackAttack : mp.EnemiesHitProbModBackAttack;
    if (std::fabs(f.y) > 0.75f)
        p += mp.HitProbModSideAttack;
    if (s.z - t.z > 1.32f)
        p += mp.HitProbModTopAttack;

    const bool shooterCovered = PerformsCoverAction(shooter, s, t);
    if (shooterCovered)
        p += mp.HitProbModAttackFromCover;

    float d = PlaneDistance(s, t);
    if (dwellerShooter)
    {
        // An empty name means that the target has nothing in hand, which changes the odds for
        // dweller shooters alone.
        OstrakCarriedItems carried;
        target->GetHost().SendEvent(OSTRAK_EVENT_GETCARRIEDITEM, &carried, true);
        if (carried.Name.IsEmpty())
            p += mp.HitProbModTargetNotInCombat;
    }

    const OstrakItemElementConfig* weapon = CarriedWeapon(shooter);
    OstrakItemEntity* shooterItem = AsItem(shooter);
    // Changes p in place, so it must run once and after the added modifiers. The angle stops at
    // about half a turn's quarter, pi/2, where the cosine reaches zero; beyond it the curve would
    // go negative and later rise again. With CombatSinA 0.1, CombatSinB 0 and CombatSinC 1,
    // distance 5 gives about 0.88 and distance 20 gives 0. CombatSinMax caps the factor at short
    // range.
    auto weaponCurve = [&](float distance) {
        if (weapon)
            p *= std::min(weapon->CombatSinC *
                              std::max(std::cos(std::min(distance * weapon->CombatSinA + weapon->CombatSinB, 1.5708f)),
                                       0.0f),
                          weapon->CombatSinMax);
        if (shooterItem)
            p *= shooterItem->GetParameterValue(NameString("ShotProbabilityMult"));
    };
    const float damageMultiplier =
        shooterItem ? shooterItem->GetParameterValueAsMultiplier(NameString("DamageMultiplier")) : 1.0f;
    const float fullDamage = mp.BaseDistanceDamage * damageMultiplier;

    if (!mp.SkullCombatModeEnabled)
    {
        weaponCurve(d);
        // Limited after the curve, so a shot far beyond the weapon's reach still keeps MinHitProb.
        p = std::min(std::max(p, mp.MinHitProb), mp.MaxHitProb);
        float damage = fullDamage * (backAttack ? mp.DamageMultOnBackAttack : 1.0f);
        if (weapon && d <= weapon->DamageBoostMaxDistance)
            damage *= weapon->DamageBoostMultiplier;
        query.Damage = damage;
        // FlagA is raised here but not lowered otherwise, so on this path the sender's initial
        // value stands for an ordinary hit.
        if (backAttack)
            query.FlagA = 1;
        query.Probability = p;
        return;
    }

    // From here on d is an effective distance, no longer the real one: cover or crouching moves
    // the target further along the weapon curve. Cover takes precedence, so a covered target gets
    // no crouch penalty on top.
    if (targetCovered)
        d += targetInCover ? mp.SkullCombatModePenaltyOnCoveredTarget
                           : mp.SkullCombatModePenaltyOnCoveredButLeanedTarget;
    else if (IsDweller(target) && !target->IsDuringMovement())
    {
        bool crouching = false;
        target->GetHost().SendEvent(OSTRAK_EVENT_ISINCROUCHMODE, &crouching, true);
        if (crouching)
            d += mp.SkullCombatModePenaltyOnCrouchTarget;
    }
    // The curve has to see the lengthened distance, and the bonus for shooting from cover is added
    // after it so that the weapon does not scale it.
    weaponCurve(d);
    if (shooterCovered)
        p += mp.SkullCombatModeBonusOnCoveredButLeaned;
    const float c = mp.SkullCombatModePenaltyCooldownTime;
    // Each penalty fades in a straight line over c seconds. With c = 2, half a second after
    // running stops 75% of the move penalty is left; while the shooter still runs, tm is 0 and the
    // penalty is full. If c is 0 the comparisons fail, so nothing is divided by it.
    const float tm = IsMovingFast ? 0.0f : float(Now - LastFastMoveTime);
    const float ts = float(Now - LastShotTime);
    float pen = (tm < c ? (1.0f - tm / c) * mp.SkullCombatModePenaltyOnMove : 0.0f) +
                (ts < c ? (1.0f - ts / c) * mp.SkullCombatModePenaltyOnShoot : 0.0f);
    // Capped at 1 so that the factor 1 - pen cannot turn negative when both penalties add up.
    pen = std::min(pen, 1.0f);
    p = std::min(std::max(p * (1.0f - pen), mp.MinHitProb), mp.MaxHitProb);
    float damage = fullDamage;
    // Outside mixed mode a poor chance also weakens the hit: full damage 40 at p = 0.25 gives 10.
    // A back attack multiplier of 2 would raise that to 20, and the cap below never lets it pass
    // 40.
    if (!mp.MixedCombatMode)
        damage *= p;
    if (backAttack)
        damage *= mp.DamageMultOnBackAttack;
    damage = std::max(0.0f, std::min(damage, fullDamage));
    query.Damage = damage;
    if (mp.MixedCombatMode)
    {
        // In mixed mode Strength reports the chance itself; in the other branch it reports a share
        // of damage.
        query.Strength = p;
        query.FlagA = 1;
        query.FlagB = 1;
    }
    else
    {
        const OstrakHPInfo hp = HPOf(target);
        const float m = fullDamage != 0.0f ? damage / fullDamage : 0.0f;
        // Strength is measured either against the weapon's full damage or against the target's
        // maximum HP. Damage 10 out of a full 40 is 0.25; against 50 HP it is 0.2. A target
        // reporting a maximum of 0 counts as 1, and a full damage of 0 makes m 0.
        float fraction = mp.SkullFractureFromMaxWeaponDamage ? m : (hp.Maximum != 0.0f ? damage / hp.Maximum : 1.0f);
        fraction = std::min(1.0f, fraction);
        query.Strength = fraction;
        const bool gray = pen >= mp.SkullCombatModeGraySkullThreshold ||
                          fraction <= mp.SkullCombatModeMinimalDamagePercentForCritic;
        query.FlagB = gray ? 1 : 0;
        // For a dweller shooter in orange shock mode FlagA is simply the opposite of FlagB.
        // Otherwise the two are independent, and m, the share of full damage, decides.
        const bool critical =
            (dwellerShooter && mp.OrangeShockMode) ? !gray : m > mp.SkullCombatModeHitAnimationThreshold;
        query.FlagA = critical ? 1 : 0;
    }
    query.Probability = p;
}

// ---------------------------------------------------------------------------
// Close combat

float OstrakCombatComponent::GetCloseCombatHitProbability(OstrakGameEntity* attacker, OstrakGameEntity* defender,
                                                          bool& special) const
{
    // The attacker is this component's host at each call, since the swing uses this component's
    // own phase. The result is not limited to 0..1: callers weigh it against the other fighter's
    // value, so 0.6 against 0.2 means a 75% share. Without an attacker the plain base value is
    // returned.
    const OstrakMainParams& mp = gOstrakMainParams;
    const OstrakCombatComponentConfig& config = GetConfig();
    special = false;
    float p = config.BaseCloseCombatHitProbability;
    if (!attacker)
        return p;
    const NameString awareness("CloseCombatAwereness");
    if (defender)
    {
        AICloseCombatAwareness* mine = attacker->GetBlackboard().GetCloseCombatAwereness(awareness);
        AICloseCombatAwareness* theirs = defender->GetBlackboard().GetCloseCombatAwereness(awareness);
        // The bonus applies when the attacker is aware of this defender but the defender is not
        // aware of the attacker in return.
        if (mine && mine->Target.Get() == defender && !(theirs && theirs->Target.Get() == attacker))
            p += mp.CloseCombatProbabilityAddFromDominance;
    }
    // The term grows with the share of HP lost: at 25 of 100 HP and a multiplier of 0.2 it adds
    // 0.15.
    const OstrakHPInfo hp = HPOf(attacker);
    if (hp.Maximum > 0.0f)
        p += mp.CloseCombatProbabilityMultiplierFromDamage * (hp.Maximum - hp.Current) / hp.Maximum;
    if (attacker->GetGroup() & OSTRAK_GROUP_ITEM)
        if (OstrakItemEntity* item = AsItem(attacker))
            p *= item->GetParameterValueAsMultiplier(NameString("HitProbability"));
    const float a = config.FluctuationAmplitude, cutoff = config.FluctuationAmplitudeCutoff;
    // A triangle wave over one period: -a at phase 0, +a at half the period, then back down. With
    // amplitude 0.4 and period 4, phase 1 gives 0 and phase 2 gives 0.4; a cutoff of 0.3 holds
    // that at 0.3, so p is multiplied by 1.3. A period of 0 gives no swing and avoids the
    // division.
    const float h = config.FluctuationPeriod * 0.5f;
    const float phi = FluctuationPhase;
    float v = 0.0f;
    if (h > 0.0f)
        v = phi <= h ? -a + 2.0f * a * phi / h : a - 2.0f * a * (phi - h) / h;
    v = std::min(std::max(v, -cutoff), cutoff);
    p *= 1.0f + v;
    // Surprise attacks belong to dwellers: for any other attacker special stays false.
    if (!IsDweller(attacker) || !defender)
        return p;
    const float r = PlaneDistance(attacker->GetGlobalPosition(), defender->GetGlobalPosition());
    uint8_t shadow[2] = {0, 0};
    attacker->GetHost().SendEvent(OSTRAK_EVENT_ISATTACKINGFROMSHADOW, shadow, true);
    OstrakIsInRangeQuery seen;
    seen.Target = attacker;
    defender->GetHost().SendEvent(OSTRAK_EVENT_ISINRANGE, &seen, true);
    // The first byte is enough by itself. The second counts only while the defender does not truly
    // see the attacker and the attacker is within shadow range.
    if (shadow[0] || (!seen.TrulyInSight && r <= mp.CloseCombatAttackFromShadowRange && shadow[1]))
    {
        p *= mp.CloseCombatAttackFromShadowProbMultiplier;
        special = true;
    }
    float unseen = 0.0f;
    defender->GetHost().SendEvent(OSTRAK_EVENT_GETTIMESINCEANYDWELLERINSIGHT, &unseen, true);
    // The defender is asked how long it has seen no dweller. This test raises special alone and
    // leaves p unchanged, unlike the shadow attack above.
    if (unseen >= mp.CloseCombatBackAttackMiminalTimeSinceDwellerInSight && r < mp.CloseCombatBackAttackMaxRange &&
        !defender->IsMovingClimbingUp(false))
    {
        const float fx = BodyFacing(defender).x;
        // True when the attacker is behind: attacker at x 2, defender at x 3 facing +1 gives -1,
        // below 0.1. The small margin also accepts an attacker level with the defender, and a
        // defender facing neither way along x can be surprised from both sides.
        if (fx == 0.0f || (attacker->GetGlobalPosition().x - defender->GetGlobalPosition().x) * fx < 0.1f)
            special = true;
    }
    return p;
}

// WinProbability must be set before the call, because the damage depends on it. The hit goes to
// the victim as an event, and the return value is the record's Killed field as it stands after the
// handlers have run.
bool OstrakCombatComponent::DealCloseCombatDamage(OstrakGameEntity* attacker, OstrakGameEntity* victim,
                                                  int32_t hitType, float multiplier, float angle)
{
    if (!attacker || !victim)
        return false;
    const OstrakMainParams& mp = gOstrakMainParams;
    float attackerMultiplier = 1.0f;
    if (attacker->GetGroup() & OSTRAK_GROUP_ITEM)
        if (OstrakItemEntity* item = AsItem(attacker))
            attackerMultiplier = item->GetParameterValueAsMultiplier(NameString("CloseCombatDamageMultiplier"));
    OstrakHitRecord hit;
    // A narrow win hurts less: a WinProbability of 0.5 with a power of 2 leaves a quarter of the
    // damage, while 1.0 leaves it whole at any power.
    hit.Damage = mp.CloseCombatBaseDamage * attackerMultiplier *
                 std::pow(WinProbability, mp.CloseCombatProbabilityPowerForDamage) * multiplier;
    hit.Attacker = attacker;
    hit.Critical = false;
    hit.HitType = hitType;
    hit.CooldownTime = 0.0f;
    hit.InCover = false;
    hit.ShotDirection = 0;
    // Resolve passes type 2 for an instant kill and 3 for other special attacks; 4 is used for
    // ordinary fights and for climbers.
    hit.Kill = hitType == 2;
    hit.NoHitVisualization = true;
    hit.PushAfterShot = false;
    hit.DeathFlag = true;
    hit.DeathValue = angle;
    victim->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
    return hit.Killed;
}

// A target already fighting somebody else is not interrupted. This component remembers it as
// pending, and Update starts the fight when the target becomes free.
void OstrakCombatComponent::BeginCloseCombat(OstrakGameEntity* target)
{
    if (!target || DuringCloseCombat)
        return;
    OstrakCloseCombatState state;
    target->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCLOSECOMBAT, &state, true);
    if (!state.DuringCloseCombat)
    {
        StartCloseCombat(target);
        return;
    }
    // The schedule event is sent on entering the waiting state, not again on a repeated call,
    // which merely replaces the pending opponent.
    if (!WaitingForCloseCombat)
        if (OstrakGameEntity* self = Host())
            self->GetHost().SendEvent(OSTRAK_EVENT_BEGINCLOSECOMBATSCHEDULE, nullptr, true);
    WaitingForCloseCombat = true;
    PendingOpponent = target;
}

void OstrakCombatComponent::StartCloseCombat(OstrakGameEntity* target)
{
    OstrakGameEntity* self = Host();
    if (!self || !target)
        return;
    const OstrakMainParams& mp = gOstrakMainParams;
    if (target->IsMovingClimbingUp(true))
    {
        // A climber cannot fight back: it is knocked off the ladder.
        target->GetHost().SendEvent(OSTRAK_EVENT_PUSHDOWN, nullptr, true);
        // There is no roll here, so the chance is set to 1 to keep the damage whole. The fighting
        // flags stay false, so FinishCloseCombat will not run; that is why stamina costs and
        // results are handled right here.
        WinProbability = 1.0f;
        DealCloseCombatDamage(self, target, 4, 1.0f, 0.0f);
        Reduce(self, mp.CloseCombatStaminaCostOnWin);
        Reduce(target, mp.CloseCombatStaminaCostOnLoose);
        self->GetBlackboard().SetInt(LastResultKey(), 1);
        target->GetBlackboard().SetInt(LastResultKey(), 2);
        StartCloseCombatSound(self);
        return;
    }
    // Both flags together mark this side as the one whose Update ends the fight. They and Opponent
    // are set before Resolve, which reads the opponent from the member.
    CloseCombatResolved = DuringCloseCombat = true;
    Opponent = target;
    Resolve();
}

void OstrakCombatComponent::TakeCloseCombatWeapon()
{
    ++CloseCombatCount;
    WeaponSwapped = false;
    OstrakGameEntity* self = Host();
    const OstrakItemElementConfig* carried = self ? CarriedWeapon(self) : nullptr;
    // Remembered before any change of weapon, so that OnFinish can put the same item back.
    PreviousCarriedItem = carried ? carried->Name : NameString();
    OstrakItemEntity* item = AsItem(self);
    if (!item)
        return;
    const NameString melee = item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_MEELEE);
    // With no melee weapon, or with it already in hand, an enemy draws its gun instead.
    // WeaponSwapped then tells OnFinish to leave the gun there; other characters keep what they
    // hold.
    if (melee.IsEmpty() || melee == PreviousCarriedItem)
    {
        if (IsEnemy(item))
        {
            const NameString gun = item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_GUN);
            if (!gun.IsEmpty())
            {
                item->CarryItem(gun, 0);
                WeaponSwapped = true;
            }
        }
        return;
    }
    item->CarryItem(melee, 0);
}

// The outcome is settled here, before any animation plays. The order matters: weapons are taken
// and the opponent joins, then chances, winner and positions are worked out, and the enter events
// go out last with the finished result.
void OstrakCombatComponent::Resolve()
{
    OstrakGameEntity* h = Host();
    OstrakGameEntity* o = AsCharacter(Opponent.Get());
    if (!h || !o)
        return;
    const OstrakMainParams& mp = gOstrakMainParams;
    // The events and damage below may remove a fighter, so both are watched and tested again
    // before the enter events.
    SafePointer<Entity> keepH(h), keepO(o);
    TakeCloseCombatWeapon();
    SendEntity(o, OSTRAK_EVENT_FORCECLOSECOMBAT, h);

    bool sH = false;
    const float g = GetCloseCombatHitProbability(h, o, sH);
    OstrakCloseCombatHitProbInfo theirs;
    theirs.Other = h;
    o->GetHost().SendEvent(OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO, &theirs, true);
    const float oP = theirs.Value;
    const bool sO = theirs.NotAnswered;
    bool bH = false, bO = false;
    h->GetHost().SendEvent(OSTRAK_EVENT_HASATTACKEDFROMBACK, &bH, true);
    o->GetHost().SendEvent(OSTRAK_EVENT_HASATTACKEDFROMBACK, &bO, true);
    InstantKill = false;
    // The host's share of the two chances: 0.6 against 0.2 gives 0.75. Two chances that add up to
    // zero count as even.
    const float q = (g + oP) != 0.0f ? g / (g + oP) : 0.5f;
    bool hWins;
    bool lostTheRoll = false;
    // A surprise attack wins without a roll. The host is tested first, so it prevails if both
    // sides claim one. The instant kill compares the attacker's own chance, not its share q, with
    // the threshold.
    if (sH || bH)
    {
        hWins = true;
        WinProbability = q;
        SpecialAttack = true;
        InstantKill = g >= mp.CloseCombatBackAttackInstantKillProbabilityThreshold;
    }
    else if (sO || bO)
    {
        hWins = false;
        WinProbability = 1.0f - q;
        SpecialAttack = true;
        InstantKill = oP >= mp.CloseCombatBackAttackInstantKillProbabilityThreshold;
    }
    else
    {
        SpecialAttack = false;
        // The roll is a whole number from 0 to 99, so q = 0.75 wins on 0 to 74. Holding the
        // product at 0 or above keeps a negative float from being converted to unsigned.
        // WinProbability then stores the winner's share, which later scales the damage.
        const uint32_t r = gRandomSeed.MultiplyCarryRandom() % 100u;
        hWins = r < uint32_t(std::max(0.0f, q * 100.0f));
        WinProbability = hWins ? q : 1.0f - q;
        lostTheRoll = !hWins;
        const float winnerBase = hWins ? GetConfig().BaseCloseCombatHitProbability : theirs.BaseProbability;
        // The winner's base value decides, but both fighters get the tag so that their animations
        // match; OnFinish removes it from each.
        if (winnerBase <= mp.WeakCloseCombatThreshold)
        {
            h->AddAnimationTag(NameString("WeakCombat"));
            o->AddAnimationTag(NameString("WeakCombat"));
        }
    }

    uint32_t kind = 0;
    float e = mp.CloseCombatAnimationRange;
    // lostTheRoll is set by a real roll and not by a surprise attack, so kind 1 and the special
    // kinds 2 and 3 cannot meet.
    if (IsEnemy(h) && lostTheRoll && IsDweller(o))
    {
        e = mp.CloseCombatInitialPushAnimationRange;
        kind = 1;
    }
    else if (SpecialAttack)
    {
        e = mp.CloseCombatBackAttackAnimationRange;
        kind = InstantKill ? 2 : 3;
    }

    Vector hp = h->GetGlobalPosition(), op = o->GetGlobalPosition();
    const float dx = op.x - hp.x;
    // The direction from host to opponent. Fighters at almost the same x would give 0 and end up
    // on one spot, so +1 is used for them.
    const float gx = std::fabs(dx) <= 0.0001f ? 1.0f : Sign(dx);
    Vector oPoint(op.x, mp.DepthOfMovement, op.z, 1.0f);
    // First choice: the opponent stays and the host stands e away. With the opponent at 10, the
    // host at 6 and e = 2, that is 8 and 10.
    Vector hPoint(op.x - gx * e, mp.DepthOfMovement, op.z, 1.0f);
    if (!IsStandingPoint(hPoint))
    {
        // Second choice: centre the pair between the fighters, 7 and 9 in the same example. If the
        // host's place still fails, both shift half of e towards the opponent, to 8 and 10; if the
        // opponent's fails, they shift the other way, to 6 and 8. The gap stays e throughout, as
        // the paired animations were given that range.
        const float mx = (hp.x + op.x) * 0.5f;
        hPoint.x = mx - gx * e * 0.5f;
        oPoint.x = mx + gx * e * 0.5f;
        if (!IsStandingPoint(hPoint))
        {
            hPoint.x += gx * e * 0.5f;
            oPoint.x += gx * e * 0.5f;
        }
        else if (!IsStandingPoint(oPoint))
        {
            hPoint.x -= gx * e * 0.5f;
            oPoint.x -= gx * e * 0.5f;
        }
    }

    GameConsole::Print(0, 0, "CLOSE COMBAT %s vs %s win prob %f", h->GetName().GetTextSafe(),
                       o->GetName().GetTextSafe(), double(q));
    OstrakGameEntity* winner = hWins ? h : o;
    OstrakGameEntity* loser = hWins ? o : h;
    // Each side learns its opponent before entering the fight state, so the tag for the opponent's
    // weapon is already in place when the state is entered.
    SendEntity(loser, OSTRAK_EVENT_NOTIFYCLOSECOMBAT, winner);
    SendEntity(winner, OSTRAK_EVENT_NOTIFYCLOSECOMBAT, loser);
    winner->GetBlackboard().SetInt(LastResultKey(), 1);
    loser->GetBlackboard().SetInt(LastResultKey(), 2);
    DuringCloseCombat = CloseCombatResolved = true;

    OstrakCloseCombatEnter enterH, enterO;
    enterH.Other = o;
    enterH.TargetPosition = hPoint;
    enterH.Facing = Vector(gx, 0.0f, 0.0f, 0.0f);
    enterH.Winner = hWins;
    enterH.AnimationKind = kind;
    enterO.Other = h;
    enterO.TargetPosition = oPoint;
    enterO.Facing = Vector(-gx, 0.0f, 0.0f, 0.0f);
    enterO.Winner = !hWins;
    enterO.AnimationKind = kind;
    OstrakCloseCombatEnter& loserEnter = hWins ? enterO : enterH;
    bool enterLoser = true;
    if (SpecialAttack)
    {
        // The loser of a surprise attack is turned to face the same way as the winner, showing its
        // back, and is moved into place before the hit lands. With gx = 1 and the host winning,
        // the loser's facing changes from -1 to 1, an angle of 0 degrees instead of 180.
        loserEnter.Facing = Vector(-loserEnter.Facing.x, 0.0f, 0.0f, 0.0f);
        loser->SetGlobalPosition(loserEnter.TargetPosition);
        const float angle = std::atan2(loserEnter.Facing.y, loserEnter.Facing.x) * 57.29578f;
        // Special attacks deal doubled damage now, while ordinary fights deal theirs in
        // FinishCloseCombat. A loser that died, or was to be killed outright, does not enter the
        // fight state; the winner does in either case.
        const bool killed = DealCloseCombatDamage(winner, loser, InstantKill ? 2 : 3, 2.0f, angle);
        enterLoser = !killed && !InstantKill;
    }
    if (!keepH.Get() || !keepO.Get())
        return;
    if (hWins || enterLoser)
        h->GetHost().SendEvent(OSTRAK_EVENT_ENTERCLOSECOMBATSTATE, &enterH, true);
    if (!hWins || enterLoser)
        o->GetHost().SendEvent(OSTRAK_EVENT_ENTERCLOSECOMBATSTATE, &enterO, true);

    OstrakPersonalInfo hInfo, oInfo;
    h->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &hInfo, true);
    o->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &oInfo, true);
    // The host is checked first, so a fight logs one entry at most. The third argument is true
    // when the logged dweller is the one whose component started the fight.
    if (IsDweller(h))
    {
        gOstrakDiary.LogCombat(h, oInfo.Name, true, 0);
        if (gOstrakScene)
            gOstrakScene->StartHitSlowdown(h, o);
    }
    else if (IsDweller(o))
    {
        gOstrakDiary.LogCombat(o, hInfo.Name, false, 0);
        if (gOstrakScene)
            gOstrakScene->StartHitSlowdown(o, h);
    }
    StartCloseCombatSound(h);
    if (IsDweller(h))
        gOstrakGameDelegate.VibrateGamepad(mp.GamepadVibrationDwellerAttacksStrength,
                                           mp.GamepadVibrationDwellerAttacksStrength,
                                           mp.GamepadVibrationDwellerAttacksDuration);
}

// The passive side of a fight, reached through the event sent by the starter's Resolve.
// CloseCombatResolved stays false, so this component's Update does not finish the fight a second
// time.
void OstrakCombatComponent::JoinCloseCombat(OstrakGameEntity* target)
{
    if (!target)
        return;
    AssertionCheck(!DuringCloseCombat, "!DuringCloseCombat", __FILE__, __LINE__);
    TakeCloseCombatWeapon();
    CloseCombatResolved = false;
    DuringCloseCombat = true;
    // A fight this character was waiting for is given up, with the end event that pairs with the
    // earlier schedule event.
    if (WaitingForCloseCombat)
    {
        if (OstrakGameEntity* self = Host())
            self->GetHost().SendEvent(OSTRAK_EVENT_ENDCLOSECOMBATSCHEDULE, nullptr, true);
        WaitingForCloseCombat = false;
        PendingOpponent = nullptr;
    }
    Opponent = target;
}

// Called from Update on the starting side once neither fighter is animating. The opponent may be
// gone by then, so winner or loser can be null and each step tests for it.
void OstrakCombatComponent::FinishCloseCombat()
{
    OstrakGameEntity* self = Host();
    OstrakGameEntity* other = AsCharacter(Opponent.Get());
    if (!self)
        return;
    const OstrakMainParams& mp = gOstrakMainParams;
    const bool won = self->GetBlackboard().GetInt(LastResultKey(), 0) == 1;
    OstrakGameEntity* winner = won ? self : other;
    OstrakGameEntity* loser = won ? other : self;
    SafePointer<Entity> keepSelf(self);
    // Each fighter receives its own finish event, this one included, and its OnFinish sets the
    // cooldown and restores the weapon. This happens before either leaves the fight state.
    if (winner)
    {
        OstrakCloseCombatFinish finish;
        finish.Cooldown = IsEnemy(winner) ? mp.CloseCombatEnemyCooldownOnWin : mp.CloseCombatDwellerCooldownOnWin;
        finish.Won = true;
        winner->GetHost().SendEvent(OSTRAK_EVENT_FINISHCLOSECOMBAT, &finish, true);
    }
    if (loser)
    {
        OstrakCloseCombatFinish finish;
        finish.Cooldown = IsEnemy(loser) ? mp.CloseCombatEnemyCooldownOnLoose : mp.CloseCombatDwellerCooldownOnLoose;
        finish.Won = false;
        loser->GetHost().SendEvent(OSTRAK_EVENT_FINISHCLOSECOMBAT, &finish, true);
    }
    self->GetHost().SendEvent(OSTRAK_EVENT_LEAVECLOSECOMBATSTATE, nullptr, true);
    if (other)
        other->GetHost().SendEvent(OSTRAK_EVENT_LEAVECLOSECOMBATSTATE, nullptr, true);
    // A special attack has already dealt its damage in Resolve; without this test the loser would
    // be hit twice. The same test keeps such a loser from being pushed away below.
    if (!SpecialAttack && winner && loser)
        DealCloseCombatDamage(winner, loser, 4, 1.0f, 0.0f);
    if (winner)
        Reduce(winner, mp.CloseCombatStaminaCostOnWin);
    if (loser)
        Reduce(loser, mp.CloseCombatStaminaCostOnLoose);
    if (!SpecialAttack && loser)
    {
        bool push = true;
        loser->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT, &push, true);
    }
    DuringCloseCombat = false;
    // OnFinish clears DuringCloseCombat alone, so the mark of the starting side has to be dropped
    // here.
    CloseCombatResolved = false;
}

void OstrakCombatComponent::OnFinish(float cooldown, bool won)
{
    ExtendCooldown(cooldown);
    DuringCloseCombat = false;
    // Losing counts as having just shot and run, so both skull-mode aiming penalties start afresh
    // at full strength.
    if (!won)
        LastShotTime = LastFastMoveTime = Now;
    OstrakGameEntity* self = Host();
    if (!self)
        return;
    const OstrakItemElementConfig* carried = CarriedWeapon(self);
    // Puts back what was held before the fight, for example a pistol replaced by a knife. Nothing
    // happens if the hand is empty now, if the item never changed, or if an enemy drew its gun for
    // the fight.
    if (carried && carried->Name != PreviousCarriedItem && !WeaponSwapped)
        if (OstrakItemEntity* item = AsItem(self))
            item->CarryItem(PreviousCarriedItem, PreviousCarriedItem.IsEmpty() ? 2 : 0);
    self->RemoveAnimationTag(NameString("WeakCombat"));
}

void OstrakCombatComponent::TagOpponentWeapon(OstrakGameEntity* other)
{
    OstrakGameEntity* self = Host();
    if (!self)
        return;
    // The tag of the previous opponent goes first, so at most one such tag remains, and none if
    // the new opponent has no known weapon.
    if (!OpponentWeaponTag.IsEmpty())
    {
        self->RemoveAnimationTag(OpponentWeaponTag);
        OpponentWeaponTag = NameString();
    }
    OstrakItemEntity* item = AsItem(other);
    if (!item)
        return;
    // The opponent's equipped weapons give the same definitions its carried
    // item answer would, without depending on which answerer fills it.
    NameString weapon = item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_MEELEE);
    if (weapon.IsEmpty())
        weapon = item->GetEquippedItemInSlot(OstrakItemElementConfig::SLOT_GUN);
    const OstrakItemElementConfig* definition = weapon.IsEmpty() ? nullptr : gOstrakItemConfig.GetEntryByName(weapon);
    if (!definition)
        return;
    // The definition's name stands in when it has no animation tag of its own. A tag "Axe" becomes
    // "Enemy-Axe"; snprintf cuts overlong text to fit the buffer. The result is kept in the member
    // because the next call needs it for removal.
    const NameString& tag = definition->AnimationTag.IsEmpty() ? definition->Name : definition->AnimationTag;
    char text[160];
    snprintf(text, sizeof(text), "Enemy-%s", tag.GetTextSafe());
    OpponentWeaponTag = NameString(text);
    self->AddAnimationTag(OpponentWeaponTag);
}

// Works out a likely result without starting a fight: no damage is dealt and no state event is
// sent. Missing fighters leave winner and damage untouched.
void OstrakCombatComponent::Simulate(Entity* opponent, Entity*& winner, float& damage)
{
    OstrakGameEntity* self = Host();
    OstrakGameEntity* o = AsCharacter(opponent);
    if (!self || !o)
        return;
    WinProbability = 1.0f;
    bool special = false;
    const float a = GetCloseCombatHitProbability(self, o, special);
    OstrakCloseCombatHitProbInfo theirs;
    theirs.Other = self;
    o->GetHost().SendEvent(OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO, &theirs, true);
    const float u = gRandomSeed.CongruentialRandom();
    // The same share as in Resolve, but surprise attacks do not decide the winner here, and the
    // damage below is not scaled by the winning chance.
    const float share = (a + theirs.Value) != 0.0f ? a / (a + theirs.Value) : 0.5f;
    OstrakGameEntity* w = u < share ? self : o;
    winner = w;
    const OstrakMainParams& mp = gOstrakMainParams;
    float multiplier = 1.0f;
    if (w->GetGroup() & OSTRAK_GROUP_ITEM)
        if (OstrakItemEntity* item = AsItem(w))
            multiplier = item->GetParameterValueAsMultiplier(NameString("CloseCombatDamageMultiplier"));
    damage = mp.CloseCombatBaseDamage * multiplier;
}

// ---------------------------------------------------------------------------
// Update

void OstrakCombatComponent::UpdateFastMovement()
{
    OstrakGameEntity* self = Host();
    if (!self)
        return;
    DynArray<IsDuringMovementAnswer> moves;
    self->GetHost().SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &moves, true);
    // No answer at all means that nothing is moving the character, which ends a fast run just like
    // an answer that reports a stop.
    if (moves.Size() == 0)
    {
        if (IsMovingFast)
        {
            IsMovingFast = false;
            LastFastMoveTime = Now;
        }
        return;
    }
    bool fast = false;
    // Only mode 1 over at least the threshold distance counts, so a short dash brings no aiming
    // penalty.
    for (const IsDuringMovementAnswer& move : moves)
        if (move.Moving && move.MoveMode == 1 &&
            move.DistanceMoved >= gOstrakMainParams.SkullCombatModePenaltyOnMoveDistanceThreshold)
            fast = true;
    // The time is noted when the run ends, because the aiming penalty fades from that moment;
    // during the run IsMovingFast alone keeps it full.
    if (fast != IsMovingFast)
    {
        IsMovingFast = fast;
        if (!fast)
            LastFastMoveTime = Now;
    }
}

void OstrakCombatComponent::Update(float dt)
{
    // Advanced first, so that shot and movement times noted later in this step use the new time.
    Now += dt;
    OstrakGameEntity* self = Host();
    if (WaitingForCloseCombat && self)
    {
        auto* pending = AsCharacter(PendingOpponent.Get());
        // The awaited opponent died or vanished, so the wait ends without a fight.
        if (!pending || pending->IsDead())
        {
            self->GetHost().SendEvent(OSTRAK_EVENT_ENDCLOSECOMBATSCHEDULE, nullptr, true);
            WaitingForCloseCombat = false;
            PendingOpponent = nullptr;
        }
        else
        {
            OstrakCloseCombatState state;
            pending->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCLOSECOMBAT, &state, true);
            // Asked again each step until the opponent is free. The fight starts before the wait
            // is closed, and pending is a local copy, so clearing the member afterwards is
            // harmless.
            if (!state.DuringCloseCombat)
            {
                StartCloseCombat(pending);
                self->GetHost().SendEvent(OSTRAK_EVENT_ENDCLOSECOMBATSCHEDULE, nullptr, true);
                WaitingForCloseCombat = false;
                PendingOpponent = nullptr;
            }
        }
    }
    if (CombatCooldown > 0.0f)
    {
        CombatCooldown -= dt;
        // Set to exactly 0 so that the end event is sent once and ExtendCooldown sees the next
        // cooldown as a new one.
        if (CombatCooldown <= 0.0f)
        {
            CombatCooldown = 0.0f;
            if (self)
                self->GetHost().SendEvent(OSTRAK_EVENT_ENDCOMBATCOOLDOWN, nullptr, true);
        }
    }
    if (CloseCombatResolved && DuringCloseCombat && self)
    {
        // One nonzero answer is enough to count as animating. A vanished opponent counts as
        // finished, so its absence cannot keep the fight open.
        auto animating = [](OstrakGameEntity* character) {
            if (!character)
                return false;
            DynArray<int32_t> answers;
            character->GetHost().SendEventWithResults(OSTRAK_EVENT_ISDURINGCLOSECOMBATANIMATION, nullptr, &answers,
                                                      true);
            for (int32_t answer : answers)
                if (answer)
                    return true;
            return false;
        };
        if (!animating(self) && !animating(AsCharacter(Opponent.Get())))
            FinishCloseCombat();
    }
    UpdateFastMovement();
    const float period = GetConfig().FluctuationPeriod;
    // Subtracting the period keeps the remainder, so the swing stays even: with period 2, phase
    // 2.05 becomes 0.05 instead of 0.
    FluctuationPhase += dt;
    if (period > 0.0f && FluctuationPhase >= period)
        FluctuationPhase -= period;
    if (DwellersInSight == 0)
        TimeSinceAnyDwellerInSight += dt;
}
