// Stopping, leaving the level, repositioning and the path queries of
// OstrakNewMovementComponent: the least form.
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

#include <cmath>

#include "Ostrak/Shelter/OstrakScene.h"

void OstrakNewMovementComponent::StopWhenPossible(OstrakStopRecord* record)
{
    if (record)
        record->StoppedAtOnce = 1;
    StopMovement(false, false, false, true);
}

void OstrakNewMovementComponent::GetOutOfLevel() {}

void OstrakNewMovementComponent::Reposition(const OstrakRepositionRecord&) {}

void OstrakNewMovementComponent::GetPotentialStopPosition(OstrakStopPositionQuery& record)
{
    record.Position = Path.Size() ? Path[Path.Size() - 1].Position : GetPosition();
}

void OstrakNewMovementComponent::IsEntityOnPath(OstrakEntityOnPathRecord& record) { record.OnPath = 0; }

void OstrakNewMovementComponent::CalculateDistanceTo(OstrakDistanceRecord&) {}

bool OstrakNewMovementComponent::ResumeFromNearestPoint(bool endRootDrive)
{
    if (endRootDrive)
        DisableRootDrive(true);
    return HasCurrentPoint();
}

bool OstrakNewMovementComponent::PointReached()
{
    const OstrakPathPoint* point = GetCurrentPoint();
    if (!point)
        return false;
    Vector d;
    d.Sub(GetPosition(), point->Position);
    return d.Length() < 0.009f;
}

float OstrakNewMovementComponent::DistanceToLinkClass(int32_t linkClass)
{
    for (int i = PathIndex < 0 ? 0 : PathIndex; i < Path.Size(); ++i)
    {
        if (Path[i].LinkType != linkClass)
            continue;
        if (i == PathIndex)
            return 0.0f;
        const float x = i > 0 ? Path[i - 1].Position.x : GetPosition().x;
        return std::fabs(GetPosition().x - x);
    }
    return 3.4028235e38f;
}

OstrakEdgeRecord* OstrakNewMovementComponent::GetLinkEvaluators(int32_t pointIndex)
{
    Ostrak* shelter = GetShelter();
    if (!shelter || pointIndex < 0 || pointIndex >= Path.Size())
        return nullptr;
    OstrakEdgeRecord* record = shelter->GetEdgeRecord(Path[pointIndex].EdgeRecordIndex);
    return record && record->Evaluators.Size() > 0 ? record : nullptr;
}

void OstrakNewMovementComponent::FindStopPoint(bool)
{
    StopPoint = Path.Size() ? Path[Path.Size() - 1].Position : GetPosition();
}

bool OstrakNewMovementComponent::TryStopBeforeTarget(int32_t, float, float) { return true; }
