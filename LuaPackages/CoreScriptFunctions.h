// Core-package script functions that are not operations of the engine
// classes themselves: the time value's arithmetic in seconds, the 16-bit
// script string's character pointer and its construction from one, and the
// localised string lookup. Game thread only, like every binder.
#pragma once

#include "Core/Timer.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "LuaPackages/BindingSupport.h"

class GameString;
class StringManager;

// Time: seconds from a script become whole ticks, truncated, computed in
// double precision from the float number.
int64_t Time_SecondsToTicks(float seconds);
Time* Time_Instance();
Time* Time_InstanceCopy(const Time& source);
void Time_Set(Time* self, const Time& other);
void Time_LogScript(const Time* self, unsigned char severity, unsigned char channel);
float Time_ElapsedTime(const Time* self, const Time& since);
void Time_Add(Time* self, const Time& t);
void Time_AddSeconds(Time* self, float seconds);
void Time_AddTimes(Time* self, const Time& a, const Time& b);
void Time_AddTimeAndSeconds(Time* self, const Time& a, float seconds);
void Time_Sub(Time* self, const Time& t);
void Time_SubSeconds(Time* self, float seconds);
void Time_SubTimes(Time* self, const Time& a, const Time& b);
void Time_SubTimeAndSeconds(Time* self, const Time& a, float seconds);
void Time_Mul(Time* self, float factor);
void Time_MulTime(Time* self, const Time& a, float factor);

// LuaUnicodeString: the characters as a light userdata (nil when empty), and
// a new string copying a zero-terminated 16-bit text (empty for null).
void* LuaUnicodeString_GetUnicharPtr(LuaUnicodeString* self);
LuaUnicodeString* LuaUnicodeString_InstanceFromText(const unichar* text);

// The entry at a slash-separated group path and name; null when none.
GameString* StringManager_FindStringByPath(StringManager* self, const char* path);
