-- The loot of the sample location: each loot crate offers
-- "SampleSearchAction". The scavenger who performs it (a few logic steps at
-- the crate) opens the crate: the inventory shows the crate's contents
-- beside the backpack, to take over ("Take all") before going home.
gLua:RegisterClass("SampleSearchAction", "QVOstrakItemAction")

SampleLocationLoot = { Steps = 3, Done = {}, Users = {}, Crates = { "CrateNorth", "CrateSouth" } }

function SampleSearchAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetIcon(8, "UI/ActionIcons", false)
    self:SetActionMinRange(0.0)
    self:SetActionMaxRange(1.5)
end
function SampleSearchAction:IsEnabled(user) return user == nil or not user:HasTag("Dead") end
function SampleSearchAction:OnBegin(user)
    local crate = self:GetOwner():GetName()
    SampleLocationLoot.Done[crate] = 0
    SampleLocationLoot.Users[crate] = user
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " searches " .. tostring(crate))
end
function SampleSearchAction:OnUpdate()
    local crate = self:GetOwner():GetName()
    SampleLocationLoot.Done[crate] = (SampleLocationLoot.Done[crate] or 0) + 1
    if SampleLocationLoot.Done[crate] >= SampleLocationLoot.Steps then
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end
function SampleSearchAction:OnComplete(result)
    local owner = self:GetOwner()
    local user = SampleLocationLoot.Users[owner:GetName()]
    SampleLocationLoot.Users[owner:GetName()] = nil
    if result == OSTRAK_ACTIONCOMPLETE_SUCCESS and user then
        owner:GiveAllEquipmentElementsTo(user)
    end
end
function SampleSearchAction:GetLocalPosition(user) return 0, 0, 0 end

-- Offered as soon as the location's scene is loaded, as the way out is.
local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    for _, name in ipairs(SampleLocationLoot.Crates) do
        local crate = gEntityManager:FindEntityByName(name)
        if crate and crate.AddAction then
            crate:AddAction("SampleSearchAction")
            SampleData.Log("Main script: " .. name .. " can be searched")
        end
    end
end
function SampleSearchAction:OnInterrupt()
    SampleData.Log("Main script: the search of " .. tostring(self:GetOwner():GetName()) .. " is broken off")
end
