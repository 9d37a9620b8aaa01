/*
 * Runs timed conversations between an owner character and a user, and the visitor's request that
 * is built around four of them. A conversation is driven by events: Begin opens cutscene mode,
 * ComputeTimings gives the lines their due times, Update starts them from the running time it is
 * handed, and Complete or End closes the talk and undoes what Begin changed. Progress is kept in
 * the config's own Dialogue lines, so a config can serve only one running conversation at a time.
 * The quest owns its inner conversations and forwards events to the one its AnswerState selects.
 */
#include "Ostrak/Visits/OstrakNPCSpeechComponent.h"

#include <algorithm>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Shared by both pivot properties of a line; the null entry ends the list.
const char* const PivotDriveNames[] = {"Disabled", "SightDir", "ReverseSightDir", nullptr};
const uint32_t MOUSE_BUTTON_LEFT = 0x10000;
const uint32_t MOUSE_BUTTON_RIGHT = 0x10001;
// The gamepad's confirming button, the first of the game's button table.
const uint32_t GAMEPAD_CONFIRM = 4096;

// Ids of the speech components that answer "NPCSpeechAction"; unique per run.
int32_t gNextSpeechComponentId = 0;

// Null for a null entity and for one of another class, so callers need a single test for both.
OstrakGameEntity* AsCharacter(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

void ReportNullGroup(const NameString& event)
{
    GameConsole::PrintError(0, "[ERROR] NULL GROUP FOR EVENT %s", event.GetTextSafe());
}

// Begin calls this to pause and End to resume, over the same list, so the two stay matched as long
// as the names still resolve. A name without a character is reported and skipped, and the rest are
// still handled.
void ForEachNPCToDisable(const DynArray<NameString>& names, bool pause)
{
    for (const NameString& name : names)
    {
        OstrakGameEntity* npc = gOstrakScene ? gOstrakScene->GetCharacterByName(name) : nullptr;
        if (!npc)
        {
            GameConsole::PrintError(
                0, "[WARNING][OstrakNPCSpeechComponent] Cant find npc with name(personality component) %s",
                name.GetTextSafe());
            continue;
        }
        if (pause)
            npc->PauseAI();
        else
            npc->ResumeAI();
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// Lines

RTTI_IMPLEMENT_CLASS(OstrakSpeechDataEntry, RTTIPropertiesBase, "One line of an NPC conversation")

void OstrakSpeechDataEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeechDataEntry C;
    m->AddNameStringProperty("SpeechText", &C::SpeechText, 0, nullptr, "Text path; empty: a silent pause");
    m->AddFloatProperty("DuractionSeconds", &C::DuractionSeconds, 0, nullptr, "Shown seconds; negative: from the text");
    m->AddBoolProperty("IsOwner", &C::IsOwner, 0, nullptr, "The character at the shelter speaks it");
    // IsUsed and TimeToExecute are the state of a running conversation: ComputeTimings sets both,
    // and Update marks the lines it has started.
    m->AddBoolProperty("IsUsed", &C::IsUsed, 2, nullptr, nullptr);
    m->AddFloatProperty("TimeToExecute", &C::TimeToExecute, 2, nullptr, nullptr);
    m->AddNameStringProperty("ListenerAnimName", &C::ListenerAnimName, 0, nullptr, "Preset or animation");
    m->AddNameStringProperty("SpeakerAnimName", &C::SpeakerAnimName, 0, nullptr, "Preset or animation");
    m->AddEnumProperty("ListenerPivotDriveDir", &C::ListenerPivotDriveDir, 0x80080,
                       const_cast<char**>(PivotDriveNames), nullptr);
    m->AddEnumProperty("SpeakerPivotDriveDir", &C::SpeakerPivotDriveDir, 0x80080,
                       const_cast<char**>(PivotDriveNames), nullptr);
}

// Copies member by member, run state included. A field added to the line must be added here too,
// or an assigned line keeps its old value.
OstrakSpeechDataEntry& OstrakSpeechDataEntry::operator=(const OstrakSpeechDataEntry& other)
{
    IsOwner = other.IsOwner;
    IsUsed = other.IsUsed;
    OwnerGesturePlayed = other.OwnerGesturePlayed;
    UserGesturePlayed = other.UserGesturePlayed;
    DuractionSeconds = other.DuractionSeconds;
    TimeToExecute = other.TimeToExecute;
    SpeechText = other.SpeechText;
    SpeakerAnimName = other.SpeakerAnimName;
    ListenerAnimName = other.ListenerAnimName;
    ListenerPivotDriveDir = other.ListenerPivotDriveDir;
    SpeakerPivotDriveDir = other.SpeakerPivotDriveDir;
    return *this;
}

// ---------------------------------------------------------------------------
// Config

RTTI_IMPLEMENT_CLASS(OstrakNPCSpeechComponentConfig, OstrakComponentConfig, "A timed conversation with a dweller")

void OstrakNPCSpeechComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakNPCSpeechComponentConfig C;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpeechDataEntry>>("Dialogue", &C::Dialogue, 0,
                                                                                        nullptr, "The lines");
    m->AddNameStringProperty("Event Group after dialogue", &C::EventGroupAfterDialogue, 0, nullptr, nullptr);
    m->AddNameStringProperty("Event after dialogue", &C::EventAfterDialogue, 0, nullptr, "Diary quest event");
    m->AddNameStringProperty("IconTextureName", &C::IconTextureName, 0, nullptr, nullptr);
    m->AddIntProperty("IconIndex", &C::IconIndex, 0, nullptr, nullptr);
    m->AddMemberProperty<Names>("Story Treasure Entities", &C::StoryTreasureEntities, 0, nullptr, nullptr);
    m->AddNameStringProperty("[Owner] ReqTagOwner", &C::ReqTagOwner, 0, nullptr, nullptr);
    m->AddNameStringProperty("[User] ReqTagUser", &C::ReqTagUser, 0, nullptr, nullptr);
    m->AddMemberProperty<Names>("[Owner]Add tag after dialogue", &C::OwnerAddTagAfterDialogue, 0, nullptr, nullptr);
    m->AddMemberProperty<Names>("[User]Add tag after dialogue", &C::UserAddTagAfterDialogue, 0, nullptr, nullptr);
    m->AddMemberProperty<Names>("NPC to dissable", &C::NPCToDissable, 0, nullptr, "Paused while it runs");
    m->AddBoolProperty("[Owner] Do not override anims", &C::OwnerDoNotOverrideAnims, 0, nullptr, nullptr);
}

// The component works on this very config and writes into its lines, so the config must outlive
// it.
OstrakComponent* OstrakNPCSpeechComponentConfig::CreateComponent() { return new OstrakNPCSpeechComponent(this); }

// ---------------------------------------------------------------------------
// Component

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakNPCSpeechComponent, OstrakComponent, "Plays an NPC conversation")

void OstrakNPCSpeechComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakNPCSpeechComponent::OstrakNPCSpeechComponent(OstrakNPCSpeechComponentConfig* config)
    : OstrakComponent(config), SpeechConfig(config)
{
    // These are the ids HandleEvent deals with, twelve in its switch and the component id query
    // ahead of it; keep the two in step.
    for (uint32_t id : {OSTRAK_EVENT_UPDATEITEMACTION, OSTRAK_EVENT_UPDATEACTIONDURATION, OSTRAK_EVENT_SETACTIONENTITY,
                        OSTRAK_EVENT_ITEMACTION_COMPLETE, OSTRAK_EVENT_ITEMACTION_INTERUPTED,
                        OSTRAK_EVENT_ISDIALOGUE_FINISHED, OSTRAK_EVENT_GETCOMPONENTID, OSTRAK_EVENT_CAN_RUN_ACTION,
                        OSTRAK_EVENT_GETCOMPONENT_ICONINDEX, OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME,
                        OSTRAK_EVENT_GETCOMPONENT_TREASURE_COUNT, OSTRAK_EVENT_GETCOMPONENT_TREASURE_NAME,
                        OSTRAK_EVENT_IS_ANIMATION_BLOCKED})
        EventList.Add(id);
}

// The quest's inner conversations are never on a host: they end here.
OstrakNPCSpeechComponent::~OstrakNPCSpeechComponent()
{
    // End leaves cutscene mode whatever the state, so it is called here only for a conversation
    // that is still running. It also reads the config, which must still exist at this point.
    if (Running)
        End();
}

void OstrakNPCSpeechComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    OstrakGameEntity* owner = AsCharacter(host ? host->GetOwnerEntity() : nullptr);
    Owner = owner;
    // A null owner gives a null item as well, so the tag is only asked of an entity that exists.
    if (auto* item = dynamic_cast<OstrakItemEntity*>(owner))
        item->AddAction(owner->HasTag("KV1_Trader") ? "VisitActionBriselDrugs" : "NPCSpeechAction");
    if (!SpeechConfig)
        return;
    // Works out once whether either side has a gesture named in this conversation. SendGestures
    // needs this to decide whether a line without a gesture must send an empty request.
    SpeechConfig->UserHasGestures = false;
    SpeechConfig->OwnerHasGestures = false;
    for (const OstrakSpeechDataEntry& line : SpeechConfig->Dialogue)
    {
        // The speaker of an owner line is the owner and its listener the user; on a user line it
        // is the other way round. An owner line with only a ListenerAnimName therefore sets
        // UserHasGestures alone.
        if (!line.SpeakerAnimName.IsEmpty())
            (line.IsOwner ? SpeechConfig->OwnerHasGestures : SpeechConfig->UserHasGestures) = true;
        if (!line.ListenerAnimName.IsEmpty())
            (line.IsOwner ? SpeechConfig->UserHasGestures : SpeechConfig->OwnerHasGestures) = true;
        if (SpeechConfig->UserHasGestures && SpeechConfig->OwnerHasGestures)
            break;
    }
}

void OstrakNPCSpeechComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // Done before the base class handles the removal, so that cutscene mode and the paused
    // characters do not outlast the component's stay on the host.
    if (Running)
        End();
    OstrakComponent::OnRemoveFromHost(host);
}

void OstrakNPCSpeechComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    if (!SpeechConfig)
        return OstrakComponent::HandleEvent(host, eventId, data, result);
    OstrakGameEntity* owner = nullptr;
    if (GetMyHost())
    {
        owner = AsCharacter(GetMyHost()->GetOwnerEntity());
        // On its own host the component takes part only while the owner carries the
        // NPCSpeechAction tag. These four queries get through without it.
        const bool query = eventId == OSTRAK_EVENT_GETCOMPONENTID || eventId == OSTRAK_EVENT_CAN_RUN_ACTION ||
                           eventId == OSTRAK_EVENT_GETCOMPONENT_ICONINDEX ||
                           eventId == OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME;
        if (!query && !(owner && owner->HasTag("NPCSpeechAction")))
            return;
    }
    else
        owner = AsCharacter(host ? host->GetOwnerEntity() : nullptr);
    // Without a host of its own, as inside a quest, the component takes the owner from the host
    // passed in. It is stored again on each event that gets this far, so the methods called below
    // see the current one.
    Owner = owner;

    if (eventId == OSTRAK_EVENT_GETCOMPONENTID)
    {
        auto* query = static_cast<OstrakComponentIdQuery*>(data);
        // The id is handed out on the first query for this name, and HasId keeps later queries
        // from changing it. The counter is raised before it is read, so the first id is 1.
        if (query && !HasId && query->ComponentName == "NPCSpeechAction")
        {
            ComponentId = ++gNextSpeechComponentId;
            HasId = true;
            if (query->Id)
                *query->Id = ComponentId;
        }
        return;
    }
    // The remaining events carry the id of the component they are meant for; a request for another
    // one is ignored.
    auto* request = static_cast<ItemActionRequest*>(data);
    if (!request || request->ComponentId != ComponentId)
        return;
    switch (eventId)
    {
    case OSTRAK_EVENT_CAN_RUN_ACTION:
    {
        bool answer = true;
        // A missing owner fails this requirement, but a missing user does not fail the next: with
        // ReqTagUser set and no user the answer can still be true.
        if (!SpeechConfig->ReqTagOwner.IsEmpty() && !(owner && owner->HasTagName(SpeechConfig->ReqTagOwner)))
            answer = false;
        // Second is a number that carries an entity pointer here and for
        // OSTRAK_EVENT_SETACTIONENTITY, but an index for the treasure name.
        OstrakGameEntity* user = AsCharacter(reinterpret_cast<Entity*>(request->Second));
        if (!SpeechConfig->ReqTagUser.IsEmpty() && user && !user->HasTagName(SpeechConfig->ReqTagUser))
            answer = false;
        // First points at the caller's variable, and its type depends on the event: bool here,
        // float for the durations, int32_t or NameString for the icon and treasure queries. The
        // caller has to pass the matching type, as the cast cannot check it.
        if (request->First)
            *static_cast<bool*>(request->First) = answer;
        break;
    }
    case OSTRAK_EVENT_SETACTIONENTITY:
        Begin(AsCharacter(reinterpret_cast<Entity*>(request->Second)));
        break;
    case OSTRAK_EVENT_UPDATEACTIONDURATION:
    {
        const float total = ComputeTimings();
        if (request->First)
            *static_cast<float*>(request->First) = total;
        break;
    }
    case OSTRAK_EVENT_UPDATEITEMACTION:
        // First is an input here: the time the action has been running so far, not the step since
        // the last update.
        if (request->First)
            Update(*static_cast<float*>(request->First));
        break;
    case OSTRAK_EVENT_ISDIALOGUE_FINISHED:
        if (request->First)
            *static_cast<bool*>(request->First) = Finished;
        break;
    case OSTRAK_EVENT_ITEMACTION_COMPLETE:
        Complete();
        break;
    case OSTRAK_EVENT_ITEMACTION_INTERUPTED:
        End();
        break;
    case OSTRAK_EVENT_GETCOMPONENT_ICONINDEX:
        if (request->First)
            *static_cast<int32_t*>(request->First) = SpeechConfig->IconIndex;
        break;
    case OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME:
        if (request->First)
            *static_cast<NameString*>(request->First) = SpeechConfig->IconTextureName;
        break;
    case OSTRAK_EVENT_GETCOMPONENT_TREASURE_COUNT:
        if (request->First)
            *static_cast<int32_t*>(request->First) = SpeechConfig->StoryTreasureEntities.Size();
        break;
    case OSTRAK_EVENT_GETCOMPONENT_TREASURE_NAME:
    {
        const intptr_t index = request->Second;
        // The test below guards the access on its own, so with a bad index the caller's name is
        // left as it was.
        BR_ASSERT(index >= 0 && index < SpeechConfig->StoryTreasureEntities.Size());
        if (request->First && index >= 0 && index < SpeechConfig->StoryTreasureEntities.Size())
            *static_cast<NameString*>(request->First) = SpeechConfig->StoryTreasureEntities[int(index)];
        break;
    }
    case OSTRAK_EVENT_IS_ANIMATION_BLOCKED:
        if (request->First)
            *static_cast<bool*>(request->First) = SpeechConfig->OwnerDoNotOverrideAnims;
        break;
    default:
        OstrakComponent::HandleEvent(host, eventId, data, result);
        break;
    }
}

