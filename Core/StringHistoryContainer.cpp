/*
 * Makes the name list and its size limit reachable through the property system, under the names
 * given here.
 */
#include "Core/StringHistoryContainer.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

RTTI_IMPLEMENT_RECORD(StringHistoryContainer, "Names remembered in order, at most a maximum of them")

void StringHistoryContainer::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("History", &StringHistoryContainer::History, 0,
                                                                      nullptr, "Remembered names, oldest first");
    // Registering the limit enforces nothing: History is not shortened to it at this point.
    m->AddMemberProperty<RTTIPropertyUnsigned>("Maximum size", &StringHistoryContainer::MaximumSize, 0, nullptr,
                                               "Most names kept");
}
