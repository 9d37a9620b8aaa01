/*
 * Keeps a character's hit points and carries out what a hit does: shield, death, diary entry,
 * reaction animation and gamepad vibration. Events drive everything, with TakeHit as the main path
 * and Update for the upkeep of recorded hits and the HUD bar. CurrentHP is the shared state; the
 * paths that change it after the component joins its host finish with UpdateBar, which logs and
 * redraws. The bar is optional, so its pointers are tested before use. Death can remove the owner
 * in the middle of a hit, which is why TakeHit tracks it with a safe pointer.
 */
#include "Ostrak/Components/OstrakHPComponent.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/BoundingBox4.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"

RTTI_IMPLEMENT_CLASS(OstrakHPComponentConfig, OstrakComponentConfig, "A character's hit points")

void OstrakHPComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakHPComponentConfig C;
    m->AddFloatProperty("Health", &C::Health, 0, nullptr, "Maximum hit points");
    m->AddBoolProperty("VisibleInUI", &C::VisibleInUI, 0, nullptr, "Whether the HUD shows a bar over the character");
}

OstrakComponent* OstrakHPComponentConfig::CreateComponent() { return new OstrakHPComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakHPComponent, OstrakComponent, "Takes hits and kills the character")

void OstrakHPComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakHPComponent C;
    m->AddFloatProperty("CurrentHP", &C::CurrentHP, 0, nullptr, "Hit points left");
}

namespace
{
OstrakGameEntity* HostEntity(OstrakComponentHost* host)
{
    return host ? dynamic_cast<OstrakGameEntity*>(host->GetOwnerEntity()) : nullptr;
}

// The template type is checked before the cast, so a host of another kind gives null and callers
// skip the item-only steps.
OstrakItemEntity* HostItem(OstrakComponentHost* host)
{
    Entity* entity = host ? host->GetOwnerEntity() : nullptr;
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return dynamic_cast<OstrakItemEntity*>(entity);
}
}  // namespace

OstrakHPComponent::OstrakHPComponent(OstrakHPComponentConfig* config) : OstrakComponent(config)
{
    if (config)
    {
        Health = config->Health;
        VisibleInUI = config->VisibleInUI;
    }
    // A maximum that is not positive would make every fraction of it
    // infinite or undefined; one hit point keeps the character killable.
    if (!(Health > 0.0f))
    {
        GameConsole::PrintWarning(0, "OstrakHPComponentConfig: Health %f is not positive, 1 is used", Health);
        Health = 1.0f;
    }
    for (uint32_t id : {OSTRAK_EVENT_REDUCEHP, OSTRAK_EVENT_UPDATE, OSTRAK_EVENT_DIE, OSTRAK_EVENT_SETHPPERCENTAGE,
                        OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS, OSTRAK_EVENT_GETHP})
        EventList.Add(id);
}

// The character starts with full hit points, whether or not it gets a bar. A bar needs a
// collidable child to be attached to, the VisibleInUI setting and a HUD that already exists at
// this moment; enemies can be excluded by a main parameter.
void OstrakHPComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    CurrentHP = Health;
    OstrakGameEntity* entity = HostEntity(host);
    MeshEntity* body = entity ? entity->GetCollidableChild() : nullptr;
    if (!body || !VisibleInUI)
        return;
    if ((entity->GetGroup() & OSTRAK_GROUP_ENEMY) && gOstrakMainParams.HideEnemyHPBar)
        return;
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (!hud)
        return;
    HPBar = hud->CreateHPBar(body);
    if (!HPBar)
        return;
    HPBarFill = HPBar->FindElementByName("BarElement");
    HPBarFrame = HPBar->FindElementByName("HP");
}

void OstrakHPComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_REDUCEHP:
            if (data)
                TakeHit(*static_cast<OstrakHitRecord*>(data));
            break;
        case OSTRAK_EVENT_UPDATE:
            Update();
            break;
        case OSTRAK_EVENT_DIE:
            HideBar();
            break;
        case OSTRAK_EVENT_SETHPPERCENTAGE:
            if (data)
            {
                // The payload is a fraction, not a number out of 100: 0.5 with a Health of 80
                // gives 40. Negative values end at 0. Reaching 0 this way does not call Die, which
                // only TakeHit does.
                CurrentHP = std::max(0.0f, Health * *static_cast<float*>(data));
                UpdateBar();
            }
            break;
        case OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS:
            SyncWithWounded();
            break;
        case OSTRAK_EVENT_GETHP:
            if (data)
            {
                auto* info = static_cast<OstrakHPInfo*>(data);
                info->Current = CurrentHP;
                info->Maximum = Health;
            }
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// Call this after each change of CurrentHP. Without a game entity no line is logged and LoggedHP
// stays as it was, but the bar is still scaled.
void OstrakHPComponent::UpdateBar()
{
    // The log follows the bar: one line per change, none for a repeat.
    if (CurrentHP != LoggedHP)
        if (OstrakGameEntity* entity = HostEntity(GetMyHost()))
        {
            LoggedHP = CurrentHP;
            GameConsole::Print(0, 0, "HP %s: %.1f of %.1f", entity->GetName().GetTextSafe(), double(CurrentHP),
                               double(Health));
        }
    // The scale is the fraction left, so 30 of 80 gives 0.375. The division relies on the
    // constructor keeping Health above zero.
    if (HPBarFill)
        HPBarFill->SetScaleXYZ(CurrentHP / Health, 1.0f, 1.0f);
}

void OstrakHPComponent::HideBar()
{
    if (HPBar)
        HPBar->SetVisible(false, true, true);
}

// The record is also the answer: Killed is reset first and set only if this hit kills, so the
// sender can read it afterwards. A hit on someone already dead leaves it false.
void OstrakHPComponent::TakeHit(OstrakHitRecord& hit)
{
    hit.Killed = false;
    OstrakGameEntity* entity = HostEntity(GetMyHost());
    // The dead take no more hits: a second death would kill twice and write
    // the killer into the diary twice.
    if (entity && entity->IsDead())
        return;
    // Die may destroy the entity, and a plain pointer would not show that. The safe pointer is
    // asked again before the entity is used further.
    SafePointer<Entity> self(entity);
    // The effect is created before any damage is applied, while the entity is certain to exist.
    ShowHitVisualization(hit);
    bool dies = hit.Kill;
    if (!hit.Kill)
    {
        float d = hit.Damage;
        // The shield takes away a fraction: 20 damage with a "Shield" of 0.25 costs 15 hit points.
        // Damage of zero or less is not scaled, and a hit with Kill set skips both shield and
        // subtraction.
        if (d > 0.0f)
            if (OstrakItemEntity* item = HostItem(GetMyHost()))
                d *= 1.0f - item->GetParameterValue(NameString("Shield"));
        CurrentHP -= d;
        if (CurrentHP > 0.0f)
            UpdateBar();
        else
            dies = true;
    }
    if (dies)
    {
        // The rest may be below zero, or untouched after a Kill hit, so it is set to exactly 0.
        // The bar and log are brought up to date before Die, after which the owner may be gone.
        CurrentHP = 0.0f;
        UpdateBar();
        HideBar();
        if (entity)
            entity->Die(NameString(), hit.HitType, hit.DeathFlag ? 1 : 0, hit.DeathValue);
        entity = self.Get() ? entity : nullptr;
        auto* attacker = dynamic_cast<OstrakGameEntity*>(hit.Attacker.Get());
        // The diary needs the victim's name, which is asked from the victim itself, so nothing is
        // written if it did not survive Die as an object. Only kills by dwellers are logged.
        if (attacker && entity)
        {
            OstrakPersonalInfo info;
            entity->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
            if (attacker->GetGroup() & OSTRAK_GROUP_DWELLER)
                gOstrakDiary.LogCharacterKilled(attacker, info.Name, 4);
        }
        hit.Killed = true;
        // With the owner gone, its host and this component can no longer be relied on, so nothing
        // after this point may run.
        if (!entity)
            return;
    }
    if (OstrakItemEntity* item = HostItem(GetMyHost()))
        item->SetHealth(CurrentHP, Health);
    if (!entity || !self.Get())
        return;
    // The hit is left on the blackboard for other code to read, and Update removes it later.
    // Amount holds the damage before the shield, so it can be larger than the hit points lost.
    if (DynArray<AIHPReducer>* reducers = entity->GetBlackboard().GetHPReducers(NameString("HPReducers")))
    {
        AIHPReducer r;
        r.Amount = hit.Damage;
        r.Source = hit.Attacker.Get();
        r.Critical = hit.Critical ? 1 : 0;
        r.HitKind = hit.HitType;
        r.HitReactionTime = hit.CooldownTime;
        r.Covered = hit.InCover ? 1 : 0;
        r.Side = hit.ShotDirection;
        r.Flags[0] = hit.Kill ? 1 : 0;
        r.Flags[1] = hit.Killed ? 1 : 0;
        r.Flags[2] = hit.NoHitVisualization ? 1 : 0;
        r.Flags[3] = hit.PushAfterShot ? 1 : 0;
        r.Name = hit.HitAnimationName;
        reducers->Add(r);
    }
    if (hit.HitType == 1)
        AskHitReaction(hit);
    // Only hits on dwellers shake the gamepad. Kill is tested as well because such a hit may carry
    // no damage.
    if ((hit.Damage > 0.0f || hit.Kill) && (entity->GetGroup() & OSTRAK_GROUP_DWELLER))
        gOstrakGameDelegate.VibrateGamepad(gOstrakMainParams.GamepadVibrationDwellerDamageStrength,
                                           gOstrakMainParams.GamepadVibrationDwellerDamageStrength,
                                           gOstrakMainParams.GamepadVibrationDwellerDamageDuration);
}

