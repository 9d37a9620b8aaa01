/*
 * Plays effect instances across two threads. Send packs a game-thread call as opcode, context
 * address and operands, and ProcessRenderCommand unpacks it on the render thread, or at once when
 * none takes tasks. Init builds an array of element contexts whose slots match the definition's
 * elements by index, and its command hands that array over and, on the first binding of a context
 * that is not nested, enters the context in the live list. UpdateAll walks that list, advances the
 * elements, decides when an effect has finished and publishes bounds for ReadBackBounds to
 * collect.
 */
#include "Engine/Effects/SFXContext.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/Entity.h"

// Counts from constructor to destructor. The destructor may run on the render thread while other
// contexts are being constructed elsewhere, so the counter is atomic.
std::atomic<int32_t> SFXContext::LiveCount(0);

namespace
{
// The contexts the render thread advances every frame, in registration order.
SFXContext* gLiveFirst = nullptr;
// The tail is kept so that Register appends in constant time. First and last are both null when
// the list is empty.
SFXContext* gLiveLast = nullptr;
uint32_t gLiveCount = 0;

// The largest command: opcode, address, a colour or a multiplier, a length
// and a name of at most this many bytes.
constexpr uint32_t MAX_NAME = 255;
// Adds up to 288 bytes. SendNamed fills at most 16 + 4 + 256 = 276 bytes of operands, and the 12
// bytes of opcode and address that Send puts in front bring it exactly to this limit.
constexpr uint32_t MAX_COMMAND = 4 + 8 + 16 + 4 + MAX_NAME + 1;

// Bounded reads of a command's operands.
struct OperandReader
{
    // P moves forward only after a successful read and never passes End, so the remaining length
    // stays non-negative when it is cast to unsigned. A failed read leaves P where it was.
    const uint8_t* P;
    const uint8_t* End;
    template <class T>
    bool Read(T& out)
    {
        if (uint32_t(End - P) < sizeof(T))
            return false;
        // Copied rather than dereferenced because operands are packed without padding: the address
        // in an INIT command, for example, starts 4 bytes after the count.
        std::memcpy(&out, P, sizeof(T));
        P += sizeof(T);
        return true;
    }
    // A name of n bytes whose last is the terminator (n = 0: none).
    bool ReadName(uint32_t n, const char*& out)
    {
        out = nullptr;
        if (n == 0)
            return true;
        // The length is tested first, so P[n - 1] is read only when it lies inside the payload.
        // The terminator test lets callers use the result as a C string; it points into the
        // payload and lives no longer than that.
        if (uint32_t(End - P) < n || P[n - 1] != 0)
            return false;
        out = reinterpret_cast<const char*>(P);
        P += n;
        return true;
    }
};

// Render-thread end of Send. The payload is copied out of the stream into a local buffer, so the
// operands, and any name pointing into them, stay valid until the command has been applied.
void CommandEntry(BrenilRenderer*, uint32_t size, RenderTaskStream& stream)
{
    uint8_t payload[MAX_COMMAND];
    // 12 bytes are the opcode and the address, which even a command without operands such as STOP
    // carries. The upper bound keeps the read inside the local buffer.
    if (!BR_CHECK(size >= 12 && size <= sizeof(payload)) || !stream.Read(payload, size))
        return;
    uint32_t opcode;
    uint64_t address;
    std::memcpy(&opcode, payload, 4);
    std::memcpy(&address, payload + 4, 8);
    auto* context = reinterpret_cast<SFXContext*>(static_cast<uintptr_t>(address));
    if (context)
        context->ProcessRenderCommand(opcode, payload + 12, size - 12);
}

bool NameMatches(const SFXElementDefinition* definition, const char* name)
{
    // An element without a description matches no name, not even an empty one. The comparison is
    // exact and case-sensitive.
    return definition && definition->Description && name && std::strcmp(definition->Description, name) == 0;
}

float Length3(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

SFXContext::SFXContext(Entity* owner, EntityTemplate* effectTemplate, uint32_t flags, bool nested)
    : EntityRenderingContext(owner ? owner->GetReusableId() : 0, owner, effectTemplate, flags), Owner(owner), Template(effectTemplate), Nested(nested)
{
    // Only an owner that is itself an SFX entity decides about the scene's colour multiplier. With
    // no owner, or an owner of another type, the member keeps its default of true. The type is
    // tested before the static_cast, which checks nothing itself.
    const EntityTemplate* ownerTemplate = owner ? owner->GetTemplate() : nullptr;
    if (ownerTemplate && ownerTemplate->GetType() == ENTITY_SFX)
        UseSceneColorMultiplier = static_cast<const SFXTemplate*>(ownerTemplate)->UseSFXColorMultiplier;
    ++LiveCount;
}

SFXContext::~SFXContext()
{
    // An array exists only with a count above zero, because Init passes null for a definition
    // without elements. Slots may be null where an element was skipped, which delete accepts.
    BR_ASSERT(_ElementContexts == nullptr || ElementCount != 0);
    for (uint32_t i = 0; i < ElementCount; ++i)
        delete _ElementContexts[i];
    delete[] _ElementContexts;
    _ElementContexts = nullptr;
    ElementCount = 0;
    if (Registered && !Nested)
        Unregister();
    // An owner that did not release it (a test, a tool) leaves it linked.
    if (Linked && Definition)
        Definition->UnbindContext(this);
    --LiveCount;
}

uint32_t SFXContext::GetRegisteredCount() { return gLiveCount; }

void SFXContext::Register()
{
    // Appends at the tail. The caller must have checked that the context is not registered yet,
    // since linking it twice would corrupt the list and the count.
    LivePrevious = gLiveLast;
    LiveNext = nullptr;
    if (gLiveLast)
        gLiveLast->LiveNext = this;
    else
        gLiveFirst = this;
    gLiveLast = this;
    Registered = true;
    ++gLiveCount;
}

void SFXContext::Unregister()
{
    // A second call does nothing, so both the update of a hidden effect and the destructor may ask
    // for removal.
    if (!Registered)
        return;
    if (LivePrevious)
        LivePrevious->LiveNext = LiveNext;
    else
        gLiveFirst = LiveNext;
    if (LiveNext)
        LiveNext->LivePrevious = LivePrevious;
    else
        gLiveLast = LivePrevious;
    // Clearing the links means a caller walking the list has to fetch LiveNext before it lets a
    // context update itself, as UpdateAll does.
    LivePrevious = LiveNext = nullptr;
    Registered = false;
    --gLiveCount;
}

void SFXContext::ParentMatrices(const Matrix& world, Matrix& scaled, Matrix& normalised) const
{
    // Both results carry the definition's scale on the three axis rows and keep the world
    // translation in row 3. They differ in whether the parent's own scale survives: with an axis
    // row of (0, 2, 0) and a factor of 3, scaled gets (0, 6, 0) and normalised gets (0, 3, 0).
    const Vector s = Definition ? Definition->ScaleForAllElements : Vector(1, 1, 1, 1);
    const float f[3] = {s.x, s.y, s.z};
    scaled = world;
    normalised = world;
    for (int r = 0; r < 3; ++r)
    {
        scaled.v[r] = world.v[r] * f[r];
        const float length = Length3(world.v[r]);
        // A zero-length axis stays zero instead of being divided by its length.
        normalised.v[r] = (length > 0.0f ? world.v[r] * (1.0f / length) : world.v[r]) * f[r];
    }
}

void SFXContext::UnlinkNested()
{
    // Only detaches the nested contexts from their definitions and forgets the pointers. Nothing
    // is deleted here, because the contexts were obtained from element contexts that may still be
    // in use by the render thread.
    for (SFXContext* nested : NestedContexts)
        if (nested && nested->Linked && nested->Definition)
            nested->Definition->UnbindContext(nested);
    NestedContexts.Clear();
}

// ---------------------------------------------------------------------------
// Game thread

bool SFXContext::Init(EntityTemplate* effectTemplate, const Matrix& matrix)
{
    // The template is stored before its type is known, so it changes even when the call returns
    // false. A null template fails the cast and also gives false.
    Template = effectTemplate;
    auto* sfx = dynamic_cast<SFXTemplate*>(effectTemplate);
    return sfx && Init(&sfx->GetDefinition(), matrix, false, 1);
}

bool SFXContext::Init(SFXDefinition* definition, const Matrix& matrix, bool keepState, uint32_t startFlags)
{
    if (!BR_CHECK(definition))
        return false;
    // A context is bound to one definition for life. Later calls must pass the same definition and
    // rebuild the elements; another one is refused before anything has been changed.
    const bool firstBinding = Definition == nullptr;
    if (firstBinding)
    {
        Definition = definition;
        definition->BindContext(this);
        RenderFlags &= ~uint32_t(SFXCONTEXTFLAG_CASTSSHADOWS | SFXCONTEXTFLAG_LIGHTPROBES);
        if (definition->CastsShadows())
            RenderFlags |= SFXCONTEXTFLAG_CASTSSHADOWS;
        if (definition->UsesLightProbes())
            RenderFlags |= SFXCONTEXTFLAG_LIGHTPROBES;
    }
    else if (!BR_CHECK(Definition == definition))
        return false;
    Finished = false;
    // The nested contexts of the previous build leave their definitions before the new elements
    // add theirs, so NestedContexts describes just the latest build.
    UnlinkNested();
    Matrix scaled, normalised;
    ParentMatrices(matrix, scaled, normalised);

    const DynArray<SFXElementDefinition*>& elements = definition->ElementDefinitions;
    const auto count = uint32_t(elements.Size());
    // Slot i belongs to element i of the definition. Skipped elements leave a null slot rather
    // than closing the gap, since the commands, the update and the state copy below pair contexts
    // with definitions by index.
    SFXElementContext** contexts = count ? new SFXElementContext*[count] : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        contexts[i] = nullptr;
        const SFXElementDefinition* element = elements[int(i)];
        if (!element)
            continue;
        // A nested effect's definition may not nest again, enabled or not.
        if (Nested && element->IsEmbeddedSfx())
        {
            GameConsole::PrintError(2, "SFXes with nested SFXes with nested SFXes are not allowed! Don't be silly...");
            continue;
        }
        if (!element->Enabled)
            continue;
        SFXElementContext* context = element->CreateContext();
        if (!context)
            continue;
        context->Init(*element, element->ScaleWithParent ? scaled : normalised, RenderFlags, MinimumQualityLevel,
                      startFlags);
        contexts[i] = context;
        if (SFXContext* nested = context->GetNestedContext())
        {
            if (gBrenilRenderer.IsThreadInterfaceInitialized())
                gBrenilRenderer.FlushTasks(true);
            NestedContexts.Add(nested);
        }
    }

    if (!firstBinding)
    {
        // The old element contexts are read below: the render thread must be done with them.
        if (gBrenilRenderer.IsThreadInterfaceInitialized())
            gBrenilRenderer.FlushTasks(true);
        // State is carried over slot by slot, which makes sense only while both arrays have the
        // same length. If the element count changed, the new contexts keep the state their own
        // Init gave them.
        if (keepState && ElementCount == count && count > 0)
            for (uint32_t i = 0; i < count; ++i)
            {
                SFXElementContext* old = _ElementContexts[i];
                const SFXElementDefinition* element = elements[int(i)];
                if (!old || !contexts[i] || !element)
                    continue;
                // An envelope's state sits at an offset that the element's table names, so the
                // same offset addresses the matching state in the old and the new context.
                for (const SFXEnvelopeSlot& slot : element->GetEnvelopeTable())
                    contexts[i]->GetState(slot.StateOffset) = old->GetState(slot.StateOffset);
                contexts[i]->CopyStateFrom(*old);
            }
    }

    uint8_t operands[13];
    // The array travels as a raw address and ownership goes with it: after Send the game thread
    // must not use contexts any more, because ReplaceElements installs it and later deletes it.
    const uint64_t address = reinterpret_cast<uintptr_t>(contexts);
    std::memcpy(operands, &count, 4);
    std::memcpy(operands + 4, &address, 8);
    // The flag is sent along because Definition is already set when the command is applied, so the
    // receiver could no longer tell a first binding from a rebuild.
    operands[12] = firstBinding ? 1 : 0;
    Send(SFXCOMMAND_INIT, operands, sizeof(operands));
    return true;
}

void SFXContext::Send(uint32_t opcode, const void* operands, uint32_t size)
{
    uint8_t payload[MAX_COMMAND];
    if (!BR_CHECK(12 + size <= sizeof(payload)))
        return;
    // The command names its context by raw address, so the context has to outlive every command
    // still queued for it.
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    std::memcpy(payload, &opcode, 4);
    std::memcpy(payload + 4, &address, 8);
    if (size)
        std::memcpy(payload + 12, operands, size);
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        gBrenilRenderer.BeginCall(&CommandEntry, 12 + size, 12 + size).PutBytes(payload, 12 + size);
        return;
    }
    // No render thread takes tasks: this thread is the context's only user.
    ProcessRenderCommand(opcode, payload + 12, size);
}

