-- Script of the sample shelter scene.
SampleShelter = SampleShelter or {}

function SampleShelter.OnLoaded()
    SampleShelter.Loaded = true
end

-- The label over the terminal: an in-world UI entity showing a small panel
-- with a title (200 x 48 pixels, 2 x 0.48 world units).
function SampleShelter.LabelTerminal()
    local entity = gEntityManager:FindEntityByName("TerminalLabel")
    if not entity then return end
    local panel = UIElement:new()
    panel:SetSize(200, 48)
    panel:SetColor(0.1, 0.12, 0.16, 0.85)
    local title = UIText:new("TERMINAL", "DejaVuSans", 32)
    title:SetPosition(12, 36)
    title:SetColor(0.55, 0.95, 0.6, 1)
    panel:AddChild(title)
    tolua.cast(entity, "InGameUIEntity"):SetUIElement(panel, 200, 48)
    GameConsole:Print("Sample shelter: terminal labelled")
end

-- The doorway: its trigger reports who walks through, and the figure
-- "Walker" crosses it once, from x = 2 to x = 10, a step per logic tick.
gLua:RegisterClass("SampleDoorTrigger", "TriggerEntity")

function SampleDoorTrigger:OnEnter(entity)
    GameConsole:Print("Scene script: " .. entity:GetName() .. " enters " .. self:GetName())
    -- The door creaks where the walker is.
    local id = gSoundEntriesContainer:PlaySoundEntry("Door", entity)
    GameConsole:Print("Scene script: door sound " .. id .. " at " .. entity:GetName())
    -- Someone in the doorway sets off the terminal's alarm: a noise of the
    -- scene where the walker is, sounding until the walker has passed.
    if gScene and not SampleShelter.Alarm then
        SampleShelter.Alarm = gScene:StartSound(Vector:Instance(SampleShelter.WalkerX, 0, 0, 1), nil, "TerminalAlarm")
        if SampleShelter.Alarm then
            GameConsole:Print(string.format("Scene script: alarm noise, range %.1f, %s", SampleShelter.Alarm.Range,
                                            SampleShelter.Alarm:IsTemporary() and "timed" or "until finished"))
        end
    end
end

function SampleDoorTrigger:OnExit(entity)
    GameConsole:Print("Scene script: " .. entity:GetName() .. " leaves " .. self:GetName())
    if SampleShelter.Alarm then
        gScene:FinishSound(SampleShelter.Alarm)
        SampleShelter.Alarm = nil
        GameConsole:Print("Scene script: alarm noise finished")
    end
end

SampleShelter.WalkerX = 2

function SampleShelter.WalkWalker()
    if SampleShelter.WalkerX >= 10 then
        return
    end
    local walker = gEntityManager:FindEntityByName("Walker")
    if walker then
        SampleShelter.WalkerX = SampleShelter.WalkerX + 0.25
        walker:SetGlobalPosition3(SampleShelter.WalkerX, 0, 0)
    end
end

-- The sentry patrols: once the scene's entities are there its "patrol" loop
-- starts on the whole skeleton (tree node "root"), at full weight at once,
-- timed by the smoothed game clock so that it moves every rendered frame.
function SampleShelter.StartSentryPatrol()
    if SampleShelter.SentryPatrols then
        return
    end
    local sentry = gEntityManager:FindEntityByName("Sentry")
    if not sentry or not sentry.StartAnimation then
        return
    end
    local params = AnimationParams:Instance()
    params.Flags = ANIMFLAG_LOOP + ANIMFLAG_SMOOTHGAMETIME
    params.AttackTime = 0
    SampleShelter.SentryPatrols = sentry:StartAnimation("root", "patrol", params) == 1
    sentry:SetShaderPreset("Default")
    sentry:SetLocalColor(Vector:Instance(1, 0.95, 0.9, 1))
    sentry:Animate()
    if SampleShelter.SentryPatrols then
        GameConsole:Print("Scene script: the sentry patrols")
    end
end

-- The tune streams on the music channel (6) for as long as the scene runs.
function SampleShelter.StartMusic()
    if SampleShelter.MusicId then
        return
    end
    local params = SoundParamWrapper.Instance()
    params.Flags = SOUNDSTARTFLAG_STREAMED + SOUNDSTARTFLAG_MUSIC
    params.Class = SOUNDCLASS_MUSIC
    params.Channel = 6
    params.LoopCount = 0
    params.Volume = 0.5
    SampleShelter.MusicId = gSoundEngine:PlaySystemSound("SampleMusic.ogg", params, "Music")
    GameConsole:Print("Scene script: music " .. SampleShelter.MusicId .. " on channel 6")
    gSoundEntriesContainer:PlaySoundEntry("Chime")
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

