/*
 * Lets the player choose a place to scavenge and a night job for each dweller, and keeps those
 * choices within the beds, the ammunition and the single scavenger's place. Open builds the
 * location markers and the dweller rows and picks starting jobs; later a radio change reaches
 * OnJobChanged, which runs the scavenger, bed and armed guard rules in turn and commits the result
 * to NightTasks. Rows, ChangeOrder and the task manager's dweller list share one index per
 * dweller. The radio groups hold the current jobs, which GetJob reads back. The Small class
 * spreads the same work over two phases and two character lists.
 */
#include "Ostrak/UI/OstrakUIPanelNightSetup.h"

#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIRadioContainer.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Data/OstrakTimelineDef.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakFlowStateAskForScavenge.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakNightTasksManager.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
constexpr uint32_t CURRENT_LANGUAGE = 14;
constexpr uint32_t GAMEPAD_FOCUS_FLAG = 1024;     // "Focusable with gamepad"
constexpr uint32_t ACTION_RESET_IF_NO_PRESET = UIACTIONFLAG_RESETIFNOPRESET;
constexpr uint32_t PAD_B = 0x2000;
constexpr uint32_t PAD_X = 0x4000;
constexpr uint32_t INPUTMODE_GAMEPAD = 0;
constexpr uint32_t INPUTMODE_GAMEPAD_TOUCH = 5;
// Sent along by FitMarkerLabel and compared again on the render side, so both must use the same
// value.
constexpr uint32_t FIT_LABEL_COMMAND = 0x4e53;

// Gives null without a string manager or for a null or empty key, so callers test the result. For
// a dweller's texts the gender is 0 for a man and 1 for a woman; texts about no particular person
// pass 2.
const char16_t* Localized(const char* key, uint32_t gender)
{
    if (!gStringManager || !key || !*key)
        return nullptr;
    return gStringManager->GetStringForLanguage(key, gender, 2, CURRENT_LANGUAGE, nullptr, true, false);
}

// Copies up to the terminator but adds none, so several pieces can be chained; the caller adds the
// closing zero once. Null text appends nothing.
void AppendWide(DynArray<char16_t>& out, const char16_t* text)
{
    for (; text && *text; ++text)
        out.Add(*text);
}

// The step through unsigned char keeps bytes above 127 from being sign-extended into values such
// as 0xFFE9. Unlike AppendWide, this needs a non-null text.
void AppendAscii(DynArray<char16_t>& out, const char* text)
{
    for (; *text; ++text)
        out.Add(char16_t(static_cast<unsigned char>(*text)));
}

// Null for a missing element as well as for one of another kind, so the result of a search by name
// can be passed straight in.
UITextBase* AsText(UIElement* element)
{
    return element && element->IsUITextBase() ? static_cast<UITextBase*>(element) : nullptr;
}

UIRadioContainer* AsRadio(UIElement* element)
{
    return element && element->IsUIRadioContainer() ? static_cast<UIRadioContainer*>(element) : nullptr;
}

void SetElementVisible(UIElement* element, bool visible)
{
    if (!element)
        return;
    if (visible)
        element->Show();
    else
        element->Hide();
}

void ApplyPreset(UIElement* element, const char* preset, uint32_t flags = 0)
{
    if (element)
        element->ApplyRecipePreset(preset, true, flags, 0, true, false, 0.0f);
}

void SetProperty(const char* name, const char16_t* text) { gUIProperties.SetWideText(NameString(name), text); }

void ClearProperty(const char* name) { SetProperty(name, u""); }

// The type register is asked before the static cast, since a listed dweller is only known to be a
// game entity. Callers must cope with null.
OstrakItemEntity* AsItemEntity(OstrakGameEntity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// The index is the row number on the panel too. It gives null without a task manager or outside
// the list, so the rules can walk the rows without checking first.
OstrakGameEntity* ListedDweller(const OstrakNightTasksManager* tasks, int32_t index)
{
    if (!tasks || index < 0 || index >= tasks->DwellersPriorities.Size())
        return nullptr;
    return tasks->DwellersPriorities[index].Dweller;
}

// The render side of the marker label fit: the marker, its name, icon and
// background, measured where the name's text is laid out.
void FitLabelOnRenderThread(UIElement* marker, uint32_t command, RenderTaskStream& stream)
{
    // The pointers must be read in the order in which FitMarkerLabel packs them: name, icon,
    // background.
    UIElement* name = stream.GetPointer<UIElement>();
    UIElement* icon = stream.GetPointer<UIElement>();
    UIElement* background = stream.GetPointer<UIElement>();
    if (!BR_CHECK(command == FIT_LABEL_COMMAND && !stream.HasFailed() && marker && name && icon && background &&
                  name->IsUITextBase() && "false"))
        return;
    const UITextBase* text = static_cast<const UITextBase*>(name);
    const float textWidth = text->RenderMeasureTagged(text->GetRenderText(), true).x * text->GetRenderTextScale().x;
    const Vector& namePos = name->GetRenderPosition();
    const Vector& iconPos = icon->GetRenderPosition();
    Vector size = marker->GetRenderSize();
    // Name position minus half its width is the name's left edge; the marker then reaches from the
    // icon's position to the end of the text. With the name at 100, 80 wide, a text of 60 and the
    // icon at 20, that is 100 - 40 + 60 - 20 = 100.
    size.x = namePos.x - 0.5f * name->GetRenderSize().x + textWidth - iconPos.x;
    marker->RenderSetSize(size);
    Vector bgSize = background->GetRenderSize();
    // The background covers the icon, the text and a fixed 50 units: an icon of 40 and a text of
    // 60 give 150.
    bgSize.x = icon->GetRenderSize().x + textWidth + 50.0f;
    background->RenderSetSize(bgSize);
}
}  // namespace

// The position in this table is the job number. It indexes the buttons of a row and is what goes
// to SetDwellerPriority, so the order must match the JOB_ constants.
const char* const OstrakUIPanelNightSetup::JobButtonNames[JOB_COUNT] = {
    "SleepButton", "SleepInBedButton", "GuardButton", "WeaponGuardButton", "ScavengeButton"};

// Called through a pointer, so another source of the bed count can be put in without touching the
// rules.
int (*OstrakUIPanelNightSetup::BedCount)() = &OstrakUIPanelNightSetup::DefaultBedCount;
uint8_t OstrakUIPanelNightSetup::DebugSeason = 0;

// The name must match exactly, case included. Null and unknown names give -1, which callers treat
// as no job.
int32_t OstrakUIPanelNightSetup::JobOfButton(const char* name)
{
    if (!name)
        return -1;
    for (int32_t job = 0; job < JOB_COUNT; ++job)
        if (std::strcmp(name, JobButtonNames[job]) == 0)
            return job;
    return -1;
}

int OstrakUIPanelNightSetup::DefaultBedCount() { return gOstrakScene ? OstrakScene::GetBedCount() : 0; }

// DebugSeason can only add winter: 1 forces it, and with any other value the game's own season
// decides.
bool OstrakUIPanelNightSetup::IsWinterInForce() { return gOstrakGlobalState.IsWinter || DebugSeason == 1; }

bool OstrakUIPanelNightSetup::IsWinterClosed(const OstrakScavengeLocationEntry& entry)
{
    return entry.DisabledInWinter && IsWinterInForce();
}

// Decides both the look of a marker and whether Done may be used, so the two agree on what counts
// as closed.
bool OstrakUIPanelNightSetup::IsLocationInaccessible(const OstrakScavengeLocationEntry& entry)
{
    return OstrakScavengeLocationsConfig::IsLocationBlocked(entry.Name) || IsWinterClosed(entry);
}

// The sign is tested before the conversion to unsigned, because -1, the value for no selection,
// would turn into 4294967295.
const OstrakScavengeLocationEntry* OstrakUIPanelNightSetup::LocationAt(int32_t index)
{
    return index >= 0 ? gOstrakGlobalState.GameSetup.GetLocationNameAt(uint32_t(index)) : nullptr;
}

OstrakUIPanelNightSetup::OstrakUIPanelNightSetup() {}

OstrakUIPanelNightSetup::~OstrakUIPanelNightSetup() {}

bool OstrakUIPanelNightSetup::IsStoryScenario() const
{
    return gOstrakGlobalState.GameSetup.Info.ScenarioName == NameString(OstrakGameSetup::STORY_SCENARIO);
}

