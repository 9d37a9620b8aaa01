/*
 * Runs the unseen sniper as a small state machine fed from two sides. Delegates on the area and
 * cover triggers report who enters and leaves, and the four enter and exit handlers turn that into
 * entries of SniperTargets. The update event drives Update, which drops dead or vanished
 * characters, starts hiding animations and fires once the waiting times are over. CurrentTarget is
 * an index into SniperTargets, so entries are removed through RemoveTarget, which keeps it in
 * step. All stored times are ticks of the gameplay clock, so they can be compared with Now
 * directly.
 */
#include "Ostrak/Components/OstrakSniperLocationComponent.h"

#include <cmath>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Core/Timer.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"

namespace
{
// The search starts with the entity itself, so a character that enters directly is found at once,
// and a part attached to it leads to the same character. Null gives null.
OstrakGameEntity* FirstGameEntityUp(Entity* entity)
{
    for (Entity* e = entity; e; e = e->GetParent())
        if (auto* game = dynamic_cast<OstrakGameEntity*>(e))
            return game;
    return nullptr;
}

// Null and anything that is not a game entity count as not dead, so callers test for null
// themselves.
bool IsDead(const Entity* character)
{
    const auto* game = dynamic_cast<const OstrakGameEntity*>(character);
    return game && game->IsDead();
}

int64_t Now() { return OstrakGameEntity::GameplayNow().Ticks; }

// Linear between the bounds: with 2 and 4, a draw of 0.25 gives 2.5. Equal bounds give a fixed
// value.
float Between(float low, float high) { return low + gRandomSeed.CongruentialRandom() * (high - low); }
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakSniperLocationComponentConfig, OstrakComponentConfig,
                     "An unseen sniper covering an area of a location")

void OstrakSniperLocationComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSniperLocationComponentConfig C;
    m->AddFloatProperty("ReloadTimeMin", &C::ReloadTimeMin, 0, nullptr, "Seconds between shots at a target");
    m->AddFloatProperty("ReloadTimeMax", &C::ReloadTimeMax, 0, nullptr, "Seconds between shots at a target");
    m->AddFloatProperty("CoveredReloadTimeMin", &C::CoveredReloadTimeMin, 0, nullptr,
                        "Seconds between shots without an exposed target");
    m->AddFloatProperty("CoveredReloadTimeMax", &C::CoveredReloadTimeMax, 0, nullptr,
                        "Seconds between shots without an exposed target");
    m->AddFloatProperty("AimTimeMin", &C::AimTimeMin, 0, nullptr, "Aim time at a new target");
    m->AddFloatProperty("AimTimeMax", &C::AimTimeMax, 0, nullptr, "Aim time at a new target");
    m->AddFloatProperty("DamageMin", &C::DamageMin, 0, nullptr, "Damage of a shot");
    m->AddFloatProperty("DamageMax", &C::DamageMax, 0, nullptr, "Damage of a shot");
    m->AddFloatProperty("EffectRange", &C::EffectRange, 0, nullptr, "Range of the miss effects around cover");
    m->AddNameStringProperty("SniperTriggerName", &C::SniperTriggerName, 0, nullptr, "The area under fire");
    m->AddNameStringProperty("CoverTriggersName", &C::CoverTriggersName, 0, nullptr, "The cover triggers");
    m->AddNameStringProperty("MissEffectsName", &C::MissEffectsName, 0, nullptr, "The miss effects");
    m->AddFloatProperty("CoverHitOnCoveredPeopleProbability", &C::CoverHitOnCoveredPeopleProbability, 0, nullptr,
                        "Chance that a shot at covered people hits their cover");
    m->AddNameStringProperty("AnimationName", &C::AnimationName, 0, nullptr, "Hiding animation of covered dwellers");
    m->AddNameStringProperty("SourceOfSoundEntityName", &C::SourceOfSoundEntityName, 0, nullptr,
                             "Where every sniper sound is played");
    m->AddNameStringProperty("OverrideSufferAnimation", &C::OverrideSufferAnimation, 0, nullptr,
                             "Suffer animation of a hit");
}

