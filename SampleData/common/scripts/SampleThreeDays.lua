-- The three days' game ("SampleThreeDays"): a travelling trader comes to the
-- door on day 2 and offers his trade, the shelter is raided on the second
-- night, and on day 3 a bandage from the stores dresses the worst wound,
-- two dwellers talk and the hungriest go to eat by themselves.
SampleThreeDays = SampleThreeDays or {}
SampleThreeDays.Scenario = "SampleThreeDays"
-- Hunger a day brings in this game beyond the sample's daily change: the
-- hungriest of the family are very hungry by the third morning.
SampleThreeDays.ExtraHunger = 8

local function InThreeDays()
    return gGameDelegate ~= nil and gGameDelegate:GetScenarioName() == SampleThreeDays.Scenario
end

-- The shelter's stock of the goods the travelling trader deals in.
local function Goods(user)
    local counts = {}
    for _, name in ipairs({ "Scrap", "Wood" }) do
        counts[#counts + 1] = name .. " " .. tostring(user:GetGlobalItemCount(name))
    end
    return table.concat(counts, ", ")
end

-- A trader who came on a visit (his trading component's script class is
-- "SampleTrader") offers the trade once he stands in the scene.
SampleThreeDays.Traders = {}

local baseAddToHost = SampleTrader.OnAddToHost
function SampleTrader:OnAddToHost()
    baseAddToHost(self)
    local host = self.GetMyHost and self:GetMyHost()
    if host then
        SampleThreeDays.Traders[#SampleThreeDays.Traders + 1] = LuaEntityPointer:Instance(host)
    end
end

function SampleThreeDays.OfferTrades()
    local waiting = {}
    for _, pointer in ipairs(SampleThreeDays.Traders) do
        local trader = pointer:Get()
        if trader and trader.AddAction and trader:HasTag("Visitor") and not trader:GetActionWithTag("Trade") then
            local action = trader:AddAction("SampleTradeAction")
            SampleData.Log("Main script: the visiting " .. tostring(trader:GetName()) .. " offers " ..
                           (action and action:GetLuaClass() or "nothing"))
        elseif trader and not trader:HasTag("Visitor") and not trader:GetActionWithTag("Trade") then
            -- Not tagged yet: the visit tags its visitors once they are made.
            waiting[#waiting + 1] = pointer
        end
    end
    SampleThreeDays.Traders = waiting
end

-- The trade's goods before it and once it has been committed.
local baseTradeBegin = SampleTradeAction.OnBegin
function SampleTradeAction:OnBegin(user)
    if user and InThreeDays() then
        SampleData.Log("Three days: before the trade the stock holds " .. Goods(user))
        SampleThreeDays.Trader = user
    end
    baseTradeBegin(self, user)
end

local baseEndTrading = SampleTrader.EndTrading
function SampleTrader:EndTrading(result)
    baseEndTrading(self, result)
    if SampleThreeDays.Trader then
        SampleThreeDays.TradeOver = true
    end
end

-- The daily change of the needs, with this game's extra hunger.
local baseTickParameters = DwellerParams.TickParameters
function DwellerParams:TickParameters(flag, locked)
    local item = self:GetItemEntity()
    if item and InThreeDays() then
        local hungerLocked = false
        for _, name in ipairs(locked) do
            hungerLocked = hungerLocked or name == "Hungry"
        end
        if not hungerLocked then
            item:SetParameterValue("Hungry", item:GetParameterValue("Hungry") + SampleThreeDays.ExtraHunger)
        end
    end
    baseTickParameters(self, flag, locked)
end

-- The bandage: the stores offer "SampleBandageAction". The dweller sent
-- walks to the shelves, takes a bandage from the shelter's stock and dresses
-- the worst wound of those at home (their own, when it is theirs).
gLua:RegisterClass("SampleBandageAction", "QVOstrakItemAction")
SampleThreeDays.Dressings = {}

-- The most wounded dweller in the shelter; nil when nobody is wounded.
function SampleThreeDays.WorstWounded()
    local worst, most = nil, 0
    for i = 0, gOstrakScene and gOstrakScene:GetDwellerCount() - 1 or -1 do
        local d = gOstrakScene:GetDweller(i)
        local wound = d and d.GetParameterValue and d:GetParameterValue("Wounded") or 0
        if d and not d:HasTag("Dead") and wound > most then
            worst, most = d, wound
        end
    end
    return worst
end

function SampleBandageAction:OnInit()
    self:SetVisibleInContextMenu(true)
    -- Shown greyed while nobody is wounded: a hidden action would have the
    -- shelves' menu built anew on every refresh.
    self:SetVisibleWhenDisabled(true)
    self:SetIcon(14, "UI/ItemIcons", false)
    self:SetActionMinRange(0.2)
    self:SetActionMaxRange(0.8)
    self:AddTag("Dress")
    self:RegisterAsListenerOnGlobalInventoryChange()
end

function SampleBandageAction:OnInventoryChange()
    self:RequireRefresh()
end

function SampleBandageAction:IsEnabled(user)
    if user == nil then
        return true
    end
    return not user:HasTag("Dead") and user:GetGlobalItemCount("Bandage") > 0 and
           SampleThreeDays.WorstWounded() ~= nil
end

function SampleBandageAction:GetLocalPosition(user) return 0, 0, 0 end

function SampleBandageAction:OnBegin(user)
    SampleThreeDays.Dressings[tostring(self:GetOwner():GetName())] = { User = user, Steps = 0 }
    self:ShowProgressAnimation(false)
    self:UpdateProgress(0)
end

-- Thirty logic steps at the shelves, then the dressing.
function SampleBandageAction:OnUpdate()
    local dressing = SampleThreeDays.Dressings[tostring(self:GetOwner():GetName())]
    if not dressing then
        return
    end
    dressing.Steps = dressing.Steps + 1
    self:UpdateProgress(dressing.Steps / 30)
    if dressing.Steps < 30 then
        return
    end
    self:HideProgressAnimation(false)
    local patient = SampleThreeDays.WorstWounded()
    if patient and patient:ConsumeGlobalItem("Bandage", false) then
        SampleData.Log("Main script: " .. tostring(dressing.User:GetName()) .. " dresses the wounds of " ..
                       tostring(patient:GetName()) .. " with a bandage")
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    else
        self:Complete(OSTRAK_ACTIONCOMPLETE_REFUSED)
    end
end

function SampleBandageAction:OnComplete(result)
    SampleThreeDays.Dressings[tostring(self:GetOwner():GetName())] = nil
end

function SampleBandageAction:OnInterrupt()
    SampleThreeDays.Dressings[tostring(self:GetOwner():GetName())] = nil
end

-- On the third day, once the weather has been heard on the radio, the two
-- dwellers who are not chosen talk a couple of seconds later (the "CheerUp"
-- dialogue, a bubble over each speaker in turn).
SampleThreeDays.Talk = { Time = 0, Done = false, Listened = false }

function SampleThreeDays.TalkOnDayThree()
    local talk = SampleThreeDays.Talk
    if talk.Done or not gOstrakScene or gOstrakScene:GetCurrentDay() ~= 3 then
        return
    end
    -- The radio's panel holds the game while it is open.
    if SampleRadio and SampleRadio.Listening then
        talk.Listened = true
        return
    end
    if not talk.Listened or gGame:IsGameplayPaused() then
        return
    end
    local focused = gGameDelegate:GetFocusData():GetFocusedDweller()
    if not focused then
        return
    end
    talk.Time = talk.Time + gGame:GetElapsedGameTime()
    if talk.Time < 2 then
        return
    end
    local pair = {}
    for i = 0, gOstrakScene:GetDwellerCount() - 1 do
        local d = gOstrakScene:GetDweller(i)
        if d and tostring(d:GetName()) ~= tostring(focused:GetName()) and not d:HasTag("Dead") and #pair < 2 then
            pair[#pair + 1] = d
        end
    end
    if #pair < 2 then
        return
    end
    talk.Done = true
    SampleData.Log("Main script: on day 3 " .. tostring(pair[1]:GetName()) .. " cheers " ..
                   tostring(pair[2]:GetName()) .. " up")
    pair[1]:StartCheerConversation(pair[2])
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleThreeDays.Dressings = {}
    SampleThreeDays.Pending = true
end

local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if not InThreeDays() then
        return
    end
    if SampleThreeDays.Pending and gOstrakScene then
        local storage = gEntityManager:FindEntityByName("Storage")
        if storage and storage.AddAction and not storage:GetActionWithTag("Dress") then
            local action = storage:AddAction("SampleBandageAction")
            SampleData.Log("Main script: the Storage offers " .. (action and action:GetLuaClass() or "nothing"))
        end
        SampleThreeDays.Pending = false
    end
    SampleThreeDays.OfferTrades()
    if SampleThreeDays.TradeOver then
        SampleThreeDays.TradeOver = false
        SampleData.Log("Three days: after the trade the stock holds " .. Goods(SampleThreeDays.Trader))
        SampleThreeDays.Trader = nil
    end
    SampleThreeDays.TalkOnDayThree()
end
