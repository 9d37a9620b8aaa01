-- The script side of the shelter's objects: the construction sites and the
-- heaters. "SampleStoveHeater" is the
-- stove's: it learns its capacity when the stove is set up, shows the fire
-- from the fuel left after every burning step (0 out, up to 4 a full
-- stove), and after a load restores the fire it had.
gLua:RegisterClass("SampleStoveHeater", "OstrakComponent")

function SampleStoveHeater:OnAddToHost() end
function SampleStoveHeater:OnRemoveFromHost() end

function SampleStoveHeater:InitHeater(maxFuel)
    SampleData.Log(string.format("Heater script: the stove holds up to %g units of fuel", maxFuel))
end

function SampleStoveHeater:ShowFire(level)
    if level ~= SampleStoveHeater.Fire then
        SampleStoveHeater.Fire = level
        SampleData.Log("Heater script: the stove's fire shows " .. (level > 0 and level or "out"))
    end
end

function SampleStoveHeater:UpdateHeaterAfterLoad(animationId)
    self:ShowFire(animationId)
end

function SampleStoveHeater:Update()
    local host = self:GetMyHost()
    if host and host.GetFuel then
        self:ShowFire(math.floor(host:GetFuel() + 0.5))
    end
end

-- Construction sites show their work through the crafting calls; the
-- sample's sites have nothing to animate.
gLua:RegisterClass("OstrakConstructionComponent", "OstrakComponent")
for _, name in ipairs({ "OnBeginCrafting", "OnResumeCrafting", "OnDeviceCraftingBegin",
                        "OnDeviceCraftingProgressUpdate", "OnCraftingComplete",
                        "UpdateCrafterProgressAfterLoad" }) do
    OstrakConstructionComponent[name] = function(self) end
end
