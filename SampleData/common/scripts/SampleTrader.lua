-- The sample trader's script class (the trading component of the template
-- Chars/Trader): told when the trader is set up and when a trade ends, with
-- its result (0 dropped, 1 concluded, 4 concluded with an item he wants most).
gLua:RegisterClass("SampleTrader", "OstrakComponent")
function SampleTrader:OnAddToHost() end
function SampleTrader:OnRemoveFromHost() end
function SampleTrader:SetupTrader()
    SampleData.Log("Main script: the trader is set up")
end
function SampleTrader:EndTrading(result)
    SampleData.Log("Main script: a trade ended with result " .. tostring(result))
    -- The shelter's stock is told once the trade has been committed.
    if SampleTrade and SampleTrade.User then
        SampleTrade.Report = true
    end
end

-- "SampleTradeAction": a trader standing in the shelter offers it in the
-- focused dweller's context menu. The dweller walks up to him and the
-- trading panel opens on the shelter's stock; the panel holds the game
-- while it is open, so the action itself is over once it opened.
gLua:RegisterClass("SampleTradeAction", "QVOstrakItemAction")
SampleTrade = SampleTrade or { Pending = false }

function SampleTradeAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetIcon(5, "UI/ActionIcons", false)
    self:SetActionMinRange(0.5)
    self:SetActionMaxRange(1.5)
    self:AddTag("Trade")
end

function SampleTradeAction:IsEnabled(user)
    return user == nil or not user:HasTag("Dead")
end

function SampleTradeAction:GetLocalPosition(user) return 0, 0, 0 end

-- The shelter's stock of the goods the sample trade exchanges.
local function Stock(user)
    local counts = {}
    for _, name in ipairs({ "Food", "Water" }) do
        counts[#counts + 1] = name .. " " .. tostring(user:GetGlobalItemCount(name))
    end
    return table.concat(counts, ", ")
end

function SampleTradeAction:OnBegin(user)
    local trader = self:GetOwner()
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " trades with " ..
                   tostring(trader:GetName()) .. "; the stock holds " .. (user and Stock(user) or "nothing"))
    SampleTrade.User = user
    trader:StartTrading(user)
end

function SampleTradeAction:OnUpdate()
    self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
end

-- Every trader of the scene (an entity named "Trader") offers the trade
-- once the scene is there.
function SampleTrade.Offer()
    local trader = gEntityManager:FindEntityByName("Trader")
    if not trader or not trader.AddAction or trader:GetActionWithTag("Trade") then
        return
    end
    local action = trader:AddAction("SampleTradeAction")
    SampleData.Log("Main script: the Trader offers " .. (action and action:GetLuaClass() or "nothing"))
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleTrade.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if SampleTrade.Pending and gOstrakScene then
        SampleTrade.Pending = false
        SampleTrade.Offer()
    end
    if SampleTrade.Report then
        SampleTrade.Report = false
        SampleData.Log("Main script: after the trade the stock holds " .. Stock(SampleTrade.User))
        SampleTrade.User = nil
    end
end
