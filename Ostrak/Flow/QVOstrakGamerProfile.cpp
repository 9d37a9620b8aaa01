#include "Ostrak/Flow/QVOstrakGamerProfile.h"

#include "Core/ClassFactory.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakMainParams.h"

RTTIPropertyManager* QVOstrakGamerProfile::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(QVOstrakGamerProfile, LocalGamerProfile::BuildPropertyManager(), "LocalGamerProfile",
                       "The game's player profile",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "LocalGamerProfile",
                            &RTTIRegistration::CreateForFactory<QVOstrakGamerProfile>),
                        manager->CreateFunction = &RTTIRegistration::Create<QVOstrakGamerProfile>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<QVOstrakGamerProfile>))

void QVOstrakGamerProfile::RegisterProperties(RTTIPropertyManager*) {}

const char* const QVOstrakGamerProfile::ACHIEVEMENTS_FILE_NAME = "narrelachievements_cloud_release";
uint32_t QVOstrakGamerProfile::AchievementsStamp = 0;

namespace
{
uint32_t AchievementsVersion(const OstrakAchievementProfileData& record)
{
    return record.GetPropertyManager()->GetLayoutSignature(&record);
}
}  // namespace

bool QVOstrakGamerProfile::Init(const NameString& profileName, uint32_t extra)
{
    if (!LocalGamerProfile::Init(profileName, extra))
        return false;
    LoadData();
    return true;
}

void QVOstrakGamerProfile::ResetData() { Achievements.Reset(); }

void QVOstrakGamerProfile::LoadData() { LoadAchievements(); }

bool QVOstrakGamerProfile::LoadAchievements()
{
    if (!IsInitialized())
        return false;
    void* data = nullptr;
    uint32_t size = 0;
    if (!Load(ACHIEVEMENTS_FILE_NAME, ACHIEVEMENTS_RECORD_ID, AchievementsVersion(Achievements), data, size,
              AchievementsStamp, nullptr, false))
    {
        Achievements.Reset();
        return false;
    }
    const bool ok = Achievements.Deserialize(static_cast<const char*>(data), size);
    MemoryFree(data);
    return ok;
}

bool QVOstrakGamerProfile::SaveAchievements()
{
    if (!IsInitialized())
        return false;
    uint32_t size = 0;
    char* buffer = Achievements.Serialize(size);
    if (!buffer)
        return false;
    Save(ACHIEVEMENTS_FILE_NAME, ACHIEVEMENTS_RECORD_ID, AchievementsVersion(Achievements), buffer, size,
         AchievementsStamp, nullptr, false);
    return true;
}

int32_t QVOstrakGamerProfile::GetUnlockedComplicationTier() const
{
    return int32_t(gOstrakMainParams.GetComplicationTier(uint32_t(GameHistory.RelevantGamesCount)));
}

void QVOstrakGamerProfile::ClearSavesAndAddPlaythrough() { GameLog.AddPlaythrough(); }
