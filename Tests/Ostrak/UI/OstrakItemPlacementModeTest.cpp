// The item-placement input modes on a fixture shelter: a level of five
// construction bays 3 wide (centres x 1.5 to 13.5) and two bays above (x 1.5
// and 4.5), all reachable over one walking room with stairs at x 15. Checks
// the span search, the pause and hide while placing, the gamepad spots, the
// crafted item's OK and Cancel, and the move of a relocatable item.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakItemPlacementMode.h"
#include "Ostrak/UI/OstrakTouchInputController.h"
#include "Ostrak/UI/OstrakUIPanel.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"
#include "iPhone/GamepadDevice.h"

namespace
{
// Holds the recorded console lines as "channel:text". SetUp clears it, and the error test clears
// it again just before the call it watches, so a count of one means one error from that call.
std::vector<std::string> gErrors;
// Installed as the console callback from SetUp to TearDown. Lines below severity 2 are dropped, so
// ordinary log output cannot upset the count of errors. The channel is written as a number in
// front, which lets a test check the channel and the start of the text in one comparison.
void RecordLine(uint8_t severity, uint8_t channel, const char* text)
{
    if (severity >= 2)
        gErrors.push_back(std::to_string(channel) + ":" + text);
}

// A crafting station: notes the craft requests and the cancellations.
class StationProbe : public OstrakComponent
{
public:
    StationProbe()
    {
        // HandleEvent takes whatever is not the cancel event for a craft request and casts its
        // data accordingly. An event added to this list therefore needs its own branch there.
        EventList.Add(OSTRAK_EVENT_CRAFT);
        EventList.Add(OSTRAK_EVENT_CANCELCRAFTING);
    }
    const char* GetClassName() const override { return "StationProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_CANCELCRAFTING)
        {
            ++Cancels;
            return;
        }
        const OstrakCraftRequest* request = static_cast<const OstrakCraftRequest*>(data);
        // The request is copied, so tests can read it after the sender's own object is gone.
        Requests.push_back(*request);
    }
    std::vector<OstrakCraftRequest> Requests;
    int Cancels = 0;
};

// Screen points are the shelter plane's x 0..16 and z 0..9 (y up); the
// camera stays.
class PlaneView : public OstrakInputView
{
public:
    void MoveBy(const Vector&) override {}
    void ZoomBy(float) override {}
    // Maps a point without turning y over: (0.5, 0.5) gives x 8, z 4.5. Touch input has y down, so
    // the code under test has to flip y before it asks this view.
    Vector UnprojectToShelter(const Vector& p) const override { return Vector(p.x * 16.0f, 0.0f, p.y * 9.0f, 1.0f); }
};

// Every hit test hits (the tests aim at the ghost); the last screen point
// asked about is kept.
Vector gLastHitPoint;
// Replaces the ray test against an entity's box, so a touch is accepted without a real camera or
// ray. The recorded point is how a test proves that the finger's position arrived here unaltered.
bool AlwaysHits(const Vector& screenPoint, Entity*)
{
    gLastHitPoint = screenPoint;
    return true;
}

// What the creation hook can build. Both maps are keyed by the full template name; a name absent
// from Widths gets a box 0.5 wide. A test that wants another width has to change Widths before it
// enters the mode, because the box is set when the entity is made.
struct Factory
{
    std::map<std::string, EntityTemplate*> Templates;
    std::map<std::string, float> Widths;
};
// The hook is a plain function pointer and cannot carry the fixture, so it reaches the maps
// through this. It is dereferenced unchecked, so it has to be set as long as MakeFromFixture is
// installed.
Factory* gFactory = nullptr;

// Gives the part after the last slash: "Items/Bench" becomes "Bench". Without a slash, rfind
// returns npos and adding 1 wraps to 0, so the whole string comes back.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Templates made in the test have no directory: an entity reports only the
// last part of its template's name.
Entity* MakeFromFixture(const char* name, const Matrix& transform)
{
    // Compares last parts on both sides, so "Bench" and "Items/Bench" find the same template. Two
    // templates with equal last parts would be confused, the first in map order winning, so keep
    // the last parts in the fixture distinct.
    auto it = gFactory->Templates.begin();
    while (it != gFactory->Templates.end() && BaseName(it->first) != BaseName(name ? name : ""))
        ++it;
    // An unknown or null name yields no entity rather than a failure here.
    if (it == gFactory->Templates.end())
        return nullptr;
    // Widths is keyed by full names, so a caller's short name is exchanged for the map's key
    // before the lookup. The pointer stays good because the key lives in the map.
    name = it->first.c_str();
    Entity* entity = gEntityManager.CreateEntity(it->second, nullptr, transform, 0);
    // Half the width goes to each side: 2.5 gives x from -1.25 to 1.25. Counting first keeps the
    // lookup from inserting a zero width for an unlisted name.
    const float half = gFactory->Widths.count(name) ? gFactory->Widths[name] * 0.5f : 0.25f;
    entity->SetLocalBoundingBox(BoundingBox4(Vector(-half, -0.5f, 0.0f, 1), Vector(half, 0.5f, 1.0f, 1)));
    return entity;
}

// These two give fixed answers in place of the default hooks, which TearDown puts back.
bool TestBinaryDataMode() { return true; }
bool TestSceneHasHome() { return true; }

// Builds the shelter, the recipes and a game state with a single touch controller for each test.
// Much of what it changes is global, so what SetUp saves or replaces needs its counterpart in
// TearDown.
class OstrakItemPlacementModeTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base set-up returns from that function only; the wrapper
        // stops this one too, before it builds on a half-made base.
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        // The placement modes pause these clocks. Keeping whole copies lets TearDown undo a pause
        // even when a test stops halfway through a placement.
        SavedGameplay = gGame.GameplayTimer;
        SavedSmooth = gGame.SmoothGameplayTimer;
        SavedConfig = GetCoreConfig();
        Config.InputMode = INPUTMODE_TOUCH;
        // The global config now points at a member of the fixture, so a test switches to the
        // gamepad by just assigning Config.InputMode. The old pointer has to be put back before
        // the fixture dies.
        SetCoreConfig(&Config);
        SavedEntries = gOstrakItemConfig.Entries;
        SavedHelper = gOstrakMainParams.GamepadPlacementHelperName;
        gOstrakMainParams.GamepadPlacementHelperName = NameString("Helpers/Spot");
        gErrors.clear();
        GameConsole::SetCallback(&RecordLine);