// Lays out operands as head, a 4-byte count, then the name with its terminator. The head may take
// at most 16 bytes, the size of a colour. Names are cut to 255 bytes, so a longer one no longer
// equals the description it was meant for.
void SFXContext::SendNamed(uint32_t opcode, const void* head, uint32_t headSize, const char* name, bool withTerminator)
{
    uint8_t operands[16 + 4 + MAX_NAME + 1];
    const size_t length = name ? std::strlen(name) : 0;
    const uint32_t n = uint32_t(length > MAX_NAME ? MAX_NAME : length);
    if (headSize)
        std::memcpy(operands, head, headSize);
    uint32_t size = headSize;
    // The loop commands count the terminator and send no name for "all".
    const uint32_t counted = withTerminator ? n : (name ? n + 1 : 0);
    std::memcpy(operands + size, &counted, 4);
    size += 4;
    if (withTerminator || name)
    {
        if (n)
            std::memcpy(operands + size, name, n);
        operands[size + n] = 0;
        size += n + 1;
    }
    Send(opcode, operands, size);
}

void SFXContext::Start(uint8_t restart, uint8_t startFlags)
{
    // The order of the two bytes matters: the receiver takes the start flags from the second.
    const uint8_t operands[2] = {restart, startFlags};
    Send(SFXCOMMAND_START, operands, 2);
}

