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

function Game:OnInit() SampleData.Log("Main script: game initialised") end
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
    gGame:AppendUIScreen(screen)
    SampleData.Screen = screen
    SampleData.Log("Main script: sample screen " .. screen:GetId() .. " with " ..
                   tostring(screen:FindElementByName("Marker"):GetId()))
end

function Game:OnAfterInit() SampleData.BuildUI() end
function Game:OnClose() SampleData.Log("Main script: closing after " .. SampleData.Ticks .. " ticks") end
function Game:OnAfterClose() end
function Game:OnSwitchScene(name) SampleData.Log("Main script: switching to scene " .. tostring(name)) end
function Game:OnSwitchSceneAfterNetEntitiesDestroyed() end
function Game:OnDuringSwitchScene() end
function Game:OnAfterSwitchScene() SampleData.Log("Main script: scene loaded") end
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
