/*
 * Turns speech requests into bubbles that follow a character and routes conversation events.
 * OSTRAK_EVENT_SPEAK leads from HandleEvent to OnSpeak, which collects candidate ids, filters
 * recently used ones, checks the interval of the speech class, fades the old bubble and hands the
 * chosen line to ShowBubble. Update counts the timers down and passes queued requests to OnSpeak
 * again when they are due. Each component remembers its own last lines, while a second ring of
 * lines is shared by all components.
 */
#include "Ostrak/Components/OstrakSpeechComponenet.h"

#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// What anyone in the scene said lately, so that two characters do not repeat
// each other's lines either.
NameString gSceneRecentTexts[OstrakSpeechComponent::RECENT_TEXTS];
// The next slot to write, so the newest line lies one slot before it, wrapping at the start of the
// ring.
int gSceneRecentIndex = 0;

// Built once on first use, so that ShowBubble and Update add and remove the very same name.
const NameString& TagDuringSpeech()
{
    static const NameString tag("DuringSpeech");
    return tag;
}

// Removes one entry at most. A name that is not in the list changes nothing, so an unused ring
// slot, which holds an empty name, leaves ordinary candidates alone.
void RemoveFirst(DynArray<NameString>& list, const NameString& name)
{
    for (int i = 0; i < list.Size(); ++i)
        if (list[i] == name)
        {
            list.Remove(i);
            return;
        }
}

// The candidate ids of one requested text, filtered by the speech tags: an id
// with a folder between the searched path and its last part carries that
// folder as its tag.
void CollectTagged(const char* path, const char* text, const DynArray<NameString>& speechTags,
                   DynArray<NameString>& out)
{
    DynArray<NameString> ids;
    gStringManager->CollectStringIds(path, ids);
    if (ids.IsEmpty())
    {
        // Nothing was found under the variant folder, so the search is repeated with the plain
        // text. The length n is taken only afterwards, because tags are looked for behind the path
        // that really found the ids.
        path = text;
        gStringManager->CollectStringIds(path, ids);
    }
    const size_t n = std::strlen(path);
    // An id's tag is the text between the first two slashes at or after the
    // searched path's length; kept as a span of the id, not interned.
    struct Tagged
    {
        const char* Tag;
        size_t Length;
        const NameString* Id;
    };
    // Both lists point into ids, which must stay unchanged until the last id has been copied to
    // out.
    DynArray<Tagged> tagged;
    DynArray<const NameString*> plain;
    for (const NameString& id : ids)
    {
        const char* s = id.GetTextSafe();
        // Example with path Greet, n = 5: Greet/Angry/01 has slashes at 5 and 11, so the length is
        // 11 - 5 - 1 = 5 and the tag is Angry. Greet/01 has no second slash, gets length 0 and
        // counts as plain. The strlen test keeps s + n inside an id that is shorter than the path.
        const char* first = std::strlen(s) > n ? std::strchr(s + n, '/') : nullptr;
        const char* second = first ? std::strchr(first + 1, '/') : nullptr;
        const size_t length = second ? size_t(second - first - 1) : 0;
        // A folder named Default counts as no tag: Greet/Default/01 goes to the plain ids.
        if (length > 0 && !(length == 7 && std::strncmp(first + 1, "Default", 7) == 0))
            tagged.Add(Tagged{first + 1, length, &id});
        else
            plain.Add(&id);
    }
    bool matched = false;
    for (const NameString& speechTag : speechTags)
    {
        const char* wanted = speechTag.GetTextSafe();
        const size_t wantedLength = std::strlen(wanted);
        // The speech tag Default asks for the plain ids in addition to those of the other tags.
        // Without it they are used only when no tag has matched.
        if (std::strcmp(wanted, "Default") == 0)
        {
            for (const NameString* id : plain)
                out.Add(*id);
            matched = matched || !plain.IsEmpty();
            continue;
        }
        // The lengths must agree because the span is not terminated: strncmp over 3 characters
        // alone would let the wanted tag Ang match Angry.
        for (const Tagged& entry : tagged)
            if (entry.Length == wantedLength && std::strncmp(entry.Tag, wanted, wantedLength) == 0)
            {
                out.Add(*entry.Id);
                matched = true;
            }
    }
    // Example: the character has the tag Sad, the ids offer Angry and plain ones, so the plain
    // ones are taken. If the ids offer Angry only, this text adds nothing.
    if (!matched)
        for (const NameString* id : plain)
            out.Add(*id);
}

}  // namespace