void SFXContext::Stop() { Send(SFXCOMMAND_STOP, nullptr, 0); }
void SFXContext::SetSpeedMultiplier(float factor) { Send(SFXCOMMAND_SPEED, &factor, 4); }
void SFXContext::SetSpawnRateMultiplier(float factor) { Send(SFXCOMMAND_SPAWNRATE, &factor, 4); }
void SFXContext::AdvanceTime(float seconds) { Send(SFXCOMMAND_ADVANCE, &seconds, 4); }

void SFXContext::SetElementLocalColor(const char* element, const Vector& color)
{
    const float c[4] = {color.x, color.y, color.z, color.w};
    // A null name becomes an empty one, since this command form has no way to express "all"; it
    // then reaches only elements whose description is empty.
    SendNamed(SFXCOMMAND_ELEMENTCOLOR, c, 16, element ? element : "", true);
}

void SFXContext::SetElementSpeedMultiplier(const char* element, float factor)
{
    SendNamed(SFXCOMMAND_ELEMENTSPEED, &factor, 4, element ? element : "", true);
}

void SFXContext::BreakLoop(const char* name) { SendNamed(SFXCOMMAND_BREAKLOOP, nullptr, 0, name, false); }
void SFXContext::ActivateLoop(const char* name) { SendNamed(SFXCOMMAND_ACTIVATELOOP, nullptr, 0, name, false); }

