-- The workbench: its crafting component's script class "SampleWorkbench"
-- and the action "SampleCraftAction" that its context menu offers the
-- focused dweller. Working at the bench opens the crafting panel; once an
-- order is given the action works the operator phase one logic step at a
-- time (of the item's update, or of the game's tick where the scene does not
-- update its items) and ends when the order is done, or once the panel is
-- left without one. While working the dweller holds the hammer
-- ("Shelter/Hammer", mounted on the body's right hand) and swings it in the
-- body's "craft" loop, which strikes the work at a quarter and at three
-- quarters of each loop; a sound synchronised to the loop sounds each strike.
gLua:RegisterClass("SampleWorkbench", "OstrakComponent")
gLua:RegisterClass("SampleCraftAction", "QVOstrakItemAction")

SampleWorkbench = SampleWorkbench or {}
SampleCraftAction.Running = {}

function SampleWorkbench:SetupCrafter(triggerable) end
function SampleWorkbench:OnBeginCrafting() SampleData.Log("Main script: work begins at the workbench") end
function SampleWorkbench:OnResumeCrafting() SampleData.Log("Main script: work resumes at the workbench") end
function SampleWorkbench:OnDeviceCraftingBegin() end
function SampleWorkbench:OnDeviceCraftingProgressUpdate(progress) end
function SampleWorkbench:OnCraftingComplete() SampleData.Log("Main script: the workbench is free again") end
function SampleWorkbench:UpdateCrafterProgressAfterLoad(progress, deviceProgress) end
function SampleWorkbench:OnItemCountUpdated(count) end
function SampleWorkbench:OnItemCountTotalUpdated(count) end

function SampleCraftAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetVisibleWhenDisabled(true)
    self:SetIcon(15, "UI/ItemIcons", false)
    -- The dweller works where they stand: the bench is at hand in the workshop.
    self:SetIsInstant(true)
    self:AddSpeechOnFailure("Speech/NotNow")
end
function SampleCraftAction:IsEnabled(user) return self:GetOwner():IsUsingCrafterEnabled(user) end
function SampleCraftAction:GetLocalPosition(user) return 0, 0, 0 end

-- The points of the craft loop at which the hammer meets the work.
SampleCraftAction.Strikes = { 0.25, 0.75 }

-- The hammer in the worker's hand and the loop that swings it; the record
-- keeps what the loop refers to (the sync object lives as long as it) and
-- holds the body and the hammer weakly (they may go first).
function SampleCraftAction.TakeHammer(record, user)
    local body = user and user.GetCollidableChild and user:GetCollidableChild()
    local hammer = body and gEntityManager:CreateEntityInGame("Shelter/Hammer", body)
    if not hammer then
        return
    end
    body:MountEntity("hand.R", hammer)
    local sync = AnimationSoundSyncObject:Instance(body)
    for _, at in ipairs(SampleCraftAction.Strikes) do
        sync:AddSoundEvent(at, "Hammer.wav", 0, 0, 0)
    end
    local params = AnimationParams:Instance()
    params.Flags = ANIMFLAG_LOOP + ANIMFLAG_SOUNDS
    params.SyncObject = sync
    body:StartAnimation("root", "craft", params)
    record.Body, record.Hammer = LuaEntityPointer:Instance(body), LuaEntityPointer:Instance(hammer)
    record.Sync, record.Params = sync, params
    SampleData.Log("Main script: " .. tostring(user:GetName()) .. " takes up the hammer at frame " ..
                   gGame:GetCurrentFrame() .. SampleMeals.ScreenPlace(user))
end

function SampleCraftAction.PutHammerDown(record)
    if not record or not record.Hammer then
        return
    end
    local body, hammer = record.Body:Get(), record.Hammer:Get()
    record.Hammer = nil
    record.Sync = nil
    if body and hammer then
        body:UnmountEntity(hammer)
        body:StartAnimation("root", "idle")
    end
    if hammer then
        gEntityManager:DestroyEntity(hammer)
    end
    SampleData.Log("Main script: the hammer is put down at frame " .. gGame:GetCurrentFrame())
end

function SampleCraftAction:OnBegin(user)
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " starts to use the workbench")
    SampleBuild.Builder = user and LuaEntityPointer:Instance(user)
    self:ShowProgressAnimation(false)
    self:UpdateProgress(0)
    local record = { Action = self, Ordered = false, Ticks = 0 }
    SampleCraftAction.Running[self:GetOwner():GetName()] = record
    SampleCraftAction.TakeHammer(record, user)
    self:GetOwner():ContinueCrafting(user)
end

-- One step: works the order on while there is one; ends the action once the
-- order is complete, or when the panel was left without one.
function SampleCraftAction.Step(action, record)
    if record.Stepped == SampleData.Ticks then
        return
    end
    record.Stepped = SampleData.Ticks
    local bench = action:GetOwner()
    local progress = bench:GetCraftingProgress()
    record.Ticks = record.Ticks + 1
    if progress >= 0 then
        record.Ordered = true
        if progress < 1 then
            bench:TickCrafting()
            action:UpdateProgress(math.max(bench:GetCraftingProgress(), 0))
            return
        end
    end
    if record.Ordered and progress >= 1 or record.Ordered and progress < 0 then
        SampleCraftAction.PutHammerDown(record)
        SampleCraftAction.Running[bench:GetName()] = nil
        action:HideProgressAnimation(false)
        action:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    elseif not record.Ordered and progress < 0 and record.Ticks > 1 and not gGame:IsGameplayPaused() then
        -- The panel (which holds the game while it is open) was left without
        -- an order, or did not open: the dweller stops working.
        SampleCraftAction.PutHammerDown(record)
        SampleCraftAction.Running[bench:GetName()] = nil
        action:HideProgressAnimation(false)
        action:Complete(OSTRAK_ACTIONCOMPLETE_INTERRUPT)
    end
