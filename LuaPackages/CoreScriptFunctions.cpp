/*
 * Plain functions through which scripts reach Time, LuaUnicodeString and StringManager. The Time
 * operations work on the integer tick count and write their result into self; seconds are
 * converted to ticks first.
 */
#include "LuaPackages/CoreScriptFunctions.h"

#include "Engine/Framework/StringManager.h"

int64_t Time_SecondsToTicks(float seconds)
{
    // The product is formed in double, as a float's 24-bit precision would lose ticks in large
    // values. The cast drops any fraction of a tick.
    return static_cast<int64_t>(static_cast<double>(seconds) * Timer::TicksPerSecond);
}

Time* Time_Instance() { return new Time(); }

Time* Time_InstanceCopy(const Time& source) { return new Time(source.Ticks); }

void Time_Set(Time* self, const Time& other) { self->Ticks = other.Ticks; }

void Time_LogScript(const Time* self, unsigned char severity, unsigned char channel)
{
    self->Log(severity, channel, nullptr);
}

// Subtracting before the conversion to float keeps short intervals precise even between large time
// values.
float Time_ElapsedTime(const Time* self, const Time& since) { return (*self - since).ToSeconds(); }

void Time_Add(Time* self, const Time& t) { self->Ticks += t.Ticks; }
void Time_AddSeconds(Time* self, float seconds) { self->Ticks += Time_SecondsToTicks(seconds); }
// Both operands are read before the write, so self may also be a or b.
void Time_AddTimes(Time* self, const Time& a, const Time& b) { self->Ticks = a.Ticks + b.Ticks; }
void Time_AddTimeAndSeconds(Time* self, const Time& a, float seconds)
{
    self->Ticks = a.Ticks + Time_SecondsToTicks(seconds);
}

void Time_Sub(Time* self, const Time& t) { self->Ticks -= t.Ticks; }
void Time_SubSeconds(Time* self, float seconds) { self->Ticks -= Time_SecondsToTicks(seconds); }
void Time_SubTimes(Time* self, const Time& a, const Time& b) { self->Ticks = a.Ticks - b.Ticks; }
void Time_SubTimeAndSeconds(Time* self, const Time& a, float seconds)
{
    self->Ticks = a.Ticks - Time_SecondsToTicks(seconds);
}

void Time_Mul(Time* self, float factor)
{
    // Truncates toward zero: 5 ticks times 0.5 gives 2, and -5 gives -2.
    self->Ticks = static_cast<int64_t>(static_cast<double>(self->Ticks) * static_cast<double>(factor));
}

void Time_MulTime(Time* self, const Time& a, float factor)
{
    self->Ticks = static_cast<int64_t>(static_cast<double>(a.Ticks) * static_cast<double>(factor));
}

void* LuaUnicodeString_GetUnicharPtr(LuaUnicodeString* self)
{
    return const_cast<char16_t*>(self->GetUnicharPtr());
}

LuaUnicodeString* LuaUnicodeString_InstanceFromText(const unichar* text) { return new LuaUnicodeString(text); }

GameString* StringManager_FindStringByPath(StringManager* self, const char* path)
{
    // A null manager or path yields null instead of a lookup.
    return self && path ? self->FindStringByPath(path) : nullptr;
}