        // One walking room over both levels: floors at z 0 and 4.4, stairs at x 15.
        WalkTemplate.SetName("Rooms/Walk");
        // Link ends are fractions of the room's box, which is 15 wide and 8 high: x 1.0 is 15 and
        // z 0.55 is 0.55 * 8 = 4.4. Changing the box below moves the floors and the stairs with
        // it.
        WalkTemplate.RoomWalkLinks.Add(ShelterTest::Link(0.0f, 0.0f, 1.0f, 0.0f, OSTRAK_LINK_SIMPLE));
        WalkTemplate.RoomWalkLinks.Add(ShelterTest::Link(0.0f, 0.55f, 1.0f, 0.55f, OSTRAK_LINK_SIMPLE));
        WalkTemplate.RoomWalkLinks.Add(ShelterTest::Link(1.0f, 0.0f, 1.0f, 0.55f, OSTRAK_LINK_SIMPLE));
        Entity* walk = gEntityManager.CreateEntity(&WalkTemplate, nullptr, Matrix::ONE, 0);
        walk->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(15, 1, 8, 1)));
        BayTemplate.SetName("Rooms/Bay");
        BayTemplate.EnableConstruction = true;
        // The order fixes the indices the tests use: Bays[0] to Bays[4] are the lower level from
        // left to right, Bays[5] and Bays[6] the upper one.
        for (float x : {1.5f, 4.5f, 7.5f, 10.5f, 13.5f})
            Bays.push_back(MakeBay(x, 0.0f));
        for (float x : {1.5f, 4.5f})
            Bays.push_back(MakeBay(x, 4.5f));

        ItemTemplate.SetName("Items/Probe");
        Dweller = MakeItem(Vector(1.0f, 0.0f, 0.0f, 1.0f));
        Station = MakeItem(Vector(13.0f, 0.0f, 0.0f, 1.0f));
        // The station's host receives the probe, and the fixture keeps just a plain pointer for
        // reading the counts; it does not delete it.
        Probe = new StationProbe();
        Station->GetHost().AddComponent(Probe);

        // Output from building the scene is captured and dropped. GoogleTest allows one stderr
        // capture at a time, so this one has to end before the next begins further down.
        testing::internal::CaptureStderr();
        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        scene->AddDweller(Dweller);
        scene->InitLevel();
        DynArray<OstrakOccluder>& occluders = scene->GetStaticOccluders();
        // Slabs 0.2 thick below, between and above the two levels, reaching one unit beyond the
        // bays on the left and to x 16 on the right.
        for (float z : {0.0f, 4.0f, 8.0f})
            occluders.Add(Rect(-1, z - 0.1f, 16, z + 0.1f));
        // Walls on the borders between the 3-wide bays. They stop 0.1 short of the slabs: a slab
        // ends at 0.1 and the wall starts at 0.2.
        for (float x : {3.0f, 6.0f, 9.0f, 12.0f})
        {
            occluders.Add(Rect(x - 0.1f, 0.2f, x + 0.1f, 3.8f));
            occluders.Add(Rect(x - 0.1f, 4.2f, x + 0.1f, 7.8f));
        }
        // Comes after the occluders are added, and the occupation is computed after that, once the
        // rooms exist.
        scene->BuildLevelsAndRooms();
        scene->UpdateRoomOccupation();
        testing::internal::GetCapturedStderr();
        // Sets the start position again after the level has been initialised, so the first ghost
        // near x 1 does not depend on where that left the dweller.
        Dweller->SetGlobalPosition(Vector(1.0f, 0.0f, 0.0f, 1.0f));

        // The recipes: a bench (a shelter item) and junk (no item entity).
        gOstrakItemConfig.Entries.Resize(2);
        gOstrakItemConfig.Entries[0].Name = NameString("Bench");
        gOstrakItemConfig.Entries[0].ShelterItemName = NameString("Items/Bench");
        gOstrakItemConfig.Entries[1].Name = NameString("Junk");
        gOstrakItemConfig.Entries[1].ShelterItemName = NameString("Props/Junk");
        BenchTemplate.SetName("Items/Bench");
        // Makes a finished bench count as the occupant of its bay. The chair template does not set
        // this, so the moving test sets it on the entity.
        BenchTemplate.CollidesWithConstruction = true;
        ChairTemplate.SetName("Items/Chair");
        ChairTemplate.EnableRelocation = true;
        SiteTemplate.SetName("Items/BenchSite");
        // A plain entity template, not an item one, so what it makes fails the check for an item
        // entity.
        JunkTemplate.SetName("Props/Junk");
        SpotTemplate.SetName("Helpers/Spot");
        Fixture.Templates = {{"Items/Bench", &BenchTemplate},
                             {"Items/Chair", &ChairTemplate},
                             {"Props/Junk", &JunkTemplate},
                             {"Items/BenchSite", &SiteTemplate},
                             {"Helpers/Spot", &SpotTemplate}};
        // At 2.5 an item fits into one 3-wide bay. The gamepad tests raise the bench to 5.0, which
        // needs two.
        Fixture.Widths = {{"Items/Bench", 2.5f}, {"Items/Chair", 2.5f}};
        // Set before the creation hook is installed, since the hook uses it unchecked.
        gFactory = &Fixture;
        OstrakItemPlacementMode::CreateByTemplate = &MakeFromFixture;
        OstrakItemPlacementMode::HitsEntity = &AlwaysHits;

        gSoundEntriesContainer.SetSoundEngine(&Sounds);
        SoundEntryParams notPlaced;
        notPlaced.AddSound("NotPlaced.wav");
        notPlaced.Attenuate = true;  // a 2D entry
        gSoundEntriesContainer.AddSoundEntry("UI_WorkshopItemNotPlaced", &notPlaced);

        // Both hooks are replaced before the game state is created and made current.
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        OstrakGameFlow::SceneHasHome = &TestSceneHasHome;
        Game = new OstrakGameStateGame("Game");
        gOstrakGameDelegate.AddGameState(Game);
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.MakeCurrentState(Game);
        testing::internal::GetCapturedStderr();
        // Drops the controllers the state brought with it and leaves one touch controller. With a
        // single controller, deactivating it is the end of the mode set, which the pause test
        // relies on.
        Game->DeleteInputControllers();
        Touch = new OstrakTouchInputController();
        Touch->SetView(&View);
        Game->AddInputController(Touch);
        Touch->Activate();
        // Modes 1 (crafted item) and 2 (moving) hold a view of their own besides the controller's.
        // Mode 0, the normal one, is not a placement mode and must not go through the cast in
        // Mode.
        for (int i = 1; i <= 2; ++i)
            Mode(i)->SetView(&View);
        // Forgets sounds started during the set-up, so that PlaysOf counts those of the test
        // alone.
        Sounds.Empty();
    }
    void TearDown() override
    {
        // The input object outlives the test, so a button or stick still held here would reach the
        // next one.
        ReleasePad();
        // The taps' events, which no game frame delivered, are not left to the next user of the input.
        gGame.Input->ClearEvents();
        // The selection may point at the dweller, so it is dropped while the entities still exist.
        gOstrakGameDelegate.GetFocusData()->Reset();
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.DestroyGameStates();
        Game = nullptr;
        testing::internal::GetCapturedStderr();
        gSoundEntriesContainer.RemoveAllSoundEntries();
        // The sound engine is a member of this fixture; the global container must not keep
        // pointing at it.
        gSoundEntriesContainer.SetSoundEngine(nullptr);
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
        OstrakItemPlacementMode::CreateByTemplate = &OstrakItemPlacementMode::DefaultCreateByTemplate;
        OstrakItemPlacementMode::HitsEntity = &OstrakScene::IsRayHittingEntityBox;
        // Cleared after the default creation hook is back, so MakeFromFixture cannot run with a
        // null factory.
        gFactory = nullptr;
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        gOstrakShelterCameraController.FocusOnEntity(nullptr);
        gGame.ScreenStack.Clear(false);
        gGame.GameplayTimer = SavedGameplay;
        gGame.SmoothGameplayTimer = SavedSmooth;
        gOstrakHudHidden = false;
        gOstrakItemConfig.Entries = SavedEntries;
        gOstrakMainParams.GamepadPlacementHelperName = SavedHelper;
        // Must happen before the fixture's Config is destroyed, as the global pointer refers to
        // it.
        SetCoreConfig(SavedConfig);
        GameConsole::SetCallback(nullptr);
        // The base goes last, after everything that was set up on top of it.
        UnitCellFixture::TearDown();
    }

    // The arguments are x, z of the lower left corner and then x, z of the upper right one.
    static OstrakOccluder Rect(float left, float bottom, float right, float top)
    {
        OstrakOccluder occluder;
        occluder.Left = left;
        occluder.Bottom = bottom;
        occluder.Right = right;
        occluder.Top = top;
        return occluder;
    }
    OstrakRoomEntity* MakeBay(float x, float z)
    {
        auto* bay = static_cast<OstrakRoomEntity*>(gEntityManager.CreateEntity(&BayTemplate, nullptr, Matrix::ONE, 0));
        // The origin is the middle of the floor, so a bay placed at x 4.5 covers 3 to 6 and
        // adjoins its neighbours without a gap.
        bay->SetLocalBoundingBox(BoundingBox4(Vector(-1.5f, -1, 0, 1), Vector(1.5f, 1, 3.4f, 1)));
        bay->SetGlobalPosition(Vector(x, 0.0f, z, 1.0f));
        return bay;
    }
    // Without a template the item is a plain one that can neither be relocated nor hold a bay by
    // itself. The box is 0.8 wide.
    OstrakItemEntity* MakeItem(const Vector& at, OstrakItemEntityTemplate* t = nullptr)
    {
        auto* item = static_cast<OstrakItemEntity*>(
            gEntityManager.CreateEntity(t ? t : &ItemTemplate, nullptr, Matrix::ONE, 0));
        item->SetLocalBoundingBox(BoundingBox4(Vector(-0.4f, -0.4f, 0.0f, 1), Vector(0.4f, 0.4f, 1.0f, 1)));
        item->SetGlobalPosition(at);
        return item;
    }
    // An item standing in a bay, occupying it.
    OstrakItemEntity* Occupy(float x)
    {
        OstrakItemEntity* item = MakeItem(Vector(x, 0.0f, 0.5f, 1.0f));
        // The flag makes the item count as an occupant, and the update below makes the bays notice
        // it. After destroying the item the caller has to update the occupation again, or the bay
        // may stay taken.
        item->SetCollidingWithConstruction(true);
        gOstrakScene->UpdateRoomOccupation();
        return item;
    }
    // The cast is unchecked and holds for indices 1 and 2.
    static OstrakItemPlacementMode* Mode(int index)
    {
        return static_cast<OstrakItemPlacementMode*>(gOstrakInputModes.Modes[index]);
    }
    // A null crafter is allowed and used on purpose: nothing is reachable then.
    static OstrakCraftRequest Request(Entity* station, Entity* crafter, uint32_t index)
    {
        OstrakCraftRequest request;
        request.Device = SafePointer<Entity>(station);
        request.Operator = crafter;
        request.ItemIndex = index;
        return request;
    }
    // Sets pad 0 and takes one reading. A button press is a change between readings, so pressing
    // the same button twice needs a call with it released in between.
    void Pad(float x, float y, uint32_t buttons)
    {
        GamepadState pad;
        pad.Connected = true;
        pad.StickX = x;
        pad.StickY = y;
        pad.Buttons = buttons;
        gGame.Input->GetGamepadDevice().SetPlatformState(0, pad);
        gGame.Input->GetGamepadDevice().Update();
    }
    void ReleasePad()
    {
        gGame.Input->GetGamepadDevice().SetPlatformState(0, GamepadState());
        // Two readings of the empty state, so that the reading before the current one is released
        // as well and no change is left over.
        gGame.Input->GetGamepadDevice().Update();
        gGame.Input->GetGamepadDevice().Update();
        gGame.Input->EndInputFrame();
        gGame.Input->BeginInputFrame();
    }
    // Reads the recorded plays until none are left, dropping those of other files too. A second
    // call therefore counts just what was played since the first.
    int PlaysOf(const std::string& file)
    {
        int plays = 0;
        SoundParamWrapper params;
        std::string name;
        while (Sounds.NextPlay(params, name))
            plays += name == file;
        return plays;
    }
    // One input pass of the touch controller at a screen point of the plane.
    void Touch3(uint32_t phase, float x, float z)
    {
        // Inverse of PlaneView with y turned over, because touch points have y down: x 7.2 gives
        // 0.45, and z 0.5 gives 1 - 0.0556 = 0.9444.
        const float sx = x / 16.0f, sy = 1.0f - z / 9.0f;
        if (phase == 0)
            gGame.Input->OnTapBegan(1, sx, sy);
        else if (phase == 1)
            gGame.Input->OnTapMoved(1, sx, sy);
        else
            gGame.Input->OnTapEnded(1, sx, sy);
        // Each call is processed at once as a whole input frame, so a press and the move after it
        // do not fall into the same pass.
        Touch->ProcessInput();
        gGame.Input->EndInputFrame();
    }

    // Members rather than locals of SetUp, because the entities made from them refer to them until
    // the tear-down.
    OstrakRoomEntityTemplate WalkTemplate, BayTemplate;
    OstrakItemEntityTemplate ItemTemplate, BenchTemplate, ChairTemplate, SiteTemplate;
    EntityTemplate JunkTemplate, SpotTemplate;
    MeshTemplate LookTemplate;
    // Unmounted after the tear-down released the HUD built from them.
    PanelTest::MountedTemplates Templates;
    std::vector<OstrakRoomEntity*> Bays;
    OstrakItemEntity* Dweller = nullptr;
    OstrakItemEntity* Station = nullptr;
    StationProbe* Probe = nullptr;
    Factory Fixture;
    PlaneView View;
    SoundTest::PlayProbe Sounds;
    OstrakGameStateGame* Game = nullptr;
    OstrakTouchInputController* Touch = nullptr;
    ::GameTimer SavedGameplay, SavedSmooth;
    EngineConfig Config;
    CoreConfig* SavedConfig = nullptr;
    DynArray<OstrakItemElementConfig> SavedEntries;
    NameString SavedHelper;
};
}  // namespace