void SFXContext::SetUserData(void* object)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(object);
    Send(SFXCOMMAND_USERDATA, &address, 8);
}

void SFXContext::OnMeshTemplateChanged(EntityTemplate* meshTemplate)
{
    if (!Definition || !meshTemplate)
        return;
    const DynArray<SFXElementDefinition*>& elements = Definition->ElementDefinitions;
    for (int i = 0; i < elements.Size(); ++i)
    {
        SFXElementDefinition* element = elements[i];
        if (!element || element->GetMeshTemplate() != meshTemplate)
            continue;
        // The shared element definition is refreshed before the command goes out, so the element
        // context sees the new mesh when it is told. Several elements may use the same template,
        // hence one command for each match instead of stopping at the first.
        element->RefreshMeshTemplate();
        uint8_t operands[12];
        const uint32_t index = uint32_t(i);
        const uint64_t address = reinterpret_cast<uintptr_t>(element);
        std::memcpy(operands, &index, 4);
        std::memcpy(operands + 4, &address, 8);
        Send(SFXCOMMAND_MESHTEMPLATE, operands, 12);
    }
}

bool SFXContext::ReadBackBounds(Vector& outMin, Vector& outMax)
{
    // Equal counters mean the slot is empty. The caller's vectors are then left untouched.
    if (BoundsSync.GetProduced() == BoundsSync.GetConsumed())
        return false;
    outMin = PublishedMin;
    outMax = PublishedMax;
    // Must follow the copies: it returns the slot to the render thread, which may overwrite the
    // published bounds from then on.
    BoundsSync.Consumed();
    return true;
}

