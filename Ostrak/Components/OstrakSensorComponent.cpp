/*
 * Gives a living character sight and hearing, renewed on OSTRAK_EVENT_UPDATE. Sight has two
 * stages: GatherCandidates collects what the eye makes out now into the shared gCandidates, then
 * UpdateSight compares that with the SightTargets list on the blackboard, sends the range events,
 * keeps observers and HUD indicators in step and forgets targets lost for too long. UpdateHearing
 * treats the scene's noises and the HearingTargets list in a similar way. The lists outlive an
 * update, so death or removal has to undo the observers and indicators tied to the sight records.
 */
#include "Ostrak/Components/OstrakSensorComponent.h"

#include <cmath>

#include "Core/MathUtil.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"

RTTI_IMPLEMENT_CLASS(OstrakSensorConfig, OstrakComponentConfig, "A character's sight and hearing")

void OstrakSensorConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSensorConfig C;
    m->AddFloatProperty("SightRange", &C::SightRange, 0, nullptr, "Radius of the sight query around the eye");
    m->AddFloatProperty("SightRangeOnLadder", &C::SightRangeOnLadder, 0, nullptr, "Sight radius while climbing");
    m->AddFloatProperty("HearingMult", &C::HearingMult, 0, nullptr, "Multiplier of every noise's hearing range");
    m->AddFloatProperty("SightRememberTime", &C::SightRememberTime, 0, nullptr,
                        "Seconds a lost target or a silent noise is remembered");
    m->AddBoolProperty("OmnidirectionalSight", &C::OmnidirectionalSight, 0, nullptr, "Sees all around");
    m->AddFloatProperty("SightAngle", &C::SightAngle, 0, nullptr, "Full opening of the sight cone (degrees; <0: none)");
    m->AddFloatProperty("SightBackOffset", &C::SightBackOffset, 0, nullptr,
                        "The cone's apex lies this far behind the eye");
    m->AddFloatProperty("FractureOfSightAngleToSee", &C::FractureOfSightAngleToSee, 0, nullptr,
                        "Share of SightAngle a target's visible part must span");
}

OstrakComponent* OstrakSensorConfig::CreateComponent() { return new OstrakSensorComponent(this); }

OstrakHudScreen* (*OstrakSensorComponent::GetHud)() = &OstrakSensorComponent::DefaultGetHud;

OstrakHudScreen* OstrakSensorComponent::DefaultGetHud() { return gOstrakGameDelegate.GetGameHud(); }

namespace
{
// The candidates of the sight update running now; shared by every sensor
// and keeping its capacity.
DynArray<OstrakSightCandidate> gCandidates;
// The noises heard in the hearing update running now.
DynArray<OstrakSoundEntry*> gHeard;

// Sine of 15 degrees. A unit x-z direction whose x part is smaller than this lies within 15
// degrees of the vertical z axis.
const float kSin15 = 0.25881907f;
// Below this share of the facing's length its x component is rounding left
// by the turns (a body looking toward or away from the viewer).
const float kNoSideAlongX = 1e-3f;

const NameString& SightTargetsName()
{
    static const NameString name("SightTargets");
    return name;
}
const NameString& HearingTargetsName()
{
    static const NameString name("HearingTargets");
    return name;
}

// The group test stands in for a type check before the cast; null or an entity outside the group
// gives null.
OstrakGameEntity* AsGameEntity(Entity* entity)
{
    return entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) ? static_cast<OstrakGameEntity*>(entity) : nullptr;
}

bool IsDweller(const Entity* entity) { return (entity->GetGroup() & OSTRAK_GROUP_DWELLER) != 0; }

BoundingBox4 WorldBox(const Entity* entity)
{
    BoundingBox4 box = BoundingBox4::INVALID;
    box.Expand3D(entity->GetLocalBoundingBox(), entity->GetGlobalLocationMatrix());
    return box;
}

// The unit x-z direction from a to b (zero when they meet in x-z).
Vector DirectionXZ(const Vector& a, const Vector& b)
{
    // x runs along the building and z is the height; the depth y is dropped. From (0, 0) to (3, 4)
    // in x-z the length is 5 and the result (0.6, 0.8).
    Vector d(b.x - a.x, 0.0f, b.z - a.z, 0.0f);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length > 0.0f)
        d = d * (1.0f / length);
    return d;
}

// Tells whether the first and last visible points lie far enough apart as seen from the apex. A
// wider angle has a smaller cosine, hence the less-than: with a SightAngle of 90 and a share of
// 0.1 the directions must differ by more than 9 degrees, a dot product below 0.988.
bool AngleTest(const Vector& apex, const Vector& first, const Vector& last, const OstrakSensorConfig& c)
{
    const Vector u1 = DirectionXZ(apex, first);
    const Vector u2 = DirectionXZ(apex, last);
    return std::fabs(u1.x * u2.x + u1.z * u2.z) <
           std::cos(c.SightAngle * c.FractureOfSightAngleToSee * MATH_DEG2RAD);
}

