-- The sample game's analytics records: "NewGame" (the scenario and the
-- dwellers it starts with) once a new game's shelter is there, and "DayEnd"
-- (the day, the shelter's stock and the dwellers alive) when a day ends.
-- The engine's analytics client sends them only when the host names a
-- server; without one the records go nowhere.
SampleOnline = SampleOnline or {}
gConfigHelper:EnableBrenilAnalytics(true)

-- One record: a table name, then named whole numbers and texts.
function SampleOnline.Record(tableName, numbers, texts)
    gConfigHelper:AnalyticsBegin(tableName)
    for name, value in pairs(numbers or {}) do
        gConfigHelper:AnalyticsAddInt(name, value)
    end
    for name, value in pairs(texts or {}) do
        gConfigHelper:AnalyticsAddString(name, value)
    end
    gConfigHelper:AnalyticsEnd()
end

function SampleOnline.DwellersAlive()
    local alive = 0
    for i = 0, gOstrakScene:GetDwellerCount() - 1 do
        local dweller = gOstrakScene:GetDweller(i)
        if dweller and not dweller:IsDead() then
            alive = alive + 1
        end
    end
    return alive
end

-- The stock: the stacks in the shelter's cupboard.
function SampleOnline.Stock()
    local cupboard = gEntityManager:FindEntityByName("Cupboard")
    return cupboard and cupboard.GetEquipmentCount and cupboard:GetEquipmentCount() or 0
end

-- A new game knows its scenario (a continued one does not): the record goes
-- once its shelter and dwellers are in the scene.
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if SampleOnline.NewGameSent or not (gOstrakScene and gGameDelegate) then
        return
    end
    local count = gOstrakScene:GetDwellerCount()
    local scenario = gGameDelegate:GetScenarioName()
    if count == 0 or not scenario then
        return
    end
    SampleOnline.NewGameSent = true
    SampleOnline.Record("NewGame", { dwellers = count }, { scenario = scenario })
    SampleData.Log("Online script: NewGame " .. scenario .. ", " .. count .. " dweller(s)")
end

-- The end of the day skips what is left of it for every game entity, with
-- the skip's flag set; the first entity to hear of it records the day.
local baseSkipTime = OstrakGameEntity.OnSkipTime
function OstrakGameEntity:OnSkipTime(seconds, hours, flag)
    baseSkipTime(self, seconds, hours, flag)
    if not (flag and gOstrakScene) then
        return
    end
    local day = gOstrakScene:GetCurrentDay()
    if SampleOnline.EndedDay == day then
        return
    end
    SampleOnline.EndedDay = day
    local stock, alive = SampleOnline.Stock(), SampleOnline.DwellersAlive()
    SampleOnline.Record("DayEnd", { day = day, stock = stock, dwellersAlive = alive })
    SampleData.Log("Online script: DayEnd " .. day .. ", stock " .. stock .. ", " .. alive .. " alive")
end
