/*
 * Puts index checks and fixed arguments between scripts and the sequence system. A query names its
 * target by nested indices: sequence, track, action, parameter. The Check functions build on each
 * other in that order, each one validating the outer levels before it asks for the size of the
 * next list, and only then does the query read the value. A failed check leaves through a Lua
 * error, so the code after it can rely on its indices. Nothing is cached here: the counts are
 * fetched again on each call.
 */
#include "LuaPackages/SequenceScriptFunctions.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdint>

#include "Engine/Behaviour/SequenceActionFactory.h"
#include "Engine/Behaviour/SequenceSystem.h"

namespace
{
// The text in what names the level and function names the script call, so the error tells the
// script author which argument was wrong.
void CheckIndex(lua_State* L, int index, int count, const char* what, const char* function)
{
    // Indices count from 0, unlike Lua's own arrays. With a count of 3, 0 to 2 pass, while 3
    // raises "index 3 out of range (0 to 2)". An empty list rejects every index and reports the
    // range as "0 to -1". luaL_error does not return to its caller.
    if (index < 0 || index >= count)
        luaL_error(L, "%s index %d out of range (0 to %d) in function '%s'", what, index, count - 1, function);
}

// Each level is checked before the next one is counted.
void CheckTrack(SequenceSystem* self, lua_State* L, int sequence, int track, const char* function)
{
    // The order matters: GetTracksCount takes the sequence index, so that index must have passed
    // its own test before it is used to count.
    CheckIndex(L, sequence, self->GetSequenceCount(), "sequence", function);
    CheckIndex(L, track, self->GetTracksCount(sequence), "track", function);
}

// Adds the action level; GetActionsCount runs only with a sequence and a track that CheckTrack has
// accepted.
void CheckAction(SequenceSystem* self, lua_State* L, int sequence, int track, int action, const char* function)
{
    CheckTrack(self, L, sequence, track, function);
    CheckIndex(L, action, self->GetActionsCount(sequence, track), "action", function);
}

// The deepest check, shared by the parameter queries. For indices 1, 0, 2, 5 it tests sequence 1,
// track 0 of it, action 2 of that, then parameter 5 of that, and the first failure decides which
// level the error names.
void CheckParam(SequenceSystem* self, lua_State* L, int sequence, int track, int action, int param,
                const char* function)
{
    CheckAction(self, L, sequence, track, action, function);
    CheckIndex(L, param, self->GetParamCount(sequence, track, action), "parameter", function);
}
}  // namespace

// Scripts have no say in the second argument, which is fixed at false here.
void SequenceSystem_StartSequence(SequenceSystem* self, const char* name) { self->StartSequence(name, false); }

// The three arguments are fixed, the last as a default-constructed NameString, so scripts can stop
// everything but cannot narrow the call.
void SequenceSystem_StopAllSequences(SequenceSystem* self) { self->StopAllSequences(true, false, NameString()); }

void SequenceSystem_Log(SequenceSystem* self, int severity, int channel)
{
    // The casts keep the low eight bits without any range test: 256 arrives as 0 and -1 as 255.
    self->Log(static_cast<uint8_t>(severity), static_cast<uint8_t>(channel));
}

const char* SequenceSystem_GetSequenceName(SequenceSystem* self, lua_State* L, int sequence)
{
    CheckIndex(L, sequence, self->GetSequenceCount(), "sequence", "SequenceSystem:GetSequenceName");
    return self->GetSequenceName(sequence);
}

bool SequenceSystem_IsSequenceRepeatingAllowed(SequenceSystem* self, lua_State* L, int sequence)
{
    CheckIndex(L, sequence, self->GetSequenceCount(), "sequence", "SequenceSystem:IsSequenceRepeatingAllowed");
    return self->IsSequenceRepeatingAllowed(sequence);
}

bool SequenceSystem_IsSequenceDisabled(SequenceSystem* self, lua_State* L, int sequence)
{
    CheckIndex(L, sequence, self->GetSequenceCount(), "sequence", "SequenceSystem:IsSequenceDisabled");
    return self->IsSequenceDisabled(sequence);
}

