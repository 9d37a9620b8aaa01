-- The sample location's swaying lamp (an effect, Effects/LampSway) in the
-- night's log: where its mount shows on the screen (as fractions of the
-- screen's width and height), whenever that moves.
SampleLocationLamp = { Name = "LocationLamp" }

function SampleLocationLamp.Tick()
    local state = SampleLocationLamp
    local lamp = gEntityManager and gEntityManager:FindEntityByName(state.Name)
    if lamp == nil then
        state.Screen = nil
        return
    end
    local point = Vector:Instance(0, 0, 0, 1)
    gGame:WorldPositionToScreenPoint(lamp:GetGlobalPosition(), point)
    if state.Screen == nil or math.abs(point.x - state.Screen.x) > 0.005 or
        math.abs(point.y - state.Screen.y) > 0.005 then
        state.Screen = { x = point.x, y = point.y }
        SampleData.Log(string.format("Location lamp: its mount on screen at (%.3f, %.3f)", point.x, point.y))
    end
end

local baseLampTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseLampTick(self)
    SampleLocationLamp.Tick()
end
