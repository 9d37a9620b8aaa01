// EntityAudioStub: stands for a sound emitter (an entity, an effect's sound
// element) on the sound thread. The owner posts its transform, velocity,
// altitude override, plays and finally its release as member calls of the
// sound thread; the sound thread applies them in order, creates the owned
// sound instances and frees the stub. The memory of the last sounds played
// (LastPlayed) belongs to the owner's thread; everything else to the sound
// thread once constructed.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Engine/Sound/SoundEngine.h"

class EntityAudioStub
{
public:
    enum : uint32_t
    {
        MESSAGE_RELEASE = 0,
        MESSAGE_TRANSFORM = 1,
        MESSAGE_VELOCITY = 2,
        MESSAGE_ALTITUDE_OVERRIDE = 3,
        MESSAGE_PLAY = 4,
    };
    // Payload of a message before its own fields: function, context, sub-operation, stub.
    static constexpr uint32_t MESSAGE_HEADER = 8 + 8 + 4 + 8;
    typedef void (*MessageFunction)(void* context, SoundEngine& engine, uint32_t operation);

    // The stub posts to `engine` (the global sound engine by default).
    explicit EntityAudioStub(const Matrix& ownerTransform, SoundEngine* engine = nullptr);
    // Run by the sound thread on the release message, or by Release itself
    // while the sound thread is not running.
    ~EntityAudioStub() = default;

    // ---- Owner's thread.
    // Ends the stub: a release message to the running sound thread; with the
    // thread stopped, the stub's waiting messages are dropped and it is
    // freed at once.
    void Release();
    void SetTransform(const Matrix& transform);
    void SetVelocity(const float velocity[4]);
    void SetAltitudeOverride(float altitude);
    // 0 and nothing posted for a null name; otherwise the new id.
    uint32_t PlaySound(const char* name, const SoundParamWrapper* params, const char* entryName);
    // The sound of a list of k to play, avoiding the remembered ones.
    uint32_t PickSoundIndex(const char* entryName, int listIndex, uint32_t k, uint32_t remembered);
    void RememberPlayed(const char* entryName, int listIndex, uint32_t played, uint32_t k, uint32_t remembered);
    SoundEngine& GetEngine() const { return *Engine; }

    // ---- Sound thread.
    static void ExecuteMessage(void* context, SoundEngine& engine, uint32_t operation);
    void RemovePlayingInstance(const char* entryName, const SoundParamWrapper& params, uint32_t id);
    const Matrix& GetTransform() const { return Transform; }
    const float* GetVelocity() const { return Velocity; }
    float GetAltitudeOverride() const { return AltitudeOverride; }
    // Live ids of an entry under the emitter limit (tests).
    uint32_t CountPlaying(const char* entryName) const;

private:
    struct ListMemory
    {
        DynArray<uint32_t> Indices;  // oldest first
        int ListIndex = 0;
    };
    struct EntryMemory
    {
        DynArray<ListMemory> Lists;
        NameString EntryName;
    };
    struct EntryPlaying
    {
        DynArray<uint32_t> Ids;
        NameString EntryName;
    };

    bool BeginMessage(uint32_t operation, uint32_t length);
    // Clears the stub (context) out of a waiting message of the stopped thread.
    static void ForgetWaitingMessage(void* context, uint32_t type, uint8_t* payload, uint32_t length);
    void Execute(SoundEngine& engine, uint32_t operation);
    void AddPlayingInstance(const char* entryName, const SoundParamWrapper& params, uint32_t id);
    // Index of the record named so, or where it goes (found says which).
    template <class Record>
    static int FindRecord(const DynArray<Record>& records, const char* name, bool& found);

    Matrix Transform;
    float Velocity[4] = {0, 0, 0, 0};
    float AltitudeOverride = -1.0f;
    float OwnerAltitude = 0.0f;
    DynArray<EntryMemory> LastPlayed;
    DynArray<EntryPlaying> PlayingByEntry;
    SoundEngine* Engine;
};