TEST_F(OstrakItemPlacementModeTest, FindPlacementSnapsToTheNearestFreeSpanWideEnough)
{
    // Only this bay has an offset, which shows where the result's z comes from: the bay nearest
    // the point, even when the span's centre lies elsewhere. A span of bays 4.5 and 7.5 gives x
    // 6.0 but still z 0.25.
    Bays[1]->LocalConstructionOffset = Vector(0.0f, 0.0f, 0.25f, 0.0f);
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
    OstrakItemPlacementMode* mode = Mode(1);
    Entity* ghost = mode->GetGhost();
    ASSERT_NE(ghost, nullptr);
    // The distance counts x and z from the bay with its offset. For (4.9, 0.5) that is 0.4^2 +
    // 0.25^2 = 0.2225, which is within 3; for (4.5, 2.0) it is 1.75^2 = 3.0625, which is just
    // beyond.
    struct Case
    {
        const char* What;
        float Width;
        float MovedAt;     // the moved item's bay (x), 0 for none
        float OccupiedAt;  // another item's bay (x), 0 for none
        Vector P;
        bool Found;
        // When nothing is found, this equals P: the search hands the point back unchanged.
        Vector Out;
    } cases[] = {
        {"one bay", 2.5f, 0, 0, Vector(4.9f, 0, 0.5f, 1), true, Vector(4.5f, 0, 0.25f, 1)},
        {"beyond squared 3", 2.5f, 0, 0, Vector(4.5f, 0, 2.0f, 1), false, Vector(4.5f, 0, 2.0f, 1)},
        {"three bays: left, then right", 8.0f, 0, 0, Vector(5.0f, 0, 0, 1), true, Vector(4.5f, 0, 0.25f, 1)},
        {"moved item's bay is free", 5.0f, 4.5f, 0, Vector(4.5f, 0, 0, 1), true, Vector(3.0f, 0, 0.25f, 1)},
        {"left taken: the right", 5.0f, 4.5f, 1.5f, Vector(4.5f, 0, 0, 1), true, Vector(6.0f, 0, 0.25f, 1)},
        {"occupied bay", 2.5f, 0, 4.5f, Vector(4.6f, 0, 0, 1), false, Vector(4.6f, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        // The search takes the width from the ghost's box, so resizing it stands for another item.
        // At 8.0 it needs three bays (9 wide), at 5.0 two.
        ghost->SetLocalBoundingBox(
            BoundingBox4(Vector(-c.Width / 2, -0.5f, 0, 1), Vector(c.Width / 2, 0.5f, 1, 1)));
        std::vector<Entity*> made;
        if (c.MovedAt != 0.0f)
            made.push_back(Occupy(c.MovedAt));
        if (c.OccupiedAt != 0.0f)
            made.push_back(Occupy(c.OccupiedAt));
        // The moved item is created first, so it is the front element here. Its own bay then
        // counts as free, while that of the other item stays taken.
        mode->SetMovedItem(c.MovedAt != 0.0f ? made[0] : nullptr);
        Vector out;
        EXPECT_EQ(mode->FindPlacement(c.P, out), c.Found) << c.What;
        EXPECT_NEAR(out.x, c.Out.x, 1e-4f) << c.What;
        EXPECT_NEAR(out.y, c.Out.y, 1e-4f) << c.What;
        EXPECT_NEAR(out.z, c.Out.z, 1e-4f) << c.What;
        for (Entity* e : made)
            gEntityManager.DestroyEntity(e);
        mode->SetMovedItem(nullptr);
        // The bays of the destroyed items have to be free again before the next case.
        gOstrakScene->UpdateRoomOccupation();
    }
    // Bays 1.5 and 4.5 at the same distance: the later one the gathering
    // lists wins.
    ghost->SetLocalBoundingBox(BoundingBox4(Vector(-1.25f, -0.5f, 0, 1), Vector(1.25f, 0.5f, 1, 1)));
    const Vector tie(3.0f, 0.0f, 0.125f, 1.0f);  // 2.25 + 0.125^2 from both
    // Repeats the search's gathering with the same extents to learn the order, instead of assuming
    // one. Each match overwrites the one before, so the last listed bay remains.
    Entity* later = nullptr;
    {
        // The results are read through static functions, hence shared by all gatherers. The block
        // ends this one before FindPlacement runs its own.
        NearEntitiesGatherer gatherer;
        Vector extents;
        ghost->GetLocalBoundingBox().GetSize(extents);
        gatherer.InitWithEntitiesWhoseBoxIsWithinExtents(OSTRAK_GROUP_ITEM, tie, extents);
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
            if (NearEntitiesGatherer::GetEntity(i) == Bays[0] || NearEntitiesGatherer::GetEntity(i) == Bays[1])
                later = NearEntitiesGatherer::GetEntity(i);
    }
    ASSERT_NE(later, nullptr);
    Vector out;
    ASSERT_TRUE(mode->FindPlacement(tie, out));
    EXPECT_EQ(out.x, later->GetGlobalPosition().x);
    // Confirms the winner by its offset as well, since bay 4.5 alone has one.
    EXPECT_EQ(out.z, later == Bays[1] ? 0.25f : 0.0f);

    // Without a crafting character nothing is reachable.
    Touch->ResetInputMode();
    Touch->EnterCraftedItemPlacement(Request(Station, nullptr, 0));
    // The same free bay was accepted above with a crafter, so the missing crafter is the sole
    // reason for the refusal.
    EXPECT_FALSE(Mode(1)->FindPlacement(Vector(4.5f, 0, 0, 1), out));
}

TEST_F(OstrakItemPlacementModeTest, PlacingPausesTheClocksAndHidesUntilLeft)
{
    OstrakHudScreen* hud = Game->GetHudScreen();
    ASSERT_NE(hud, nullptr);
    // The counts are compared with these starting values, so a clock that is already paused does
    // not disturb the test.
    const int gameplayPauses = gGame.GameplayTimer.GetPauseCount();
    const int smoothPauses = gGame.SmoothGameplayTimer.GetPauseCount();
    // Leaving by a pending switch, by a re-activation and by the end of the
    // mode set (the last controller deactivated) all undo the placement.
    for (int way = 0; way < 3; ++way)
    {
        Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
        ASSERT_EQ(Touch->GetCurrentModeIndex(), 1) << way;
        EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), gameplayPauses + 1);
        EXPECT_EQ(gGame.SmoothGameplayTimer.GetPauseCount(), smoothPauses + 1);
        EXPECT_TRUE(Dweller->IsHidden());
        EXPECT_FALSE(hud->IsHudLayoutShown());
        Entity* ghost = Mode(1)->GetGhost();
        ASSERT_NE(ghost, nullptr);
        // Set by hand so that leaving has something to undo; the flag must be false again
        // whichever way the mode ends.
        gOstrakHudHidden = true;
        if (way == 0)
        {
            // This only notes the switch. The mode stays current, and the clocks paused, until
            // Update carries it out.
            Touch->RequestInputMode(0);
            EXPECT_EQ(Touch->GetCurrentModeIndex(), 1);  // at the next step
            Touch->Update();
        }
        else if (way == 1)
            Touch->Activate();
        else
            Touch->Deactivate();
        EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), gameplayPauses) << way;
        EXPECT_EQ(gGame.SmoothGameplayTimer.GetPauseCount(), smoothPauses) << way;
        EXPECT_FALSE(Dweller->IsHidden()) << way;
        EXPECT_TRUE(hud->IsHudLayoutShown()) << way;
        EXPECT_FALSE(gOstrakHudHidden) << way;
        // After the third way the mode set has ended, so Mode(1) is not asked; the controller is
        // activated again for what follows.
        if (way < 2)
        {
            EXPECT_EQ(Mode(1)->GetGhost(), nullptr) << way;
            EXPECT_EQ(Mode(1)->GetRecipeIndex(), -1);
        }
        else
            Touch->Activate();
    }
    // A second request while placing ends the first placement: one pause,
    // one ghost.
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
    // A safe pointer turns null when its entity is destroyed, which is how the test sees that the
    // first ghost went. A plain pointer would show nothing.
    SafePointer<Entity> firstGhost(Mode(1)->GetGhost());
    ASSERT_NE(firstGhost.Get(), nullptr);
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
    EXPECT_EQ(firstGhost.Get(), nullptr);
    EXPECT_NE(Mode(1)->GetGhost(), nullptr);
    // One more than the start, not two: the first placement's pause was taken back before the
    // second one's was added.
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), gameplayPauses + 1);
    Touch->ResetInputMode();
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), gameplayPauses);

    // A recipe index outside the recipes: no ghost, OK does nothing.
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 7));
    EXPECT_EQ(Mode(1)->GetGhost(), nullptr);
    Mode(1)->Confirm();
    EXPECT_TRUE(Probe->Requests.empty());
    Touch->ResetInputMode();
}