OstrakComponent* OstrakSniperLocationComponentConfig::CreateComponent()
{
    return new OstrakSniperLocationComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakSniperLocationComponent, OstrakComponent, "Shoots exposed characters")

void OstrakSniperLocationComponent::RegisterProperties(RTTIPropertyManager*) {}

// The configuration is kept as a plain pointer, so it must outlive the component. It may be null;
// the methods started from outside then do no shooting.
OstrakSniperLocationComponent::OstrakSniperLocationComponent(OstrakSniperLocationComponentConfig* config)
    : OstrakComponent(config), SniperConfig(config)
{
    EventList.Add(OSTRAK_EVENT_UPDATE);
}

void OstrakSniperLocationComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (!SniperConfig)
        return;
    // If the name finds nothing, or something that is not a trigger, the cast gives null and the
    // sniper simply has no area to watch.
    if (auto* trigger = dynamic_cast<TriggerEntity*>(
            gEntityManager.FindEntityByName(SniperConfig->SniperTriggerName.GetTextSafe())))
        trigger->SetGameplayDelegate(new OstrakSniperTriggerDelegate(this, false), true);
    DynArray<Entity*> covers;
    if (!SniperConfig->CoverTriggersName.IsEmpty())
        gEntityManager.FindEntitiesContainingName(SniperConfig->CoverTriggersName.GetText(), covers);
    // Each cover trigger gets a delegate of its own, with the flag that sends its reports to the
    // cover handlers instead of the area handlers.
    for (Entity* e : covers)
        if (auto* trigger = dynamic_cast<TriggerEntity*>(e))
            trigger->SetGameplayDelegate(new OstrakSniperTriggerDelegate(this, true), true);
    if (!SniperConfig->SourceOfSoundEntityName.IsEmpty())
        SoundSource = SafePointer<Entity>(gEntityManager.FindEntityByName(SniperConfig->SourceOfSoundEntityName.GetText()));
}

void OstrakSniperLocationComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    if (eventId == OSTRAK_EVENT_UPDATE)
        Update();
    else
        OstrakComponent::HandleEvent(host, eventId, data, result);
}

// Works in double and rounds to the nearest tick. Negative seconds are valid input: SelectTarget
// can pass a negative difference.
int64_t OstrakSniperLocationComponent::SecondsToTicks(float seconds) const
{
    return static_cast<int64_t>(std::llround(double(seconds) * Timer::TicksPerSecond));
}

int OstrakSniperLocationComponent::FindTarget(const Entity* character) const
{
    for (int i = 0; i < SniperTargets.Size(); ++i)
        if (SniperTargets[i].Character.Get() == character)
            return i;
    return -1;
}

// Later entries move down by one, so an index behind the removed one has to follow: with
// CurrentTarget 3, removing entry 1 makes it 2. Removing the current entry leaves -2, and the
// caller then has to select again.
bool OstrakSniperLocationComponent::RemoveTarget(int index)
{
    SniperTargets.Remove(index);
    if (index < CurrentTarget)
        --CurrentTarget;
    else if (index == CurrentTarget)
    {
        CurrentTarget = -2;
        return true;
    }
    return false;
}

// The range depends on CurrentTarget at the time of the call, so whether a target is set must be
// settled before this runs.
void OstrakSniperLocationComponent::Reload()
{
    if (!SniperConfig)
        return;
    const float seconds = CurrentTarget >= 0 ? Between(SniperConfig->ReloadTimeMin, SniperConfig->ReloadTimeMax)
                                             : Between(SniperConfig->CoveredReloadTimeMin,
                                                       SniperConfig->CoveredReloadTimeMax);
    NextShotTime = Now() + SecondsToTicks(seconds);
}

