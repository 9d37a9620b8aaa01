-- The sample location's old furniture. The wardrobe in the yard offers
-- "ChopAction": the scavenger who performs it (a few logic steps at the
-- wardrobe) chops it up, and the wardrobe's chopping component leaves its
-- debris with the wood. The owners' private cupboard is watched by the
-- location's thief module: taking from it counts as stealing.
gLua:RegisterClass("ChopAction", "QVOstrakItemAction")
-- The wardrobe's chopping component runs in its script class when it is
-- added to the wardrobe and taken off it; the sample's wardrobe has nothing
-- to show then.
gLua:RegisterClass("OstrakChoppingComponent", "OstrakComponent")
function OstrakChoppingComponent:OnAddToHost() end
function OstrakChoppingComponent:OnRemoveFromHost() end

SampleLocationWardrobe = { Steps = 4, Done = {} }

function ChopAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetIcon(7, "UI/ActionIcons", false)
    self:SetActionMinRange(0.0)
    self:SetActionMaxRange(1.5)
end
function ChopAction:IsEnabled(user) return user == nil or not user:HasTag("Dead") end
function ChopAction:OnBegin(user)
    local name = self:GetOwner():GetName()
    SampleLocationWardrobe.Done[name] = 0
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " chops " .. tostring(name))
end
function ChopAction:OnUpdate()
    local name = self:GetOwner():GetName()
    SampleLocationWardrobe.Done[name] = (SampleLocationWardrobe.Done[name] or 0) + 1
    if SampleLocationWardrobe.Done[name] >= SampleLocationWardrobe.Steps then
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end
function ChopAction:OnComplete(result)
    if result ~= OSTRAK_ACTIONCOMPLETE_SUCCESS then
        SampleData.Log("Main script: the chopping of " .. tostring(self:GetOwner():GetName()) .. " is broken off")
    end
end
function ChopAction:GetLocalPosition(user) return 0, 0, 0 end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    local wardrobe = gEntityManager:FindEntityByName("Wardrobe")
    if wardrobe and wardrobe.AddAction then
        wardrobe:AddAction("ChopAction")
        SampleData.Log("Main script: the wardrobe can be chopped")
    end
end

-- The yard's world message: its component has built the plate on the
-- message's in-world UI child; the script writes the line.
local function WriteYardMessage()
    local sign = gEntityManager:FindEntityByName("YardMessage")
    local label = sign and sign:GetChildByName("Label")
    local plate = label and tolua.cast(label, "InGameUIEntity"):GetUIElement()
    local line = plate and plate:FindElementByName("MessageText")
    if line then
        tolua.cast(line, "UIText"):SetLocalizedText("Locations/SampleLocation/YardMessage")
        local text = gConfigHelper:ToAsciiUnsafe(gConfigHelper:GetLocalizedString("Locations/SampleLocation/YardMessage"))
        SampleData.Log("Main script: the yard's message reads " .. string.gsub(text or "", "[%c\128-\255]", "?"))
    end
end

-- Once the location's scene is prepared (its loot placed): one thief module
-- per location state, added on the first visit, whose value is counted over
-- the private containers only.
local baseAfterInit = OstrakScene.OnAfterInit
function OstrakScene:OnAfterInit(firstVisit)
    if baseAfterInit then baseAfterInit(self, firstVisit) end
    WriteYardMessage()
    local state = gEntityManager:FindEntityByName("PrivateCupboard") and self:GetLocationState()
    if not (firstVisit and state) or state:GetQuestModuleByIndex(0) then return end
    local module = state:GetQuestModuleByIndex(state:AddQuestModule("OstrakQuestModuleThief"))
    if module then
        local thief = tolua.cast(module, "OstrakQuestModuleThief")
        thief:RegisterItemTagsList("Edible")
        thief:SetUseOnlyPrivateContainers(true)
        thief:SetTheftPercentageThreshold(0.25)
        thief:CalculateInitialItemsValue()
        SampleData.Log("Main script: the thief module watches the private cupboard")
    end
end

-- The owners' cupboard is searched as the crates are (SampleLocationLoot.lua):
-- what the scavenger takes from it the thief module counts as stolen.
local baseCupboardAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseCupboardAfterSwitchScene(self)
    local cupboard = gEntityManager:FindEntityByName("PrivateCupboard")
    if cupboard and cupboard.AddAction then
        cupboard:AddAction("SampleSearchAction")
        SampleData.Log("Main script: the private cupboard can be searched")
    end
end
