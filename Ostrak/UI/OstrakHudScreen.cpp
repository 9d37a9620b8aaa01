/*
 * Runs the in-game HUD screen: it looks up the recipe's elements once, builds the small or large
 * layout and then passes most calls on to it. The screen itself owns the fades, the day intro, the
 * context content, the timed messages and the gamepad bindings. Update expires messages, reads the
 * debug key and then updates the layout, while the day intro is driven by separate calls to
 * PlayDayIntro, ShowDayNumber and FlashDayFrame. The state flags are set even when the matching
 * element or the layout does not exist, so they record what was asked for and not what is drawn.
 * Mode changes depend on order: the root is made opaque before the layout switches, and old
 * context content goes before new content is filled in.
 */
#include "Ostrak/UI/OstrakHudScreen.h"

#include "Core/GameConsole.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIList.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudLayout.h"
#include "Ostrak/UI/OstrakUIHudLarge.h"
#include "Ostrak/UI/OstrakUIHudSmall.h"
#include "Ostrak/UI/OstrakUIPanel.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

// Index of the next blink in ShowDayNumber. It is static, so it lives between calls and is shared
// by all screens.
int OstrakHudScreen::DayNumberStep = 0;
// Static, so it would outlive a screen; the constructor clears it for each new one.
bool OstrakHudScreen::DebugParamsShown = false;

namespace
{
// The cursor follows the pointer, with the UI system's unnamed bit beside.
constexpr uint32_t kCursorFlags = UIFLAG_FOLLOWMOUSE | 0x2000000u;
// The keyboard's F1 key.
constexpr uint32_t kDebugParamsKey = 59;
// The blink steps of the day number, in seconds of the sequence.
constexpr float kDayNumberSteps[5] = {0.5f, 0.75f, 1.0f, 3.25f, 4.75f};

// Null is allowed, so lookup results can be passed in unchecked. Unlike ShowAtOnce, this leaves
// running actions alone.
void HideAtOnce(UIElement* element)
{
    if (element)
        element->SetVisible(false, true, true);
}

// Shown at once and opaque: a blend-out leaves an element transparent and
// hidden on the render side, which its visible flag alone does not undo.
void ShowAtOnce(UIElement* element)
{
    if (!element)
        return;
    element->RemoveAllActions(-1);
    element->SetVisible(true, true, true);
    element->ShowAndBlendIn(0, 0, 0.0f);
}

// "UI/DayNumber" with the tag "Day" replaced by the day, terminated.
void BuildDayNumberText(int32_t day, DynArray<char16_t>& built)
{
    // Without a string manager or a matching text, the substitution below runs on an empty string,
    // so the result is empty but still terminated.
    const char16_t* text =
        gStringManager ? gStringManager->GetStringForLanguage("UI/DayNumber", 2, 2, LANGUAGE_CURRENT, nullptr, true, true)
                       : nullptr;
    StringReplacementContainer parameters;
    parameters.AddInt(NameString("Day"), day);
    parameters.Substitute(built, text ? text : u"");
    // SetTextWide and SetWideText get only a pointer and no length, so the terminator has to be
    // part of the array.
    built.Add(0);
}

// The type check has to come before the cast: elements are found by name alone, and the recipe may
// give that name to an element without text.
void SetDayNumberText(UIElement* element, int32_t day)
{
    if (!element || !element->IsUITextBase())
        return;
    DynArray<char16_t> built;
    BuildDayNumberText(day, built);
    static_cast<UITextBase*>(element)->SetTextWide(built.GetData());
}
}  // namespace

