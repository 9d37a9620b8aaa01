// Game flow and script steps: debug output, game events, the diary, skipping
// the day, the interface, screen effects, the end of the game and the dump of
// a character's AI memory; their property tables follow the logic.
#include "Ostrak/Tasks/OstrakBTTaskGameFlow.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Neither argument is used, so the message is printed whichever character's tree runs the node,
// and the task ends within the start call.
BehaviourStatus BTTaskOstrakDebugMessage::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // The text as it stands, never as a format.
    GameConsole::PrintText(3, 0, Message.GetTextSafe());
    return BEHAVIOUR_SUCCESS;
}

// Only a name that the event table doesn't know makes this node fail. Without a character, or with
// the name that stands for the table's size, nothing is sent and the node still succeeds.
BehaviourStatus BTTaskOstrakSendEvent::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // The name is turned into an id on each start, so a misspelt name shows up as a failing node
    // when the tree runs. A negative id means the name was not found.
    const int32_t id = OstrakEventIdFromName(EventName);
    if (id < 0)
        return BEHAVIOUR_FAILURE;
    // The table's last name stands for its size: no event has that id.
    OstrakGameEntity* me = GetCharacter(context);
    // Valid ids run from 0 to OSTRAK_EVENT_MAX - 1. If the constant were 50, id 49 would be sent
    // and id 50 dropped. The cast keeps the comparison signed, like the id itself.
    if (me && id < int32_t(OSTRAK_EVENT_MAX))
        me->GetHost().SendEvent(uint32_t(id), nullptr, true);
    // Reached whether or not the event went out, so a tree can't use this result to learn that
    // somebody received it.
    return BEHAVIOUR_SUCCESS;
}

// The entry goes to the one global diary, so the character that owns the tree plays no part in it.
BehaviourStatus BTTaskOstrakLogQuestEvent::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // EventTitle is passed as the id the diary looks for, not as text to show. The values come
    // straight from the node, and the result doesn't depend on what the diary does with them.
    gOstrakDiary.LogQuestEvent(EventTitle, EventText, VisibleInDayLog, 0);
    return BEHAVIOUR_SUCCESS;
}

// Each start asks for another skip, so a tree that loops over this node skips again on every pass.
BehaviourStatus BTTaskOstrakSkipTime::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // The delegate does the work. The node keeps no state and succeeds as soon as the call
    // returns.
    gOstrakGameDelegate.SkipDay();
    return BEHAVIOUR_SUCCESS;
}

// One value drives two things, the HUD layout and the cutscene flag. Undoing a node with Hide set
// takes a second node with Hide cleared.
BehaviourStatus BTTaskOstrakHideUI::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // There may be no HUD at this moment. The layout step is then left out and the node carries
    // on.
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
    {
        if (Hide)
            hud->HideHudLayout(0.0f);
        else
            hud->ShowHudLayout(0.0f);
    }
    // This stays outside the HUD test so that the flag follows Hide even when no HUD exists. Moved
    // inside, the flag would keep its old value in that case.
    gOstrakGameDelegate.SetCutsceneFlag(Hide);
    return BEHAVIOUR_SUCCESS;
}

// Fails when the name leads to no usable template. Otherwise it starts the effect and succeeds at
// once, without waiting for BlendTime to pass.
BehaviourStatus BTTaskOstrakActivateFSE::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    EntityTemplate* found = gTemplateManager.FindTemplateByName(FSETemplate.GetTextSafe(), true);
    // The cast gives null both for a name that wasn't found and for a template of another kind, so
    // the single test below covers both cases with the same error.
    auto* effect = dynamic_cast<SceneParametersTemplate*>(found);
    if (!effect)
    {
        GameConsole::PrintError(0, "BTTaskOstrakActivateFSE: Coudn't find %s template", FSETemplate.GetTextSafe());
        return BEHAVIOUR_FAILURE;
    }
    effect->Activate(0, BlendTime);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskEndGame::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // Mode is stored unsigned while the delegate takes an int, hence the cast. A node left at its
    // default passes 1.
    gOstrakGameDelegate.EndGame(int(Mode));
    return BEHAVIOUR_SUCCESS;
}

