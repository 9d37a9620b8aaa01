// The animation and shooting tasks: their logic and property tables.
#include "Ostrak/Tasks/OstrakBTTaskAnimation.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/Visits/OstrakDiary.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Both tasks talk to the character through events sent to its host: a payload on the stack goes
// out, the receiver writes its answer into it, and the task reads it right after the call. State
// that must last between ticks sits in OwnData, found through the context and offset, and OnStart
// sets it up before OnUpdate reads it. The animation task can hold back until a partner is ready,
// using a flag on the blackboards. The shooting task passes through a row of waits for each
// bullet, resolves it, and starts again from the shot request while the burst lasts.
const char* const BTTaskOstrakEntityPlayAnimation::PivotDriveDirNames[] = {"Disabled", "SightDir",
                                                                           "ReverseSightDir", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityPlayAnimation, BehaviourNode,
                      "Plays an animation on the character (its -enter, -idle and -exit parts where they exist) "
                      "and runs while it plays; succeeds when it ends or could not start.",
                      2)

void BTTaskOstrakEntityPlayAnimation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityPlayAnimation C;
    m->AddNameStringProperty("AnimationName", &C::AnimationName, BINDABLE, nullptr,
                             "the animation; its -enter, -idle and -exit parts are tried first");
    m->AddBoolProperty("Looped", &C::Looped, BINDABLE, nullptr, "loop the animation");
    m->AddFloatProperty("LoopTime", &C::LoopTime, BINDABLE, nullptr, "seconds the loop lasts");
    // The position of a name in PivotDriveDirNames is the stored value, so the array must keep the
    // order of the PIVOT_ enum, with the null entry last. StartAnimation reads the property
    // through the same array.
    m->AddEnumProperty("PivotDriveDir", &C::PivotDriveDir, BINDABLE_ENUM, Names(PivotDriveDirNames),
                       "whether the pivot drives the animation, and which way");
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr,
                       "run until the animation ends; off: end right after starting it");
    m->AddBoolProperty("BreakAnimationOnNodeInterrupt", &C::BreakAnimationOnNodeInterrupt, 0, nullptr,
                       "stop the animation when the node is interrupted");
    m->AddFloatProperty("Blend Time", &C::BlendTime, 0, nullptr, "blend time of every part");
    m->AddBoolProperty("WaitForTarget", &C::WaitForTarget, 0, nullptr,
                       "start together with the target playing such a node with this entity as its target");
    m->AddBoolProperty("Force", &C::Force, BINDABLE, nullptr, "force the animation");
    // Applies to the property added last, Force, so it has to stay directly behind that line. The
    // 2 matches the class version given to OSTRAK_IMPLEMENT_TASK.
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("SpecialItemActionAnimation", &C::SpecialItemActionAnimation, 0, nullptr,
                       "play as the special animation of the item action in progress (never looped, not waited for)");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityShoot, BehaviourNode,
                      "Shoots the weapon in hand and runs until its shooting sequence has ended. Fails without "
                      "ammunition or when the shot is refused.",
                      0)

void BTTaskOstrakEntityShoot::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityShoot C;
    m->AddFloatProperty("HitProbabilityMultiplier", &C::HitProbabilityMultiplier, BINDABLE, nullptr,
                        "extra multiplier of the hit probability");
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityPlayAnimation

namespace
{
// Blackboard flag of the synchronized start. A character raises it on its own blackboard while it
// waits, and its partner lowers it to let it go. Being a local static, the name is built on the
// first call and not during static initialisation.
const NameString& SynchronizedName()
{
    static const NameString name("WaitingForSynchronizedAnimation");
    return name;
}

// The live game entity of "AttackTarget", or null.
OstrakGameEntity* AttackTargetOf(BehaviourTreeContext* context)
{
    AIBlackboard* board = GetBlackboard(context);
    Entity* entity = board ? TargetIn(*board, "AttackTarget") : nullptr;
    // The group test is what makes the downcast below valid; an entity of another kind counts as
    // no target.
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}

// The character as an item entity (the holder of an inventory), or null.
OstrakItemEntity* AsItemEntity(OstrakGameEntity* character)
{
    if (!character || !TemplateRegister::GetInstance().IsA(character->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(character);
}

// The record is written in every case, null included. A weapon is read out of the record, so a
// non-null result means the record is non-null too; OnUpdate and OnFinish rely on that when they
// use the record after testing just the weapon.
const OstrakItemElementConfig* WeaponOf(BehaviourTreeContext* context, AICarriedItem** record = nullptr)
{
    AIBlackboard* board = GetBlackboard(context);
    AICarriedItem* carried = board ? board->GetCarriedItem(NameString("CarriedItem")) : nullptr;
    if (record)
        *record = carried;
    return carried ? static_cast<const OstrakItemElementConfig*>(carried->ItemConfig) : nullptr;
}

const NameString& AmmoName()
{
    static const NameString name("Ammo");
    return name;
}

// The x of the facing direction: the third row of the body's world matrix
// (the character's own without a body).
float FacingX(OstrakGameEntity* character)
{
    const Entity* body = character->GetCollidableChild();
    return (body ? body : character)->GetGlobalLocationMatrix().v[2].x;
}
}  // namespace

// Accepted is the receiver's answer, read as soon as SendEvent returns. A refused request is
// logged but still counts as success, so an animation that can't play does not fail the branch it
// stands in. Without WaitForCompletion the node ends at once and the animation plays on by itself.
BehaviourStatus BTTaskOstrakEntityPlayAnimation::StartAnimation(BehaviourTreeContext* context)
{
    OstrakGameEntity* character = GetCharacter(context);
    AnimationRequest request;
    request.Name = ReadBoundName(this, context, "AnimationName", AnimationName);
    request.Loop = ReadBoundBool(context, "Looped", Looped) ? 1 : 0;
    request.LoopDuration = ReadBoundFloat(context, "LoopTime", LoopTime);
    request.PivotMode = ReadBoundEnum(this, context, "PivotDriveDir", PivotDriveDirNames, PivotDriveDir);
    request.BlendTime = BlendTime;
    request.Force = ReadBoundBool(context, "Force", Force) ? 1 : 0;
    if (character)
        character->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &request, true);
    if (request.Accepted)
        return WaitForCompletion ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
    GameConsole::PrintError(0, "Unable to play animation %s in BTnode %s", request.Name.GetTextSafe(),
                            Name.GetTextSafe());
    return BEHAVIOUR_SUCCESS;
}

// Takes one of three ways: hand the name to the running item action, start at once, or meet the
// target first. Only the last one sets WaitingForTarget, so for the others OnUpdate goes straight
// to asking whether the animation still plays.
BehaviourStatus BTTaskOstrakEntityPlayAnimation::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    if (!own || !character)
        return BEHAVIOUR_FAILURE;
    own->WaitingForTarget = 0;
    // Here the name is the one property used; loop, blend, pivot and force are not read. The node
    // succeeds even when no item action is running, and then nothing is changed.
    if (SpecialItemActionAnimation)
    {
        OstrakRunningItemActionInfo info;
        character->GetHost().SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &info, true);
        if (info.Running && info.Action)
            static_cast<QVOstrakItemAction*>(info.Action)
                ->SetSpecialAnimation(ReadBoundName(this, context, "AnimationName", AnimationName));
        return BEHAVIOUR_SUCCESS;
    }
    if (!WaitForTarget)
        return StartAnimation(context);

    OstrakGameEntity* target = AttackTargetOf(context);
    if (!target)
    {
        GameConsole::PrintError(0, "Unable to play synchronized animation in BTnode %s beacuse theres no target set!",
                                Name.GetTextSafe());
        return BEHAVIOUR_SUCCESS;
    }
    // The one that comes second releases the first: both start in this tick.
    AIBlackboard& theirs = target->GetBlackboard();
    // Example: A and B target each other. A starts first, finds B's flag down, raises its own and
    // waits. B then starts, finds A's flag up, lowers it and plays. A's next update sees its flag
    // down and plays as well.
    if (theirs.GetBool(SynchronizedName(), false))
    {
        theirs.SetBool(SynchronizedName(), false);
        return StartAnimation(context);
    }
    // The flag alone is not enough: OnUpdate needs this to tell a released wait from an animation
    // that is already playing, since the flag is down in both cases.
    own->WaitingForTarget = 1;
    character->GetBlackboard().SetBool(SynchronizedName(), true);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityPlayAnimation::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    if (!own || !character)
        return BEHAVIOUR_FAILURE;
    // As long as the character's own flag is up, the partner has not come. WaitingForTarget must
    // be cleared before the start, or each later update would start the animation again.
    if (own->WaitingForTarget)
    {
        if (character->GetBlackboard().GetBool(SynchronizedName(), false))
            return BEHAVIOUR_RUNNING;
        own->WaitingForTarget = 0;
        return StartAnimation(context);
    }
    // Stays 0 when nobody answers the event, and the node then ends with success instead of
    // running forever.
    int32_t playing = 0;
    character->GetHost().SendEvent(OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING, &playing, true);
    return playing == 1 ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// Runs for a normal end and for an interruption, but only the interruption may stop the animation.
