-- The sample location's bandit in the night's log: each patrol node it
-- reaches and each room it enters, both numbered in the order reached, so a
-- reader can follow its patrol and its search of the building; every half
-- second on the move, where it walks, in the world and on the screen (as
-- fractions of the screen's width and height, at its chest); and when it
-- takes up and leaves the brazier, a smart item. Also where the sniper's
-- window (its muzzle flash) shows on the screen, whenever that moves.
SampleLocationBandit = {
    Nodes = { "PatrolWest", "PatrolMiddle", "PatrolEast" },
    -- Within this distance (x and z) of a node's flag the bandit is there.
    Reach = 0.6,
    -- The location's rooms as its slabs part them: name, x from, x to, and
    -- the floor's z (each storey 4 high, as the scene's levels are).
    Rooms = {
        { "EntranceRoom", -11.5, -5.0, 0.0 },
        { "NorthCrateRoom", -5.0, 0.5, 0.0 },
        { "SouthCrateRoom", 0.5, 11.5, 0.0 },
        { "UpperWestRoom", -11.5, 0.0, 4.0 },
        { "UpperEastRoom", 0.0, 11.5, 4.0 },
    },
    StoreyHeight = 4.0,
    -- Logic steps between two lines of its walk, and the least move that
    -- makes a walk.
    WalkEvery = 5,
    WalkStep = 0.2,
    Brazier = "Brazier",
    Muzzle = "SniperMuzzle",
}

function SampleLocationBandit.OnScreen(p)
    local point = Vector:Instance(0, 0, 0, 1)
    gGame:WorldPositionToScreenPoint(Vector:Instance(p.x, p.y, p.z + 1.0, 1), point)
    return point
end

-- The room holding the point half a unit above the position, or nil.
function SampleLocationBandit.RoomAt(p)
    local z = p.z + 0.5
    for _, room in ipairs(SampleLocationBandit.Rooms) do
        if p.x >= room[2] and p.x < room[3] and z >= room[4] and z < room[4] + SampleLocationBandit.StoreyHeight then
            return room[1]
        end
    end
    return nil
end

function SampleLocationBandit.Tick()
    local state = SampleLocationBandit
    local bandit = gEntityManager and gEntityManager:FindEntityByName("Bandit")
    if bandit == nil then
        state.Entity = nil
        return
    end
    if state.Entity ~= bandit then
        -- A new location scene: nothing reached or entered yet.
        state.Entity, state.Node, state.Room, state.Reached, state.Entered = bandit, nil, nil, 0, 0
        state.Steps, state.Last, state.Warming, state.Window = 0, nil, false, nil
    end
    local p = bandit:GetGlobalPosition()
    state.Steps = state.Steps + 1
    if state.Steps % state.WalkEvery == 0 then
        if state.Last ~= nil and (math.abs(p.x - state.Last.x) >= state.WalkStep or
                                  math.abs(p.z - state.Last.z) >= state.WalkStep) then
            local screen = state.OnScreen(p)
            SampleData.Log(string.format("Location bandit: walks at (%.2f, %.2f), on screen at (%.3f, %.3f)", p.x,
                                         p.z, screen.x, screen.y))
        end
        state.Last = { x = p.x, z = p.z }
    end
    local muzzle = gEntityManager:FindEntityByName(state.Muzzle)
    if muzzle ~= nil then
        local m = muzzle:GetGlobalPosition()
        local point = Vector:Instance(0, 0, 0, 1)
        gGame:WorldPositionToScreenPoint(m, point)
        if state.Window == nil or math.abs(point.x - state.Window.x) > 0.005 or
            math.abs(point.y - state.Window.y) > 0.005 then
            state.Window = { x = point.x, y = point.y }
            SampleData.Log(string.format("Location sniper: its window on screen at (%.3f, %.3f)", point.x, point.y))
        end
    end
    local brazier = gEntityManager:FindEntityByName(state.Brazier)
    local warming = brazier ~= nil and brazier.HasTag ~= nil and brazier:HasTag("RunningSmart")
    if warming ~= state.Warming then
        state.Warming = warming
        local screen = state.OnScreen(p)
        SampleData.Log(string.format("Location bandit: %s the brazier at (%.2f, %.2f), on screen at (%.3f, %.3f)",
                                     warming and "takes up" or "leaves", p.x, p.z, screen.x, screen.y))
    end
    local room = state.RoomAt(p)
    if room ~= nil and room ~= state.Room then
        state.Room = room
        state.Entered = state.Entered + 1
        SampleData.Log(string.format("Location bandit: room %d %s at %.1f %.1f", state.Entered, room, p.x, p.z))
    end
    local near = nil
    for _, name in ipairs(state.Nodes) do
        local flag = gEntityManager:FindEntityByName(name)
        if flag ~= nil then
            local f = flag:GetGlobalPosition()
            if math.abs(f.x - p.x) < state.Reach and math.abs(f.z - p.z) < state.Reach then
                near = name
            end
        end
    end
    if near ~= state.Node then
        state.Node = near
        if near ~= nil then
            state.Reached = state.Reached + 1
            SampleData.Log(string.format("Location bandit: patrol node %d %s", state.Reached, near))
        end
    end
end

local baseBanditTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseBanditTick(self)
    SampleLocationBandit.Tick()
end

-- A brazier's tree action is a smart item's: tagged "TreeItem" for the
-- characters' smart-item search.
local baseBrazierInit = TreeItemAction.OnInit
function TreeItemAction:OnInit()
    if baseBrazierInit then
        baseBrazierInit(self)
    end
    local owner = self:GetOwner()
    if owner ~= nil and owner:GetItemActionBTreeName() == "WarmHands" then
        self:AddTag("TreeItem")
    end
end
