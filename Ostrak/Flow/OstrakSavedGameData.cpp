#include "Ostrak/Flow/OstrakSavedGameData.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakSavedGameData, 3, "One saved game")

namespace
{
typedef RTTIPropertyDynarray<RTTIPropertyUnsignedChar> ByteArray;
constexpr uint32_t SAVE_FLAGS = SERIALIZATIONFLAG_SKIPTRANSIENT;
}  // namespace

void OstrakSavedGameData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSavedGameData C;
    m->AddMemberProperty<ByteArray>("GlobalStateBuffer", &C::GlobalStateBuffer, 0, nullptr, "The global state");
    m->AddMemberProperty<ByteArray>("DiaryBuffer", &C::DiaryBuffer, 0, nullptr, "The diary");
    m->AddMemberProperty<ByteArray>("SpawnInShelterSystemBuffer", &C::SpawnInShelterSystemBuffer, 0, nullptr,
                                    "Unused");
    m->AddMemberProperty<ByteArray>("CurrentDateTimeBuffer", &C::CurrentDateTimeBuffer, 0, nullptr,
                                    "The current date and time");
    m->AddMemberProperty<ByteArray>("ShelterAttackSystemBuffer", &C::ShelterAttackSystemBuffer, 0, nullptr,
                                    "The shelter attack system");
    m->AddMemberProperty<ByteArray>("ScavengeReturnSystemBuffer", &C::ScavengeReturnSystemBuffer, 0, nullptr,
                                    "The scavenge return system");
    m->AddMemberProperty<ByteArray>("TraumaSystemBuffer", &C::TraumaSystemBuffer, 0, nullptr, "The trauma system");
    m->AddMemberProperty<ByteArray>("VisitSystemBuffer", &C::VisitSystemBuffer, 0, nullptr, "The visit scheduler");
    m->AddBoolProperty("Victory", &C::Victory, 0, nullptr, "The war was survived");
    m->AddBoolProperty("Escaped", &C::Escaped, 0, nullptr, "The game ended by escaping");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("KV1_AlternateVictory", &C::KV1_AlternateVictory, 0, nullptr, "Alternate ending reached");
    m->SetLastPropertyVersion(3);
    m->AddBoolProperty("FinishedGame", &C::FinishedGame, 0, nullptr, "The game has ended");
    m->AddGUIDProperty("GUID", &C::GUID, 2, nullptr, "Identity of this saved game");
}

OstrakSavedGameData::OstrakSavedGameData() { GUID.Generate(); }

void OstrakSavedGameData::Capture(OstrakGlobalState& state)
{
    const uint32_t size = state.SolidSerialize(nullptr, SAVE_FLAGS);
    GlobalStateBuffer.Resize(int(size));
    if (size)
        state.SolidSerialize(reinterpret_cast<char*>(GlobalStateBuffer.GetData()), SAVE_FLAGS);
    FinishedGame = state.Finished;
    Victory = state.Victory;
    Escaped = state.Escaped;
    KV1_AlternateVictory = state.KV1_AlternateVictory;
}

void OstrakSavedGameData::Capture() { Capture(gOstrakGlobalState); }

bool OstrakSavedGameData::Apply(OstrakGlobalState& state) const
{
    if (GlobalStateBuffer.IsEmpty())
        return false;
    const char* begin = reinterpret_cast<const char*>(GlobalStateBuffer.GetData());
    const uint32_t used = state.SolidDeserialize(begin, begin + GlobalStateBuffer.Size(), SAVE_FLAGS);
    state.FixUpAfterLoad();
    return used != RTTI_READ_FAILED && used == uint32_t(GlobalStateBuffer.Size());
}

bool OstrakSavedGameData::Apply() const { return Apply(gOstrakGlobalState); }
