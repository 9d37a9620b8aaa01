-- The sample location's rat: the script character controller walks it to
-- and fro across the south crate's room; each arrival is logged.
SampleLocationRat = { Points = { 5.0, 9.0 }, Speed = 1.5 }

function SampleLocationRat.Tick()
    local rat = gEntityManager and gEntityManager:FindEntityByName("Rat")
    local state = SampleLocationRat
    if rat == nil then
        state.Entity, state.Controller = nil, nil
        return
    end
    if state.Entity ~= rat then
        -- A new location scene: a controller of its own for this rat. It
        -- runs through what stands in its way (ghost mode): a swept move
        -- along the floor slab it stands on has left it at a NaN position.
        state.Entity = rat
        rat:GhostModeOn()
        state.Controller = VerySimpleCharacterController:Instance(rat, 0.1)
        -- It keeps to the floor it stands on: no step lifts and no
        -- settling along the controller's up axis (the scene's depth).
        state.Controller:SetAutoStepHeight(0)
        state.Controller:FreezeYPosition(true)
        state.Leg = 2
        local p = state.Controller:GetPosition()
        SampleData.Log(string.format("Location rat: sets off from %.1f for %.1f", p.x, state.Points[state.Leg]))
    end
    local c = state.Controller
    local target = state.Points[state.Leg]
    local dx = target - c:GetPosition().x
    if math.abs(dx) < 0.1 then
        -- Numbered: the rat runs to and fro all night.
        state.Reached = (state.Reached or 0) + 1
        local p = rat:GetGlobalPosition()
        SampleData.Log(string.format("Location rat: reached %.1f (%d) at (%.2f, %.2f, %.2f)", target, state.Reached,
                                     p.x, p.y, p.z))
        state.Leg = 3 - state.Leg
        return
    end
    c:Move(Vector:Instance(dx > 0 and state.Speed or -state.Speed, 0, 0, 0))
end

local baseRatTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseRatTick(self)
    SampleLocationRat.Tick()
end