void Send(OstrakGameEntity* self, uint32_t eventId, Entity* target)
{
    // Handlers get the address of this local, so they may read it only until SendEvent returns.
    Entity* slot = target;
    self->GetHost().SendEvent(eventId, &slot, true);
}

// The target seen from the eye hides behind its cover.
bool IsHidden(OstrakGameEntity* target, const Vector& eye)
{
    if (!target)
        return false;
    // With the switch on, only double-sided cover hides a target, wherever the eye is; otherwise
    // the answer depends on the eye's position.
    if (gOstrakMainParams.DisableHideAfterSideCovers)
        return target->IsInDoubleSidedCover();
    return target->IsCoveredFrom(eye);
}

// A new indicator from the HUD's template element of that name, following
// the entity's collidable child (the entity itself without one). None
// without a HUD, a template with a recipe or an entity.
UIElement* NewIndicator(const char* templateName, Entity* entity)
{
    OstrakHudScreen* hud = OstrakSensorComponent::GetHud ? OstrakSensorComponent::GetHud() : nullptr;
    if (!hud || !entity)
        return nullptr;
    UIElement* source = hud->FindElementByName(templateName);
    if (!source || !source->GetRecipe())
        return nullptr;
    UIElement* element = UIElementRecipe::CreateElement(source->GetRecipe(), source->GetRecipeTemplate(), 0,
                                                        UIRecipePropertyBinding::GlobalRegistry);
    if (!element)
        return nullptr;
    element->SetPosition(Vector(0.0f, 0.0f, 0.0f, 1.0f));
    hud->AddChild(element);
    Entity* follow = entity;
    if (OstrakGameEntity* game = AsGameEntity(entity))
        if (MeshEntity* mesh = game->GetCollidableChild())
            follow = mesh;
    hud->EnableEntityTracking(element, follow, 0, Vector(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    return element;
}

// The indicator stops following its entity and goes.
void ReleaseIndicator(SafePointer<UIElement>& marker)
{
    // Tracking ends before the Release, so the HUD does not go on following with a released
    // element. Without a HUD the element is released all the same, and an empty marker is just
    // reset.
    if (UIElement* element = marker.Get())
    {
        if (OstrakHudScreen* hud = OstrakSensorComponent::GetHud ? OstrakSensorComponent::GetHud() : nullptr)
            hud->DisableEntityTracking(element);
        element->Release();
    }
    marker.Reset();
}

float ElapsedGameplayTime() { return gGame.GameplayTimer.GetElapsedGameTime(); }
}  // namespace

OstrakSensorComponent::OstrakSensorComponent(OstrakSensorConfig* config)
    : OstrakComponent(config), SensorConfig(config)
{
    EventList.Add(OSTRAK_EVENT_UPDATE);
    EventList.Add(OSTRAK_EVENT_GETSENSESRANGE);
    EventList.Add(OSTRAK_EVENT_POSTFSERENDER);
    EventList.Add(OSTRAK_EVENT_ENABLEITEMTRACKING);
    EventList.Add(OSTRAK_EVENT_CANBEINRANGE);
    EventList.Add(OSTRAK_EVENT_ISINRANGE);
    EventList.Add(OSTRAK_EVENT_DIE);
}

int OstrakSensorComponent::GetVisionPointCount()
{
    // Each point becomes a bit of a 32-bit mask through 1u << k, so MAX_VISION_POINTS must not
    // exceed 32. With fewer than two points, the tests that ask for two visible ones cannot pass.
    const int n = gOstrakMainParams.VisionPointsCount;
    return n < 0 ? 0 : (n > MAX_VISION_POINTS ? MAX_VISION_POINTS : n);
}

// Spreads the points evenly from 0.05 to 0.95 of the box height: four points lie at 0.05, 0.35,
// 0.65 and 0.95. A single point gets 0.05, as count - 1 would divide by zero.
float OstrakSensorComponent::GetVisionPointFraction(int index, int count)
{
    if (count < 2)
        return 0.05f;
    return 0.05f + float(index) * 0.9f / float(count - 1);
}

// Both vectors must have unit length in x-z. The absolute value makes the cone double, ahead and
// behind: with 90 degrees the limit is 0.707, so for the axis (1, 0) the directions (0.8, 0.6) and
// (-0.8, 0.6) are inside while (0.6, 0.8) is not.
bool OstrakSensorComponent::IsInsideCone(const Vector& axis, const Vector& direction, float angleDegrees)
{
    return std::fabs(axis.x * direction.x + axis.z * direction.z) >= std::cos(0.5f * angleDegrees * MATH_DEG2RAD);
}

OstrakGameEntity* OstrakSensorComponent::GetEntity() const
{
    OstrakComponentHost* host = GetMyHost();
    return host ? AsGameEntity(host->GetOwnerEntity()) : nullptr;
}

void OstrakSensorComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // GetEntity works through the host, so the targets are dropped before the base class handles
    // the removal.
    if (OstrakGameEntity* self = GetEntity())
        DropSightTargets(self);
    OstrakComponent::OnRemoveFromHost(host);
}

void OstrakSensorComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    (void)host;
    (void)result;
    OstrakGameEntity* self = GetEntity();
    if (!self || !SensorConfig)
        return;
    switch (eventId)
    {
    case OSTRAK_EVENT_UPDATE:
        Update(self);
        break;
    case OSTRAK_EVENT_POSTFSERENDER:
        DrawSightRange(self);
        break;
    case OSTRAK_EVENT_DIE:
        DropSightTargets(self);
        break;
    case OSTRAK_EVENT_ENABLEITEMTRACKING:
        if (data)
            EnableItemTracking(self, *static_cast<const uint8_t*>(data) != 0);
        break;
    case OSTRAK_EVENT_ISINRANGE:
        AnswerIsInRange(self, data);
        break;
    case OSTRAK_EVENT_CANBEINRANGE:
        AnswerCanBeInRange(data);
        break;
    case OSTRAK_EVENT_GETSENSESRANGE:
        if (data)
        {
            // The caller's buffer must hold two floats; the second is a factor, not a distance.
            static_cast<float*>(data)[0] = SensorConfig->SightRange;
            static_cast<float*>(data)[1] = SensorConfig->HearingMult;
        }
        break;
    default:
        break;
    }
}

void OstrakSensorComponent::Update(OstrakGameEntity* self)
{
    // OSTRAK_EVENT_DIE empties the sight list, and this return keeps a dead character from filling
    // it again. It precedes StartTimer, so start and stop stay paired.
    if (self->IsDead())
        return;
    gProfiler.StartTimer(PROFILE_TESTA, PROFILERTHREAD_GAME);
    UpdateSight(self);
    UpdateHearing(self);
    gProfiler.StopTimer(PROFILE_TESTA, PROFILERTHREAD_GAME);
}

// Chooses where the cone points. Off a ladder that is the facing. While climbing, the blackboard's
// AttackTarget turns the axis level towards its side, (1, 0) or (-1, 0) in x-z; without such a
// target the character sees all around.
Vector OstrakSensorComponent::ConeAxis(OstrakGameEntity* self, const Vector& facing, bool& climbing,
                                       bool& omnidirectional)
{
    Vector axis = facing;
    climbing = self->IsMovingClimbingUp(false);
    omnidirectional = SensorConfig->OmnidirectionalSight;
    if (climbing)
    {
        AITarget* attack = self->GetBlackboard().GetTarget(NameString("AttackTarget"));
        Entity* target = attack ? attack->Target.Get() : nullptr;
        if (!target)
            omnidirectional = true;
        else
        {
            const float tx = target->GetGlobalPosition().x;
            const float sx = self->GetGlobalPosition().x;
            if (tx > sx)
                axis = Vector(1.0f, 0.0f, 0.0f, 0.0f);
            else if (tx < sx)
                axis = Vector(-1.0f, 0.0f, 0.0f, 0.0f);
            else if (HasLastAxis)
                axis = LastAxis;  // straight above or below: the axis stays
        }
    }
    // Stored on every call, so a climber whose target has exactly its own x keeps the axis of the
    // previous update.
    LastAxis = axis;
    HasLastAxis = true;
    return axis;
}

