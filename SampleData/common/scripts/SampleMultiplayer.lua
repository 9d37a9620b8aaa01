-- The multiplayer session (only when the host was started with
-- --multiplayer; gMultiplayerEngine is nil otherwise): the delegate logs the
-- session's steps, lets the one guest in, shows the chat, and the server
-- greets every new day in the chat.
function LuaGameDelegate:OnGameHosted(error) SampleData.Log("Hosted: " .. error) end
function LuaGameDelegate:OnGameJoined(error) SampleData.Log("Joined: " .. error) end
function LuaGameDelegate:OnGameDisconnected(reason) SampleData.Log("Disconnected: " .. reason) end
function LuaGameDelegate:OnPlayerConnecting(peer)
    SampleData.Log("Player connecting: " .. peer)
    return true
end
function LuaGameDelegate:OnPlayerConnected(player) SampleData.Log("Player connected: " .. player:GetPeerID()) end
function LuaGameDelegate:OnPlayerReady(player) SampleData.Log("Player ready: " .. player:GetPeerID()) end
function LuaGameDelegate:OnPlayerDisconnected(player, reason)
    SampleData.Log("Player disconnected: " .. player:GetPeerID())
end
-- A peer that stops answering is told apart before it times out.
function LuaGameDelegate:OnPlayerConnectionStall(player) SampleData.Log("Player stalled: " .. player:GetPeerID()) end
function LuaGameDelegate:OnPlayerConnectionResume(player) SampleData.Log("Player resumed: " .. player:GetPeerID()) end
function LuaGameDelegate:OnChatMessage(flag, kind, line)
    SampleData.Log("Chat: " .. gConfigHelper:ToAsciiUnsafe(line))
end

function SampleData.SendChat(text)
    local line = LuaUnicodeString:Instance()
    for i = 1, #text do line:AppendChar(string.byte(text, i)) end
    gMultiplayerEngine:SendChatMessageUnicharPtr(false, line:GetUnicharPtr())
end

local baseOnTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseOnTick(self)
    local day = gScene and gScene:GetCurrentDay()
    if day and day ~= SampleData.ChatDay then
        SampleData.ChatDay = day
        if gMultiplayerEngine and gMultiplayerEngine:IsServer() then
            SampleData.SendChat("Day " .. day .. " begins")
        end
    end
end

-- The courier marker: on the server a replicated entity that follows the
-- focused dweller, carrying its position and heading in the common
-- properties and its body's root animation in properties 3 and 4; on the
-- client its proxy, which wears a dweller's body that plays the animation.
-- Both sides log what they show, so the session check can compare them.
gLua:RegisterClass("CourierMarker", "Entity")
local COURIER_ANIM = 3

function CourierMarker:InitMPProperties()
    self:MPPropAddAnim(0, MPPROPFLAG_NULL, "anim")
    self:MPPropAddFloat(0, MPPROPTYPE_FLOAT_ANIM_PROGRESS, MPPROPFLAG_NULL, 0, 1, 0.01, "progress")
    self:MPPropRaisePositionFlag(MPPROPFLAG_CALLBACK)
    -- Weak handles: a scene change may end the marker and the bodies.
    SampleData.Courier = LuaEntityPointer:Instance(self)
    SampleData.CourierShown = nil
    if self:IsMultiplayerProxy() then
        local body = gEntityManager:CreateEntityInGame("Chars/DwellerBody", self)
        self:SetMPAvatarMesh(body)
        SampleData.CourierBody = LuaEntityPointer:Instance(body)
        SampleData.Log("Courier proxy created: mid " .. self:GetMultiplayerId())
    end
end

-- Activation and the end of the session's entities need nothing more.
function CourierMarker:OnNetInit() end
function CourierMarker:OnNetDestroy() end

-- The proxy logs the path it shows.
function CourierMarker:OnPropertiesReplicated()
    if not self:IsMultiplayerProxy() then return end
    local xz, y = self:MPPropGetVec(0), self:MPPropGetFloat(1)
    local last = SampleData.CourierShown
    -- Every tenth of a metre of the shown path.
    if not last or math.abs(xz.x - last[1]) + math.abs(y - last[2]) + math.abs(xz.z - last[3]) >= 0.1 then
        SampleData.CourierShown = {xz.x, y, xz.z}
        SampleData.Log(string.format("Courier shown at %.4f %.4f %.4f yaw %.1f", xz.x, y, xz.z,
                                     self:MPPropGetVec(2).y))
    end
end

-- A spectator's greeting, run on the server for the player who sent it.
function Player:Wave() SampleData.Log("Spectator waved: peer " .. self:GetPeerID()) end
ReplicateMethod(Player, "Wave", toServer, reliable)

local baseOnGameJoined = LuaGameDelegate.OnGameJoined
function LuaGameDelegate:OnGameJoined(error)
    baseOnGameJoined(self, error)
    if error == 0 then gMultiplayerEngine:GetLocalPlayer():Wave() end
end