float OstrakNPCSpeechComponent::ComputeTimings()
{
    // Starts the clock afresh, so that offsets left by the skips of an earlier run do not carry
    // over.
    ClockOffset = 0.0f;
    LineStart = 0.0f;
    TotalDuration = 0.0f;
    Finished = false;
    for (OstrakSpeechDataEntry& line : SpeechConfig->Dialogue)
    {
        // A line is due when the ones before it have had their time: durations of 2, 3 and 1.5
        // seconds give due times 0, 2 and 5 and a total of 6.5.
        line.TimeToExecute = TotalDuration;
        // Only a negative duration is worked out from the text; a line set to 0 stays at 0.
        if (line.DuractionSeconds < 0.0f)
        {
            BR_ASSERT(line.SpeechText.GetText());
            // No string manager, no id or no string gives null, which counts as 0 units and so a
            // duration of 0.
            const char16_t* text =
                gStringManager && !line.SpeechText.IsEmpty()
                    ? gStringManager->GetString(line.SpeechText.GetText(), LANGUAGE_CURRENT, nullptr, true, false)
                    : nullptr;
            // Counts UTF-16 units up to the terminator. With TimePerCharacter at 0.05, a text of
            // 40 units is shown for 0.05 * 40 * 1.15 = 2.3 seconds.
            size_t units = 0;
            while (text && text[units])
                ++units;
            // Written back: the config's lines are timed once.
            line.DuractionSeconds = gOstrakMainParams.TimePerCharacter * float(units) * 1.15f;
        }
        TotalDuration += line.DuractionSeconds;
        // Cleared so that a conversation that has been played can run again.
        line.IsUsed = false;
    }
    return TotalDuration;
}

void OstrakNPCSpeechComponent::Begin(OstrakGameEntity* user)
{
    User = user;
    // Remembers that there was a user at all, so that Update can tell a conversation started
    // without one from one whose user has since gone.
    HadUser = user != nullptr;
    OstrakGameEntity* owner = Owner.Get();
    Vector focus(0, 0, 0, 1);
    int count = 0;
    // Either side may be missing, so count holds how many positions were added up.
    for (OstrakGameEntity* party : {user, owner})
        if (party)
        {
            focus = Vector(focus.x + party->GetGlobalPosition().x, focus.y + party->GetGlobalPosition().y,
                           focus.z + party->GetGlobalPosition().z, 1.0f);
            ++count;
        }
    // The middle point of those present, raised by 1.5: heights 0 and 1 give 0.5 + 1.5 = 2.0.
    // Testing count also keeps the division from being by zero.
    if (count)
        focus = Vector(focus.x / float(count), focus.y / float(count), focus.z / float(count) + 1.5f, 1.0f);
    // With neither side present there is no point to look at, and null is passed instead.
    gOstrakGameDelegate.EnterCutsceneModeFocusing(count ? &focus : nullptr);
    Running = true;
    GameConsole::Print(0, 0, "[NPC SPEECH] cutscene mode on");
    // Silences what either side was still saying, so that it does not stand beside the first line.
    for (OstrakGameEntity* party : {user, owner})
        if (party)
            party->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
    // Only a tag that was really taken away is noted, so End does not give the user one they did
    // not have.
    RemovedAnimationTags.Reset();
    const NameString sneak("Sneak");
    if (user && user->HasAnimationTag(sneak))
    {
        user->RemoveAnimationTag(sneak);
        RemovedAnimationTags.Add(sneak);
    }
    ForEachNPCToDisable(SpeechConfig->NPCToDissable, true);
}

bool OstrakNPCSpeechComponent::SkipRequested(float clock) const
{
    GameInput* input = gGame.Input;
    if (!input)
        return false;
    // A touch that began this frame and nothing else took.
    input->GetNewTap();
    // A press skips only when the current line began more than SKIP_GUARD_SECONDS ago, so a second
    // press right after a skip has no effect.
    if (input->IsMouseButtonPressedForTheFirstTime(MOUSE_BUTTON_LEFT) ||
        input->IsMouseButtonPressedForTheFirstTime(MOUSE_BUTTON_RIGHT) || input->HasNewTap())
        return clock - LineStart > SKIP_GUARD_SECONDS;
    if (input->IsXControllerKeyPressedForTheFirstTime(GAMEPAD_CONFIRM, CONTROLLERINDEX_ANY) &&
        !input->IsKeyIgnored(GAMEPAD_CONFIRM, CONTROLLERINDEX_ANY))
    {
        // Called before the guard is tested, so the key is ignored after a press that came too
        // early to skip as well.
        input->IgnoreKey(GAMEPAD_CONFIRM, CONTROLLERINDEX_ANY);
        return clock - LineStart > SKIP_GUARD_SECONDS;
    }
    return false;
}