TEST_F(OstrakItemPlacementModeTest, OkCraftsAtTheGhostAndCancelStopsTheStation)
{
    gOstrakGameDelegate.GetFocusData()->SetSelected(Dweller);
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
    auto* mode = static_cast<OstrakCraftedItemPlacementMode*>(Mode(1));
    Entity* ghost = mode->GetGhost();
    ASSERT_NE(ghost, nullptr);
    // Near the crafter (x 1) the bay at 1.5 is the spot.
    EXPECT_NEAR(ghost->GetGlobalPosition().x, 1.5f, 1e-4f);

    // A drag moves the ghost unsnapped; the release snaps it. The ghost is
    // hit-tested at the point the finger is on.
    Touch3(0, 1.5f, 0.5f);
    EXPECT_NE(mode->GetDraggingTapId(), 0u);
    const Vector pressed = View.UnprojectToShelter(gLastHitPoint);
    // A missing flip of y would show here as z 8.5 instead of 0.5.
    EXPECT_NEAR(pressed.x, 1.5f, 1e-4f);
    EXPECT_NEAR(pressed.z, 0.5f, 1e-4f);
    // 7.2 is no bay centre, so this position proves that the ghost follows the finger freely until
    // the release pulls it to 7.5.
    Touch3(1, 7.2f, 0.7f);
    EXPECT_NEAR(ghost->GetGlobalPosition().x, 7.2f, 1e-4f);
    Touch3(2, 7.2f, 0.7f);
    EXPECT_EQ(mode->GetDraggingTapId(), 0u);
    EXPECT_NEAR(ghost->GetGlobalPosition().x, 7.5f, 1e-4f);
    // A release where nothing fits goes back to where the drag began.
    Touch3(0, 7.5f, 0.5f);
    // Upstairs there are bays at 1.5 and 4.5 alone. From (7.5, 6.5) the nearer one is 3^2 + 2^2 =
    // 13 away, far beyond the limit of 3.
    Touch3(1, 7.5f, 6.5f);
    Touch3(2, 7.5f, 6.5f);
    EXPECT_NEAR(ghost->GetGlobalPosition().x, 7.5f, 1e-4f);
    EXPECT_NEAR(ghost->GetGlobalPosition().z, 0.0f, 1e-4f);

    // Button 0 is OK and button 1 is Cancel.
    mode->OnButton(0);
    ASSERT_EQ(Probe->Requests.size(), 1u);
    const OstrakCraftRequest& sent = Probe->Requests[0];
    Entity* made = sent.ConstructionSite.Get();
    ASSERT_NE(made, nullptr);
    // The ghost is not turned into the crafted item; OK makes a separate entity at the same place.
    EXPECT_NE(made, ghost);
    EXPECT_EQ(sent.Device.Get(), Station);
    EXPECT_EQ(sent.ItemIndex, 0u);
    EXPECT_EQ(sent.CraftCount, 1u);
    EXPECT_EQ(sent.Operator, Dweller);
    EXPECT_EQ(sent.SourceContainer, &gOstrakGlobalState.GlobalInventory);
    EXPECT_NEAR(made->GetGlobalPosition().x, 7.5f, 1e-4f);
    // The occupation was recomputed: the new bench holds its bay.
    EXPECT_EQ(Bays[2]->GetConstructionOccupant(), made);
    // OK requests the return to the normal mode, and the ghost goes with the switch at the next
    // Update.
    EXPECT_TRUE(Touch->HasPendingSwitch());
    Touch->Update();
    EXPECT_EQ(Touch->GetCurrentModeIndex(), 0);
    EXPECT_EQ(mode->GetGhost(), nullptr);

    // Cancel: the station stops crafting, the sound plays, the selection
    // stays, the ghost goes.
    Sounds.Empty();
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
    // Fetched again, because the earlier ghost was destroyed when the mode was left.
    ghost = mode->GetGhost();
    ASSERT_NE(ghost, nullptr);
    mode->OnButton(1);
    EXPECT_EQ(Probe->Cancels, 1);
    EXPECT_EQ(PlaysOf("NotPlaced.wav"), 1);
    EXPECT_EQ(gOstrakGameDelegate.GetFocusData()->GetSelected(), Dweller);
    // Checked before Update: Cancel destroys the ghost at once and does not wait for the switch.
    EXPECT_EQ(mode->GetGhost(), nullptr);
    Touch->Update();
    // Still the one request from OK, so Cancel sent none.
    EXPECT_EQ(Probe->Requests.size(), 1u);
}