// Every lookup may come back null when the recipe lacks the element, which is why each later use
// tests its pointer. The layout is built after the lookups and attached while hidden, so nothing
// of it shows until a mode is entered or ShowHudLayout is called.
OstrakHudScreen::OstrakHudScreen(const char* templateName) : OstrakUIRecipeScreen(templateName), TemplateName(templateName)
{
    ContentContainer = FindContent("ContentContainer");
    ContextContainer = FindContent("ContextContainer");
    ContextList = FindContent("ContextList");
    Cursor = FindContent("CursorElement");
    FadeEffect = FindContent("FadeEffect");
    FadeEffectContentDay = FindContent("FadeEffectContentDay");
    FadeEffectContentCommon = FindContent("FadeEffectContentCommon");
    SaveIndicator = FindContent("SAVE");
    Message = FindContent("Message");
    MessageText = FindContent("MessageText");
    SelectedMarker = FindContent("SELECTED");
    PauseElement = FindContent("PauseElement");
    CrouchButton = FindContent("CrouchButtonElement");

    if (UIElement* container = ContentContainer.Get())
    {
        // Context menus get a parent of their own below ContentContainer. EmptyContextContent can
        // then delete all its children without touching the container's other elements.
        UIElement* context = UIElement::Construct();
        context->RaiseFlag(UIFLAG_TRANSPARENT);
        container->AddChild(context);
        ContextContent = context;
    }
    if (UIElement* cursor = Cursor.Get())
        cursor->RaiseFlag(kCursorFlags);
    HideAtOnce(FadeEffect.Get());
    HideAtOnce(FadeEffectContentDay.Get());
    HideAtOnce(FadeEffectContentCommon.Get());
    HideAtOnce(SaveIndicator.Get());

    // Without a running template manager there is no recipe to build it from.
    if (gTemplateManager.IsInitialized())
    {
        if (gOstrakGameDelegate.IsPhoneLayout())
            Layout = new OstrakUIHudSmall(this);
        else
            Layout = new OstrakUIHudLarge(this);
    }
    // Layout stays null when the template manager is not running. Each forwarding method below
    // therefore tests it first.
    UIElement* layoutRoot = Layout ? Layout->GetRoot() : nullptr;
    HideAtOnce(layoutRoot);
    HideAtOnce(ContentContainer.Get());
    if (UIElement* parent = FindContent("HUDParent"))
        if (layoutRoot)
            parent->AddChild(layoutRoot);

    DebugParamsShown = false;
    TouchHandledByUI = false;

    // The HUD builds its own copies of these from the recipe when needed.
    for (const char* name : {"ItemActionButtonParent", "ShelterItemPlacement", "CROSSHAIR", "InputModeExitButton"})
        if (UIElement* element = FindContent(name))
            element->Release();

    HideAtOnce(PauseElement.Get());
    if (Layout)
        Layout->HideWeaponMenu();
    HideAtOnce(CrouchButton.Get());
    ShowCharacterInfo(nullptr, false);
}

// OnRemove may already have deleted the layout. It sets the pointer to null, so the delete here
// then does nothing.
OstrakHudScreen::~OstrakHudScreen()
{
    delete Layout;
    Layout = nullptr;
    StandaloneMessages.Reset();
    GamepadBindings.Reset();
}

// The layout goes as soon as the screen is removed, not only on destruction. Calls that arrive in
// between find a null Layout and only update the screen's own flags.
void OstrakHudScreen::OnRemove()
{
    UIScreen::OnRemove();
    delete Layout;
    Layout = nullptr;
}

UIElement* OstrakHudScreen::FindContent(const char* name) const
{
    return ContentRoot ? ContentRoot->FindElementByName(name) : nullptr;
}

void OstrakHudScreen::Update(float time)
{
    // The index moves on only when an entry is kept. After a removal another entry stands at the
    // same index and must be checked in this same pass.
    for (int i = 0; i < StandaloneMessages.Size();)
    {
        StandaloneMessage& entry = StandaloneMessages[i];
        UIElement* element = entry.Element.Get();
        // Age is measured on the gameplay timer from the stored start, not by adding up the time
        // argument. With a Duration of 3 seconds a message stays at 2.9 and goes at 3.0. An entry
        // whose element has already been destroyed is dropped here without a release.
        if (element && gGame.GameplayTimer.GetElapsedGameTime(entry.Start) < entry.Duration)
        {
            ++i;
            continue;
        }
        if (element)
        {
            // Tracking ends before the release, so the tracker is not left holding an element that
            // is going away. The reference in entry must not be used after the Remove below.
            DisableEntityTracking(element);
            element->Release();
        }
        StandaloneMessages.Remove(i);
    }
    if (GameInput* input = gGame.Input)
        if (input->IsKeyPressedForTheFirstTime(kDebugParamsKey))
        {
            DebugParamsShown = !DebugParamsShown;
            if (Layout)
                Layout->ShowDebugParams(DebugParamsShown);
        }
    if (Layout)
        Layout->Update(time);
}

void OstrakHudScreen::BindGamepadButton(uint32_t action, UIElement* element)
{
    OstrakUIPanel::BindGamepadAction(GamepadBindings, action, element);
}

