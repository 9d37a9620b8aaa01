-- The workshop's guitar: "SampleGuitarAction" (tagged "GuitarAction") in
-- the focused dweller's context menu. The dweller walks up to it and plays
-- for 90 frames (three seconds at the game's usual rate); a guitar player
-- (the cook) plays a tune meanwhile, and the music waits until she is done.
gLua:RegisterClass("SampleGuitarAction", "QVOstrakItemAction")
SampleGuitar = SampleGuitar or {}
SampleGuitar.Frames = 90

function SampleGuitarAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetVisibleWhenDisabled(true)
    self:SetIcon(9, "UI/ActionIcons", false)
    self:SetActionMinRange(0.3)
    self:SetActionMaxRange(1.2)
    self:AddTag("GuitarAction")
end
function SampleGuitarAction:IsEnabled(user) return user == nil or not user:HasTag("Dead") end
function SampleGuitarAction:GetLocalPosition(user) return 0, 0, 0 end
function SampleGuitarAction:OnBegin(user)
    SampleGuitar.Began = gGame:GetCurrentFrame()
    SampleGuitar.Running = self
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " takes up the guitar")
end
-- One step, of the item's update or of the game's tick (the scene does not
-- update every item): the play ends once its frames are over.
function SampleGuitar.Step(action)
    if SampleGuitar.Began and gGame:GetCurrentFrame() - SampleGuitar.Began >= SampleGuitar.Frames then
        SampleGuitar.Began = nil
        SampleGuitar.Running = nil
        action:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end
function SampleGuitarAction:OnUpdate() SampleGuitar.Step(self) end
function SampleGuitarAction:OnComplete(result)
    SampleGuitar.Running = nil
    SampleData.Log("Main script: the guitar is put down with " .. tostring(result))
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleGuitar.Running = nil
    SampleGuitar.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if SampleGuitar.Running then
        SampleGuitar.Step(SampleGuitar.Running)
    end
    if SampleGuitar.Pending and gOstrakScene then
        SampleGuitar.Pending = false
        local guitar = gEntityManager:FindEntityByName("Guitar")
        if guitar and guitar.AddAction then
            local action = guitar:AddAction("SampleGuitarAction")
            SampleData.Log("Main script: the Guitar offers " .. (action and action:GetLuaClass() or "nothing"))
        end
    end
end
