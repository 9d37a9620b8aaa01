/*
 * Lets scripts define sequence action classes and build sequences out of them. Registering a class
 * stores a prototype with its parameter names and a property description; objects made from it
 * hold a value for each declared parameter and stand in the prototype's Instances list. A pair of
 * sync calls rebuilds the descriptions and then fits the living objects to them, keeping values
 * that are still declared. The spawner assembles one sequence at a time, track by track and action
 * by action, and at the end turns durations into start times.
 */
#include "Engine/Behaviour/SequenceActionFactory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

// The factory goes after the spawner at exit: the spawner's objects still
// leave their prototypes' lists.
SequenceActionFactory gSequenceActionFactory;
SequenceSpawner gSequenceSpawner;

namespace
{
const char kSequenceActionClass[] = "SequenceAction";

// The static initialiser of the script side seeds the C library's
// generator once, from the wall clock.
[[maybe_unused]] const bool gRandomSeeded = (std::srand(static_cast<unsigned>(std::time(nullptr))), true);

// The four type names are built on first call, so they are ready even when another file's static
// initialiser gets here first.
const NameString& BoolType()
{
    static const NameString name("bool");
    return name;
}
const NameString& IntType()
{
    static const NameString name("int");
    return name;
}
const NameString& FloatType()
{
    static const NameString name("float");
    return name;
}
const NameString& StringType()
{
    static const NameString name("string");
    return name;
}

// The copy belongs to the caller and has to go back through RTTIOwnedText::Free, as FreeTexts does
// for a whole list.
char* CopyText(const char* text)
{
    char* copy = nullptr;
    RTTIOwnedText::Assign(copy, text);
    return copy;
}

void FreeTexts(DynArray<char*>& texts)
{
    for (char*& text : texts)
        RTTIOwnedText::Free(text);
    texts.Reset();
}

// Null counts as the empty text. Case matters here, unlike in IsSequenceActionLevel.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// True for the level where script-declared parameters end. The walks in EndLuaActionsSync stop
// there, so that properties of SequenceAction itself are not taken for script parameters.
bool IsSequenceActionLevel(const RTTIPropertyManager* level)
{
    return RTTICompareNoCase(level->GetClassName(), kSequenceActionClass) == 0;
}

// A declared parameter as a reflected property of its class: the value is
// the object's stored value of that name and type, not a member.
template <class Kind>
class ScriptParamProperty : public Kind
{
public:
    typedef typename Kind::ValueType T;

    // The offset 0 handed to the base is no real place in the object; the two overrides below find
    // the value by name instead.
    ScriptParamProperty(const char* name, const NameString& type, const char* missingGet)
        : Kind(name, 0, nullptr, nullptr), Type(type), MissingGet(missingGet)
    {
        this->StoresAtOffset = false;
    }

    // The address of Value serves for each of the four types. It leads into the object's own
    // parameter and is good only until RemoveParams or the object's destructor deletes that. A
    // name the object lacks gives the shared zero value.
    const T* GetTypedAddress(const void* object) const override
    {
        const ScriptActionParam* param =
            static_cast<const ScriptSequenceAction*>(object)->ParamForProperty(this->Name, Type, MissingGet);
        return reinterpret_cast<const T*>(&param->Value);
    }

    void SetMember(void* object, const T* value) const override;

private:
    NameString Type;
    const char* MissingGet;
};

// One specialisation for each kind, as each has its own typed setter. The template has no general
// body, so a further kind needs its own specialisation to link.
template <>
void ScriptParamProperty<RTTIPropertyBool>::SetMember(void* object, const bool* value) const
{
    static_cast<ScriptSequenceAction*>(object)->SetBoolParam(Name, *value);
}
template <>
void ScriptParamProperty<RTTIPropertyInt>::SetMember(void* object, const int32_t* value) const
{
    static_cast<ScriptSequenceAction*>(object)->SetIntParam(Name, *value);
}
template <>
void ScriptParamProperty<RTTIPropertyFloat>::SetMember(void* object, const float* value) const
{
    static_cast<ScriptSequenceAction*>(object)->SetFloatParam(Name, *value);
}
template <>
void ScriptParamProperty<RTTIPropertyString>::SetMember(void* object, char* const* value) const
{
    static_cast<ScriptSequenceAction*>(object)->SetStringParam(Name, *value);
}
}  // namespace