// Covers the story's days up to and including 3; from day 4 sleeping is allowed again.
bool OstrakUIPanelNightSetup::StoryBlocksSleep() const
{
    return IsStoryScenario() && gOstrakGlobalState.CurrentDay <= 3;
}

void OstrakUIPanelNightSetup::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    UIElement* shown = Root.Get();
    if (!shown)
        return;
    NoScavengeButton = SafePointer<UIElement>(shown->FindElementByName("NoScavengeButton"));
    DoneButton = SafePointer<UIElement>(shown->FindElementByName("DoneButton"));
    LocationsParent = SafePointer<UIElement>(shown->FindElementByName("LOCATIONS_PARENT"));
    // These listeners fire while the button is disabled and explain why it does nothing. The user
    // value tells SwitchedOffTapped which button it was: 0 for Done, 1 for staying at home.
    if (UIElement* done = DoneButton.Get())
        done->AddEventListener(this, &SwitchedOffTapped, UIEVENT_CLICK, 0, UIEVENTFLAG_ONDISABLE | UIEVENTFLAG_NOCONSUME);
    if (UIElement* stay = NoScavengeButton.Get())
        stay->AddEventListener(this, &SwitchedOffTapped, UIEVENT_CLICK, 1, UIEVENTFLAG_ONDISABLE | UIEVENTFLAG_NOCONSUME);
}

void OstrakUIPanelNightSetup::SwitchedOffTapped(SafePointerRoot*, const UIEvent& event)
{
    const char* why = event.UserValue == 0 ? "UI/Scavenge/CannotScavenge" : "UI/Scavenge/CannotStay";
    GameConsole::Print(1, 0, "Night set-up: %s is switched off: %s", event.UserValue == 0 ? "Done" : "No-scavenge", why);
    gOstrakGameDelegate.ShowSimpleMessageBox(why, "", false);
}

void OstrakUIPanelNightSetup::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    // The class name is compared before the static cast. With other params, or null, NightTasks
    // stays null: the markers still appear, but no dweller rows are made and nothing is committed.
    auto* ask = params && std::strcmp(params->GetClassName(), "OstrakAskForScavengeParams") == 0
                    ? static_cast<OstrakAskForScavengeParams*>(params)
                    : nullptr;
    NightTasks = ask ? ask->NightTasks : nullptr;
    for (const char* name : {"AskForScavenge_SelectedLocationName", "AskForScavenge_SelectedLocationDescription",
                             "AskForScavenge_SelectedLocationFeatures",
                             "AskForScavenge_SelectedLocationPercentComplete"})
        ClearProperty(name);

    if (UIElement* parent = LocationsParent.Get())
        parent->DeleteChildren();
    // The markers have to exist and be updated before a location is selected below, because
    // OnLocationSelected sets the selection on them.
    Markers.Reset();
    BuildLocationMarkers();
    UpdateLocationMarkers();
    if (Markers.Size() > 0 && NightTasks)
    {
        // A negative remembered location stands for none, and the first one is taken instead.
        const int32_t index = NightTasks->RememberedLocation < 0 ? 0 : NightTasks->RememberedLocation;
        OnLocationSelected(index);
        const uint32_t mode = gConfigHelper.GetInputMode();
        if (mode != INPUTMODE_GAMEPAD && mode != INPUTMODE_GAMEPAD_TOUCH)
            if (UIElement* marker = GetMarker(index))
                marker->SetSelect(true);
    }
    // The starting jobs are picked with the listeners muted, so no change event writes them to
    // NightTasks; the commit that follows does it.
    BuildDwellerList();
    CommitDwellerJobs();

    UIElement* root = Root.Get();
    UIElement* summer = root ? root->FindElementByName("BG") : nullptr;
    UIElement* winter = root ? root->FindElementByName("BG_Winter") : nullptr;
    // The backgrounds are swapped only when both exist, so a layout with a single picture keeps it
    // in winter.
    if (summer && winter)
    {
        SetElementVisible(summer, !IsWinterInForce());
        SetElementVisible(winter, IsWinterInForce());
    }
    SetBackHandler(nullptr);
}

void OstrakUIPanelNightSetup::Update()
{
    if (GameInput* input = gGame.Input)
    {
        // X stands for Done and B for staying at home. X is tested first, so when both go down in
        // the same frame only Done is handled. A disabled button answers with its reason, and one
        // already selected is not clicked again.
        if (input->IsXControllerKeyPressedForTheFirstTime(PAD_X, CONTROLLERINDEX_ANY))
        {
            input->IgnoreKey(PAD_X, CONTROLLERINDEX_ANY);
            UIElement* done = DoneButton.Get();
            if (done && done->IsVisible())
            {
                if (!done->IsEnabled())
                    gOstrakGameDelegate.ShowSimpleMessageBox("UI/Scavenge/CannotScavenge", "", false);
                else if (!done->IsSelected())
                    SimulateClick(done);
            }
        }
        else if (input->IsXControllerKeyPressedForTheFirstTime(PAD_B, CONTROLLERINDEX_ANY))
        {
            input->IgnoreKey(PAD_B, CONTROLLERINDEX_ANY);
            if (UIElement* stay = NoScavengeButton.Get())
            {
                if (!stay->IsEnabled())
                    gOstrakGameDelegate.ShowSimpleMessageBox("UI/Scavenge/CannotStay", "", false);
                else if (!stay->IsSelected())
                    SimulateClick(stay);
            }
        }
    }
    OstrakUIPanel::Update();
}

// Row texts and the description were written as finished strings in the old language, so they have
// to be made again.
void OstrakUIPanelNightSetup::OnLanguageChanged()
{
    BuildDwellerList();
    UpdateLocationDescription();
}

void OstrakUIPanelNightSetup::DoActivate()
{
    // The look set here is provisional: ShowConfirmLooks replaces it at once with the one that
    // fits the button's real state.
    ApplyPreset(DoneButton.Get(), "ENABLED");
    ShowConfirmLooks();
}

void OstrakUIPanelNightSetup::ActivateForGamepad(UIElement* element)
{
    element->RaiseFlag(GAMEPAD_FOCUS_FLAG);
    element->ClickableWithGamepad = 1;
}

// ---------------------------------------------------------------------------
// Location markers

void OstrakUIPanelNightSetup::BuildLocationMarkers()
{
    // The children of LocationMarkers are patterns, not markers. Two buttons supply the normal and
    // the inaccessible recipe; each other recipe supplies a place on the map, either for the
    // location it is named after or, unnamed, for whichever location comes next. The markers
    // themselves are created from this under LOCATIONS_PARENT.
    UIElement* root = Root.Get();
    UIElement* templates = root ? root->FindElementByName("LocationMarkers") : nullptr;
    if (!templates)
        return;
    UIElementRecipe* normal = nullptr;
    UIElementRecipe* inaccessible = nullptr;
    DynArray<NameString> names;
    DynArray<Vector> namedPositions;
    DynArray<Vector> unnamed;
    for (UIElement* child = templates->GetFirstChild(); child; child = child->GetNextSibling())
    {
        UIElementRecipe* recipe = child->GetRecipe();
        if (!recipe)
            continue;
        if (child->IsUIButton() && child->GetName() == NameString("Reference"))
            normal = recipe;
        else if (child->IsUIButton() && child->GetName() == NameString("Reference_WINTER"))
            inaccessible = recipe;
        else if (!recipe->Name.IsEmpty())
        {
            // The first position of a name wins. Skipping the repeat keeps names and
            // namedPositions parallel, which the lookup by index below depends on.
            if (names.Find(recipe->Name) >= 0)
            {
                BR_CHECK(!"false");
                continue;
            }
            names.Add(recipe->Name);
            namedPositions.Add(recipe->Position);
        }
        else
            unnamed.Add(recipe->Position);
    }
    UIElement* parent = LocationsParent.Get();
    if (!parent || !normal)
        return;
    // There is one marker per place, not per location: 3 unnamed and 2 named places give 5
    // markers. UpdateLocationMarkers hides those that have no unlocked location.
    const int count = unnamed.Size() + names.Size();
    int nextUnnamed = 0;
    for (int i = 0; i < count; ++i)
    {
        const OstrakScavengeLocationEntry* entry = LocationAt(i);
        // Without an inaccessible recipe a closed location falls back to the normal look.
        UIElementRecipe* recipe = entry && inaccessible && IsLocationInaccessible(*entry) ? inaccessible : normal;
        UIElement* marker =
            UIElementRecipe::CreateElement(recipe, templates->GetRecipeTemplate(), 0, &gUIProperties);
        if (!marker)
            continue;
        // A place named after the location goes before the unnamed ones, which are handed out in
        // order; nextUnnamed moves on only when one is used.
        const int named = entry ? names.Find(entry->Name) : -1;
        if (named >= 0)
            marker->SetPosition(namedPositions[named]);
        else if (i < unnamed.Size() && nextUnnamed < unnamed.Size())
            marker->SetPosition(unnamed[nextUnnamed++]);
        marker->RaiseFlag(GAMEPAD_FOCUS_FLAG);
        if (!BR_CHECK(marker->IsUIButton() && "e->IsUIButton()"))
        {
            // The marker has no parent yet, so it must be released here.
            marker->Release();
            continue;
        }
        parent->AddChild(marker);
        // The index travels as the user value and comes back in the handlers as the location to
        // select or the marker to look up.
        marker->AddEventListener(this, &LocationSelected, UIEVENT_ACTION, uint64_t(i), UIEVENTFLAG_ONENABLE);
        marker->AddEventListener(this, &MarkerHighlighted, UIEVENT_ONHIGHLIGHT, uint64_t(i), UIEVENTFLAG_ONENABLE);
        marker->AddEventListener(this, &MarkerUnhighlighted, UIEVENT_ONUNHIGHLIGHT, uint64_t(i), UIEVENTFLAG_ONENABLE);
        marker->RaiseRenderFlag(8);
        ActivateForGamepad(marker);
        Markers.Add(SafePointer<UIElement>(marker));
        const int32_t selected = NightTasks ? NightTasks->SelectedLocation : -1;
        SetElementVisible(marker->FindElementByName("CHOSEN_MARKER"), i == selected);
    }
}