// With BreakAnimationOnNodeInterrupt off, an interrupted node leaves it playing.
void BTTaskOstrakEntityPlayAnimation::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    if (own)
        own->WaitingForTarget = 0;
    if (!character)
        return;
    if (aborted && BreakAnimationOnNodeInterrupt)
    {
        AnimationRequest stop;  // the empty name stops what plays
        character->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &stop, true);
    }
    // An interrupted wait would otherwise leave the flag up, and the partner would later take it
    // for a character still waiting and start without it.
    character->GetBlackboard().SetBool(SynchronizedName(), false);
}

void BTTaskOstrakEntityPlayAnimation::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->WaitingForTarget = 0;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityShoot

BehaviourStatus BTTaskOstrakEntityShoot::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakItemEntity* shooter = AsItemEntity(GetCharacter(context));
    if (!shooter || !shooter->GetInventoryHoldingItem(AmmoName()) || !WeaponOf(context))
        return BEHAVIOUR_FAILURE;
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityShoot::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own || !WeaponOf(context))
        return BEHAVIOUR_FAILURE;
    // 4 makes the first update ask for a shot. A missing attack target is not noticed here but in
    // the first OnUpdate, which then fails.
    own->ShotState = 4;
    own->Target = nullptr;
    own->CooldownChecked = 0;
    own->ShotsFired = 0;
    own->Delay = 0.0f;
    // Taken now so that the first update measures the time since this start and not since an
    // earlier use.
    own->LastTime = gGame.GameplayTimer.GetGameTime();
    own->Combat = OstrakDistantCombatQuery();
    return BEHAVIOUR_RUNNING;
}

