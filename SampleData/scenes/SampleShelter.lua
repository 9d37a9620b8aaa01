-- Script of the sample shelter scene.
SampleShelter = SampleShelter or {}

function SampleShelter.OnLoaded()
    SampleShelter.Loaded = true
end

-- The chime greets the shelter once; the music director plays the tune on
-- the music channel (6) from the morning on.
function SampleShelter.StartMusic()
    if SampleShelter.MusicId then
        return
    end
    SampleShelter.MusicId = gSoundEntriesContainer:PlaySoundEntry("Chime")
end

-- The shelter's items report what their templates give them, once.
function SampleShelter.ReportItems()
    if SampleShelter.ItemsReported then
        return
    end
    local cupboard = gEntityManager:FindEntityByName("Cupboard")
    if not cupboard or not cupboard.GetEquipmentCount then
        return
    end
    SampleShelter.ItemsReported = true
    GameConsole:Print("Scene script: the cupboard has " .. cupboard:GetEquipmentCount() .. " stacks")
    -- The stove cooks through a crafting component; without one it answers
    -- that nothing is in progress.
    local stove = gEntityManager:FindEntityByName("Stove")
    if stove and stove.GetCraftingProgress then
        GameConsole:Print("Scene script: the stove's crafting progress " .. stove:GetCraftingProgress() ..
                          ", use icon " .. stove:GetUseCrafterItemIconIndex() .. ", may take crafted items " ..
                          tostring(stove:CanTakeCraftedItems(nil)))
    end
end

-- In a running game the shelter's note opens as an info box over the
-- inventory, and both are put away again (the sample's panels have no
-- layouts to read yet). The menu's screen has no such panels.
function SampleShelter.ShowShelterNote()
    if SampleShelter.NoteShown or not gGameDelegate or not gGameDelegate:GetGameOverlayScreen() then
        return
    end
    local inventory = gGameDelegate:OpenUIPanel("Inventory", nil)
    if not inventory then
        gGameDelegate:PopUIPanel()
        if not SampleShelter.NoteWaits then
            SampleShelter.NoteWaits = true
            GameConsole:Print("Scene script: the shelter's note waits for a running game")
        end
        return
    end
    SampleShelter.NoteShown = true
    gGameDelegate:ShowInfoBox("DailyLog/ShelterFoundText")
    gGameDelegate:PopUIPanel()
    gGameDelegate:PopUIPanel()
    GameConsole:Print("Scene script: the shelter's note shown over the inventory (" .. tolua.type(inventory) ..
                      ") and put away")
end

-- The stove's warmth reaches the shelter as game time passes: one step of
-- its parameter modifiers per logic tick.
function SampleShelter.TickStove()
    local stove = gEntityManager:FindEntityByName("Stove")
    if not stove or not stove.TickModifiers then
        return
    end
    stove:TickModifiers(gGame:GetElapsedGameTime())
    local home = gEntityManager:FindEntityByName("Home")
    local heat = home and home.GetParameterValue and home:GetParameterValue("Heat") or 0
    if heat > 0 and not SampleShelter.StoveWarms then
        SampleShelter.StoveWarms = true
        GameConsole:Print(string.format("Scene script: the stove warms the shelter (heat %.2f)", heat))
    end
end

-- Once the shelter graph exists the script guards the stairs' top for a
-- moment: a guard on every link into the node there, asked once and released.
-- The room "ShelterRooms" stands at z -40, so its upper floor is at z -36
-- and its stairs end at x 5.6.
function SampleShelter.TryStairsGuard()
    if SampleShelter.StairsGuardTried or not gScene then
        return
    end
    local graph = gScene:GetOstrakObject()
    local guard = graph and graph:AddLinkEvaluator(5.6, -36, "SampleLadderGuard")
    if not guard then
        return
    end
    SampleShelter.StairsGuardTried = true
    GameConsole:Print("Scene script: stairs guard " .. tolua.type(guard) .. " lets walkers by: " ..
                      tostring(guard:Evaluate(nil)))
    guard:Release()
end

-- The cupboard's shelf offers two actions in its context menu, shown in the
-- shelter also while no dweller is chosen.
gLua:RegisterClass("SampleShelfAction", "QVOstrakItemAction")
function SampleShelfAction:OnInit()
    self:SetVisibleInContextMenu(true)