// ShowBubble asks this replaceable function for the parent of a new bubble; a null answer means
// that no bubble is built.
UIElement* (*OstrakSpeechComponent::FindBubbleParent)() = &OstrakSpeechComponent::DefaultBubbleParent;

UIElement* OstrakSpeechComponent::DefaultBubbleParent()
{
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    UIElement* container = hud ? hud->GetContentContainer() : nullptr;
    // A hidden container is treated like a missing one.
    return container && container->IsVisible() ? container : nullptr;
}

// ---------------------------------------------------------------------------
// Config

RTTI_IMPLEMENT_CLASS(OstrakSpeechComponentConfig, OstrakComponentConfig, "Speech bubbles of a character")

void OstrakSpeechComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeechComponentConfig C;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names;
    m->AddMemberProperty<Names>("SpeechTags", &C::SpeechTags, 0, nullptr, "Speech tags the character starts with");
    m->AddMemberProperty<Names>("DialogueTags", &C::DialogueTags, 0, nullptr, "Dialogue tags given at first init");
    m->AddNameStringProperty("Speech Variant", &C::SpeechVariant, 0, nullptr, "Folder put before every text id");
}

OstrakComponent* OstrakSpeechComponentConfig::CreateComponent() { return new OstrakSpeechComponent(this); }

// ---------------------------------------------------------------------------
// Component

RTTI_IMPLEMENT_CLASS(OstrakSpeechComponent, OstrakComponent, "Speaks lines in bubbles")

void OstrakSpeechComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeechComponent C;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names;
    m->AddNameStringProperty("Current Speech Variant", &C::CurrentSpeechVariant, 0, nullptr, nullptr);
    m->AddMemberProperty<Names>("DialogueTags", &C::DialogueTags, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLastUsedDialogueEntry>>(
        "LastUsedDialogues", &C::LastUsedDialogues, 0, nullptr, nullptr);
}

OstrakSpeechComponent::OstrakSpeechComponent(OstrakSpeechComponentConfig* config)
    : OstrakComponent(config), SpeechConfig(config)
{
    // Every id listed here has its case in HandleEvent; a new event needs an entry in both places.
    for (uint32_t id : {OSTRAK_EVENT_SPEAK, OSTRAK_EVENT_SHUTUP, OSTRAK_EVENT_BEGINCONVERSATION,
                        OSTRAK_EVENT_REQUESTCONVERSATION, OSTRAK_EVENT_RESPONSETOCONVERSATION, OSTRAK_EVENT_UPDATE,
                        OSTRAK_EVENT_FINISHCONVERSATION, OSTRAK_EVENT_ISDURINGCONVERSATION,
                        OSTRAK_EVENT_ACCEPTCONVERSATION, OSTRAK_EVENT_FORCEFINISHCONVERSATION,
                        OSTRAK_EVENT_SETSPEECHVARIANT, OSTRAK_EVENT_ONFIRSTINIT, OSTRAK_EVENT_CLEARDIALOGUETAGS,
                        OSTRAK_EVENT_ADDDIALOGUETAG, OSTRAK_EVENT_REMOVEDIALOGUETAG, OSTRAK_EVENT_ISDURINGSPEECH,
                        OSTRAK_EVENT_ADDSPEECHTAG, OSTRAK_EVENT_BLOCKINGSPEECH, OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH,
                        OSTRAK_EVENT_GETTIMESINCELASTSPEECHORDIALOGUE})
        EventList.Add(id);
    if (config)
        CurrentSpeechVariant = config->SpeechVariant;
    // One record per speech class known at construction. OnSpeak finds no record for a class that
    // joins the global list later and so does not limit it.
    for (const OstrakSpeechClassConfig& speechClass : gOstrakSpeechesConfig.Classes)
        SpeechClassUses.Add(SpeechClassUse{speechClass.ClassName, Time()});
}

