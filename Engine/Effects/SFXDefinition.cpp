/*
 * Keeps an effect's element list in step with the contexts that run it. An edit waits for the
 * render thread, gives the elements their owner again, recomputes the cached masks in Prepare and
 * then initialises the bound contexts afresh; a load goes the same way up to Prepare but leaves
 * contexts alone. Bound contexts form a doubly linked list whose links sit in the contexts
 * themselves, while the definitions hang in a process-wide registry that the constructor and
 * destructor maintain.
 */
#include "Engine/Effects/SFXDefinition.h"

#include <cstring>

#include "Core/ClassFactory.h"
#include "Core/CriticalSection.h"
#include "Engine/Effects/LiveDefinitionList.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyPolyArrayXml.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Renderer/BrenilRenderer.h"

namespace
{
// Every live definition in creation order; the lock is made before main.
using DefinitionRegistry = LiveDefinitionList<SFXDefinition>;
DefinitionRegistry& Registry()
{
    // Built at the first call, so a definition constructed by another file's static initialiser
    // already finds the registry ready.
    static DefinitionRegistry registry;
    return registry;
}
[[maybe_unused]] DefinitionRegistry& RegistryBeforeMain = Registry();
}  // namespace

RTTIPropertyManager* SFXDefinition::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(SFXDefinition, (void)0, "RTTIPropertiesBase", "Special effect",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<SFXDefinition>),
                        manager->CreateFunction = &RTTIRegistration::Create<SFXDefinition>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SFXDefinition>))

void SFXDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXDefinition C;
    // Make sure the element classes are known before any definition loads.
    SFXElementDefinition::BuildPropertyManager();
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointersXml<SFXElementDefinition>>(
        "Element definitions", &C::ElementDefinitions, 0, const_cast<char*>("class SFXElementDefinition"),
        "Elements in drawing and update order");
    m->AddFloatProperty("Delete timeout", &C::DeleteTimeout, 0, nullptr,
                        "Seconds a finished effect's entity waits before it deletes itself");
    m->AddVectorProperty("Scale for all elements", &C::ScaleForAllElements, 0x40, nullptr, nullptr);
}

SFXDefinition::SFXDefinition()
    : ScaleForAllElements(1.0f, 1.0f, 1.0f, 1.0f)
{
    Registry().Append(this);
}

SFXDefinition::~SFXDefinition()
{
    BR_ASSERT(FirstContext == nullptr && LastContext == nullptr);
    // A context still bound would read freed elements: cut it loose.
    while (FirstContext)
        UnbindContext(FirstContext);
    // Null entries need no test, since deleting null does nothing.
    for (SFXElementDefinition* element : ElementDefinitions)
        delete element;
    ElementDefinitions.Clear();
    Registry().Remove(this);
}

uint32_t SFXDefinition::GetLiveCount()
{
    return Registry().GetCount();
}

void SFXDefinition::WaitForRenderThread()
{
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.FlushTasks(true);
}

void SFXDefinition::Prepare(bool now)
{
    // The masks are gathered by OR, so they must start from zero or bits of removed elements would
    // stay. Elements with masks 1 and 4 give 5; without the second, 1.
    PassMask = 0;
    CastsShadowsFlag = false;
    LightProbeFlag = false;
    for (SFXElementDefinition* element : ElementDefinitions)
    {
        if (!element)
            continue;
        // Comes before the queries below, so they see whatever the element's preparation changed.
        element->Prepare(now);
        PassMask |= element->GetPassMask();
        CastsShadowsFlag = CastsShadowsFlag || element->CastsShadows();
        LightProbeFlag = LightProbeFlag || element->UsesLightProbes();
    }
}

void SFXDefinition::ReinitContexts(bool keepState)
{
    // The next link is read after Init returns, so the walk relies on Init leaving the context at
    // its place in this list.
    for (SFXContext* context = FirstContext; context; context = context->GetNextBound())
        context->Init(this, Matrix::ONE, keepState, 0);
}