// Takes the character in the area and out of cover with the earliest ExposedSince; on a tie the
// earlier entry stays. An unchanged choice returns early, so the running aim time is not
// restarted. This is why a lost target is marked -2 and not left as it was: if entry 0 goes and
// its successor slides into index 0, the old index would look unchanged and the newcomer would
// inherit the old aim time.
void OstrakSniperLocationComponent::SelectTarget(bool afterCover)
{
    int best = -1;
    for (int i = 0; i < SniperTargets.Size(); ++i)
    {
        const OstrakSniperTarget& t = SniperTargets[i];
        if (t.InSniperTrigger && t.CoverCount == 0 && (best < 0 || t.ExposedSince < SniperTargets[best].ExposedSince))
            best = i;
    }
    if (best == CurrentTarget || !SniperConfig)
        return;
    CurrentTarget = best;
    if (afterCover && best >= 0)
    {
        // Someone who just left cover is shot sooner: the reload that ran
        // was the slower one for covered people.
        const float covered = 0.5f * (SniperConfig->CoveredReloadTimeMin + SniperConfig->CoveredReloadTimeMax);
        const float exposed = 0.5f * (SniperConfig->ReloadTimeMin + SniperConfig->ReloadTimeMax);
        // The shift is the difference of the two average reloads. With covered times of 4 to 8
        // seconds and exposed times of 2 to 4, the averages are 6 and 3, so the shot comes 3
        // seconds earlier. The new aim time below still has to pass as well.
        NextShotTime -= SecondsToTicks(covered - exposed);
    }
    AimEndTime = Now() + SecondsToTicks(Between(SniperConfig->AimTimeMin, SniperConfig->AimTimeMax));
}

void OstrakSniperLocationComponent::OnSniperTriggerEnter(Entity* character)
{
    if (!character || IsDead(character))
        return;
    // An entry may already exist without the character being in the area, because a cover trigger
    // can report it first.
    const int index = FindTarget(character);
    bool wasInside = false;
    if (index >= 0)
    {
        OstrakSniperTarget& t = SniperTargets[index];
        wasInside = t.InSniperTrigger;
        t.InSniperTrigger = true;
        // Someone entering under cover is not exposed yet; the time is then set when the last
        // cover is left.
        if (t.CoverCount == 0)
            t.ExposedSince = Now();
    }
    else
    {
        OstrakSniperTarget t;
        t.InSniperTrigger = true;
        t.Character = SafePointer<Entity>(character);
        t.ExposedSince = Now();
        SniperTargets.Add(t);
    }
    if (!wasInside)
    {
        // Only the first character in an empty area starts the wait; later arrivals must not put
        // off the pending shot. No target is set at this point, so the time is drawn from the
        // covered range.
        if (TargetsInSniperTrigger == 0)
            Reload();
        ++TargetsInSniperTrigger;
    }
    if (CurrentTarget != 0)
        SelectTarget(false);
}

void OstrakSniperLocationComponent::OnSniperTriggerExit(Entity* character)
{
    const int index = FindTarget(character);
    if (index < 0)
        return;
    OstrakSniperTarget& t = SniperTargets[index];
    // Read before the entry can be removed, since t refers into the array. It also keeps the count
    // right when an exit comes for a character known only from a cover trigger.
    const bool wasInside = t.InSniperTrigger;
    t.InSniperTrigger = false;
    bool wasCurrent = index == CurrentTarget;
    // A character still in cover keeps its entry, so that its cover count survives if it comes
    // back into the area.
    if (t.CoverCount == 0)
        wasCurrent = RemoveTarget(index);
    if (wasInside)
        --TargetsInSniperTrigger;
    if (wasCurrent)
    {
        // Needed for the entry that was kept; for a removed one, RemoveTarget has already done
        // this.
        CurrentTarget = -2;
        SelectTarget(false);
    }
}

void OstrakSniperLocationComponent::OnCoverTriggerEnter(Entity* character)
{
    if (!character || IsDead(character))
        return;
    const int index = FindTarget(character);
    if (index >= 0)
    {
        // Cover is counted, not flagged, because cover triggers may overlap: going from one into a
        // second gives 2, and leaving the first gives 1, which is still covered.
        ++SniperTargets[index].CoverCount;
        if (index == CurrentTarget)
            SelectTarget(false);
        return;
    }
    // Known from cover alone: InSniperTrigger stays false, so the character is neither counted in
    // TargetsInSniperTrigger nor open to selection until it enters the area.
    OstrakSniperTarget t;
    t.CoverCount = 1;
    t.Character = SafePointer<Entity>(character);
    SniperTargets.Add(t);
}