// ---------------------------------------------------------------------------
// SequenceActionPrototype

SequenceActionPrototype::~SequenceActionPrototype()
{
    // The description goes first, while the names passed to it in CreateDescription still exist.
    DestroyDescription();
    ClearParamNames();
    FreeTexts(LookupParamNames);
    RTTIOwnedText::Free(Name);
    RTTIOwnedText::Free(BaseName);
}

// Overwrites PropMan, so an earlier description must have been destroyed before. ClassId, Name and
// BaseName have to be set by then.
void SequenceActionPrototype::CreateDescription()
{
    PropMan = new RTTIPropertyManager();
    PropMan->Init(Name, BaseName, nullptr);
    PropMan->ClassFactoryId = ClassId;
}

void SequenceActionPrototype::DestroyDescription()
{
    if (!PropMan)
        return;
    // Unregistered while it still exists, so that the registry is not left holding a deleted
    // manager.
    RTTI::UnregisterManager(PropMan);
    delete PropMan;
    PropMan = nullptr;
}

// LookupParamNames is left alone: a sync clears the declared parameters but keeps the lookup
// names.
void SequenceActionPrototype::ClearParamNames()
{
    FreeTexts(BoolParamNames);
    FreeTexts(IntParamNames);
    FreeTexts(FloatParamNames);
    FreeTexts(StringParamNames);
}

// ---------------------------------------------------------------------------
// ScriptSequenceAction

ScriptSequenceAction::ScriptSequenceAction(SequenceActionPrototype* prototype) : MyPrototype(prototype)
{
    Duration = prototype->ZeroTime ? 0.0f : 1.0f;
    InitParams();
    // Joining the list is what lets EndLuaActionsSync reach this object and DestroyPrototypes
    // detach it.
    prototype->Instances.Add(this);
}

ScriptSequenceAction::~ScriptSequenceAction()
{
    if (MyPrototype)
        MyPrototype->Instances.RemoveValue(this);
    for (ScriptActionParam* param : Params)
    {
        // The text is a raw pointer inside the parameter, so deleting the parameter alone would
        // leak it.
        if (param->Type == StringType())
            RTTIOwnedText::Free(param->Value.String);
        delete param;
    }
}

RTTIPropertyManager* ScriptSequenceAction::GetPropertyManager() const
{
    BR_ASSERT(MyPrototype && MyPrototype->GetPropMan());
    return MyPrototype ? MyPrototype->GetPropMan() : nullptr;
}

void ScriptSequenceAction::AddParam(const char* name, const NameString& type)
{
    auto* param = new ScriptActionParam();
    param->Value.String = nullptr;  // all eight bytes zero: false, 0, 0.0 and no text alike
    param->Name = NameString(name);
    param->Type = type;
    Params.Add(param);
}

// FindParam returns the first match, so with this order a class hides a base's parameter of the
// same name and type. If A declares the float Speed, and B, based on A, the string Label and then
// the int Count, an object of B holds Count, Label, Speed.
void ScriptSequenceAction::InitParams()
{
    // The class's own parameters, then its bases', each by type.
    for (const SequenceActionPrototype* prototype = MyPrototype; prototype;)
    {
        for (const char* name : prototype->BoolParamNames)
            AddParam(name, BoolType());
        for (const char* name : prototype->IntParamNames)
            AddParam(name, IntType());
        for (const char* name : prototype->FloatParamNames)
            AddParam(name, FloatType());
        for (const char* name : prototype->StringParamNames)
            AddParam(name, StringType());
        if (SameText(prototype->BaseName, kSequenceActionClass))
            break;
        const SequenceActionPrototype* base = gSequenceActionFactory.FindPrototypeByName(prototype->BaseName);
        // The chain also ends at a base without a prototype, or at a class that names itself,
        // which would otherwise loop for ever.
        prototype = base != prototype ? base : nullptr;
    }
}

