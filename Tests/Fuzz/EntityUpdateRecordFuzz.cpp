// Entity update records (event 21) and method-call records (event 19) as a
// client receives them: the client synchronisation must drop any record whose
// id or property stream is malformed without touching the proxy, and the
// method-call checks must hold every read of an argument inside the record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        gAssertionsEnabled = 0;
        gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 100.0f);
        return true;
    }();
    (void)ready;
    static EntityTemplate entityTemplate;
    MultiplayerEngine engine(nullptr);
    engine.InitRemotePlayers(1);
    engine.Mode = 2;
    engine.ConnectionState = 1;
    gMultiplayerEngine = &engine;

    // A proxy with the common properties and one of each script kind, at the
    // id the record names when it names 5.
    Entity* proxy = gEntityManager.CreateEntity(&entityTemplate, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
    proxy->CreateMultiplayerProperties();
    proxy->MPPropAddInt(1, MPPROPTYPE_INT, 0, 0, 9);
    proxy->MPPropAddFloat(MPPROPTYPE_FLOAT, MPPROPFLAG_CALLBACK, 0.5f, 0.0f, 1.0f, 0.01f);
    proxy->MPPropAddAnim(0);
    proxy->MPPropAddFloat(MPPROPTYPE_FLOAT_ANIM_PROGRESS, 0, 0.0f, 0.0f, 1.0f, 0.01f);
    proxy->MPPropAddBool(false, MPPROPTYPE_BOOL, 0);
    proxy->MPPropAddVec(Vector(1, 1, 1, 1), MPPROPTYPE_VEC_SCALE, 0);
    proxy->SetMultiplayerId(5);
    SafePointer<Entity> handle(proxy);

    EntityUpdateRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    std::memcpy(static_cast<void*>(&record), data, size < sizeof(record) ? size : sizeof(record));
    engine.ClientSync.ProcessUpdate(record);

    MPMethodCall call;
    if (size > sizeof(record))
    {
        const size_t rest = size - sizeof(record);
        std::memcpy(static_cast<void*>(&call), data + sizeof(record), rest < sizeof(call) ? rest : sizeof(call));
        if (call.IsWithinBounds())
            for (uint32_t i = 0; i < call.ArgumentNum; ++i)
            {
                (void)call.GetFloat(i);
                (void)call.GetVector(i);
                (void)call.GetEntityId(i);
                const uint32_t length = call.GetStringLength(i);
                const char* text = call.GetString(i);
                volatile char sink = 0;
                for (uint32_t c = 0; c < length; ++c)
                    sink = char(sink ^ text[c]);
            }
    }

    gGame.DelayedEntities.Reset();
    gGame.MPPropsEntities.Reset();
    gGame.MPPropsServerEntities.Reset();
    if (Entity* e = handle.Get())
        gEntityManager.DestroyEntity(e);
    gEntityManager.ClearMultiplayerIds();
    gMultiplayerEngine = nullptr;
    return 0;
}
