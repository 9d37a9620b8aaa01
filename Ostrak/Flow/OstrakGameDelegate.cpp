/*
 * Connects the engine's hooks to the game: it owns the game states, loads the configuration table,
 * creates the scene, and forwards ticks, input and scene changes to the current state. A state is
 * requested by name, made current in a switch, and entered at once or when CreateScene finds the
 * scene ready. OnInit has to run before OnAfterInit, and on the way out OnClose before
 * OnAfterClose, because scene entities still read configurations in between. Helpers at the top
 * answer a played script's questions about where things are on the screen.
 */
#include "Ostrak/Flow/OstrakGameDelegate.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/GameProbe.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/EnvelopeEntity.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Components/OstrakSmartObjectsConfig.h"
#include "Ostrak/Data/OstrakArchetypesConfig.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Data/OstrakCustomScenariosConfig.h"
#include "Ostrak/Data/OstrakDLCConfig.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Data/OstrakScavengeReturnConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Data/OstrakSickAndHeatConfig.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Data/OstrakTriggerConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakClassKeepAlive.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Items/OstrakTradingConfig.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakGameStateMenu.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/UI/OstrakLoadingScreen.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"
#include "iPhone/GameCenter.h"
#include "iPhone/PlatformEnvironment.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

const char* const OstrakGameDelegate::VERSION = "2.3.4";
const char* const OstrakGameDelegate::DEFAULT_PROFILE = "iPhoneDefUser";

