// Property tables of the Speech tasks.
#include "Ostrak/Tasks/OstrakBTTaskSpeech.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySpeak, BehaviourNode,
                      "Makes the entity say a text; always succeeds. Reads the remembered entities and the target "
                      "(for the addressee of the speech).", 3)

void BTTaskOstrakEntitySpeak::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntitySpeak C;
    m->AddMemberProperty<NameList>("Texts", &C::Texts, BINDABLE_PREVIEW, nullptr,
                                   "the texts from which one is drawn at random");
    m->AddMemberProperty<NameList>("Animations", &C::Animations, 0, nullptr,
                                   "animations from which one is drawn and played while the text is said");
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr,
                       "the node waits until the said text has disappeared");
    m->AddBoolProperty("CanSkip", &C::CanSkip, 0, nullptr, "the player may skip the speech with a click");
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