end
function SampleShelfAction:GetLocalPosition(user) return 0, 0, 0 end
gLua:RegisterClass("SampleShelfTake", "SampleShelfAction")
gLua:RegisterClass("SampleShelfInspect", "SampleShelfAction")

function SampleShelter.FillShelfMenu()
    if SampleShelter.ShelfMenu then
        return
    end
    local cupboard = gEntityManager:FindEntityByName("Cupboard")
    if not cupboard or not cupboard.AddAction then
        return
    end
    SampleShelter.ShelfMenu = true
    cupboard:AddAction("SampleShelfTake"):SetIcon(15, "UI/ActionIcons")
    local inspect = cupboard:AddAction("SampleShelfInspect")
    inspect:SetIcon(13, "UI/ActionIcons")
    inspect:AddTag("Inspect")
    cupboard:RefreshContextMenu(true, false)
    GameConsole:Print("Scene script: the cupboard offers its actions, inspect tagged " ..
                      tostring(cupboard:GetActionWithTag("Inspect") ~= nil))
end

-- The stove burns its fuel as game time passes; once the fire is out it is
-- fed from the shelter's firewood, when the shelter has any.
function SampleShelter.BurnStove()
    local stove = gEntityManager:FindEntityByName("Stove")
    if not stove or not stove.UseFuel then
        return
    end
    if not SampleShelter.StoveFuelReported then
        SampleShelter.StoveFuelReported = true
        GameConsole:Print(string.format("Scene script: the stove runs on fuel: %s, %.0f%% left, cooks with %s",
                                        tostring(stove:NeedsFuel()), stove:GetFuelProgress() * 100,
                                        stove:GetUseItemAnimationId()))
    end
    if stove:HasFuel() then
        stove:UseFuel(gGame:GetElapsedGameTime())
    elseif not SampleShelter.StoveOut then
        SampleShelter.StoveOut = true
        GameConsole:Print("Scene script: the stove's fire is out, fed from the shelter's firewood: " ..
                          tostring(stove:RefillFuel()))
    end
end