end

function SampleCraftAction:OnUpdate()
    local record = SampleCraftAction.Running[self:GetOwner():GetName()]
    if record then
        SampleCraftAction.Step(self, record)
    end
end
function SampleCraftAction:OnComplete(result)
    SampleCraftAction.PutHammerDown(SampleCraftAction.Running[self:GetOwner():GetName()])
    SampleCraftAction.Running[self:GetOwner():GetName()] = nil
    SampleData.Log("Main script: SampleCraftAction completes with " .. tostring(result))
end

-- The construction sites of the workbench's orders (a placed shelf, a
-- barricade at its fortification spot): a site's construction component
-- (script class "SampleBuildSite") makes itself known when it is set up and
-- offers "SampleBuildAction" (tagged "UseCrafter") from then on. When the
-- bench starts a construction it sends the dweller who ordered it to that
-- action: she walks to the site, and once there builds it one logic step at
-- a time until the finished object stands (the site goes, or stops
-- building).
gLua:RegisterClass("SampleBuildSite", "OstrakComponent")
gLua:RegisterClass("SampleBuildAction", "QVOstrakItemAction")
SampleBuild = SampleBuild or {}
SampleBuild.Sites = {}

function SampleBuildSite:OnAddToHost()
    local site = self:GetMyHost()
    if site then
        table.insert(SampleBuild.Sites, LuaEntityPointer:Instance(site))
        SampleBuild.Offer(site)
    end
end

function SampleBuild.Offer(site)
    if site.AddAction and not site:GetActionWithTag("UseCrafter") then
        site:AddAction("SampleBuildAction")
    end
end
function SampleBuildSite:OnRemoveFromHost() end
function SampleBuildSite:OnBeginCrafting()
    SampleData.Log("Build script: work begins at " .. tostring(self:GetMyHost():GetName()))
end
for _, name in ipairs({ "OnResumeCrafting", "OnDeviceCraftingBegin", "OnDeviceCraftingProgressUpdate",
                        "OnCraftingComplete", "UpdateCrafterProgressAfterLoad" }) do
    SampleBuildSite[name] = function(self) end
end

function SampleBuildAction:OnInit()
    self:SetIcon(11, "UI/ActionIcons", false)
    self:AddTag("UseCrafter")
    -- Worked beside the site, by the builder who walked there.
    self:SetActionMinRange(0.2)
    self:SetActionMaxRange(0.8)
end
function SampleBuildAction:IsEnabled(user) return self:GetOwner():IsUsingCrafterEnabled(user) end
function SampleBuildAction:GetLocalPosition(user) return 0, 0, 0 end
function SampleBuildAction:OnBegin(user)
    local at = user and user:GetGlobalPosition()
    SampleData.Log("Build script: " .. tostring(user and user:GetName()) .. " builds at " ..
                   tostring(self:GetOwner():GetName()))
    if at then
        SampleData.Log(string.format("Build script: %s stands at (%.2f, %.2f) to build at %s (%.2f, %.2f)",
                                     tostring(user:GetName()), at.x, at.z, tostring(self:GetOwner():GetName()),
                                     self:GetOwner():GetGlobalPosition().x, self:GetOwner():GetGlobalPosition().z))
    end
    self:GetOwner():ContinueCrafting(user)
end
function SampleBuildAction:OnComplete(result)
    SampleData.Log("Build script: SampleBuildAction completes with " .. tostring(result))
end

-- One step of every site: offers and begins the work of a site whose
-- construction has begun; works a begun one on.
function SampleBuild.Step()
    for i = #SampleBuild.Sites, 1, -1 do
        local site = SampleBuild.Sites[i]:Get()
        local building = site and site:IsUsingCrafterEnabled(nil)
        local action = site and site:GetActionWithTag("UseCrafter")
        if not site then
            table.remove(SampleBuild.Sites, i)
        elseif not action then
            -- A site whose item was not ready to take actions when it was
            -- set up offers its work now.
            SampleBuild.Offer(site)
        elseif action and action:GetIsRunning() then
            if building and site:GetCraftingProgress() < 1 then
                site:TickCrafting()
            end
            -- A fortification spot stays when its barricade stands; a placed
            -- site is replaced by its object.
            local stillThere = SampleBuild.Sites[i]:Get()
            if stillThere and not stillThere:IsUsingCrafterEnabled(nil) and action:GetIsRunning() then
                action:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
            end
        end
    end
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleCraftAction.Running = {}
    SampleCraftAction.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    for _, record in pairs(SampleCraftAction.Running) do
        if record.Action:GetIsRunning() then
            SampleCraftAction.Step(record.Action, record)
        end
    end
    SampleBuild.Step()
    -- Once the shelter is there, the workbench offers its action.
    if SampleCraftAction.Pending and gOstrakScene then
        SampleCraftAction.Pending = false
        local bench = gEntityManager:FindEntityByName("Workbench")
        if bench and bench.AddAction then
            local action = bench:AddAction("SampleCraftAction")
            SampleData.Log("Main script: the Workbench offers " .. (action and action:GetLuaClass() or "nothing"))
        end
    end
end
