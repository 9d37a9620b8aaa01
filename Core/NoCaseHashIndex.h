// A hash index of objects by their name, ASCII case ignored: one hash of the
// case-folded name per lookup instead of a search that compares texts. The
// index holds pointers only; each object's name lives in the object and must
// not change while it is indexed. Not locked: its owner serialises access.
#pragma once

#include <strings.h>

#include <cstdint>
#include <cstring>

#include "Core/Memory.h"

namespace NoCaseHash
{
// Eight bytes with ASCII capitals made small, other bytes unchanged.
inline uint64_t FoldWord(uint64_t word)
{
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t low7 = word & (0x7F * ones);
    const uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;
    const uint64_t capital = atLeastA & ~aboveZ & ~word & (0x80 * ones);
    return word | (capital >> 2);
}

// Hash of the text, case-folded unless `exact`; `length` receives its length.
inline uint32_t Hash(const char* text, size_t& length, bool exact = false)
{
    length = std::strlen(text);
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t h = 0xA0761D6478BD642Full ^ (static_cast<uint64_t>(length) * k);
    const char* p = text;
    size_t left = length;
    for (; left >= 8; left -= 8, p += 8)
    {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ (exact ? word : FoldWord(word))) * k;
        h ^= h >> 29;
    }
    if (left > 0)
    {
        uint64_t word = 0;
        std::memcpy(&word, p, left);
        h = (h ^ (exact ? word : FoldWord(word))) * k;
    }
    h ^= h >> 32;
    h *= 0xE7037ED1A0B428DBull;
    return static_cast<uint32_t>(h ^ (h >> 29));
}

inline uint32_t Hash(const char* text, bool exact = false)
{
    size_t length;
    return Hash(text, length, exact);
}
}  // namespace NoCaseHash

// KeyOf::Get(const T*) gives an object's name (never null). With Exact the
// names are compared byte for byte instead.
template <class T, class KeyOf, bool Exact = false>
class NoCaseHashIndex
{
public:
    NoCaseHashIndex() = default;
    ~NoCaseHashIndex() { MemoryFree(Slots); }
    NoCaseHashIndex(const NoCaseHashIndex&) = delete;
    NoCaseHashIndex& operator=(const NoCaseHashIndex&) = delete;

    // The indexed object whose name equals `name` ignoring case, or null.
    T* Find(const char* name) const
    {
        if (!Count || !name)
            return nullptr;
        const uint32_t hash = NoCaseHash::Hash(name, Exact);
        for (uint32_t at = hash & (Capacity - 1);; at = (at + 1) & (Capacity - 1))
        {
            const Slot& slot = Slots[at];
            if (!slot.Object)
                return nullptr;
            if (slot.Object != Removed() && slot.Hash == hash && Equal(KeyOf::Get(slot.Object), name))
                return slot.Object;
        }
    }

    // Indexes the object under its name (which no indexed object has yet).
    void Add(T* object)
    {
        if ((Count + Tombstones + 1) * 2 > Capacity)
            Rebuild(Count + 1);
        Place(Slots, Capacity, NoCaseHash::Hash(KeyOf::Get(object), Exact), object);
        ++Count;
    }

    // Drops the object; nothing when it is not indexed.
    void Remove(const T* object)
    {
        if (!Count || !object)
            return;
        const uint32_t hash = NoCaseHash::Hash(KeyOf::Get(object), Exact);
        for (uint32_t at = hash & (Capacity - 1); Slots[at].Object; at = (at + 1) & (Capacity - 1))
            if (Slots[at].Object == object)
            {
                Slots[at].Object = Removed();
                --Count;
                ++Tombstones;
                return;
            }
    }

    void Clear()
    {
        MemoryFree(Slots);
        Slots = nullptr;
        Capacity = Count = Tombstones = 0;
    }

    uint32_t GetCount() const { return Count; }

private:
    struct Slot
    {
        uint32_t Hash;
        T* Object;  // null: never used; Removed(): free again
    };

    static T* Removed() { return reinterpret_cast<T*>(static_cast<uintptr_t>(1)); }
    static bool Equal(const char* a, const char* b) { return Exact ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0; }

    static void Place(Slot* slots, uint32_t capacity, uint32_t hash, T* object)
    {
        uint32_t at = hash & (capacity - 1);
        while (slots[at].Object && slots[at].Object != Removed())
            at = (at + 1) & (capacity - 1);
        slots[at].Hash = hash;
        slots[at].Object = object;
    }

    // A fresh table at most a quarter full with `count` objects.
    void Rebuild(uint32_t count)
    {
        uint32_t capacity = 16;
        while (capacity < count * 4)
            capacity *= 2;
        Slot* slots = static_cast<Slot*>(CountedMalloc(sizeof(Slot) * capacity));
        std::memset(slots, 0, sizeof(Slot) * capacity);
        for (uint32_t i = 0; i < Capacity; ++i)
            if (Slots[i].Object && Slots[i].Object != Removed())
                Place(slots, capacity, Slots[i].Hash, Slots[i].Object);
        MemoryFree(Slots);
        Slots = slots;
        Capacity = capacity;
        Tombstones = 0;
    }

    Slot* Slots = nullptr;
    uint32_t Capacity = 0;
    uint32_t Count = 0;
    uint32_t Tombstones = 0;
};
