-- The way out of the sample location: "ExitHatch" offers
-- "SampleLeaveAction"; the scavenger sent there by the HUD's go-home button
-- performs it for a few logic steps and leaves, which ends the night.
gLua:RegisterClass("SampleLeaveAction", "QVOstrakItemAction")

SampleLocationExit = { Steps = 3, Done = 0 }

function SampleLeaveAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetIcon(12, "UI/ActionIcons", false)
    self:SetActionMinRange(0.0)
    self:SetActionMaxRange(1.5)
end
function SampleLeaveAction:IsEnabled(user) return user == nil or not user:HasTag("Dead") end
function SampleLeaveAction:OnBegin(user)
    SampleLocationExit.Done = 0
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " leaves the location")
end
function SampleLeaveAction:OnUpdate()
    SampleLocationExit.Done = SampleLocationExit.Done + 1
    if SampleLocationExit.Done >= SampleLocationExit.Steps then
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end
function SampleLeaveAction:OnComplete(result)
    if result == OSTRAK_ACTIONCOMPLETE_SUCCESS and gGameDelegate then
        gGameDelegate:OnExitLocation()
    end
end
function SampleLeaveAction:GetLocalPosition(user) return 0, 0, 0 end

-- Offered as soon as the location's scene is loaded, before its night begins.
local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    local hatch = gEntityManager:FindEntityByName("ExitHatch")
    if hatch and hatch.AddAction then
        local action = hatch:AddAction("SampleLeaveAction")
        SampleData.Log("Main script: the way out offers " .. (action and action:GetLuaClass() or "nothing"))
    end
end