// Searches the screen first and then the layout's own root, which covers a layout that could not
// be attached because the recipe has no HUDParent. Returns null when neither has the button, and
// then no gamepad action is bound either.
UIElement* OstrakHudScreen::BindHudButton(const char* name, SafePointerRoot* agent, UIEventHandler handler,
                                          uint32_t action)
{
    UIElement* button = BindButtonHandler(name, agent, handler, UIEVENT_CLICK, 0, true);
    if (!button && Layout && Layout->GetRoot())
        button = Layout->GetRoot()->BindButtonHandler(name, agent, handler, UIEVENT_CLICK, 0, true);
    if (button)
    {
        BindGamepadButton(action, button);
        // One button ends the day at home and leads home at night: its
        // label follows what the state bound it to.
        const char* label = action == GAMEPAD_ACTION_END_DAY   ? "UI/Hud/EndDay"
                            : action == GAMEPAD_ACTION_GO_HOME ? "UI/Hud/GoHome"
                                                               : nullptr;
        UIElement* text = label ? button->FindElementByName("Label") : nullptr;
        if (text && text->IsUITextBase())
            static_cast<UITextBase*>(text)->SetLocalizedText(label);
    }
    return button;
}

// The first entry for the action wins. The result is null both when nothing is bound and when the
// bound element no longer exists.
UIElement* OstrakHudScreen::GetGamepadBinding(uint32_t action) const
{
    for (const OstrakUIPanel::GamepadBinding& binding : GamepadBindings)
        if (binding.Action == action)
            return binding.Element.Get();
    return nullptr;
}

void OstrakHudScreen::ProcessGamepadBindings()
{
    GameInput* input = gGame.Input;
    if (!input || !OstrakUIPanel::IsGamepadInputMode())
        return;
    // The size is read again on each pass, because a simulated click may reach code that changes
    // the bindings.
    for (int i = 0; i < GamepadBindings.Size(); ++i)
        if (UIElement* element = OstrakUIPanel::TakeGamepadPress(GamepadBindings[i], *input))
            SimulateClick(element);
}

bool OstrakHudScreen::OnTouchBegin(const Vector& point, uint32_t tapId, uint64_t touchId)
{
    const bool handled = UIScreen::OnTouchBegin(point, tapId, touchId);
    // Only the base class result is stored here. The return value can still be true when this flag
    // is false: a touch on a focusable element belonging to this screen is reported as taken
    // although the base class did not handle it.
    TouchHandledByUI = handled;
    if (handled)
        return true;
    const int32_t id = GetElementAt(point);
    UIElement* under = id ? UIElement::FindFocusableElement(id) : nullptr;
    return under && under->IsDescendantOf(this);
}

// ---------------------------------------------------------------------------
// Fades and the day intro

void OstrakHudScreen::FadeOut(float time)
{
    // The names describe the overlay element, not the picture behind it: FadeOut takes FadeEffect
    // away and FadeIn brings it up. The flag changes at the start of the blend, not at its end.
    FadeShown = false;
    LastFadeTime = time;
    if (UIElement* fade = FadeEffect.Get())
    {
        fade->RemoveAllActions();
        fade->BlendOutAndHide(0, 0, false, time);
    }
}

void OstrakHudScreen::FadeIn(float time)
{
    FadeShown = true;
    LastFadeTime = time;
    if (UIElement* fade = FadeEffect.Get())
    {
        // An earlier blend may still be running; dropping it keeps two opposite fades from working
        // on the same element.
        fade->RemoveAllActions();
        fade->ShowAndBlendIn(0, 0, time);
    }
    // Texts of the previous fade go at once, so the overlay comes up without them. Their blend-out
    // leaves them transparent, which is why PlayDayIntro needs ShowAtOnce to bring the day's
    // content back.
    HideDayFadeEffects();
}

void OstrakHudScreen::HideDayFadeEffects()
{
    for (UIElement* element : {FadeEffectContentCommon.Get(), FadeEffectContentDay.Get()})
        if (element)
        {
            element->RemoveAllActions();
            element->BlendOutAndHide(UIACTIONFLAG_REMOVEOTHERACTIONS, 0, true, 0.0f);
        }
}