// The badge shows from the day of unlocking through the next day: on day 5, locations unlocked on
// day 4 or 5 carry it and one from day 3 does not. Day 0 means no unlocking day is known and gives
// no badge.
bool OstrakUIPanelNightSetup::ShowsNewBadge(uint32_t unlockedOnDay, uint32_t currentDay) const
{
    return unlockedOnDay != 0 && unlockedOnDay >= currentDay - 1u;
}

void OstrakUIPanelNightSetup::UpdateLocationMarkers()
{
    const int locations = gOstrakGlobalState.GameSetup.GetLocationCount();
    for (int i = 0; i < Markers.Size(); ++i)
    {
        UIElement* marker = Markers[i].Get();
        if (!marker)
            continue;
        const OstrakScavengeLocationEntry* entry = i < locations ? LocationAt(i) : nullptr;
        uint32_t unlockedOnDay = 0;
        // Markers without an unlocked location are hidden, not removed, so the indices of the
        // others do not move.
        if (!entry || !gOstrakGlobalState.IsLocationUnlocked(entry->Name, &unlockedOnDay))
        {
            marker->Hide();
            continue;
        }
        marker->Show();
        if (const OstrakLocationStateInfo* info = gOstrakGlobalState.FindLocationStateInfo(entry->Name))
        {
            if (UITextBase* name = AsText(marker->FindElementByName("LocationName")))
                name->SetLocalizedText(info->GetActiveVersionText().GetTextSafe());
            SetElementVisible(marker->FindElementByName("Visited"), info->Visited);
        }
        SetElementVisible(marker->FindElementByName("New"),
                          ShowsNewBadge(unlockedOnDay, gOstrakGlobalState.CurrentDay));
        // Comes after the name was set, because the label's width follows the text.
        FitMarkerLabel(marker);
    }
}

// Text is measured on the render side, so the fit is posted as a command carrying the three
// element pointers as 64-bit words. FitLabelOnRenderThread reads them in this same order. A marker
// lacking one of the parts keeps its size.
void OstrakUIPanelNightSetup::FitMarkerLabel(UIElement* marker)
{
    UIElement* name = marker->FindElementByName("LocationName");
    UIElement* icon = marker->FindElementByName("LOCATION ICON");
    UIElement* background = marker->FindElementByName("BG");
    if (!name || !name->IsUITextBase() || !icon || !background)
        return;
    uint64_t words[3] = {reinterpret_cast<uintptr_t>(name), reinterpret_cast<uintptr_t>(icon),
                         reinterpret_cast<uintptr_t>(background)};
    UIElement::PostCommand(&UICommandEntry<&FitLabelOnRenderThread>, FIT_LABEL_COMMAND, marker, words,
                           sizeof(words));
}

void OstrakUIPanelNightSetup::LocationSelected(SafePointerRoot* agent, const UIEvent& event)
{
    static_cast<OstrakUIPanelNightSetup*>(agent)->OnLocationSelected(int32_t(event.UserValue));
}

void OstrakUIPanelNightSetup::MarkerHighlighted(SafePointerRoot* agent, const UIEvent& event)
{
    auto* panel = static_cast<OstrakUIPanelNightSetup*>(agent);
    UIElement* marker = panel->GetMarker(int(event.UserValue));
    UIElement* parent = panel->LocationsParent.Get();
    // Re-adding the marker makes it the last child. The parent is checked first, because only a
    // child of this parent can be removed from it.
    if (marker && parent && marker->GetParent() == parent)
    {
        // Drawn above the other markers.
        parent->RemoveChild(marker);
        parent->AddChild(marker);
    }
}

// Restores the selection from NightTasks when the pointer leaves: the chosen marker is selected
// again and any other deselected. Without a task manager the index is -1, which matches no marker.
void OstrakUIPanelNightSetup::MarkerUnhighlighted(SafePointerRoot* agent, const UIEvent& event)
{
    auto* panel = static_cast<OstrakUIPanelNightSetup*>(agent);
    const int32_t selected = panel->NightTasks ? panel->NightTasks->SelectedLocation : -1;
    GameConsole::Print(0, 0, "Current Scavenge Location index %d", selected);
    GameConsole::Print(0, 0, "Event data index %d", int(event.UserValue));
    if (UIElement* marker = panel->GetMarker(int(event.UserValue)))
        marker->SetSelect(int32_t(event.UserValue) == selected);
}

// The markers are not a radio group, so each one is set by hand to keep a single selection.
// NightTasks gets the index before the two updates at the end, since both read the selected
// location from it.
void OstrakUIPanelNightSetup::OnLocationSelected(int32_t index)
{
    if (LogsLocationChoice())
        GameConsole::Print(0, 0, "On Location Selected");
    for (int i = 0; i < Markers.Size(); ++i)
        if (UIElement* marker = Markers[i].Get())
            marker->SetSelect(i == index);
    if (NightTasks)
    {
        NightTasks->SelectLocation(index);
        if (LogsLocationChoice())
            GameConsole::Print(0, 0, "Scavenge Location index %d", index);
    }
    // Accessibility is left out here, since UpdateLocationDescription comes next and switches Done
    // off for a closed location. That makes the order of these two calls matter.
    UpdateDoneButtons(false);
    UpdateLocationDescription();
}

// Done needs a scavenger and a location, staying at home needs no scavenger, so the two are never
// enabled together. A scavenger with location 2 enables Done; no scavenger enables staying; a
// scavenger without a location enables neither.
void OstrakUIPanelNightSetup::UpdateDoneButtons(bool requireAccessible)
{
    const bool hasScavenger = NightTasks && !NightTasks->SelectedDwellerGUID.IsZero();
    bool location = NightTasks && NightTasks->SelectedLocation >= 0;
    if (location && requireAccessible)
    {
        const OstrakScavengeLocationEntry* entry = LocationAt(NightTasks->SelectedLocation);
        location = entry && !IsLocationInaccessible(*entry);
    }
    if (UIElement* done = DoneButton.Get())
        done->SetEnable(location && hasScavenger);
    if (UIElement* stay = NoScavengeButton.Get())
        stay->SetEnable(!hasScavenger);
    ShowConfirmLooks();
}

// The look is a preset apart from the enabled state, so this has to run after that state changes,
// or the button would go on showing the old one.
void OstrakUIPanelNightSetup::ShowConfirmLooks()
{
    for (UIElement* button : {DoneButton.Get(), NoScavengeButton.Get()})
        if (button)
            ApplyPreset(button, button->IsEnabled() ? "ENABLED" : "DISABLED");
}

