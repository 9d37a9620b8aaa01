/*
 * Edits the unit array in place so that its last element, if it has one, is the zero that
 * GetLength leaves out.
 */
#include "Engine/Framework/LuaUnicodeString.h"

#include "Core/SimpleStringHelpers.h"

void LuaUnicodeString::Assign(const char16_t* text)
{
    if (!text)
    {
        Clear();
        return;
    }
    const int size = SimpleStringHelpers::WideLength(text) + 1;
    const int oldSize = Units.Size();
    if (size > oldSize)
        Units.Resize(size);
    for (int i = 0; i < size; ++i)
        Units[i] = text[i];
    // Must precede the shrinking Resize: from size 6 to 3, units 3 to 5 are still reachable here.
    for (int i = size; i < oldSize; ++i)
        Units[i] = 0;
    Units.Resize(size);
}

void LuaUnicodeString::Clear()
{
    for (char16_t& unit : Units)
        unit = 0;
    Units.Clear();
}

void LuaUnicodeString::AppendChar(uint32_t unit)
{
    if (Units.IsEmpty())
    {
        Units.Add(static_cast<char16_t>(unit));
        Units.Add(0);
        return;
    }
    // The old terminator's slot takes the unit, so "ab" grows from size 3 to 4.
    Units.Last() = static_cast<char16_t>(unit);
    Units.Add(0);
}

void LuaUnicodeString::RemoveLastChar()
{
    // Size 1 is a lone terminator, which stays.
    if (Units.Size() <= 1)
        return;
    Units.Resize(Units.Size() - 1);
    Units.Last() = 0;
}
