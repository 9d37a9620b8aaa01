/*
 * Lets the player pick a scenario and starts a new game with it. StoryMode decides which range of
 * the shared scenario list is offered and which recipes draw it. RebuildPins makes one button per
 * scenario and binds the scenario's list index to it; OnPin passes that index to ChooseScenario,
 * and the random button leaves the name empty. Both go through RequestStart, which asks for
 * confirmation when an unfinished save exists. StartGame then deletes the save, begins the game
 * and switches to the town's scene.
 */
#include "Ostrak/UI/OstrakUIPanelScenarioSelector.h"

#include <cstdio>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakPersonalityComponent.h"
#include "Ostrak/Data/OstrakInitialSetup.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameLogProfileData.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSavedGameData.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Psyche/OstrakChildPlayComponent.h"

namespace
{
const uint32_t GAMEPAD_ACTION_BACK = 1;
const uint32_t GAMEPAD_ACTION_RANDOM = 23;
const uint32_t SYSTEM_CLOCK = 0x20;
const uint32_t DEFAULT_PRESET = 0x100;
const uint32_t TOGGLE_FLAG = 0x400;

// The handlers are bound with this panel as their agent, which is what makes the cast valid.
OstrakUIPanelScenarioSelector* AsSelector(SafePointerRoot* agent)
{
    return static_cast<OstrakUIPanelScenarioSelector*>(agent);
}

// Ignores a null element, so callers can pass the result of a lookup directly.
void Preset(UIElement* element, const char* name, uint32_t flags = SYSTEM_CLOCK)
{
    if (element)
        element->ApplyRecipePreset(name, true, flags, 0, false, false, 0.0f);
}

void MakeToggle(UIElement* button)
{
    if (!button)
        return;
    button->RaiseFlag(TOGGLE_FLAG);
    button->SetTriState(true);
}

// Turns each 16-bit unit into one to three bytes: 0x41 stays one byte, 0xE9 becomes C3 A9 and
// 0x20AC becomes E2 82 AC. Null gives an empty string.
std::string ToUtf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
    {
        const uint32_t c = *text;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        }
        else
        {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}
}  // namespace

// First index of the offered range in the shared list. Classic scenarios start at 0 and the story
// pack begins at its own index.
int OstrakUIPanelScenarioSelector::GetFirstScenario() const
{
    return StoryMode ? gOstrakScenariosConfig.GetStoryPackScenariosBegin() : 0;
}

// One past the last offered index, so a loop runs while the index is below it.
int OstrakUIPanelScenarioSelector::GetEndScenario() const
{
    return StoryMode ? gOstrakScenariosConfig.Scenarios.Size() : gOstrakScenariosConfig.GetClassicScenariosEnd();
}

