// A binding package for tests, made by the engine's binding toolchain: each
// function records the value the binder handed it, so that tests see exactly
// what a script's argument became on the engine side, and returns fixed
// values to see what a script receives.
#pragma once

#include <cstdint>
#include <string>

#include "Core/Vector.h"

class Entity;

struct BindingProbe
{
    static inline int32_t Int = 0;
    static inline uint32_t Unsigned = 0;
    static inline uint8_t Byte = 0;
    static inline float Float = 0.0f;
    static inline bool Bool = false;
    static inline bool TextIsNull = false;
    static inline std::string Text;
    static inline const Vector* Object = nullptr;
    static inline Entity* EntityResult = nullptr;
    static inline int Calls = 0;
};

inline void Probe_TakeInt(int32_t value) { BindingProbe::Int = value; }
inline void Probe_TakeUnsigned(uint32_t value) { BindingProbe::Unsigned = value; }
inline void Probe_TakeByte(uint8_t value) { BindingProbe::Byte = value; }
inline void Probe_TakeFloat(float value) { BindingProbe::Float = value; }
inline void Probe_TakeBool(bool value) { BindingProbe::Bool = value; }
inline void Probe_TakeText(const char* text)
{
    BindingProbe::TextIsNull = text == nullptr;
    BindingProbe::Text = text ? text : "";
}
inline void Probe_TakeObject(const Vector* object) { BindingProbe::Object = object; }
// Every kind at once, for the defaults of omitted arguments.
inline void Probe_TakeAll(float number, bool flag, const char* text, const Vector* object)
{
    BindingProbe::Float = number;
    BindingProbe::Bool = flag;
    Probe_TakeText(text);
    BindingProbe::Object = object;
}
inline void Probe_TakeUnsignedWithDefault(uint32_t value) { BindingProbe::Unsigned = value; }

inline uint32_t Probe_GiveUnsigned(uint32_t value) { return value; }
inline float Probe_GiveFloat() { return 0.3f; }
inline const char* Probe_GiveNullText() { return nullptr; }
inline Entity* Probe_GiveEntity() { return BindingProbe::EntityResult; }

// Overloads: the last one declared is tried first.
inline int Probe_Pick() { return 0; }
inline int Probe_Pick(float) { return 1; }
inline int Probe_Pick(const Vector&) { return 2; }

// A plain function called through the binder, for the cost of a call.
inline void Probe_Nothing() { ++BindingProbe::Calls; }

// A setter of 16-bit text, as the chat and UI text setters take it: the
// number of characters before the terminator, -1 for null.
inline int Probe_TakeUnichar(const char16_t* text)
{
    if (!text)
        return -1;
    int length = 0;
    while (text[length])
        ++length;
    return length;
}