void OstrakNPCSpeechComponent::Update(float runningTime)
{
    DynArray<OstrakSpeechDataEntry>& lines = SpeechConfig->Dialogue;
    // A user destroyed mid-conversation ends it (an owner's removal does).
    if (Running && HadUser && !User.Get())
        return End();
    // Talk time: the action's running time plus what skips have added to it. Due times are
    // compared with this, not with the running time alone.
    const float clock = ClockOffset + runningTime;
    const bool skip = SkipRequested(clock);

    // Judged before the loop below starts a line, so the update that starts the last line still
    // counts as unfinished. An empty Dialogue is finished at once.
    Finished = true;
    for (const OstrakSpeechDataEntry& line : lines)
        if (!line.IsUsed)
            Finished = false;
    // With all lines started, the conversation stays open for the duration of the last one unless
    // the player skips.
    if (Finished && lines.Size() > 0 && !skip && clock - LineStart < lines.Last().DuractionSeconds)
        Finished = false;

    for (int i = 0; i < lines.Size(); ++i)
    {
        OstrakSpeechDataEntry& line = lines[i];
        // A line starts once its time has come; a skip takes the first unused line whatever its
        // time.
        if (line.IsUsed || !(line.TimeToExecute <= clock || skip))
            continue;
        line.IsUsed = true;
        OstrakGameEntity* owner = Owner.Get();
        OstrakGameEntity* user = User.Get();
        if (skip)
        {
            // Moves the clock to the line's due time. A line due at 8, skipped to at a running
            // time of 5, gives an offset of 3, so the lines after it keep their spacing.
            ClockOffset = line.TimeToExecute - runningTime;
            // The other side may be in the middle of the line that is being cut short.
            if (OstrakGameEntity* other = line.IsOwner ? user : owner)
                other->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
        }
        // A silent pause is only marked as used and the loop goes on, so a skip passes over the
        // pause and lands on the next spoken line.
        if (line.SpeechText.IsEmpty())
            continue;
        // The listener's last line has had its time: its bubble goes as
        // this one comes, so the two never stand one over the other.
        if (!skip)
            if (OstrakGameEntity* other = line.IsOwner ? user : owner)
                other->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
        // Equals the line's due time after a skip and the current clock otherwise. SkipRequested
        // and the test for the end measure from here.
        LineStart = ClockOffset + runningTime;
        GameConsole::Print(0, 0, "cfg->Dialogue[i].SpeechText: %s", line.SpeechText.GetText());
        GameConsole::Print(0, 0, "[NPC SPEECH] line %d (due at %.2f s) starts after %.2f s of the talk", i,
                           double(line.TimeToExecute), double(runningTime));
        if (OstrakGameEntity* speaker = line.IsOwner ? owner : user)
            speaker->SpeakTimed(line.SpeechText, 1000 + i, 0, 1, line.DuractionSeconds);
        SendGestures(i);
        // At most one spoken line starts per update; a later one that is already due waits for the
        // next.
        break;
    }
}

void OstrakNPCSpeechComponent::SendGestures(int index)
{
    OstrakSpeechDataEntry& line = SpeechConfig->Dialogue[index];
    const OstrakSpeechAnimationsPresetsConfig& presets = gOstrakSpeechesConfig.AnimationPresets;
    // Name of a gesture, and whether it came from a preset.
    auto pick = [&](const NameString& named, const NameString& preset, bool& fromPreset) {
        fromPreset = false;
        // A name given in the line is tried as a preset first; if that yields nothing, it is taken
        // as the animation itself. A line without a name falls back on the default preset, and the
        // result may then be empty.
        if (!named.IsEmpty())
        {
            const NameString& found = presets.GetRandomAnimation(named);
            fromPreset = !found.IsEmpty();
            return fromPreset ? found : named;
        }
        if (!preset.IsEmpty())
        {
            const NameString& found = presets.GetRandomAnimation(preset);
            fromPreset = !found.IsEmpty();
            return found;
        }
        return NameString();
    };
    auto request = [](const NameString& name, uint32_t pivot) {
        AnimationRequest r;
        r.Reset();
        r.Loop = 0;
        r.Force = 1;
        r.Name = name;
        r.PivotMode = pivot;
        return r;
    };
    bool listenerFromPreset = false;
    bool speakerFromPreset = false;
    AnimationRequest listener = request(pick(line.ListenerAnimName, presets.DefaultListenerPreset, listenerFromPreset),
                                        line.ListenerPivotDriveDir);
    AnimationRequest speaker = request(pick(line.SpeakerAnimName, presets.DefaultSpeakerPreset, speakerFromPreset),
                                       line.SpeakerPivotDriveDir);
    // Has an empty name. It goes to a character who had a gesture on the previous line and has
    // none on this one.
    AnimationRequest neutral = request(NameString(), 0);
    // With OwnerDoNotOverrideAnims set, gestures drawn from presets are kept from the owner, while
    // an animation the line names directly still plays.
    const bool ownerFree = !SpeechConfig->OwnerDoNotOverrideAnims;
    // The first line has no predecessor, hence the null tested below.
    const OstrakSpeechDataEntry* previous = index > 0 ? &SpeechConfig->Dialogue[index - 1] : nullptr;
    OstrakGameEntity* owner = Owner.Get();
    OstrakGameEntity* user = User.Get();
    if (line.IsOwner)
    {
        if (owner && !speaker.Name.IsEmpty() && (ownerFree || !speakerFromPreset))
        {
            owner->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &speaker, true);
            // Noted in the line so that the next one can tell whether there is a gesture to clear.
            line.OwnerGesturePlayed = true;
        }
        // OwnerDoNotOverrideAnims does not cover the user, so preset gestures reach them in either
        // case.
        if (user && !listener.Name.IsEmpty())
        {
            user->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &listener, true);
            line.UserGesturePlayed = true;
        }
        else if (user && SpeechConfig->UserHasGestures && previous && previous->UserGesturePlayed)
            user->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &neutral, true);
        return;
    }
    if (user && !speaker.Name.IsEmpty())
    {
        user->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &speaker, true);
        line.UserGesturePlayed = true;
    }
    // The owner listens here, so the preset rule looks at listenerFromPreset. That flag is false
    // when no gesture was found at all, so the empty request can still go out.
    if (owner && (ownerFree || !listenerFromPreset))
    {
        if (!listener.Name.IsEmpty())
        {
            owner->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &listener, true);
            line.OwnerGesturePlayed = true;
        }
        else if (SpeechConfig->OwnerHasGestures && previous && previous->OwnerGesturePlayed)
        {
            owner->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &neutral, true);
            line.OwnerGesturePlayed = true;
        }
    }
}

