// Game flow and script steps: debug output, game events, the diary, skipping
// the day, the interface, screen effects, the end of the game and the dump of
// the AI memory; each acts in OnStart and ends at once. Logic and property
// tables in OstrakBTTaskGameFlow.cpp. Game thread only.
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
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Message;
};

// Sends a game event to the entity's component host.
class BTTaskOstrakSendEvent : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSendEvent)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString EventName;
};

// Logs an event in the diary. Reads EventTitle as the event id and EventText,
// usually "default".
class BTTaskOstrakLogQuestEvent : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakLogQuestEvent)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString EventTitle;
    NameString EventText;
    bool VisibleInDayLog = false;
};

// Skips the day.
class BTTaskOstrakSkipTime : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSkipTime)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
};

// Hides or shows the user interface.
class BTTaskOstrakHideUI : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakHideUI)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    bool Hide = false;
};

// Starts an FSE, the screen effect described by an entity template.
class BTTaskOstrakActivateFSE : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakActivateFSE)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString FSETemplate;
    float BlendTime = 0.0f;
};

// Ends the game; always succeeds.
class BTTaskEndGame : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskEndGame)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    uint32_t Mode = 1u;
};

// Writes various information to the console; always succeeds. Reads the
// target, the position, the remembered entities and the remembered values.
class BTTaskOstrakEpicBlackboardDump : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEpicBlackboardDump)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    bool DumpGotoDestination = true;
    bool DumpAttackTarget = true;
    bool DumpRememberedEnemies = true;
    bool DumpTags = false;
    DynArray<NameString> DumpVariables;
};