// Name and type must both match, so an int and a float of one name are separate parameters.
ScriptActionParam* ScriptSequenceAction::FindParam(const char* name, const NameString& type) const
{
    for (ScriptActionParam* param : Params)
        if (param->Type == type && SameText(param->Name.GetText(), name))
            return param;
    return nullptr;
}

void ScriptSequenceAction::RemoveParams(const NameString& name)
{
    // Runs backwards so that removing an entry does not disturb those still to be looked at. The
    // name alone decides, whatever the type.
    for (int i = Params.Size() - 1; i >= 0; --i)
    {
        ScriptActionParam* param = Params[i];
        if (param->Name != name)
            continue;
        if (param->Type == StringType())
            RTTIOwnedText::Free(param->Value.String);
        delete param;
        Params.Remove(i);
    }
}

// Never returns null. When nothing matches and execution goes on past the assert, readers get a
// shared parameter that reads as false, 0, 0.0 or a null text.
const ScriptActionParam* ScriptSequenceAction::ParamForProperty(const char* name, const NameString& type,
                                                                const char* missing) const
{
    if (const ScriptActionParam* param = FindParam(name, type))
        return param;
    BR_ASSERT_INFO(false, missing);
    static ScriptActionParam zero;  // never written
    zero.Value.String = nullptr;
    return &zero;
}

bool ScriptSequenceAction::GetBoolParam(const char* name) const
{
    return ParamForProperty(name, BoolType(), "GET: Bool param not found.")->Value.Bool;
}

int32_t ScriptSequenceAction::GetIntParam(const char* name) const
{
    return ParamForProperty(name, IntType(), "GET: Integer param not found.")->Value.Int;
}

float ScriptSequenceAction::GetFloatParam(const char* name) const
{
    return ParamForProperty(name, FloatType(), "GET: Float param not found.")->Value.Float;
}

// Returns the object's own text, not a copy, and null for a text that was never set.
const char* ScriptSequenceAction::GetStringParam(const char* name) const
{
    return ParamForProperty(name, StringType(), "GET: String param not found.")->Value.String;
}

// The setters search with FindParam, not ParamForProperty, so a missing name changes nothing and
// cannot write into the shared zero parameter.
void ScriptSequenceAction::SetBoolParam(const char* name, bool value)
{
    if (ScriptActionParam* param = FindParam(name, BoolType()))
        param->Value.Bool = value;
    else
        BR_ASSERT_INFO(false, "SET: Bool param not found.");
}

void ScriptSequenceAction::SetIntParam(const char* name, int32_t value)
{
    if (ScriptActionParam* param = FindParam(name, IntType()))
        param->Value.Int = value;
    else
        BR_ASSERT_INFO(false, "SET: Int param not found.");
}

void ScriptSequenceAction::SetFloatParam(const char* name, float value)
{
    if (ScriptActionParam* param = FindParam(name, FloatType()))
        param->Value.Float = value;
    else
        BR_ASSERT_INFO(false, "SET: Float param not found.");
}

void ScriptSequenceAction::SetStringParam(const char* name, const char* value)
{
    if (ScriptActionParam* param = FindParam(name, StringType()))
        RTTIOwnedText::Assign(param->Value.String, value);
    else
        BR_ASSERT_INFO(false, "SET: String param not found.");
}

// ---------------------------------------------------------------------------
// SequenceActionFactory

SequenceActionFactory::~SequenceActionFactory() { DestroyPrototypes(); }

SequenceActionPrototype* SequenceActionFactory::FindPrototype(int32_t classId) const
{
    for (SequenceActionPrototype* prototype : Prototypes)
        if (prototype->ClassId == classId)
            return prototype;
    return nullptr;
}

SequenceActionPrototype* SequenceActionFactory::FindPrototypeByName(const char* name) const
{
    for (SequenceActionPrototype* prototype : Prototypes)
        if (SameText(prototype->Name, name))
            return prototype;
    return nullptr;
}

