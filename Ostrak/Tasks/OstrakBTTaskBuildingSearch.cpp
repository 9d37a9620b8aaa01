// Property tables of the building-search tasks.
#include "Ostrak/Tasks/OstrakBTTaskBuildingSearch.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom, BehaviourNode,
                      "Starts the search of a building (or joins one begun nearby) and sets the first room to "
                      "check as the position; always succeeds.",
                      0)

void BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<NameList>("GoToTags", &BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom::GoToTags, 0,
                                   nullptr, "tags of the position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel, BehaviourNode,
                      "Sets the next room of the search as the position and fails; succeeds when the whole "
                      "building has been searched.",
                      0)

void BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel C;
    m->AddFloatProperty("MaxRange", &C::MaxRange, BINDABLE, nullptr,
                        "how far from the start the search goes; negative: no bound");
    m->AddIntProperty("FloorsLimitUp", &C::FloorsLimitUp, BINDABLE, nullptr, "most floors up; negative: no bound");
    m->AddIntProperty("FloorsLimitDown", &C::FloorsLimitDown, BINDABLE, nullptr,
                      "most floors down; negative: no bound");
    m->AddNameStringProperty("RangeTriggerName", &C::RangeTriggerName, BINDABLE, nullptr,
                             "a trigger of this name bounds the search");
    m->AddMemberProperty<NameList>("GoToTags", &C::GoToTags, 0, nullptr, "tags of the position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityLookForEnemyDecorator, BehaviourNode,
                      "Wraps the whole search of a building; the search tasks need it.", 0)

void BTTaskOstrakEntityLookForEnemyDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
