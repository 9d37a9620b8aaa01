-- The stools' "Rest" action: an idle dweller's tree finds a free stool
-- tagged "Rest", reserves its action on the way and sits there a while.
-- The stools are tagged and given the action once the shelter is loaded.
gLua:RegisterClass("SampleRestAction", "QVOstrakItemAction")

SampleRest = { Steps = 50, Done = {}, Pending = false }

function SampleRestAction:OnInit()
    self:SetVisibleInContextMenu(false)
    self:SetActionMinRange(0.3)
    self:SetActionMaxRange(0.8)
end
function SampleRestAction:IsEnabled(user) return true end
function SampleRestAction:OnBegin(user)
    SampleRest.Done[self:GetOwner():GetName()] = 0
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " rests on " ..
                   tostring(self:GetOwner():GetName()))
end
-- Sits for a number of logic steps, then gets up.
function SampleRestAction:OnUpdate()
    local stool = self:GetOwner():GetName()
    local done = (SampleRest.Done[stool] or 0) + 1
    SampleRest.Done[stool] = done
    if done >= SampleRest.Steps then
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end
function SampleRestAction:OnComplete(result)
    SampleData.Log("Main script: the rest on " .. tostring(self:GetOwner():GetName()) .. " ends")
end
function SampleRestAction:GetLocalPosition(user) return 0, 0, 0 end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleRest.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if not (SampleRest.Pending and gOstrakScene) then
        return
    end
    SampleRest.Pending = false
    for _, name in ipairs({ "Stool01", "Stool02" }) do
        local stool = gEntityManager:FindEntityByName(name)
        if stool and stool.AddAction then
            stool:AddTag("Rest")
            local action = stool:AddAction("SampleRestAction")
            if action then
                action:AddTag("Rest")
                SampleData.Log("Main script: " .. name .. " offers a rest")
            end
        end
    end
end