// Returns the class id, or -1 for a null or empty name. A name that already has a prototype gives
// back its old id, and the new base, time flag and text are ignored.
int32_t SequenceActionFactory::RegisterLuaSequenceActionClass(const char* name, const char* baseName, bool zeroTime,
                                                              const char* text)
{
    if (!name || !*name)
        return -1;
    if (SequenceActionPrototype* existing = FindPrototypeByName(name))
        return existing->ClassId;

    // A class of an earlier life of the factory (before a Clear) keeps its
    // entry: registering it again would leave creation by name on the old id.
    int32_t classId = ClassFactory::GetClassId(name);
    // The sign test stands first because a negative id must not index the list. A name held by a
    // class with another creator is registered anew.
    if (classId < 0 || ClassFactory::GetClassesInOrder()[classId].Creator != &CreateScriptAction)
        classId = ClassFactory::RegisterClass(name, baseName ? baseName : "", &CreateScriptAction);

    auto* prototype = new SequenceActionPrototype();
    prototype->ClassId = classId;
    prototype->Name = CopyText(name);
    prototype->ZeroTime = zeroTime;
    if (text && *text)
    {
        const NameString classText(text);
        // Classes with equal text share one entry. With three texts stored, a new one gets index
        // 3, and a second class with that text finds 3 again.
        prototype->TextIndex = ClassTexts.Find(classText);
        if (prototype->TextIndex < 0)
        {
            prototype->TextIndex = ClassTexts.Size();
            ClassTexts.Add(classText);
        }
    }
    // An unknown base becomes SequenceAction. The prototype joins the list only below, so a class
    // that names itself counts as unknown too, and a base always stands earlier in Prototypes than
    // the classes derived from it. The sync relies on that order.
    prototype->BaseName = CopyText(FindPrototypeByName(baseName) ? baseName : kSequenceActionClass);
    prototype->CreateDescription();
    Prototypes.Add(prototype);
    return classId;
}

// Records a parameter in two places: InitParams reads the name list for new objects, and the
// description holds the property. Objects that already exist get no value for it before
// EndLuaActionsSync. An unknown type or class id adds nothing.
void SequenceActionFactory::AddLuaSequenceActionParam(int32_t classId, const char* name, const char* type)
{
    SequenceActionPrototype* prototype = FindPrototype(classId);
    if (!prototype || !type)
        return;
    RTTIProperty* property = nullptr;
    if (std::strcmp(type, "bool") == 0)
    {
        prototype->BoolParamNames.Add(CopyText(name));
        property = new ScriptParamProperty<RTTIPropertyBool>(name, BoolType(), "GET: Bool param not found.");
    }
    else if (std::strcmp(type, "int") == 0)
    {
        prototype->IntParamNames.Add(CopyText(name));
        property = new ScriptParamProperty<RTTIPropertyInt>(name, IntType(), "GET: Integer param not found.");
    }
    else if (std::strcmp(type, "float") == 0)
    {
        prototype->FloatParamNames.Add(CopyText(name));
        property = new ScriptParamProperty<RTTIPropertyFloat>(name, FloatType(), "GET: Float param not found.");
    }
    else if (std::strcmp(type, "string") == 0)
    {
        prototype->StringParamNames.Add(CopyText(name));
        property = new ScriptParamProperty<RTTIPropertyString>(name, StringType(), "GET: String param not found.");
    }
    // Without a description to take it, the property is deleted here; for an unknown type it is
    // null and the delete does nothing.
    if (property && prototype->PropMan)
        prototype->PropMan->AddProperty(property);
    else
        delete property;
}

void SequenceActionFactory::AddSequenceActionLookupParamName(int32_t classId, const char* name)
{
    SequenceActionPrototype* prototype = FindPrototype(classId);
    if (!prototype)
        return;
    for (const char* known : prototype->LookupParamNames)
        if (SameText(known, name))
            return;
    prototype->LookupParamNames.Add(CopyText(name));
}

// First half of a sync. Living objects keep their parameters and values, but the prototypes forget
// what is declared, so each class has to declare its parameters again before EndLuaActionsSync
// takes the undeclared ones away.
void SequenceActionFactory::BeginLuaActionsSync()
{
    // Derived classes come later in the list: their descriptions go first.
    for (int i = Prototypes.Size() - 1; i >= 0; --i)
        Prototypes[i]->DestroyDescription();
    // Runs in ascending order, so a base's description exists before those of the classes built on
    // it.
    for (SequenceActionPrototype* prototype : Prototypes)
    {
        prototype->CreateDescription();
        prototype->ClearParamNames();
    }
}