void OstrakHPComponent::ShowHitVisualization(const OstrakHitRecord& hit)
{
    // The negated comparison also rejects a damage that is not a number. A Kill hit without damage
    // shows no effect.
    if (!(hit.Damage > 0.0f) || hit.NoHitVisualization)
        return;
    const NameString& name = gOstrakGraphicsConfig.HitVisualizationTemplateName;
    OstrakGameEntity* entity = HostEntity(GetMyHost());
    if (!entity || name.IsEmpty())
        return;
    Entity* visual = gEntityManager.CreateEntityInGame(name.GetText(), entity, Matrix::ONE, 0);
    if (!visual)
        return;
    BoundingBox4 box;
    // The box starts inside out, so the first bounds added to it replace both corners completely.
    box.Min.Set(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX);
    box.Max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (MeshEntity* body = entity->GetCollidableChild())
        box.Expand3D(body->GetLocalBoundingBox(), body->GetGlobalLocationMatrix());
    Vector centre;
    box.GetCenter(centre);
    centre.w = 1.0f;
    visual->SetGlobalPosition(centre);
    // The direction is turned into quarter turns: 0 gives no rotation, 1 gives -90 degrees.
    visual->SetGlobalRotation3(0.0f, 0.0f, -90.0f * float(hit.ShotDirection));
}