void OstrakUIPanelNightSetup::ShowJobLooks()
{
    for (int32_t i = 0; i < Rows.Size(); ++i)
        for (int32_t job = 0; job < JOB_COUNT; ++job)
            if (UIElement* button = GetJobButton(i, job))
            {
                // Four looks come from two states: selected gives SELECTED or, when disabled,
                // DSELECTED; not selected gives UNSELECTED or DISABLED.
                const bool on = button->IsSelected(), enabled = button->IsEnabled();
                ApplyPreset(button, on ? (enabled ? "SELECTED" : "DSELECTED") : (enabled ? "UNSELECTED" : "DISABLED"));
            }
}

void OstrakUIPanelNightSetup::UpdateLocationDescription()
{
    UIElement* root = Root.Get();
    UIElement* description = root ? root->FindElementByName("Description") : nullptr;
    const OstrakScavengeLocationEntry* entry = NightTasks ? LocationAt(NightTasks->SelectedLocation) : nullptr;
    // No valid selection: the properties are shared by name across the UI, so they are emptied, or
    // the last location's texts would stay on screen.
    if (!entry)
    {
        for (const char* name : {"AskForScavenge_SelectedLocationName", "AskForScavenge_SelectedLocationDescription",
                                 "AskForScavenge_SelectedLocationFeatures",
                                 "AskForScavenge_SelectedLocationPercentComplete", "AskForScavenge_VisitedXDaysAgo"})
            ClearProperty(name);
        ApplyPreset(description, "");
        return;
    }
    if (OstrakLocationStateInfo* info = gOstrakGlobalState.FindLocationStateInfo(entry->Name))
    {
        const char16_t* name = Localized(info->GetActiveVersionText().GetTextSafe(), 2);
        SetProperty("AskForScavenge_SelectedLocationName", name ? name : u"");

        // The name above is the short key; the box below it holds the long
        // description, which a title line cannot hold.
        DynArray<char16_t> text;
        AppendWide(text, Localized(info->GetActiveVersionBigText().GetTextSafe(), 2));
        if (DescriptionHasAdditions())
            OstrakScavengeLocationEntry::AppendAdditionalDescription(*entry, text);
        if (text.IsEmpty() || text[text.Size() - 1] != 0)
            text.Add(0);
        SetProperty("AskForScavenge_SelectedLocationDescription", text.GetData());

        const char* features = nullptr;
        // Winter is tested before the blockade, so a location closed by both shows the winter
        // text. BLOCKED is applied first and the preset for the particular reason on top of it.
        if (IsWinterClosed(*entry))
        {
            features = gOstrakScavengeLocationsConfig.LocationDisabledDescText.GetTextSafe();
            ApplyPreset(description, "BLOCKED");
            ApplyPreset(description, "WINTER");
        }
        else if (OstrakScavengeLocationsConfig::IsLocationBlocked(entry->Name))
        {
            features = gOstrakScavengeLocationsConfig.BlockedLocationsDescText.GetTextSafe();
            ApplyPreset(description, "BLOCKED");
            ApplyPreset(description, "FIGHTS");
        }
        if (features)
        {
            const char16_t* localized = Localized(features, 2);
            SetProperty("AskForScavenge_SelectedLocationFeatures", localized ? localized : u"");
        }
        else
        {
            // The loot text is brought up to date before it is read on the next line.
            info->UpdateLootDescription();
            SetProperty("AskForScavenge_SelectedLocationFeatures", info->GetLootDescription());
            ApplyPreset(description, "ENABLED", ACTION_RESET_IF_NO_PRESET);
        }

        // Single precision like its inputs; no initial value gives no percent.
        if (info->Visited && info->InitialTotalValue > 0.0f &&
            (PercentAlwaysShown() || gOstrakMainParams.DrawPercentageOnScavengeScreen))
        {
            // The share already taken, cut to a whole number: from 200 down to 50 gives (1 - 0.25)
            // * 100 = 75%. If the current value exceeds the initial one the result is negative and
            // shows as 0%, because a negative float must not be converted to unsigned.
            const float done = (1.0f - info->GetCurrentTotalValue() / info->InitialTotalValue) * 100.0f;
            char percent[32];
            std::snprintf(percent, sizeof(percent), "%u%%", done > 0.0f ? uint32_t(done) : 0u);
            gUIProperties.SetText(NameString("AskForScavenge_SelectedLocationPercentComplete"), percent);
        }
        else
            ClearProperty("AskForScavenge_SelectedLocationPercentComplete");
    }
    const OstrakScavengeLocationState* state = gOstrakGlobalState.FindScavengeLocationState(entry->Name);
    // Day 0 stands for never visited and clears the line.
    if (state && state->VisitedOnDay != 0)
    {
        char days[16];
        // Visited on day 5 and seen on day 7 gives "2", which replaces NoOfDays in the localized
        // pattern.
        std::snprintf(days, sizeof(days), "%u", gOstrakGlobalState.CurrentDay - state->VisitedOnDay);
        const char16_t* pattern = Localized("UI/Scavenge/VisitedXDaysAgo", 2);
        DynArray<char16_t> text;
        DynArray<StringReplacementEntry> entries;
        StringReplacementEntry entry;
        entry.Name = NameString("NoOfDays");
        entry.SetText(days);
        entries.Add(entry);
        SimpleStringHelpers::SubstituteParams(text, pattern ? pattern : u"", entries);
        text.Add(0);
        SetProperty("AskForScavenge_VisitedXDaysAgo", text.GetData());
    }
    else
        ClearProperty("AskForScavenge_VisitedXDaysAgo");
    if (UIElement* done = DoneButton.Get())
    {
        done->Show();
        // This only ever switches Done off. Whether it may be on was settled by UpdateDoneButtons.
        if (IsLocationInaccessible(*entry))
            done->SetEnable(false);
    }
    ShowConfirmLooks();
}

// ---------------------------------------------------------------------------
// Dweller list

UIElement* OstrakUIPanelNightSetup::LayoutForDweller(int32_t index) const
{
    (void)index;
    // One layout takes each row here, whatever the index; the Small class divides them between
    // two.
    return CharacterList.Get();
}

void OstrakUIPanelNightSetup::RequestLayouts()
{
    if (UIElement* layout = CharacterList.Get())
        if (layout->IsUILayout())
            static_cast<UILayout*>(layout)->RequestLayout();
}

uint32_t OstrakUIPanelNightSetup::PersonalInfoEvent() const { return OSTRAK_EVENT_GETPERSONALINFO_SIMPLE; }

void OstrakUIPanelNightSetup::OnJobButtonActivated(UIElement* button) { ActivateForGamepad(button); }

// Returns true when it has closed the button, which tells the caller to leave out its remaining
// steps. The first reason in table order wins: a dweller both wounded and sick reads as wounded.
// Kids are refused too, but their button keeps its text.
bool OstrakUIPanelNightSetup::ApplyStateRestriction(UIElement* button, OstrakGameEntity* dweller, bool female)
{
    static const char* const Reasons[4][2] = {
        {"ScavengeDisabled_Wounded", "CharacterParameters/Wounded/StateName"},
        {"ScavengeDisabled_Sick", "CharacterParameters/Sick/StateName"},
        {"ScavengeDisabled_Depressed", "CharacterParameters/Depressed/StateName"},
        {"Drunk", "CharacterParameters/Drunk/StateName"},
    };
    OstrakItemEntity* item = AsItemEntity(dweller);
    if (item)
        for (const auto& reason : Reasons)
            if (item->GetParameterValue(NameString(reason[0])) > 0.0f)
            {
                button->SetEnable(false);
                if (UITextBase* text = AsText(button->FindElementByName("TEXT")))
                {
                    // The gender is set before the text, so that the state's name is resolved in
                    // the right form.
                    text->ReceiverGender = female ? 1 : 0;
                    text->SetLocalizedText(reason[1]);
                }
                return true;
            }
    if (dweller && dweller->HasTag("Kid"))
    {
        button->SetEnable(false);
        return true;
    }
    return false;
}