// The text reaches the screen through the GameFlowMessage_FlowStatus property, so it is set even
// when the content element is missing. A null, empty or unknown key gives a blank line.
void OstrakHudScreen::ShowFlowStatusMessage(const char* key, float time, int gender)
{
    FlowStatusMessage = NameString(key);
    CommonContentShown = true;
    LastFadeTime = time;
    // The text in the given speaker's gender form (2: the neutral one), its
    // ^name^ marks filled from the game's text parameters ("Scavenger",
    // "TownName", ...), so no mark-up reaches the screen.
    const char16_t* localized = gStringManager && key && *key
                                    ? gStringManager->GetStringForLanguage(key, gender, 2, LANGUAGE_CURRENT, nullptr,
                                                                           true, true)
                                    : nullptr;
    DynArray<char16_t> filled;
    gDefaultReplacementContainer.Substitute(filled, localized ? localized : u"");
    filled.Add(0);
    gUIProperties.SetWideText(NameString("GameFlowMessage_FlowStatus"), filled.GetData());
    GameConsole::Print(0, 0, "HUD: status line %s", key ? key : "");
    if (UIElement* common = FadeEffectContentCommon.Get())
    {
        common->RemoveAllActions();
        // Starts from white with zero alpha, so the blend runs from fully transparent even if an
        // earlier message was still showing.
        common->SetColorRGBA(1.0f, 1.0f, 1.0f, 0.0f);
        common->ShowAndBlendIn(0, 0, time);
    }
}

void OstrakHudScreen::FadeOutCommonContent(float time)
{
    CommonContentShown = false;
    LastFadeTime = time;
    if (UIElement* common = FadeEffectContentCommon.Get())
    {
        common->RemoveAllActions();
        common->BlendOutAndHide(0, 0, false, time);
    }
}

// The number is written before the content is shown, so the old day does not appear first. Without
// the day element nothing happens at all, including the achievement check at the end of
// ShowDayPicture.
void OstrakHudScreen::PlayDayIntro(float time)
{
    UIElement* day = FadeEffectContentDay.Get();
    if (!day)
        return;
    SetDayNumberText(day->FindElementByName("FadeEffectMainDay"), int32_t(gOstrakGlobalState.CurrentDay));
    // The last fade blended the day's content out: shown at once, it is
    // shown opaque as well as visible.
    ShowAtOnce(day);
    if (UIElement* frame = day->FindElementByName("FRAME"))
    {
        frame->RemoveAllActions();
        frame->ShowAndBlendIn(0, 0, time);
    }
    ShowDayPicture();
}

void OstrakHudScreen::ShowDayPicture()
{
    // The most recent major event that has begun (the timeline keeps them
    // latest first).
    const uint32_t today = gOstrakGlobalState.CurrentDay;
    int32_t id = -1;
    bool exact = false;
    // The first match is the latest begun event, because the list runs from latest to earliest.
    // With events on days 20, 12 and 5 and today being 14, the loop skips 20 and takes 12 with
    // exact false; on day 12 itself exact is true.
    for (const OstrakMajorEvent& event : gOstrakGlobalState.GameSetup.Timeline.MajorEvents)
        if (event.Day <= today)
        {
            id = int32_t(event.MajorEventID);
            exact = event.Day == today;
            break;
        }
    UIElement* title = FindContent("Title");
    if (title && !title->IsUITextBase())
        title = nullptr;
    const OstrakMajorEventDefinition* definition =
        id >= 0 ? gOstrakScenariosConfig.FindMajorEventDefinition(uint32_t(id)) : nullptr;
    // No event has begun yet, or the configuration does not know its id. The title is hidden, the
    // picture keeps its current texture and no achievement is considered.
    if (!definition)
    {
        HideAtOnce(title);
        return;
    }
    if (UIElement* picture = FindContent("Picture"))
        if (picture->IsUIPicture())
        {
            UIPicture* image = static_cast<UIPicture*>(picture);
            const Vector& tile = definition->TileData;
            image->SetTexture(definition->Picture.GetTextSafe());
            image->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
        }
    if (title)
    {
        static_cast<UITextBase*>(title)->SetLocalizedText(definition->Title.GetTextSafe());
        // The title appears only on the day the event begins. The picture stays in use on later
        // days until a newer event takes over.
        title->SetVisible(exact, true, true);
    }
    // This depends on the event's id and not on exact, so the check is repeated at each day intro
    // for as long as one of these two events is the latest.
    const char* achievement = id == OSTRAK_MAJOR_EVENT_WINTER_END           ? "SURVIVE_WINTER_ALL_INIT_DWELLER"
                              : id == OSTRAK_MAJOR_EVENT_BANDITS_ATTACK_END ? "SURVIVE_BANDITS_ATTACK_ALL_INIT_DWELLERS"
                                                                            : nullptr;
    if (!achievement)
        return;
    // Every dweller the game started with is still in the shelter (a game
    // that recorded none counts as well).
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        for (const NameString& name : profile->GetAchievementData().InitDwellersNames)
            if (!gOstrakScene || !gOstrakScene->FindDwellerByPersonalName(name))
                return;
    gOstrakGameDelegate.UnlockAchievement(achievement);
}

