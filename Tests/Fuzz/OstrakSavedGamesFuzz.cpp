// The saved-games profile record over arbitrary bytes, each saved game it
// holds then applied to a game of its own: every read stays inside its bytes
// or buffer, a record that reads writes a form that reads back to the same
// bytes, and an apply either succeeds or fails without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/GameConsole.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSavedGamesProfileData.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

namespace
{
std::string Write(RTTIPropertiesBase& object)
{
    std::string bytes(object.SolidSerialize(nullptr, 0), '\0');
    object.SolidSerialize(bytes.empty() ? nullptr : &bytes[0], 0);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    OstrakSavedGamesProfileData record;
    const uint32_t used = record.SolidDeserialize(bytes, bytes + size, 0);
    if (used == RTTI_READ_FAILED || used != size)
        return 0;

    // What was read writes a form that reads back to itself.
    const std::string again = Write(record);
    OstrakSavedGamesProfileData second;
    if (second.SolidDeserialize(again.data(), again.data() + again.size(), 0) != again.size())
        std::abort();
    if (Write(second) != again)
        std::abort();

    for (OstrakSavedGameData* save : record.Save.Saves)
    {
        if (!save)
            continue;
        OstrakGlobalState state;
        OstrakDiary diary;
        OstrakCurrentDateTime clock;
        OstrakShelterAttackSystem attacks;
        OstrakScavengeReturnSystem returns;
        OstrakTraumaSystem trauma;
        OstrakVisitsSystem visits;
        const OstrakSavedGameData::Systems systems(&state, &diary, &clock, &attacks, &returns, &trauma, &visits);
        save->Apply(systems);
    }
    GameConsole::Flush();
    return 0;
}
