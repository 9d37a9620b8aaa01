-- The workshop's guitar: "SampleGuitarAction" (tagged "GuitarAction") in
-- the focused dweller's context menu. The dweller walks up to it and plays
-- for three seconds of game time; a guitar player (the cook) plays a tune
-- meanwhile, and the music waits until she is done.
gLua:RegisterClass("SampleGuitarAction", "QVOstrakItemAction")
SampleGuitar = SampleGuitar or {}
SampleGuitar.Seconds = 3

function SampleGuitarAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetVisibleWhenDisabled(true)
    self:SetIcon(2, "TerminalScreen", false)
    self:SetActionMinRange(0.3)
    self:SetActionMaxRange(1.2)
    self:AddTag("GuitarAction")
end
function SampleGuitarAction:IsEnabled(user) return user == nil or not user:HasTag("Dead") end
function SampleGuitarAction:GetLocalPosition(user) return 0, 0, 0 end
function SampleGuitarAction:OnBegin(user)
    SampleGuitar.Began = gGame:GetElapsedGameTime()
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " takes up the guitar")
end
function SampleGuitarAction:OnUpdate()
    if SampleGuitar.Began and gGame:GetElapsedGameTime() - SampleGuitar.Began >= SampleGuitar.Seconds then
        SampleGuitar.Began = nil
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end
function SampleGuitarAction:OnComplete(result)
    SampleData.Log("Main script: the guitar is put down with " .. tostring(result))
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleGuitar.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if SampleGuitar.Pending and gOstrakScene then
        SampleGuitar.Pending = false
        local guitar = gEntityManager:FindEntityByName("Guitar")
        if guitar and guitar.AddAction then
            local action = guitar:AddAction("SampleGuitarAction")
            SampleData.Log("Main script: the Guitar offers " .. (action and action:GetLuaClass() or "nothing"))
        end
    end
end
