// Property tables of the RandomRoom tasks.
#include "Ostrak/Tasks/OstrakBTTaskRandomRoom.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityFindRandomRoom, BehaviourNode,
                      "Finds a random room that the entity can reach, other than the one it stands in, and sets the "
                      "room's centre as the position. Fails when no room meets the conditions. Writes the "
                      "position and, optionally, the target.", 2)

void BTTaskOstrakEntityFindRandomRoom::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityFindRandomRoom C;
    m->AddNameStringProperty("AvoidEntityWithTag", &C::AvoidEntityWithTag, BINDABLE, nullptr,
                             "ignore rooms containing at least one entity with this tag");
    m->AddMemberProperty<RTTIPropertyUnsigned>(
        "IgnoreWalkingNodesMask", &C::IgnoreWalkingNodesMask, BINDABLE_MASK, nullptr,
        "bit mask of the walking nodes to ignore");
    m->AddNameStringProperty("IgnoreWalkingNodeEntityTag", &C::IgnoreWalkingNodeEntityTag, BINDABLE, nullptr,
                             "ignore walking nodes on which an entity with this tag stands");
    m->AddMemberProperty<NameList>(
        "AdditionalIgnoreWalkingNodeEntityTags", &C::AdditionalIgnoreWalkingNodeEntityTags, BINDABLE, nullptr,
        "further tags treated like IgnoreWalkingNodeEntityTag");
    m->AddMemberProperty<NameList>("GoToTags", &C::GoToTags, 0, nullptr, "tags set on the resulting position");
    m->AddBoolProperty("SaveRoomAsTarget", &C::SaveRoomAsTarget, 0, nullptr,
                       "besides the position, save one of the room's modules as the target");
    m->AddFloatProperty("CheckPathDistance", &C::CheckPathDistance, 0, nullptr,
                        "longest path distance to the room; negative: the path length is not tested");
    m->SetLastPropertyVersion(2);
}
