-- The shelter's own parameter rules (script class of the shelter controller
-- on "Home"). "Heat", "Hygiene" and "Defense" have five levels of 10 each;
-- a level step moves the value to the level's floor. Each day the shelter
-- gets a little dirtier.
gLua:RegisterClass("ShelterParams", "OstrakParamComponent")

ShelterParams.Levels = { Heat = 5, Hygiene = 5, Defense = 5 }
ShelterParams.StepSize = 10
ShelterParams.DailyChange = { Hygiene = -2 }

function ShelterParams:GetMaxLevel(name)
    return self.Levels[name] or 0
end

function ShelterParams:GetParamStep(name)
    return self.StepSize
end

function ShelterParams:IncreaseParamLevel(name, amount, behaviour)
    local item = self:GetItemEntity()
    if not item or not self.Levels[name] then return end
    local value, level = item:GetParameterValue(name)
    local target = math.max(0, math.min(level + amount, self:GetMaxLevel(name) - 1))
    item:SetParameterValue(name, target * self.StepSize, target)
end

function ShelterParams:ReduceParamLevelWithoutKill(name, amount)
    self:IncreaseParamLevel(name, -amount, 0)
end

function ShelterParams:SolveParameterDependency()
    local item = self:GetItemEntity()
    if not item then return end
    for name, levels in pairs(self.Levels) do
        if item:IsParameterSet(name) then
            local value, level = item:GetParameterValue(name)
            local derived = math.max(0, math.min(math.floor(value / self.StepSize), levels - 1))
            if derived ~= level then item:SetParameterValue(name, value, derived) end
        end
    end
end

function ShelterParams:TickParameters(flag, locked)
    local item = self:GetItemEntity()
    if not item then return end
    local skip = {}
    for _, name in ipairs(locked) do skip[name] = true end
    for name, change in pairs(self.DailyChange) do
        if not skip[name] and item:IsParameterSet(name) then
            item:SetParameterValue(name, math.max(0, item:GetParameterValue(name) + change))
        end
    end
    self:SolveParameterDependency()
end

-- A new shelter starts fairly clean (its heat is the weather's and the
-- stove's business).
function ShelterParams:OnAfterInit()
    local item = self:GetItemEntity()
    if not item then return end
    if not item:IsParameterSet("Hygiene") then item:SetParameterValue("Hygiene", 40) end
    self:SolveParameterDependency()
end

for _, name in ipairs({ "StoreLevelParams", "PerformLevelChangeReactions", "RewriteShelterParams", "CheckDeath",
                        "BlockDeath" }) do
    ShelterParams[name] = ShelterParams[name] or function(self) end
end
