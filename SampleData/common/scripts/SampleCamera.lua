-- The end of a day shakes the shelter camera once: the day's last hours are
-- skipped for every game entity with the skip's flag set, and the first
-- entity to hear of it starts the shake on the system clock (the day's end
-- may hold the game clocks).
SampleCamera = SampleCamera or {}

local baseSkipTime = OstrakGameEntity.OnSkipTime
function OstrakGameEntity:OnSkipTime(seconds, hours, flag)
    baseSkipTime(self, seconds, hours, flag)
    if not (flag and gOstrakScene) then
        return
    end
    local day = gOstrakScene:GetCurrentDay()
    if SampleCamera.ShakenDay == day then
        return
    end
    SampleCamera.ShakenDay = day
    local controller = gGame:GetCameraController()
    -- 1.5 s of a turn of up to 1.2 and 0.8 degrees at 3 and 2.5 shakes a
    -- second, with a slight push along the view.
    if controller and controller:StartCameraShakeEffect(1.5, 1.2, 0.8, 3, 2.5, 0.02, GCCF_SYSTEMTIME) then
        SampleData.Log("Camera shake: day end")
    end
end