OstrakSpeechComponent::~OstrakSpeechComponent()
{
    // The pending wait and fades are dropped first, so that the deletion does not queue up behind
    // them. A bubble that is already fading needs nothing here, as ShutUp has queued its deletion.
    if (UIElement* bubble = Bubble.Get())
    {
        bubble->RemoveAllActions();
        bubble->Delete(0, 0);
    }
}

// The speech tags are taken from the config here, when the component joins a host; the dialogue
// tags follow only with OSTRAK_EVENT_ONFIRSTINIT.
void OstrakSpeechComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (SpeechConfig)
        for (const NameString& tag : SpeechConfig->SpeechTags)
            SpeechTags.Add(tag);
}

OstrakGameEntity* OstrakSpeechComponent::GetSpeaker() const
{
    return GetMyHost() ? dynamic_cast<OstrakGameEntity*>(GetMyHost()->GetOwnerEntity()) : nullptr;
}

const NameString& OstrakSpeechComponent::GetLastSpoken() const
{
    // RecentIndex is the next slot to write. Adding RECENT_TEXTS before the subtraction keeps the
    // index from going negative: for RecentIndex 0 the last slot is read. The name is empty until
    // a line has been chosen.
    return RecentTexts[(RecentIndex + RECENT_TEXTS - 1) % RECENT_TEXTS];
}

// Empties the ring shared by all speakers; each component's own RecentTexts stay as they are.
void OstrakSpeechComponent::ClearSceneRecentTexts()
{
    for (NameString& text : gSceneRecentTexts)
        text = NameString();
    gSceneRecentIndex = 0;
}

void OstrakSpeechComponent::HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void* result)
{
    // The event id alone decides the type behind data, so this pointer may be read only in the
    // cases that carry text.
    const char* text = static_cast<const char*>(data);
    switch (eventId)
    {
    case OSTRAK_EVENT_UPDATE:
        // The step just run: the game cuts each frame into steps of its own
        // length, so a conversation's lines and the queued speeches keep to
        // the bubbles' time.
        Update(gGame.GameTimer.GetElapsedGameTime());
        break;
    case OSTRAK_EVENT_ONFIRSTINIT:
        if (SpeechConfig)
            for (const NameString& tag : SpeechConfig->DialogueTags)
                DialogueTags.Add(tag);
        // Drops a tag equal to the one before it. After a removal i stays, because another entry
        // now sits there: A, A, B is cut at i = 1 to A, B, and B is tested next. Equal tags that
        // are not neighbours both remain.
        for (int i = 1; i < DialogueTags.Size();)
        {
            if (DialogueTags[i] == DialogueTags[i - 1])
                DialogueTags.Remove(i);
            else
                ++i;
        }
        break;
    case OSTRAK_EVENT_SPEAK:
        if (data)
            OnSpeak(*static_cast<SpeechRequest*>(data), static_cast<float*>(result));
        break;
    case OSTRAK_EVENT_ISDURINGSPEECH:
        // Only the current bubble counts; one that ShutUp has sent fading no longer does.
        if (data)
            *static_cast<uint8_t*>(data) = Bubble.Get() ? 1 : 0;
        break;
    case OSTRAK_EVENT_SHUTUP:
        ShutUp();
        break;
    case OSTRAK_EVENT_SETSPEECHVARIANT:
        CurrentSpeechVariant = NameString(text ? text : "");
        break;
    case OSTRAK_EVENT_CLEARDIALOGUETAGS:
        DialogueTags.Reset();
        break;
    case OSTRAK_EVENT_ADDDIALOGUETAG:
        if (text)
            DialogueTags.Add(NameString(text));
        break;
    case OSTRAK_EVENT_REMOVEDIALOGUETAG:
        // Removes every copy of the tag. Going backwards, a removal cannot make the loop skip an
        // entry that is still to be tested.
        if (text)
            for (int i = DialogueTags.Size() - 1; i >= 0; --i)
                if (DialogueTags[i] == NameString(text))
                    DialogueTags.Remove(i);
        break;
    case OSTRAK_EVENT_ADDSPEECHTAG:
        if (text)
            SpeechTags.Add(NameString(text));
        break;
    case OSTRAK_EVENT_BLOCKINGSPEECH:
        // Replaces the time left instead of adding to it, so a later, shorter block also shortens
        // the wait.
        if (data)
            BlockingTimeLeft = *static_cast<float*>(data);
        break;
    case OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH:
        if (data)
            *static_cast<uint8_t*>(data) = BlockingTimeLeft > 0.0f ? 1 : 0;
        break;
    case OSTRAK_EVENT_GETTIMESINCELASTSPEECHORDIALOGUE:
        if (data)
            *static_cast<float*>(data) = TimeSinceLastSpeech;
        break;
    case OSTRAK_EVENT_BEGINCONVERSATION:
        if (data)
            BeginConversation(*static_cast<ConversationRequest*>(data));
        break;
    case OSTRAK_EVENT_REQUESTCONVERSATION:
        if (data)
            OnRequestConversation(static_cast<SafePointer<Entity>*>(data)->Get());
        break;
    case OSTRAK_EVENT_ACCEPTCONVERSATION:
        if (data)
            AcceptConversation(*static_cast<AIConversationRequest*>(data));
        break;
    case OSTRAK_EVENT_RESPONSETOCONVERSATION:
        if (data)
            OnResponseToConversation(*static_cast<ConversationResponse*>(data));
        break;
    case OSTRAK_EVENT_FINISHCONVERSATION:
        // The payload is the Entity pointer itself, unlike that of
        // OSTRAK_EVENT_REQUESTCONVERSATION, which points to a SafePointer. Null is passed on.
        OnFinishConversation(static_cast<Entity*>(data));
        break;
    case OSTRAK_EVENT_FORCEFINISHCONVERSATION:
        ForceFinishConversation();
        break;
    case OSTRAK_EVENT_ISDURINGCONVERSATION:
        // Answered in the byte given, or in the integer answer slot of the
        // senders that collect answers.
        if (data)
            *static_cast<uint8_t*>(data) = ConversationState != 0 ? 1 : 0;
        if (result)
            *static_cast<int32_t*>(result) = ConversationState != 0 ? 1 : 0;
        break;
    default:
        break;
    }
}