void SFXContext::Release()
{
    // Leaving the definition's list has to happen before the base class ends the context, or the
    // definition would keep a link to an object about to be deleted. Nothing may touch the context
    // after the base call.
    if (Linked && Definition)
        Definition->UnbindContext(this);
    BR_ASSERT(Prev == nullptr && Next == nullptr);
    UnlinkNested();
    EntityRenderingContext::Release();
}

// ---------------------------------------------------------------------------
// Render thread

bool SFXContext::ProcessRenderCommand(uint32_t opcode, const uint8_t* operands, uint32_t size)
{
    OperandReader in = {operands, operands + size};
    // Null slots are passed over here, so the cases below never see a missing element, and the
    // index handed on still matches the definition.
    auto forEach = [this](auto&& call) {
        for (uint32_t i = 0; i < ElementCount; ++i)
            if (SFXElementContext* element = _ElementContexts[i])
                call(*element, i);
    };
    const SFXDefinition* definition = Definition;
    // Gives null for an index beyond the definition's list and for an empty entry, so each caller
    // has to test the result.
    auto elementDefinition = [definition](uint32_t i) -> const SFXElementDefinition* {
        return definition && int(i) < definition->ElementDefinitions.Size() ? definition->ElementDefinitions[int(i)]
                                                                            : nullptr;
    };
    switch (opcode)
    {
    case SFXCOMMAND_START:
    {
        uint8_t unused, flags;
        if (!in.Read(unused) || !in.Read(flags))
            return false;
        StartOnRenderThread(this, flags);
        return true;
    }
    case SFXCOMMAND_STOP:
        StopOnRenderThread();
        return true;
    case SFXCOMMAND_INIT:
    {
        uint32_t count;
        uint64_t address;
        uint8_t first;
        if (!in.Read(count) || !in.Read(address) || !in.Read(first))
            return false;
        // Takes ownership of the array. Commands queued before this one were applied to the old
        // elements, later ones reach the new.
        ReplaceElements(count, reinterpret_cast<SFXElementContext**>(static_cast<uintptr_t>(address)), first != 0);
        return true;
    }
    case SFXCOMMAND_SPEED:
    {
        float factor;
        if (!in.Read(factor))
            return false;
        SpeedMultiplier = factor;
        forEach([factor](SFXElementContext& e, uint32_t) { e.SetSpeedMultiplier(factor); });
        return true;
    }
    case SFXCOMMAND_SPAWNRATE:
    {
        float factor;
        if (!in.Read(factor))
            return false;
        // Negative factors become 0, and so does NaN, because its comparison with 0 is false. The
        // elements receive the corrected value rather than the one sent.
        SpawnRateMultiplier = factor > 0.0f ? factor : 0.0f;
        const float stored = SpawnRateMultiplier;
        forEach([stored](SFXElementContext& e, uint32_t) { e.SetSpawnRateMultiplier(stored); });
        return true;
    }
    case SFXCOMMAND_ELEMENTCOLOR:
    case SFXCOMMAND_ELEMENTSPEED:
    case SFXCOMMAND_ELEMENTLIFE:
    {
        Vector color;
        float factor = 0.0f;
        if (opcode == SFXCOMMAND_ELEMENTCOLOR ? !in.Read(color) : !in.Read(factor))
            return false;
        uint32_t n;
        const char* name;
        // The limit on n is tested before n + 1 is formed. Without it a count of 0xFFFFFFFF would
        // wrap to 0, which ReadName accepts as "no name".
        if (!in.Read(n) || n > MAX_NAME || !in.ReadName(n + 1, name))
            return false;
        // Every element with a matching description is changed, not just the first, and a name
        // that matches nothing is no error.
        forEach([&](SFXElementContext& e, uint32_t i) {
            if (!NameMatches(elementDefinition(i), name))
                return;
            if (opcode == SFXCOMMAND_ELEMENTCOLOR)
                e.LocalColor = color;
            else if (opcode == SFXCOMMAND_ELEMENTSPEED)
                e.SetSpeedMultiplier(factor);
            else
                e.SetLifeMultiplier(factor);
        });
        return true;
    }
    case SFXCOMMAND_BREAKLOOP:
    case SFXCOMMAND_ACTIVATELOOP:
    {
        uint32_t n;
        const char* name;
        // Here the count already includes the terminator, so 256 is the largest valid value, and 0
        // leaves the name null.
        if (!in.Read(n) || n > MAX_NAME + 1 || !in.ReadName(n, name))
            return false;
        if (opcode == SFXCOMMAND_BREAKLOOP)
            BreakLoops(name);
        else
            forEach([&](SFXElementContext& e, uint32_t i) {
                // Loop positions live in the element's state and loop definitions in the envelope,
                // so each pair is brought together through the slot's offset.
                if (const SFXElementDefinition* d = elementDefinition(i))
                    for (const SFXEnvelopeSlot& slot : d->GetEnvelopeTable())
                        d->GetEnvelope(slot)->RestoreLoop(e.GetState(slot.StateOffset), name);
            });
        return true;
    }
    case SFXCOMMAND_FADESOUND:
    {
        float seconds;
        uint8_t muted;
        if (!in.Read(seconds) || !in.Read(muted))
            return false;
        forEach([&](SFXElementContext& e, uint32_t) {
            e.FadeOutSound(seconds);
            e.SetSoundMuted(muted != 0);
        });
        return true;
    }
    case SFXCOMMAND_ADVANCE:
    {
        float seconds;
        if (!in.Read(seconds))
            return false;
        forEach([&](SFXElementContext& e, uint32_t i) {
            if (const SFXElementDefinition* d = elementDefinition(i))
                e.AdvanceTime(*d, seconds);
        });
        return true;
    }
    case SFXCOMMAND_FLAGMASKS:
        return in.Read(FlagAndMask) && in.Read(FlagOrMask);
    case SFXCOMMAND_USERDATA:
    {
        uint64_t address;
        if (!in.Read(address))
            return false;
        forEach([address](SFXElementContext& e, uint32_t) {
            e.SetUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
        });
        return true;
    }
    case SFXCOMMAND_COLOR:
    {
        Vector color;
        if (!in.Read(color))
            return false;
        forEach([&color](SFXElementContext& e, uint32_t) { e.LocalColor = color; });
        return true;
    }
    case SFXCOMMAND_MESHTEMPLATE:
    {
        uint32_t index;
        uint64_t address;
        if (!in.Read(index) || !in.Read(address))
            return false;
        const auto* element = reinterpret_cast<const SFXElementDefinition*>(static_cast<uintptr_t>(address));
        // GetElementContext returns null for an index out of range as well as for a skipped
        // element; both are ignored and still count as a processed command.
        if (SFXElementContext* context = GetElementContext(index))
            if (element)
                context->OnMeshTemplateChanged(*element);
        return true;
    }
    default:
        BR_ASSERT(false && "unknown effect command");
        return true;
    }
}

