// The speech task: its logic and property table.
#include "Ostrak/Tasks/OstrakBTTaskSpeech.h"

#include <strings.h>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Turns the node's settings into one speech request, sends it to the character as an event and
// runs until the answered time is over. OnStart fills the request, picks the addressee and stores
// two times in the node's per-character data: when the speech ends and from when it may be
// skipped. OnUpdate compares the game time with these and, for the selected dweller only, lets the
// player cut the speech short. The sequence counter in the same data outlives single runs and goes
// back to zero only in ResetOwnData.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySpeak, BehaviourNode,
                      "Makes the entity say a text; always succeeds. Reads the remembered entities and the target "
                      "(for the addressee of the speech).", 3)

void BTTaskOstrakEntitySpeak::RegisterProperties(RTTIPropertyManager* m)
{
    // The names of the bindable properties (Texts, EnableSequencedSpeak, SequencedSpeakWithLoop,
    // Delay) are repeated as strings in OnStart's ReadBound calls, so rename both together. The
    // other settings are read straight from the members, and a binding on them would have no
    // effect there.
    typedef BTTaskOstrakEntitySpeak C;
    m->AddMemberProperty<NameList>("Texts", &C::Texts, BINDABLE_PREVIEW, nullptr,
                                   "the texts from which one is drawn at random");
    m->AddMemberProperty<NameList>("Animations", &C::Animations, 0, nullptr,
                                   "animations from which one is drawn and played while the text is said");
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr,
                       "the node waits until the said text has disappeared");
    m->AddBoolProperty("CanSkip", &C::CanSkip, 0, nullptr, "the player may skip the speech with a click");
    // This call names no property, so it must stay directly behind the Add call it belongs to; a
    // property inserted between them would take over the version.
    m->SetLastPropertyVersion(3);
    m->AddIntProperty("Priority", &C::Priority, 0, nullptr, "priority of the spoken text");
    m->AddBoolProperty("Localized", &C::Localized, 0, nullptr, "the texts are localised text ids");
    m->AddNameStringProperty("SpeechClass", &C::SpeechClass, 0, nullptr,
                             "links the speech to a class of the global text configuration, which sets among others "
                             "the least interval between speeches");
    m->AddBoolProperty("Event text", &C::EventText, 0, nullptr, "the text is an event text");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Event texts to fetch", &C::EventTextsToFetch, 0, nullptr,
                                               "how many texts to fetch");
    m->AddNameStringProperty("RememberedTargetName", &C::RememberedTargetName, 0, nullptr,
                             "name under which the memory holds the addressee of the text; when the speaker is a "
                             "non-player character and this is empty, the dweller is taken");
    m->AddBoolProperty("TakeTargetAsSpeechTarget", &C::TakeTargetAsSpeechTarget, 0, nullptr,
                       "take the target as the addressee instead of the remembered entity");
    m->AddBoolProperty("EnableSequencedSpeak", &C::EnableSequencedSpeak, BINDABLE, nullptr,
                       "instead of drawing at random, say the next text of the matching texts at each run, starting "
                       "from the first");
    m->AddBoolProperty("SequencedSpeakWithLoop", &C::SequencedSpeakWithLoop, BINDABLE, nullptr,
                       "in sequenced mode start again after the last text; false: after all texts were said the node "
                       "fails");
    m->AddFloatProperty("Delay", &C::Delay, BINDABLE, nullptr,
                        "delay of the text in seconds; with a delay the node ends at once, and "
                        "BTTaskOstrakEntityWaitForSpeak can wait for the text's end");
    m->AddBoolProperty("ProtectorRelated", &C::ProtectorRelated, 0, nullptr,
                       "when neither RememberedTargetName nor TakeTargetAsSpeechTarget is given, put in the name and "
                       "gender of the protector, alive or dead");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("TargetBlockingSpeak", &C::TargetBlockingSpeak, 0, nullptr,
                       "the speech may serve as a blocking speech of its addressee (one that a special waiting node "
                       "waits for)");
    m->SetLastPropertyVersion(2);
    m->AddFloatProperty("Min Visible Time", &C::MinVisibleTime, 0, nullptr,
                        "least time the text is shown, in seconds; 0: derived from the length of the text");
    m->SetLastPropertyVersion(3);
}