// Fits the living objects to the new descriptions. If they hold Speed and Count and the scripts
// now declare Speed and the string Label, Count is removed, Label is added as a null text and
// Speed keeps its value.
void SequenceActionFactory::EndLuaActionsSync()
{
    struct NewProperty
    {
        const char* Name;
        uint32_t Kind;
    };
    for (SequenceActionPrototype* prototype : Prototypes)
    {
        if (prototype->Instances.IsEmpty() || !prototype->PropMan)
            continue;
        // The first object stands for all, which relies on the objects of a prototype holding the
        // same parameters. Both lists are finished before anything changes, because the model is
        // itself one of the objects changed below.
        const ScriptSequenceAction* model = prototype->Instances[0];

        // Values that no level below SequenceAction declares any more.
        DynArray<NameString> obsolete;
        for (const ScriptActionParam* param : model->Params)
        {
            bool declared = false;
            for (const RTTIPropertyManager* level = prototype->PropMan; level && !IsSequenceActionLevel(level);
                 level = level->GetParent())
                if (level->FindProperty(param->Name.GetText()))
                {
                    declared = true;
                    break;
                }
            // Kept as a NameString of its own, since RemoveParams deletes the parameter the name
            // comes from.
            if (!declared)
                obsolete.Add(param->Name);
        }

        // Declared properties that the model has no value for.
        DynArray<NewProperty> added;
        for (const RTTIPropertyManager* level = prototype->PropMan; level && !IsSequenceActionLevel(level);
             level = level->GetParent())
            for (const RTTIProperty* property : level->Properties)
            {
                bool held = false;
                for (const ScriptActionParam* param : model->Params)
                    held = held || SameText(param->Name.GetText(), property->GetName());
                if (!held)
                    added.Add({property->GetName(), property->GetType()});
            }

        for (ScriptSequenceAction* object : prototype->Instances)
        {
            for (const NameString& name : obsolete)
                object->RemoveParams(name);
            for (const NewProperty& property : added)
            {
                if (property.Kind == PROPERTY_FLOAT)
                    object->AddParam(property.Name, FloatType());
                else if (property.Kind == PROPERTY_INT)
                    object->AddParam(property.Name, IntType());
                else if (property.Kind == PROPERTY_STRING)
                    object->AddParam(property.Name, StringType());
                else if (property.Kind == PROPERTY_BOOL)
                    object->AddParam(property.Name, BoolType());
            }
        }
    }
}

// Its address is also the mark by which RegisterLuaSequenceActionClass knows its own class
// entries. After a Clear those entries have no prototype, so this returns null until the class is
// registered again.
RTTIPropertiesBase* SequenceActionFactory::CreateScriptAction(int32_t classId)
{
    if (classId < 0)
        return nullptr;
    SequenceActionPrototype* prototype = gSequenceActionFactory.FindPrototype(classId);
    return prototype ? new ScriptSequenceAction(prototype) : nullptr;
}

void SequenceActionFactory::DestroyPrototypes()
{
    for (int i = Prototypes.Size() - 1; i >= 0; --i)
    {
        SequenceActionPrototype* prototype = Prototypes[i];
        // The objects are not owned here and may live on, so they are detached, not deleted.
        for (ScriptSequenceAction* object : prototype->Instances)
            object->Detach();
        prototype->Instances.Reset();
        delete prototype;
    }
    Prototypes.Reset();
    ClassTexts.Reset();
}

void SequenceActionFactory::Clear()
{
    // Must come before the prototypes go, since the script actions in an unfinished sequence leave
    // their Instances lists when deleted.
    gSequenceSpawner.DropSpawnedSequence();
    DestroyPrototypes();
}

// ---------------------------------------------------------------------------
// SequenceSpawner

SequenceSpawner::~SequenceSpawner()
{
    DropSpawnedSequence();
    RTTIOwnedText::Free(LuaSequenceFilename);
}

void SequenceSpawner::DropSpawnedSequence()
{
    delete SpawnedSequence;
    SpawnedSequence = nullptr;
    // Both pointers lead into the sequence just deleted.
    LastTrack = nullptr;
    LastAction = nullptr;
}

