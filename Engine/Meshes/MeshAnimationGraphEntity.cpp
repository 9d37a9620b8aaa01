#include "Engine/Meshes/MeshAnimationGraphEntity.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Meshes/AnimationParams.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
[[maybe_unused]] const bool AnimationGraphTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_ANIMATIONGRAPH, ENTITY_NULL, "MeshAnimationGraphTemplate"), true);

// Longest word of a definition line; a longer one makes the line invalid.
constexpr size_t MAX_WORD = 255;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// ---------------------------------------------------------------------------
// Template

RTTI_IMPLEMENT_RECORD(MeshAnimationGraphStateTransition, "One transition: its destination and its animation")

void MeshAnimationGraphStateTransition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshAnimationGraphStateTransition C;
    m->AddNameStringProperty("To state", &C::ToState, 0, nullptr, "Destination state");
    m->AddNameStringProperty("Animation", &C::Animation, 0, nullptr, "Mesh animation that performs the transition");
}

RTTI_IMPLEMENT_RECORD(MeshAnimationGraphState, "One state and the transitions leaving it")

void MeshAnimationGraphState::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshAnimationGraphState C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "State name");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<MeshAnimationGraphStateTransition>>(
        "Transitions", &C::Transitions, 0, nullptr, "Transitions leaving the state, in order");
}

RTTI_IMPLEMENT_CLASS(MeshAnimationGraphTemplate, EntityTemplate, "Template of mesh animation graphs")

void MeshAnimationGraphTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshAnimationGraphTemplate C;
    m->AddMemberProperty<RTTIPropertyString>("Definition", &C::Definition, 0x100, nullptr,
                                             "One transition per line: from state, to state, animation");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<MeshAnimationGraphState>>(
        "States", &C::States, 0, nullptr, "States in order of first mention");
}

MeshAnimationGraphTemplate::MeshAnimationGraphTemplate() { Type = ENTITY_ANIMATIONGRAPH; }

MeshAnimationGraphTemplate::~MeshAnimationGraphTemplate() { RTTIOwnedText::Free(Definition); }

Entity* MeshAnimationGraphTemplate::CreateEntity() { return new MeshAnimationGraphEntity(); }

void MeshAnimationGraphTemplate::OnPropertyChanged(const char* propertyName)
{
    EntityTemplate::OnPropertyChanged(propertyName);
    RebuildFromDefinition();
}

bool MeshAnimationGraphTemplate::ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion)
{
    const bool read = EntityTemplate::ReadBinaryData(reader, dataVersion);
    ResolveIndices();
    return read;
}

void MeshAnimationGraphTemplate::SetDefinition(const char* text)
{
    RTTIOwnedText::Assign(Definition, text);
    RebuildFromDefinition();
}

int32_t MeshAnimationGraphTemplate::FindState(const NameString& name) const
{
    for (int32_t i = 0; i < States.Size(); ++i)
        if (States[i].Name == name)
            return i;
    return -1;
}

void MeshAnimationGraphTemplate::RebuildFromDefinition()
{
    States.Reset();
    const char* at = Definition;
    uint32_t lineNumber = 0;
    while (at && *at)
    {
        const char* end = std::strchr(at, '\n');
        if (!end)
            end = at + std::strlen(at);
        ++lineNumber;
        // Three words: from, to, animation; more are ignored.
        NameString words[3];
        int count = 0;
        bool valid = true;
        for (const char* p = at; p < end && count < 3;)
        {
            while (p < end && IsSpace(*p))
                ++p;
            const char* wordEnd = p;
            while (wordEnd < end && !IsSpace(*wordEnd))
                ++wordEnd;
            if (wordEnd == p)
                break;
            if (size_t(wordEnd - p) > MAX_WORD)
            {
                valid = false;
                break;
            }
            char word[MAX_WORD + 1];
            std::memcpy(word, p, size_t(wordEnd - p));
            word[wordEnd - p] = 0;
            words[count++] = NameString(word);
            p = wordEnd;
        }
        if (!valid)
            GameConsole::PrintWarning(2, "Animation graph definition line %u ignored", lineNumber);
        else if (count == 3)
        {
            int32_t from = FindState(words[0]);
            if (from < 0)
            {
                MeshAnimationGraphState state;
                state.Name = words[0];
                States.Add(state);
                from = States.Size() - 1;
            }
            MeshAnimationGraphStateTransition transition;
            transition.ToState = words[1];
            transition.Animation = words[2];
            States[from].Transitions.Add(transition);
            if (FindState(words[1]) < 0)
            {
                MeshAnimationGraphState state;
                state.Name = words[1];
                States.Add(state);
            }
        }
        at = *end ? end + 1 : end;
    }
    ResolveIndices();
}

void MeshAnimationGraphTemplate::ResolveIndices()
{
    for (MeshAnimationGraphState& state : States)
        for (MeshAnimationGraphStateTransition& transition : state.Transitions)
            transition.ToStateIndex = FindState(transition.ToState);
}

// ---------------------------------------------------------------------------
// Entity

RTTI_IMPLEMENT_CLASS(MeshAnimationGraphEntity, Entity, "Animation state graph driving a mesh")

void MeshAnimationGraphEntity::RegisterProperties(RTTIPropertyManager*) {}