// A chain of gates, each returning RUNNING until it is passed: combat cooldown, weapon cooldown,
// burst delay, shot request, shot occurrence. Weapon and target are looked up afresh on every
// update, so losing either of them in mid-burst fails the node.
BehaviourStatus BTTaskOstrakEntityShoot::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* shooter = GetCharacter(context);
    const OstrakItemElementConfig* weapon = WeaponOf(context);
    OstrakGameEntity* target = AttackTargetOf(context);
    if (!own || !shooter || !weapon || !target)
        return BEHAVIOUR_FAILURE;

    const Time now = gGame.GameplayTimer.GetGameTime();
    const float step = float((now - own->LastTime).ToSeconds());
    // Moved on before the gates, so time spent waiting at a cooldown is not charged to the burst
    // delay in one large step later.
    own->LastTime = now;

    OstrakComponentHost& host = shooter->GetHost();
    // Once passed, this gate stays open for the rest of the use, so a combat cooldown that begins
    // during a burst does not hold up its later bullets.
    if (!own->CooldownChecked)
    {
        bool cooling = false;
        host.SendEvent(OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN, &cooling, true);
        if (cooling)
            return BEHAVIOUR_RUNNING;
        own->CooldownChecked = 1;
    }
    AICarriedItem* carried = nullptr;
    WeaponOf(context, &carried);
    // CooldownEnd is in ticks of the gameplay timer and was written by OnFinish of an earlier use
    // of this carried item.
    if (now.Ticks < carried->CooldownEnd)
        return BEHAVIOUR_RUNNING;
    // With a delay of 0.2 s and updates 0.15 s apart, the first leaves 0.05 and waits, the second
    // gives -0.10 and goes on. The overshoot is not carried over, since the next bullet sets the
    // delay anew.
    own->Delay -= step;
    if (own->Delay > 0.0f)
        return BEHAVIOUR_RUNNING;

    own->Target = target;
    // The state is passed by address and overwritten with the answer. 2 and 3 ask again on the
    // next update, 0 goes on below in this same one. Anything else fails, including a 4 left
    // unchanged because nobody answered.
    if (own->ShotState != 0)
    {
        host.SendEvent(OSTRAK_EVENT_SINGLESHOT, &own->ShotState, true);
        if (own->ShotState == 2 || own->ShotState == 3)
            return BEHAVIOUR_RUNNING;
        if (own->ShotState != 0)
            return BEHAVIOUR_FAILURE;
    }
    uint8_t occurred[2] = {0, 0};  // Occurred, Failed
    host.SendEvent(OSTRAK_EVENT_HASSHOTOCCURED, occurred, true);
    // While the shot is neither reported nor failed the node keeps running. ShotState stays 0
    // meanwhile, so later updates skip the request and come straight here.
    if (!occurred[0])
        return occurred[1] == 1 ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING;

    ResolveBullet(shooter, target, *weapon, *own);

    OstrakItemEntity* stock = AsItemEntity(shooter);
    // Asked after ResolveBullet has taken its bullet, so a burst that uses up the ammunition ends
    // early, and with success.
    if (stock && stock->GetInventoryHoldingItem(AmmoName()))
    {
        own->ShotsFired += 1;
        // With BulletsPerShot 3 the count is 1 and then 2 after the first bullets, each setting
        // the delay and asking for a new shot; at 3 the burst is over. A value of 0 or 1 gives a
        // single bullet.
        if (own->ShotsFired < int32_t(weapon->BulletsPerShot))
        {
            own->Delay = weapon->BulletTimeInterval;
            own->ShotState = 4;
            return BEHAVIOUR_RUNNING;
        }
    }
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityShoot::ResolveBullet(OstrakGameEntity* shooter, OstrakGameEntity* target,
                                            const OstrakItemElementConfig& weapon, OwnData& own)
{
    // The calls below can run code that removes either character. The pointers are therefore
    // tested again after such calls and before the raw ones are used.
    SafePointer<Entity> keepShooter(shooter), keepTarget(target);
    target->OnBeingShot(shooter);
    if (!keepShooter.Get() || !keepTarget.Get())
        return;
    OstrakComponentHost& host = shooter->GetHost();
    // ShotsFired is raised only after this method returns, so it is 0 for the first bullet alone.
    // The later bullets of a burst reuse that probability, damage and critical flag, though each
    // makes its own hit roll.
    if (own.ShotsFired < 1)
    {
        own.Combat = OstrakDistantCombatQuery();
        own.Combat.Target = target;
        host.SendEvent(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, &own.Combat, true);
    }
    if (gOstrakScene && !weapon.SoundId.IsEmpty())
        gOstrakScene->StartSound(shooter->GetGlobalPosition(), shooter, weapon.SoundId, NameString());

    OstrakPersonalInfo shooterInfo, targetInfo;
    host.SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &shooterInfo, true);
    target->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &targetInfo, true);
    // Logged before the hit test, so a miss is recorded too. The player's character goes in first
    // and the opponent by name; a fight without a player's character leaves no entry.
    if (shooter->IsPlayerCharacter())
    {
        gOstrakDiary.LogCombat(shooter, targetInfo.Name, true, 0);
        if (gOstrakScene)
            gOstrakScene->StartHitSlowdown(shooter, target);
    }
    else if (target->IsPlayerCharacter())
    {
        gOstrakDiary.LogCombat(target, shooterInfo.Name, false, 0);
        if (gOstrakScene)
            gOstrakScene->StartHitSlowdown(target, shooter);
    }

    const OstrakMainParams& params = gOstrakMainParams;
    OstrakIsInRangeQuery range;
    range.Target = target;
    host.SendEvent(OSTRAK_EVENT_ISINRANGE, &range, true);
    // Out of range the bullet can do no damage, yet the steps after this block still run: the shot
    // is reported and the ammunition is spent.
    if (range.InRange && keepTarget.Get())
    {
        const float r = gRandomSeed.CongruentialRandom();
        const bool skullMode = params.SkullCombatModeEnabled && !params.MixedCombatMode;
        // A probability of 0.6 with a multiplier of 1.5 gives 0.9, so a roll of 0.85 hits. In
        // skull mode each bullet in range hits; the number is drawn all the same.
        if (skullMode || r < own.Combat.Probability * HitProbabilityMultiplier)
        {
            // A one-sided cover lying between the two along x takes a point
            // of damage and softens the hit.
            OstrakGameEntity* cover = target->GetCoverBetween(GetMovingPosition(shooter));
            const bool covered = cover != nullptr;
            // Cover is damaged before the target. The result was stored beforehand, so the hit
            // counts as covered even if this point of damage finishes the cover off.
            if (covered)
            {
                OstrakHitRecord chip;
                chip.Damage = 1.0f;
                chip.Attacker = SafePointer<Entity>(shooter);
                cover->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &chip, true);
            }
            if (keepTarget.Get() && keepShooter.Get())
            {
                OstrakHitRecord hit;
                hit.Damage = own.Combat.Damage;
                hit.Attacker = SafePointer<Entity>(shooter);
                hit.Critical = own.Combat.FlagA != 0;
                hit.HitType = 1;
                hit.CooldownTime = weapon.HitReactionTime;
                hit.InCover = covered;
                const float a = FacingX(shooter), b = FacingX(target);
                // Facing 0.8 and 0.6 along x is the same side and gives -1; 0.8 and -0.6 are
                // opposed and give 1. A zero fits both signs, so it always counts as the same
                // side.
                const bool sameSide = (a <= 0.0f && b <= 0.0f) || (a >= 0.0f && b >= 0.0f);
                hit.ShotDirection = sameSide ? -1 : 1;
                target->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
            }
        }
    }
    // The host belongs to the shooter, so nothing below may touch it once the shooter is gone.
    if (!keepShooter.Get())
        return;
    host.SendEvent(OSTRAK_EVENT_SHOTOCCURED, keepTarget.Get(), true);

    // The character's own container pays the bullet and may take its shell.
    OstrakItemEntity* stock = AsItemEntity(shooter);
    if (OstrakInventoryContainer* inventory = stock ? stock->GetInventoryHoldingItem(AmmoName()) : nullptr)
    {
        inventory->RemoveItems(AmmoName(), 1, false);
        const OstrakItemElementConfig* ammo = gOstrakItemConfig.GetEntryWithName("Ammo");
        // Capacity is asked after the bullet has been removed. An ammunition entry without a shell
        // name, or a full inventory, skips the roll altogether.
        if (ammo && !ammo->ShellName.IsEmpty() && inventory->GetFreeCapacityFor(ammo->ShellName, false) != 0)
        {
            const float r = gRandomSeed.CongruentialRandom();
            if (params.ProbabilityOfShellCollecting > r)
                inventory->AddItems(ammo->ShellName, 1);
        }
    }
    if (shooter->IsPlayerCharacter())
        gOstrakGameDelegate.VibrateGamepad(params.GamepadVibrationDwellerAttacksStrength,
                                           params.GamepadVibrationDwellerAttacksStrength,
                                           params.GamepadVibrationDwellerAttacksDuration);
}

// Sets the cooldown however the node ended, so an aborted or failed use starts it as well.
void BTTaskOstrakEntityShoot::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset, (void)aborted;
    AICarriedItem* carried = nullptr;
    const OstrakItemElementConfig* weapon = WeaponOf(context, &carried);
    OstrakItemEntity* character = AsItemEntity(GetCharacter(context));
    if (!weapon)
        return;
    // Characters without parameters (not item entities) keep the plain time.
    const float mult = character ? character->GetParameterValue(NameString("WeaponCooldownMult")) : 1.0f;
    const double seconds = double(weapon->CooldownTime) * double(mult);
    // Kept in the carried item's record, not in OwnData, so it outlasts this run and holds back
    // the next use. A CooldownTime of 2 with a multiplier of 0.5 puts the end one second, or
    // TicksPerSecond ticks, from now.
    carried->CooldownEnd = gGame.GameplayTimer.GetGameTime().Ticks + int64_t(seconds * Timer::TicksPerSecond);
}
