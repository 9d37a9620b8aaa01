/*
 * Keeps typed variables in one array in name order and hands them out by name. Setters and object
 * access go through FindOrAddVariable, which inserts a missing variable where LowerBound says;
 * GetBool and GetInt only look, so reading creates nothing. The SetTyped or GetObjectOfType call
 * that creates a variable fixes its kind, and later use as another kind is reported and refused.
 * An object belongs to its variable until DestroyEntry or Clear frees it.
 */
#include "Ostrak/Entities/AIBlackboard.h"

#include <cstring>

#include "Core/GameConsole.h"

namespace
{
// Byte-wise text order with the empty name first.
int CompareNames(const NameString& a, const NameString& b)
{
    if (a == b)
        return 0;
    return std::strcmp(a.GetTextSafe(), b.GetTextSafe());
}
}  // namespace

int AIBlackboard::LowerBound(const NameString& name) const
{
    int lo = 0;
    int hi = Variables.Size();
    const Variable* data = Variables.GetData();
    while (hi > lo)
    {
        const int mid = (lo + hi) / 2;
        // Equality moves right too, so the result lies past an equal name. With "A", "C", "E" and
        // the name "D": mid 1 gives lo 2, mid 2 gives hi 2, and the result is 2, the slot between
        // "C" and "E".
        if (CompareNames(name, data[mid].Name) >= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

AIBlackboard::Variable* AIBlackboard::FindOrAddVariable(const NameString& name, bool& create)
{
    if (Variable* found = const_cast<Variable*>(FindVariable(name)))
    {
        create = false;
        return found;
    }
    if (!create)
        return nullptr;
    const int p = LowerBound(name);
    // Grows the capacity to exactly one more slot when full.
    Variables.InsertElements(p, 1);
    // This address points into the array, so a later insertion or Clear can make it stale; use it
    // at once and do not keep it.
    Variable& variable = Variables.GetData()[p];
    variable.Name = name;
    variable.Kind = KIND_UNTYPED;
    variable.Value.Bits = 0;
    variable.Delete = nullptr;
    return &variable;
}

const AIBlackboard::Variable* AIBlackboard::FindVariable(const NameString& name) const
{
    // Names are interned: equal names are the same text. A character's few
    // dozen variables are passed over faster by that than searched in text
    // order; the order matters only where a variable is inserted.
    const Variable* data = Variables.GetData();
    for (int i = 0, n = Variables.Size(); i < n; ++i)
        if (data[i].Name == name)
            return data + i;
    return nullptr;
}

void AIBlackboard::DestroyEntry(Variable& variable)
{
    // The stored deleter is the one record of the object's real type. Clearing the value and
    // deleter afterwards makes a second call on the same entry harmless.
    if (variable.Kind == KIND_OBJECT && variable.Value.Object && variable.Delete)
        variable.Delete(variable.Value.Object);
    variable.Value.Bits = 0;
    variable.Delete = nullptr;
    variable.Kind = KIND_UNTYPED;
    variable.Name = NameString();
}

void AIBlackboard::Clear()
{
    for (int i = Variables.Size() - 1; i >= 0; --i)
        DestroyEntry(Variables.GetData()[i]);
    Variables.Reset();
}

void AIBlackboard::ReportInconsistency(const NameString& name)
{
    GameConsole::PrintError(4, "AI blackboard type inconsistency for variable %s", name.GetTextSafe());
}

void AIBlackboard::SetTyped(const NameString& name, int32_t kind, uint64_t bits)
{
    bool create = true;
    Variable* variable = FindOrAddVariable(name, create);
    if (!variable)
        return;
    if (create)
        variable->Kind = kind;
    else if (variable->Kind != kind)
    {
        ReportInconsistency(name);
        return;
    }
    variable->Value.Bits = bits;
}

bool AIBlackboard::GetTyped(const NameString& name, int32_t kind, uint64_t& bits) const
{
    const Variable* variable = FindVariable(name);
    if (!variable)
        return false;
    // An untyped variable passes and yields its zero bits, so GetInt with default 7 gives 0 for it
    // but 7 for a missing name.
    if (variable->Kind != KIND_UNTYPED && variable->Kind != kind)
    {
        ReportInconsistency(name);
        return false;
    }
    bits = variable->Value.Bits;
    return true;
}

void AIBlackboard::SetBool(const NameString& name, bool value) { SetTyped(name, KIND_BOOL, value ? 1 : 0); }

void AIBlackboard::SetInt(const NameString& name, int32_t value)
{
    // Going through uint32_t keeps the upper half zero: -1 is stored as 0x00000000FFFFFFFF, and
    // GetInt cuts it back to -1.
    SetTyped(name, KIND_INT, static_cast<uint32_t>(value));
}

bool AIBlackboard::GetBool(const NameString& name, bool defaultValue) const
{
    uint64_t bits = 0;
    return GetTyped(name, KIND_BOOL, bits) ? bits != 0 : defaultValue;
}

int32_t AIBlackboard::GetInt(const NameString& name, int32_t defaultValue) const
{
    uint64_t bits = 0;
    return GetTyped(name, KIND_INT, bits) ? static_cast<int32_t>(static_cast<uint32_t>(bits)) : defaultValue;
}

void* AIBlackboard::GetObjectOfType(const NameString& name, Deleter deleter, void* (*create)())
{
    bool created = true;
    Variable* variable = FindOrAddVariable(name, created);
    if (!variable)
        return nullptr;
    if (created)
    {
        variable->Kind = KIND_OBJECT;
        variable->Delete = deleter;
        variable->Value.Object = create();
        return variable->Value.Object;
    }
    // Each object type has its own DeleteObject instance, so comparing deleters stops a caller
    // from getting storage of another type through the cast in GetObject.
    if (variable->Kind != KIND_OBJECT || variable->Delete != deleter)
    {
        ReportInconsistency(name);
        return nullptr;
    }
    return variable->Value.Object;
}