MeshAnimationGraphEntity::MeshAnimationGraphEntity() : Callback(*this) { SetTypeId(ENTITY_ANIMATIONGRAPH); }

void MeshAnimationGraphEntity::SetControlledMesh(MeshEntity* mesh, const char* nodeName)
{
    ControlledMesh = mesh;
    ControlledNode = NameString(nodeName ? nodeName : "root");
}

void MeshAnimationGraphEntity::SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags)
{
    Entity::SetTemplate(entityTemplate, creationFlags);
    Queue.Resize(0);
}

void MeshAnimationGraphEntity::ChangeTemplate(EntityTemplate* entityTemplate)
{
    Entity::ChangeTemplate(entityTemplate);
    Queue.Resize(0);
}

const MeshAnimationGraphTemplate* MeshAnimationGraphEntity::GetGraphTemplate() const
{
    EntityTemplate* entityTemplate = GetTemplate();
    return entityTemplate && entityTemplate->GetType() == ENTITY_ANIMATIONGRAPH
               ? static_cast<const MeshAnimationGraphTemplate*>(entityTemplate)
               : nullptr;
}

void MeshAnimationGraphEntity::PlayInPlace(const char* animationName)
{
    if (MeshEntity* mesh = ControlledMesh.Get())
        mesh->StartAnimation(ControlledNode.GetTextSafe(), animationName, nullptr);
}

void MeshAnimationGraphEntity::StartAnimation(const char* animationName, const char* stateName)
{
    Queue.Resize(0);
    const NameString state(stateName ? stateName : "");
    if (state == CurrentState)
    {
        PlayInPlace(animationName);
        return;
    }
    const MeshAnimationGraphTemplate* graph = GetGraphTemplate();
    const int32_t current = graph ? graph->FindState(CurrentState) : -1;
    if (current < 0)
    {
        PlayInPlace(animationName);
        CurrentState = state;
        return;
    }
    const int32_t target = graph->FindState(state);
    if (target < 0)
    {
        GameConsole::PrintError(2, "Undefined animation state %s in entity %s", state.GetTextSafe(),
                                GetNameText() ? GetNameText() : "");
        return;
    }
    QueueShortestPath(*graph, current, target);
    if (Queue.Size() == 0)
        return;
    GameConsole::Print(0, 2, "Animation graph state queue:");
    for (int i = Queue.Size() - 1; i >= 0; --i)
        GameConsole::Print(0, 2, "%s", Queue[i].GetTextSafe());
    PlayNextTransition();
}

void MeshAnimationGraphEntity::QueueShortestPath(const MeshAnimationGraphTemplate& graph, int32_t from, int32_t to)
{
    struct SearchEntry
    {
        typedef void DynArrayClassElementTag;
        int32_t State;
        int32_t Parent;
    };
    const DynArray<MeshAnimationGraphState>& states = graph.GetStates();
    DynArray<SearchEntry> entries;
    entries.Add(SearchEntry{from, -1});
    bool visited[MeshAnimationGraphTemplate::MAX_STATES] = {};
    for (int i = 0; i < entries.Size(); ++i)
    {
        const SearchEntry entry = entries[i];
        if (entry.State < 0 || entry.State >= MeshAnimationGraphTemplate::MAX_STATES || entry.State >= states.Size())
        {
            GameConsole::PrintError(2, "Animation state table inconsistency or too many states");
            continue;
        }
        if (visited[entry.State])
            continue;
        visited[entry.State] = true;
        if (entry.State == to)
        {
            for (int e = i; e >= 0; e = entries[e].Parent)
                Queue.Add(states[entries[e].State].Name);
            Queue.Resize(Queue.Size() - 1);  // the state the graph is in
            return;
        }
        for (const MeshAnimationGraphStateTransition& transition : states[entry.State].Transitions)
            if (transition.ToStateIndex >= 0)
                entries.Add(SearchEntry{transition.ToStateIndex, i});
    }
}

void MeshAnimationGraphEntity::PlayNextTransition()
{
    if (Queue.Size() == 0)
        return;
    const NameString next = Queue[Queue.Size() - 1];
    const MeshAnimationGraphTemplate* graph = GetGraphTemplate();
    const int32_t current = graph ? graph->FindState(CurrentState) : -1;
    const MeshAnimationGraphStateTransition* found = nullptr;
    if (current >= 0)
        for (const MeshAnimationGraphStateTransition& transition : graph->GetStates()[current].Transitions)
            if (transition.ToState == next)
            {
                found = &transition;
                break;
            }
    if (!found)
    {
        GameConsole::PrintError(2, "Mesh animation graph inconsistency. Aborting animation queue");
        Queue.Resize(0);
        return;
    }
    ++AnimationCounter;
    AnimationParams params;
    params.Id = AnimationCounter;
    params.SetCallbackObject(&Callback);
    const NameString animation = found->Animation;
    // The state is entered before the start: a transition that reports
    // finishing at once moves on from the new state.
    CurrentState = next;
    Queue.Resize(Queue.Size() - 1);
    if (MeshEntity* mesh = ControlledMesh.Get())
    {
        GameConsole::Print(0, 2, "Starting transition animation %s for mesh %s", animation.GetTextSafe(),
                           mesh->GetNameText() ? mesh->GetNameText() : "");
        mesh->StartAnimation(ControlledNode.GetTextSafe(), animation.GetTextSafe(), &params);
    }
}