int SequenceSystem_GetTracksCount(SequenceSystem* self, lua_State* L, int sequence)
{
    // A count query checks only the levels above the list it counts, so an empty list is a valid
    // answer of 0 and not an error.
    CheckIndex(L, sequence, self->GetSequenceCount(), "sequence", "SequenceSystem:GetTracksCount");
    return self->GetTracksCount(sequence);
}

const char* SequenceSystem_GetTrackName(SequenceSystem* self, lua_State* L, int sequence, int track)
{
    CheckTrack(self, L, sequence, track, "SequenceSystem:GetTrackName");
    return self->GetTrackName(sequence, track);
}

int SequenceSystem_GetActionsCount(SequenceSystem* self, lua_State* L, int sequence, int track)
{
    CheckTrack(self, L, sequence, track, "SequenceSystem:GetActionsCount");
    return self->GetActionsCount(sequence, track);
}

const char* SequenceSystem_GetActionName(SequenceSystem* self, lua_State* L, int sequence, int track, int action)
{
    CheckAction(self, L, sequence, track, action, "SequenceSystem:GetActionName");
    return self->GetActionName(sequence, track, action);
}

int SequenceSystem_GetParamCount(SequenceSystem* self, lua_State* L, int sequence, int track, int action)
{
    CheckAction(self, L, sequence, track, action, "SequenceSystem:GetParamCount");
    return self->GetParamCount(sequence, track, action);
}

bool SequenceSystem_IsActionDisabled(SequenceSystem* self, lua_State* L, int sequence, int track, int action)
{
    CheckAction(self, L, sequence, track, action, "SequenceSystem:IsActionDisabled");
    return self->IsActionDisabled(sequence, track, action);
}

const char* SequenceSystem_GetParamName(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                        int param)
{
    CheckParam(self, L, sequence, track, action, param, "SequenceSystem:GetParamName");
    return self->GetParamName(sequence, track, action, param);
}

int SequenceSystem_GetParamType(SequenceSystem* self, lua_State* L, int sequence, int track, int action, int param)
{
    CheckParam(self, L, sequence, track, action, param, "SequenceSystem:GetParamType");
    return self->GetParamType(sequence, track, action, param);
}

bool SequenceSystem_GetBoolParamValue(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                      int param)
{
    // Only the position is checked here, not whether the parameter holds a value of this type;
    // GetParamType takes the same indices and lets a script ask first. The same goes for the int,
    // float and string readers.
    CheckParam(self, L, sequence, track, action, param, "SequenceSystem:GetBoolParamValue");
    return self->GetBoolParamValue(sequence, track, action, param);
}

int SequenceSystem_GetIntParamValue(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                    int param)
{
    CheckParam(self, L, sequence, track, action, param, "SequenceSystem:GetIntParamValue");
    return self->GetIntParamValue(sequence, track, action, param);
}

float SequenceSystem_GetFloatParamValue(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                        int param)
{
    CheckParam(self, L, sequence, track, action, param, "SequenceSystem:GetFloatParamValue");
    return self->GetFloatParamValue(sequence, track, action, param);
}

const char* SequenceSystem_GetStringParamValue(SequenceSystem* self, lua_State* L, int sequence, int track,
                                               int action, int param)
{
    CheckParam(self, L, sequence, track, action, param, "SequenceSystem:GetStringParamValue");
    return self->GetStringParamValue(sequence, track, action, param);
}

void SequenceActionFactory_AddLuaSequenceActionParam(SequenceActionFactory* self, int classId, const char* name,
                                                     const char* type)
{
    // No Lua state is passed in, so the class id goes on as given, without the range test that the
    // registry queries make.
    self->AddLuaSequenceActionParam(classId, name, type);
}

void SequenceActionFactory_AddSequenceActionLookupParamName(SequenceActionFactory* self, int classId,
                                                            const char* name)
{
    self->AddSequenceActionLookupParamName(classId, name);
}