// Fills gCandidates for one update. Each entity in range takes the first case that applies:
// touching the character, sight all around, the cone, or, with a negative SightAngle, sampling
// without a cone. Touching and a non-dweller's sight all around give the full mask 0xffffffff; the
// other cases set one bit per visible sample point.
void OstrakSensorComponent::GatherCandidates(OstrakGameEntity* self, const Vector& eye, const Vector& direction)
{
    const OstrakSensorConfig& c = *SensorConfig;
    gCandidates.Clear();

    // The facing, the cone's edges and its apex behind the eye.
    Vector facing(direction.x, 0.0f, direction.z, 0.0f);
    const float facingLength = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (facingLength > 0.0f)
        facing = facing * (1.0f / facingLength);
    // LoadYRotation is given degrees, unlike std::cos below. A SightAngle of 90 puts the edges 45
    // degrees to either side of the facing.
    Matrix rotation;
    rotation.LoadYRotation(0.5f * c.SightAngle);
    Vector edgePlus;
    edgePlus.Transform(facing, rotation);
    rotation.LoadYRotation(-0.5f * c.SightAngle);
    Vector edgeMinus;
    edgeMinus.Transform(facing, rotation);
    // A positive SightBackOffset gives the cone some width at the eye already. The apex serves the
    // angle geometry alone; sight lines start at the eye.
    const Vector apex(eye.x - c.SightBackOffset * facing.x, eye.y, eye.z - c.SightBackOffset * facing.z, eye.w);

    // Whatever overlaps the character's own box (stretched in depth) is seen.
    BoundingBox4 contact = BoundingBox4::INVALID;
    const bool hasContact = self->GetCollidableChild() != nullptr;
    if (hasContact)
    {
        contact = WorldBox(self->GetCollidableChild());
        // Stretching y by 1000 each way all but removes depth from the test: sharing x and z with
        // the character's box is enough for contact.
        contact.Min.y -= 1000.0f;
        contact.Max.y += 1000.0f;
    }

    bool climbing = false;
    bool omnidirectional = false;
    const Vector axis = ConeAxis(self, facing, climbing, omnidirectional);
    const float range = climbing ? c.SightRangeOnLadder : c.SightRange;
    const int points = GetVisionPointCount();
    const bool dweller = IsDweller(self);
    const float coneCos = std::cos(0.5f * c.SightAngle * MATH_DEG2RAD);
    // A facing across the building has no side along x: the sign of its
    // rounding residue used to pick one, so a character standing so saw a
    // target on one update and lost it on the next. It looks both ways.
    const float directionLength = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                            direction.z * direction.z);
    // Measured against the full length, depth included: (0.0005, 1, 0) has no side, while (0.1,
    // 0.99, 0) faces positive x.
    const bool bothSides = std::fabs(direction.x) <= kNoSideAlongX * directionLength;

    NearEntitiesGatherer gatherer;
    gatherer.InitWithEntitiesInRange(OSTRAK_GROUP_VISIBLETOSENSORS, eye, range);
    for (int g = 0; g < NearEntitiesGatherer::GetEntitiesNumber(); ++g)
    {
        OstrakGameEntity* other = AsGameEntity(NearEntitiesGatherer::GetEntity(g));
        if (!other || other == self)
            continue;
        MeshEntity* mesh = other->GetCollidableChild();
        if (!mesh)
            continue;
        const BoundingBox4 box = WorldBox(mesh);
        Vector centre;
        box.GetCenter(centre);
        if (!(other->GetGroup() & (OSTRAK_GROUP_DWELLER | OSTRAK_GROUP_ENEMY)))
        {
            // Objects are looked at from a little nearer, so their own walls
            // do not hide them.
            const Vector toEye = eye - centre;
            const float distance = toEye.Length();
            if (distance > 0.05f)
                centre = centre + toEye * (0.05f / distance);
        }

        OstrakSightCandidate candidate;
        candidate.Target = other;
        candidate.Eye = eye;
        // Contact needs no sight line and ignores the facing, so something at the character's back
        // is noticed too.
        if (hasContact && box.Overlaps3D(contact))
        {
            candidate.VisiblePoints = 0xffffffffu;
            gCandidates.Add(candidate);
            if (dweller)
                other->OnSeenByDweller();
            continue;
        }

        // Sampled points: visible bits, the first and last visible position.
        uint32_t visible = 0;
        int visibleCount = 0;
        bool steep = false;
        Vector first, last;
        auto pointAt = [&](int k) {
            const float f = GetVisionPointFraction(k, points);
            return Vector(centre.x, centre.y, box.Max.z * (1.0f - f) + box.Min.z * f, 1.0f);
        };
        // k rises from the top of the box down, so first and last end up as the outermost visible
        // points, which AngleTest compares.
        auto markVisible = [&](int k, const Vector& at) {
            visible |= 1u << k;
            if (visibleCount++ == 0)
                first = at;
            last = at;
        };

        if (omnidirectional)
        {
            if (!dweller)
            {
                if (gOstrakFieldOfVision.TestSightLine(eye, centre))
                {
                    candidate.VisiblePoints = 0xffffffffu;
                    gCandidates.Add(candidate);
                }
                continue;
            }
            for (int k = 0; k < points; ++k)
            {
                const Vector at = pointAt(k);
                bool seeThrough = false;
                if (!gOstrakFieldOfVision.TestSightLine(eye, at, &seeThrough))
                    continue;
                other->OnSeenByDweller();
                // A point reported as see-through still triggers OnSeenByDweller but does not help
                // to make the entity a sight target.
                if (!seeThrough)
                    markVisible(k, at);
            }
            if (visibleCount >= 2 && AngleTest(apex, first, last, c))
            {
                candidate.VisiblePoints = visible;
                gCandidates.Add(candidate);
            }
            continue;
        }

        // Directional: only what lies in front of the eye along x.
        if (!bothSides && !(direction.x * (centre.x - eye.x) > 0.0f))
            continue;
        // Points are measured from the apex against a double cone like that of IsInsideCone. The
        // test along x has already dropped targets behind the character, unless its facing has no
        // side.
        if (c.SightAngle >= 0.0f)
        {
            for (int k = 0; k < points; ++k)
            {
                Vector at = pointAt(k);
                const Vector d = DirectionXZ(apex, at);
                if (std::fabs(axis.x * d.x + axis.z * d.z) < coneCos)
                {
                    // Without snapping, a point outside the cone is skipped. With it, a target cut
                    // by the cone's edge is probed at the cut, even when its sample points lie
                    // outside.
                    if (!gOstrakMainParams.VisionPointsSnaping)
                        continue;
                    // Outside: the point slides onto the nearer cone edge,
                    // where the edge crosses the target's vertical line.
                    const Vector& edge = axis.z * d.x - axis.x * d.z > 0.0f ? edgePlus : edgeMinus;
                    const Vector far(apex.x + 100.0f * edge.x, apex.y, apex.z + 100.0f * edge.z, 1.0f);
                    Vector hit;
                    // If the edge misses the target's vertical line, sampling ends here; points
                    // marked earlier still count.
                    if (!OstrakFieldOfVision::IntersectSegments(apex, far, Vector(centre.x, 0.0f, box.Max.z, 1.0f),
                                                                Vector(centre.x, 0.0f, box.Min.z, 1.0f), &hit))
                        break;
                    at.x = hit.x;
                    at.z = hit.z;
                }
                if (!gOstrakFieldOfVision.TestSightLine(eye, at))
                    continue;
                markVisible(k, at);
                // A target almost straight above or below has its points lined up behind one
                // another, so they span hardly any angle and AngleTest could reject it. steep
                // waives that test, and one visible point is then enough. d is the direction
                // before snapping.
                steep = steep || std::fabs(d.x) < kSin15;
            }
            if (steep || (visibleCount >= 2 && AngleTest(apex, first, last, c)))
            {
                candidate.VisiblePoints = visible;
                gCandidates.Add(candidate);
            }
            continue;
        }
        // No cone here: direction drops no point, but two visible points and AngleTest are still
        // required.
        for (int k = 0; k < points; ++k)
        {
            const Vector at = pointAt(k);
            if (gOstrakFieldOfVision.TestSightLine(eye, at))
                markVisible(k, at);
        }
        if (visibleCount >= 2 && AngleTest(apex, first, last, c))
        {
            candidate.VisiblePoints = visible;
            gCandidates.Add(candidate);
        }
    }
}