// Gathers the ids for all texts of the request into one list, from which OnSpeak later picks. The
// result can be empty, for instance when localized text is asked for without a string manager.
void OstrakSpeechComponent::CollectCandidates(const SpeechRequest& request, DynArray<NameString>& out) const
{
    for (const NameString& text : request.Texts)
    {
        // Example: variant Old and text Greet give the path Old/Greet; without a variant the text
        // is the path.
        std::string path = text.GetTextSafe();
        if (!CurrentSpeechVariant.IsEmpty())
            path = std::string(CurrentSpeechVariant.GetTextSafe()) + "/" + path;
        if (!request.Localized)
            out.Add(NameString(path.c_str()));
        else if (!gStringManager)
            continue;
        else if (request.ExactTextIds)
        {
            if (!path.empty())
                gStringManager->CollectStringIds(path.c_str(), out);
            // The search without the variant folder runs only while no text of the request has
            // yielded an id so far.
            if (out.IsEmpty())
                gStringManager->CollectStringIds(text.GetTextSafe(), out);
        }
        else
            CollectTagged(path.c_str(), text.GetTextSafe(), SpeechTags, out);
    }
    for (int i = 1; i < out.Size();)
    {
        if (out[i] == out[i - 1])
            out.Remove(i);
        else
            ++i;
    }
}

// Takes recent lines out of the candidates, newest first, so the line spoken longest ago survives.
// Example: A, B and C were said in that order and are all candidates; C goes, then B, and A is
// left. The speaker's own ring never removes the last candidate.
void OstrakSpeechComponent::ApplyRepetitionFilter(DynArray<NameString>& candidates) const
{
    for (int k = 0; k < RECENT_TEXTS && candidates.Size() > 1; ++k)
        RemoveFirst(candidates, RecentTexts[(RecentIndex + RECENT_TEXTS - 1 - k) % RECENT_TEXTS]);
    // On a scavenging night the characters rather say nothing than repeat
    // one another.
    const bool scavenging = gOstrakGameDelegate.IsScavenge();
    for (int k = 0; k < RECENT_TEXTS; ++k)
    {
        // Normally one candidate is kept; on a scavenging night the limit is 0, so the list can
        // end up empty and OnSpeak then stays silent.
        if (candidates.Size() <= (scavenging ? 0 : 1))
            break;
        RemoveFirst(candidates, gSceneRecentTexts[(gSceneRecentIndex + RECENT_TEXTS - 1 - k) % RECENT_TEXTS]);
    }
}

