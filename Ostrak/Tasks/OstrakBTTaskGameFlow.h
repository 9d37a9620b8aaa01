// Game flow and script steps: debug output, game events, the diary, skipping
// the day, the interface, screen effects and the end of the game. Property
// tables in OstrakBTTaskGameFlow.cpp; until their logic lands the tasks other
// than the debug message keep the task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Writes a debug message to the console; always succeeds.
class BTTaskOstrakDebugMessage : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakDebugMessage)

public:
    // Prints Message as it stands (never as a format) as a warning on the
    // general channel.
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Message;
};

// Sends a game event to the entity's component host.
class BTTaskOstrakSendEvent : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSendEvent)

public:
    NameString EventName;
};

// Logs an event in the diary. Reads EventTitle as the event id and EventText,
// usually "default".
class BTTaskOstrakLogQuestEvent : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakLogQuestEvent)

public:
    NameString EventTitle;
    NameString EventText;
    bool VisibleInDayLog = false;
};

// Skips the day.
class BTTaskOstrakSkipTime : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSkipTime)
};

// Hides or shows the user interface.
class BTTaskOstrakHideUI : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakHideUI)

public:
    bool Hide = false;
};

// Starts an FSE, the screen effect described by an entity template.
class BTTaskOstrakActivateFSE : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakActivateFSE)

public:
    NameString FSETemplate;
    float BlendTime = 0.0f;
};

// Ends the game; always succeeds.
class BTTaskEndGame : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskEndGame)

public:
    uint32_t Mode = 1u;
};

// Writes various information to the console; always succeeds. Reads the
// target, the position, the remembered entities and the remembered values.
class BTTaskOstrakEpicBlackboardDump : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEpicBlackboardDump)

public:
    bool DumpGotoDestination = true;
    bool DumpAttackTarget = true;
    bool DumpRememberedEnemies = true;
    bool DumpTags = false;
    DynArray<NameString> DumpVariables;
};