void SFXContext::ReplaceElements(uint32_t count, SFXElementContext** contexts, bool firstBinding)
{
    BR_ASSERT(_ElementContexts == nullptr || ElementCount != 0);
    // The old elements are deleted on the thread that updates them, so no update can be in
    // progress on them.
    for (uint32_t i = 0; i < ElementCount; ++i)
        delete _ElementContexts[i];
    delete[] _ElementContexts;
    ElementCount = count;
    _ElementContexts = contexts;
    // Counted as drawn when the elements arrive (written here, where the
    // update reads it).
    LastGatheredFrame = gBrenilRenderer.GetExecutedFrameCounter();
    // Nested contexts never enter the live list, so UpdateAll does not reach them. The flag keeps
    // a rebuild from adding a context a second time.
    if (firstBinding && !Nested && !Registered)
        Register();
}

void SFXContext::StartOnRenderThread(SFXContext* context, uint32_t flags)
{
    if (!context)
        return;
    for (uint32_t i = 0; i < context->ElementCount; ++i)
        if (SFXElementContext* element = context->_ElementContexts[i])
            element->Start(flags);
    // Set after the elements have started; until then UpdateOnRenderThread does not advance the
    // effect.
    context->Active = true;
}

void SFXContext::StopOnRenderThread()
{
    // Stopping ends the advance but does not mark the effect finished.
    Active = false;
    for (uint32_t i = 0; i < ElementCount; ++i)
        if (SFXElementContext* element = _ElementContexts[i])
            element->Stop();
}