// The ghost shows the finished item; OK makes the item's construction site
// where the item has one, else the item itself.
TEST_F(OstrakItemPlacementModeTest, OkMakesTheConstructionSiteWhereTheItemHasOne)
{
    const struct
    {
        const char* Site;
        const char* Made;
    } cases[] = {{"", "Bench"}, {"Items/BenchSite", "BenchSite"}};
    for (const auto& c : cases)
    {
        gOstrakItemConfig.Entries[0].IncompleteShelterItemName = NameString(c.Site);
        // Emptied for each case, so that Requests[0] belongs to the current one.
        Probe->Requests.clear();
        Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
        Entity* ghost = Mode(1)->GetGhost();
        ASSERT_NE(ghost, nullptr) << c.Site;
        // Templates made here have no directory: their full names are their names.
        EXPECT_STREQ(ghost->GetTemplateFullName(false), "Bench") << c.Site;
        EXPECT_STREQ(ghost->GetName().GetText(), "PlacementGhost");
        // Read from the ghost instead of assumed, because the bench made in the first case holds
        // its bay and the second ghost stands elsewhere.
        const float x = ghost->GetGlobalPosition().x;
        Mode(1)->Confirm();
        ASSERT_EQ(Probe->Requests.size(), 1u) << c.Site;
        Entity* made = Probe->Requests[0].ConstructionSite.Get();
        ASSERT_NE(made, nullptr) << c.Site;
        EXPECT_STREQ(made->GetTemplateFullName(false), c.Made);
        EXPECT_NEAR(made->GetGlobalPosition().x, x, 1e-4f) << c.Site;
        Touch->ResetInputMode();
    }
    gOstrakItemConfig.Entries[0].IncompleteShelterItemName = NameString();
}