namespace
{
const char* const SCENE_DIRECTORY = "scenes";
const char* const SOUND_TABLE_NAME = "SoundTable";
// The one scene whose temporary layer and wall are mended after loading.
const char* const MENDED_SCENE = "!WIP/0_home_shelter_B";

// A played script's "is the game in the state NAME": the current game
// state's name ("Menu", "Game", "Ending") or the name of its flow's state;
// "DwellerWalking" / "DwellerStanding" while the selected dweller walks /
// stands; "DwellerBusy" while it has an item action to go to or runs one,
// "DwellerIdle" while it neither walks nor has one.
bool IsInStateNamed(const char* name)
{
    // A name that starts with Dweller but has none of the four endings falls through and is
    // compared with the state names below.
    if (name && std::strncmp(name, "Dweller", 7) == 0)
    {
        OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
        OstrakGameEntity* dweller = selection ? selection->GetSelected() : nullptr;
        const char* what = name + 7;
        // The first letter gives the wanted movement: W asks for a moving dweller, S for one that
        // is not. With nobody selected both are false.
        if (std::strcmp(what, "Walking") == 0 || std::strcmp(what, "Standing") == 0)
            return dweller && dweller->IsDuringMovement() == (*what == 'W');
        if (std::strcmp(what, "Busy") == 0)
            return dweller && dweller->IsRunningItemAction();
        if (std::strcmp(what, "Idle") == 0)
            return dweller && !dweller->IsDuringMovement() && !dweller->IsRunningItemAction();
    }
    // Indexed by the flow's state number, so the order has to follow the flow's own list; the
    // shelter day is index 3. Entry 0 fills the gap and is not matched, since the test below asks
    // for an index above 0.
    static const char* const FLOW_STATE_NAMES[OstrakGameFlow::STATE_COUNT] = {
        "NoFlowState", "WarStart", "DayBegin", "ShelterDay", "AskForScavenge", "ScavengeNight", "DefeatEnding",
        "VictoryEnding"};
    OstrakGameStateBase* state = gOstrakGameDelegate.GetCurrentState();
    if (!state || !name)
        return false;
    if (std::strcmp(state->GetName().GetTextSafe(), name) == 0)
        return true;
    const OstrakGameFlow* flow = state->GetFlow();
    const int index = flow && flow->IsRunning() ? flow->GetCurrentIndex() : -1;
    return index > 0 && index < OstrakGameFlow::STATE_COUNT && std::strcmp(FLOW_STATE_NAMES[index], name) == 0;
}

// A live entity named after the template NAME with its creation number
// ("Settler*57"), as characters who arrive during a game are; null when none.
Entity* FindInGameEntityByTemplateName(const char* name)
{
    const size_t length = std::strlen(name);
    for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
    {
        // For Settler, the name Settler*57 matches and Settlers*3 does not, because the star has
        // to follow at once. Once the first length characters are equal, own[length] is at worst
        // the terminating zero.
        const char* own = entity->GetName().GetTextSafe();
        if (std::strncmp(own, name, length) == 0 && own[length] == '*')
            return entity;
    }
    return nullptr;
}

// "ENTITY:ACTION": the button of the item action of script class ACTION in
// the context menu of the item ENTITY (by its name, or by its template's for
// a character who arrived in the game), as the HUD drew it.
bool FindItemActionButton(const char* name, float& x, float& y)
{
    // The name has to contain a colon; FindEntityOnScreen tests that before calling. Stove:Cook
    // gives the entity Stove, with length 5, and the action Cook.
    const char* colon = std::strchr(name, ':');
    char entityName[GameProbe::MAX_NAME_LENGTH + 1];
    const size_t length = static_cast<size_t>(colon - name);
    if (length == 0 || length > GameProbe::MAX_NAME_LENGTH)
        return false;
    std::memcpy(entityName, name, length);
    entityName[length] = '\0';
    // The exact name goes first; the template name is a fallback for characters whose own name
    // carries a number.
    Entity* entity = gEntityManager.FindEntityByName(entityName);
    if (!entity)
        entity = FindInGameEntityByTemplateName(entityName);
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return false;
    const OstrakItemEntity* item = static_cast<const OstrakItemEntity*>(entity);
    for (int i = 0; i < item->GetActionCount(); ++i)
    {
        const QVOstrakItemAction* action = item->GetAction(i);
        const UIElement* button = action ? action->GetButton() : nullptr;
        // An action without a drawn button, or with a hidden one, is passed over even when its
        // name fits, so the search can go on to another action.
        if (button && button->IsVisibleFlag() && std::strcmp(action->GetName().GetTextSafe(), colon + 1) == 0)
            return GameProbe::FindShownElement(button, x, y);
    }
    return false;
}

// The scene's dweller made from the template NAME: a dweller who arrives in
// a game is named after its template with a number ("Newcomer*92").
const Entity* FindDwellerByTemplateName(const char* name)
{
    const size_t length = std::strlen(name);
    for (int i = 0; gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
    {
        const Entity* dweller = gOstrakScene->GetDweller(i);
        const char* own = dweller ? dweller->GetName().GetTextSafe() : "";
        if (std::strncmp(own, name, length) == 0 && own[length] == '*')
            return dweller;
    }
    return nullptr;
}

// The scene's dweller that `entity` is, or null.
OstrakGameEntity* FindSceneDweller(const Entity* entity)
{
    for (int i = 0; gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
        if (gOstrakScene->GetDweller(i) == entity)
            return gOstrakScene->GetDweller(i);
    return nullptr;
}

// "OWNER/ITEM": the slot of the item ITEM (by its item name) in the open
// inventory's list of the entity OWNER's items (a searched crate, the
// searching dweller); "LIST/ITEM" for a list element LIST that holds no
// element ITEM: its slot "SLOT_ITEM".
bool FindItemSlot(const char* name, float& x, float& y)
{
    const char* slash = std::strchr(name, '/');
    // Crate/Wood splits into the owner Crate and the item Wood; if no inventory shows it, the
    // element Crate/SLOT_Wood is looked up instead.
    const std::string owner(name, slash);
    const char* item = slash + 1;
    // What a played script waits for in vain is logged once, each time it
    // changes: whether an open inventory has the slot but does not show it.
    static std::string lastMiss;
    std::string miss = "not in an open inventory";
    if (OstrakPanelScreen* screen = gOstrakGameDelegate.GetGameOverlayScreen())
        for (int i = 0; i < screen->GetPanelCount(); ++i)
            if (const auto* inventory = dynamic_cast<const OstrakUIPanelInventory*>(screen->GetPanel(i)))
            {
                const UIElement* slot = inventory->FindSlotOf(NameString(owner.c_str()), item);
                // A slot that exists but is not shown does not end the search, since another open
                // panel may show it. It only changes the reason that is logged.
                if (slot && GameProbe::FindShownElement(slot, x, y))
                {
                    lastMiss.clear();
                    return true;
                }
                if (slot)
                    miss = std::string("in panel ") + std::to_string(i) + " of " +
                           std::to_string(screen->GetPanelCount()) + ", not shown";
            }
    if (GameProbe::FindElement(gGame.ScreenStack, (owner + "/SLOT_" + item).c_str(), x, y))
    {
        // Forgetting the last miss on success lets the same miss be logged again if the slot
        // disappears later.
        lastMiss.clear();
        return true;
    }
    miss = std::string(name) + ": " + miss;
    if (miss != lastMiss)
    {
        GameConsole::Print(1, 4, "Play probe: the slot %s", miss.c_str());
        lastMiss = miss;
    }
    return false;
}

// Where a world point shows in the unit square of the screen (y down);
// false behind the camera or outside the screen.
bool ProjectToUnitSquare(const Vector& point, float& x, float& y)
{
    const GameCameraState& camera = gBrenilRenderer.GetGameCamera();
    Vector clip;
    clip.SetTransformed(camera.ViewProjection, point);
    // Written as a negated comparison so that a w that is not a number is refused too, along with
    // points behind the camera.
    if (!(clip.w > 0.0f))
        return false;
    // The unit square's y runs down the screen, the clip space's up.
    x = 0.5f * (clip.x / clip.w + 1.0f);
    // A clip point of 0.5, 0.5 with w at 1 becomes x 0.75 and y 0.25. Both outputs are written
    // before the range test, so they change even when the answer is false.
    y = 0.5f * (1.0f - clip.y / clip.w);
    return x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f;
}

// Whether a tap at a unit-square point would go to an element of a UI
// screen (a button drawn there) rather than to the scene.
bool CoveredByUI(float x, float y)
{
    // The point has to be in the same unit-square coordinates that ProjectToUnitSquare returns.
    const Vector point(x, y, 0.0f, 0.0f);
    for (int i = 0; i < gGame.ScreenStack.GetScreenCount(); ++i)
        if (const UIScreen* screen = gGame.ScreenStack.GetScreen(i))
            if (screen->GetElementAt(point) != 0)
                return true;
    return false;
}

// A played script's "where is NAME" beyond the UI: the scene entity of that
// name (a dweller, a station; a dweller also by its template's name), where
// the game camera shows it, in the screen mapping that taps on the shelter
// unproject with; or an item's action button (above), or an item's slot.
bool FindEntityOnScreen(const char* name, float& x, float& y)
{
    // The separator chooses the kind of place: a colon means an action button, a slash an item
    // slot, and a plain name an entity. The colon is tested first.
    if (name && std::strchr(name, ':'))
        return FindItemActionButton(name, x, y);
    if (name && std::strchr(name, '/'))
        return FindItemSlot(name, x, y);
    const Entity* entity = name && *name ? gEntityManager.FindEntityByName(name) : nullptr;
    if (!entity && name && *name)
        entity = FindDwellerByTemplateName(name);
    if (!entity)
        return false;
    // A dweller is tapped at the face of the box that takes touches for it:
    // furniture it stands behind (a workbench, a table) covers its legs and
    // body, and a tap there works the furniture instead. A walking dweller is
    // not shown: by the time the tap lands (a window's mouse event comes back
    // through the X server) it has walked on. Any other body (a station) is
    // tapped at the middle of its box, a bare point (a spot, a marker) at its
    // origin. Where a button of the UI covers that point (an item's action
    // over a dweller who stands at it), a tap there would be the button's:
    // the body is tapped at the first of a few other points of its box that
    // no button covers.
    Vector point = entity->GetGlobalLocationMatrix().v[3];
    BoundingBox4 box = entity->GetWorldBoundingBox();
    // A box without extent in x or z counts as a bare point and gets no alternative tap points.
    bool body = box.Min.x < box.Max.x && box.Min.z < box.Max.z;
    if (OstrakGameEntity* dweller = FindSceneDweller(entity))
    {
        if (dweller->IsDuringMovement())
            return false;
        // Replaces the world box by the one used for clicks on dwellers, so the alternatives below
        // are measured on that box as well.
        OstrakScene::GetDwellerClickBox(dweller, box);
        box.GetCenter(point);
        // Four fifths of the way up: in a box from z 0 to 2 the tap goes to 1.6.
        point.z = box.Min.z + 0.8f * (box.Max.z - box.Min.z);
        point.w = 1.0f;
        body = true;
    }
    else if (body)
        box.GetCenter(point);
    if (!ProjectToUnitSquare(point, x, y))
        return false;
    if (!body || !CoveredByUI(x, y))
        return true;
    // Across the box and up or down it (z is up).
    const Vector half((box.Max.x - box.Min.x) * 0.5f, 0.0f, (box.Max.z - box.Min.z) * 0.5f, 0.0f);
    // Offsets in units of the half size, tried in order: down, the two sides, up. For a dweller's
    // box from z 0 to 2 with the point at 1.6, the first try is at 1.0.
    const float steps[][2] = {{0.0f, -0.6f}, {-0.6f, 0.0f}, {0.6f, 0.0f}, {0.0f, 0.6f}};
    for (const auto& step : steps)
    {
        const Vector other(point.x + step[0] * half.x, point.y, point.z + step[1] * half.z, 1.0f);
        // Projected into separate variables, so that a failed try leaves the first point in x and
        // y. If no try is free of the UI, that first point is still the answer.
        float u = 0.0f, v = 0.0f;
        if (ProjectToUnitSquare(other, u, v) && !CoveredByUI(u, v))
        {
            x = u;
            y = v;
            return true;
        }
    }
    return true;
}

// Whether the scene has what a place name stands for: an entity (for an item
// action's button "Entity:Action" or an item's slot "Entity/Item", its
// entity) or a dweller of that template; or a list's item slot by the item.
bool KnowsPlace(const char* name)
{
    // Answers whether the place exists, not whether it can be seen, so a script can tell a wrong
    // name from something hidden at the moment.
    if (!name || !*name)
        return false;
    if (const char* slash = std::strchr(name, '/'))
        if (GameProbe::HoldsElement(gGame.ScreenStack,
                                    (std::string(name, slash) + "/SLOT_" + (slash + 1)).c_str()))
            return true;
    // Cuts at the first colon or slash: Stove:Cook gives Stove. A name without either is taken
    // whole.
    const std::string entity(name, std::strcspn(name, ":/"));
    // The lookup among live entities by template is used only for a name that was cut. For a plain
    // name FindEntityOnScreen looks among the scene's dwellers, and this follows it.
    return gEntityManager.FindEntityByName(entity.c_str()) || FindDwellerByTemplateName(name) ||
           (entity.size() < std::strlen(name) && FindInGameEntityByTemplateName(entity.c_str()));
}

// Entities made from these templates are removed after every scene load on
// devices.
const char* const REMOVED_TEMPLATE_GUIDS[OstrakGameDelegate::REMOVED_TEMPLATE_COUNT] = {
    "0FF3A4A2-7E92-4E97-823F-3D0C04D82DE9", "238E29FF-F7B8-43CC-85BD-5676A27AF157",
    "C46BA93A-B411-4E00-BDDF-15BA286E5CD7", "DFAFBCCD-074F-40C2-9450-BF9A98CF0B3B",
    "6DE2517D-635B-472B-AE0F-FE40207E6E0D", "40FC76CA-F17F-433A-A8A3-EC4A67B21F13",
    "B6474662-D33F-4E66-8F8F-5A6CA59593C5", "3F7BE6D9-67CB-48D9-AD80-E0F52F584E8A",
    "15F17359-1550-46ED-8B9A-26FCF141829C", "61CAF41B-9C73-428B-B2EC-6B3B08767D8C",
    "C6DE5217-2D3D-4A03-BD55-1979D3FCE0F5", "42BABE0A-C145-429D-961A-CA806A9FB6D0",
    "AD7357AE-6EE6-4197-9E62-24BDAEC580F4",
};

// The configuration table, in the order every walk of it follows. Null
// slots hold configurations that are not part of the game yet.
OstrakConfigBase* gConfigTable[OstrakGameDelegate::CONFIG_COUNT] = {
    &gOstrakMainParams,                  // 0
    &gOstrakScenariosConfig,             // 1
    &gOstrakCustomScenariosConfig,       // 2
    &gOstrakScavengeLocationsConfig,     // 3
    &gOstrakWinterConfig,                // 4
    &gOstrakLootGeneratorListConfig,     // 5
    &gOstrakItemConfig,                  // 6
    &gOstrakTradingConfig,               // 7
    &gOstrakScavengeReturnConfig,        // 8
    &gOstrakDiaryConfig,                 // 9
    &gOstrakStoryEventConfig,            // 10
    &gOstrakEmotionalInfluenceConfig,    // 11
    &gOstrakSickAndHeatConfig,           // 12
    &gOstrakArchetypesConfig,            // 13
    &gOstrakSmartObjectsConfig,          // 14
    &gOstrakSpeakableCommentsConfig,     // 15
    &gOstrakTriggerConfig,               // 16
    &gOstrakSpeechesConfig,              // 17
    &gOstrakGraphicsConfig,              // 18
    &gOstrakRadioConfig,                 // 19
    &gOstrakSoundGroupsParams,           // 20
    &gOstrakSoundParams,                 // 21
    &gOstrakVisitsSystemConfig,          // 22
    &gOstrakComfortConfig,               // 23
    &gOstrakStimulantsConfig,            // 24
    &gOstrakDLCConfig,                   // 25
};

bool IsBinaryDataMode() { return OstrakGameDelegate::BinaryDataMode(); }

const char* LayerNameOf(const Entity* entity)
{
    // Layer ids start at 1 while the array starts at 0, so id 1 is element 0. Id 0 and ids beyond
    // the array give null, as does an id whose slot is empty.
    const uint8_t id = entity->GetLayer();
    if (id == 0 || id > MAX_ENTITY_LAYERS)
        return nullptr;
    const EntityLayer* layer = EntityLayer::LayersById[id - 1];
    return layer ? layer->Name : nullptr;
}

// The dweller as a game entity; null for anything else.
OstrakGameEntity* AsGameEntity(Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY)
               ? static_cast<OstrakGameEntity*>(entity)
               : nullptr;
}

// Destroys the entities still alive among those collected.
void DestroyCollected(DynArray<SafePointer<Entity>>& collected)
{
    // The callers collect first and destroy afterwards, because destroying during the walk would
    // pull the list from under it. The pointers are resolved one by one, since an earlier
    // destruction can have taken a later entity along.
    for (SafePointer<Entity>& entry : collected)
        if (Entity* entity = entry.Get())
            gEntityManager.DestroyEntity(entity);
    collected.Reset();
}
}  // namespace

bool OstrakGameDelegate::DefaultBinaryDataMode() { return gResourceManager.IsBinaryDataMode(); }
// The tests of the data mode in RequestState, MakeCurrentState and RemoveSceneEntities go through
// this pointer, so assigning another function changes them together.
bool (*OstrakGameDelegate::BinaryDataMode)() = &OstrakGameDelegate::DefaultBinaryDataMode;

OstrakGameDelegate gOstrakGameDelegate;

OstrakGameDelegate::OstrakGameDelegate()
{
    for (const char* text : REMOVED_TEMPLATE_GUIDS)
    {
        SimpleGUID guid;
        // The parsing itself happens inside the check, so the macro has to evaluate its argument
        // in all builds.
        BR_CHECK(guid.FromString(text));
        RemovedTemplates.Add(guid);
    }
    OstrakKeepGameClassesAlive();
}

OstrakGameDelegate::~OstrakGameDelegate()
{
    // OnAfterClose destroys the scene, so it has to have run before the delegate goes.
    // DestroyGameStates may run a second time here; after OnClose its list is empty.
    BR_ASSERT(!gOstrakScene);
    DestroyGameStates();
}

OstrakConfigBase* OstrakGameDelegate::GetConfig(int index)
{
    // Null stands both for an index outside the table and for an empty slot, so walks by index
    // have to test the result.
    return index >= 0 && index < CONFIG_COUNT ? gConfigTable[index] : nullptr;
}

// The table does not own its entries: the configuration that was in the slot is not freed.
// LoadConfigs and the other walks use the new one from then on.
void OstrakGameDelegate::SetConfigSlot(int index, OstrakConfigBase* config)
{
    if (BR_CHECK(index >= 0 && index < CONFIG_COUNT))
        gConfigTable[index] = config;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void OstrakGameDelegate::OpenScriptBindings()
{
    lua_State* L = gLua.GetState();
    if (!L)
        return;
    LuaBindings::OpenGame(L);
    LuaBindings::PublishGameObject(L, "gGameDelegate", static_cast<OstrakGameDelegate*>(this), "OstrakGameDelegate");
    LuaBindings::PublishGameObject(L, "gOstrakDiary", &gOstrakDiary, "OstrakDiary");
}

// Pairs with OnRestoreRenderingResources: the room geometry goes with the rendering resources and
// is submitted again once they are back.
void OstrakGameDelegate::OnReleaseRenderingResources() { gOstrakFieldOfVision.ReleaseRoomGeometry(); }

void OstrakGameDelegate::OnRestoreRenderingResources() { gOstrakFieldOfVision.SubmitRoomQuads(); }

void OstrakGameDelegate::OnRenderScene(const SceneRenderParams& params)
{
    LuaGameDelegate::OnRenderScene(params);
    gOstrakFieldOfVision.Update();
}

void OstrakGameDelegate::OnLoadMainScript()
{
    // The bindings have to be open before the base class loads the main script, which can use them
    // from its first line.
    OpenScriptBindings();
    LuaGameDelegate::OnLoadMainScript();
}

void OstrakGameDelegate::DetectPhoneLayout()
{
    const char* description = GetDeviceHardwareDescription();
    // Compares the first six characters, so any description that begins with iPhone counts and one
    // that begins with iPad does not. A null description leaves the flag false.
    PhoneLayout = description && std::strncmp(description, "iPhone", 6) == 0;
}

// The order matters: a state can be requested by name only once CreateGameStates has run, so that
// comes before the scene script. A request is carried out after the configurations are loaded and
// a profile is logged in. The scene itself follows in OnAfterInit.
void OstrakGameDelegate::OnInit()
{
    GameConsole::Print(1, 2, "[ VELLMARK %s ]", VERSION);

    // The four tag names; the exit door's tag stays as loaded.
    OstrakNameStringConstants::SetDefaults();

    DetectPhoneLayout();
    CallGameMethod("OnInit");
    GameInput::SetTapMoveThreshold(0.02f);
    // The three probe hooks point to functions that use the scene and the states; OnClose takes
    // them out before those are destroyed.
    GameProbe::SetStateMatcher(IsInStateNamed);
    GameProbe::SetPlaceFinder(FindEntityOnScreen);
    GameProbe::SetNameKnower(KnowsPlace);
    if (lua_State* L = gLua.GetState())
        LuaBindings::PublishGameGlobals(L);

    CreateGameStates();
    RunSceneScript();
    CallDelegateMethod("LoadSceneParams");

    Init();  // the profile list
    gOstrakAchievementTracker.Init();
    LoadConfigs();
    gOstrakShelterCameraController.Init();
    SetupDefaultProfile();

    if (PendingState)
    {
        // Makes the state current without entering it. CreateScene, called from OnAfterInit, does
        // that when the game scene exists.
        MakeCurrentState(PendingState);
        PendingState = nullptr;
    }

    // The delegate keeps its own hold on the screen through LoadingScreen, and OnClose gives it
    // back with Release.
    OstrakLoadingScreen* screen = OstrakLoadingScreen::Construct();
    LoadingScreen = SafePointer<OstrakLoadingScreen>(screen);
    screen->SetFadeOut(true);
    gGame.SetLoadingUIScreen(screen, false, true, false);

    gOstrakFieldOfVision.Init();
}

void OstrakGameDelegate::OnAfterInit()
{
    CallGameMethod("OnAfterInit");
    // Done only with a running sound engine; whether sounds play at all is set next, from the main
    // parameters, and does not depend on it.
    if (gSoundEngine.IsRunning())
        gSoundEngine.FadeMasterVolume(0, 1.0f, 0.0f);
    gSoundEntriesContainer.EnableSoundsPlay(!gOstrakMainParams.DisableSound);
    CreateScene();
    gGame.EnableHardwareCursor(true, true);
    // The menu's intro asks for the Game Center log-in once it has played;
    // until the menu does, start-up does.
    PerformGameCenterLogIn();
}

// Called at start-up, for packaging and for the editable list, so it has to bear being run more
// than once. Entries load in table order, so a configuration that reads another one has to stand
// after it.
void OstrakGameDelegate::LoadConfigs()
{
    for (OstrakConfigBase* config : gConfigTable)
        if (config)
            config->Load();
    gSoundEntriesContainer.LoadSoundTable();
    if (lua_State* L = gLua.GetState())
        LuaBindings::PublishGameObject(L, "gOstrakMainParams", &gOstrakMainParams, "OstrakMainParams");
    // A shipping build loads the dialogues ready-made; any other build, or one without an engine
    // configuration, collects them.
    EngineConfig* engineConfig = GetEngineConfig();
    if (engineConfig && engineConfig->IsShippingBuild())
        gOstrakDialogueSystem.Load();
    else
        gOstrakDialogueSystem.CollectDialogues();
}

void OstrakGameDelegate::CreateGameStates()
{
    AddGameState(new OstrakGameStateGame("Game"));
    AddGameState(new OstrakGameStateMenu("Menu"));
    AddGameState(new OstrakGameStateEnding("Ending"));
}

// Takes ownership: the state is deleted in DestroyGameStates. Null is ignored.
void OstrakGameDelegate::AddGameState(OstrakGameStateBase* state)
{
    if (state)
        GameStates.Add(state);
}

void OstrakGameDelegate::DestroyGameStates()
{
    // Two loops, so that each state is closed while the others still exist. Deleting in the first
    // loop would leave later ones closing with dangling neighbours.
    for (OstrakGameStateBase* state : GameStates)
        state->Close(nullptr);
    for (OstrakGameStateBase* state : GameStates)
        delete state;
    GameStates.Reset();
    // CurrentState and PendingState point into the list just deleted and have to be cleared with
    // it.
    CurrentState = nullptr;
    PendingState = nullptr;
    EnterPending = false;
}

GamerProfile* OstrakGameDelegate::CreateProfile() { return CreateGamerProfile(); }

QVOstrakGamerProfile* OstrakGameDelegate::CreateGamerProfile() { return new QVOstrakGamerProfile(); }

void OstrakGameDelegate::SetupDefaultProfile()
{
    // The profile is added when the list does not have it yet, so a first start and later ones end
    // alike: logged in, with the list saved.
    if (!HasProfile(DEFAULT_PROFILE))
        AddProfile(DEFAULT_PROFILE);
    LogIn(DEFAULT_PROFILE, 0);
    SaveProfileList();
}

QVOstrakGamerProfile* OstrakGameDelegate::GetLoggedInProfile() const
{
    // The cast relies on CreateGamerProfile being what makes the profiles; a subclass returned
    // there has to derive from QVOstrakGamerProfile. Null stays null.
    return static_cast<QVOstrakGamerProfile*>(GameDelegateProfilesModuleLocal::GetLoggedInProfile());
}

void OstrakGameDelegate::CreateScene()
{
    // The focus may still refer to a dweller of the previous scene, so it is emptied before the
    // new one is built.
    FocusData.Reset();
    BR_ASSERT(!gOstrakScene);
    if (!gOstrakScene)
    {
        OstrakScene::Create(NameString(), NameString());
        // The level's entities exist: rooms, walking graph, occluders. In a
        // running game the flow sets the level up once the scene exists (the
        // shelter takes back its stored entities, a location its record);
        // elsewhere the shelter is restored and any other level initialised
        // here.
        OstrakGameFlow* flow = CurrentState ? CurrentState->GetFlow() : nullptr;
        if (!flow && OstrakGameFlow::SceneHasHome())
            gOstrakGlobalState.RestoreHomeState();
        else if (!flow)
            gOstrakScene->InitLevel();
    }
    // The state was made current before this scene existed, so its Enter was put off until here,
    // where it can use gOstrakScene.
    if (EnterPending && CurrentState)
    {
        EnterPending = false;
        CurrentState->Enter();
    }
    // Called for a state that was already running as well as for one just entered, so a state
    // learns here of each new scene.
    if (CurrentState)
        CurrentState->OnSceneCreated();
    CreateOutlineEnvelopes();
    ResetOutlineEnvelopes();
}

void OstrakGameDelegate::CreateOutlineEnvelopes()
{
    // Starts from the default colours, so a slot that gets no envelope below keeps its default in
    // Outline.
    Outline = gDefaultOutlineParams;
    for (SafePointer<Entity>& envelope : OutlineEnvelopes)
        envelope.Reset();
    struct Slot
    {
        const NameString* TemplateName;
        int Index;
    } slots[] = {{&gOstrakGraphicsConfig.SelectedCharacterOutlineEnvelopeTemplateName, OUTLINE_SELECTED},
                 {&gOstrakGraphicsConfig.HiddenCharacterOutlineEnvelopeTemplateName, OUTLINE_HIDDEN},
                 {&gOstrakGraphicsConfig.NeutralCharacterOutlineEnvelopeTemplateName, OUTLINE_NEUTRAL}};
    for (const Slot& slot : slots)
    {
        // A template name left empty in the graphics configuration, or an entity manager that is
        // not ready, leaves the slot null; UpdateOutlineColours copes with that.
        if (!slot.TemplateName->GetText() || !gEntityManager.IsInitialized())
            continue;
        Entity* entity = gEntityManager.CreateEntityInGame(slot.TemplateName->GetText(), nullptr, Matrix::ONE, 0);
        if (!entity)
            continue;
        // The other methods cast the slots to ColorEnvelopeEntity without a test, so an entity of
        // another type must not get in. It is destroyed here, because nothing else would hold it.
        if (!TemplateRegister::GetInstance().IsA(entity->GetTypeId(), ENTITY_COLOR_ENVELOPE))
        {
            gEntityManager.DestroyEntity(entity);
            continue;
        }
        OutlineEnvelopes[slot.Index] = SafePointer<Entity>(entity);
    }
}

void OstrakGameDelegate::ResetOutlineEnvelopes()
{
    for (SafePointer<Entity>& entry : OutlineEnvelopes)
        if (Entity* entity = entry.Get())
            static_cast<ColorEnvelopeEntity*>(entity)->Reset();
}

int OstrakGameDelegate::ChoosePlayerOutlineEnvelope()
{
    // Away from a scavenge location the hidden outline does not apply. At a location the first
    // dweller of the scene is taken to be the player's.
    if (!IsScavenge() || !gOstrakScene || gOstrakScene->GetDwellerCount() == 0)
        return OUTLINE_SELECTED;
    OstrakGameEntity* first = gOstrakScene->GetDweller(0);
    if (!first)
        return OUTLINE_SELECTED;
    // Attacking from the shadow, in cover on both sides.
    uint8_t answer[2] = {0, 0};
    first->GetHost().SendEvent(OSTRAK_EVENT_ISATTACKINGFROMSHADOW, answer, true);
    // Only the second answer picks the envelope; the first is filled by the event but not used
    // here.
    return answer[1] ? OUTLINE_HIDDEN : OUTLINE_SELECTED;
}

namespace
{
// The envelope's colour at its current time, its multiplier scaled by the
// entity's own colour multiplier.
bool EnvelopeColour(Entity* entity, HDRColor& out)
{
    // A missing envelope leaves out untouched, which is how the previous colour stays in use.
    if (!entity)
        return false;
    Vector linear;
    static_cast<ColorEnvelopeEntity*>(entity)->GetLinearColor(linear);
    out = HDRColor::FromVector(linear);
    // The two multipliers are multiplied: 2.0 from the envelope and 0.5 from the entity give 1.0.
    out.Multiplier *= entity->GetLocalColor().Multiplier;
    return true;
}
}  // namespace

void OstrakGameDelegate::UpdateOutlineColours()
{
    // The envelopes are advanced before any is read, so the hero and neutral colours belong to the
    // same moment. They run on the game timer, not the gameplay timer.
    const float step = gGame.GameTimer.GetElapsedGameTime();
    for (SafePointer<Entity>& entry : OutlineEnvelopes)
        if (Entity* entity = entry.Get())
            static_cast<ColorEnvelopeEntity*>(entity)->Advance(step);
    // The player's dweller carries the hero outline; an envelope that is gone
    // leaves the colour where it was.
    EnvelopeColour(OutlineEnvelopes[ChoosePlayerOutlineEnvelope()].Get(), Outline.ColorHero);
    EnvelopeColour(OutlineEnvelopes[OUTLINE_NEUTRAL].Get(), Outline.ColorNeutral);
    gGame.OutlineParams = Outline;
}

void OstrakGameDelegate::RunSceneScript()
{
    const char* scene = gEntityManager.GetSceneFileName();
    if (!scene || !*scene)
        return;
    // Without a second name the scene file name is used alone. Otherwise the two are joined by a
    // dot, so scene shelter and name abc run shelter.abc.
    if (!Names[1].GetText())
    {
        gLua.ExecuteFile(scene, SCENE_DIRECTORY, false);
        return;
    }
    char name[FILESYSTEM_MAX_PATH];
    const int length = std::snprintf(name, sizeof(name), "%s.%s", scene, Names[1].GetText());
    // snprintf returns the length it would have needed, so a result as large as the buffer means a
    // cut name. Such a script is not run, because the cut name could be that of another file.
    if (length > 0 && static_cast<size_t>(length) < sizeof(name))
        gLua.ExecuteFile(name, SCENE_DIRECTORY, false);
}

void OstrakGameDelegate::ResetConfigs()
{
    for (OstrakConfigBase* config : gConfigTable)
        if (config)
            config->Clear();
}

void OstrakGameDelegate::OnClose()
{
    GameConsole::Print(1, 4, "Game: closing in the \"%s\" state",
                       CurrentState ? CurrentState->GetName().GetTextSafe() : "(no)");
    FocusData.Reset();
    GameProbe::SetStateMatcher(nullptr);
    GameProbe::SetPlaceFinder(nullptr);
    GameProbe::SetNameKnower(nullptr);
    // The current state leaves while scripts, scene and systems are still there; null says that no
    // state follows. DestroyGameStates then closes and deletes the lot.
    if (CurrentState)
        CurrentState->Leave(nullptr);
    CallGameMethod("OnClose");
    DestroyGameStates();
    gOstrakAchievementTracker.Clear();
    gOstrakFieldOfVision.ReleaseRoomGeometry();
    gOstrakDialogueSystem.Clear();
    gOstrakDiary.Clear();
    gOstrakGlobalState.Clear();
    gOstrakSpawnInShelterSystem.Clear();
    gOstrakScavengeReturnSystem.Clear();
    gOstrakVisitsSystemConfig.Clear();
    gOstrakVisitsSystem.Clear();
    gOstrakComfortConfig.Clear();
    gOstrakSoundParams.Clear();
    gOstrakMusicDirector.Reset();
    gOstrakShelterAttackSystem = OstrakShelterAttackSystem();
    // Stands after the states are gone, since a running state reaches for the logged-in profile.
    Shutdown();  // writes the profile list, releases the profile
    if (OstrakLoadingScreen* screen = LoadingScreen.Get())
    {
        // The game must let go of the screen before it is released. The comparison makes sure that
        // another screen, set in the meantime, is not taken for this one.
        if (gGame.GetLoadingUIScreen() == screen)
            gGame.SetLoadingUIScreen(nullptr, false, true, false);
        screen->Release();
    }
    LoadingScreen.Reset();
    gGame.SetLoadingUIScreen(nullptr, false, true, false);
    // The configurations, the field of vision's resources and the tag names
    // stay until OnAfterClose: the scene's entities are destroyed between the
    // two hooks, and their components still read the configurations they were
    // made from (an archetype's among them) and the tag names on the way out.
}

void OstrakGameDelegate::OnAfterClose()
{
    CallGameMethod("OnAfterClose");
    // The scene's entities are gone now; the game scene goes with them.
    OstrakScene::Destroy();
    // Nothing reads the configurations any more.
    ResetConfigs();
    gOstrakFieldOfVision.ReleaseResources();
    gOstrakMainParams.Clear();
    gOstrakScavengeReturnConfig.Clear();
    OstrakNameStringConstants::Clear();
}

// ---------------------------------------------------------------------------
// Game states

OstrakGameStateBase* OstrakGameDelegate::FindGameState(const NameString& name) const
{
    // Names are compared in the order of creation and the first match wins, so two states must not
    // share a name.
    for (OstrakGameStateBase* state : GameStates)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

void OstrakGameDelegate::RequestState(const char* name)
{
    // Without a name the choice is Game, except in binary data mode before there is a state, which
    // gives Menu. Raw data thus starts straight in the game.
    if (!name)
        name = !IsBinaryDataMode() || CurrentState ? "Game" : "Menu";
    // An unknown name yields null, which also withdraws a request made earlier.
    PendingState = FindGameState(NameString(name));
}

void OstrakGameDelegate::MakeCurrentState(OstrakGameStateBase* state)
{
    if (!state)
        return;
    // The old state is told which one follows and is closed before the new one is initialised, so
    // the two do not overlap.
    if (CurrentState)
        CurrentState->Close(state);
    // Applies when raw data starts directly in the game: no menu has set up a game, so it is begun
    // here. The cast relies on IsInGame being true for no other kind of state.
    if (!IsBinaryDataMode() && !CurrentState && state->IsInGame())
    {
        static_cast<OstrakGameStateGame*>(state)->BeginGame();
        // The scene's file name becomes the town's name only if the scene has an entity called
        // Home.
        if (gEntityManager.FindEntityByName("Home"))
            gOstrakGlobalState.TownName = NameString(gEntityManager.GetSceneFileName());
    }
    // Set before Init, so that whatever Init calls already sees the new state as the current one.
    CurrentState = state;
    state->Init();
    // Enter is not called here, because OnInit and OnDuringSwitchScene come before the game scene
    // exists. CreateScene looks at this flag.
    EnterPending = true;
}

// A switch runs Leave on the old state, Close on it, Init on the new one and, if asked for, Enter.
// A request for the state that is already current ends the loop without doing any of this.
void OstrakGameDelegate::SwitchPendingStates(bool enter)
{
    // Init and Enter may request yet another state; bounded so that two
    // states that keep requesting each other cannot hang the step.
    for (int guard = 0; PendingState && PendingState != CurrentState && guard < 64; ++guard)
    {
        // Copied, because Leave, Init or Enter can change PendingState while this round is still
        // using it.
        OstrakGameStateBase* next = PendingState;
        if (CurrentState)
            CurrentState->Leave(next);
        MakeCurrentState(next);
        if (enter)
            CurrentState->Enter();
    }
    // Also drops a request that is still open after 64 rounds, so it does not start again on the
    // next tick.
    PendingState = nullptr;
}

void OstrakGameDelegate::BringActiveControllerToEnd()
{
    if (CurrentState)
        CurrentState->PromoteInputController();
}

// ---------------------------------------------------------------------------
// The logic step

void OstrakGameDelegate::OnTick()
{
    if (MenuReturnPending)
    {
        // Cleared before the scene switch is requested, so a menu return asked for during it is
        // not lost.
        MenuReturnPending = false;
        ExitToMainMenu();
    }
    if (CurrentState)
        BringActiveControllerToEnd();
    // Switching comes before the state's tick, so a newly entered state gets its first Tick in the
    // same step.
    SwitchPendingStates(true);
    LuaGameDelegate::OnTick();
    // The scripts have just run and may have removed the selected dweller; a stale selection has
    // to go before the state's tick reads it.
    FocusData.DropIfGone();
    if (CurrentState)
        CurrentState->Tick();
    gOstrakShelterCameraController.Tick();
    // LateTick comes after the camera has moved, so what it does can use this step's view.
    if (CurrentState)
        CurrentState->LateTick();
    gOstrakMusicDirector.Tick();
    // Placed at the end, so the outline follows what the dweller did in this step.
    UpdateOutlineColours();
}

// While paused the state gets neither Tick nor LateTick; input controllers and the scene's own
// pause step are what still runs.
void OstrakGameDelegate::OnPauseTick()
{
    LuaGameDelegate::OnPauseTick();
    if (CurrentState)
        BringActiveControllerToEnd();
    if (gOstrakScene)
        gOstrakScene->OnPauseTick();
}

bool OstrakGameDelegate::OnSceneRequest(const char* sceneName)
{
    // The state is told about the request but cannot refuse it, since the answer is true in any
    // case.
    if (CurrentState)
        CurrentState->OnSceneRequest(sceneName);
    return true;
}

void OstrakGameDelegate::OnSwitchScene(const char* sceneName)
{
    // Kept for OnAfterSwitchScene, which needs the name if the scene turns out not to load.
    SwitchingTo.Set(sceneName);
    LuaGameDelegate::OnSwitchScene(sceneName);
    // Focus and state let go of the old scene's dwellers before the scene is destroyed; the other
    // way round they would be left with entities that are gone.
    FocusData.Reset();
    if (CurrentState)
        CurrentState->OnSceneSwitch();
    OstrakScene::Destroy();
    if (gSoundEngine.IsRunning())
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
}

void OstrakGameDelegate::OnDuringSwitchScene()
{
    LuaGameDelegate::OnDuringSwitchScene();
    // The script runs before the pending states are looked at, so a state it requests is switched
    // to in this same scene change.
    RunSceneScript();
    CallDelegateMethod("LoadSceneParams");
    // False leaves out Enter: the game scene is not created yet, and CreateScene enters the state
    // once it is.
    SwitchPendingStates(false);
}

void OstrakGameDelegate::RemoveSceneEntities()
{
    const char* scene = gEntityManager.GetSceneFileName();
    if (scene && std::strcmp(scene, MENDED_SCENE) == 0)
    {
        DynArray<SafePointer<Entity>> collected;
        for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
        {
            const char* layer = LayerNameOf(entity);
            // Both conditions have to hold: an entity of this layer at a height of 7 or below
            // stays, and so does a higher one of another layer.
            if (layer && std::strcmp(layer, "TEMP") == 0 && entity->GetGlobalPosition().y > 7.0f)
                collected.Add(SafePointer<Entity>(entity));
            if (entity->GetName() == "Face_10m_006")
            {
                Vector scale = entity->GetGlobalScale();
                // Widens x and z by half and leaves y alone; a scale of 2, 1, 2 becomes 3, 1, 3.
                scale.x *= 1.5f;
                scale.z *= 1.5f;
                entity->SetGlobalScale(scale);
            }
        }
        DestroyCollected(collected);
    }
    if (IsBinaryDataMode())
    {
        DynArray<SafePointer<Entity>> collected;
        for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
        {
            // An entity that was not made from a template has no template id to compare with the
            // removal list.
            if (!entity->GetTemplate())
                continue;
            const SimpleGUID guid = entity->GetTemplateGUID();
            for (const SimpleGUID& removed : RemovedTemplates)
                if (guid.Compare(removed) == 0)
                {
                    collected.Add(SafePointer<Entity>(entity));
                    // One match is enough; going on could put the entity on the list twice.
                    break;
                }
        }
        DestroyCollected(collected);
    }
}

void OstrakGameDelegate::OnAfterSwitchScene()
{
    RemoveSceneEntities();
    // A game scene that does not load would leave the game on nothing: the
    // scripts are not told it loaded, and the game goes back to the main
    // menu, which then tells the player. The menu scene itself failing is a
    // start-up failure; the engine reports it.
    const NameString& menu = gOstrakMainParams.MenuSceneName;
    // A missing scene file name after the switch is the sign of failure. The menu is left out,
    // since returning to a menu that does not load would repeat for ever.
    if (!gEntityManager.GetSceneFileName() && !SwitchingTo.IsEmpty() && !menu.IsEmpty() && SwitchingTo != menu)
    {
        GameConsole::PrintError(4, "Game: the scene %s does not load; back to the main menu", SwitchingTo.GetText());
        // The switch back waits for the next tick: this switch's end clears
        // any request made while it runs.
        FailedScene = SwitchingTo;
        MenuReturnPending = true;
        // Leaves before CreateScene, so gOstrakScene stays null until the menu scene has loaded;
        // code that runs in between has to test it.
        return;
    }
    LuaGameDelegate::OnAfterSwitchScene();
    CreateScene();
}

void OstrakGameDelegate::ShowSceneFailure()
{
    if (FailedScene.IsEmpty())
        return;
    // Cleared before the box is shown, so one failure is reported once, however often this is
    // called.
    FailedScene = NameString::Null;
    GameConsole::Print(1, 4, "Game: telling the player that the scene did not load");
    ShowSimpleMessageBox("UI/Menu/SceneNotLoaded", "", true);
}

void OstrakGameDelegate::OnInputEvent(uint32_t type, uint32_t value)
{
    LuaGameDelegate::OnInputEvent(type, value);
    if (!CurrentState)
        return;
    // Only the beginning and end of a tap go on to the state; other input events stop at the base
    // class.
    if (type == INPUTEVENT_TOUCH_TAPBEGIN)
        CurrentState->OnTouchBegan(value);
    else if (type == INPUTEVENT_TOUCH_TAPEND)
        CurrentState->OnTouchEnded(value);
}

void OstrakGameDelegate::OnBackPressed()
{
    LuaGameDelegate::OnBackPressed();
    if (!CurrentState)
        return;
    // An open panel gets the button first, and the in-game menu opens only if the panel screen did
    // not use it. In a state without a HUD nothing more happens.
    if (OstrakPanelScreen* screen = CurrentState->GetOverlayScreen())
        if (screen->OnBackPressed())
            return;
    if (OstrakHudScreen* hud = GetGameHud())
        hud->OpenInGameMenu();
}

void OstrakGameDelegate::OnAppActivate(bool overlay) { LuaGameDelegate::OnAppActivate(overlay); }

void OstrakGameDelegate::OnAppDeactivate(bool overlay)
{
    LuaGameDelegate::OnAppDeactivate(overlay);
    if (CurrentState)
        CurrentState->OnAppDeactivated();
}

void OstrakGameDelegate::OnLanguageChanged()
{
    if (OstrakHudScreen* hud = GetGameHud())
        hud->OnLanguageChanged();
    if (OstrakPanelScreen* screen = GetGameOverlayScreen())
        screen->OnLanguageChanged();
}

void OstrakGameDelegate::OnInputModeChanged()
{
    if (CurrentState)
        CurrentState->SetInputController(static_cast<int>(gConfigHelper.GetInputMode()));
}

void OstrakGameDelegate::OnCloudKeyValueChanged() { GameConsole::Print(0, 2, "iCloud: key value changed callback"); }

void OstrakGameDelegate::DrawDebug()
{
    if (gOstrakScene)
        gOstrakScene->DrawDebug();
}

// ---------------------------------------------------------------------------
// Game Center

void OstrakGameDelegate::PerformGameCenterLogIn()
{
    GameConsole::Print(0, 0, "[GameCenter] Perform log in");
    GameCenter::AuthenticateAsync();
}

void OstrakGameDelegate::OnGameCenterAchievementsRetrieved()
{
    GameConsole::Print(0, 0, "[GameCenter] On GameCenter Achievements Retrieved");
    // Achievements are recorded against a player, so without a profile they are not passed on.
    if (GetLoggedInProfile())
        OnGameCenterAchievementsReported();
}

void OstrakGameDelegate::OnGameCenterAchievementsReported()
{
    // Reported ids end in a two-character platform suffix; the rest must fit
    // the 64-byte id with its terminating zero and not be empty.
    constexpr size_t SUFFIX_LENGTH = 2;
    char id[64];
    const uint32_t count = GameCenter::GetUnlockedAchievementCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* platformId = GameCenter::GetUnlockedAchievement(i);
        // The scan stops after 66 characters, so an id without a terminating zero within that
        // length is not read further. The longest accepted one has 65, which leaves 63 and the
        // zero for the 64 bytes.
        const size_t length = platformId ? strnlen(platformId, sizeof(id) + SUFFIX_LENGTH) : 0;
        if (length <= SUFFIX_LENGTH || length - SUFFIX_LENGTH >= sizeof(id))
        {
            GameConsole::PrintWarning(0, "[GameCenter] Ignoring reported achievement [%.*s] of unexpected length",
                                      int(sizeof(id)), platformId ? platformId : "");
            continue;
        }
        // Copies without the suffix: an id of 8 characters gives its first 6. The zero has to be
        // added by hand, because memcpy does not bring one.
        std::memcpy(id, platformId, length - SUFFIX_LENGTH);
        id[length - SUFFIX_LENGTH] = 0;
        gOstrakAchievementTracker.UnlockAchievement(id);
    }
    gOstrakAchievementTracker.DumpSnapshot();
}

// ---------------------------------------------------------------------------
// Packaging and tools

void OstrakGameDelegate::OnDistributionInit()
{
    DistributionInitialized = true;
    // As in the normal start, the bindings are opened before the base class does its part, and the
    // configurations are loaded after it.
    OpenScriptBindings();
    LuaGameDelegate::OnDistributionInit();
    LoadConfigs();
}

void OstrakGameDelegate::OnDistributionClose()
{
    LuaGameDelegate::OnDistributionClose();
    DistributionInitialized = false;
}

void OstrakGameDelegate::ReportCommonResources(DistributionResourceList& list)
{
    LuaGameDelegate::ReportCommonResources(list);
    LoadConfigs();
    // The states are made for the length of this report. DestroyGameStates below empties the whole
    // list, so this must not be called while a game is running.
    CreateGameStates();
    // Each state's panels and screens are packaged with the common data.
    for (OstrakGameStateBase* state : GameStates)
        state->PreloadUI();
    DestroyGameStates();
    // Building the screen is what brings in its resources; the object itself is not needed and is
    // released at once.
    OstrakLoadingScreen::Construct()->Release();
    ReportSoundEntries(list);
    // The templates are preloaded by the configurations themselves, so one that is added to the
    // table is packaged without any change here.
    for (OstrakConfigBase* config : gConfigTable)
        if (config)
            config->PreloadTemplates();
}

void OstrakGameDelegate::ReportSoundEntries(DistributionResourceList& list)
{
    static const char* const SOUND_PREFIXES[] = {
        "Char_", "Kid_", "UI_", "Weapons_", "Item_", "Radio_", "Guitar_", "Foley_", "VO_", "_SFX_", "KV_",
        "Ambient_SCAVENGE", "Ambient_SHELTER", "Ambient_SPECIAL"};
    for (const char* prefix : SOUND_PREFIXES)
    {
        DynArray<NameString> streamed;
        gSoundEntriesContainer.LoadEntrySoundsWithPrefix(prefix, &streamed);
        // Several entries can name the same sound, and one sound can turn up under more than one
        // prefix, hence the unique add.
        for (const NameString& sound : streamed)
            list.AddUnique(sound.GetTextSafe());
    }
}

int OstrakGameDelegate::GetRecordedSceneCount() const { return gOstrakScenePreprocessor.GetSceneCount(); }

void OstrakGameDelegate::ReportLocalSceneResources(const char* sceneName, DistributionResourceList& list)
{
    LuaGameDelegate::ReportLocalSceneResources(sceneName, list);
    // Recording the scene raises the count that GetConfigFileCount gives for scenes, so a scene
    // reported later means one more file to ask for.
    if (sceneName && *sceneName)
        gOstrakScenePreprocessor.AddSceneFile(NameString(sceneName));
}

void OstrakGameDelegate::CollectDistributionResources()
{
    DynArray<NameString> names;
    for (OstrakConfigBase* config : gConfigTable)
        if (config)
            config->CollectResourceNames(names);
}

void OstrakGameDelegate::NotifyDistributionConfigs()
{
    DynArray<NameString> names;
    for (OstrakConfigBase* config : gConfigTable)
        if (config)
            config->CollectVideoNames(names);
}

uint32_t OstrakGameDelegate::GetConfigFileCount(uint32_t kind)
{
    switch (kind)
    {
    case CONFIG_FILE_CONFIGS:
        // One more than the table, because index 0 is the dialogue file. Index 5 is therefore
        // table slot 4, and GetConfigFileName and LoadConfigFile have to use the same shift.
        return CONFIG_COUNT + 1;
    case CONFIG_FILE_SCENES:
        return static_cast<uint32_t>(gOstrakScenePreprocessor.GetSceneCount());
    case CONFIG_FILE_SOUND_TABLE:
        return 1;
    default:
        return 0;
    }
}

const char* OstrakGameDelegate::GetConfigFileName(uint32_t kind, uint32_t index, const char* sceneName)
{
    // One buffer per kind, reused on each call: a returned name holds until the next request for
    // the same kind, and the caller must not free it.
    static char configName[128];
    static char sceneFileName[128];
    static char soundTableName[128];
    switch (kind)
    {
    case CONFIG_FILE_CONFIGS:
    {
        if (index == 0)
            return OstrakDialogueSystem::FILE_NAME;
        // The index may equal CONFIG_COUNT, since 1 is taken off for the dialogue file. An empty
        // table slot gives null, so a caller counting up to GetConfigFileCount has to skip such
        // entries.
        const OstrakConfigBase* config = index <= CONFIG_COUNT ? gConfigTable[index - 1] : nullptr;
        if (!config)
            return nullptr;
        std::snprintf(configName, sizeof(configName), "%s.bin", config->GetConfigName());
        return configName;
    }
    case CONFIG_FILE_SCENES:
        // A recorded scene is matched by index and by name, so its file is offered only while that
        // very scene is being handled.
        if (!sceneName || index >= static_cast<uint32_t>(gOstrakScenePreprocessor.GetSceneCount()) ||
            std::strcmp(gOstrakScenePreprocessor.GetSceneName(static_cast<int>(index)).GetTextSafe(), sceneName) != 0)
            return nullptr;
        // The name consists of bin alone; the scene's own name is not part of it.
        std::snprintf(sceneFileName, sizeof(sceneFileName), "%s", "bin");
        return sceneFileName;
    case CONFIG_FILE_SOUND_TABLE:
        std::snprintf(soundTableName, sizeof(soundTableName), "%s.bin", SOUND_TABLE_NAME);
        return soundTableName;
    default:
        return nullptr;
    }
}

int OstrakGameDelegate::LoadConfigFile(uint32_t kind, uint32_t index, FileReader* reader, const char* sceneName)
{
    // A reader that is missing or not open counts as nothing loaded.
    if (!reader || !reader->IsOpen())
        return 0;
    switch (kind)
    {
    case CONFIG_FILE_CONFIGS:
    {
        if (index == 0)
            return gOstrakDialogueSystem.LoadFromReader(*reader) ? 1 : 0;
        // Uses the same shift by one as the file names, so a file written for an index is read
        // back into the configuration it came from.
        OstrakConfigBase* config = index <= CONFIG_COUNT ? gConfigTable[index - 1] : nullptr;
        return config && config->SolidDeserializeFromFileReader(*reader, 0) ? 1 : 0;
    }
    case CONFIG_FILE_SCENES:
    {
        if (!sceneName || index >= static_cast<uint32_t>(gOstrakScenePreprocessor.GetSceneCount()))
            return 0;
        const int difference =
            std::strcmp(gOstrakScenePreprocessor.GetSceneName(static_cast<int>(index)).GetTextSafe(), sceneName);
        if (difference != 0)
            return difference;
        return gOstrakScenePreprocessor.ReadSceneConfig(static_cast<int>(index), *reader) ? 1 : 0;
    }
    case CONFIG_FILE_SOUND_TABLE:
        return gSoundEntriesContainer.LoadFromReader(*reader) ? 1 : 0;
    default:
        return 0;
    }
}

DynArray<EditableConfig>* OstrakGameDelegate::GetEditableConfigs(DynArray<EditableConfig>& list)
{
    // A configuration without a display name is left out, so the position in this list is not the
    // table index.
    for (OstrakConfigBase* config : gConfigTable)
        if (config && config->GetDisplayName())
            list.Add(EditableConfig{config, config->GetDisplayName()});
    list.Add(EditableConfig{&gSoundEntriesContainer, "Ostrak Sound Table Config"});
    // Loading after filling the list works because the entries hold pointers to the
    // configurations, not copies.
    LoadConfigs();
    return &list;
}

// ---------------------------------------------------------------------------
// Game-wide operations

bool OstrakGameDelegate::IsScavenge()
{
    // True only while an in-game state has a flow and that flow is at a location; the tests run in
    // this order so that no null pointer is followed.
    return CurrentState && CurrentState->IsInGame() && CurrentState->GetFlow() &&
           CurrentState->GetFlow()->IsAtLocation();
}

OstrakPanelScreen* OstrakGameDelegate::GetGameOverlayScreen() const
{
    return CurrentState ? CurrentState->GetOverlayScreen() : nullptr;
}

OstrakHudScreen* OstrakGameDelegate::GetGameHud() const
{
    // This test is what allows the cast below, so callers get null outside the game and have to
    // check for it.
    if (!CurrentState || !CurrentState->IsInGame())
        return nullptr;
    return static_cast<OstrakGameStateGame*>(CurrentState)->GetHudScreen();
}

// The panel is handed the pointer itself, so params should live as long as the panel; the shelter
// day keeps its own in members for this. Null comes back if there is no overlay screen or the
// panel did not open.
OstrakUIPanel* OstrakGameDelegate::OpenUIPanel(const NameString& name, OstrakUIPanelParams* params, bool hidePrevious)
{
    OstrakPanelScreen* screen = GetGameOverlayScreen();
    return screen && screen->OpenPanelEx(name.GetText(), params, hidePrevious) ? screen->GetActiveUIPanel() : nullptr;
}

void OstrakGameDelegate::PopUIPanel()
{
    OstrakPanelScreen* screen = GetGameOverlayScreen();
    BR_ASSERT(screen && "GetGameOverlayScreen()");
    if (screen)
        screen->GoBack();
}

namespace
{
// The confirmation box's answer: YES (1) lets the back button deactivate the
// application.
void OnConfirmationBoxClosed(SafePointerRoot* target, const UIEvent& event)
{
    (void)target;
    Game::EnableAppDeactivationOnBackPressed(event.UserValue == 1);
}
}  // namespace

void OstrakGameDelegate::ShowConfirmationBox(const char* textKey)
{
    OstrakPanelScreen* screen = GetGameOverlayScreen();
    if (!screen || !CurrentState)
        return;
    // Kept apart from MessageBoxParams, so a message box opened while this question is up does not
    // overwrite it. The fresh value wipes what the last question left.
    ConfirmationBoxParams = OstrakMessageBoxParams();
    ConfirmationBoxParams.Kind = OstrakMessageBoxParams::KIND_YES_NO;
    ConfirmationBoxParams.Message = NameString(textKey);
    ConfirmationBoxParams.Callback = &OnConfirmationBoxClosed;
    ConfirmationBoxParams.CallbackTarget = SafePointer<SafePointerRoot>(CurrentState);
    screen->OpenPanelEx("MessageBox", &ConfirmationBoxParams, false);
}

void OstrakGameDelegate::ShowSimpleMessageBox(const NameString& message, const NameString& buttonText, bool blur)
{
    OstrakPanelScreen* screen = GetGameOverlayScreen();
    if (!screen)
        return;
    // Shared with the info boxes below, so a new box of any of these kinds replaces the contents
    // of the one before.
    MessageBoxParams = OstrakMessageBoxParams();
    MessageBoxParams.Message = message;
    MessageBoxParams.ButtonText = buttonText;
    // The parameter is the opposite of the argument: blur true means NoBlur false.
    MessageBoxParams.NoBlur = !blur;
    screen->OpenPanel("MessageBox", &MessageBoxParams);
}

void OstrakGameDelegate::ShowInfoBox(const char* messageKey)
{
    OstrakPanelScreen* screen = GetGameOverlayScreen();
    if (!screen)
        return;
    MessageBoxParams = OstrakMessageBoxParams();
    MessageBoxParams.Message = NameString(messageKey);
    MessageBoxParams.ButtonText = NameString("UI/Buttons/Continue");
    screen->OpenPanel("InfoBox", &MessageBoxParams);
}

void OstrakGameDelegate::ShowStoryItemInfoBox(OstrakItemEntity* item)
{
    OstrakPanelScreen* screen = GetGameOverlayScreen();
    if (!screen || !item)
        return;
    MessageBoxParams = OstrakMessageBoxParams();
    // Text and picture both come from the item, so the box needs no lookup by the item's name.
    MessageBoxParams.Message = item->GetStoryString();
    MessageBoxParams.Picture = item->GetStoryImage();
    MessageBoxParams.ButtonText = NameString("UI/Buttons/Continue");
    screen->OpenPanel("InfoBox", &MessageBoxParams);
}

void OstrakGameDelegate::OnNPCSpeechWindowAction(Entity* requester, Entity* visitor)
{
    NPCSpeechWindowParams = OstrakNPCSpeechWindowParams();
    NPCSpeechWindowParams.Visitor = SafePointer<Entity>(visitor);
    NPCSpeechWindowParams.Requester = SafePointer<Entity>(requester);
    // The visitor fills in the rest of the parameters by event, and this has to be done before the
    // panel opens and reads them. A visitor of another type leaves just the two pointers set.
    if (OstrakGameEntity* host = AsGameEntity(visitor))
        host->GetHost().SendEvent(OSTRAK_EVENT_GETNPC_SPEECHWINDOW_INFO, &NPCSpeechWindowParams, true);
    if (OstrakPanelScreen* screen = GetGameOverlayScreen())
        screen->OpenPanelEx("NPCSpeechWindow", &NPCSpeechWindowParams, false);
}

bool OstrakGameDelegate::UsesDwellerInventories()
{
    OstrakGameFlow* flow = CurrentState && CurrentState->IsInGame() ? CurrentState->GetFlow() : nullptr;
    return flow && flow->UsesDwellerInventories();
}

void OstrakGameDelegate::OnExitLocation()
{
    OstrakGameFlow* flow = CurrentState && CurrentState->IsInGame() ? CurrentState->GetFlow() : nullptr;
    if (!flow)
        return;
    // The same request means two things: at a location the flow leaves it for the night, elsewhere
    // the day is ended.
    if (flow->IsAtLocation())
        flow->OnExitLocationAtNight();
    else
        flow->OnExitLocationByDay();
}

void OstrakGameDelegate::ForceDayEndFromScript()
{
    // Takes the day path without asking where the flow is, unlike OnExitLocation.
    if (OstrakGameFlow* flow = CurrentState ? CurrentState->GetFlow() : nullptr)
        flow->OnExitLocationByDay();
}

void OstrakGameDelegate::SkipDay()
{
    if (OstrakGameFlow* flow = CurrentState ? CurrentState->GetFlow() : nullptr)
        flow->SkipDay();
}

OstrakInputController* OstrakGameDelegate::GetActiveInputController() const
{
    if (!CurrentState || CurrentState->GetInputControllerCount() == 0)
        return nullptr;
    // The last controller in the list is the active one, so the order of the list carries meaning
    // and must be kept.
    return CurrentState->GetInputControllers().Last();
}

const DynArray<OstrakInputController*>& OstrakGameDelegate::GetInputControllers() const
{
    // A shared empty list, so that the returned reference stays valid when there is no state.
    static const DynArray<OstrakInputController*> none;
    return CurrentState ? CurrentState->GetInputControllers() : none;
}

void OstrakGameDelegate::VibrateGamepad(float left, float right, float duration)
{
    if (OstrakInputController* controller = GetActiveInputController())
        controller->AddVibration(left, right, duration);
}

NameString OstrakGameDelegate::GetActivePanelName() const
{
    OstrakPanelScreen* screen = GetGameOverlayScreen();
    // Without a screen the name is empty, which differs from any real panel name; the day clock
    // can therefore compare it with DayLog directly.
    return screen ? screen->GetActivePanelName() : NameString();
}

void OstrakGameDelegate::RefreshCharacterSelect()
{
    if (OstrakHudScreen* hud = GetGameHud())
        hud->RefreshCharacterSelect();
}

bool OstrakGameDelegate::IsInShelterDay()
{
    OstrakGameFlow* flow = CurrentState ? CurrentState->GetFlow() : nullptr;
    return flow && flow->GetCurrentIndex() == OstrakGameFlow::STATE_SHELTER_DAY;
}

void OstrakGameDelegate::TogglePause()
{
    // The new value is worked out once and used for both HUD and game, so the two cannot disagree.
    // The HUD element is touched only with TraditionalPause.
    const bool paused = !gGame.IsGameplayPaused();
    if (gOstrakMainParams.TraditionalPause)
        if (OstrakHudScreen* hud = GetGameHud())
            hud->ShowPauseElement(paused);
    gGame.PauseGameplay(paused);
}

void OstrakGameDelegate::ExitToMainMenu()
{
    // The flow is stopped while its scene still exists; the scene switch requested below takes
    // that scene away.
    if (CurrentState && CurrentState->IsInGame() && CurrentState->GetFlow())
        CurrentState->GetFlow()->Stop();
    gOstrakShelterCameraController.Reset();
    gGame.SwitchScene(gOstrakMainParams.MenuSceneName.GetText(), 0, 255, nullptr);
}

void OstrakGameDelegate::EndGame(int kind)
{
    switch (kind)
    {
    case ENDGAME_DEFEAT:
        if (OstrakHudScreen* hud = GetGameHud())
            hud->FadeIn(1.0f);
        if (CurrentState && CurrentState->GetFlow())
            CurrentState->GetFlow()->SwitchTo(OstrakGameFlow::STATE_ENDING_DEFEAT);
        break;
    case ENDGAME_WAR_OVER:
        EndWar();
        break;
    case ENDGAME_ESCAPE:
        // Set before EndWar, which reads the flag to choose the achievement.
        gOstrakGlobalState.Escaped = true;
        EndWar();
        break;
    case ENDGAME_ALTERNATE_VICTORY:
        gOstrakGlobalState.KV1_AlternateVictory = true;
        EndWar();
        break;
    default:
        break;
    }
}

// Serves the endings that are called for through EndGame. A war that runs its full length is
// closed by the shelter day itself, so a change to the rules for surviving dwellers has to be made
// in both places.
void OstrakGameDelegate::EndWar()
{
    gOstrakMusicDirector.StopTracks();
    // Escaped is tested first, so if both flags are set the escape decides.
    if (gOstrakGlobalState.Escaped)
        UnlockAchievement("ESCAPE");
    else if (gOstrakGlobalState.KV1_AlternateVictory)
        UnlockAchievement("NARREL_THE_TRUTH");
    else
        UnlockAchievement("SURVIVED_THE_WAR");

    bool allInitialDwellers = true;
    if (QVOstrakGamerProfile* profile = GetLoggedInProfile())
        for (const NameString& name : profile->GetAchievementData().InitDwellersNames)
            if (!gOstrakScene || !gOstrakScene->FindDwellerByPersonalName(name))
            {
                allInitialDwellers = false;
                break;
            }
    if (allInitialDwellers)
        UnlockAchievement("SURVIVE_WAR_ALL_INIT_DWELLERS");

    if (CurrentState && CurrentState->GetFlow())
        CurrentState->GetFlow()->SwitchTo(OstrakGameFlow::STATE_ENDING_VICTORY);
}

void OstrakGameDelegate::OnGameFinished()
{
    // Set before anything is saved, so the saved game of a victory already counts as finished.
    gOstrakGlobalState.Finished = true;
    QVOstrakGamerProfile* profile = GetLoggedInProfile();
    if (profile)
        profile->UpdateGameLogEnding(gOstrakGlobalState.Victory);
    if (gOstrakGlobalState.Victory)
    {
        gOstrakVisitsSystem.NotifyGameFinished();
        if (gOstrakScene)
            gOstrakScene->NotifyWarEnded();
        if (profile)
            profile->SaveCurrentGame();
    }
    else if (profile)
    {
        // A lost game cannot be continued: its save is deleted, and then the profile is written. A
        // won game goes the other way and is saved.
        profile->DeleteSavedGame();
        profile->Save(gOstrakGlobalState.GameSetup.ActiveTimelineName == NameString("KV_Story1"));
    }
}

namespace
{
bool IsGamepadInputMode() { return gConfigHelper.GetInputMode() == INPUTMODE_GAMEPAD; }
}  // namespace

void OstrakGameDelegate::EnterCutsceneMode(const char* entityName)
{
    Entity* entity = entityName ? gEntityManager.FindEntityByName(entityName) : nullptr;
    BR_ASSERT(entity);
    // Passes a pointer to the entity's own position, used only during the call. Null means that
    // the camera keeps its place.
    EnterCutsceneModeFocusing(entity ? &entity->GetGlobalPosition() : nullptr);
}

void OstrakGameDelegate::EnterCutsceneModeFocusing(const Vector* point)
{
    if (IsGamepadInputMode())
        GamepadInputBlocked = true;
    // Read before the zoom is changed. ExitCutsceneMode sets it back, so the two have to be called
    // in pairs; entering twice would store the cutscene's own zoom.
    SavedCameraZoom = gOstrakShelterCameraController.GetZoom();
    gOstrakShelterCameraController.SetZoom(true, 1.1f);
    OstrakGameFlow* flow = CurrentState ? CurrentState->GetFlow() : nullptr;
    if (flow)
        flow->SetCutsceneMode(true);
    // This is the flag that makes the shelter's day clock add nothing, so no day time passes
    // during the cutscene.
    gOstrakGlobalState.CutsceneMode = true;
    if (point)
        gOstrakShelterCameraController.FocusOnPoint(*point, 2.0f);
    // Locked after zoom and focus have been set; ExitCutsceneMode unlocks first and then restores
    // the zoom, in the reverse order.
    gOstrakShelterCameraController.Lock(true);
    CutsceneMode = true;
    if (OstrakHudScreen* hud = GetGameHud())
        hud->HideHudLayout(0.0f);
}

void OstrakGameDelegate::ExitCutsceneMode()
{
    if (IsGamepadInputMode())
        GamepadInputBlocked = false;
    gOstrakShelterCameraController.Lock(false);
    OstrakGameFlow* flow = CurrentState ? CurrentState->GetFlow() : nullptr;
    if (flow)
        flow->SetCutsceneMode(false);
    gOstrakGlobalState.CutsceneMode = false;
    gOstrakShelterCameraController.SetZoom(true, SavedCameraZoom);
    CutsceneMode = false;
    if (OstrakHudScreen* hud = GetGameHud())
        hud->ShowHudLayout(0.0f);
}

void OstrakGameDelegate::OnPeepAction(Entity* dweller, Entity* entity)
{
    gOstrakSpeakableCommentsConfig.OnPeepAction(AsGameEntity(dweller), entity);
}

void OstrakGameDelegate::OnActionItemUse(Entity* dweller, Entity* item)
{
    gOstrakSpeakableCommentsConfig.OnItemUse(AsGameEntity(dweller), item);
}

void OstrakGameDelegate::OnStoryItemUse(Entity* dweller, Entity* item)
{
    gOstrakSpeakableCommentsConfig.OnStoryItemUse(AsGameEntity(dweller), item);
    // Without an item the name is empty; the tests for item below then keep any rule from
    // matching.
    const NameString itemName = item ? item->GetName() : NameString();
    OstrakGameSetup& setup = gOstrakGlobalState.GameSetup;
    // By reference, since IsUsed is stored in the game setup: a rule fires once, and later uses of
    // the same item pass it by.
    for (OstrakUnlockLocationOnStoryItemUseDef& rule : setup.UnlockLocationsOnStoryItemUse)
    {
        if (rule.IsUsed || !rule.StoryItemName.GetText() || !rule.LocationName.GetText())
            continue;
        if (!item || !(rule.StoryItemName == itemName))
            continue;
        rule.IsUsed = true;
        gOstrakGlobalState.UnlockLocation(rule.LocationName, 0);
    }
    for (OstrakEventOnStoryItemUseDef& rule : setup.EventsOnStoryItemUse)
    {
        if (rule.IsUsed || !rule.StoryItemName.GetText() || !rule.EventName.GetText())
            continue;
        // Tested before the item is compared, so a rule without a group is reported at the use of
        // any story item, and it stays unused.
        if (!rule.EventGroupName.GetText())
        {
            GameConsole::PrintError(0, "[ERROR] NULL GROUP FOR EVENT %s", rule.EventName.GetText());
            continue;
        }
        if (!item || !(rule.StoryItemName == itemName))
            continue;
        rule.IsUsed = true;
        gOstrakDiary.LogQuestEvent(rule.EventGroupName, rule.EventName, true, 0);
    }
}

void OstrakGameDelegate::RegisterStoryItemFound(const char* location)
{
    gOstrakAchievementTracker.AddStoryItemLocation(NameString(location));
    // Compared with ==, so the unlock is asked for at a count of exactly 5; a count that jumped
    // past it would not trigger it.
    if (gOstrakAchievementTracker.GetStoryItemLocationCount() == 5)
        UnlockAchievement("STORYITEM_FROM_5_LOCATIONS");
}

void OstrakGameDelegate::RegisterRadioUsage()
{
    gOstrakAchievementTracker.IncrementRadioUsage();
    if (gOstrakAchievementTracker.GetRadioUsageCount() == 3)
        UnlockAchievement("USE_RADIO_3_TIMES");
}

void OstrakGameDelegate::UnlockAchievement(const char* id) { gOstrakAchievementTracker.UnlockAchievement(id); }

void OstrakGameDelegate::SetAIBlackboardValue(const char* name, const char* value)
{
    if (!gOstrakScene || !name)
        return;
    // Changes a variable that exists already; an unknown name is ignored and no variable is
    // created for it.
    NameString* variable = gOstrakScene->GetGlobalBlackboard().GetObject<NameString>(NameString(name));
    if (variable)
        *variable = NameString(value);
}

const char* OstrakGameDelegate::GetAIBlackboardValue(const char* name)
{
    // No scene, no name and an unknown variable all give the empty string, so a script cannot tell
    // them apart from an empty value.
    if (!gOstrakScene || !name)
        return "";
    const NameString* variable = gOstrakScene->GetGlobalBlackboard().GetObject<NameString>(NameString(name));
    return variable ? variable->GetTextSafe() : "";
}

const char* OstrakGameDelegate::GetTimelineName() const
{
    return gOstrakGlobalState.GameSetup.ActiveTimelineName.GetTextSafe();
}

int OstrakGameDelegate::GetKV1BriselCure() const { return gOstrakGlobalState.KV1_BriselCure; }
void OstrakGameDelegate::SetKV1BriselCure(int value) { gOstrakGlobalState.KV1_BriselCure = value; }
int OstrakGameDelegate::GetKV1BriselFeed() const { return gOstrakGlobalState.KV1_BriselFeed; }
void OstrakGameDelegate::SetKV1BriselFeed(int value) { gOstrakGlobalState.KV1_BriselFeed = value; }

bool OstrakGameDelegate::IsEntityInTrigger(const char* entityName, const char* triggerName)
{
    // The order of the arguments changes here: the entity comes first for scripts, the trigger
    // first in the global state.
    return OstrakGlobalState::IsEntityInTrigger(triggerName, entityName);
}

void ApplyMeshShaderPreset(MeshEntity* mesh, const char* name)
{
    // A null mesh is ignored, so the result of a failed lookup can be passed in directly.
    if (!mesh)
        return;
    mesh->SetShaderPreset(NameString(name), 0);
    mesh->SetShaderPresetFromString(name, 0);
}
