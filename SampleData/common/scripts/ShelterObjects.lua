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

-- The terminal's label, on the terminal's UI controller: a dark panel of 200
-- x 48 pixels (2 x 0.48 world units) titled "TERMINAL", standing upright one
-- unit in front of the terminal with its top edge 2.4 above the terminal's
-- foot, centred over it. The controller hides the panel when it shows the
-- element bare, and the label shows it again. The world UI entity stands at
-- the centre of the terminal's box, so the panel is placed from there.
gLua:RegisterClass("SampleTerminalLabel", "OstrakUIControllerComponent")

function SampleTerminalLabel:OnAddToHost()
    -- The element itself draws nothing: it only carries the panel.
    local element = UIElement:new()
    element:SetSize(0, 0)
    local panel = UIElement:new()
    panel:SetName("TerminalPanel")
    panel:SetSize(200, 48)
    panel:SetColor(0.1, 0.12, 0.16, 0.85)
    -- The world UI's pixel plane lies flat (its y runs along the world's
    -- -z): a quarter turn about x stands the panel up, its y running down.
    panel:SetRotation(90, 0, 0)
    local title = UIText:new("TERMINAL", "DejaVuSans", 32)
    title:SetPosition(12, 36)
    title:SetColor(0.55, 0.95, 0.6, 1)
    panel:AddChild(title)
    element:AddChild(panel)
    self:SetWorldUIElement(element)
end

function SampleTerminalLabel:OnRemoveFromHost() end

function SampleTerminalLabel:OnInitializeUI()
    local element, entity, host = self:GetWorldUIElement(), self:GetWorldUIEntity(), self:GetMyHost()
    local panel = element and element:FindElementByName("TerminalPanel")
    if not panel or not entity or not host then
        return
    end
    -- The element's origin is at the world UI entity; a pixel is 0.01 world
    -- units, x along the world's x, y along -z and depth along -y.
    local at, foot = entity:GetGlobalPosition(), host:GetGlobalPosition()
    local x, y, z = foot.x - 1 - at.x, foot.y + 2.4 - at.y, foot.z - 1 - at.z
    panel:SetPosition(100 * x, -100 * z, -100 * y)
    panel:SetVisible(true, true, true)
    GameConsole:Print(string.format("Sample shelter: terminal labelled, the label's top %.2f above its world UI", y))
end

SampleTerminalLabel.OnAfterShowingUI = SampleTerminalLabel.OnInitializeUI
