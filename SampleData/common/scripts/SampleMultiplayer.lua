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
function LuaGameDelegate:OnChatMessage(flag, kind, line)
    SampleData.Log("Chat: " .. gConfigHelper:ToAsciiUnsafe(line))
end

function SampleData.SendChat(text)
    local line = LuaUnicodeString:Instance()
    for i = 1, #text do line:AppendChar(string.byte(text, i)) end
    gMultiplayerEngine:SendChatMessageUnicharPtr(false, line)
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