void OstrakNPCSpeechComponent::Complete()
{
    const NameString& event = SpeechConfig->EventAfterDialogue;
    if (!event.IsEmpty())
    {
        // An event without a group is reported and not logged; the tags and End below still
        // follow.
        if (SpeechConfig->EventGroupAfterDialogue.IsEmpty())
            ReportNullGroup(event);
        else
            gOstrakDiary.LogQuestEvent(SpeechConfig->EventGroupAfterDialogue, event, true, 0);
    }
    // Either side may be gone by now, and the other still gets its tags.
    if (OstrakGameEntity* user = User.Get())
        for (const NameString& tag : SpeechConfig->UserAddTagAfterDialogue)
            user->AddTag(tag);
    if (OstrakGameEntity* owner = Owner.Get())
        for (const NameString& tag : SpeechConfig->OwnerAddTagAfterDialogue)
            owner->AddTag(tag);
    End();
}

// Reached on completion, on interruption, when the user is lost, on removal from the host and on
// destruction, so the clean-up stands here once for all of them.
void OstrakNPCSpeechComponent::End()
{
    gOstrakGameDelegate.ExitCutsceneMode();
    if (Running)
        GameConsole::Print(0, 0, "[NPC SPEECH] cutscene mode off");
    Running = false;
    // Gives back what Begin took, if the user still exists. The list is emptied afterwards, so
    // calling End again adds no tag twice.
    if (OstrakGameEntity* user = User.Get())
        for (const NameString& tag : RemovedAnimationTags)
            user->AddAnimationTag(tag);
    RemovedAnimationTags.Reset();
    ForEachNPCToDisable(SpeechConfig->NPCToDissable, false);
}

// ---------------------------------------------------------------------------
// Request window data

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakNPCSpeechWindowData, RTTIPropertiesBase, "A visitor's request window")

void OstrakNPCSpeechWindowData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakNPCSpeechWindowData C;
    m->AddNameStringProperty("Quest itle", &C::Title, 0, nullptr, "Title text");
    m->AddNameStringProperty("Quest Description", &C::Description, 0, nullptr, "Description text");
    m->AddNameStringProperty("PortraitTextureName", &C::PortraitTextureName, 2048, const_cast<char*>("Textures"),
                             "Portrait texture");
    m->AddVectorProperty("PortraitTextureTileData", &C::PortraitTextureTileData, 0, nullptr,
                         "Part of the texture shown");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisitItemSetEntry>>(
        "Demands", &C::Demands, 0x100000, nullptr, "Item sets asked for, in order of preference");
}

// The place decides who pays: on a scavenge it is the requester's own equipment, otherwise the
// GlobalInventory.
OstrakInventoryContainer* OstrakNPCSpeechWindowData::GetPayingInventory() const
{
    if (gOstrakGameDelegate.IsScavenge())
    {
        auto* requester = dynamic_cast<OstrakItemEntity*>(Requester.Get());
        // Null when the requester is gone or is not an item entity; FindPayableDemandSet turns
        // that into -1.
        return requester ? &requester->EquipmentContainer : nullptr;
    }
    return &gOstrakGlobalState.GlobalInventory;
}

int OstrakNPCSpeechWindowData::FindPayableDemandSet() const
{
    OstrakInventoryContainer* inventory = GetPayingInventory();
    return inventory ? OstrakFindPayableItemSet(Demands, *inventory) : -1;
}

void OstrakNPCSpeechWindowData::GetDemandItems(DynArray<OstrakSimpleItemListEntry>& out) const
{
    if (Demands.Size() == 0)
        return;
    // Lists the set that would be paid, or the first one when none can be: -1 becomes 0 through
    // max. Empty Demands were turned away above, so index 0 exists.
    for (const OstrakSimpleItemListEntry& item : Demands[std::max(FindPayableDemandSet(), 0)].Items)
        out.Add(item);
}

bool OstrakNPCSpeechWindowData::PayDemand()
{
    // Asks again at the moment of paying, so that the set taken is one the inventory can cover
    // now. With none, neither the answer nor the inventory is changed.
    const int set = FindPayableDemandSet();
    if (set < 0)
        return false;
    // From here on GetCurrentConversation selects the yes dialogue, until the quest resets the
    // answer.
    AnswerState = ANSWER_PAID;
    // Not null at this point, since a missing inventory would have given -1 above.
    OstrakInventoryContainer* inventory = GetPayingInventory();
    for (const OstrakSimpleItemListEntry& item : Demands[set].Items)
        inventory->RemoveItems(item.Name, int(item.Count), true);
    return true;
}

