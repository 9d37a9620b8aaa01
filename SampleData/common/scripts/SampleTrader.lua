-- The sample trader's script class (the trading component of the template
-- Chars/Trader): told when the trader is set up and when a trade ends, with
-- its result (0 dropped, 1 concluded, 4 concluded with an item he wants most).
gLua:RegisterClass("SampleTrader", "")
function SampleTrader:OnAddToHost() end
function SampleTrader:OnRemoveFromHost() end
function SampleTrader:SetupTrader()
    SampleData.Log("Main script: the trader is set up")
end
function SampleTrader:EndTrading(result)
    SampleData.Log("Main script: a trade ended with result " .. tostring(result))
end
