// Scripts extend the sequence system: through the action factory
// (gSequenceActionFactory) they declare action classes with typed
// parameters, whose objects (ScriptSequenceAction) do nothing in a track but
// last their Time and carry data for the scripts; through the spawner
// (gSequenceSpawner) they build a sequence track by track and hand it to
// the registry. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/SequenceSystem.h"

class RTTIPropertyManager;
class ScriptSequenceAction;

// One value of a script-defined action: its type names the union member.
struct ScriptActionParam
{
    union
    {
        bool Bool;
        int32_t Int;
        float Float;
        char* String;  // owned, null when empty
    } Value;
    NameString Name;
    NameString Type;  // "bool", "int", "float" or "string"
};

// One script-defined class.
struct SequenceActionPrototype
{
    SequenceActionPrototype() = default;
    // Frees the texts, the lists and the class description.
    ~SequenceActionPrototype();
    SequenceActionPrototype(const SequenceActionPrototype&) = delete;
    SequenceActionPrototype& operator=(const SequenceActionPrototype&) = delete;

    RTTIPropertyManager* GetPropMan() const { return PropMan; }
    // Creates and registers a description named Name under BaseName.
    void CreateDescription();
    void DestroyDescription();
    void ClearParamNames();

    int32_t ClassId = -1;
    char* Name = nullptr;      // owned
    char* BaseName = nullptr;  // owned: a prototype's name or "SequenceAction"
    bool ZeroTime = false;
    int32_t TextIndex = -1;    // into ClassTexts; -1 for no text
    // Declared parameters per type, in declaration order (owned texts, null when empty).
    DynArray<char*> BoolParamNames;
    DynArray<char*> IntParamNames;
    DynArray<char*> FloatParamNames;
    DynArray<char*> StringParamNames;
    DynArray<char*> LookupParamNames;  // each at most once
    DynArray<ScriptSequenceAction*> Instances;  // the live objects, not owned
    RTTIPropertyManager* PropMan = nullptr;     // owned
};

// The object of every script-defined class: its description is its
// prototype's, its parameters are values kept by name and type.
class ScriptSequenceAction : public SequenceAction
{
public:
    explicit ScriptSequenceAction(SequenceActionPrototype* prototype);
    // Leaves its prototype's instances and frees its values.
    ~ScriptSequenceAction() override;
    ScriptSequenceAction(const ScriptSequenceAction&) = delete;
    ScriptSequenceAction& operator=(const ScriptSequenceAction&) = delete;

    RTTIPropertyManager* GetPropertyManager() const override;

    // Default values for the prototype's parameters, then its bases'.
    void InitParams();
    // The first value of that type and exactly that name; null when none.
    ScriptActionParam* FindParam(const char* name, const NameString& type) const;
    // Appends a default value.
    void AddParam(const char* name, const NameString& type);
    // Removes every value of that name, freeing texts.
    void RemoveParams(const NameString& name);
    // The prototype goes before this object does (engine shutdown).
    void Detach() { MyPrototype = nullptr; }

    // A missing value: an assertion, then the zero value (get) or nothing (set).
    bool GetBoolParam(const char* name) const;
    int32_t GetIntParam(const char* name) const;
    float GetFloatParam(const char* name) const;
    const char* GetStringParam(const char* name) const;
    void SetBoolParam(const char* name, bool value);
    void SetIntParam(const char* name, int32_t value);
    void SetFloatParam(const char* name, float value);
    void SetStringParam(const char* name, const char* value);

    // Where a typed parameter property reads its value: the stored value,
    // or after an assertion a shared zero value.
    const ScriptActionParam* ParamForProperty(const char* name, const NameString& type, const char* missing) const;

    DynArray<ScriptActionParam*> Params;  // owned
    SequenceActionPrototype* MyPrototype;
};

class SequenceActionFactory
{
public:
    SequenceActionFactory() = default;
    // Detaches live objects and frees the prototypes.
    ~SequenceActionFactory();
    SequenceActionFactory(const SequenceActionFactory&) = delete;
    SequenceActionFactory& operator=(const SequenceActionFactory&) = delete;

    // The class id; a class registered before keeps its id, base, zero-time
    // flag and text.
    int32_t RegisterLuaSequenceActionClass(const char* name, const char* baseName, bool zeroTime, const char* text);
    // type: "bool", "int", "float" or "string"; anything else, or an unknown id, is ignored.
    void AddLuaSequenceActionParam(int32_t classId, const char* name, const char* type);
    void AddSequenceActionLookupParamName(int32_t classId, const char* name);
    // A re-declaration of the classes while objects of them live: Begin
    // renews every description, the scripts declare again, End brings the
    // live objects' values in line.
    void BeginLuaActionsSync();
    void EndLuaActionsSync();
    bool IsOutdated() const { return Outdated; }
    void SetOutdated(bool outdated) { Outdated = outdated; }
    // Drops the spawner's unfinished sequence, detaches the objects still
    // alive and destroys every prototype.
    void Clear();

    // The ClassFactory creator of every script-defined class.
    static RTTIPropertiesBase* CreateScriptAction(int32_t classId);
    SequenceActionPrototype* FindPrototype(int32_t classId) const;
    SequenceActionPrototype* FindPrototypeByName(const char* name) const;

    bool Outdated = true;
    DynArray<SequenceActionPrototype*> Prototypes;  // owned, in order of first registration
    DynArray<NameString> ClassTexts;

private:
    void DestroyPrototypes();
};

class SequenceSpawner
{
public:
    SequenceSpawner() = default;
    ~SequenceSpawner();
    SequenceSpawner(const SequenceSpawner&) = delete;
    SequenceSpawner& operator=(const SequenceSpawner&) = delete;

    // Drops an unfinished sequence and begins a new one of that name.
    void BeginSequenceSpawn(const char* name);
    void AppendTrack(const char* name);
    // An action of that class (built-in or script-defined) appended to the
    // last track; false, with a warning, when no action class has that name.
    bool AppendAction(const char* className);
    // Sets a property of the last appended action from text; ignored when
    // the class has no such property or the last append failed.
    void AppendActionParam(const char* name, const char* value);
    // Removes the pauses, writes each action's Minimal start time, moves
    // actions that follow one of no time to a track of their own, and hands
    // the sequence to the registry (dropped when its name is registered).
    void EndSequenceSpawn();
    const char* GetLuaSequenceFilename() const { return LuaSequenceFilename; }
    // Destroys an unfinished sequence.
    void DropSpawnedSequence();

    Sequence* SpawnedSequence = nullptr;  // owned
    SequenceTrack* LastTrack = nullptr;
    SequenceAction* LastAction = nullptr;
    char* LuaSequenceFilename = nullptr;  // owned; nothing sets it
};

extern SequenceActionFactory gSequenceActionFactory;
extern SequenceSpawner gSequenceSpawner;