-- The server's marker follows the focused dweller, and its body's root
-- animation is written into the marker's properties every frame.
function SampleData.FollowFocusedDweller()
    local focus = gGameDelegate and gGameDelegate:GetFocusData()
    local dweller = focus and focus:GetFocusedDweller()
    local body = dweller and dweller:GetCollidableChild()
    if not body then return end
    local courier = SampleData.Courier and SampleData.Courier:Get()
    if not courier then
        courier = gEntityManager:CreateEntityInGame("HelperObjects/CourierMarker", nil,
                                                    dweller:GetGlobalLocationMatrix(),
                                                    ENTITYCREATION_MULTIPLAYER_AUTHORITY)
        if not courier then return end
        SampleData.Log("Courier created: mid " .. courier:GetMultiplayerId())
        SampleData.MakeSwarm(dweller:GetGlobalPosition())
    end
    local source = SampleData.CourierSource and SampleData.CourierSource:Get()
    if source ~= body or SampleData.CourierHolder ~= courier then
        if source then source:ReplicateAnimDisable() end
        body:ReplicateAnimEnable(courier, COURIER_ANIM, COURIER_ANIM + 1)
        SampleData.CourierSource = LuaEntityPointer:Instance(body)
        SampleData.CourierHolder = courier
    end
    local location = dweller:GetGlobalLocationMatrix()
    courier:MPPropSetLocation(location)
    -- The path the server sets, each change of it.
    local p, last = dweller:GetGlobalPosition(), SampleData.CourierSet
    if not last or math.abs(p.x - last[1]) + math.abs(p.y - last[2]) + math.abs(p.z - last[3]) >= 0.001 then
        SampleData.CourierSet = {p.x, p.y, p.z}
        SampleData.Log(string.format("Courier set at %.4f %.4f %.4f", p.x, p.y, p.z))
    end
end

-- The swarm: SWARM_SIZE markers on a ring around where the courier was made,
-- turning a little every frame, so each network step carries a record of
-- every one of them. The client logs once all of them are live proxies.
gLua:RegisterClass("SwarmMarker", "Entity")
SampleData.SWARM_SIZE = 256
local SWARM_RADIUS = 3

function SwarmMarker:InitMPProperties()
    if not self:IsMultiplayerProxy() then return end
    local live = {}
    for _, handle in ipairs(SampleData.SwarmProxies or {}) do
        if handle:Get() then live[#live + 1] = handle end
    end
    live[#live + 1] = LuaEntityPointer:Instance(self)
    SampleData.SwarmProxies = live
    if #live == SampleData.SWARM_SIZE then
        SampleData.Log("Swarm replicated: " .. #live .. " markers live")
    end
end
function SwarmMarker:OnNetInit() end
function SwarmMarker:OnNetDestroy() end

function SampleData.MakeSwarm(centre)
    -- The markers outlive a scene: the last scene's swarm goes first.
    for _, handle in ipairs(SampleData.Swarm or {}) do
        local marker = handle:Get()
        if marker then gEntityManager:DestroyEntity(marker) end
    end
    SampleData.Swarm = {}
    SampleData.SwarmCentre = {centre.x, centre.y, centre.z}
    SampleData.SwarmTurn = 0
    local location = Matrix:Instance()
    for i = 1, SampleData.SWARM_SIZE do
        location:LoadTranslation(centre.x, centre.y, centre.z)
        local marker = gEntityManager:CreateEntityInGame("HelperObjects/SwarmMarker", nil, location,
                                                         ENTITYCREATION_MULTIPLAYER_AUTHORITY)
        if not marker then return end
        SampleData.Swarm[i] = LuaEntityPointer:Instance(marker)
    end
    SampleData.Log("Swarm created: " .. SampleData.SWARM_SIZE .. " markers")
end

function SampleData.MoveSwarm()
    if not SampleData.Swarm then return end
    SampleData.SwarmTurn = SampleData.SwarmTurn + 0.01
    local c, location = SampleData.SwarmCentre, Matrix:Instance()
    for i, handle in ipairs(SampleData.Swarm) do
        local marker = handle:Get()
        if marker then
            local angle = SampleData.SwarmTurn + 2 * math.pi * i / SampleData.SWARM_SIZE
            location:LoadTranslation(c[1] + SWARM_RADIUS * math.cos(angle), c[2], c[3] + SWARM_RADIUS * math.sin(angle))
            marker:MPPropSetLocation(location)
        end
    end
end

-- The animation a side's courier body plays, logged as it changes.
function SampleData.LogCourierAnimation()
    local handle = SampleData.CourierBody or SampleData.CourierSource
    local body = handle and handle:Get()
    if not body then return end
    local id = body:GetReplicatedEncAnimData() % 128
    if id ~= SampleData.CourierAnimation then
        SampleData.CourierAnimation = id
        SampleData.Log("Courier plays animation " .. id)
    end
end

local baseCourierTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseCourierTick(self)
    if gMultiplayerEngine and gMultiplayerEngine:IsServer() then
        SampleData.FollowFocusedDweller()
        SampleData.MoveSwarm()
    end
    if gMultiplayerEngine then SampleData.LogCourierAnimation() end
end
