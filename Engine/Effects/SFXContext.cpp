#include "Engine/Effects/SFXContext.h"

#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"

std::atomic<int32_t> SFXContext::LiveCount(0);

namespace
{
void DeleteContextEntry(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream)
{
    (void)renderer;
    (void)command;
    SFXContext* context = stream.GetPointer<SFXContext>();
    if (!stream.HasFailed())
        delete context;
}
}  // namespace

SFXContext::SFXContext(Entity* owner, EntityTemplate* effectTemplate, uint32_t flags)
    : Owner(owner), Template(effectTemplate), Flags(flags)
{
    ++LiveCount;
}

SFXContext::~SFXContext()
{
    if (BoundDefinition)
        BoundDefinition->UnbindContext(this);
    --LiveCount;
}

bool SFXContext::Init(EntityTemplate* definition, const Matrix& matrix)
{
    Template = definition;
    InitMatrix = matrix;
    Initialized = true;
    return true;
}

bool SFXContext::Init(SFXDefinition* definition, const Matrix& matrix, bool keepState, uint32_t startFlags)
{
    (void)startFlags;
    if (definition)
        definition->BindContext(this);
    else if (BoundDefinition)
        BoundDefinition->UnbindContext(this);
    InitMatrix = matrix;
    Initialized = definition != nullptr;
    LastInitKeptState = keepState;
    ++InitCount;
    return Initialized;
}

void SFXContext::BreakLoop(const char* name)
{
    ++BrokenLoops;
    LastBrokenLoop.Set(name ? name : "");
}

void SFXContext::Release()
{
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.BeginCall(&DeleteContextEntry, 0, 8).PutPointer(this);
    else
        delete this;
}

void SFXContext::StartOnRenderThread(SFXContext* context, uint32_t flags)
{
    (void)flags;
    if (context)
        ++context->_Starts;
}

void SFXContext::GatherRenderTasks(const Vector& color)
{
    _Color = color;
    ++_Gathers;
}