// Runs one request from checks to bubble. The result is 0 when the request is queued, has nothing
// to say or lacks the bubble recipe, and 1 when it is refused for priority or interval or has no
// parent for the bubble; otherwise it is the time the line is shown. Refusals come before ShutUp,
// so they leave the current bubble alone.
void OstrakSpeechComponent::OnSpeak(const SpeechRequest& request, float* result)
{
    if (result)
        *result = 0.0f;
    if (request.Delay > 0.0f)
    {
        // The whole request is copied; priority, texts and interval are judged when it falls due.
        // Update passes no result then, so the sender does not learn the duration.
        DelayedSpeeches.Add(request);
        return;
    }
    // Equal priority is enough to replace a line: against a bubble of priority 2, a request of 1
    // is refused and one of 2 goes through.
    if (Bubble.Get() && request.Priority < BubblePriority)
    {
        if (result)
            *result = 1.0f;
        return;
    }

    OstrakComponentHost* host = GetMyHost();
    OstrakPersonalInfo speakerInfo;
    if (host)
        host->SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &speakerInfo, false);

    // The gesture is picked at random and sent before a text is chosen, so it does not depend on
    // the filters and the interval below. An empty name in the list stands for no gesture.
    if (!request.Animations.IsEmpty() && host)
    {
        const NameString& animation = request.Animations[gRandomSeed.MultiplyCarryRandom() % request.Animations.Size()];
        if (!animation.IsEmpty())
        {
            SimpleAnimationRequest play;
            play.Name = animation;
            host->SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &play, false);
        }
    }

    // The request's own gender and name serve only when the target is not an OstrakGameEntity;
    // otherwise the target's personal info decides.
    bool receiverIsMale = request.TargetGender == 0;
    DynArray<char16_t> characterName;
    auto* target = dynamic_cast<OstrakGameEntity*>(request.Target.Get());
    if (target)
    {
        OstrakPersonalInfo targetInfo;
        target->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &targetInfo, false);
        receiverIsMale = targetInfo.IsMale;
        // A child speaking to its protector calls it by its protector name.
        OstrakChildProtectorInfo protector;
        if (host)
            host->SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, false);
        const char16_t* protectorName =
            protector.Protector == target && !targetInfo.LocalizedProtectorName.IsEmpty() && gStringManager
                ? gStringManager->GetStringForLanguage(targetInfo.LocalizedProtectorName.GetText(),
                                                       targetInfo.IsMale ? 0 : 1, 2, LANGUAGE_CURRENT, nullptr, true,
                                                       false)
                : nullptr;
        if (protectorName)
        {
            for (const char16_t* unit = protectorName; *unit; ++unit)
                characterName.Add(*unit);
            characterName.Add(u'\0');
        }
        else
            targetInfo.GetDisplayName(characterName);
    }
    else
        for (uint16_t unit : request.TargetName)
            characterName.Add(char16_t(unit));

    // What happened lately, when the sender asks for it, replaces the texts.
    OstrakStoryEventSpeechesInfo events;
    // The request is const, so the event texts go into a copy. The copy is declared out here
    // because asked may point to it until the candidates are collected. Flags, priority and
    // sequence are still read from request.
    SpeechRequest withEvents;
    const SpeechRequest* asked = &request;
    if (request.EventText && host)
    {
        events.ToFetch = int32_t(request.EventTextsToFetch);
        host->SendEvent(OSTRAK_EVENT_GETSTORYEVENTSPEECHES, &events, false);
        if (events.SpeechData.Size() > 0)
        {
            GameConsole::Print(0, 0, "SpeechComponent: Event text found, removing default texts");
            withEvents = request;
            withEvents.Texts.Clear();
            for (const OstrakStoryEventSpeech& speech : events.SpeechData)
                withEvents.Texts.Add(speech.SpeechID);
            asked = &withEvents;
        }
    }

    DynArray<NameString> candidates;
    CollectCandidates(*asked, candidates);
    if (candidates.IsEmpty())
    {
        // A missing text yields a visible placeholder instead of silence, and the warnings list
        // the texts that were searched.
        candidates.Add(NameString("DEBUGTEXT_FINAL"));
        GameConsole::PrintWarning(4, "OstrakSpeechComponent::OnSpeak cannot find text");
        for (int i = 0; i < asked->Texts.Size(); ++i)
            GameConsole::PrintWarning(4, "Text %d: %s", i, asked->Texts[i].GetTextSafe());
    }
    // A sequence picks by index, and removing candidates would shift the lines under it.
    if (!request.SequencedSpeak && !request.SkipRepetitionFilter)
        ApplyRepetitionFilter(candidates);
    // Only the filter on a scavenging night can empty the list. Leaving here also protects the
    // modulo operations below from a zero size.
    if (candidates.IsEmpty())
        return;

    if (!request.SpeechClass.IsEmpty())
    {
        const float interval = gOstrakSpeechesConfig.GetMinimalTimeInterval(request.SpeechClass);
        // A negative interval means no limit. Example: with an interval of 30 seconds and the last
        // use 12 seconds ago, the request is refused; LastUse stays unchanged, so repeated
        // attempts do not lengthen the wait.
        if (interval >= 0.0f)
            for (SpeechClassUse& use : SpeechClassUses)
            {
                if (use.Name != request.SpeechClass)
                    continue;
                const Time now = OstrakGameEntity::GameplayNow();
                if ((now - use.LastUse).ToSeconds() < interval)
                {
                    if (result)
                        *result = 1.0f;
                    return;
                }
                use.LastUse = now;
                break;
            }
    }

    // Must come before ShowBubble: it moves the old bubble to FadingBubble, where ShowBubble sees
    // that the new one has to wait.
    ShutUp();

    int index = 0;
    if (!request.SequencedSpeak)
        index = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(candidates.Size()));
    else
    {
        index = request.SequenceIndex;
        // With 3 candidates and looping, index 4 becomes 1. Without looping, 4 is past the end and
        // nothing is said. A negative index is not wrapped, as the remainder would stay negative.
        if (index >= 0 && request.SequencedSpeakWithLoop)
            index %= candidates.Size();
        if (index < 0 || index >= candidates.Size())
            return;
    }
    const NameString chosen = candidates[index];

    // The event's hero, for the grammar and the name in the line.
    for (const OstrakStoryEventSpeech& speech : events.SpeechData)
    {
        // The chosen id may extend the event's SpeechID by further parts, so only the beginning is
        // compared: Event/Fire fits Event/Fire/01. The first fitting event wins.
        const char* prefix = speech.SpeechID.GetTextSafe();
        if (std::strncmp(chosen.GetTextSafe(), prefix, std::strlen(prefix)) != 0)
            continue;
        receiverIsMale = speech.HeroIsMale;
        for (uint16_t unit : speech.HeroName)
            characterName.Add(char16_t(unit));
        break;
    }

    // The line enters the speaker's ring and the shared one, each overwriting its oldest entry
    // once full. This happens before ShowBubble, so the line counts as used even if no bubble can
    // be shown.
    RecentTexts[RecentIndex] = chosen;
    RecentIndex = (RecentIndex + 1) % RECENT_TEXTS;
    gSceneRecentTexts[gSceneRecentIndex] = chosen;
    gSceneRecentIndex = (gSceneRecentIndex + 1) % RECENT_TEXTS;

    const float shown = ShowBubble(request, chosen, speakerInfo.IsMale, receiverIsMale, characterName);
    BubblePriority = request.Priority;
    if (result)
        *result = shown;
}