// Works in a fixed order: age and drop old records, add or revive records from the candidates,
// then refresh the remembered enemies. Because ageing comes first, a record is not aged in the
// update that creates it. The loops hold references into the list across Send, so they rely on
// handlers not adding or removing records.
void OstrakSensorComponent::UpdateSight(OstrakGameEntity* self)
{
    const OstrakSensorConfig& c = *SensorConfig;
    Vector eye = self->GetGlobalPosition();
    self->GetEyePosition(eye);
    Vector direction = self->GetGlobalLocationMatrix().v[2];
    self->GetEyeTransform(direction);
    GatherCandidates(self, eye, direction);

    AIBlackboard& board = self->GetBlackboard();
    AISightTargetList* list = board.GetSightTargets(SightTargetsName());
    if (!list)
        return;
    const float elapsed = ElapsedGameplayTime();

    // The records: ageing, cover, leaving sight and forgetting.
    for (int i = 0; i < list->Size();)
    {
        AISightTarget& record = (*list)[i];
        Entity* target = record.Target.Get();
        if (!target)
        {
            list->Remove(i);
            continue;
        }
        OstrakGameEntity* game = AsGameEntity(target);
        // Grows on every update, in sight or not; only a lost target's return sets it back to 0.
        ++record.UpdatesSinceSeen;
        // A target may be in sight yet hidden by cover. It becomes truly seen on the first update
        // without cover, and taking cover again does not undo that while it stays in sight.
        if (record.Lost == 0 && !record.TrulyInSight && !IsHidden(game, eye))
        {
            Send(self, OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE, target);
            if (game)
                game->AddObserver(self);
            record.TrulyInSight = 1;
        }
        bool seen = false;
        for (const OstrakSightCandidate& candidate : gCandidates)
            seen = seen || candidate.Target == target;
        if (seen)
        {
            ++i;
            continue;
        }
        // Both events go out even if the target was never truly seen. TrulyInSight and the
        // observer stay in place for now and are settled when the target is forgotten or returns.
        if (record.Lost == 0)
        {
            Send(self, OSTRAK_EVENT_TARGETOUTOFSIGHTRANGE, target);
            Send(self, OSTRAK_EVENT_TARGETTRULYOUTOFSIGHTRANGE, target);
            ReleaseIndicator(record.Marker);
            record.Lost = 1;
            record.TimeSinceLost = 0.0f;
            if (ItemTracking && game)
                game->OnLostBySensor(self);
            ++i;
            continue;
        }
        // Counting starts on the update after the loss. With a SightRememberTime of 2 and updates
        // of 0.5 seconds, the fourth brings the sum to 2.0, which is not yet more than 2, and the
        // fifth removes the record.
        record.TimeSinceLost += elapsed;
        if (record.TimeSinceLost > c.SightRememberTime)
        {
            if (record.TrulyInSight)
            {
                record.TrulyInSight = 0;
                if (game)
                    game->RemoveObserver(self);
            }
            list->Remove(i);
            continue;
        }
        ++i;
    }

    // The candidates: new targets and targets seen again.
    for (const OstrakSightCandidate& candidate : gCandidates)
    {
        OstrakGameEntity* target = candidate.Target;
        int found = -1;
        for (int i = 0; i < list->Size() && found < 0; ++i)
            if ((*list)[i].Target.Get() == target)
                found = i;
        if (found >= 0)
        {
            AISightTarget& record = (*list)[found];
            // A target still in sight is left alone, so VisibilityValue keeps the mask from when
            // it came into sight, not the latest one.
            if (record.Lost == 0)
                continue;
            record.Lost = 0;
            record.UpdatesSinceSeen = 0;
            record.TimeSinceLost = 0.0f;
            record.Reported = 0;
            record.Marker = NewIndicator("SightIndicator", target);
            Send(self, OSTRAK_EVENT_TARGETINSIGHTRANGE, target);
            if (ItemTracking)
                target->OnSeenBySensor(self);
            // The observer kept through the loss is removed first, so that AddObserver below does
            // not register it twice; a target that returns hidden is left without one.
            if (record.TrulyInSight)
            {
                record.TrulyInSight = 0;
                target->RemoveObserver(self);
            }
            record.VisibilityValue = candidate.VisiblePoints;
            if (!IsHidden(target, eye))
            {
                Send(self, OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE, target);
                record.TrulyInSight = 1;
                target->AddObserver(self);
            }
            continue;
        }
        // For a new target the truly-in-sight event precedes both the plain one and the Add, so a
        // handler that asks OSTRAK_EVENT_ISINRANGE at that moment finds no record. A returning
        // target gets the two events the other way round.
        AISightTarget record;
        record.Target = SafePointer<Entity>(target);
        if (!IsHidden(target, eye))
        {
            Send(self, OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE, target);
            record.TrulyInSight = 1;
            target->AddObserver(self);
        }
        record.Marker = NewIndicator("SightIndicator", target);
        record.VisibilityValue = candidate.VisiblePoints;
        list->Add(record);
        Send(self, OSTRAK_EVENT_TARGETINSIGHTRANGE, target);
        if (ItemTracking)
            target->OnSeenBySensor(self);
    }

    // The remembered enemies follow what is still in the sight list.
    if (RememberedEnemyList* remembered = board.GetRememberedEnemies(NameString("RememberedEnemies")))
        for (int i = 0; i < remembered->Size();)
        {
            AIRememberedEnemy& memory = (*remembered)[i];
            Entity* enemy = memory.Target.Get();
            if (!enemy)
            {
                remembered->Remove(i);
                continue;
            }
            // Lost records count as well, so the position keeps following the enemy until the
            // sight record is forgotten, and then stays at its last value.
            for (const AISightTarget& record : *list)
                if (record.Target.Get() == enemy)
                {
                    memory.Position = enemy->GetGlobalPosition();
                    break;
                }
            ++i;
        }
}

