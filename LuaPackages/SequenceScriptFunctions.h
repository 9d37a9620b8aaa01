// The script functions of the sequence classes that differ from the engine
// operation of the same name: the starts and stops scripts make, the byte
// arguments of the dump, and the registry queries, whose indices are tested
// here (an index outside its list is a Lua error naming the function)
// before the sequence system sees them.
#pragma once

struct lua_State;
class SequenceActionFactory;
class SequenceSystem;

void SequenceSystem_StartSequence(SequenceSystem* self, const char* name);
void SequenceSystem_StopAllSequences(SequenceSystem* self);
void SequenceSystem_Log(SequenceSystem* self, int severity, int channel);

const char* SequenceSystem_GetSequenceName(SequenceSystem* self, lua_State* L, int sequence);
bool SequenceSystem_IsSequenceRepeatingAllowed(SequenceSystem* self, lua_State* L, int sequence);
bool SequenceSystem_IsSequenceDisabled(SequenceSystem* self, lua_State* L, int sequence);
int SequenceSystem_GetTracksCount(SequenceSystem* self, lua_State* L, int sequence);
const char* SequenceSystem_GetTrackName(SequenceSystem* self, lua_State* L, int sequence, int track);
int SequenceSystem_GetActionsCount(SequenceSystem* self, lua_State* L, int sequence, int track);
const char* SequenceSystem_GetActionName(SequenceSystem* self, lua_State* L, int sequence, int track, int action);
int SequenceSystem_GetParamCount(SequenceSystem* self, lua_State* L, int sequence, int track, int action);
bool SequenceSystem_IsActionDisabled(SequenceSystem* self, lua_State* L, int sequence, int track, int action);
const char* SequenceSystem_GetParamName(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                        int param);
int SequenceSystem_GetParamType(SequenceSystem* self, lua_State* L, int sequence, int track, int action, int param);
bool SequenceSystem_GetBoolParamValue(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                      int param);
int SequenceSystem_GetIntParamValue(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                    int param);
float SequenceSystem_GetFloatParamValue(SequenceSystem* self, lua_State* L, int sequence, int track, int action,
                                        int param);
const char* SequenceSystem_GetStringParamValue(SequenceSystem* self, lua_State* L, int sequence, int track,
                                               int action, int param);

void SequenceActionFactory_AddLuaSequenceActionParam(SequenceActionFactory* self, int classId, const char* name,
                                                     const char* type);
void SequenceActionFactory_AddSequenceActionLookupParamName(SequenceActionFactory* self, int classId,
                                                            const char* name);