-- The stove's heater is fed once a game, and the fortification spot and
-- the bed site report how they stand: the spot is free to build on, the site
-- has started building its bed. The stove's tag "SampleFed" remembers the
-- feeding: tags are kept with the stove's saved state, so a loaded game
-- does not feed it again (a flag of the script's own would be lost).
function SampleShelter.FeedStoveHeater()
    local stove = gEntityManager:FindEntityByName("Stove")
    local site = gEntityManager:FindEntityByName("BedSite")
    if not stove or not stove.AddFuel or not site or not site.IsUsingCrafterEnabled or stove:HasTag("SampleFed") then
        return
    end
    stove:AddTag("SampleFed")
    GameConsole:Print(string.format("Scene script: the stove's heater takes 4 units of fuel: %s, holds %.2f",
                                    tostring(stove:AddFuel(4)), stove:GetFuel()))
    GameConsole:Print("Scene script: the bed site is under construction: " ..
                      tostring(site:IsUsingCrafterEnabled(nil)) .. ", progress " .. site:GetCraftingProgress())
end

-- The upper heater is lit once a game with two units of fuel (its tag
-- "SampleLit", kept with its saved state, remembers it as the stove's tag
-- does); its smoke ("HeaterSmoke") rises while it burns and stops when the
-- fire is out.
function SampleShelter.TickHeater()
    local heater = gEntityManager:FindEntityByName("Heater")
    if not heater or not heater.GetFuel or not heater.AddFuel then
        return
    end
    if not heater:HasTag("SampleLit") then
        heater:AddTag("SampleLit")
        heater:AddFuel(2)
    end
    local burning = heater:GetFuel() > 0
    if burning == SampleShelter.HeaterSmoking then
        return
    end
    SampleShelter.HeaterSmoking = burning
    -- A template element's entity is named after the element with a '~'.
    local smoke = heater:GetChildByName("~HeaterSmoke")
    if not smoke then
        return
    end
    if burning then
        smoke:StartSpawning()
    else
        smoke:StopSpawning()
    end
    GameConsole:Print(string.format("Scene script: the heater's smoke %s (fuel %.2f)",
                                    burning and "rises" or "stops", heater:GetFuel()))
end

-- The shelter's morning, a sequence the script builds itself: its lines
-- are actions of the script class "SampleSay" (a "Text" each), laid out by
-- pauses and their times, beside a track that starts the scene's
-- "MorningChores". It starts at the first shelter day; each line shows on
-- the HUD when the sequence reaches it, in the player's language (a "Text"
-- is the line's key in the string table).
SampleShelter.MorningLines = {
    {"Shelter/Morning/WakesUp", "3"},
    {"Shelter/Morning/Bells", "3"},
    {"Shelter/Morning/Ready", "3"},
}

function SampleShelter.SpawnMorning()
    local say = gSequenceActionFactory:RegisterLuaSequenceActionClass("SampleSay", "", false, "Sample")
    gSequenceActionFactory:AddLuaSequenceActionParam(say, "Text", "string")
    gSequenceActionFactory:RegisterLuaSequenceActionClass("LuaSequenceActionWait", "", true, "Sample")
    gSequenceSpawner:BeginSequenceSpawn("ShelterMorning")
    gSequenceSpawner:AppendTrack("Lines")
    gSequenceSpawner:AppendAction("LuaSequenceActionWait")
    gSequenceSpawner:AppendActionParam("Time", "1")
    for _, line in ipairs(SampleShelter.MorningLines) do
        gSequenceSpawner:AppendAction("SampleSay")
        gSequenceSpawner:AppendActionParam("Text", line[1])
        gSequenceSpawner:AppendActionParam("Time", line[2])
    end
    gSequenceSpawner:AppendTrack("Chores")
    gSequenceSpawner:AppendAction("SequenceActionStartSequence")
    gSequenceSpawner:AppendActionParam("Sequence", "MorningChores")
    gSequenceSpawner:EndSequenceSpawn()
end

-- The "SampleSay" lines of a registered sequence, read back through the
-- sequence queries, in the order of their start times.
function SampleShelter.ReadLines(name)
    local lines = {}
    local s = gSequenceSystem:GetSequenceIndex(name)
    if s < 0 then
        return lines
    end
    for t = 0, gSequenceSystem:GetTracksCount(s) - 1 do
        for a = 0, gSequenceSystem:GetActionsCount(s, t) - 1 do
            if gSequenceSystem:GetActionName(s, t, a) == "SampleSay" and not gSequenceSystem:IsActionDisabled(s, t, a) then
                local line = {}
                for p = 0, gSequenceSystem:GetParamCount(s, t, a) - 1 do
                    local param = gSequenceSystem:GetParamName(s, t, a, p)
                    if param == "Text" then
                        line.Text = gSequenceSystem:GetStringParamValue(s, t, a, p)
                    elseif param == "Minimal start time" then
                        line.At = gSequenceSystem:GetFloatParamValue(s, t, a, p)
                    end
                end
                lines[#lines + 1] = line
            end
        end
    end
    table.sort(lines, function(x, y) return x.At < y.At end)
    return lines
end

-- The message line of the HUD: a panel held to the bottom edge, clear of
-- the HUD's boxes and the shelter and below the receiver's box, on a screen
-- of its own over the HUD and under the game's panels (a panel opened over
-- it covers it, the receiver leaves it whole beneath). It shows the
-- morning's lines only: the morning ends with them, or with the day.
function SampleShelter.ShowMessage(key)
    if not SampleShelter.MessageText then
        local panel = UIElement:new()
        panel:SetName("SampleMessage")
        panel:SetSize(640, 52)
        panel:SetPosition(320, 656)
        panel:SetColor(0.08, 0.1, 0.14, 0.9)
        panel:SetWindowAlignment(UIWINDOWALIGNMENT_BOTTOM)
        local label = UIText:new("", "DejaVuSans", 28)
        label:SetName("SampleMessageText")
        label:SetPosition(20, 36)
        label:SetColor(0.95, 0.9, 0.6, 1)
        panel:AddChild(label)
        local screen = UIScreen:new()
        screen:SetName("SampleMessageScreen")
        screen:AddChild(panel)
        gGame:InsertUIScreenBelow(screen, gGameDelegate:GetGameOverlayScreen())
        SampleShelter.MessageScreen = screen
        SampleShelter.MessagePanel = panel
        SampleShelter.MessageText = label
    end
    SampleShelter.MessageText:SetLocalizedText(key)
    GameConsole:Print("Shelter morning: " .. SampleShelter.LogText(key))
end

-- The localised text of a key for the log, cut to bytes: letters past
-- ASCII come out as "?" or as another letter (the log names the line; the
-- player reads it on the screen).
function SampleShelter.LogText(key)
    local text = gConfigHelper:ToAsciiUnsafe(gConfigHelper:GetLocalizedString(key)) or ""
    return (string.gsub(text, "[%c\128-\255]", "?"))
end

-- The shelter day has begun once the day's first dweller is chosen.
function SampleShelter.RunMorning()
    if not gGameDelegate or not gOstrakScene or not gGameDelegate:GetGameOverlayScreen() then
        return
    end
    if not SampleShelter.Morning and not gGameDelegate:GetFocusData():GetFocusedDweller() then
        return
    end
    if not SampleShelter.Morning then
        SampleShelter.SpawnMorning()
        SampleShelter.Morning = { Lines = SampleShelter.ReadLines("ShelterMorning"), Next = 1, Time = 0 }
        gSequenceSystem:StartSequence("ShelterMorning")
        GameConsole:Print("Shelter morning: started with " .. #SampleShelter.Morning.Lines .. " line(s)")
        return
    end
    local morning = SampleShelter.Morning
    if morning.Done then
        return
    end
    -- The lines wait for the story intro: they would stand over its button.
    local overlay = gGameDelegate:GetGameOverlayScreen()
    local dayLog = overlay:GetPanelByName("DayLog")
    if dayLog and dayLog:IsVisible() then
        return
    end
    -- The pause menu holds the morning: its line is put away under the
    -- menu and comes back where it was when the game goes on.
    local panel = SampleShelter.MessagePanel
    local pause = overlay:GetPanelByName("InGameMenu")
    if pause and pause:IsVisible() then
        if panel and panel:IsVisible() and not morning.Held then
            morning.Held = true
            panel:Hide()
            GameConsole:Print("Shelter morning: held by the pause")
        end
        return
    elseif morning.Held then
        morning.Held = false
        if panel then
            panel:Show()
        end
        GameConsole:Print("Shelter morning: goes on")
    end
    if not morning.Dumped then
        -- Its first actions have started: the sequences as they run.
        morning.Dumped = true
        gSequenceSystem:Log(0, 0)
    end
    morning.Time = morning.Time + gGame:GetElapsedGameTime()
    local line = morning.Lines[morning.Next]
    if line and morning.Time >= line.At then
        SampleShelter.ShowMessage(line.Text)
        morning.Next = morning.Next + 1
    elseif not line and morning.Time >= (morning.Lines[#morning.Lines] or { At = 0 }).At + 3 then
        -- The last line has been read: the chores' semaphore shows in the dump.
        gSequenceSystem:Log(0, 0)
        SampleShelter.EndMorning()
    end
end

-- The morning is over: its line leaves the HUD.
function SampleShelter.EndMorning()
    SampleShelter.Morning.Done = true
    if SampleShelter.MessagePanel then
        SampleShelter.MessagePanel:Hide()
    end
end

-- A day ended before its morning was over (from the HUD's end-day button or
-- a script): what is left of the day is skipped for every game entity, with
-- the skip's flag set, before the fade to night begins. The morning's line
-- ends with the day: it stands neither under "Night is coming." nor over
-- the dark and the evening's panel.
local baseSkipTime = OstrakGameEntity.OnSkipTime
function OstrakGameEntity:OnSkipTime(seconds, hours, flag)
    baseSkipTime(self, seconds, hours, flag)
    local morning = SampleShelter.Morning
    if flag and morning and not morning.Done then
        SampleShelter.EndMorning()
        GameConsole:Print("Shelter morning: cut short by the end of the day")
    end
end

-- Like the main script's screens, the message screen is the script's to
-- release: a game state that shows its own screens takes it off the stack.
local baseOnClose = Game.OnClose
function Game:OnClose()
    baseOnClose(self)
    if SampleShelter.MessageScreen then
        SampleShelter.MessageScreen:Release()
        SampleShelter.MessageScreen = nil
        SampleShelter.MessagePanel = nil
        SampleShelter.MessageText = nil
    end
end

local baseOnTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseOnTick(self)
    SampleShelter.RunMorning()
    SampleShelter.StartMusic()
    SampleShelter.ReportItems()
    SampleShelter.TickStove()
    SampleShelter.BurnStove()
    SampleShelter.FeedStoveHeater()
    SampleShelter.TickHeater()
    SampleShelter.TryStairsGuard()
    SampleShelter.FillShelfMenu()
    SampleShelter.ShowShelterNote()
end

-- The shelter is a game scene: the game's delegate takes it to the running
-- game (the main menu has its own scene).
if gGameDelegate then
    gGameDelegate:RequestState("Game")
end

-- Lines of sight straight down onto the terminal, once: the rough query
-- meets its top face (1.2 up), the exact one its collision box (the unit
-- box, 1 up), and a line beside it passes.
function SampleShelter.LookAtTerminal()
    if SampleShelter.TerminalLooked then return end
    local terminal = gEntityManager:FindEntityByName("Terminal")
    if not terminal then return end
    SampleShelter.TerminalLooked = true
    local p = terminal:GetGlobalPosition()
    local result = LOSResult:Instance()
    local function Down(dx, flags)
        local clear = gEntityManager:LOS(Vector:Instance(p.x + dx, p.y + 4, p.z, 1),
                                         Vector:Instance(p.x + dx, p.y - 0.5, p.z, 1), flags, result, 0, nil, nil)
        -- The terminal is a game entity: its body mesh is what a line meets.
        local hit = not clear and result.Entity
        if not hit or (hit ~= terminal and hit:GetParent() ~= terminal) then return "clear" end
        return string.format("%.2f", result.Point.y - p.y)
    end
    GameConsole:Print("Line of sight onto Terminal: faces " .. Down(0, 0) .. ", box " .. Down(0, LOSFLAG_EXACT) ..
                      ", beside " .. Down(1.5, 0))
end

-- A helper walks the shelter's walk map once with the script character
-- controller, from tile (2, 2) round the blocked pair of tiles to (6, 4);
-- where it stops is logged.
function SampleShelter.WalkTheWalkMap()
    if SampleShelter.WalkDone then return end
    local w = SampleShelter.Walker
    if not w then
        SampleShelter.WalkDone = true
        local e = gEntityManager:CreateEntity("HelperObjects/Empty", nil)
        if not e then return end
        local c = VerySimpleCharacterController:Instance(e)
        c:SetPosition(Vector:Instance(-3, 0, -1, 1))
        c:InitPathfinder()
        c:SetPathMovementVelocity(4)
        c:MoveToPoint(Vector:Instance(5, 0, 3, 1))
        SampleShelter.Walker = {Entity = e, Controller = c, Ticks = 0}
        SampleShelter.WalkDone = false
        GameConsole:Print("Walk map: a walker sets off from -3, -1 for 5, 3")
        return
    end
    w.Controller:Tick()
    w.Ticks = w.Ticks + 1
    if w.Controller:IsIdle() or w.Ticks >= 900 then
        local p = w.Entity:GetGlobalPosition()
        GameConsole:Print(string.format("Walk map: the walker stops at %.1f, %.1f", p.x, p.z))
        SampleShelter.WalkDone = true
        SampleShelter.Walker = nil
        gEntityManager:DestroyEntity(w.Entity)
    end
end

local baseLineOfSightTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseLineOfSightTick(self)
    SampleShelter.LookAtTerminal()
    SampleShelter.WalkTheWalkMap()
end

-- Where a child of the shelter stands, every two seconds of game time, so a
-- run can follow him after his protector (the scenario with a child).
function SampleShelter.TrackKids()
    if not gOstrakScene then
        return
    end
    SampleShelter.KidClock = (SampleShelter.KidClock or 0) + gGame:GetElapsedGameTime()
    if SampleShelter.KidClock < 2 then
        return
    end
    SampleShelter.KidClock = 0
    for i = 0, gOstrakScene:GetDwellerCount() - 1 do
        local d = gOstrakScene:GetDweller(i)
        if d and d:HasTag("Kid") then
            local p = d:GetGlobalPosition()
            GameConsole:Print(string.format("Scene script: kid %s at %.1f, %.1f", d:GetName(), p.x, p.z))
        end
    end
end

local baseKidTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseKidTick(self)
    SampleShelter.TrackKids()
end