void OstrakSensorComponent::UpdateHearing(OstrakGameEntity* self)
{
    const OstrakSensorConfig& c = *SensorConfig;
    Vector ear = self->GetGlobalPosition();
    if (MeshEntity* mesh = self->GetCollidableChild())
        WorldBox(mesh).GetCenter(ear);

    gHeard.Clear();
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetSoundEntryCount(); ++i)
        {
            OstrakSoundEntry* entry = gOstrakScene->GetSoundEntry(i);
            if (!entry || entry->Owner.Get() == self)
                continue;
            const float dx = entry->Position.x - ear.x;
            const float dy = entry->Position.y - ear.y;
            const float dz = entry->Position.z - ear.z;
            // A Range of 10 with a HearingMult of 1.5 reaches 15, so a noise 12 away is heard (144
            // <= 225). The sign test below is needed because squaring would turn a negative reach
            // into a valid one.
            const float reach = entry->Range * c.HearingMult;
            if (dx * dx + dy * dy + dz * dz <= reach * reach && reach >= 0.0f)
                gHeard.Add(entry);
        }

    AIHeardTargetList* list = self->GetBlackboard().GetHearingTargets(HearingTargetsName());
    if (!list)
        return;
    const float elapsed = ElapsedGameplayTime();
    for (int i = 0; i < list->Size();)
    {
        AIHeardTarget& record = (*list)[i];
        ++record.UpdatesSinceHeard;
        // Records are matched by noise, not by owner, so two noises of one character make two
        // records. A noise that no longer exists matches nothing and is remembered, then
        // forgotten, like one out of earshot.
        OstrakSoundEntry* noise = record.Noise.Get();
        bool heard = false;
        for (OstrakSoundEntry* entry : gHeard)
            heard = heard || (noise && entry == noise);
        if (heard)
        {
            ++i;
            continue;
        }
        if (record.Lost == 0)
        {
            ReleaseIndicator(record.Marker);
            record.Lost = 1;
            record.TimeSinceLost = 0.0f;
            ++i;
            continue;
        }
        record.TimeSinceLost += elapsed;
        if (record.TimeSinceLost > c.SightRememberTime)
        {
            list->Remove(i);
            continue;
        }
        ++i;
    }

    // Unlike sight, hearing sends no events; its result is the list itself. A noise without an
    // owner gets a record but no indicator.
    for (OstrakSoundEntry* entry : gHeard)
    {
        Entity* source = entry->Owner.Get();
        int found = -1;
        for (int i = 0; i < list->Size() && found < 0; ++i)
            if ((*list)[i].Noise.Get() == entry)
                found = i;
        if (found < 0)
        {
            AIHeardTarget record;
            record.Noise = SafePointer<OstrakSoundEntry>(entry);
            list->Add(record);
            found = list->Size() - 1;
            (*list)[found].Marker = NewIndicator("HearingIndicator", source);
        }
        else if ((*list)[found].Lost != 0)
        {
            AIHeardTarget& record = (*list)[found];
            record.Lost = 0;
            record.TimeSinceLost = 0.0f;
            record.UpdatesSinceHeard = 0;
            record.Reported = 0;
            record.Marker = NewIndicator("HearingIndicator", source);
        }
    }
}