// ---------------------------------------------------------------------------
// Quest

RTTI_IMPLEMENT_CLASS(OstrakNPCSpeechQuestConfig, OstrakComponentConfig, "A visitor's request with its conversations")

void OstrakNPCSpeechQuestConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakNPCSpeechQuestConfig C;
    typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpeechDataEntry> Lines;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names;
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakNPCSpeechWindowData>>("Data", &C::Data, 0, nullptr,
                                                                                 "The request window");
    m->AddMemberProperty<Lines>("OnIntroDialogue", &C::OnIntroDialogue, 0, nullptr, nullptr);
    m->AddMemberProperty<Lines>("OnNextVisiIntroDialogue", &C::OnNextVisiIntroDialogue, 0, nullptr, nullptr);
    m->AddMemberProperty<Lines>("OnYesDialogue", &C::OnYesDialogue, 0, nullptr, nullptr);
    m->AddMemberProperty<Lines>("OnPostponeDialogue", &C::OnPostponeDialogue, 0, nullptr, nullptr);
    m->AddNameStringProperty("Event group on intro dialogue", &C::IntroEventGroup, 0, nullptr, nullptr);
    m->AddNameStringProperty("Event on intro dialogue", &C::IntroEvent, 0, nullptr, nullptr);
    m->AddNameStringProperty("Event group after yes answer", &C::YesEventGroup, 0, nullptr, nullptr);
    m->AddNameStringProperty("Event after yes answer", &C::YesEvent, 0, nullptr, nullptr);
    m->AddNameStringProperty("[Owner] ReqTagOwner", &C::ReqTagOwner, 0, nullptr, nullptr);
    m->AddNameStringProperty("[User] ReqTagUser", &C::ReqTagUser, 0, nullptr, nullptr);
    m->AddMemberProperty<Names>("[Owner]Add tag after dialogue", &C::OwnerAddTagAfterDialogue, 0, nullptr, nullptr);
    m->AddMemberProperty<Names>("[User]Add tag after dialogue", &C::UserAddTagAfterDialogue, 0, nullptr, nullptr);
    m->AddBoolProperty("[Owner] Do not override anims", &C::OwnerDoNotOverrideAnims, 0, nullptr, nullptr);
}

OstrakNPCSpeechQuestConfig::~OstrakNPCSpeechQuestConfig() { DeleteInner(); }

void OstrakNPCSpeechQuestConfig::DeleteInner()
{
    // The components go before their configs: one that is still running ends its conversation when
    // destroyed and reads its config for that.
    for (OstrakNPCSpeechComponent** inner : {&OnYesDialogueComponent, &OnPostponeDialogueComponent,
                                             &OnIntroDialogueComponent, &OnNextVisitIntroDialogueComponent})
    {
        if (*inner)
            (*inner)->Destroy();
        *inner = nullptr;
    }
    for (OstrakNPCSpeechComponentConfig** inner :
         {&OnYesDialogueConfig, &OnPostponeDialogueConfig, &OnIntroDialogueConfig, &OnNextVisitIntroDialogueConfig})
    {
        // delete accepts null, so a config that was never made needs no test. The cleared pointers
        // let a repeated call pass without effect.
        delete *inner;
        *inner = nullptr;
    }
}

void OstrakNPCSpeechQuestConfig::CopyDialogueEntries(DynArray<OstrakSpeechDataEntry>& to,
                                                     const DynArray<OstrakSpeechDataEntry>& from)
{
    // A conversation writes timings and used marks into its lines, so it gets copies and the
    // quest's own lines stay as configured. Old lines are dropped first, so copying twice does not
    // double them.
    to.Reset();
    for (const OstrakSpeechDataEntry& line : from)
        to.Add(line);
}

