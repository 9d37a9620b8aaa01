-- The sample's item actions: the bed offers "SampleSleepAction" and the
-- stove "SampleCookAction". Both show in the focused dweller's context menu,
-- refuse nobody, stand the dweller within a band beside their stop points
-- and finish by themselves after a few logic steps (of the item's update,
-- or of the game's tick where the scene does not update its items). Once
-- the shelter is loaded the first dweller of the scene performs both, so
-- that every run goes through their begin, update and completion.
gLua:RegisterClass("SampleSleepAction", "QVOstrakItemAction")
gLua:RegisterClass("SampleCookAction", "QVOstrakItemAction")

SampleItemActions = {
    Steps = { SampleSleepAction = 6, SampleCookAction = 4 },
    Done = {}, Stepped = {}, Begun = {}, Cooked = 0,
}

local function Setup(action, icon)
    action:SetVisibleInContextMenu(true)
    action:SetVisibleWhenDisabled(true)
    action:SetIcon(icon, "UI/ActionIcons", false)
    action:SetActionMinRange(0.5)
    action:SetActionMaxRange(1.5)
    action:AddSpeechOnFailure("Speech/NotNow")
end

local function Begin(action, user)
    SampleItemActions.Done[action:GetLuaClass()] = 0
    action:ShowProgressAnimation(false)
    action:UpdateProgress(0)
    SampleData.Log("Main script: " .. action:GetLuaClass() .. " begins on " .. tostring(action:GetOwner():GetName()))
end

-- One step of work; the last one completes the action.
local function Update(action)
    local class = action:GetLuaClass()
    -- One step a logic step, whether the scene or the game's tick asks.
    if SampleItemActions.Stepped[class] == SampleData.Ticks then
        return
    end
    SampleItemActions.Stepped[class] = SampleData.Ticks
    local steps = SampleItemActions.Steps[class] or 1
    local done = (SampleItemActions.Done[class] or 0) + 1
    SampleItemActions.Done[class] = done
    action:UpdateProgress(done / steps)
    if done >= steps then
        action:HideProgressAnimation(false)
        action:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end

local function Complete(action, result)
    SampleData.Log("Main script: " .. action:GetLuaClass() .. " completes with " .. tostring(result))
end

function SampleSleepAction:OnInit() Setup(self, 0) end
function SampleSleepAction:IsEnabled(user) return user == nil or not user:HasTag("Dead") end
function SampleSleepAction:OnBegin(user) Begin(self, user) end
function SampleSleepAction:OnUpdate() Update(self) end
function SampleSleepAction:OnComplete(result) Complete(self, result) end
function SampleSleepAction:GetLocalPosition(user) return 0, 0, 0 end

function SampleCookAction:OnInit()
    Setup(self, 1)
    self:SetCount(0)
    self:SetCountTotal(3)
end
function SampleCookAction:IsEnabled(user) return true end
function SampleCookAction:OnBegin(user) Begin(self, user) end
function SampleCookAction:OnUpdate() Update(self) end
function SampleCookAction:OnComplete(result)
    if result == OSTRAK_ACTIONCOMPLETE_SUCCESS then
        SampleItemActions.Cooked = math.min(SampleItemActions.Cooked + 1, 3)
        self:SetCount(SampleItemActions.Cooked)
    end
    Complete(self, result)
end
function SampleCookAction:GetLocalPosition(user) return 0, 0, 0 end

-- Offers the actions and has the first dweller begin them.
function SampleItemActions.Offer()
    local dweller = gOstrakScene and gOstrakScene:GetDwellerCount() > 0 and gOstrakScene:GetDweller(0)
    for _, pair in ipairs({ { "Bed", "SampleSleepAction" }, { "Stove", "SampleCookAction" } }) do
        local item = gEntityManager:FindEntityByName(pair[1])
        if item and item.AddAction then
            local action = item:AddAction(pair[2])
            SampleData.Log("Main script: the " .. pair[1] .. " offers " .. (action and action:GetLuaClass() or "nothing"))
            if action and dweller then
                table.insert(SampleItemActions.Begun, action)
                action:Begin(dweller)
            end
        end
    end
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    -- The last scene's items went with it.
    SampleItemActions.Begun = {}
    SampleItemActions.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    -- Outside the day's flow the scene does not tick its items: the game's
    -- tick works the begun actions on.
    for _, action in ipairs(SampleItemActions.Begun) do
        if action:GetIsRunning() then
            Update(action)
        end
    end
    if SampleItemActions.Pending and gOstrakScene then
        SampleItemActions.Pending = false
        SampleItemActions.Offer()
    end
end