// Call repeatedly with the growing sequence time until it returns true; only then does the step go
// back to 0. Each call advances at most one step, and an odd step hides the number. It is hidden
// past 0.5, shown past 0.75, hidden past 1.0, shown past 3.25 and hidden past 4.75; the next call
// shows it again and ends the sequence. A missing number element does not stop the steps.
bool OstrakHudScreen::ShowDayNumber(int32_t day, float elapsed)
{
    UIElement* number = FadeEffectContentDay.Get() ? FadeEffectContentDay->FindElementByName("FadeEffectMainDay")
                                                   : nullptr;
    if (DayNumberStep >= 5)
    {
        DayNumberStep = 0;
        if (number)
            number->SetVisible(true, true, true);
        return true;
    }
    if (elapsed > kDayNumberSteps[DayNumberStep])
    {
        ++DayNumberStep;
        if (number)
            number->SetVisible((DayNumberStep & 1) == 0, true, true);
        // Step 3 begins the long hidden stretch, from 1.0 to 3.25 seconds, so the text is swapped
        // out of sight. CurrentDay is read after ShowDayNumberMessage, so a change made by that
        // call is picked up.
        if (DayNumberStep == 3)
        {
            gOstrakGlobalState.ShowDayNumberMessage(day);
            SetDayNumberText(number, int32_t(gOstrakGlobalState.CurrentDay));
        }
    }
    return false;
}

// Ends the intro: the frame blends out over the given time and the rest of the day content
// follows.
void OstrakHudScreen::FlashDayFrame(float time)
{
    UIElement* day = FadeEffectContentDay.Get();
    if (!day)
        return;
    if (UIElement* frame = day->FindElementByName("FRAME"))
    {
        frame->RemoveAllActions();
        frame->BlendOutAndHide(0, 0, false, time);
    }
    day->RemoveAllActions();
    // The wait lasts as long as the frame's blend. Hiding the parent straight away would cut that
    // blend off, since FRAME lies inside it.
    day->Wait(0, 0, time);
    day->BlendOutAndHide(0, 0, false, 0.0f);
}

void OstrakHudScreen::ShowContentContainer()
{
    if (UIElement* container = ContentContainer.Get())
        container->SetVisible(true, true, true);
    // Shows the container without the context menus. EnterDayMode is what makes ContextContent
    // visible again.
    HideAtOnce(ContextContent.Get());
}

void OstrakHudScreen::ShowSaveIndicator()
{
    ++SaveIndicators;
    if (UIElement* save = SaveIndicator.Get())
        save->SetVisible(true, true, true);
}

void OstrakHudScreen::ShowPauseElement(bool show)
{
    PauseShown = show;
    if (UIElement* pause = PauseElement.Get())
        pause->SetVisible(show, true, true);
}

// ---------------------------------------------------------------------------
// The layout and the day and night modes

void OstrakHudScreen::HideHudLayout(float time)
{
    // Flag and fade time are recorded even without a layout, here and in ShowHudLayout.
    LayoutShown = false;
    LastFadeTime = time;
    if (Layout)
        Layout->HideLayout(time);
}

void OstrakHudScreen::ShowHudLayout(float time)
{
    LayoutShown = true;
    LastFadeTime = time;
    if (Layout)
        Layout->ShowLayout(time);
}

void OstrakHudScreen::SetTimerValue(float ratio)
{
    TimerValue = ratio;
    if (Layout)
        Layout->SetTimeWarningFraction(ratio);
}

void OstrakHudScreen::UpdateClock()
{
    ++ClockUpdates;
    if (Layout)
        Layout->UpdateClock();
}