void SFXContext::ResetOnRenderThread()
{
    // Resets elements in place and leaves Active and Finished as they are. An element without a
    // definition at its index is skipped, since Reset needs one.
    for (uint32_t i = 0; i < ElementCount; ++i)
        if (SFXElementContext* element = _ElementContexts[i])
            if (Definition && int(i) < Definition->ElementDefinitions.Size() && Definition->ElementDefinitions[int(i)])
                element->Reset(*Definition->ElementDefinitions[int(i)]);
}

void SFXContext::ApplyParameterValues(const char* name) { BreakLoops(name); }

void SFXContext::BreakLoops(const char* name)
{
    bool loopsLeft = false;
    for (uint32_t i = 0; i < ElementCount; ++i)
    {
        SFXElementContext* element = _ElementContexts[i];
        const SFXElementDefinition* d =
            Definition && int(i) < Definition->ElementDefinitions.Size() ? Definition->ElementDefinitions[int(i)] : nullptr;
        if (!element || !d)
            continue;
        for (const SFXEnvelopeSlot& slot : d->GetEnvelopeTable())
        {
            const Envelope* envelope = d->GetEnvelope(slot);
            EnvelopeState& state = element->GetState(slot.StateOffset);
            envelope->ExitLoop(state, name);
            // A current loop index below the number of loops means the envelope is still held by a
            // loop. That happens, for instance, when the name given belongs to a different loop,
            // and the effect then has to go on.
            if (state.CurrentLoop < uint32_t(envelope->Loops.Size()))
                loopsLeft = true;
        }
    }
    // A registered effect finishes through its update; one that is not
    // updated any more would never see its end.
    if (!loopsLeft && !Registered)
    {
        Active = false;
        Finished = true;
    }
}

void SFXContext::UpdateAll(double systemTime, double gameTime, double gameplayTime, float systemStep, float gameStep,
                           float gameplayStep)
{
    for (SFXContext* context = gLiveFirst; context;)
    {
        // Read before the update, which may unregister the context and clear its LiveNext; the
        // walk would otherwise end early.
        SFXContext* next = context->LiveNext;
        context->UpdateOnRenderThread(systemTime, gameTime, gameplayTime, systemStep, gameStep, gameplayStep);
        context = next;
    }
}

