// SFXContext: one playing instance of an effect definition, the render-side
// twin of its owner (an SFX entity, a UI template view, or an embedded-effect
// element of another effect). It holds one element context per element of
// the definition, the effect's multipliers, whether it runs (active) and has
// nothing left to play (finished), and the bounds it measured.
//
// The game thread builds the element contexts (Init) and afterwards only
// sends commands, which the render thread applies in order; while no render
// thread takes tasks they apply at once. The render thread advances every
// registered context once per frame on its owner's clock (UpdateAll), draws
// and deletes them. Bounds come back through a single-slot hand-over.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/ProducerConsumerSyncObject.h"
#include "Core/Vector.h"
#include "Engine/Scene/EntityRenderingContext.h"

class Entity;
class EntityTemplate;
class SFXDefinition;
class SFXElementContext;
class SFXElementDefinition;

// Opcodes of the effect commands.
enum : uint32_t
{
    SFXCOMMAND_START = 0,
    SFXCOMMAND_STOP = 1,
    SFXCOMMAND_INIT = 2,
    SFXCOMMAND_INVALID = 3,
    SFXCOMMAND_SPEED = 4,
    SFXCOMMAND_SPAWNRATE = 5,
    SFXCOMMAND_ELEMENTCOLOR = 6,
    SFXCOMMAND_ELEMENTSPEED = 7,
    SFXCOMMAND_BREAKLOOP = 8,
    SFXCOMMAND_ACTIVATELOOP = 9,
    SFXCOMMAND_FADESOUND = 10,
    SFXCOMMAND_ADVANCE = 11,
    SFXCOMMAND_FLAGMASKS = 12,
    SFXCOMMAND_ELEMENTLIFE = 13,
    SFXCOMMAND_USERDATA = 14,
    SFXCOMMAND_COLOR = 15,
    SFXCOMMAND_MESHTEMPLATE = 16,
};

// Render flags of effect contexts.
enum : uint32_t
{
    SFXCONTEXTFLAG_CLOCKMASK = 0xC,
    SFXCONTEXTFLAG_GAMEPLAYCLOCK = 0x4,
    SFXCONTEXTFLAG_SYSTEMCLOCK = 0x8,
    SFXCONTEXTFLAG_STOPWHENHIDDEN = 0x10,
    SFXCONTEXTFLAG_CASTSSHADOWS = 0x2,
    SFXCONTEXTFLAG_LIGHTPROBES = 0x20,
};

class SFXContext : public EntityRenderingContext
{
public:
    // `owner` may be null (an effect shown by the UI or nested in another).
    SFXContext(Entity* owner, EntityTemplate* effectTemplate, uint32_t flags, bool nested = false);
    // Render thread (or the only thread): deletes the element contexts and
    // leaves the live list.
    ~SFXContext() override;

    // ---- Game thread.
    // Binds the context to the definition (once) and builds the element
    // contexts at the matrix; `keepState` carries the envelope times of a
    // re-initialisation over.
    bool Init(SFXDefinition* definition, const Matrix& matrix, bool keepState, uint32_t startFlags);
    // The definition of an SFX template (false for any other template).
    bool Init(EntityTemplate* effectTemplate, const Matrix& matrix);
    void Start(uint8_t restart = 1, uint8_t startFlags = 0);
    void Stop();
    void SetSpeedMultiplier(float factor);
    void SetSpawnRateMultiplier(float factor);
    void SetElementLocalColor(const char* element, const Vector& color);
    void SetElementSpeedMultiplier(const char* element, float factor);
    // Ends the named loop of every envelope; every loop when null.
    void BreakLoop(const char* name);
    void ActivateLoop(const char* name);
    void AdvanceTime(float seconds);
    void SetUserData(void* object);
    void OnMeshTemplateChanged(EntityTemplate* meshTemplate);
    // Copies bounds the render thread published since the last call.
    bool ReadBackBounds(Vector& outMin, Vector& outMax);
    // The owner's end: leaves the definition, then deleted on the render thread.
    void Release() override;

