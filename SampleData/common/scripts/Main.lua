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
function Game:OnAfterInit() end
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