namespace
{
// Works in double and cuts off the fraction, so a result is never later than the exact time.
int64_t SecondsToTicks(double seconds) { return int64_t(seconds * Timer::TicksPerSecond); }

// The gamepad's accept button as the game's key setting names it at start.
const uint32_t GAMEPAD_ACCEPT = 4096;
const uint32_t MOUSE_LEFT = 65536;
const uint32_t MOUSE_RIGHT = 65537;
}  // namespace

// Polls the input of the current frame and has side effects: it collects a new touch and may take
// the gamepad button. Call it only when a skip is really possible. Without an input object nothing
// counts as pressed.
bool BTTaskOstrakEntitySpeak::SkipPressed()
{
    GameInput* input = gGame.Input;
    if (!input)
        return false;
    // Must come before HasNewTap below, which is asked about the touch collected here.
    input->GetNewTap();  // a touch that began this frame is taken
    if (input->IsMouseButtonPressedForTheFirstTime(MOUSE_LEFT) ||
        input->IsMouseButtonPressedForTheFirstTime(MOUSE_RIGHT) || input->HasNewTap())
        return true;
    // A button already ignored was taken by someone else this frame and does not count here.
    // Taking it in turn keeps the same press from also triggering other code that checks
    // IsKeyIgnored.
    if (input->IsXControllerKeyPressedForTheFirstTime(GAMEPAD_ACCEPT, CONTROLLERINDEX_ANY) &&
        !input->IsKeyIgnored(GAMEPAD_ACCEPT, CONTROLLERINDEX_ANY))
    {
        input->IgnoreKey(GAMEPAD_ACCEPT, CONTROLLERINDEX_ANY);
        return true;
    }
    return false;
}