void OstrakHudScreen::EmptyContextContent()
{
    if (UIElement* context = ContextContent.Get())
    {
        // Actions are removed from the whole subtree first, so none is left pointing at a child
        // that is about to be deleted. The context element itself stays for the next fill.
        context->RemoveActionsRecursive(-1);
        context->DeleteChildren();
    }
}

void OstrakHudScreen::ShowLayoutRootAtOnce()
{
    // The transition blended the root out and left it hidden and fully
    // transparent on the render side: the visible flag alone keeps its
    // buttons taking taps while nothing of it is drawn. Shown at once is
    // shown opaque, with whatever fade was still running dropped.
    ShowAtOnce(Layout ? Layout->GetRoot() : nullptr);
}

// The root is shown first, because HideForTransition or HideHudLayout may have left it
// transparent. The context content is emptied before the items refresh their menus; the other way
// round would delete the new ones. The containers become visible last, already filled.
void OstrakHudScreen::EnterDayMode()
{
    DayMode = true;
    LayoutShown = true;
    if (Layout)
    {
        ShowLayoutRootAtOnce();
        Layout->EnterDayMode();
    }
    EmptyContextContent();
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetItemEntityCount(); ++i)
        {
            OstrakGameEntity* entity = gOstrakScene->GetItemEntity(i);
            // The scene's list may hold null entries, and the type check is what makes the cast to
            // OstrakItemEntity valid.
            if (entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
                static_cast<OstrakItemEntity*>(entity)->RefreshContextMenu(true, true);
        }
    if (UIElement* container = ContentContainer.Get())
        container->SetVisible(true, true, true);
    if (UIElement* context = ContextContent.Get())
        context->SetVisible(true, true, true);
}

// Unlike day mode, this neither refills nor shows the context content.
void OstrakHudScreen::EnterNightMode()
{
    DayMode = false;
    LayoutShown = true;
    CommonContentShown = true;
    if (Layout)
    {
        ShowLayoutRootAtOnce();
        Layout->EnterNightMode();
    }
    if (UIElement* container = ContentContainer.Get())
        container->SetVisible(true, true, true);
}

// The layout blends out over 0.3 seconds while the content container vanishes at once, so its
// context menus are deleted out of sight. EnterDayMode and EnterNightMode undo the hiding.
void OstrakHudScreen::HideForTransition()
{
    LayoutShown = false;
    CommonContentShown = false;
    if (Layout)
        if (UIElement* root = Layout->GetRoot())
        {
            root->RemoveAllActions();
            root->BlendOutAndHide(0, 0, false, 0.3f);
        }
    HideAtOnce(ContentContainer.Get());
    EmptyContextContent();
}

void OstrakHudScreen::ShowWeaponMenu()
{
    WeaponMenuShown = true;
    if (Layout)
        Layout->ShowWeaponMenu();
}

void OstrakHudScreen::HideWeaponMenu()
{
    WeaponMenuShown = false;
    if (Layout)
        Layout->HideWeaponMenu();
}

// The lock lives only in the layout, as 1 or 0, and the screen keeps no copy. Without a layout the
// call has no effect.
void OstrakHudScreen::SetWeaponMenuLocked(bool locked)
{
    if (Layout)
        Layout->WeaponMenuLocked = locked ? 1 : 0;
}

void OstrakHudScreen::UpdateTemperature()
{
    if (Layout)
        Layout->UpdateTemperature();
}

void OstrakHudScreen::UpdateTemperatureIcon()
{
    if (Layout)
        Layout->UpdateTemperatureIcon();
}

void OstrakHudScreen::StopTimeWarningSound()
{
    if (Layout)
        Layout->StopTimeWarningSound();
}

// Applies the current debug setting again without changing it; only the key press in Update
// toggles it.
void OstrakHudScreen::RefreshParameterView()
{
    if (Layout)
        Layout->ShowDebugParams(DebugParamsShown);
}

void OstrakHudScreen::ShowVisitorText(bool show, float time)
{
    if (Layout)
        Layout->ShowVisitorText(show, time);
}

void OstrakHudScreen::ShowNewRadioMessageText(bool show, float time)
{
    if (Layout)
        Layout->ShowNewRadioMessageText(show, time);
}

