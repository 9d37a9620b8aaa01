-- The sample location's stray dog: the script character controller walks
-- it over the location's walk map from node to node of the yard's route
-- ("YardRoute"), to the far end and back again. The log follows it: each
-- walk it sets off on (from where to which node, in the world and on the
-- screen, as fractions of the screen's width and height) and each node it
-- reaches, with where it then stands.
SampleLocationDog = { Route = "YardRoute", Speed = 1.2, Radius = 0.2, Reach = 0.3 }

-- The route's nodes in their child order (node 0 first).
function SampleLocationDog.RouteNodes(route)
    local nodes = {}
    for i = 0, route:GetChildrenCount() - 1 do
        local child = route:GetChild(i)
        if child ~= nil and child:IsGraphNode() then
            nodes[#nodes + 1] = child
        end
    end
    return nodes
end

function SampleLocationDog.OnScreen(position)
    local point = Vector:Instance(0, 0, 0, 1)
    gGame:WorldPositionToScreenPoint(position, point)
    return point
end

-- Sends the dog from where it stands to node state.Target.
function SampleLocationDog.SetOff(state)
    local from = state.Entity:GetGlobalPosition()
    local to = state.Nodes[state.Target + 1]:GetGlobalPosition()
    local a, b = state.OnScreen(from), state.OnScreen(to)
    state.Controller:MoveToPoint(to)
    -- Numbered as the arrivals are: a night run out walks the same legs
    -- again and again.
    state.Walks = (state.Walks or 0) + 1
    SampleData.Log(string.format("Location dog: walks from (%.2f, %.2f) to %s node %d at (%.2f, %.2f), "
                                     .. "on screen from (%.3f, %.3f) to (%.3f, %.3f) (walk %d)",
                                 from.x, from.z, state.Route, state.Target, to.x, to.z, a.x, a.y, b.x, b.y,
                                 state.Walks))
end

function SampleLocationDog.Tick()
    local state = SampleLocationDog
    local dog = gEntityManager and gEntityManager:FindEntityByName("Dog")
    local route = gEntityManager and gEntityManager:FindEntityByName(state.Route)
    if dog == nil or route == nil then
        state.Entity, state.Controller = nil, nil
        return
    end
    if state.Entity ~= dog then
        -- A new location scene: a controller of its own for this dog, which
        -- stands on the route's first node and sets off for the next.
        state.Entity = dog
        state.Nodes = state.RouteNodes(route)
        state.Controller = VerySimpleCharacterController:Instance(dog, state.Radius)
        state.Controller:InitPathfinder()
        state.Controller:SetPathMovementVelocity(state.Speed)
        state.Target, state.Step, state.Lost = 1, 1, false
        if #state.Nodes < 2 then
            SampleData.Log(string.format("Location dog: %s has %d node(s), nowhere to walk", state.Route,
                                         #state.Nodes))
            state.Lost = true
            return
        end
        state.SetOff(state)
    end
    if state.Lost then
        return
    end
    local c = state.Controller
    c:Tick()
    -- The controller turns a walker about y, its up axis; this location's
    -- up is z, so the dog is turned back upright, facing the way it walks.
    local d = c:GetLastPathSegmentDirection()
    dog:SetGlobalRotation3(0, 0, d.x < 0 and 180 or 0)
    if not c:IsIdle() then
        return
    end
    local p = dog:GetGlobalPosition()
    local target = state.Nodes[state.Target + 1]:GetGlobalPosition()
    if math.abs(p.x - target.x) > state.Reach or math.abs(p.z - target.z) > state.Reach then
        -- No path there on the walk map: the dog stays where it is.
        SampleData.Log(string.format("Location dog: no way from (%.2f, %.2f) to %s node %d", p.x, p.z,
                                     state.Route, state.Target))
        state.Lost = true
        return
    end
    local screen = state.OnScreen(p)
    -- Each arrival is numbered: the dog walks its route to and fro all night.
    state.Arrivals = (state.Arrivals or 0) + 1
    SampleData.Log(string.format("Dog reaches %s node %d (arrival %d)", state.Route, state.Target, state.Arrivals))
    SampleData.Log(string.format("Location dog: at (%.2f, %.2f), on screen at (%.3f, %.3f) (arrival %d)", p.x, p.z,
                                 screen.x, screen.y, state.Arrivals))
    -- On to the next node, turning back at either end.
    if state.Target + state.Step < 0 or state.Target + state.Step >= #state.Nodes then
        state.Step = -state.Step
    end
    state.Target = state.Target + state.Step
    state.SetOff(state)
end

local baseDogTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseDogTick(self)
    SampleLocationDog.Tick()
end