-- The dweller's footsteps are a noise its neighbours can hear: started once
-- on the dweller (at its own sound position, since w is 0), it lasts half a
-- second and the scene's sound step ends it.
function SampleShelter.MakeFootstepNoise()
    if SampleShelter.StepsHeard or not gScene then
        return
    end
    local dweller = gEntityManager:FindEntityByName("Dweller")
    if not dweller then
        return
    end
    SampleShelter.StepsHeard = true
    local steps = gScene:StartSound(Vector:Instance(0, 0, 0, 0), dweller, "DwellerSteps")
    if steps then
        GameConsole:Print(string.format("Scene script: the dweller's steps carry %.1f units for %.1f s from (%.1f, %.1f)",
                                        steps.Range, steps.Duration, steps.Position.x, steps.Position.z))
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
    cupboard:AddAction("SampleShelfTake"):SetIcon(0, "TerminalScreen")
    cupboard:AddAction("SampleShelfInspect"):AddTag("Inspect")
    cupboard:RefreshContextMenu(true, false)
    GameConsole:Print("Scene script: the cupboard offers its actions, inspect tagged " ..
                      tostring(cupboard:GetActionWithTag("Inspect") ~= nil))
end

-- The settler eats the can of rations (its item is destroyed by use): the
-- can goes at the next scene step.
function SampleShelter.EatRations()
    if SampleShelter.RationsEaten then
        if not SampleShelter.CanGone and not gEntityManager:FindEntityByName("RationCan") then
            SampleShelter.CanGone = true
            GameConsole:Print("Scene script: the empty ration can is gone")
        end
        return
    end
    local can = gEntityManager:FindEntityByName("RationCan")
    local settler = gEntityManager:FindEntityByName("Settler")
    if not can or not can.BeginWork or not settler or not settler.GetParameterValue then
        return
    end
    SampleShelter.RationsEaten = true
    local before = settler:GetParameterValue("Hungry")
    can:BeginWork(settler)
    can:EndWork(settler, false)
    GameConsole:Print(string.format("Scene script: the settler eats the rations (hunger %.1f -> %.1f), shared food %d",
                                    before, settler:GetParameterValue("Hungry"), can:GetGlobalItemCount("Food")))
end

-- The courier walks the shelter's graph: up the stairs to the upper floor,
-- then back to the ground floor. Each leg is logged when it starts, when the
-- courier is on a link between the floors (the stairs run from x 2.6 to
-- 5.6, the ladder stands at x -4.4) and when it arrives. The scene's step
-- moves it in a game in progress; until then the script steps it.
SampleShelter.CourierLegs = {
    {x = 4.5, z = -36, name = "the upper floor"},
    {x = -3.0, z = -40, name = "the ground floor"},
}
local OSTRAK_EVENT_UPDATE = 0

function SampleShelter.WalkCourier()
    local courier = gEntityManager:FindEntityByName("Courier")
    if not courier or not courier.GoTo or not gScene then
        return
    end
    local leg = SampleShelter.CourierLegs[SampleShelter.CourierLeg or 1]
    if not leg then
        return
    end
    local p = courier:GetGlobalPosition()
    if not SampleShelter.CourierLeg then
        SampleShelter.CourierLeg = 1
    end
    if not SampleShelter.CourierStarted then
        SampleShelter.CourierStarted = true
        SampleShelter.CourierBetweenFloors = false
        courier:GoTo(Vector:Instance(leg.x, p.y, leg.z, 1))
        GameConsole:Print(string.format("Scene script: the courier sets off from (%.1f, %.1f) to %s", p.x, p.z,
                                        leg.name))
        return
    end
    -- While the scene's step leaves the courier where the script's last
    -- step put it, the script steps it.
    local last = SampleShelter.CourierSteppedAt
    if last and (last.x ~= p.x or last.z ~= p.z) then
        SampleShelter.SceneMovesCourier = true
    end
    if not SampleShelter.SceneMovesCourier then
        courier:SendGameEvent(OSTRAK_EVENT_UPDATE)
        p = courier:GetGlobalPosition()
        SampleShelter.CourierSteppedAt = {x = p.x, z = p.z}
    end
    if p.z > -39.9 and p.z < -36.1 and not SampleShelter.CourierBetweenFloors then
        SampleShelter.CourierBetweenFloors = true
        GameConsole:Print(string.format("Scene script: the courier is on the %s at (%.1f, %.1f)",
                                        p.x > 2.5 and "stairs" or "ladder", p.x, p.z))
    end
    if not courier:IsDuringMovement() then
        local dx, dz = p.x - leg.x, p.z - leg.z
        GameConsole:Print(string.format("Scene script: the courier arrives at %s, %.2f from the destination",
                                        leg.name, math.sqrt(dx * dx + dz * dz)))
        SampleShelter.CourierLeg = SampleShelter.CourierLeg + 1
        SampleShelter.CourierStarted = false
    end