void OstrakHudScreen::ShowNewBioText(bool show, float time)
{
    // The wanted state and the number of calls are kept on the screen, which the visitor and radio
    // notices do not do.
    NewBioTextShown = show;
    LastFadeTime = time;
    ++NewBioTextCalls;
    if (Layout)
        Layout->ShowNewBioText(show, time);
}

bool OstrakHudScreen::IsVisitorTextVisible() { return Layout && Layout->IsVisitorTextVisible(); }

void OstrakHudScreen::FlashItemBrokenText()
{
    if (Layout)
        Layout->FlashItemBrokenText();
}

void OstrakHudScreen::RefreshCharacterSelect()
{
    ++CharacterSelectRefreshes;
    if (Layout)
        Layout->InvalidateCharacterSelect();
}

// The day line is spread over two UI properties that hold text in the current language, so both
// must be written again. The layout's character strip is rebuilt for the same reason.
void OstrakHudScreen::OnLanguageChanged()
{
    ++LanguageChanges;
    if (Layout)
        Layout->RebuildCharacterSelect();
    const uint32_t language = gConfigHelper.GetLanguage();
    const int32_t day = int32_t(gOstrakGlobalState.CurrentDay);
    // These four languages take the whole day line as one string; the others keep word and number
    // apart. On day 12 the usual case sets GameFlowMessage_DayOfWar to 12 and GameFlowMessage_Day
    // to the word from UI/Day.
    if (language != 6 && language != 7 && language != 10 && language != 11)
    {
        gUIProperties.SetInt("GameFlowMessage_DayOfWar", day);
        gUIProperties.SetLocalizedText(NameString("GameFlowMessage_Day"), NameString("UI/Day"));
        return;
    }
    // The separate word is blanked, since an earlier language may have filled it and it would
    // stand beside the full line built from UI/DayNumber.
    gUIProperties.SetWideText(NameString("GameFlowMessage_Day"), u"");
    DynArray<char16_t> built;
    BuildDayNumberText(day, built);
    gUIProperties.SetWideText(NameString("GameFlowMessage_DayOfWar"), built.GetData());
}

// ---------------------------------------------------------------------------
// Messages and menus

UIElement* OstrakHudScreen::ShowStandaloneMessage(const char* text, Entity* entity, bool localised, float duration)
{
    // Returns null when no message could be built. Otherwise the element belongs to the screen,
    // and Update releases it once duration has passed, so a caller must not keep the plain pointer
    // longer than that.
    if (!gTemplateManager.IsInitialized())
        return nullptr;
    UIElement* message = UIElement::CreateFromRecipe(TemplateName.GetText(), "StandaloneMessage", &gUIProperties);
    if (!message)
        return nullptr;
    if (UIElement* label = message->FindElementByName("MessageText"))
        if (label->IsUITextBase())
        {
            if (localised)
                static_cast<UITextBase*>(label)->SetLocalizedText(text ? text : "");
            else
                static_cast<UITextBase*>(label)->SetText(text ? text : "");
        }
    AddChild(message);
    // With an entity the message follows it; with null it stays where the recipe puts it.
    if (entity)
        EnableEntityTracking(message, entity, 0, Vector(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    message->SetVisible(true, true, true);
    StandaloneMessage entry;
    // The start time comes from the same timer that Update measures against; another clock would
    // make messages expire at the wrong moment.
    entry.Start = gGame.GameplayTimer.GetGameTime();
    entry.Element = message;
    entry.Duration = duration;
    StandaloneMessages.Add(entry);
    return message;
}

bool OstrakHudScreen::OpenInGameMenu()
{
    return gOstrakGameDelegate.OpenUIPanel(NameString("InGameMenu"), nullptr, true) != nullptr;
}

bool OstrakHudScreen::OpenCharacterDetails(OstrakGameEntity* character)
{
    // The parameters live on the stack, so they exist only until OpenUIPanel returns.
    OstrakUIPanelCharacterDetailsParams params;
    params.Entity = character;
    return gOstrakGameDelegate.OpenUIPanel(NameString("CharacterDetails"), &params, true) != nullptr;
}

void OstrakHudScreen::RebuildContextList()
{
    // The list is found by name, so its type is checked before the cast. A missing element or one
    // of another type is ignored.
    if (UIElement* list = ContextList.Get())
        if (list->IsUIList())
            static_cast<UIList*>(list)->RebuildSelectionFrame(UILIST_REBUILD_RELEASEENTRIES);
}