// Builds the bubble, attaches it to the HUD and queues its whole life: fade in, wait, fade out,
// deletion. The returned duration is the wait alone, without the fades.
float OstrakSpeechComponent::ShowBubble(const SpeechRequest& request, const NameString& chosen, bool speakerIsMale,
                                        bool receiverIsMale, const DynArray<char16_t>& characterName)
{
    UIElement* container = FindBubbleParent();
    // Checked before anything is created, so there is nothing to clean up on this path.
    if (!container)
        return 1.0f;
    UIElement* recipe = UIElement::CreateFromRecipe(
        gOstrakGameDelegate.IsPhoneLayout() ? "UI/Phones/Speech_Box" : "UI/Speech_Box", "Speech_Box");
    if (!recipe)
        return 0.0f;
    recipe->SetScaleUniform(14.0f);
    // The plain outer element carries fading, tracking and deletion, while the recipe inside it
    // keeps its own scale and position.
    UIElement* bubble = new UIElement();
    Bubble = bubble;
    bubble->RaiseFlag(UIFLAG_TRANSPARENT);
    bubble->AddChild(recipe);
    bubble->SetColorRGBA(1.0f, 1.0f, 1.0f, 0.0f);
    // Without ShowBubble the element stays at alpha 0 but still lives for its full duration, so it
    // counts as speech and holds its priority.
    if (request.ShowBubble)
    {
        // The line this one replaces fades where this one shows: this one
        // comes in once it has gone, so the two texts never lie one over
        // the other.
        if (FadingBubble.Get())
            bubble->Wait(0, 0, BUBBLE_FADE_SECONDS);
        bubble->ChangeColorRGBA(0, 0, BUBBLE_FADE_SECONDS, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    recipe->SetPositionXYZ(0.0f, 0.0f, 0.0f);

    int length = 0;
    if (auto* text = dynamic_cast<UITextBase*>(bubble->FindElementByName("TEXT")))
    {
        if (!characterName.IsEmpty())
        {
            // GetData is passed as plain text and needs a terminator, which is added to a copy
            // because characterName is const.
            DynArray<char16_t> name(characterName);
            name.Add(u'\0');
            StringReplacementContainer names;
            names.AddWideText(NameString("CharacterName"), name.GetData());
            text->SetReplacementContainer(&names);
        }
        if (request.Localized)
        {
            // Gender 0 stands for male and 1 for female. Both are set, like the name, before
            // SetLocalizedText, whose return value becomes the length that decides the duration.
            text->SetSubjectGender(speakerIsMale ? 0 : 1);
            text->SetReceiverGender(receiverIsMale ? 0 : 1);
            length = text->SetLocalizedText(chosen.GetTextSafe());
            GameString* record = gStringManager ? gStringManager->FindStringByPath(chosen.GetTextSafe()) : nullptr;
            // A localized line can bring its own animation, sent in addition to the one picked in
            // OnSpeak. During a conversation this is noted in ConversationAnimationPlaying.
            if (record && record->Animation && record->Animation[0] && GetMyHost())
            {
                SimpleAnimationRequest play;
                play.Name = NameString(record->Animation);
                play.Loop = record->AnimationLoop ? 1 : 0;
                play.PivotMode = record->AnimationPivotDrive;
                play.BlendTime = record->AnimationBlendTime;
                GetMyHost()->SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &play, false);
                if (ConversationState != 0)
                    ConversationAnimationPlaying = true;
            }
            // Korean glyphs sit lower in the bubble's font.
            if (gStringManager && gStringManager->GetCurrentLanguage() == 10)
                text->SetPosition(Vector(1.0f, -25.0f, 0.0f, 1.0f));
        }
        else
        {
            text->SetText(chosen.GetTextSafe());
            length = int(std::strlen(chosen.GetTextSafe()));
        }
    }

    auto* textBox = dynamic_cast<UITextBox*>(bubble->FindElementByName("TEXT"));
    UIElement* frame = bubble->FindElementByName("BOX");
    if (textBox && frame)
        PostFrameFitting(bubble, textBox, frame);

    container->AddChild(bubble);
    UIElement* top = container->GetTopParent();
    // The cast relies on IsUIScreen. Under a top parent that is no screen the bubble is still
    // shown, but does not track the speaker.
    if (top && top->IsUIScreen())
        static_cast<UIScreen*>(top)->EnableEntityTracking(bubble, GetSpeaker(),
                                                          UIENTITYTRACKING_PERSPECTIVESCALE |
                                                              UIENTITYTRACKING_SURVIVEENTITYDEATH,
                                                          Vector(0.0f, 0.0f, 3.0f, 0.0f), 0, 1.0f);

    const float duration = BubbleDuration(length, request.MinVisibleTime);
    bubble->Wait(0, 0, duration);
    bubble->ChangeColorRGBA(0, 0, BUBBLE_FADE_SECONDS, 1.0f, 1.0f, 1.0f, 0.0f);
    bubble->Delete(0, 0);

    OstrakGameEntity* speaker = GetSpeaker();
    if (request.MarkDuringSpeech && speaker)
    {
        // The tag outlasts the line by 2 seconds: a duration of 3 gives 5, counted down in Update.
        // A new marked line restarts the time.
        speaker->AddTag(TagDuringSpeech());
        DuringSpeechTimeLeft = duration + 2.0f;
    }
    auto* target = dynamic_cast<OstrakGameEntity*>(request.Target.Get());
    if (target && request.TargetBlockingSpeak)
    {
        // The listener's component stores this value as BlockingTimeLeft. With a duration of 3 and
        // a cooldown of 1 it reports blocking speech for 4 seconds.
        float blocking = duration + gOstrakMainParams.BlockingSpeechCooldown;
        target->GetHost().SendEvent(OSTRAK_EVENT_BLOCKINGSPEECH, &blocking, false);
    }
    return duration;
}

// The longer of reading time and requested minimum. At 0.05 seconds per character, 40 characters
// take 2 seconds: a minimum of 3 gives 3, a minimum of 1 or 0 gives 2.
float OstrakSpeechComponent::BubbleDuration(int length, float minVisibleTime)
{
    const float byText = gOstrakMainParams.TimePerCharacter * float(length);
    return minVisibleTime > 0.0f && minVisibleTime > byText ? minVisibleTime : byText;
}

// Sends the current bubble fading and forgets it at once, so a new line can start while the old
// one disappears. Does nothing without a bubble.
void OstrakSpeechComponent::ShutUp()
{
    UIElement* bubble = Bubble.Get();
    if (!bubble)
        return;
    // The queued wait must go first, or the fade would start only after the line's full time.
    bubble->RemoveAllActions();
    bubble->ChangeColorRGBA(0, 0, BUBBLE_FADE_SECONDS, 1.0f, 1.0f, 1.0f, 0.0f);
    bubble->Delete(0, 0);
    FadingBubble = bubble;
    Bubble = nullptr;
}

void OstrakSpeechComponent::Update(float dt)
{
    // Runs ahead of the conversation step, so the tag also expires while that step ends the update
    // early. The outer test makes the removal happen once per countdown.
    if (DuringSpeechTimeLeft > 0.0f)
    {
        DuringSpeechTimeLeft -= dt;
        if (DuringSpeechTimeLeft <= 0.0f)
            if (OstrakGameEntity* speaker = GetSpeaker())
                speaker->RemoveTag(TagDuringSpeech());
    }
    // When UpdateConversation returns false, queued speeches, the blocking time and the silence
    // timer all stand still for this step.
    if (!UpdateConversation(dt))
        return;
    for (int i = 0; i < DelayedSpeeches.Size();)
    {
        DelayedSpeeches[i].Delay -= dt;
        if (DelayedSpeeches[i].Delay > 0.0f)
        {
            ++i;
            continue;
        }
        // The request is copied and removed before OnSpeak runs, since the events sent from there
        // may reach this component and change the list. With Delay at 0 it is not queued again. i
        // stays, because another entry has moved to its place.
        SpeechRequest due = DelayedSpeeches[i];
        due.Delay = 0.0f;
        DelayedSpeeches.Remove(i);
        OnSpeak(due, nullptr);
    }
    // Clamped at 0: with 0.1 left and a step of 0.25 the result is 0, not -0.15.
    if (BlockingTimeLeft > 0.0f)
        BlockingTimeLeft = BlockingTimeLeft > dt ? BlockingTimeLeft - dt : 0.0f;
    // Silence is counted only while there is neither a conversation leader nor a current bubble;
    // either one sets it back to 0.
    TimeSinceLastSpeech = (ConversationLeader.Get() || Bubble.Get()) ? 0.0f : TimeSinceLastSpeech + dt;
}