    // ---- Render thread.
    static void UpdateAll(double systemTime, double gameTime, double gameplayTime, float systemStep, float gameStep,
                          float gameplayStep);
    void UpdateOnRenderThread(double systemTime, double gameTime, double gameplayTime, float systemStep,
                              float gameStep, float gameplayStep);
    // Applies one command; false for a payload shorter than its opcode needs.
    bool ProcessRenderCommand(uint32_t opcode, const uint8_t* operands, uint32_t size);
    static void StartOnRenderThread(SFXContext* context, uint32_t flags);
    void StopOnRenderThread();
    void ResetOnRenderThread();
    // The loop break of command 8, called directly.
    void ApplyParameterValues(const char* name);
    // The UI's draw: the world matrix to draw at, then the elements with the colour.
    void SetRenderWorldMatrix(const Matrix& world) { World = world; }
    void GatherRenderTasks(const Vector& color);
    // The scene's gathering: the lights pass once a frame (lights join the
    // frame's list), then the transparent pass for forward and immediate
    // techniques; the solid techniques draw no quads.
    void GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique) override;
    // The lights pass ahead of the frame's drawing, once a frame, so lit
    // meshes drawn before the effect see its lights.
    void GatherLights(const Matrix& world, const Vector& tint, uint32_t flags) override;
    // Draws every element that takes part in `pass` (SFXPASS_*) and is seen
    // in the view the flags name, at `world` with `color`.
    void DrawElements(const Matrix& world, const Vector& color, uint32_t pass, uint32_t flags);
    // A nested effect's gathering, through its embedded element, in one pass.
    void DrawNested(const Vector& color, uint32_t pass, uint32_t flags);
    // The outline groups of the elements that draw in the layer pass.
    uint32_t GetDrawFlags(uint32_t renderFlags) const override;
    // The instanced elements (meshes) handed to the instancing manager.
    void AddInstance(InstancingManager& instancing) override;
    // The shadow-depth draw of the elements that cast shadows.
    void DrawShadow(uint32_t flags);
    // The outline-mask draw of the layer-pass elements; true when any takes part.
    bool DrawLayer(uint32_t flags);
    bool GetBounds(BoundingBox4& out) const override;

    Entity* GetOwner() const { return Owner; }
    EntityTemplate* GetTemplate() const { return Template; }
    uint32_t GetFlags() const { return RenderFlags; }
    bool IsInitialized() const { return Definition != nullptr; }
    SFXDefinition* GetDefinition() const { return Definition; }
    SFXContext* GetNextBound() const { return Next; }
    bool IsActive() const { return Active; }
    bool IsFinished() const { return Finished; }
    bool IsRegistered() const { return Registered; }
    float GetSpeedMultiplier() const { return SpeedMultiplier; }
    float GetSpawnRateMultiplier() const { return SpawnRateMultiplier; }
    uint32_t GetElementCount() const { return ElementCount; }
    SFXElementContext* GetElementContext(uint32_t index) const
    {
        return index < ElementCount ? _ElementContexts[index] : nullptr;
    }
    const DynArray<SFXContext*>& GetNestedContexts() const { return NestedContexts; }

    // Contexts alive in the process, and those in the live list.
    static int32_t GetLiveCount() { return LiveCount.load(); }
    static uint32_t GetRegisteredCount();

private:
    friend class SFXDefinition;
    // Sends one command (opcode, this, operands), or applies it at once when
    // no render thread takes tasks.
    void Send(uint32_t opcode, const void* operands, uint32_t size);
    void SendNamed(uint32_t opcode, const void* head, uint32_t headSize, const char* name, bool withTerminator);
    void Register();
    void Unregister();
    // The scaled and the normalised parent matrices of the elements.
    void ParentMatrices(const Matrix& world, Matrix& scaled, Matrix& normalised) const;
    // The element's drawing matrix: its local matrix under the parent matrix it
    // scales with, faced to the camera as its definition asks.
    Matrix PlaceElement(const SFXElementDefinition& d, const SFXElementContext& element, const Matrix& scaled,
                        const Matrix& normalised) const;
    // Calls `visit` with every element context seen in the view the flags
    // name whose definition has a bit of `passBits` (all with 0).
    template <typename Visit>
    void ForEachElement(uint32_t flags, uint32_t passBits, Visit visit) const;
    void UnlinkNested();
    void ReplaceElements(uint32_t count, SFXElementContext** contexts, bool firstBinding);
    void BreakLoops(const char* name);

    Entity* Owner;
    EntityTemplate* Template;
    bool Nested;
    SFXDefinition* Definition = nullptr;
    SFXContext* Prev = nullptr;
    SFXContext* Next = nullptr;
    bool Linked = false;  // in the definition's list
    DynArray<SFXContext*> NestedContexts;

    // Render thread from command 2 on.
    SFXElementContext** _ElementContexts = nullptr;
    uint32_t ElementCount = 0;
    uint32_t FlagAndMask = 0xFFFFFFFFu;
    uint32_t FlagOrMask = 0;
    SFXContext* LivePrevious = nullptr;
    SFXContext* LiveNext = nullptr;
    bool Registered = false;
    bool Active = false;
    float SpeedMultiplier = 1.0f;
    float SpawnRateMultiplier = 1.0f;
    std::atomic<bool> Finished{false};
    bool UseSceneColorMultiplier = true;
    // The executed frame whose lights pass ran (lights join a frame's list once).
    uint32_t LightPassFrame = 0xFFFFFFFFu;
    BoundingBox4 WorkingBounds;
    Vector PublishedMin = Vector(-1.0f, -1.0f, -1.0f, 1.0f);
    Vector PublishedMax = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    ProducerConsumerSyncObject BoundsSync;

    static std::atomic<int32_t> LiveCount;
};