void OstrakUIPanelScenarioSelector::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    // Selection and page are reset even without a root, before the early return.
    SelectedScenario = NameString();
    PageOffset = 0;
    if (!root)
        return;
    if (StoryMode)
        Preset(root, "karvessa");

    // No scenario editor is part of the game: its button stays hidden.
    if (UIElement* custom = root->FindElementByName("BUTTON_CUSTOM"))
    {
        // The button is bound only when the overlay screen has a "ScenarioEditor" panel; otherwise
        // it is hidden.
        if (gOstrakGameDelegate.GetGameOverlayScreen() &&
            gOstrakGameDelegate.GetGameOverlayScreen()->GetPanel(NameString("ScenarioEditor")))
            root->BindButtonHandler("BUTTON_CUSTOM", this, &OnCustom, 0, 0, true);
        else
            custom->Hide();
    }
    RandomButton = root->FindElementByName("BUTTON_RANDOM");
    if (UIElement* random = RandomButton.Get())
    {
        // Story mode offers no random choice, so the gamepad action is not bound either and cannot
        // start one through the hidden button.
        if (StoryMode)
            random->Hide();
        else
            BindGamepadButton(GAMEPAD_ACTION_RANDOM, root->BindButtonHandler("BUTTON_RANDOM", this, &OnRandom, 0, 0, true));
    }
    BindGamepadButton(GAMEPAD_ACTION_BACK, root->BindButtonHandler("BUTTON_BACK", this, &OnBack, 0, 0, true));
    // Paging exists on the phone layout only; UpdatePageButtons makes the same check.
    if (gOstrakGameDelegate.IsPhoneLayout())
    {
        LeftButton = root->BindButtonHandler("BUTTON_LEFT", this, &OnLeft, 0, 0, true);
        RightButton = root->BindButtonHandler("BUTTON_RIGHT", this, &OnRight, 0, 0, true);
    }
    ForceContentButton = root->BindButtonHandler("BUTTON_FORCE_CONTENT", this, &OnForceContent, 0, 0, true);
    ForceHelpButton = root->BindButtonHandler("BUTTON_FORCE_HELP", this, &OnForceHelp, 0, 0, true);

    // Only the select buttons made per pin stay.
    if (UIElement* story = root->FindElementByName("BUTTON_SELECT_KV"))
        story->Release();
    // The search returns one element at a time, so it runs twice, finding the next example after
    // the first is released. RebuildPins makes its own buttons from the sub-recipes.
    for (int i = 0; i < 2; ++i)
        if (UIElement* select = root->FindElementByName("BUTTON_SELECT"))
            select->Release();

    if (UIElement* storyButton = root->FindElementByName("BUTTON_KV_CS"))
        storyButton->SetVisible(StoryMode != 0, true, true);
    if (UIElement* force = ForceContentButton.Get())
    {
        MakeToggle(force);
        Preset(force, "DISABLED");
        if (StoryMode)
            force->Hide();
    }
    if (UIElement* help = ForceHelpButton.Get())
    {
        MakeToggle(help);
        if (StoryMode)
            help->Hide();
    }
}

// Starts again at the first scenario on each opening. The page values must be set before the pins
// and arrows, which are worked out from them. Scene rendering is blocked here and allowed again in
// BeginClose, so the two must stay paired.
void OstrakUIPanelScenarioSelector::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    if (OstrakPanelScreen* screen = GetOwner())
        screen->SetBlocksSceneRendering(true);
    Preset(RandomButton.Get(), "ENABLED");
    if (UIElement* root = GetRoot())
        Preset(root->FindElementByName("BUTTON_BACK"), "ENABLED");
    PageOffset = 0;
    PinsPerPage = 3;
    RebuildPins();
    UpdatePageButtons();
}

// Drops the game start lock and lets the scene render again before the base class begins its
// close.
void OstrakUIPanelScenarioSelector::BeginClose(void* argument)
{
    gOstrakGameDelegate.GameStartLock = false;
    if (OstrakPanelScreen* screen = GetOwner())
        screen->SetBlocksSceneRendering(false);
    OstrakUIPanel::BeginClose(argument);
}

// The pins are made again on activation, so they show the profile's tier and finished games as
// they are now.
void OstrakUIPanelScenarioSelector::DoActivate()
{
    RebuildPins();
    UpdatePageButtons();
    GameConsole::Print(0, 0, "OstrakUIPanelScenarioSelector, DoActivate");
    OstrakUIPanel::DoActivate();
}

// Moves the help button to the end of the force-content label, whose length depends on the
// language. It runs in classic mode only, as story mode hides both buttons.
void OstrakUIPanelScenarioSelector::OnAfterActivate()
{
    UIElement* root = GetRoot();
    UIElement* help = ForceHelpButton.Get();
    if (StoryMode || !root || !help)
        return;
    Preset(help, "ENABLED");
    UIElement* text = root->FindElementByName("FORCE_BUTTON_TEXT");
    UIElement* force = ForceContentButton.Get();
    if (!text || !text->IsUIText() || !force)
        return;
    Vector forcePosition(0, 0, 0, 0);
    Vector helpPosition(0, 0, 0, 0);
    // Positions come from the recipes and not from where the buttons are now, so repeating this
    // gives the same place and the offset does not add up.
    force->LoadRecipeVectorProperty(&forcePosition, "Position", nullptr);
    help->LoadRecipeVectorProperty(&helpPosition, "Position", nullptr);
    const UIText* label = static_cast<UIText*>(text);
    const float width = label->GetTextSize(ToUtf8(label->GetText()).c_str()).x;
    // With the force button at x 100 and a text 200 wide, the help button goes to 230. Its y and z
    // stay as in the recipe.
    help->SetPositionXYZ(forcePosition.x + 0.65f * width, helpPosition.y, helpPosition.z);
    help->SetWindowAlignment(8);
}