void SequenceSpawner::BeginSequenceSpawn(const char* name)
{
    // A sequence that was begun but never ended is thrown away here.
    DropSpawnedSequence();
    SpawnedSequence = new Sequence();
    SpawnedSequence->Name = NameString(name);
}

void SequenceSpawner::AppendTrack(const char* name)
{
    if (!BR_CHECK(SpawnedSequence))
        return;
    auto* track = new SequenceTrack();
    track->Name = NameString(name);
    SpawnedSequence->Tracks.Add(track);
    LastTrack = track;
}

bool SequenceSpawner::AppendAction(const char* className)
{
    if (!BR_CHECK(LastTrack))
        return false;
    RTTIPropertiesBase* object = className ? ClassFactory::CreateObject(className) : nullptr;
    auto* action = dynamic_cast<SequenceAction*>(object);
    if (!action)
    {
        // Another kind of class cannot stand in a track.
        delete object;
        // With no last action, the AppendActionParam calls meant for the refused class are ignored
        // instead of changing the action before it.
        LastAction = nullptr;
        GameConsole::PrintWarning(2, "Action %s not found in class factory! Ommiting...", className ? className : "");
        return false;
    }
    LastAction = action;
    LastTrack->Actions.Add(action);
    return true;
}

void SequenceSpawner::AppendActionParam(const char* name, const char* value)
{
    if (LastAction && name)
        LastAction->SetPropertyFromString(name, value ? value : "");
}

namespace
{
// Told by class name, because script classes all share the one C++ type ScriptSequenceAction.
bool IsPause(const SequenceAction* action)
{
    const char* name = action->GetActionClassName();
    return std::strcmp(name, "LuaSequenceActionWait") == 0 || std::strcmp(name, "SequenceActionWait") == 0;
}
}  // namespace

void SequenceSpawner::EndSequenceSpawn()
{
    // The members are emptied first, so from here on this method alone answers for the sequence.
    Sequence* sequence = SpawnedSequence;
    SpawnedSequence = nullptr;
    LastTrack = nullptr;
    LastAction = nullptr;
    if (!sequence)
        return;

    DynArray<SequenceTrack*>& tracks = sequence->Tracks;
    for (int a = 0; a < tracks.Size(); ++a)
    {
        SequenceTrack* track = tracks[a];
        // Sums the durations so far. With A 2, a pause of 1, B 0, C 3 and D 1, A starts at 0, B
        // and C at 3 and D at 6; C and D move to a new track because B takes no time.
        float start = 0.0f;
        SequenceAction* previous = nullptr;
        int b = 0;
        while (b < track->Actions.Size())
        {
            SequenceAction* action = track->Actions[b];
            // A pause only moves start on and is then deleted. The next action slides into slot b,
            // so b stays. So does previous: an action after the pause is still split from one of
            // no time before it.
            if (IsPause(action))
            {
                start += action->Duration;
                track->Actions.Remove(b);
                delete action;
                continue;
            }
            action->MinimalStartTime = start;
            start += action->Duration;
            if (previous && previous->Duration == 0.0f)
            {
                // What follows an action of no time runs beside it: on a
                // track of its own, right after this one.
                char name[32];
                std::snprintf(name, sizeof(name), "Track%.3d", a + 1);
                auto* split = new SequenceTrack();
                split->Name = NameString(name);
                // Only pointers are copied, and the Resize below cuts them from the old track, so
                // no action ends up in two tracks.
                for (int k = b; k < track->Actions.Size(); ++k)
                    split->Actions.Add(track->Actions[k]);
                track->Actions.Resize(b);
                tracks.Insert(a + 1, split);
                // Work goes on in the new track with start carried over. Stepping a along keeps
                // the outer loop from timing that track again from 0.
                ++a;
                track = split;
                // The action now in slot 0 already has its start time, and its duration is already
                // counted, so the walk resumes at slot 1.
                b = 1;
                previous = action;
                continue;
            }
            previous = action;
            ++b;
        }
    }

    // A sequence that the system refuses is still owned here and has to be deleted.
    if (!gSequenceSystem.AddSequence(sequence))
        delete sequence;
}
