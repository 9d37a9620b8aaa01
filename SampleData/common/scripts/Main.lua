-- Main script of the sample data set: run once when the game starts. The
-- engine calls the game's lifecycle hooks as methods of the class Game on
-- gGame, and the frame hooks as methods of the delegate's class.
SampleData = SampleData or {}
SampleData.Started = true
SampleData.Ticks = 0
SampleData.InputEvents = 0

function SampleData.Describe()
    return "Brenil sample data"
end

-- The lines go to the engine's log (and standard error) on the script channel.
function SampleData.Log(text)
    GameConsole:Print(text)
end

SampleData.Log("Main script: running")

-- Every script error reaches the log with its text and, for a failing call,
-- where it failed: the engine hands the message here while the failing
-- call's stack still exists.
function _ERRORMESSAGE(message)
    local text = tostring(message)
    if debug and debug.traceback then
        text = debug.traceback(text, 2)
    end
    GameConsole:PrintError("Script error: " .. text)
    return message
end

function Game:OnInit() SampleData.Log("Main script: game initialised") end

-- The player's profile: logged in after the game has started (its records
-- are read after this hook), released at shutdown.
if QVOstrakGamerProfile then
    function QVOstrakGamerProfile:OnInit() SampleData.Log("Main script: profile logged in") end
    function QVOstrakGamerProfile:OnRelease() SampleData.Log("Main script: profile released") end
end
-- A small screen over the scene: a banner that fades in, then swings left and
-- right for ever on a second channel, with a marker that turns above it.
function SampleData.BuildUI()
    local screen = UIScreen:new()
    screen:SetName("SampleScreen")
    local banner = UIElement:new()
    banner:SetName("Banner")
    banner:SetSize(320, 48)
    banner:SetPosition(40, 40)
    banner:SetColor(0.2, 0.4, 0.8, 0)
    screen:AddChild(banner)
    banner:ShowAndBlendIn(0.5)
    banner:Move2(2.0, 120, 40, UIACTIONFLAG_SINE + UIACTIONFLAG_REPEAT, 1)
    banner:Move2(2.0, 40, 40, UIACTIONFLAG_SINE + UIACTIONFLAG_REPEAT, 1)
    local marker = UIElement:new()
    marker:SetName("Marker")
    marker:SetSize(16, 16)
    marker:SetAnchor(8, 8)
    marker:SetPosition(160, 24)
    banner:AddChild(marker)
    marker:Rotate(4.0, 360, UIACTIONFLAG_REPEAT, 2)
    marker:Rotate(0, 0, UIACTIONFLAG_REPEAT, 2)
    -- The banner's title in the sample font (SampleData/common/Fonts), its
    -- baseline 34 units below the banner's top edge.
    local title = UIText:new("Ostrak shelter", "DejaVuSans", 32)
    title:SetName("BannerTitle")
    title:SetPosition(16, 36)
    title:SetColor(1, 1, 1, 1)
    banner:AddChild(title)
    SampleData.BuildHUD(screen)
    SampleData.BuildNotice(screen)
    gGame:AppendUIScreen(screen)
    SampleData.BuildMenu()
    SampleData.BuildRecipeMenu(screen)
    SampleData.Screen = screen
    SampleData.Log("Main script: sample screen " .. screen:GetId() .. " with " ..
                   tostring(screen:FindElementByName("Marker"):GetId()))
end