// Only reads the character's state and prints it; nothing on the blackboard is changed. Each
// section has its own switch, and without a character nothing is printed and the node still
// succeeds.
BehaviourStatus BTTaskOstrakEpicBlackboardDump::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    if (!me)
        return BEHAVIOUR_SUCCESS;
    AIBlackboard& board = me->GetBlackboard();
    if (DumpAttackTarget)
    {
        // A missing target gets a line of its own, so the reader of the log can tell it from a
        // section that is switched off.
        if (Entity* target = TargetIn(board, "AttackTarget"))
        {
            const Vector& at = target->GetGlobalPosition();
            GameConsole::Print(0, 0, "EPICDUMP: AttackTarget with name: %s at %f %f %f",
                               target->GetName().GetTextSafe(), double(at.x), double(at.y), double(at.z));
        }
        else
            GameConsole::Print(0, 0, "EPICDUMP: No attack target set");
    }
    // Unlike the target section, a missing destination record prints nothing at all.
    if (DumpGotoDestination)
        if (const AIDestination* destination = board.GetDestination(KeyGoToDestination()))
        {
            // Row 3 of the transform holds the translation, so this is the point the character is
            // heading for.
            const Vector& at = destination->Transform.v[3];
            // The entity and the action are both optional. The placeholder keeps a null pointer
            // from reaching %s, which would be undefined behaviour.
            const char* item = destination->TargetEntity ? destination->TargetEntity->GetName().GetTextSafe()
                                                         : "--NONE--";
            const char* action = destination->Action ? destination->Action->GetLuaClassName() : "--NONE--";
            GameConsole::Print(0, 0, "EPICDUMP: GoToDestination : %f %f %f, to item : %s with action: %s",
                               double(at.x), double(at.y), double(at.z), item, action);
        }
    // Memories whose entity no longer resolves are passed over. The position printed is the one
    // stored in the memory, which can differ from where the entity stands now.
    if (DumpRememberedEnemies)
        if (const DynArray<AIRememberedEnemy>* memories = board.GetRememberedEnemies(NameString("RememberedEnemies")))
            for (const AIRememberedEnemy& memory : *memories)
                if (Entity* entity = memory.Target.Get())
                    GameConsole::Print(0, 0, "EPICDUMP: Remember enemy with name: %s as: %s at: %f %f %f",
                                       entity->GetName().GetTextSafe(), memory.Name.GetTextSafe(),
                                       double(memory.Position.x), double(memory.Position.y),
                                       double(memory.Position.z));
    // Names are written in the order given on the node. An empty list writes nothing.
    for (const NameString& name : DumpVariables)
    {
        // A name without a value is printed as an empty string, so the output looks the same as
        // for a value that is itself empty.
        const NameString* value = board.GetNameString(name);
        GameConsole::Print(0, 0, "EPICDUMP: Value of %s is %s", name.GetTextSafe(),
                           value ? value->GetTextSafe() : "");
    }
    // Tags belong to the entity and not to its blackboard, so they are read from the character
    // directly.
    if (DumpTags)
        for (const NameString& tag : me->GetTags())
            GameConsole::Print(0, 0, "EPICDUMP: Tag: %s", tag.GetTextSafe());
    return BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakDebugMessage, BehaviourNode,
                      "Writes a debug message to the console; always succeeds.", 0)

void BTTaskOstrakDebugMessage::RegisterProperties(RTTIPropertyManager* m)
{
    // The flags are 0 and not BINDABLE, and the logic reads the member directly, so the text set
    // on the node is the one printed.
    m->AddNameStringProperty("Message", &BTTaskOstrakDebugMessage::Message, 0, nullptr, "the message");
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
    // Hide defaults to false, so an untouched node shows the interface and clears the cutscene
    // flag.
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
    // The unsigned property kind has to match the uint32_t member it points to.
    m->AddMemberProperty<RTTIPropertyUnsigned>("Mode", &BTTaskEndGame::Mode, 0, nullptr, "kind of ending");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEpicBlackboardDump, BehaviourNode,
                      "Writes various information to the console; always succeeds. Reads the target, the position, "
                      "the remembered entities and the remembered values.", 0)

void BTTaskOstrakEpicBlackboardDump::RegisterProperties(RTTIPropertyManager* m)
{
    // An untouched node writes the destination, the target and the remembered enemies. Tags are
    // off by default and the list of variables starts empty.
    typedef BTTaskOstrakEpicBlackboardDump C;
    m->AddBoolProperty("DumpGotoDestination", &C::DumpGotoDestination, 0, nullptr, "write the position");
    m->AddBoolProperty("DumpAttackTarget", &C::DumpAttackTarget, 0, nullptr, "write the current target");
    m->AddBoolProperty("DumpRememberedEnemies", &C::DumpRememberedEnemies, 0, nullptr,
                       "write all remembered entities");
    m->AddBoolProperty("DumpTags", &C::DumpTags, 0, nullptr, "write all tags of the entity");
    m->AddMemberProperty<NameList>("DumpVariables", &C::DumpVariables, 0, nullptr,
                                   "names of the remembered values to write");
}