TEST_F(OstrakItemPlacementModeTest, CraftingErrorsDestroyTheNewEntityNeverTheStation)
{
    struct Case
    {
        bool StationCrafts;
        const char* Made;
        const char* Error;
    } cases[] = {
        {true, "Props/Junk", " is not a OstrakItemEntity"},
        {false, "Items/Bench", " has no crafting compoment"},
    };
    for (const Case& c : cases)
    {
        // The second case uses a plain item without the probe component, which cannot take a craft
        // request.
        OstrakItemEntity* station = c.StationCrafts ? Station : MakeItem(Vector(12.0f, 0.0f, 0.0f, 1.0f));
        SafePointer<Entity> stationAlive(station);
        Touch->EnterCraftedItemPlacement(Request(station, Dweller, 0));
        ASSERT_NE(Mode(1)->GetGhost(), nullptr);
        // Changed after the ghost exists, so entering succeeds with the bench and the failure
        // arises in Confirm.
        gOstrakItemConfig.Entries[0].ShelterItemName = NameString(c.Made);
        // Counted with the ghost already there. An equal count afterwards means that the entity
        // Confirm made was destroyed again and nothing else was.
        const uint32_t entities = gEntityManager.GetLiveEntityCount();
        gErrors.clear();
        Mode(1)->Confirm();
        ASSERT_EQ(gErrors.size(), 1u) << c.Error;
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // the prefix, with 4 as the channel.
        EXPECT_EQ(gErrors[0].rfind("4:Crafting error! ", 0), 0u) << gErrors[0];
        EXPECT_NE(gErrors[0].find(c.Error), std::string::npos) << gErrors[0];
        EXPECT_EQ(gEntityManager.GetLiveEntityCount(), entities) << c.Error;
        EXPECT_NE(stationAlive.Get(), nullptr);
        EXPECT_TRUE(Probe->Requests.empty());
        // The next case needs a valid recipe to get its ghost.
        gOstrakItemConfig.Entries[0].ShelterItemName = NameString("Items/Bench");
        Touch->ResetInputMode();
    }
    // A recipe whose shelter item is no item entity makes no ghost.
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 1));
    EXPECT_EQ(Mode(1)->GetGhost(), nullptr);
    Touch->ResetInputMode();
}