-- HUD panels held to the view's corners and bottom edge whatever its shape:
-- a status panel with a meter top left, a button top right and a bar along
-- the bottom.
function SampleData.BuildHUD(screen)
    local function panel(parent, name, x, y, w, h, r, g, b, a)
        local e = UIElement:new()
        e:SetName(name)
        e:SetSize(w, h)
        e:SetPosition(x, y)
        e:SetColor(r, g, b, a)
        parent:AddChild(e)
        return e
    end
    local status = panel(screen, "HUDStatus", 24, 560, 360, 136, 0.1, 0.1, 0.12, 0.8)
    status:SetWindowAlignment(UIWINDOWALIGNMENT_LEFTBOTTOM)
    local meter = panel(status, "HUDMeterBack", 16, 96, 328, 24, 0.25, 0.05, 0.05, 1)
    meter:SetColorMode(UICOLOR_STATIC)
    local fill = panel(meter, "HUDMeterFill", 0, 0, 240, 24, 0.85, 0.15, 0.1, 1)
    fill:SetColorMode(UICOLOR_STATIC)
    -- The menu button: a button (it reads as a picture in scripts) that
    -- takes the touch itself and switches the menu's panels.
    local button = UIButton:new()
    button:SetName("HUDButton")
    button:SetSize(80, 80)
    button:SetPosition(1176, 24)
    button:SetColor(0.95, 0.75, 0.2, 1)
    screen:AddChild(button)
    button:SetWindowAlignment(UIWINDOWALIGNMENT_RIGHTTOP)
    button:RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE)
    -- The button's label, centred on the button.
    local label = UIText:new("MENU", "DejaVuSans", 24)
    label:SetName("HUDButtonLabel")
    label:SetAlignment(TEXTALIGNMENT_CENTER, 2)
    label:SetPosition(40, 54)
    label:SetColor(0.1, 0.1, 0.12, 1)
    label:SetColorMode(UICOLOR_STATIC)
    button:AddChild(label)
    -- The status panel's day line: the string table's "Day ^DAY^" with the
    -- day filled in (the values are collected with the script state).
    SampleData.DayValues = StringReplacementContainer:Instance()
    SampleData.DayValues:Add("DAY", 3)
    local day = UIText:new(nil, "DejaVuSans", 32)
    day:SetName("HUDDay")
    day:SetReplacementContainer(SampleData.DayValues)
    day:SetLocalizedText("hud/day")
    -- Centred in the room left of the clip (168 units), measured in the
    -- label's font as it reads with the day filled in.
    local dayWidth = day:GetTextWidth("Day " .. 3)
    day:SetPosition(math.floor((168 - dayWidth) / 2), 44)
    SampleData.Log("Main script: day label " .. dayWidth .. " wide")
    day:SetColor(0.95, 0.9, 0.7, 1)
    status:AddChild(day)
    -- A picture of the terminal's screen texture (SampleData/textures) on
    -- the status panel, its top half.
    local picture = UIPicture:new()
    picture:SetName("HUDPicture")
    picture:SetTexture("TerminalScreen")
    picture:SetTextureTile(0, 0, 1, 2)
    picture:SetSize(96, 48)
    picture:SetPosition(248, 12)
    picture:SetColorMode(UICOLOR_STATIC)
    status:AddChild(picture)
    -- The terminal's clip (SampleData/videos), looping silently beside the
    -- picture.
    local video = UIVideo:new()
    video:SetName("HUDVideo")
    video:SetSize(64, 48)
    video:SetPosition(168, 12)
    video:SetColorMode(UICOLOR_STATIC)
    status:AddChild(video)
    gVideoEngine:Play("Terminal", "videos", false, true, 0)
    local bar = panel(screen, "HUDBottomBar", 400, 656, 480, 40, 0.2, 0.7, 0.35, 0.9)
    bar:SetWindowAlignment(UIWINDOWALIGNMENT_BOTTOM)
    UIEventLuaAgent:Register(button, UIEVENT_CLICK, 1, UIEVENTFLAG_ONALL)
end