// The caller must have made sure that the host is a game entity, since the pointer is used here
// without a check.
void OstrakHPComponent::AskHitReaction(const OstrakHitRecord& hit)
{
    OstrakGameEntity* entity = HostEntity(GetMyHost());
    // A climbing character gets no suffer animation. A critical hit pushes it down instead, and
    // other hits leave it climbing.
    if (entity->IsMovingClimbingUp(true))
    {
        if (hit.Critical)
            entity->GetHost().SendEvent(OSTRAK_EVENT_PUSHDOWN, nullptr, true);
        return;
    }
    OstrakSufferRequest suffer;
    suffer.Duration = -1.0f;
    suffer.Resume = true;
    suffer.AsPush = hit.PushAfterShot;
    suffer.Interruptible = false;
    // A name given by the hit is used as it stands, so the critical and cover flags then change
    // neither the animation nor its duration.
    if (!hit.HitAnimationName.IsEmpty())
    {
        suffer.Stem = hit.HitAnimationName;
        suffer.DuringTurns = true;
    }
    else
    {
        // The name is assembled from parts. A critical hit from the front on someone in cover,
        // with variant 1, gives "hit-normal-front-critical-cover-2"; a plain hit on stairs with
        // variant 0 stays "hit-stairs". The order of the parts matters, because the result must
        // match an animation name.
        char name[128];
        if (entity->IsMovingOnStairs(true))
            snprintf(name, sizeof(name), "hit-stairs");
        else
        {
            snprintf(name, sizeof(name), "hit-normal-%s", hit.ShotDirection == 1 ? "front" : "back");
            GameConsole::Print(0, 0, "ShotDir: %d", hit.ShotDirection);
        }
        size_t length = strlen(name);
        // Writes at the current end and measures again, so the next part follows on. The size
        // passed is the room left, which cuts a long text instead of overrunning the buffer.
        auto append = [&](const char* text) {
            snprintf(name + length, sizeof(name) - length, "%s", text);
            length = strlen(name);
        };
        if (hit.Critical)
        {
            append("-critical");
            // Only a critical hit replaces the duration of -1 with a configured time. It also
            // counts as a push and does not resume what was interrupted.
            suffer.Duration = gOstrakMainParams.CriticalHitAnimationTime;
            suffer.AsPush = true;
            suffer.Resume = false;
        }
        if (hit.InCover)
            append("-cover");
        // The variant is the animation set's: the draw need not replay.
        const int variant = rand() % 3;
        if (variant == 2)
            append("-3");
        else if (variant == 1)
            append("-2");
        suffer.Stem = NameString(name);
    }
    suffer.Overlay = true;
    entity->GetHost().SendEvent(OSTRAK_EVENT_SUFFER, &suffer, true);
}

void OstrakHPComponent::Update()
{
    if (OstrakGameEntity* entity = HostEntity(GetMyHost()))
        if (DynArray<AIHPReducer>* reducers = entity->GetBlackboard().GetHPReducers(NameString("HPReducers")))
            for (int i = 0; i < reducers->Size();)
            {
                // Age counts updates, not seconds. The old value is compared, so a record added
                // with age 0 is still kept by nine updates and removed by the tenth. After a
                // removal the index stays, because another record may now be in that place.
                const uint32_t age = (*reducers)[i].Age++;
                if (age >= 9)
                    reducers->Remove(i);
                else
                    ++i;
            }
    if (!HPBar)
        return;
    bool wanted = true;
    if (gOstrakMainParams.ShowHPBarsOnlyInCombatMode)
    {
        // The answer starts as false and the event may overwrite it, so the bar is hidden when
        // nobody is selected or nobody answers. It is the selected character's combat mode that
        // counts, not that of this component's owner.
        wanted = false;
        if (OstrakGameEntity* selected = gOstrakGameDelegate.GetFocusData()->GetSelected())
            selected->GetHost().SendEvent(OSTRAK_EVENT_ISINCOMBATMODE, &wanted, true);
    }
    // Visibility is set only when the wish changes, not at each update. It acts on the frame
    // element, while HideBar acts on the whole bar.
    if (wanted != HPBarShown)
    {
        HPBarShown = wanted;
        if (HPBarFrame)
            HPBarFrame->SetVisible(wanted, true, true);
    }
}

// Derives the hit points from the wound parameter: with "Wounded" at 25, a maximum of 100 and a
// Health of 80, the fraction is 0.75 and CurrentHP becomes 60.
void OstrakHPComponent::SyncWithWounded()
{
    OstrakItemEntity* item = HostItem(GetMyHost());
    if (!item)
        return;
    const float w = item->GetParameterValue(NameString("WoundedMaxValue"));
    // A maximum of zero or less would spoil the division below, so the hit points are then left
    // unchanged.
    if (!(w > 0.0f))
        return;
    // The clamp keeps the fraction between 0 and 1 even when the wound value is negative or above
    // its maximum.
    const float f = std::min(1.0f, std::max(0.0f, 1.0f - item->GetParameterValue(NameString("Wounded")) / w));
    CurrentHP = Health * f;
    UpdateBar();
}