// Joins the localised names of a dweller set with commas and reports whether one of them is a
// child. An unknown set gives an empty text.
std::string OstrakUIPanelScenarioSelector::BuildNamesText(const NameString& dwellerSetName, bool* containsChild)
{
    std::string names;
    // Set before the first return, so the caller gets a defined answer even when the set is not
    // found.
    if (containsChild)
        *containsChild = false;
    const OstrakInitialDwellerSet* set = gOstrakScenariosConfig.FindDwellerSet(dwellerSetName);
    if (!set)
        return names;
    const char* directory = gOstrakMainParams.CharacterLocalizedNamesDirectory.GetTextSafe();
    for (int t = 0; t < set->DwellerTemplates.Size(); ++t)
    {
        EntityTemplate* found = gTemplateManager.FindTemplateByName(set->DwellerTemplates[t].GetTextSafe(), true);
        // The cast gives null for a template that was not found and for one of another type; both
        // are skipped.
        OstrakGameEntityTemplate* entityTemplate = dynamic_cast<OstrakGameEntityTemplate*>(found);
        if (!entityTemplate)
            continue;
        for (OstrakComponentConfig* config : entityTemplate->Components)
        {
            if (containsChild && dynamic_cast<OstrakChildComponentConfig*>(config))
                *containsChild = true;
            const OstrakPersonalityComponentConfig* personality = dynamic_cast<OstrakPersonalityComponentConfig*>(config);
            if (!personality)
                continue;
            char key[256];
            // The key is the configured directory and the character's name joined by a slash;
            // snprintf cuts it at 255 characters rather than overrun the buffer.
            std::snprintf(key, sizeof(key), "%s/%s", directory, personality->Name.GetTextSafe());
            const char16_t* text = gStringManager ? gStringManager->GetString(key, 14, nullptr, true, false) : nullptr;
            if (!text)
                continue;
            // The separator is added only once a name has been found, so a missing translation
            // leaves no stray comma.
            if (!names.empty())
                names += ", ";
            names += ToUtf8(text);
        }
    }
    return names;
}

// Deletes the old pins and builds those of the current page. It stops at the end of the range or
// at the first "PIN_n" or button recipe that cannot be made, so the number of pin recipes also
// limits how many are shown.
void OstrakUIPanelScenarioSelector::RebuildPins()
{
    UIElement* root = GetRoot();
    UIElement* parent = root ? root->FindElementByName(StoryMode ? "PINS_PARENT_KV" : "PINS_PARENT") : nullptr;
    if (!parent)
        return;
    parent->DeleteChildren();
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    // Without a logged-in profile the tier is 0, which leaves only scenarios of tier 0 or lower
    // open.
    const int32_t tier = profile ? profile->GetUnlockedComplicationTier() : 0;
    const bool phone = gOstrakGameDelegate.IsPhoneLayout();
    const int first = GetFirstScenario();
    const int end = GetEndScenario();
    for (int k = first;; ++k)
    {
        // In classic mode the page offset shifts the scenario but not the pin: with offset 2 the
        // first pin, PIN_0, shows scenario 2. In story mode k already begins at the range's start,
        // and "k - first" brings the pin number back to 0.
        const int index = StoryMode ? k : k + PageOffset;
        if (index >= end || index < 0)
            break;
        const OstrakScenarioDef& scenario = gOstrakScenariosConfig.Scenarios[index];
        bool withChild = false;
        const std::string names = BuildNamesText(scenario.DwellerSetName, &withChild);

        UIElement* button = root->CreateElementFromSubRecipe(StoryMode ? "BUTTON_SELECT_KV" : "BUTTON_SELECT");
        char pinName[32];
        std::snprintf(pinName, sizeof(pinName), "PIN_%d", k - first);
        UIElement* pin = root->CreateElementFromSubRecipe(pinName);
        if (!button || !pin || !button->IsUIButton())
        {
            // Neither element has a parent yet, so whichever was made has to be released here.
            if (button)
                button->Release();
            if (pin)
                pin->Release();
            break;
        }
        parent->AddChild(pin);
        button->SetPositionXYZ(0.0f, 0.0f, 0.0f);
        if (UIElement* photo = button->FindElementByName("PHOTO"))
            if (photo->IsUIPicture())
            {
                UIPicture* picture = static_cast<UIPicture*>(photo);
                picture->SetTexture(scenario.TextureName.GetTextSafe());
                const Vector& tile = scenario.TextureTileData;
                picture->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
            }
        // The mark of a family with a child, where the pin has one.
        if (UIElement* mark = button->FindElementByName("CHILD"))
            mark->SetVisible(withChild, true, true);
        if (!StoryMode)
            if (UIElement* text = button->FindElementByName("NAMES"))
                if (text->IsUITextBase())
                    static_cast<UITextBase*>(text)->SetText(names.c_str());

        // With tier 2 unlocked, scenarios of tiers 0 to 2 can be chosen, tier 3 is shown stamped
        // and disabled, and tier 4 and above are hidden. On the phone layout every locked one is
        // stamped and none is hidden.
        if (tier >= scenario.ComplicationTier)
        {
            button->SetEnable(true);
            const OstrakPlaythroughInfo* played =
                profile ? profile->GetGameLog().FindFinishedPlaythrough(scenario.Name) : nullptr;
            // Only the highest unlocked tier is marked as new, and only until that scenario has
            // been finished. At tier 0 nothing has been unlocked yet, so nothing is marked.
            if (tier != 0 && scenario.ComplicationTier == tier && (!played || !played->Finished))
                Preset(button, "NEW", 0);
        }
        else if (scenario.ComplicationTier == tier + 1 || phone)
        {
            button->SetEnable(false);
            Preset(button->FindElementByName("PRESET_PARENT"), "STAMP", 0);
        }
        else
            button->Hide();

        pin->AddChild(button);
        // The bound value is the index in the full scenario list, not the pin number, so
        // ChooseScenario needs to know nothing about the page.
        button->BindElementHandler(button, this, &OnPin, 0, uint64_t(index), true);
        if (k == 0 && IsGamepadInputMode())
        {
            SetFocusElement(button);
            gGame.ScreenStack.SetFocusedElement(button);
        }
    }
}