// Needs a non-null element and dweller. Parts missing from the element are skipped, so layouts may
// leave some out.
void OstrakUIPanelNightSetup::FillDwellerElement(int32_t index, UIElement* element, OstrakGameEntity* dweller)
{
    (void)index;
    OstrakPersonalInfo info;
    dweller->GetHost().SendEvent(PersonalInfoEvent(), &info, true);
    const uint32_t gender = info.IsMale ? 0 : 1;
    if (UITextBase* name = AsText(element->FindElementByName("CharacterName")))
    {
        DynArray<char16_t> text;
        info.GetDisplayName(text);
        if (text.IsEmpty() || text[text.Size() - 1] != 0)
            text.Add(0);
        name->SetTextWide(text.GetData());
    }
    if (UITextBase* skills = AsText(element->FindElementByName("SKILLS")))
    {
        const char16_t* text = Localized(info.SkillsTxt.GetTextSafe(), gender);
        skills->SetTextWide(text ? text : u"");
    }
    OstrakItemEntity* item = AsItemEntity(dweller);
    if (UITextBase* slots = AsText(element->FindElementByName("TOTAL_SLOTS")))
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%u", item ? uint32_t(item->GetInventorySlots()) : 0u);
        slots->SetText(text);
    }
    if (dweller->HasTag("Kid"))
        if (UIElement* backpack = element->FindElementByName("BACKPACK"))
            backpack->Release();
    DynArray<char16_t> line;
    static const NameString morale("Morale");
    // The rows are copied: the notes may ask the dweller for more.
    const DynArray<OstrakItemParameterEntry> rows(item ? item->Parameters : DynArray<OstrakItemParameterEntry>());
    if (item)
        for (const OstrakItemParameterEntry& row : rows)
        {
            // Parameters without a name, or not meant to be listed, leave no trace in the state
            // line.
            if (row.Name.IsEmpty() || !item->IsParameterListed(row.Name))
                continue;
            char key[256];
            // Name "Morale" at level 3 gives "CharacterParameters/Morale/Levels/3", or the same
            // with "_f" at the end when FragmentedState is set.
            std::snprintf(key, sizeof(key),
                          row.FragmentedState ? "CharacterParameters/%s/Levels/%d_f"
                                              : "CharacterParameters/%s/Levels/%d",
                          row.Name.GetText(), row.Level);
            const char16_t* text = Localized(key, gender);
            // A level without a text is passed over before the separator is written, so the line
            // never gets a stray comma.
            if (!text)
                continue;
            if (!line.IsEmpty())
                AppendAscii(line, ", ");
            AppendWide(line, text);
            item->DescribeParameterNotes(line, row.Name, false);
            if (row.Name == morale)
                item->DescribeStimulantNote(line, row.Name);
        }
    line.Add(0);
    if (UITextBase* state = AsText(element->FindElementByName("STATE")))
        state->SetTextWide(line.GetData());
    SetProperty("SelectedEntity_StateList", line.GetData());
    if (UIElement* portrait = element->FindElementByName("CharacterPortrait"))
        if (portrait->IsUIPicture())
        {
            auto* picture = static_cast<UIPicture*>(portrait);
            picture->SetTexture(info.GetPortraitTextureName().GetTextSafe());
            const Vector& tile = info.GetPortraitTileData();
            // The tile is used only when z and w are both at least 1; otherwise the picture's tile
            // setting is left alone.
            if (tile.z >= 1.0f && tile.w >= 1.0f)
                picture->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
        }
}

// Builds the rows in a single pass that also hands out the starting jobs: the first dweller fit to
// scavenge goes out, the next ones get the beds while they last, and the rest sleep. Inside a row
// the scavenge button must come first, because the bed and sleep steps ask whether this dweller
// was chosen.
void OstrakUIPanelNightSetup::BuildDwellerList()
{
    const OstrakInventoryElement* ammo = OstrakNightTasksManager::FindAmmoInShelter();
    const int beds = BedCount();
    const int n = gOstrakScene ? gOstrakScene->GetDwellerCount() : 0;
    UIElement* root = Root.Get();
    // Looked up only while still unset, so a layout that Init has already found is kept.
    if (!CharacterList.Get() && root)
        CharacterList = SafePointer<UIElement>(root->FindElementByName("CharacterListLayout"));
    if (!HasDwellerLayouts())
        return;
    // Indices 0 and 2 reach both lists of the Small class, whose second list starts at row 2. Here
    // both calls give the same layout, and the second clears nothing more.
    for (int32_t i = 0; i < 2; ++i)
        if (UIElement* layout = LayoutForDweller(i == 0 ? 0 : 2))
            layout->DeleteChildren();
    Rows.Reset();
    ChangeOrder.Reset();
    const int listed = NightTasks ? NightTasks->GetDwellerCount() : 0;
    BR_CHECK(n == listed && "cnt == NightTasksManager->GetDwellerCount()");
    // The smaller count is used, so a mismatch between scene and task list cannot index past
    // either.
    const int count = n < listed ? n : listed;
    // All rows are made up front. A dweller whose element cannot be created keeps a row with empty
    // handles, so row i still belongs to dweller i.
    for (int i = 0; i < count; ++i)
        Rows.Add(DwellerRow());

    const OstrakVariousOptionsDef* options =
        gOstrakGlobalState.GameSetup.FindVariousOptionsForDay(int32_t(gOstrakGlobalState.CurrentDay));
    const bool storyBlocksSleep = StoryBlocksSleep();
    const char* scavengeKey = IsStoryScenario() && gOstrakGlobalState.CurrentDay >= 4
                                  ? "UI/Scavenge/KV_Story1_ButtonScavengeBrisel"
                                  : "UI/Scavenge/ButtonScavenge";
    int32_t scavenger = -1;
    int bedsGiven = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        OstrakGameEntity* dweller = ListedDweller(NightTasks, i);
        UIElement* layout = LayoutForDweller(i);
        UIElement* element = layout && dweller ? layout->CreateElementFromSubRecipe("CharacterElem") : nullptr;
        if (element)
        {
            layout->AddChild(element);
            // Without changes so far, the list order serves as the order of change: the first
            // dweller counts as the one who changed longest ago.
            ChangeOrder.Add(i);
            DwellerRow& row = Rows[i];
            row.Element = SafePointer<UIElement>(element);
            FillDwellerElement(i, element, dweller);
            OstrakPersonalInfo info;
            dweller->GetHost().SendEvent(PersonalInfoEvent(), &info, true);
            const bool female = !info.IsMale;
            UIRadioContainer* radio = AsRadio(element->FindElementByName("radio"));
            if (radio)
            {
                row.Radio = SafePointer<UIElement>(radio);
                radio->AddEventListener(this, &JobChanged, UIEVENT_ONSELECTIONCHANGED, uint64_t(i), UIEVENTFLAG_ONENABLE);
                radio->RaiseRenderFlag(8);
                radio->UserValue = uint64_t(i);
                // The initial choices run no job rules.
                radio->ListenersMuted = 1;
                for (int32_t job = 0; job < JOB_COUNT; ++job)
                    row.Buttons[job] = SafePointer<UIElement>(radio->FindElementByName(JobButtonNames[job]));
            }
            auto select = [&](const char* name) {
                if (radio)
                    radio->SelectElementByName(name, true);
            };

            bool bed = false;
            if (UIElement* button = row.Buttons[JOB_SCAVENGE].Get())
            {
                if (StoryDisablesScavenge() && storyBlocksSleep)
                    button->SetEnable(false);
                else
                {
                    if (UITextBase* text = AsText(button->FindElementByName("TEXT")))
                        text->SetLocalizedText(scavengeKey);
                    if (!ApplyStateRestriction(button, dweller, female))
                    {
                        // A day's options may close the button for everybody. No options for the
                        // day means no such restriction.
                        if (options && options->DisableScavengeButton)
                            button->SetEnable(false);
                        else
                        {
                            button->UserValue = uint64_t(i);
                            OnJobButtonActivated(button);
                            // Only the first dweller to get this far is selected; the others keep
                            // an enabled button and can be chosen later.
                            if (scavenger < 0)
                            {
                                select(JobButtonNames[JOB_SCAVENGE]);
                                scavenger = i;
                            }
                        }
                    }
                }
            }
            if (UIElement* button = row.Buttons[JOB_SLEEP_IN_BED].Get())
            {
                if ((options && options->DisableSleepInBedButton) || storyBlocksSleep)
                    button->SetEnable(false);
                else
                {
                    button->SetEnable(true);
                    button->UserValue = uint64_t(i);
                    OnJobButtonActivated(button);
                    if (beds == 0)
                        button->SetEnable(false);
                    // With 2 beds and dweller 0 scavenging, dweller 1 gets [1/2], dweller 2 gets
                    // [2/2], and dweller 3 falls through to plain sleep with an unnumbered label.
                    if (bedsGiven < beds && i != scavenger)
                    {
                        select(JobButtonNames[JOB_SLEEP_IN_BED]);
                        SetBedSlotText(i, bedsGiven, beds, nullptr);
                        ++bedsGiven;
                        bed = true;
                    }
                    else
                        SetBedSlotText(i, -1, beds, nullptr);
                }
            }
            if (UIElement* button = row.Buttons[JOB_WEAPON_GUARD].Get())
                if (!ApplyStateRestriction(button, dweller, female))
                {
                    if (options && options->DisableWeaponGuardButton)
                        button->SetEnable(false);
                    else
                    {
                        button->UserValue = uint64_t(i);
                        OnJobButtonActivated(button);
                        if (!ammo)
                            button->SetEnable(false);
                    }
                }
            if (UIElement* button = row.Buttons[JOB_SLEEP].Get())
            {
                if ((options && options->DisableSleepButton) || storyBlocksSleep)
                    button->SetEnable(false);
                else
                {
                    if (EnablesPlainJobs())
                        button->SetEnable(true);
                    OnJobButtonActivated(button);
                }
            }
            if (UIElement* button = row.Buttons[JOB_GUARD].Get())
                if (!ApplyStateRestriction(button, dweller, female))
                {
                    if (options && options->DisableWeaponGuardButton)
                        button->SetEnable(false);
                    else
                    {
                        if (EnablesPlainJobs())
                            button->SetEnable(true);
                        OnJobButtonActivated(button);
                    }
                }
            // The fallback for whoever got neither the scavenger's place nor a bed.
            if (!bed && i != scavenger)
                select(JobButtonNames[JOB_SLEEP]);
            // From here on a choice made by the player reaches JobChanged.
            if (radio)
                radio->ListenersMuted = 0;
        }
        else if (dweller)
            ChangeOrder.Add(i);
        // Every dweller starts the evening from job 0.
        if (dweller)
            if (OstrakComponent* controller = dweller->GetHost().FindComponentByClassName(
                    NameString("OstrakDwellerControllerComponent"), true))
                controller->SetPropertyFromString("Dweller state", "0");
    }
    RequestLayouts();
    // The selection was made while muted, so the scavenger rule is run by hand to tell NightTasks
    // and set the confirm buttons.
    if (scavenger >= 0)
        UpdateScavenger(scavenger);
}

