// SFXContext: a running instance of an effect template. This is the least
// form the UI needs until the effects system lands: it keeps what it was
// created and bound with and counts the calls it receives (loops broken,
// render-thread starts, gathers), so its users can be checked. It draws
// nothing. Created on the game thread; the owner ends it with Release, which
// hands it to the render thread to be deleted after every task posted before.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;
class EntityTemplate;
class SFXDefinition;

class SFXContext : public SafePointerRoot
{
public:
    // `owner` may be null (an effect shown by the UI).
    SFXContext(Entity* owner, EntityTemplate* effectTemplate, uint32_t flags);
    ~SFXContext() override;
    SFXContext(const SFXContext&) = delete;
    SFXContext& operator=(const SFXContext&) = delete;

    // Binds the context to the template's effect definition at the matrix.
    bool Init(EntityTemplate* definition, const Matrix& matrix);
    // Binds the context to a definition (leaving the one it was bound to);
    // `keepState` keeps the envelope times of a re-initialisation.
    bool Init(SFXDefinition* definition, const Matrix& matrix, bool keepState, uint32_t startFlags);
    SFXDefinition* GetDefinition() const { return BoundDefinition; }
    SFXContext* GetNextBound() const { return NextBound; }
    uint32_t GetInitCount() const { return InitCount; }
    bool GetLastInitKeptState() const { return LastInitKeptState; }
    // Ends the named loop; all loops when null.
    void BreakLoop(const char* name);
    // Game thread: the owner's end of the context (deleted on the render
    // thread when one runs, at once otherwise). Not used afterwards.
    void Release();

    // Render thread.
    static void StartOnRenderThread(SFXContext* context, uint32_t flags);
    void SetRenderWorldMatrix(const Matrix& world) { _World = world; }
    void GatherRenderTasks(const Vector& color);

    Entity* GetOwner() const { return Owner; }
    EntityTemplate* GetTemplate() const { return Template; }
    uint32_t GetFlags() const { return Flags; }
    bool IsInitialized() const { return Initialized; }
    const Matrix& GetInitMatrix() const { return InitMatrix; }
    uint32_t GetBrokenLoopCount() const { return BrokenLoops; }
    const NameString& GetLastBrokenLoop() const { return LastBrokenLoop; }
    uint32_t GetRenderStartCount() const { return _Starts; }
    uint32_t GetRenderGatherCount() const { return _Gathers; }
    const Matrix& GetRenderWorldMatrix() const { return _World; }
    const Vector& GetRenderColor() const { return _Color; }

    // Contexts alive in the process.
    static int32_t GetLiveCount() { return LiveCount.load(); }

private:
    Entity* Owner;
    EntityTemplate* Template;
    uint32_t Flags;
    bool Initialized = false;
    Matrix InitMatrix = Matrix::ONE;
    uint32_t BrokenLoops = 0;
    NameString LastBrokenLoop;

    uint32_t _Starts = 0;
    uint32_t _Gathers = 0;
    Matrix _World = Matrix::ONE;
    Vector _Color = Vector(1, 1, 1, 1);

    // Links of the bound definition's list, kept by SFXDefinition.
    friend class SFXDefinition;
    SFXDefinition* BoundDefinition = nullptr;
    SFXContext* PreviousBound = nullptr;
    SFXContext* NextBound = nullptr;
    uint32_t InitCount = 0;
    bool LastInitKeptState = false;

    static std::atomic<int32_t> LiveCount;
};