// Disables an arrow where there is nothing further that way. With 5 classic scenarios and 3 pins,
// right goes off at offset 2, where scenarios 2, 3 and 4 are shown.
void OstrakUIPanelScenarioSelector::UpdatePageButtons()
{
    if (!gOstrakGameDelegate.IsPhoneLayout())
        return;
    const int count = StoryMode ? gOstrakScenariosConfig.Scenarios.Size() : gOstrakScenariosConfig.ClassicScenariosCount;
    if (UIElement* left = LeftButton.Get())
        left->SetEnable(PageOffset != 0);
    if (UIElement* right = RightButton.Get())
        right->SetEnable(PageOffset != count - PinsPerPage);
}

// Moves by one scenario, not by a whole page, so two of three pins stay in view. The arrows are
// updated after the offset has changed.
void OstrakUIPanelScenarioSelector::PageLeft()
{
    if (PageOffset <= 0)
        return;
    --PageOffset;
    RebuildPins();
    UpdatePageButtons();
}

void OstrakUIPanelScenarioSelector::PageRight()
{
    if (PageOffset >= gOstrakScenariosConfig.Scenarios.Size() - 3)
        return;
    ++PageOffset;
    RebuildPins();
    UpdatePageButtons();
}

// The choice is kept in Setup, which StartGame hands to the game; the preset only shows it.
void OstrakUIPanelScenarioSelector::ToggleForceContent()
{
    Setup.ForceNewContent = !Setup.ForceNewContent;
    Preset(ForceContentButton.Get(), Setup.ForceNewContent ? "ENABLED" : "DISABLED");
}

void OstrakUIPanelScenarioSelector::ChooseScenario(uint64_t index)
{
    const DynArray<OstrakScenarioDef>& scenarios = gOstrakScenariosConfig.Scenarios;
    // The index is compared as unsigned 64-bit before it is narrowed to int, so a huge value
    // cannot wrap into range. One out of range leaves the name empty, the same as ChooseRandom
    // does.
    SelectedScenario = index < uint64_t(scenarios.Size()) ? scenarios[int(index)].Name : NameString();
    RequestStart();
}