TEST_F(OstrakItemPlacementModeTest, PadStepsThroughMergedSpotsWithALatch)
{
    Config.InputMode = INPUTMODE_GAMEPAD;
    // TearDown does not restore this flag, so the test does so at its end.
    const bool savedController = gProjectConfig.EnableController;
    gProjectConfig.EnableController = true;
    // Has to precede entering the mode, where the ghost gets its box and the spots are computed
    // from it.
    Fixture.Widths["Items/Bench"] = 5.0f;
    // Two-bay spans: bays 1.5 and 4.5 both give x 3 (one spot); 7.5, 10.5
    // and 13.5 give 6, 9 and 12; upstairs one spot at 3.
    Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
    OstrakItemPlacementMode* mode = Mode(1);
    ASSERT_EQ(mode->GetSpots().Size(), 5);
    // Looks the current spot up at each call, so the same lambda serves after every step.
    auto spotX = [&]() { return mode->GetSpots()[mode->GetCurrentSpotIndex()].SpotEntity.Get()->GetGlobalPosition().x; };
    auto spotLevel = [&]() { return mode->GetSpots()[mode->GetCurrentSpotIndex()].Level; };
    // The spot nearest the ghost is current, and the ghost stands on it.
    EXPECT_NEAR(spotX(), 3.0f, 1e-4f);
    EXPECT_EQ(spotLevel(), 0);
    EXPECT_NEAR(mode->GetGhost()->GetGlobalPosition().x, 3.0f, 1e-4f);
    // Two limits keep a shaky stick from stepping twice: 0.31 steps and 0.29 does not, but a new
    // step needs the stick to fall below 0.05 squared first, which 0.22 does. Each row continues
    // from the state the row before left, so their order matters.
    struct Step
    {
        float X, Y;
        uint32_t Buttons;
        float SpotX;
        int Level;
    } steps[] = {
        {0.29f, 0.0f, 0, 3.0f, 0},    // below the threshold
        {0.31f, 0.0f, 0, 6.0f, 0},    // right
        {0.31f, 0.0f, 0, 6.0f, 0},    // latched
        {0.22f, 0.0f, 0, 6.0f, 0},    // 0.0484 < 0.05 releases, no step
        {0.31f, 0.0f, 0, 9.0f, 0},    // right again
        {0.0f, 0.0f, 0, 9.0f, 0},     // release
        {-0.31f, 0.0f, 0, 6.0f, 0},   // left
        {0.0f, 0.0f, 0, 6.0f, 0},
        {0.0f, 0.31f, 0, 3.0f, 1},    // up: the only spot upstairs
        {0.0f, 0.0f, 0, 3.0f, 1},
        {0.31f, 0.0f, 0, 3.0f, 1},    // nothing to the right upstairs
        {0.0f, 0.0f, 0, 3.0f, 1},
        {0.0f, -0.31f, 0, 3.0f, 0},   // down: the nearest in x
        {0.0f, 0.0f, 0, 3.0f, 0},
        {0.0f, 0.0f, GamepadDevice::BUTTON_DPAD_RIGHT, 6.0f, 0},  // the d-pad steps too
    };
    for (const Step& s : steps)
    {
        Pad(s.X, s.Y, s.Buttons);
        // The pad input is reported as taken in every row, including those that do not move the
        // spot.
        EXPECT_TRUE(mode->OnGamepad());
        EXPECT_NEAR(spotX(), s.SpotX, 1e-4f) << s.X << " " << s.Y;
        EXPECT_EQ(spotLevel(), s.Level) << s.X << " " << s.Y;
        EXPECT_NEAR(mode->GetGhost()->GetGlobalPosition().x, s.SpotX, 1e-4f);
        // Releases the buttons but leaves the stick where it is, so the latch still holds when the
        // next row repeats the same deflection.
        Pad(s.X, s.Y, 0);
    }
    // Leaving destroys the spots' entities.
    SafePointer<Entity> spot = mode->GetSpots()[0].SpotEntity;
    Touch->ResetInputMode();
    EXPECT_EQ(spot.Get(), nullptr);
    EXPECT_EQ(mode->GetSpots().Size(), 0);
    gProjectConfig.EnableController = savedController;
}

