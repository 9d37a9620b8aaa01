-- The parameter rules of the sample dwellers (script class of their
-- OstrakParamComponent). Each parameter has a value and a level; the level
-- follows the value in steps of StepSize, up to the number of levels of its
-- kind. "Morale" has five levels (0 to 4); the needs have four.
gLua:RegisterClass("DwellerParams", "OstrakParamComponent")

DwellerParams.Levels = { Morale = 5, Hungry = 4, Thirsty = 4, Tired = 4, Wounded = 4, Sick = 4 }
DwellerParams.StepSize = 25
-- What a day does to the needs while nothing locks them.
DwellerParams.DailyChange = { Hungry = 10, Thirsty = 15, Tired = 5 }

function DwellerParams:GetMaxLevel(name)
    return self.Levels[name] or 0
end

function DwellerParams:GetParamStep(name)
    return self.StepSize
end

-- One whole level up or down; the value follows to the level's floor, and
-- the level stays within 0 and its maximum - 1.
function DwellerParams:IncreaseParamLevel(name, amount, behaviour)
    local item = self:GetItemEntity()
    if not item then return end
    local value, level = item:GetParameterValue(name)
    local target = math.max(0, math.min(level + amount, self:GetMaxLevel(name) - 1))
    item:SetParameterValue(name, target * self.StepSize, target)
end

function DwellerParams:ReduceParamLevelWithoutKill(name, amount)
    self:IncreaseParamLevel(name, -amount, 0)
end

-- Levels follow values, and no value falls below none (a meal eaten on an
-- empty stomach leaves no hunger, not less than none).
function DwellerParams:SolveParameterDependency()
    local item = self:GetItemEntity()
    if not item then return end
    local name = tostring(item:GetName())
    if DwellerParams.LeanTimesPending[name] then
        DwellerParams.LeanTimesPending[name] = nil
        item:SetParameterValue("Hungry", item:GetParameterValue("Hungry") + self.LeanTimesHunger)
    end
    for name, levels in pairs(self.Levels) do
        if item:IsParameterSet(name) then
            local value, level = item:GetParameterValue(name)
            local kept = math.max(0, value)
            local derived = math.max(0, math.min(math.floor(kept / self.StepSize), levels - 1))
            if derived ~= level or kept ~= value then item:SetParameterValue(name, kept, derived) end
        end
    end
end

function DwellerParams:TickParameters(flag, locked)
    local item = self:GetItemEntity()
    if not item then return end
    local skip = {}
    for _, name in ipairs(locked) do skip[name] = true end
    for name, change in pairs(self.DailyChange) do
        if not skip[name] then
            item:SetParameterValue(name, item:GetParameterValue(name) + change)
        end
    end
    self:SolveParameterDependency()
end

-- Hunger a fresh dweller of "SampleLeanTimes" brings beyond its template's:
-- the family comes in after days without food. The template's values are
-- set after OnAfterInit, so the fresh dweller is noted there (by name) and
-- fed the extra hunger at the dependency solve that follows them.
DwellerParams.LeanTimesHunger = 40
DwellerParams.LeanTimesPending = {}

-- The hit points follow "Wounded" against its full scale (four levels of 25).
function DwellerParams:OnAfterInit()
    local item = self:GetItemEntity()
    if item and not item:IsParameterSet("WoundedMaxValue") then
        item:SetParameterValue("WoundedMaxValue", 100)
        if gGameDelegate and gGameDelegate:GetScenarioName() == "SampleLeanTimes" then
            DwellerParams.LeanTimesPending[tostring(item:GetName())] = true
        end
    end
end

for _, name in ipairs({ "StoreLevelParams", "PerformLevelChangeReactions", "OnAfterInit", "RewriteShelterParams",
                        "CheckDeath", "BlockDeath" }) do
    DwellerParams[name] = DwellerParams[name] or function(self) end
end