// Reads the job from the radio group's selection instead of a stored copy, so it is right even in
// the middle of a rule that has just moved someone. It gives -1 for a bad index, a row without a
// radio group or an empty selection.
int32_t OstrakUIPanelNightSetup::GetJob(int32_t dweller) const
{
    if (dweller < 0 || dweller >= Rows.Size())
        return -1;
    const UIRadioContainer* radio = AsRadio(Rows[dweller].Radio.Get());
    const UIElement* selected = radio ? radio->GetSelectedElement() : nullptr;
    return selected ? JobOfButton(selected->GetName().GetTextSafe()) : -1;
}

// Null for an index out of range and for a button the row lacks; the rules use it to leave out
// such rows.
UIElement* OstrakUIPanelNightSetup::GetJobButton(int32_t dweller, int32_t job) const
{
    if (dweller < 0 || dweller >= Rows.Size() || job < 0 || job >= JOB_COUNT)
        return nullptr;
    return Rows[dweller].Buttons[job].Get();
}

UIElement* OstrakUIPanelNightSetup::GetRadioGroup(int32_t dweller) const
{
    return dweller >= 0 && dweller < Rows.Size() ? Rows[dweller].Radio.Get() : nullptr;
}

UITextBase* OstrakUIPanelNightSetup::GetBedText(int32_t dweller) const
{
    UIElement* bed = GetJobButton(dweller, JOB_SLEEP_IN_BED);
    return AsText(bed ? bed->FindElementByName("TEXT") : nullptr);
}

// Slot counts from zero and is shown from one: slot 0 of 2 beds adds " [1/2]", and a negative slot
// adds no number. A null key falls back to the text in the element's own recipe, so earlier
// numbering is replaced, not added to.
void OstrakUIPanelNightSetup::SetBedSlotText(int32_t dweller, int32_t slot, int32_t beds, const char* key)
{
    UITextBase* text = GetBedText(dweller);
    if (!text)
        return;
    const char* shown = key;
    if (!shown)
    {
        const UIElementRecipe* recipe = text->GetRecipe();
        // The class name is compared before the cast, as other recipe kinds have no text to read.
        shown = recipe && std::strcmp(recipe->GetClassName(), "UITextRecipe") == 0
                    ? static_cast<const UITextRecipe*>(recipe)->Text.GetText()
                    : nullptr;
    }
    DynArray<char16_t> line;
    AppendWide(line, Localized(shown, 2));
    if (slot >= 0)
    {
        char numbering[32];
        std::snprintf(numbering, sizeof(numbering), " [%u/%u]", uint32_t(slot + 1), uint32_t(beds));
        AppendAscii(line, numbering);
    }
    line.Add(0);
    text->SetTextWide(line.GetData());
}

// Selects without running the job rules, which would otherwise be entered again from inside
// themselves. The former mute state is put back, not simply cleared, so a group that was already
// muted stays muted.
void OstrakUIPanelNightSetup::MoveQuietly(int32_t dweller, const char* buttonName)
{
    UIRadioContainer* radio = AsRadio(GetRadioGroup(dweller));
    if (!radio)
        return;
    const uint8_t muted = radio->ListenersMuted;
    radio->ListenersMuted = 1;
    radio->SelectElementByName(buttonName, true);
    radio->ListenersMuted = muted;
}

// ---------------------------------------------------------------------------
// Job rules

void OstrakUIPanelNightSetup::JobChanged(SafePointerRoot* agent, const UIEvent& event)
{
    static_cast<OstrakUIPanelNightSetup*>(agent)->OnJobChanged(int32_t(event.UserValue));
}

// Moves the dweller to the end of ChangeOrder, which runs from the oldest change to the newest:
// [0, 1, 2, 3] becomes [0, 2, 3, 1] when dweller 1 changes. The scavenger rule goes first because
// it can send others to bed, which the bed rule then has to count. The last commit records the
// moves of the guard rule.
void OstrakUIPanelNightSetup::OnJobChanged(int32_t dweller)
{
    // Runs backwards, since removing an entry shifts those behind it.
    for (int i = ChangeOrder.Size() - 1; i >= 0; --i)
        if (ChangeOrder[i] == dweller)
            ChangeOrder.Remove(i);
    ChangeOrder.Add(dweller);
    UpdateScavenger(dweller);
    UpdateBedChoices(dweller);
    UpdateArmedGuardChoices(dweller);
    CommitDwellerJobs();
}

// Keeps a single scavenger, with the newest choice winning: if the changed dweller now scavenges,
// the others who did are moved to a bed or to plain sleep. If the changed dweller does something
// else, nobody is moved and only the looks and the selection are renewed.
void OstrakUIPanelNightSetup::UpdateScavenger(int32_t changed)
{
    const int beds = BedCount();
    int bedsTaken = 0;
    for (int32_t i = 0; i < Rows.Size(); ++i)
        if (GetJob(i) == JOB_SLEEP_IN_BED)
            ++bedsTaken;
    // A selected button that is disabled does not count, so a dweller barred from scavenging is
    // never reported as the scavenger.
    auto scavenges = [&](int32_t i) {
        const UIElement* button = GetJobButton(i, JOB_SCAVENGE);
        return button && GetJob(i) == JOB_SCAVENGE && button->IsEnabled();
    };
    if (changed >= 0 && scavenges(changed))
        for (int32_t i = 0; i < Rows.Size(); ++i)
            if (i != changed && GetJob(i) == JOB_SCAVENGE)
            {
                // The count goes up with each move: with 2 beds and 1 taken, the first dweller
                // moved gets the bed and a second one would have to sleep without.
                if (bedsTaken < beds && GetJobButton(i, JOB_SLEEP_IN_BED))
                {
                    MoveQuietly(i, JobButtonNames[JOB_SLEEP_IN_BED]);
                    ++bedsTaken;
                }
                else
                    MoveQuietly(i, JobButtonNames[JOB_SLEEP]);
            }
    int32_t scavenger = -1;
    for (int32_t i = 0; i < Rows.Size(); ++i)
    {
        const bool on = scavenges(i);
        if (on)
            scavenger = i;
        UIElement* button = GetJobButton(i, JOB_SCAVENGE);
        UIElement* character = button ? button->FindAncestorByName(NameString("CHARACTER")) : nullptr;
        if (character && !StoryDisablesScavenge())
        {
            if (on)
                ApplyPreset(character, "SCAVENGER");
            else
                ApplyPreset(character, "", ACTION_RESET_IF_NO_PRESET);
        }
    }
    // Nobody scavenging is passed on as -1. This comes before the button updates, which read
    // SelectedDwellerGUID.
    if (NightTasks)
        NightTasks->SelectDweller(scavenger);
    // Accessibility is asked for here because no description update follows that would switch Done
    // off for a closed location.
    UpdateDoneButtons(true);
    OnScavengerUpdated();
}