end

-- The dweller sneaks about the shelter: a tag for the scripts and an
-- animation tag for its body (it has no speech yet, so its whisper to the
-- settler goes unanswered).
function SampleShelter.SneakDweller()
    if SampleShelter.Sneaking then
        return
    end
    local dweller = gEntityManager:FindEntityByName("Dweller")
    local settler = gEntityManager:FindEntityByName("Settler")
    if not dweller or not dweller.AddAnimationTag or not settler then
        return
    end
    SampleShelter.Sneaking = true
    dweller:AddTag("Sneaking")
    dweller:AddTag("Sneaking")
    dweller:AddAnimationTag("Sneak")
    dweller:Speak("Whisper", settler)
    GameConsole:Print(string.format("Scene script: the dweller sneaks (tag %s, %d tags), suffers a bump: %s, " ..
                                    "stretches: %s",
                                    tostring(dweller:HasTag("Sneaking")), dweller:GetTagCount(),
                                    tostring(dweller:Suffer("Bump")),
                                    tostring(dweller:PlaySimpleAnimation("Stretch", false))))
end

-- The settler straps on its backpack (four more slots, a little slower),
-- takes the crowbar in hand and uses it until it snaps into scrap.
function SampleShelter.GearUpSettler()
    if SampleShelter.SettlerGeared then
        return
    end
    local settler = gEntityManager:FindEntityByName("Settler")
    if not settler or not settler.EquipItem then
        return
    end
    SampleShelter.SettlerGeared = true
    local strapped = settler:EquipItem("Backpack")
    local inHand = settler:EquipTool("Crowbar")
    GameConsole:Print(string.format("Scene script: the settler straps on the backpack: %s (speed x%.2f), " ..
                                    "takes the crowbar: %s (lockpicking x%.1f)", tostring(strapped),
                                    settler:GetParameterValueAsMultiplier("MovementSpeedMult"), tostring(inHand),
                                    settler:GetParameterValueAsMultiplier("LockpickSpeedMult")))
    local uses = 0
    while settler:HasEquippedItemOrTool("Crowbar") and uses < 5 do
        settler:OnEquippedItemUsed("Crowbar")
        uses = uses + 1
    end
    GameConsole:Print(string.format("Scene script: the crowbar snaps after %d uses (lockpicking x%.1f), " ..
                                    "the settler carries %d stacks", uses,
                                    settler:GetParameterValueAsMultiplier("LockpickSpeedMult"),
                                    settler:GetEquipmentCount()))
end

-- The stove burns its fuel as game time passes; once the fire is out it is
-- fed from the shelter's firewood, when the shelter has any. The settler
-- has a word to say about it.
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
        local settler = gEntityManager:FindEntityByName("Settler")
        if settler and settler.SpeakComment then
            settler:SpeakComment(stove)
        end
    end
    if stove:HasFuel() then
        stove:UseFuel(gGame:GetElapsedGameTime())
    elseif not SampleShelter.StoveOut then
        SampleShelter.StoveOut = true
        GameConsole:Print("Scene script: the stove's fire is out, fed from the shelter's firewood: " ..
                          tostring(stove:RefillFuel()))
    end
end

-- The stove's heater is fed once, and the fortification spot and the bed
-- site report how they stand: the spot is free to build on, the site has
-- started building its bed.
function SampleShelter.FeedStoveHeater()
    if SampleShelter.HeaterFed then
        return
    end
    local stove = gEntityManager:FindEntityByName("Stove")
    local site = gEntityManager:FindEntityByName("BedSite")
    if not stove or not stove.AddFuel or not site or not site.IsUsingCrafterEnabled then
        return
    end
    SampleShelter.HeaterFed = true
    GameConsole:Print(string.format("Scene script: the stove's heater takes 4 units of fuel: %s, holds %.2f",
                                    tostring(stove:AddFuel(4)), stove:GetFuel()))
    GameConsole:Print("Scene script: the bed site is under construction: " ..
                      tostring(site:IsUsingCrafterEnabled(nil)) .. ", progress " .. site:GetCraftingProgress())
end

