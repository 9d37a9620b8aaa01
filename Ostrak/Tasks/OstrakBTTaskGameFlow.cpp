// Property tables of the GameFlow tasks, and the debug message's logic.
#include "Ostrak/Tasks/OstrakBTTaskGameFlow.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakDebugMessage, BehaviourNode,
                      "Writes a debug message to the console; always succeeds.", 0)

void BTTaskOstrakDebugMessage::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Message", &BTTaskOstrakDebugMessage::Message, 0, nullptr, "the message");
}

BehaviourStatus BTTaskOstrakDebugMessage::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    GameConsole::PrintText(3, 0, Message.GetTextSafe());
    return BEHAVIOUR_SUCCESS;
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakSendEvent, BehaviourNode, "Sends a game event to the entity's component host.", 0)

void BTTaskOstrakSendEvent::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("EventName", &BTTaskOstrakSendEvent::EventName, 0, nullptr,
                             "name of the game event to send");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakLogQuestEvent, BehaviourNode,
                      "Logs an event in the diary. Reads EventTitle as the event id and EventText, usually "
                      "\"default\".", 0)

void BTTaskOstrakLogQuestEvent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakLogQuestEvent C;
    m->AddNameStringProperty("EventTitle", &C::EventTitle, 0, nullptr, "id of the event");
    m->AddNameStringProperty("EventText", &C::EventText, 0, nullptr, "text of the event; usually \"default\"");
    m->AddBoolProperty("VisibleInDayLog", &C::VisibleInDayLog, 0, nullptr,
                       "whether the entry is shown in the day log");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakSkipTime, BehaviourNode, "Skips the day.", 0)

void BTTaskOstrakSkipTime::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakHideUI, BehaviourNode, "Hides or shows the user interface.", 0)

void BTTaskOstrakHideUI::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Hide", &BTTaskOstrakHideUI::Hide, 0, nullptr, "true hides, false shows");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakActivateFSE, BehaviourNode,
                      "Starts an FSE, the screen effect described by an entity template.", 0)

void BTTaskOstrakActivateFSE::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakActivateFSE C;
    m->AddNameStringProperty("FSETemplate", &C::FSETemplate, 0, nullptr, "template of the FSE");
    m->AddFloatProperty("BlendTime", &C::BlendTime, 0, nullptr, "blend time of the effect");
}

OSTRAK_IMPLEMENT_TASK(BTTaskEndGame, BehaviourNode, "Ends the game; always succeeds.", 0)

void BTTaskEndGame::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyUnsigned>("Mode", &BTTaskEndGame::Mode, 0, nullptr, "kind of ending");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEpicBlackboardDump, BehaviourNode,
                      "Writes various information to the console; always succeeds. Reads the target, the position, "
                      "the remembered entities and the remembered values.", 0)

void BTTaskOstrakEpicBlackboardDump::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEpicBlackboardDump C;
    m->AddBoolProperty("DumpGotoDestination", &C::DumpGotoDestination, 0, nullptr, "write the position");
    m->AddBoolProperty("DumpAttackTarget", &C::DumpAttackTarget, 0, nullptr, "write the current target");
    m->AddBoolProperty("DumpRememberedEnemies", &C::DumpRememberedEnemies, 0, nullptr,
                       "write all remembered entities");
    m->AddBoolProperty("DumpTags", &C::DumpTags, 0, nullptr, "write all tags of the entity");
    m->AddMemberProperty<NameList>("DumpVariables", &C::DumpVariables, 0, nullptr,
                                   "names of the remembered values to write");
}