TEST_F(OstrakItemPlacementModeTest, MovingRelocatesAMovableItemAndRestoresTheLooks)
{
    OstrakItemEntity* chair = MakeItem(Vector(4.5f, 0.0f, 0.0f, 1.0f), &ChairTemplate);
    chair->SetLocalBoundingBox(BoundingBox4(Vector(-1.25f, -0.5f, 0, 1), Vector(1.25f, 0.5f, 1, 1)));
    // The chair template does not make its items occupy a bay, so it is switched on here, before
    // the occupation is computed.
    chair->SetCollidingWithConstruction(true);
    // Made from the plain template, which does not allow relocation, as the counterpart to the
    // chair.
    OstrakItemEntity* fixed = MakeItem(Vector(13.5f, 0.0f, 0.0f, 1.0f));
    // The items themselves carry no mesh; these children are what the mode restyles. Entering
    // changes the look under the movable item and leaves the other alone.
    MeshEntity* chairLook = static_cast<MeshEntity*>(gEntityManager.CreateEntity(&LookTemplate, chair, Matrix::ONE, 0));
    MeshEntity* fixedLook = static_cast<MeshEntity*>(gEntityManager.CreateEntity(&LookTemplate, fixed, Matrix::ONE, 0));
    gOstrakScene->UpdateRoomOccupation();
    ASSERT_EQ(Bays[1]->GetConstructionOccupant(), chair);

    Touch->EnterMoveItemMode(Request(Station, Dweller, 0));
    EXPECT_STREQ(chairLook->GetShaderPreset().GetTextSafe(), "Ghost");
    EXPECT_STREQ(fixedLook->GetShaderPreset().GetTextSafe(), "");
    // A touch beside no movable item is not taken (the camera drags).
    OstrakItemPlacementMode* mode = Mode(2);
    Touch3(0, 13.5f, 0.5f);
    // Every hit test answers yes in this fixture, so the refusal cannot come from the hit test.
    EXPECT_EQ(mode->GetDraggingTapId(), 0u);
    Touch3(2, 13.5f, 0.5f);
    // A drag from the chair to the bay at 10.5.
    Touch3(0, 4.5f, 0.5f);
    EXPECT_NE(mode->GetDraggingTapId(), 0u);
    EXPECT_EQ(mode->GetMovedItem(), chair);
    ASSERT_NE(mode->GetGhost(), nullptr);
    Touch3(1, 10.2f, 0.6f);
    EXPECT_NEAR(chair->GetGlobalPosition().x, 4.5f, 1e-4f);  // the ghost moves, not the chair
    Touch3(2, 10.2f, 0.6f);
    // The release at 10.2 snaps to the bay at 10.5, and only now does the chair itself move; the
    // ghost is gone right after.
    EXPECT_NEAR(chair->GetGlobalPosition().x, 10.5f, 1e-4f);
    EXPECT_EQ(mode->GetGhost(), nullptr);
    EXPECT_EQ(Bays[3]->GetConstructionOccupant(), chair);
    // The old bay must be given up too, or the chair would hold two.
    EXPECT_EQ(Bays[1]->GetConstructionOccupant(), nullptr);
    // Back into its own bay (free while it is the moved item).
    Touch3(0, 10.5f, 0.5f);
    Touch3(1, 10.6f, 0.5f);
    Touch3(2, 10.6f, 0.5f);
    EXPECT_NEAR(chair->GetGlobalPosition().x, 10.5f, 1e-4f);
    // The exit button: the normal mode at the next step, the looks back.
    static_cast<OstrakMoveItemMode*>(mode)->OnExit();
    // The exit is a request like the others, so the mode is still current until Update.
    EXPECT_EQ(Touch->GetCurrentModeIndex(), 2);
    Touch->Update();
    EXPECT_EQ(Touch->GetCurrentModeIndex(), 0);
    EXPECT_STREQ(chairLook->GetShaderPreset().GetTextSafe(), "");
}

// With the game UI's recipes: the placement element follows the ghost with
// OK enabled by the spot's validity, every spot has its marker on the HUD,
// and the pad's B and A click Cancel and OK.
TEST_F(OstrakItemPlacementModeTest, ThePadClicksThePlacementButtonsAndSpotsHaveMarkers)
{
    // An empty result means that the recipes could not be compiled, and the test is skipped rather
    // than failed.
    const std::string compiled = PanelTest::CompileRecipeScript("ui_placement_recipes.py", "brenil_placement_");
    if (compiled.empty())
        GTEST_SKIP() << "the data compiler is not built";
    ASSERT_TRUE(Templates.Mount(compiled));
    Config.InputMode = INPUTMODE_GAMEPAD;
    const bool savedController = gProjectConfig.EnableController;
    gProjectConfig.EnableController = true;
    Fixture.Widths["Items/Bench"] = 5.0f;
    OstrakHudScreen* hud = Game->GetHudScreen();
    gOstrakGameDelegate.GetFocusData()->SetSelected(Dweller);

    // Cancel comes first because it leaves the shelter unchanged. After OK a bench 5 wide would
    // hold bays, and the second round would no longer find the five spots it expects.
    for (const int button : {1, 0})
    {
        Touch->EnterCraftedItemPlacement(Request(Station, Dweller, 0));
        OstrakItemPlacementMode* mode = Mode(1);
        UIElement* element = mode->GetPlacementElement();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetParent(), hud);
        UIElement* ok = element->FindElementByName("BUTTON_OK");
        ASSERT_TRUE(ok && ok->IsUIButton());
        EXPECT_TRUE(ok->IsEnabledFlag());  // on a spot
        ASSERT_EQ(mode->GetSpots().Size(), 5);
        for (const OstrakItemPlacementMode::Spot& spot : mode->GetSpots())
        {
            ASSERT_NE(spot.Marker.Get(), nullptr);
            EXPECT_EQ(spot.Marker.Get()->GetParent(), hud);
            EXPECT_TRUE(spot.Marker.Get()->IsVisible());
        }
        // A drag where nothing fits disables OK until the ghost is back.
        Touch3(0, 3.0f, 0.5f);
        // Too far from both upper bays to fit, as in the touch test. The release takes the ghost
        // back to its spot, which makes OK available again.
        Touch3(1, 7.5f, 6.5f);
        EXPECT_FALSE(ok->IsEnabledFlag());
        Touch3(2, 7.5f, 6.5f);
        EXPECT_TRUE(ok->IsEnabledFlag());

        // GamepadAction is indexed by the same numbers as OnButton, so it gives the pad button
        // that clicks this one.
        Pad(0.0f, 0.0f, GamepadAction[button]);
        EXPECT_TRUE(mode->OnGamepad());
        // Releases the button, so the next round sees a fresh press.
        Pad(0.0f, 0.0f, 0);
        EXPECT_TRUE(Touch->HasPendingSwitch()) << button;
        Touch->Update();
        EXPECT_EQ(Touch->GetCurrentModeIndex(), 0);
    }
    EXPECT_EQ(Probe->Cancels, 1);
    ASSERT_EQ(Probe->Requests.size(), 1u);
    // The drag was undone, so the bench stands on the first spot, between the bays at 1.5 and 4.5.
    EXPECT_NEAR(Probe->Requests[0].ConstructionSite.Get()->GetGlobalPosition().x, 3.0f, 1e-4f);

    // The move mode's exit button, clicked (its press and release), leaves
    // the mode.
    Touch->EnterMoveItemMode(Request(Station, Dweller, 0));
    // In this mode the placement element is itself the button, so the click goes straight to it.
    UIElement* exit = Mode(2)->GetPlacementElement();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->GetParent(), hud);
    UIElement::ConsumeMouseDown(exit, 1, 1);
    UIElement::ConsumeMouseUp(exit, 1, 1);
    EXPECT_TRUE(Touch->HasPendingSwitch());
    Touch->Update();
    EXPECT_EQ(Touch->GetCurrentModeIndex(), 0);
    gProjectConfig.EnableController = savedController;
}