void SFXContext::UpdateOnRenderThread(double systemTime, double gameTime, double gameplayTime, float systemStep,
                                      float gameStep, float gameplayStep)
{
    // Stays true when the effect is not active, so a stopped effect that is also hidden can be
    // marked finished below.
    bool canStop = true;
    if (Active)
    {
        // The clock bits choose step and time stamp together. 0x4 takes the gameplay clock and 0x8
        // the system clock; neither bit, or both at once, falls to the game clock.
        const uint32_t clock = RenderFlags & SFXCONTEXTFLAG_CLOCKMASK;
        const float step = clock == SFXCONTEXTFLAG_SYSTEMCLOCK     ? systemStep
                           : clock == SFXCONTEXTFLAG_GAMEPLAYCLOCK ? gameplayStep
                                                                   : gameStep;
        const double stamp = clock == SFXCONTEXTFLAG_SYSTEMCLOCK     ? systemTime
                             : clock == SFXCONTEXTFLAG_GAMEPLAYCLOCK ? gameplayTime
                                                                     : gameTime;
        // Only the step is scaled, not the stamp: a step of 1/30 s at a multiplier of 2 gives 1/15
        // s.
        const float dt = step * SpeedMultiplier;
        if (_ElementContexts && ElementCount && Definition)
        {
            Matrix scaled, normalised;
            ParentMatrices(World, scaled, normalised);
            // Starts inside out, so the first point added sets both corners. If none is added,
            // Min.x stays above Max.x, which GetBounds reads as "no bounds".
            WorkingBounds.Min = Vector(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f);
            WorkingBounds.Max = Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f);
            bool alive = false, unscaled = false, expanded = false;
            for (uint32_t i = 0; i < ElementCount; ++i)
            {
                SFXElementContext* element = _ElementContexts[i];
                const SFXElementDefinition* d =
                    int(i) < Definition->ElementDefinitions.Size() ? Definition->ElementDefinitions[int(i)] : nullptr;
                if (!element || !d || !d->Enabled)
                    continue;
                element->Update(stamp, *d, d->ScaleWithParent ? scaled : normalised, dt);
                unscaled = unscaled || !d->ScaleWithParent;
                // One element that may not stop is enough to hold the effect, whereas a single
                // live element is enough to keep it from finishing. Disabled elements have no say
                // in either.
                canStop = canStop && element->CanStop;
                alive = alive || element->Alive;
                if (!d->ExpandsBoundingBox)
                    continue;
                BoundingBox4 local(element->BoundsMin, element->BoundsMax);
                BoundingBox4 box(Vector(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f), Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f));
                box.Expand3D(local, element->LocalMatrix);
                if (d->FaceCameraMode != 0)
                {
                    // An element turned to the camera can point in any direction, so its box
                    // becomes a cube around the origin that reaches the farthest coordinate. A box
                    // from (-1, 0, 0) to (2, 3, 1) gives r = 3 and a cube from -3 to 3.
                    float r = 0.0f;
                    for (const Vector* v : {&box.Min, &box.Max})
                        r = std::fmax(r, std::fmax(std::fabs(v->x), std::fmax(std::fabs(v->y), std::fabs(v->z))));
                    box = BoundingBox4(Vector(-r, -r, -r, 1.0f), Vector(r, r, r, 1.0f));
                }
                WorkingBounds.ExpandByPoint(box.Min);
                WorkingBounds.ExpandByPoint(box.Max);
                expanded = true;
            }
            if (unscaled)
                WorkingBounds.ExpandByPoint(World.v[3]);
            if (expanded)
            {
                const Vector& s = Definition->ScaleForAllElements;
                const Vector lo(WorkingBounds.Min.x * s.x, WorkingBounds.Min.y * s.y, WorkingBounds.Min.z * s.z, 1.0f);
                const Vector hi(WorkingBounds.Max.x * s.x, WorkingBounds.Max.y * s.y, WorkingBounds.Max.z * s.z, 1.0f);
                WorkingBounds = BoundingBox4(lo, hi);
                // Publishes only into an empty slot. While the game thread has not collected the
                // last bounds, new ones are dropped instead of overwriting values it may be
                // reading; WorkingBounds still holds the latest.
                if (BoundsSync.GetProduced() == BoundsSync.GetConsumed())
                {
                    // The margin of 0.01 on each side gives even a flat effect some thickness: an
                    // extent from 0 to 0 is published as -0.01 to 0.01.
                    PublishedMin = Vector(lo.x - 0.01f, lo.y - 0.01f, lo.z - 0.01f, 1.0f);
                    PublishedMax = Vector(hi.x + 0.01f, hi.y + 0.01f, hi.z + 0.01f, 1.0f);
                    BoundsSync.Produced();
                }
            }
            if (!alive)
                Finished = true;
        }
        else
        {
            // An active effect without elements or a definition has nothing to play and finishes
            // at its first update.
            Finished = true;
            canStop = true;
        }
    }
    // Frames since the last draw, counted so that the counter may wrap.
    if ((RenderFlags & SFXCONTEXTFLAG_STOPWHENHIDDEN) &&
        gBrenilRenderer.GetExecutedFrameCounter() - LastGatheredFrame > 3)
    {
        // An effect last drawn in frame 100 is still kept in frame 103 and leaves the live list in
        // frame 104. It leaves even when an element may not stop yet; UpdateAll then no longer
        // advances it, and BreakLoops can finish it directly.
        if (Registered && !Nested)
            Unregister();
        if (canStop)
        {
            Active = false;
            Finished = true;
        }
    }
}

bool SFXContext::GetBounds(BoundingBox4& out) const
{
    // Testing x alone is enough, because the starting corners are inverted on every axis and each
    // added point sets all three. The caller's box is left unchanged on false.
    if (!Definition || WorkingBounds.Min.x > WorkingBounds.Max.x)
        return false;
    out = WorkingBounds;
    return true;
}