OstrakComponent* OstrakNPCSpeechQuestConfig::CreateComponent()
{
    BR_ASSERT(OnYesDialogueConfig == NULL);
    BR_ASSERT(OnPostponeDialogueConfig == NULL);
    BR_ASSERT(OnIntroDialogueConfig == NULL);
    BR_ASSERT(OnNextVisitIntroDialogueConfig == NULL);
    // A second quest from this config takes over the conversations.
    DeleteInner();
    // This table and the two below share one order: yes, postpone, intro, next visit. Index i must
    // mean the same conversation in all three.
    const DynArray<OstrakSpeechDataEntry>* sources[4] = {&OnYesDialogue, &OnPostponeDialogue, &OnIntroDialogue,
                                                         &OnNextVisiIntroDialogue};
    OstrakNPCSpeechComponentConfig** configs[4] = {&OnYesDialogueConfig, &OnPostponeDialogueConfig,
                                                   &OnIntroDialogueConfig, &OnNextVisitIntroDialogueConfig};
    OstrakNPCSpeechComponent** components[4] = {&OnYesDialogueComponent, &OnPostponeDialogueComponent,
                                                &OnIntroDialogueComponent, &OnNextVisitIntroDialogueComponent};
    for (int i = 0; i < 4; ++i)
    {
        *configs[i] = new OstrakNPCSpeechComponentConfig();
        (*configs[i])->OwnerDoNotOverrideAnims = OwnerDoNotOverrideAnims;
        CopyDialogueEntries((*configs[i])->Dialogue, *sources[i]);
        // The first three get a component even without lines. The next-visit one, index 3, gets
        // one only with lines; left null, it makes GetCurrentConversation use the ordinary intro.
        if (i < 3 || sources[i]->Size() > 0)
            *components[i] = new OstrakNPCSpeechComponent(*configs[i]);
    }
    return new OstrakNPCSpeechQuest(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakNPCSpeechQuest, OstrakComponent, "A visitor's request")

void OstrakNPCSpeechQuest::RegisterProperties(RTTIPropertyManager*) {}

OstrakNPCSpeechQuest::OstrakNPCSpeechQuest(OstrakNPCSpeechQuestConfig* config)
    : OstrakComponent(config), QuestConfig(config)
{
    // Apart from the window query, these are events that a conversation handles itself and that
    // HandleEvent passes on.
    for (uint32_t id : {OSTRAK_EVENT_GETNPC_SPEECHWINDOW_INFO, OSTRAK_EVENT_UPDATEITEMACTION,
                        OSTRAK_EVENT_UPDATEACTIONDURATION, OSTRAK_EVENT_SETACTIONENTITY,
                        OSTRAK_EVENT_ITEMACTION_COMPLETE, OSTRAK_EVENT_ITEMACTION_INTERUPTED,
                        OSTRAK_EVENT_ISDIALOGUE_FINISHED})
        EventList.Add(id);
}

void OstrakNPCSpeechQuest::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (auto* owner = dynamic_cast<OstrakItemEntity*>(host ? host->GetOwnerEntity() : nullptr))
        owner->AddAction("NPCSpeechWindowAction");
}

OstrakNPCSpeechComponent* OstrakNPCSpeechQuest::GetCurrentConversation(const OstrakGameEntity* owner) const
{
    if (!QuestConfig)
        return nullptr;
    // The answer is kept in the config's window data: PayDemand records a payment there and
    // HandleEvent clears it once the conversation is over.
    switch (QuestConfig->Data.AnswerState)
    {
    case OstrakNPCSpeechWindowData::ANSWER_PAID:
        return QuestConfig->OnYesDialogueComponent;
    case OstrakNPCSpeechWindowData::ANSWER_POSTPONED:
        return QuestConfig->OnPostponeDialogueComponent;
    case OstrakNPCSpeechWindowData::ANSWER_NONE:
        // The next-visit intro needs both the tag on the owner and a component of its own; failing
        // either, the ordinary intro is played.
        if (owner && owner->HasTag("AlreadySpoken") && QuestConfig->OnNextVisitIntroDialogueComponent)
            return QuestConfig->OnNextVisitIntroDialogueComponent;
        return QuestConfig->OnIntroDialogueComponent;
    default:
        return nullptr;
    }
}

void OstrakNPCSpeechQuest::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    OstrakGameEntity* owner = AsCharacter(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
    // Without a character as host that carries the window tag the event is dropped, before the
    // base class sees it.
    if (!QuestConfig || !owner || !owner->HasTag("NPCSpeechWindowAction"))
        return;
    OstrakComponent::HandleEvent(host, eventId, data, result);
    if (eventId == OSTRAK_EVENT_GETNPC_SPEECHWINDOW_INFO)
    {
        auto* params = static_cast<OstrakNPCSpeechWindowParams*>(data);
        if (!params)
            return;
        // A pointer into the config, not a copy, so an answer recorded through the window is the
        // same AnswerState that selects the conversation. The requester is stored with it because
        // GetPayingInventory may need it.
        params->WindowData = &QuestConfig->Data;
        QuestConfig->Data.Requester = params->Requester.Get();
        // The window can be asked for more than once. The intro event is logged only while
        // GetDaysFromEvent gives a negative number for it.
        const NameString& event = QuestConfig->IntroEvent;
        if (event.IsEmpty())
            return;
        if (QuestConfig->IntroEventGroup.IsEmpty())
            ReportNullGroup(event);
        else if (gOstrakDiary.GetDaysFromEvent(QuestConfig->IntroEventGroup, event) < 0)
            gOstrakDiary.LogQuestEvent(QuestConfig->IntroEventGroup, event, true, 0);
        return;
    }
    OstrakNPCSpeechComponent* current = GetCurrentConversation(owner);
    if (!current)
        return;
    // The inner conversation has no host of its own and takes its owner from the host passed on
    // here.
    current->HandleEvent(host, eventId, data, result);
    // Reset only after the event has been passed on, because the answer selects the conversation
    // that has to hear of its end. The next talk then begins with an intro again.
    if (eventId == OSTRAK_EVENT_ITEMACTION_COMPLETE || eventId == OSTRAK_EVENT_ITEMACTION_INTERUPTED)
        QuestConfig->Data.AnswerState = OstrakNPCSpeechWindowData::ANSWER_NONE;
}