// Frees a bed when too many are claimed, then numbers the beds in order of change. A kid and its
// parent who are both in bed share one bed and one number.
void OstrakUIPanelNightSetup::UpdateBedChoices(int32_t changed)
{
    // The scavenger rule may just have moved others without an event, so their new jobs are
    // recorded first.
    CommitDwellerJobs();
    const int beds = BedCount();
    OstrakGameEntity* firstKid = gOstrakScene ? gOstrakScene->GetFirstLivingKid() : nullptr;
    int32_t kid = -1;
    int32_t parent = -1;
    for (int32_t i = 0; i < Rows.Size(); ++i)
    {
        OstrakGameEntity* dweller = ListedDweller(NightTasks, i);
        if (!dweller)
            continue;
        if (dweller->HasTag("Kid"))
            kid = i;
        else if (firstKid)
        {
            OstrakChildInfo child;
            dweller->GetHost().SendEvent(OSTRAK_EVENT_GETCHILD, &child, true);
            // The parent is the dweller whose reported child is the first living kid; a zero GUID
            // means no child and must not match.
            if (!child.ChildGUID.IsZero() && child.ChildGUID == firstKid->GetGUID())
                parent = i;
        }
    }
    const int32_t kidPos = kid >= 0 ? ChangeOrder.Find(kid) : -1;
    const int32_t parentPos = parent >= 0 ? ChangeOrder.Find(parent) : -1;
    auto inBed = [&](int32_t i) { return i >= 0 && GetJob(i) == JOB_SLEEP_IN_BED; };
    const bool kidInBed = inBed(kid);
    const bool parentInBed = inBed(parent);
    int bedButtons = 0;
    int taken = 0;
    for (int32_t i = 0; i < Rows.Size(); ++i)
        if (GetJobButton(i, JOB_SLEEP_IN_BED))
        {
            ++bedButtons;
            if (inBed(i))
                ++taken;
        }
    // The pair takes one bed: kid, parent and one more dweller are three sleepers in two beds.
    if (kidInBed && parentInBed)
        --taken;

    const int limit = bedButtons < ChangeOrder.Size() ? bedButtons : ChangeOrder.Size();
    int32_t nextNumber = 0;
    int32_t sharedNumber = -1;
    for (int pos = 0; pos < ChangeOrder.Size() && pos < limit; ++pos)
    {
        const int32_t m = ChangeOrder[pos];
        UIElement* bed = GetJobButton(m, JOB_SLEEP_IN_BED);
        if (!bed)
            continue;
        // The longest-standing choice gives way, never the one just made. With 2 beds, order [0,
        // 2, 3, 1], dwellers 0 and 2 in bed and 1 just joining them, three are claimed and dweller
        // 0 is moved out.
        if (taken > beds && m != changed && inBed(m))
        {
            if (UIRadioContainer* radio = AsRadio(GetRadioGroup(m)))
            {
                // The selection change runs every rule again.
                radio->SelectElementByName(JobButtonNames[JOB_SLEEP], true);
                return;
            }
            --taken;
        }
        // This label is for a button that gets no number: it offers sharing while the other one of
        // the pair is already in bed.
        const char* key = nullptr;
        if (m == kid && parentInBed)
            key = "UI/Scavenge/ButtonSleepWithParent";
        else if (m == parent && kidInBed)
            key = "UI/Scavenge/ButtonSleepWithChild";
        if (bed->IsEnabled() && inBed(m))
        {
            int32_t number;
            // Whichever of the pair comes first takes a number and the other repeats it. In the
            // order kid, another dweller, parent with 2 beds, the labels are [1/2], [2/2] and
            // [1/2].
            const bool sharing = kidInBed && parentInBed && (m == kid || m == parent);
            if (sharing && sharedNumber >= 0)
                number = sharedNumber;
            else
            {
                number = nextNumber++;
                if (sharing)
                    sharedNumber = number;
            }
            const char* numberedKey = nullptr;
            // Of a pair in bed, only the one who changed later is labelled as joining the other;
            // the earlier one keeps the usual text. With the parent at position 1 and the kid at
            // 3, the kid's button names the parent.
            if (m == kid && parentInBed && parentPos < kidPos)
                numberedKey = "UI/Scavenge/ButtonSleepWithParent";
            else if (m == parent && kidInBed && kidPos < parentPos)
                numberedKey = "UI/Scavenge/ButtonSleepWithChild";
            SetBedSlotText(m, number, beds, numberedKey);
        }
        else
            SetBedSlotText(m, -1, beds, key);
    }
}

void OstrakUIPanelNightSetup::UpdateArmedGuardChoices(int32_t changed)
{
    (void)changed;
    CommitDwellerJobs();
    const OstrakInventoryElement* ammoElement = OstrakNightTasksManager::FindAmmoInShelter();
    const int32_t ammo = ammoElement ? int32_t(ammoElement->GetCount()) : 0;
    if (ammo == 0)
        return;
    int32_t armed = 0;
    for (int32_t i = 0; i < Rows.Size(); ++i)
        if (GetJob(i) == JOB_WEAPON_GUARD)
            ++armed;
    // Each armed guard needs one unit. With 3 units and 2 guards, 1 is left and the other buttons
    // stay open; with 2 units nothing is left and they close.
    int32_t remaining = ammo - armed;
    // The store shrank below the armed guards: the newest ones go to sleep.
    for (int pos = ChangeOrder.Size() - 1; pos >= 0 && remaining < 0; --pos)
        if (GetJob(ChangeOrder[pos]) == JOB_WEAPON_GUARD)
        {
            // The move is muted, so the rules do not start again in the middle of this loop; the
            // commit at the end of OnJobChanged records it.
            MoveQuietly(ChangeOrder[pos], JobButtonNames[JOB_SLEEP]);
            ++remaining;
        }
    for (int32_t i = 0; i < Rows.Size(); ++i)
    {
        UIElement* button = GetJobButton(i, JOB_WEAPON_GUARD);
        if (!button)
            continue;
        if (remaining < 1)
        {
            // Guards already armed keep their button, as their unit is counted. For the rest, only
            // a button that was open is closed and marked, so one disabled for another reason is
            // not reopened later by mistake.
            if (GetJob(i) != JOB_WEAPON_GUARD && button->IsEnabled())
            {
                button->SetEnable(false);
                Rows[i].AmmoDisabled = true;
            }
        }
        else if (Rows[i].AmmoDisabled)
        {
            // Only what the ammunition closed opens again.
            button->SetEnable(true);
            Rows[i].AmmoDisabled = false;
        }
    }
}

// Writes the radio selections into NightTasks and renews the button looks. It runs several times
// for one change, so it has to give the same result each time. Without a task manager it does
// nothing, looks included.
void OstrakUIPanelNightSetup::CommitDwellerJobs()
{
    if (!NightTasks)
        return;
    // Counted afresh on each commit, or repeated commits would add the same guards again. Armed
    // guards are a separate job and are not in this count.
    NightTasks->GuardCount = 0;
    const int n = gOstrakScene ? gOstrakScene->GetDwellerCount() : 0;
    // Bounded by the scene's count as well, in case there are fewer dwellers there than rows.
    for (int32_t i = 0; i < Rows.Size() && i < n; ++i)
    {
        const UIRadioContainer* radio = AsRadio(Rows[i].Radio.Get());
        const UIElement* selected = radio ? radio->GetSelectedElement() : nullptr;
        if (!selected)
            continue;
        const int32_t job = JobOfButton(selected->GetName().GetTextSafe());
        if (!BR_CHECK(job >= 0 && "false"))
            continue;
        NightTasks->SetDwellerPriority(i, job);
        if (job == JOB_GUARD)
            ++NightTasks->GuardCount;
        OnJobCommitted(i, job);
    }
    ShowJobLooks();
}