// Ends sight at once, without range events or a time of remembering. Lost records are treated too,
// since a target keeps its observer while it is remembered. The hearing list is left as it is.
void OstrakSensorComponent::DropSightTargets(OstrakGameEntity* self)
{
    AISightTargetList* list = self->GetBlackboard().GetSightTargets(SightTargetsName());
    if (!list)
        return;
    for (AISightTarget& record : *list)
    {
        if (record.TrulyInSight)
        {
            record.TrulyInSight = 0;
            if (OstrakGameEntity* target = AsGameEntity(record.Target.Get()))
                target->RemoveObserver(self);
        }
        // A dead observer's markers would otherwise stay on the HUD.
        ReleaseIndicator(record.Marker);
    }
    list->Reset();
}

void OstrakSensorComponent::EnableItemTracking(OstrakGameEntity* self, bool enable)
{
    if (enable == ItemTracking)
        return;
    ItemTracking = enable;
    AISightTargetList* list = self->GetBlackboard().GetSightTargets(SightTargetsName());
    if (!list)
        return;
    // Brings the targets now in sight into line with the new switch. Lost ones are skipped;
    // UpdateSight tells them when they return.
    for (const AISightTarget& record : *list)
    {
        OstrakGameEntity* target = AsGameEntity(record.Target.Get());
        if (record.Lost != 0 || !target)
            continue;
        if (enable)
            target->OnSeenBySensor(self);
        else
            target->OnLostBySensor(self);
    }
}

void OstrakSensorComponent::AnswerIsInRange(OstrakGameEntity* self, void* data)
{
    if (!data)
        return;
    OstrakIsInRangeQuery& query = *static_cast<OstrakIsInRangeQuery*>(data);
    // Cleared first, so a missing list or record answers no to all three. A target in sight gives
    // InRange, with TrulyInSight if its cover has failed it; a lost one gives only Remembered.
    query.InRange = false;
    query.TrulyInSight = false;
    query.Remembered = false;
    AISightTargetList* list = self->GetBlackboard().GetSightTargets(SightTargetsName());
    if (!list)
        return;
    for (const AISightTarget& record : *list)
    {
        if (record.Target.Get() != query.Target)
            continue;
        if (record.Lost == 0)
        {
            query.InRange = true;
            query.TrulyInSight = record.TrulyInSight != 0;
        }
        else if (record.Lost == 1)
            query.Remembered = true;
        return;
    }
}