void SFXDefinition::ReinitAllContexts()
{
    DefinitionRegistry& registry = Registry();
    // Held over the whole walk, because the loader thread may create definitions meanwhile and the
    // links must not change underneath.
    registry.Lock.Enter();
    for (SFXDefinition* definition = registry.Head; definition; definition = definition->Next)
        definition->ReinitContexts(true);
    registry.Lock.Leave();
}

void SFXDefinition::ReinitOwnContexts()
{
    WaitForRenderThread();
    // Runs backwards so that a removal moves only entries already visited: taking out index 1 of
    // three leaves index 0 untouched.
    for (int i = ElementDefinitions.Size() - 1; i >= 0; --i)
    {
        SFXElementDefinition* element = ElementDefinitions[i];
        if (element && !element->Enabled)
        {
            delete element;
            ElementDefinitions.Remove(i);
        }
    }
    // Contexts pair their elements with the definition's by index, and removals may have shifted
    // those, so no envelope state is carried over.
    ReinitContexts(false);
}

void SFXDefinition::PreloadContent()
{
    WaitForRenderThread();
    for (SFXElementDefinition* element : ElementDefinitions)
        if (element)
            element->PreloadContent();
}

void SFXDefinition::AddResourceFlags(uint32_t flags)
{
    for (SFXElementDefinition* element : ElementDefinitions)
        if (element)
            element->AddResourceFlags(flags);
}

// Has the elements release their resources; they stay in the list and still belong to the
// definition.
void SFXDefinition::ForEachElementDefinition(bool now)
{
    for (SFXElementDefinition* element : ElementDefinitions)
        if (element)
            element->ReleaseResources(now);
}

// The comparison is case-sensitive, and of several elements with the same description the first in
// drawing order is returned.
SFXElementDefinition* SFXDefinition::FindElement(const char* description) const
{
    if (!description)
        return nullptr;
    for (SFXElementDefinition* element : ElementDefinitions)
        if (element && element->Description && std::strcmp(element->Description, description) == 0)
            return element;
    return nullptr;
}

void SFXDefinition::OnBeforeDeserialize(uint32_t flags)
{
    if (!(flags & SERIALIZATIONFLAG_LOADINGTHREAD))
        WaitForRenderThread();
}

void SFXDefinition::OnAfterDeserialize(uint32_t flags)
{
    for (SFXElementDefinition* element : ElementDefinitions)
        if (element)
            element->SetOwner(this);
    Prepare(!(flags & SERIALIZATIONFLAG_LOADINGTHREAD));
}

void SFXDefinition::OnBeforePropertyChange() { WaitForRenderThread(); }

// The property's name is ignored: any edit refreshes the whole definition and restarts its running
// effects without their envelope states.
void SFXDefinition::OnPropertyChanged(const char*)
{
    for (SFXElementDefinition* element : ElementDefinitions)
        if (element)
            element->SetOwner(this);
    Prepare(true);
    ReinitContexts(false);
}

// Appends at the tail. Linked says only that the context is in some list, so it must be unbound
// from its old definition before it can join this one.
void SFXDefinition::BindContext(SFXContext* context)
{
    if (!context || context->Linked)
        return;
    context->Prev = LastContext;
    context->Next = nullptr;
    if (LastContext)
        LastContext->Next = context;
    else
        FirstContext = context;
    LastContext = context;
    context->Linked = true;
}

// Must be called on the definition that holds the context: at either end of the list it is this
// object's FirstContext or LastContext that is rewritten.
void SFXDefinition::UnbindContext(SFXContext* context)
{
    if (!context || !context->Linked)
        return;
    if (context->Prev)
        context->Prev->Next = context->Next;
    else
        FirstContext = context->Next;
    if (context->Next)
        context->Next->Prev = context->Prev;
    else
        LastContext = context->Prev;
    context->Prev = context->Next = nullptr;
    context->Linked = false;
}