// ---------------------------------------------------------------------------
// Small screens

void OstrakUIPanelNightSetupSmall::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanelNightSetup::Init(owner, root);
    UIElement* shown = Root.Get();
    if (!shown)
        return;
    NextButton = SafePointer<UIElement>(shown->FindElementByName("NextButton"));
    ScrollMap = SafePointer<UIElement>(shown->FindElementByName("ScrollMap"));
    BlockadeText = SafePointer<UIElement>(shown->FindElementByName("SCAVENGE_BLOCKADE_TEXT"));
    BackButton = SafePointer<UIElement>(shown->BindButtonHandler("BackButton", this, &BackClicked, UIEVENT_ACTION, 0, false));
    shown->BindButtonHandler("NextButton", this, &NextClicked, UIEVENT_ACTION, 0, false);
    // Both lists are found here, before Open builds the rows: the base would look up only the
    // first, and HasDwellerLayouts demands both.
    CharacterList = SafePointer<UIElement>(shown->FindElementByName("CharacterListLayout"));
    CharacterList2 = SafePointer<UIElement>(shown->FindElementByName("CharacterListLayout2"));
}

// Called after each phase preset, as the preset can change what the scroll pane holds. A missing
// map, or one of another kind, is ignored.
void OstrakUIPanelNightSetupSmall::UpdateScrollMap()
{
    if (UIElement* map = ScrollMap.Get())
        if (map->IsUIScrollPane())
            static_cast<UIScrollPane*>(map)->UpdateTotalSize();
}

void OstrakUIPanelNightSetupSmall::Open(OstrakUIPanelParams* params)
{
    // The base goes first because its description update can show Done, which phase one has to
    // hide again below.
    OstrakUIPanelNightSetup::Open(params);
    Phase = 0;
    ApplyPreset(Root.Get(), "PHASE_ONE");
    SetElementVisible(BackButton.Get(), false);
    SetElementVisible(DoneButton.Get(), false);
    // On the story's first days the blockade text takes the place of the Next button, which leaves
    // no button into phase two.
    if (StoryBlocksSleep())
    {
        SetElementVisible(BlockadeText.Get(), true);
        SetElementVisible(NextButton.Get(), false);
    }
    else
    {
        if (UIElement* blockade = BlockadeText.Get())
            if (blockade->IsVisible())
                blockade->Hide();
        SetElementVisible(NextButton.Get(), true);
    }
    UpdateScrollMap();
}

void OstrakUIPanelNightSetupSmall::DoActivate()
{
    if (DoneButton.Get() && !IsStoryScenario() && gOstrakGlobalState.CurrentDay <= 2)
        ApplyPreset(DoneButton.Get(), "ENABLED");
    // Activation during the second phase applies its look again, so the panel does not fall back
    // to the first.
    if (Phase == 1)
    {
        ApplyPreset(Root.Get(), "PHASE_TWO");
        UpdateScrollMap();
    }
}

// Hiding Next and showing Back allows one step in each direction at a time, which holds Phase to 0
// and 1.
void OstrakUIPanelNightSetupSmall::OnNext()
{
    ++Phase;
    ApplyPreset(BackButton.Get(), "", ACTION_RESET_IF_NO_PRESET);
    ApplyPreset(Root.Get(), "PHASE_TWO");
    SetElementVisible(BackButton.Get(), true);
    SetElementVisible(NextButton.Get(), false);
    SetElementVisible(DoneButton.Get(), true);
    UpdateScrollMap();
}

void OstrakUIPanelNightSetupSmall::OnBack()
{
    --Phase;
    ApplyPreset(Root.Get(), "PHASE_ONE");
    SetElementVisible(BackButton.Get(), false);
    SetElementVisible(NextButton.Get(), true);
    SetElementVisible(DoneButton.Get(), false);
    UpdateScrollMap();
}

void OstrakUIPanelNightSetupSmall::NextClicked(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelNightSetupSmall*>(agent)->OnNext();
}

void OstrakUIPanelNightSetupSmall::BackClicked(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelNightSetupSmall*>(agent)->OnBack();
}

// Rows 0 and 1 go into the first list, the rest into the second.
UIElement* OstrakUIPanelNightSetupSmall::LayoutForDweller(int32_t index) const
{
    return index < 2 ? CharacterList.Get() : CharacterList2.Get();
}

// If either list is missing, BuildDwellerList stops before it clears or builds anything.
bool OstrakUIPanelNightSetupSmall::HasDwellerLayouts() const
{
    return CharacterList.Get() != nullptr && CharacterList2.Get() != nullptr;
}

void OstrakUIPanelNightSetupSmall::RequestLayouts()
{
    for (UIElement* layout : {CharacterList.Get(), CharacterList2.Get()})
        if (layout && layout->IsUILayout())
            static_cast<UILayout*>(layout)->RequestLayout();
}

uint32_t OstrakUIPanelNightSetupSmall::PersonalInfoEvent() const { return OSTRAK_EVENT_GETPERSONALINFO; }

// Narrower than the base rule: on day 5 only a location unlocked on day 4 is new, not one unlocked
// the same day.
bool OstrakUIPanelNightSetupSmall::ShowsNewBadge(uint32_t unlockedOnDay, uint32_t currentDay) const
{
    return unlockedOnDay != 0 && unlockedOnDay == currentDay - 1u;
}

void OstrakUIPanelNightSetupSmall::OnJobCommitted(int32_t dweller, int32_t job)
{
    // Indexed by job number, so it must follow the order of JobButtonNames; both guard jobs share
    // one look. CommitDwellerJobs has already ruled out a negative job.
    static const char* const Presets[JOB_COUNT] = {"SLEEPER", "SLEEPER_IN_BED", "GUARD", "GUARD", "SCAVENGER"};
    UIElement* radio = GetRadioGroup(dweller);
    if (UIElement* character = radio ? radio->FindAncestorByName(NameString("CHARACTER")) : nullptr)
        ApplyPreset(character, Presets[job]);
}

// Next opens only with a scavenger chosen. UpdateScavenger calls this after passing its choice to
// NightTasks, so the GUID read here is current.
void OstrakUIPanelNightSetupSmall::OnScavengerUpdated()
{
    if (UIElement* next = NextButton.Get())
        next->SetEnable(NightTasks && !NightTasks->SelectedDwellerGUID.IsZero());
}

// Adds to the base step a listener that puts the button back to its normal look when the highlight
// leaves. Each rebuild creates new buttons, which is why it is attached here and not in Init.
void OstrakUIPanelNightSetupSmall::OnJobButtonActivated(UIElement* button)
{
    OstrakUIPanelNightSetup::OnJobButtonActivated(button);
    button->RaiseRenderFlag(24);
    button->AddEventListener(this, &JobButtonUnhighlighted, UIEVENT_ONUNHIGHLIGHT, 0, UIEVENTFLAG_ONALL);
}

void OstrakUIPanelNightSetupSmall::JobButtonUnhighlighted(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    // The button comes from the event, so a single handler serves the buttons of all rows.
    UIElement* button = event.Target;
    if (button && button->IsUIButton())
        button->ApplyRecipePreset("UNHIGHLIGHTED", true, 32, 0, true, false, 0.1f);
}

// The bed label is not inside the button here but beside it: the search starts two levels up, for
// the element SLEEPER_IN_BED. If a level is missing the result is null, and SetBedSlotText then
// leaves the label alone.
UITextBase* OstrakUIPanelNightSetupSmall::GetBedText(int32_t dweller) const
{
    UIElement* bed = GetJobButton(dweller, JOB_SLEEP_IN_BED);
    UIElement* parent = bed ? bed->GetParent() : nullptr;
    UIElement* grandparent = parent ? parent->GetParent() : nullptr;
    return AsText(grandparent ? grandparent->FindElementByName("SLEEPER_IN_BED") : nullptr);
}