-- Once the walker and the doorway are there, the script looks them over
-- through the entity functions: the walker's template, type, layer, flags,
-- groups and place, a marker set, and the doorway trigger's state. The
-- walker's hat is parented to it and back, keeping its place.
function SampleShelter.SurveyEntities()
    if SampleShelter.EntitiesSurveyed then
        return
    end
    local walker = gEntityManager:FindEntityByName("Walker")
    local door = gEntityManager:FindEntityByName("DoorTrigger")
    if not walker or not door or not door.GetPositionMaxRange then
        return
    end
    SampleShelter.EntitiesSurveyed = true
    GameConsole:Print(string.format("Scene script: %s is a %s (%s, type %d) on layer %d, hidden %d, in a group: %s",
                                    walker:ToString(), tolua.type(walker), walker:GetTemplateFullName(),
                                    walker:GetType(), walker:GetLayer(), walker:CheckFlag(ENTITYFLAG_HIDDEN),
                                    tostring(walker:IsInGroups(0xFFFFFFFF))))
    local position = walker:GetGlobalPosition()
    local rotation = walker:GetLocalRotation()
    GameConsole:Print(string.format("Scene script: the walker stands at (%.2f, %.2f, %.2f), turned %.0f degrees",
                                    position.x, position.y, position.z, rotation.y))
    walker:AddToSet("Walkers")
    GameConsole:Print("Scene script: the walker is in " .. walker:GetSetsCount() .. " set(s), first " ..
                      walker:GetSetName(0))
    local label = gEntityManager:FindEntityByName("TerminalLabel")
    if label then
        local parent = label:GetParent()
        local same = rawequal(label:SetParentInPlace(walker), walker)
        label:SetParentInPlace(parent)
        GameConsole:Print("Scene script: the terminal label follows the walker and back: " .. tostring(same) ..
                          ", in game UI " .. tostring(label:IsInGameUI()))
    end
    door:SetPositionMaxRange(door:GetPositionMaxRange())
    GameConsole:Print(string.format("Scene script: the doorway is a trigger (%s), active %s, range %.1f, %d inside, " ..
                                    "the walker's spot inside: %s", tostring(door:IsTrigger()),
                                    tostring(door:IsActive()), door:GetPositionMaxRange(),
                                    door:GetEntitiesInsideCount(), tostring(door:IsPositionInside(position))))
end

-- Once: the supplies are counted through the set, the entities near the
-- sentry gathered, the sentry kept by a weak handle, and the supplies fade in
-- over half a second.
function SampleShelter.SurveySupplies()
    if SampleShelter.Surveyed then
        return
    end
    local sentry = gEntityManager:FindEntityByName("Sentry")
    if not sentry then
        return
    end
    SampleShelter.Surveyed = true
    SampleShelter.SentryHandle = LuaEntityPointer:Instance(sentry)
    local supplies = 0
    local it = EntitySetIterator("Supplies")
    local member = it:GetNext()
    SampleShelter.Fades = {}
    while member do
        supplies = supplies + 1
        local fade = EntityBlender(member)
        fade:Blend(1, 0.5, 1)
        SampleShelter.Fades[#SampleShelter.Fades + 1] = fade
        member = it:GetNext()
    end
    local gatherer = NearEntitiesGatherer:Instance()
    gatherer:InitWithAllEntitiesWhoesOBBIsWithinRange3D(sentry:GetGlobalPosition(), 4)
    GameConsole:Print(string.format("Scene script: %d supplies in the set, %d entities near the sentry, handle %s",
                                    supplies, gatherer:GetEntitiesNumber(),
                                    tostring(not SampleShelter.SentryHandle:IsNull())))
end

local baseOnTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseOnTick(self)
    SampleShelter.StartMusic()
    SampleShelter.WalkWalker()
    SampleShelter.SurveyEntities()
    SampleShelter.WalkCourier()
    SampleShelter.StartSentryPatrol()
    SampleShelter.SurveySupplies()
    SampleShelter.ReportItems()
    SampleShelter.TickStove()
    SampleShelter.BurnStove()
    SampleShelter.FeedStoveHeater()
    SampleShelter.GearUpSettler()
    SampleShelter.MakeFootstepNoise()
    SampleShelter.TryStairsGuard()
    SampleShelter.FillShelfMenu()
    SampleShelter.EatRations()
    SampleShelter.ShowShelterNote()
    SampleShelter.SneakDweller()
end

-- The shelter is a game scene: the game's delegate takes it to the running
-- game (the main menu has its own scene).
if gGameDelegate then
    gGameDelegate:RequestState("Game")
end