// Settings that may be bound are read anew at each start, so a changed binding acts from the next
// run on, not on a speech already running.
BehaviourStatus BTTaskOstrakEntitySpeak::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    if (!own || !me)
        return BEHAVIOUR_FAILURE;
    const bool sequenced = ReadBoundBool(context, "EnableSequencedSpeak", EnableSequencedSpeak);
    const bool loop = ReadBoundBool(context, "SequencedSpeakWithLoop", SequencedSpeakWithLoop);
    const float delay = ReadBoundFloat(context, "Delay", Delay);

    SpeechRequest request;
    request.Texts = ReadBoundNameList(this, context, "Texts", Texts);
    request.Animations = Animations;
    request.Priority = Priority;
    request.Localized = Localized;
    request.Delay = delay;
    request.SpeechClass = SpeechClass;
    request.EventText = EventText;
    request.EventTextsToFetch = EventTextsToFetch;
    request.SequencedSpeak = sequenced;
    request.SequencedSpeakWithLoop = loop;
    // The counter moves on at each start, whether or not the speech is then said: the first start
    // after a reset sends 0, the next 1, then 2. Wrapping round or stopping at the last text is
    // left to the receiver, which gets the loop flag too.
    request.SequenceIndex = own->SequenceCounter++;
    request.TargetBlockingSpeak = TargetBlockingSpeak;
    request.MinVisibleTime = MinVisibleTime;

    const Time now = gGame.GameplayTimer.GetGameTime();
    // Set before the request is sent and counted from the start of the node, not from the end of a
    // delay.
    own->EarliestSkipTime = Time(now.Ticks + SecondsToTicks(SKIP_GUARD_SECONDS));

    // The addressee: my target, a remembered entity, or for an enemy the
    // first dweller.
    AIBlackboard& board = me->GetBlackboard();
    // The three sources exclude each other in this order. When the chosen one yields nobody, the
    // later ones are not tried and the request goes out without an addressee.
    if (TakeTargetAsSpeechTarget)
        request.Target = SafePointer<Entity>(TargetIn(board, "AttackTarget"));
    else if (!RememberedTargetName.IsEmpty())
    {
        // Names are compared without regard to case, and the first match wins.
        if (RememberedEnemyList* list = board.GetRememberedEnemies(NameString("RememberedEnemies")))
            for (int i = 0; i < list->Size(); ++i)
                if (strcasecmp((*list)[i].Name.GetTextSafe(), RememberedTargetName.GetTextSafe()) == 0)
                {
                    request.Target = (*list)[i].Target;
                    break;
                }
    }
    else
    {
        if (me->IsInGroups(OSTRAK_GROUP_ENEMY) && gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
            request.Target = SafePointer<Entity>(gOstrakScene->GetDweller(0));
        if (ProtectorRelated)
        {
            // Only a name and a gender are passed on here, not an entity, so this also works for a
            // protector who is dead. It can add to the dweller set just above.
            OstrakChildProtectorInfo protector;
            me->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, true);
            request.TargetName.Clear();
            const char16_t* text = nullptr;
            if (!protector.LocalizedProtectorName.IsEmpty() && gStringManager)
                text = gStringManager->GetStringForLanguage(protector.LocalizedProtectorName.GetTextSafe(),
                                                            protector.Female, 2, 14, nullptr, true, false);
            // A localised name takes precedence over the display name. It is copied unit by unit
            // with a closing zero; when no string was found, the loop is skipped and the name
            // consists of that zero alone.
            if (!protector.LocalizedProtectorName.IsEmpty())
            {
                for (const char16_t* c = text; c && *c; ++c)
                    request.TargetName.Add(uint16_t(*c));
                request.TargetName.Add(0);
            }
            else
                request.TargetName = protector.DisplayName;
            request.TargetGender = protector.Female;
        }
    }

    DynArray<float> answers;
    me->GetHost().SendEventWithFloatResults(OSTRAK_EVENT_SPEAK, &request, &answers, true);
    // The first answer is the length of the speech in seconds, 0 meaning that nothing is shown. A
    // delayed speech counts as accepted even with 0, but an empty answer list never does.
    if (answers.Size() > 0 && (answers[0] > 0.0f || delay > 0.0f))
    {
        if (!WaitForCompletion)
            return BEHAVIOUR_SUCCESS;
        // With an answer of 0 for a delayed speech the end time is the present, so the next update
        // already succeeds.
        own->EndTime = Time(now.Ticks + SecondsToTicks(answers[0]));
        return BEHAVIOUR_RUNNING;
    }
    // Nothing was said. A random speech succeeds all the same, so that a silent character does not
    // break its branch; a sequence without loop fails, which is how the tree learns that the texts
    // have run out.
    if (sequenced)
        return loop ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntitySpeak::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    if (!own || !me)
        return BEHAVIOUR_FAILURE;
    const Time now = gGame.GameplayTimer.GetGameTime();
    // Checked before any input, so a speech that has run out ends without using up a press.
    if (now.Ticks >= own->EndTime.Ticks)
        return BEHAVIOUR_SUCCESS;
    const OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
    // SkipPressed comes after these tests, so presses meant for something else are not taken while
    // this character is not selected or its speech cannot be skipped.
    if (!CanSkip || !selection || selection->GetSelected() != me || !me->HasTag("KV_Story1_dweller"))
        return BEHAVIOUR_RUNNING;
    if (!SkipPressed())
        return BEHAVIOUR_RUNNING;
    // Pressed too soon the press is spent and the speech goes on.
    if (now.Ticks < own->EarliestSkipTime.Ticks)
        return BEHAVIOUR_RUNNING;
    // Example: started at 10 s with an answer of 4, the speech ends by itself at 14 s. A press at
    // 10.5 s does nothing because the guard lasts until 10.75 s; a press at 11 s gets here,
    // silences the character and ends the node early.
    me->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntitySpeak::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    // Only the counter needs resetting; OnStart writes the times before OnUpdate reads them.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->SequenceCounter = 0;
}