// Tells whether the target could be seen from query.Position, which need not be where the
// character stands. Facing and cone play no part: only the x-z distance and a free line to the
// target's centre count.
void OstrakSensorComponent::AnswerCanBeInRange(void* data)
{
    if (!data)
        return;
    OstrakCanBeInRangeRecord& query = *static_cast<OstrakCanBeInRangeRecord*>(data);
    query.Answer = 0;
    if (!query.Target)
        return;
    Vector centre;
    WorldBox(query.Target).GetCenter(centre);
    // A negative Range selects the configured SightRange; 0 does not. The factor 0.9 leaves a
    // margin: with a range of 20 the centre must be nearer than 18.
    const float range = query.Range >= 0.0f ? query.Range : SensorConfig->SightRange;
    const float dx = centre.x - query.Position.x;
    const float dz = centre.z - query.Position.z;
    if (std::sqrt(dx * dx + dz * dz) < 0.9f * range && gOstrakFieldOfVision.TestSightLine(query.Position, centre))
        query.Answer = 1;
}

// Repeats the choices of ConeAxis instead of calling it, so drawing leaves LastAxis unchanged; a
// change to those rules has to be made in both places.
void OstrakSensorComponent::DrawSightRange(OstrakGameEntity* self)
{
    const OstrakSensorConfig& c = *SensorConfig;
    if (!gOstrakMainParams.DrawSightRange || c.SightAngle < 0.0f)
        return;
    static const float colour[4] = {1.0f, 0.25f, 0.1f, 1.0f};
    Vector eye = self->GetGlobalPosition();
    self->GetEyePosition(eye);
    Vector direction = self->GetGlobalLocationMatrix().v[2];
    self->GetEyeTransform(direction);
    const bool climbing = self->IsMovingClimbingUp(false);
    AITarget* attack = climbing ? self->GetBlackboard().GetTarget(NameString("AttackTarget")) : nullptr;
    Entity* target = attack ? attack->Target.Get() : nullptr;
    if (climbing && !target)
    {
        Matrix sphere;
        sphere.LoadUniformScale(c.SightRangeOnLadder);
        sphere.v[3] = Vector(eye.x, eye.y, eye.z, 1.0f);
        gBrenilRenderer.DrawDebugSphere(sphere, colour);
        return;
    }
    Vector axis = DirectionXZ(Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(direction.x, 0.0f, direction.z, 1.0f));
    if (target)
    {
        const float tx = target->GetGlobalPosition().x;
        const float sx = self->GetGlobalPosition().x;
        if (tx != sx)
            axis = Vector(tx > sx ? 1.0f : -1.0f, 0.0f, 0.0f, 0.0f);
        else if (HasLastAxis)
            axis = LastAxis;
    }
    const float h = 0.5f * c.SightAngle * MATH_DEG2RAD;
    const float range = climbing ? c.SightRangeOnLadder : c.SightRange;
    // The range is a circle round the eye, but the edges start at the apex behind it, so length
    // runs from the apex to that circle. With an offset of 2, a half angle of 30 degrees and a
    // range of 10, side is 1, under is 99 and length is 1.73 + 9.95 = 11.68. When side exceeds the
    // range, under is negative and the root is taken of 0.
    const float side = c.SightBackOffset * std::sin(h);
    const float under = range * range - side * side;
    const float length = c.SightBackOffset * std::cos(h) + std::sqrt(under > 0.0f ? under : 0.0f);
    const Vector apex(eye.x - c.SightBackOffset * axis.x, eye.y, eye.z - c.SightBackOffset * axis.z, 1.0f);
    // A thin bar along its own z axis; place sets its start at the apex and turns it along the
    // edge.
    const BoundingBox4 box(Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(0.1f, 0.1f, length, 1.0f));
    for (float sign : {1.0f, -1.0f})
    {
        Matrix rotation;
        rotation.LoadYRotation(sign * 0.5f * c.SightAngle);
        Vector edge;
        edge.Transform(axis, rotation);
        Matrix place;
        place.LoadInverseLookAtLH(apex, Vector(apex.x + edge.x, apex.y, apex.z + edge.z, 1.0f),
                                  Vector(0.0f, 1.0f, 0.0f, 0.0f));
        gBrenilRenderer.DrawDebugBoxEx(box, place, colour, false, false);
    }
}
