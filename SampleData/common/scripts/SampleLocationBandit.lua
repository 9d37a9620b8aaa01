-- The sample location's bandit in the night's log: each patrol node it
-- reaches and each room it enters, both numbered in the order reached, so a
-- reader can follow its patrol and its search of the building.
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
}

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
    end
    local p = bandit:GetGlobalPosition()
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