void OstrakUIPanelScenarioSelector::ChooseRandom()
{
    SelectedScenario = NameString();
    RequestStart();
}

// Starts at once when there is no save or the saved game is finished. Otherwise it opens a yes/no
// box and returns, keeping SelectedScenario for the answer that arrives in OnChildPanelClosed.
void OstrakUIPanelScenarioSelector::RequestStart()
{
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    const OstrakSavedGameData* save = profile && profile->HasSavedGame() ? profile->GetCurrentSave() : nullptr;
    if (save && !save->FinishedGame)
    {
        // The parameters are kept in a member, so the pointer given to OpenPanel stays valid after
        // this method returns. They are reset first so that nothing remains from an earlier box.
        ConfirmParams = OstrakMessageBoxParams();
        ConfirmParams.Kind = OstrakMessageBoxParams::KIND_YES_NO;
        ConfirmParams.Message = NameString("UI/MessageBox/StartNewGameConfirm");
        ConfirmParams.Callback = &OstrakUIPanel::ChildPanelClosed;
        ConfirmParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
        OpenPanel("MessageBox", &ConfirmParams);
        return;
    }
    StartGame();
    SelectedScenario = NameString();
}

// A UserValue of 1 is the yes. Any other answer cancels: the random button goes back to its
// default look and the choice is forgotten, while the saved game stays untouched.
void OstrakUIPanelScenarioSelector::OnChildPanelClosed(const UIEvent& event)
{
    if (event.UserValue == 1)
    {
        StartGame();
        return;
    }
    Preset(RandomButton.Get(), nullptr, DEFAULT_PRESET);
    SelectedScenario = NameString();
}

// Deletes the saved game first, so it must be reached only after RequestStart has checked for one
// or the player has agreed. Setup takes the chosen name before BeginGame receives it, and the
// town's name for the scene switch is read last.
void OstrakUIPanelScenarioSelector::StartGame()
{
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->DeleteSavedGame();
    Setup.Setup(SelectedScenario);
    OstrakGameStateBase* state = gOstrakGameDelegate.FindGameState(NameString("Game"));
    // IsInGame is checked before the cast to the in-game state's class.
    if (state && state->IsInGame())
        static_cast<OstrakGameStateGame*>(state)->BeginGame(true, &Setup);
    CloseAndSwitchScene(gOstrakGlobalState.TownName.GetTextSafe());
}

void OstrakUIPanelScenarioSelector::OnCustom(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    (void)event;
    gOstrakGameDelegate.OpenUIPanel("ScenarioEditor", nullptr, true);
}

void OstrakUIPanelScenarioSelector::OnRandom(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    AsSelector(agent)->ChooseRandom();
}

void OstrakUIPanelScenarioSelector::OnBack(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    AsSelector(agent)->BeginClose(nullptr);
}

void OstrakUIPanelScenarioSelector::OnLeft(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    AsSelector(agent)->PageLeft();
}

void OstrakUIPanelScenarioSelector::OnRight(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    AsSelector(agent)->PageRight();
}

void OstrakUIPanelScenarioSelector::OnForceContent(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    AsSelector(agent)->ToggleForceContent();
}

void OstrakUIPanelScenarioSelector::OnForceHelp(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    OstrakUIPanelScenarioSelector* self = AsSelector(agent);
    OstrakPanelScreen* screen = gOstrakGameDelegate.GetGameOverlayScreen();
    if (!screen)
        return;
    // Kept in a member for the same reason as ConfirmParams: the box is given its address.
    self->HelpParams = OstrakMessageBoxParams();
    self->HelpParams.Message = NameString("UI/ForceNewContentPopUp");
    screen->OpenPanelEx("InfoBoxAnn", &self->HelpParams, false);
    // The preset goes on the box's own root, so the box is looked up after it has been opened.
    if (OstrakUIPanel* box = screen->GetPanel(NameString("InfoBoxAnn")))
        Preset(box->GetRoot(), "ANN");
}

// The pressed look is applied first, because ChooseScenario may start the game and close this
// panel before it returns.
void OstrakUIPanelScenarioSelector::OnPin(SafePointerRoot* agent, const UIEvent& event)
{
    if (UIElement* button = event.Target)
        Preset(button, "ENABLED");
    AsSelector(agent)->ChooseScenario(event.UserValue);
}
