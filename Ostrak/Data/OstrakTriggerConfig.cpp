/*
 * Opens a cinematic the first time a matching dweller enters a named trigger, with a separate
 * trigger list for each timeline. SelectCurrentTimeline keeps a pointer to the running game's
 * entry in Timelines, and OnTrigger works only through that pointer. Clearing or reloading the
 * list drops the pointer, so a timeline must be selected again before triggers respond. Whether a
 * trigger is spent is recorded in its own Active flag, inside the loaded data.
 */
#include "Ostrak/Data/OstrakTriggerConfig.h"

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelCinematics.h"

RTTI_IMPLEMENT_RECORD(VideoTrigger, "Cinematics played when a dweller enters a trigger")

void VideoTrigger::RegisterProperties(RTTIPropertyManager* m)
{
    typedef VideoTrigger C;
    m->AddNameStringProperty("TriggerName", &C::TriggerName, 0, nullptr, "Name of the trigger volume (required)");
    m->AddNameStringProperty("DwellerName", &C::DwellerName, 0, nullptr, "Personal name of the dweller; empty: any");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakIntroSequenceEntry>>(
        "Videos", &C::Videos, 0, nullptr, "The sequence to play");
    // The registered name is a string of its own, so renaming the C++ field leaves it unchanged.
    m->AddNameStringProperty("Tag on item find (Optional)", &C::TagOnItemFind, 0, nullptr,
                             "Tag given to the dweller once the sequence started");
    m->AddBoolProperty("Skipable", &C::Skipable, 0, nullptr, "The player may skip the sequence");
    m->AddBoolProperty("Active", &C::Active, 2, nullptr, "The trigger has not fired yet");
}

RTTI_IMPLEMENT_RECORD(OstrakTriggerTimeline, "The video triggers of one timeline")

void OstrakTriggerTimeline::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTriggerTimeline C;
    m->AddNameStringProperty("Timeline", &C::Timeline, 0, nullptr, "Name of the timeline");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<VideoTrigger>>("VideoTriggers", &C::VideoTriggers,
                                                                              0, nullptr, "The triggers, in order");
}

RTTIPropertyManager* OstrakTriggerConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The last argument is one comma expression in parentheses, so its commas do not split the macro's
// arguments. It reads manager->ClassName, which must be set by the time it runs.
RTTI_IMPLEMENT_BUILDER(OstrakTriggerConfig, (void)0, "RTTIPropertiesBase", "Trigger Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakTriggerConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakTriggerConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTriggerConfig>))

void OstrakTriggerConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTriggerTimeline>>(
        "Timelines", &OstrakTriggerConfig::Timelines, 0, nullptr, "One entry per timeline");
}

void OstrakTriggerConfig::Clear()
{
    // Without this the pointer would dangle once the list is emptied, and OnTrigger tests it only
    // for null.
    CurrentTimeline = nullptr;
    Timelines.Reset();
}

// Covers all timelines, so it needs no selected one and ignores Active. Duplicates are not
// filtered: a video named by two triggers is passed to Add twice.
void OstrakTriggerConfig::CollectVideoNames(DynArray<NameString>& names)
{
    for (const OstrakTriggerTimeline& timeline : Timelines)
        for (const VideoTrigger& trigger : timeline.VideoTriggers)
            for (const OstrakIntroSequenceEntry& entry : trigger.Videos)
                if (entry.Type == OstrakIntroSequenceEntry::TYPE_VIDEO)
                    names.Add(entry.Data);
}

void OstrakTriggerConfig::SelectCurrentTimeline()
{
    // Cleared first, so that a name without a match does not leave an earlier selection in place.
    CurrentTimeline = nullptr;
    const NameString& name = gOstrakGlobalState.GameSetup.Info.TimelineName;
    for (OstrakTriggerTimeline& timeline : Timelines)
        if (timeline.Timeline == name)
        {
            // Points at the element itself, so OnTrigger's change to Active lands in the
            // configuration. Selecting the same timeline again does not rearm spent triggers.
            CurrentTimeline = &timeline;
            return;
        }
}

void OstrakTriggerConfig::OnTrigger(const NameString& characterName, const NameString& triggerName)
{
    // An empty character name ends the call even for triggers open to any dweller.
    if (!CurrentTimeline || characterName.IsEmpty() || triggerName.IsEmpty())
        return;
    GameConsole::Print(0, 0, "OstrakTriggerConfig::OnTrigger(%s, %s)", characterName.GetTextSafe(),
                       triggerName.GetTextSafe());
    for (VideoTrigger& trigger : CurrentTimeline->VideoTriggers)
    {
        // Where asserts do nothing, a trigger without a name is still skipped below, because
        // triggerName is known not to be empty here.
        BR_ASSERT(!trigger.TriggerName.IsEmpty() && "VideoTrigger: TriggerName is mandatory");
        if (!trigger.DwellerName.IsEmpty() && trigger.DwellerName != characterName)
            continue;
        if (trigger.TriggerName != triggerName || !trigger.Active || trigger.Videos.IsEmpty())
            continue;
        // Looked up by the entering character's name, since the trigger's own DwellerName may be
        // empty.
        OstrakGameEntity* dweller = gOstrakScene ? gOstrakScene->FindDwellerByPersonalName(characterName) : nullptr;
        if (!dweller)
            continue;
        OstrakPanelScreen* screen = gOstrakGameDelegate.GetGameOverlayScreen();
        if (!screen)
            continue;
        OstrakUIPanelCinematicsParams params;
        // Passes the address of the list inside Timelines, not a copy. params itself ends with
        // this pass of the loop, so a pointer to it must not be kept.
        params.Sequence = &trigger.Videos;
        params.Skippable = trigger.Skipable;
        screen->OpenPanel("Cinematics", &params);
        // Reached only after every check has passed; a missing dweller or screen leaves the
        // trigger ready for a later entry. The loop goes on, so two matching triggers make two
        // OpenPanel calls.
        trigger.Active = false;
        if (!trigger.TagOnItemFind.IsEmpty())
            dweller->AddTag(trigger.TagOnItemFind);
    }
}

// Starts without a selected timeline, so OnTrigger returns at once until SelectCurrentTimeline
// finds one.
OstrakTriggerConfig gOstrakTriggerConfig;