void OstrakSniperLocationComponent::OnCoverTriggerExit(Entity* character)
{
    const int index = FindTarget(character);
    if (index >= 0)
    {
        OstrakSniperTarget& t = SniperTargets[index];
        if (t.CoverCount > 0)
            --t.CoverCount;
        if (t.CoverCount == 0)
        {
            // The result can be ignored here: a current target is always inside the area, so an
            // entry outside it cannot be the current one.
            if (!t.InSniperTrigger)
                RemoveTarget(index);
            else
                t.ExposedSince = Now();
        }
    }
    // A sniper already aiming keeps its target, as whoever has just left cover has been exposed
    // for the shortest time.
    if (CurrentTarget < 0)
        SelectTarget(true);
}

void OstrakSniperLocationComponent::PlayShot(Entity* at)
{
    const char* entry = at ? "Weapons_SniperShot" : "Weapons_SniperShot3D";
    float delay = 0.0f;
    float variation = 0.0f;
    gSoundEntriesContainer.GetSoundEntryRandomTimeValues(entry, delay, variation);
    const float u = gRandomSeed.CongruentialRandom();
    // The start varies evenly around the entry's delay: with delay 0.5, variation 0.2 and u 0.25
    // it is 0.5 + 0.2 * 0.5 = 0.6.
    gSoundEntriesContainer.PlaySoundEntry(entry, at, 0, nullptr, 0, nullptr, delay + variation * (1.0f - 2.0f * u),
                                          1.0f);
}

// Called only from Update, which has checked the configuration and the index and has just dropped
// dead and vanished characters.
void OstrakSniperLocationComponent::Shoot()
{
    Entity* target = SniperTargets[CurrentTarget].Character.Get();
    OstrakHitRecord hit;
    hit.Damage = Between(SniperConfig->DamageMin, SniperConfig->DamageMax);
    hit.Attacker = SafePointer<Entity>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
    hit.HitType = 1;
    hit.ShotDirection = 0;
    hit.HitAnimationName = SniperConfig->OverrideSufferAnimation;
    hit.PushAfterShot = true;
    // The hit event may end in the target's destruction, so the sound below asks this weak pointer
    // and not the raw one.
    SafePointer<Entity> alive(target);
    GameConsole::Print(0, 4, "Sniper: shoots %s for %.1f", target ? target->GetName().GetTextSafe() : "",
                       static_cast<double>(hit.Damage));
    if (auto* game = dynamic_cast<OstrakGameEntity*>(target))
        game->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
    PlayShot(SoundSource.Get() ? SoundSource.Get() : alive.Get());
    // The target's entry is not touched here; if the shot killed the character, the next Update
    // finds it dead and picks another.
    Reload();
}