-- A menu screen with two named panels, of which one shows at a time: the
-- "Stores" panel with three item buttons, and the "Crafting" panel with two.
-- The menu button switches between them.
function SampleData.BuildMenu()
    local menu = UIScreenWithPanels:new()
    menu:SetName("SampleMenu")
    local function addPanel(name, title, entries, r, g, b)
        local p = UIElement:new()
        p:SetName(name)
        p:SetSize(32 + 92 * #entries, 152)
        p:SetPosition(40, 110)
        p:SetWindowAlignment(UIWINDOWALIGNMENT_LEFTTOP)
        p:SetColor(r, g, b, 0.85)
        menu:AddChild(p)
        p:Hide()
        local heading = UIText:new(title, "DejaVuSans", 24)
        heading:SetPosition(16, 38)
        heading:SetColor(1, 1, 1, 1)
        p:AddChild(heading)
        -- The entries are buttons showing their item's picture.
        for i, entry in ipairs(entries) do
            local item = UIButton:new()
            item:SetName(name .. "Item" .. i)
            item:SetTexture(entry)
            item:SetSize(80, 80)
            item:SetPosition(16 + 92 * (i - 1), 56)
            item:SetColorMode(UICOLOR_STATIC)
            p:AddChild(item)
            UIEventLuaAgent:Register(item, UIEVENT_CLICK, 10 + i, UIEVENTFLAG_ONALL)
        end
    end
    addPanel("Stores", "Stores", {"TerminalScreen", "SentryPlating", "TerminalScreen"}, 0.15, 0.3, 0.25)
    addPanel("Crafting", "Crafting", {"SentryPlating", "TerminalScreen"}, 0.3, 0.2, 0.12)
    menu:SetActivePanel("Stores")
    gGame:AppendUIScreen(menu)
    SampleData.Menu = menu
    SampleData.Log("Main script: menu panel " .. menu:GetPanelByName("Stores"):GetName() .. " shown")
end

-- A notice held to the right edge, built from the UI recipe template
-- SampleData/templates/UI/SampleNotice: a picture, the day line (with the
-- HUD's values) and a wrapped note. It opens through its "OnShow" reaction.
function SampleData.BuildNotice(screen)
    local notice = UIElement:CreateFromRecipe("UI/SampleNotice", "Notice")
    if not notice then return end
    local day = tolua.cast(notice:FindElementByName("NoticeDay"), "UIText")
    day:SetReplacementContainer(SampleData.DayValues)
    day:SetLocalizedText("hud/day")
    screen:AddChild(notice)
    notice:SetVisible(true, false, true)
    SampleData.Notice = notice
end

-- The menu built from the UI recipe template SampleData/templates/UI/SampleMenu:
-- a page whose panel's column layout stacks one element of each widget kind,
-- among them a template view turning the sample terminal.
function SampleData.BuildRecipeMenu(screen)
    local page = UIElement:CreateFromRecipe("UI/SampleMenu", "MenuPage")
    if not page then return end
    screen:AddChild(page)
    page:SetVisible(true, false, true)
    local column = page:FindElementByName("MenuColumn")
    column:RequestLayout()
    -- The terminal seen from its front, upright in the UI's downward y.
    local model = tolua.cast(page:FindElementByName("MenuModel"), "UITemplateView")
    local m = Matrix:Instance()
    m:LoadComplexTransformation(Vector:Instance(140, 92, 40, 1), Vector:Instance(0, 200, 180, 0),
                                Vector:Instance(70, 70, 70, 1))
    model:SetLocalMatrix(m)
    SampleData.RecipeMenu = page
    SampleData.Log("Main script: recipe menu " .. column:GetName() .. " of " .. tostring(page:GetId()))
end

-- UI events registered through UIEventLuaAgent arrive here with their value;
-- the menu button (1) switches the menu's panel.
UIEventAgent = UIEventAgent or {}
function UIEventAgent:UITrigger(value)
    SampleData.Log("Main script: UI event " .. tostring(value))
    if value == 1 and SampleData.Menu then
        local stores = SampleData.Menu:GetPanelByName("Stores")
        SampleData.Menu:SetActivePanel(stores:IsVisibleFlag() and "Crafting" or "Stores")
    end
end

function Game:OnAfterInit() SampleData.BuildUI() end
function Game:OnClose()
    SampleData.Log("Main script: closing after " .. SampleData.Ticks .. " ticks")
    -- The sample screen and the panel menu are this script's: a game state
    -- that shows its own screens (the in-game HUD) takes them off the screen
    -- stack, so they are released here rather than by the stack.
    if SampleData.Screen then
        SampleData.Screen:Release()
        SampleData.Screen = nil
    end
    if SampleData.Menu then
        SampleData.Menu:Release()
        SampleData.Menu = nil
    end
end
function Game:OnAfterClose() end
function Game:OnSwitchScene(name) SampleData.Log("Main script: switching to scene " .. tostring(name)) end
function Game:OnSwitchSceneAfterNetEntitiesDestroyed() end
function Game:OnDuringSwitchScene() end
-- Each scene opens with the sample chime (sounds/Chime.ogg, made by the sound
-- compiler from SampleData/sounds/Tones.sounds.json).
function SampleData.PlayChime()
    SampleData.ChimeId = gSoundEngine:PlaySystemSound("Chime.ogg", nil, "SampleChime")
    SampleData.Log("Main script: chime " .. tostring(SampleData.ChimeId))
end
function Game:OnAfterSwitchScene()
    SampleData.Log("Main script: scene loaded")
    SampleData.PlaceView()
    SampleData.PlayChime()
end
function Game:OnAppActivate() end
function Game:OnAppDeactivate() end
function Game:OnInputConfigChanged() end
function Game:OnScreenResolutionChanged() end
function Game:OnBackPressed() end

function LuaGameDelegate:OnTick()
    SampleData.Ticks = SampleData.Ticks + 1
    if SampleData.Ticks == 1 or SampleData.Ticks % 100 == 0 then
        SampleData.Log("Main script: tick " .. SampleData.Ticks)
    end
end
function LuaGameDelegate:OnSmoothTick() end
function LuaGameDelegate:OnAfterTick() end
function LuaGameDelegate:OnPauseTick() end
function LuaGameDelegate:OnTickInput() end
function LuaGameDelegate:OnInputEvent(eventType, value)
    SampleData.InputEvents = SampleData.InputEvents + 1
end
function LuaGameDelegate:OnQuit() end
function LuaGameDelegate:CanSleep() return true end

-- A marker that circles the shelter's origin: its placement is rebuilt on
-- every tick from the game clock through the math package.
SampleData.Marker = {
    Position = Vector:Instance(0, 0, 0),
    Placement = Matrix:Instance(),
    Spin = Matrix:Instance(),
    Bounds = BoundingBox4:Instance(BoundingBox4.INVALID),
}

function SampleData.MoveMarker(ticks)
    local marker = SampleData.Marker
    local angle = (ticks * 3) % 360
    marker.Spin:LoadYRotation(angle)
    marker.Placement:LoadTranslation(4, 0, 0)
    marker.Placement:Mul(marker.Spin, marker.Placement)
    marker.Position:Set3(0, 0, 0)
    marker.Position:Transform(marker.Placement)
    marker.Bounds:Expand(marker.Position)
    return marker.Position
end

-- The sample view: the game camera in front of the shelter, looking down at
-- it (placed once, when the first scene is loaded).
function SampleData.PlaceView()
    local controller = gGame:GetCameraController()
    if not controller or SampleData.View then
        return
    end
    local view = controller:AddNewSubcontroller(0)
    view:SetPosition(Vector:Instance(0, 4.5, -8))
    view:SetRotation(25, 0, 0)
    view:SetFOV(50)
    controller:SetClipPlanes(0.5, 200)
    controller:SetCurrentSubcontroller(view, 0, 0)
    SampleData.View = view
end

local baseOnTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseOnTick(self)
    local position = SampleData.MoveMarker(SampleData.Ticks)
    if SampleData.Ticks == 1 or SampleData.Ticks % 100 == 0 then
        SampleData.Log("Main script: marker at " .. position:ToString() .. ", frame " .. gGame:GetCurrentFrame() ..
            ", paused " .. tostring(gGame:IsPaused()))
    end
end

SampleData.Log("Main script: marker starts at " .. SampleData.MoveMarker(0):ToString())

local baseOnClose = Game.OnClose
function Game:OnClose()
    baseOnClose(self)
    SampleData.Log("Main script: " .. LuaWrapper:GetErrorCount() .. " script errors")
end

-- Scene scripts ("scenes/<scene>.lua") run once, on the first tick after
-- their scene has loaded.
local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleData.SceneScriptPending = true
end

local baseOnTickBeforeScene = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    if SampleData.SceneScriptPending then
        SampleData.SceneScriptPending = false
        -- The game's delegate runs the scene's script itself while the scene loads.
        if not gGameDelegate then
            self:RunSceneLocalLuaFiles()
        end
    end
    baseOnTickBeforeScene(self)
end

-- Game entities: the script class every game entity starts from, with the
-- lifecycle calls the engine makes (nothing to do by default).
gLua:RegisterClass("OstrakGameEntity", "CompoundEntity")
for _, name in ipairs({ "FirstTimeInit", "Init", "AfterInit", "Update", "Deinit", "OnDayBegin", "OnAfterDayBegin",
                        "OnSkipTime" }) do
    OstrakGameEntity[name] = OstrakGameEntity[name] or function(self) end
end

-- Item entities share the game entities' script class; item actions run
-- in script classes of their own. "TreeItemAction" hands an item's action to
-- the behaviour tree its template names, so its script has nothing to add.
gLua:RegisterClass("OstrakItemEntity", "OstrakGameEntity")
gLua:RegisterClass("QVOstrakItemAction", "")
gLua:RegisterClass("TreeItemAction", "QVOstrakItemAction")
-- The dwellers' parameter rules.
gLua:ExecuteFile("DwellerParams")
-- The sample trader's calls.
gLua:ExecuteFile("SampleTrader")
-- The shelter's parameter rules (the shelter controller on "Home").
gLua:ExecuteFile("ShelterParams")
-- The script classes of the construction sites and the heaters.
gLua:ExecuteFile("ShelterObjects")
for _, name in ipairs({ "OnInit", "OnUpdate", "OnInterrupt", "OnDayBegin", "OnAfterDayBegin", "OnSkipTime",
                        "RewriteTimeToAction", "RewriteTimeToItem", "OnBegin", "OnComplete",
                        "OnBeforeActionBegin", "OnBeforeFirstAnimation", "OnBeforeLoopAnimation",
                        "OnAfterLastAnimation", "OnInventoryChange" }) do
    QVOstrakItemAction[name] = QVOstrakItemAction[name] or function(self) end
end
-- The running scene's hooks around a location's visits: nothing to do
-- unless a script of the sample adds its part.
for _, name in ipairs({ "OnBeforeInit", "Init", "OnAfterInit", "OnSaveScavengeState" }) do
    OstrakScene[name] = OstrakScene[name] or function(self) end
end
-- Actions are enabled unless their class says otherwise.
QVOstrakItemAction.IsEnabled = QVOstrakItemAction.IsEnabled or function(self, user) return true end

-- Walking-link guards: the shelter graph makes one object of the class a
-- walk link names for each segment it guards and asks it whether a
-- character may take the link. "SampleLadderGuard" guards the sample
-- room's ladder: open unless a script closes it.
gLua:RegisterClass("SampleLadderGuard", "QVOstrakWalkingLinkEvaluator")
function SampleLadderGuard:Init()
    SampleData.LadderGuards = (SampleData.LadderGuards or 0) + 1
    SampleData.Log("Main script: walk link guard " .. SampleData.LadderGuards .. " ready")
end
function SampleLadderGuard:Evaluate(entity, planning)
    return not SampleData.LadderClosed
end
function SampleLadderGuard:ShouldPerformPendingAction(entity)
    return false
end

-- The game's delegate (gGameDelegate, class OstrakGameDelegate): the sample
-- game starts in the "Game" state, and reports what the game loaded.
if gGameDelegate then
    function OstrakGameDelegate:LoadSceneParams() end

    gGameDelegate:RequestState("Game")

    local baseAfterInit = Game.OnAfterInit
    function Game:OnAfterInit()
        baseAfterInit(self)
        local ammo = gOstrakItemConfig and gOstrakItemConfig:GetEntryWithName("Ammo")
        SampleData.Log("Main script: " .. tolua.type(gGameDelegate) .. ", profile " ..
                       tostring(gGameDelegate:GetLoggedInProfile() ~= nil) .. ", ammo value " ..
                       tostring(ammo and ammo.Value))
    end
end

-- The main road of the game package, once the shelter is loaded: the sample
-- reads the main parameters (gOstrakMainParams), walks the scene's dwellers
-- (gOstrakScene, each under its own script class), gives the stove a "warm
-- up" action by its class name, notes the shelter in the diary (gOstrakDiary;
-- the entry links to its story event in OstrakStoryEventConfig), asks how
-- many days ago that happened and prints the diary. The scene comes after
-- the switch, so this waits for the first tick with a scene; the dwellers
-- are in the scene's list by then, so their psyche weighs the entry as it
-- is written.
gLua:RegisterClass("SampleWarmUpAction", "QVOstrakItemAction")
function SampleWarmUpAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetIcon(2, "UI/ActionIcons", false)
end
function SampleWarmUpAction:GetLocalPosition(user) return 0, 0, 0 end

if gOstrakDiary then
    local baseAfterSwitchScene = Game.OnAfterSwitchScene
    function Game:OnAfterSwitchScene()
        baseAfterSwitchScene(self)
        SampleData.IntroPending = true
    end
    local baseTickBeforeIntro = LuaGameDelegate.OnTick
    function LuaGameDelegate:OnTick()
        baseTickBeforeIntro(self)
        if not (SampleData.IntroPending and gOstrakScene) then
            return
        end
        SampleData.IntroPending = false
        local params = gOstrakMainParams
        if params then
            SampleData.Log("Main script: cells " .. params.CellSizeX .. " x " .. params.CellSizeZ ..
                           ", a day of " .. params.DayDurationInSeconds .. " s")
        end
        local count = gOstrakScene:GetDwellerCount()
        for i = 0, count - 1 do
            local dweller = gOstrakScene:GetDweller(i)
            if dweller then
                SampleData.Log("Main script: dweller " .. i .. " " .. tostring(dweller:GetName()) .. " (" ..
                               tolua.type(dweller) .. ")")
            end
        end
        local stove = gEntityManager:FindEntityByName("Stove")
        if stove and stove.AddAction then
            local action = stove:AddAction("SampleWarmUpAction", Vector:Instance(0, 1, 0, 0))
            SampleData.Log("Main script: the stove offers " .. (action and tolua.type(action) or "no action"))
        end
        gOstrakDiary:LogPlainText("DailyLog/ShelterFound", "DailyLog/ShelterFoundText")
        SampleData.Log("Main script: diary entry logged, days since " ..
                       gOstrakDiary:GetDaysFromEvent("DailyLog/ShelterFound", "DailyLog/ShelterFoundText") ..
                       ", heard by " .. count .. " dweller(s)")
        gOstrakDiary:PrintEntries()
    end
end

-- The bed and stove actions (after the game hooks they extend).
gLua:ExecuteFile("SampleItemActions")
-- The meals the storage offers.
gLua:ExecuteFile("SampleMeals")
-- The workbench's crafting action.
gLua:ExecuteFile("SampleWorkbench")
-- The workshop's guitar.
gLua:ExecuteFile("SampleGuitar")
gLua:ExecuteFile("SampleLocationExit")
gLua:ExecuteFile("SampleLocationLoot")
-- The visitors' answer action.
gLua:ExecuteFile("SampleVisits")
-- The analytics records of the game's course.
gLua:ExecuteFile("SampleOnline")
-- The radio's listening action.
gLua:ExecuteFile("SampleRadio")
-- The camera's shake at the end of a day.
gLua:ExecuteFile("SampleCamera")
-- Conversations with characters at the shelter.
gLua:ExecuteFile("SampleConversations")
-- The three days' game: the visiting trader, the bandage and day 3's talk.
gLua:ExecuteFile("SampleThreeDays")
-- The multiplayer session's delegate hooks.
gLua:ExecuteFile("SampleMultiplayer")
-- The stools where idle dwellers sit.
gLua:ExecuteFile("SampleRest")
-- The shelter door's toggle and lock.
gLua:ExecuteFile("SampleDoors")
-- The rat at the sample location.
gLua:ExecuteFile("SampleLocationRat")
-- The bandit at the sample location, followed in the log.
gLua:ExecuteFile("SampleLocationBandit")
-- The sample location's wardrobe to chop and private cupboard.
gLua:ExecuteFile("SampleLocationWardrobe")
-- The stray dog at the sample location, walked along the yard's route.
gLua:ExecuteFile("SampleLocationDog")
-- The swaying lamp at the sample location, its place on the screen logged.
gLua:ExecuteFile("SampleLocationLamp")
-- A location's setup layers.
gLua:ExecuteFile("SampleSceneSetups")