void OstrakSniperLocationComponent::ShootAtCover()
{
    // Comes first so that each way out of this method, the early returns included, has started a
    // new wait. Otherwise the next update would fire again.
    Reload();
    // A draw above the probability misses: with 0.5, a draw of 0.7 goes wide and 0.3 hits the
    // cover.
    if (gRandomSeed.CongruentialRandom() > SniperConfig->CoverHitOnCoveredPeopleProbability)
    {
        GameConsole::Print(0, 4, "Sniper: a shot at people in cover goes wide");
        PlayShot(SoundSource.Get());
        return;
    }
    DynArray<Entity*> named;
    if (!SniperConfig->MissEffectsName.IsEmpty())
        gEntityManager.FindEntitiesContainingName(SniperConfig->MissEffectsName.GetText(), named);
    DynArray<SFXEntity*> effects;
    const float range = SniperConfig->EffectRange;
    const Entity* covered = nullptr;
    for (const OstrakSniperTarget& t : SniperTargets)
    {
        const Entity* character = t.Character.Get();
        if (!character || !t.InSniperTrigger || t.CoverCount == 0)
            continue;
        // Used only for the log lines. The effect chosen below may be near a different covered
        // character.
        if (!covered)
            covered = character;
        const Vector& at = character->GetGlobalPosition();
        for (Entity* e : named)
        {
            auto* effect = dynamic_cast<SFXEntity*>(e);
            const Vector& p = e->GetGlobalPosition();
            // The range is tested on each axis, so it is a box and not a sphere: with range 20, an
            // effect 15 away on all three axes counts, though it is about 26 away. An effect near
            // several covered characters is added once and gets no extra chance.
            if (effect && std::fabs(p.x - at.x) <= range && std::fabs(p.y - at.y) <= range &&
                std::fabs(p.z - at.z) <= range && !effects.Contains(effect))
                effects.Add(effect);
        }
    }
    const char* coveredName = covered ? covered->GetName().GetTextSafe() : "";
    if (effects.Size() == 0)
    {
        GameConsole::Print(0, 4, "Sniper: a shot hits the cover of %s", coveredName);
        PlayShot(SoundSource.Get());
        return;
    }
    // The list is not empty here, so the remainder is a valid index: a draw of 7 with 3 effects
    // gives 1.
    SFXEntity* effect = effects[static_cast<int>(gRandomSeed.MultiplyCarryRandom() % uint32_t(effects.Size()))];
    GameConsole::Print(0, 4, "Sniper: a shot hits the cover of %s, flashing %s", coveredName,
                       effect->GetName().GetTextSafe());
    effect->Restart();
    PlayShot(SoundSource.Get() ? SoundSource.Get() : effect);
}

void OstrakSniperLocationComponent::Update()
{
    if (!SniperConfig)
        return;
    // The index advances only past entries that stay, because after a removal the next entry sits
    // at the same index.
    for (int i = 0; i < SniperTargets.Size();)
    {
        OstrakSniperTarget& t = SniperTargets[i];
        Entity* character = t.Character.Get();
        if (!character || IsDead(character))
        {
            if (t.InSniperTrigger)
                --TargetsInSniperTrigger;
            // The new choice may be a dead character further down the list; the loop reaches it
            // later and selects again.
            if (RemoveTarget(i))
                SelectTarget(false);
            continue;
        }
        auto* game = dynamic_cast<OstrakGameEntity*>(character);
        // Needs cover only, not presence in the area. The three checks on what the dweller is
        // doing keep the animation from being restarted at each update or cutting off movement and
        // item actions.
        if (game && t.CoverCount > 0 && game->IsInGroups(OSTRAK_GROUP_DWELLER) && !SniperConfig->AnimationName.IsEmpty() &&
            !game->IsPlayingSimpleAnimation() && !game->IsDuringMovement() && !game->IsRunningItemAction())
            game->PlaySimpleAnimation(SniperConfig->AnimationName, true);
        ++i;
    }
    const int64_t now = Now();
    if (CurrentTarget >= 0 && CurrentTarget < SniperTargets.Size())
    {
        // Both waits must be over, so the later one decides: a reload ending at 10 seconds and an
        // aim ending at 12 give a shot at 12.
        if (now < NextShotTime || now < AimEndTime)
            return;
        Shoot();
        return;
    }
    // With no current target, everyone counted in the area is in cover. An empty area draws no
    // fire.
    if (TargetsInSniperTrigger > 0 && now >= NextShotTime)
        ShootAtCover();
}

// The component is held weakly and may be gone by now; then nothing is reported. Entities with no
// game entity among themselves and their parents are ignored too.
void OstrakSniperTriggerDelegate::OnTriggerEntered(Entity* entity)
{
    OstrakSniperLocationComponent* component = Component.Get();
    OstrakGameEntity* character = FirstGameEntityUp(entity);
    if (!component || !character)
        return;
    if (Cover)
        component->OnCoverTriggerEnter(character);
    else
        component->OnSniperTriggerEnter(character);
}

void OstrakSniperTriggerDelegate::OnTriggerExited(Entity* entity)
{
    OstrakSniperLocationComponent* component = Component.Get();
    OstrakGameEntity* character = FirstGameEntityUp(entity);
    if (!component || !character)
        return;
    if (Cover)
        component->OnCoverTriggerExit(character);
    else
        component->OnSniperTriggerExit(character);
}
