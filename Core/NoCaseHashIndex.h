// A hash index of objects by their name, ASCII case ignored: one hash of the
// case-folded name per lookup instead of a search that compares texts. The
// index holds pointers only; each object's name lives in the object and must
// not change while it is indexed. Not locked: its owner serialises access.
#pragma once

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

// The last length % 8 (not 0) bytes of a text as one word, read in whole
// loads that may overlap bytes before them: a variable-length copy to the
// stack would stall the load that follows it. Every such byte is in the word,
// and texts of one length put the same bytes in the same places.
inline uint64_t TailWord(const char* text, size_t length)
{
    const size_t left = length & 7;
    uint64_t word;
    if (length >= 8)
    {
        std::memcpy(&word, text + length - 8, 8);
        return word;
    }
    if (left >= 4)
    {
        uint32_t low, high;
        std::memcpy(&low, text, 4);
        std::memcpy(&high, text + left - 4, 4);
        return low | (static_cast<uint64_t>(high) << 32);
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    return bytes[0] | (static_cast<uint64_t>(bytes[left / 2]) << 8) | (static_cast<uint64_t>(bytes[left - 1]) << 16);
}

// Hash of the `length` bytes of the text, case-folded unless `exact`.
inline uint32_t HashOfLength(const char* text, size_t length, bool exact)
{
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
        const uint64_t word = TailWord(text, length);
        h = (h ^ (exact ? word : FoldWord(word))) * k;
    }
    h ^= h >> 32;
    h *= 0xE7037ED1A0B428DBull;
    return static_cast<uint32_t>(h ^ (h >> 29));
}

// Hash of the text, case-folded unless `exact`; `length` receives its length.
inline uint32_t Hash(const char* text, size_t& length, bool exact = false)
{
    length = std::strlen(text);
    return HashOfLength(text, length, exact);
}

inline uint32_t Hash(const char* text, bool exact = false)
{
    size_t length;
    return Hash(text, length, exact);
}

// Whether the first `length` bytes of both texts are equal, ASCII case
// ignored unless `exact`; eight bytes a step, folded as the hash folds them.
inline bool Equal(const char* a, const char* b, size_t length, bool exact)
{
    if (exact)
        return std::memcmp(a, b, length) == 0;
    for (size_t at = 0; at + 8 <= length; at += 8)
    {
        uint64_t wordA, wordB;
        std::memcpy(&wordA, a + at, 8);
        std::memcpy(&wordB, b + at, 8);
        if (wordA != wordB && FoldWord(wordA) != FoldWord(wordB))
            return false;
    }
    if ((length & 7) == 0)
        return true;
    const uint64_t wordA = TailWord(a, length), wordB = TailWord(b, length);
    return wordA == wordB || FoldWord(wordA) == FoldWord(wordB);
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
        return Find(name, std::strlen(name));
    }

    // As Find, for a name whose length (up to its terminator) is known.
    T* Find(const char* name, size_t length) const
    {
        if (!Count || !name || length >= UINT32_MAX)
            return nullptr;
        const uint32_t hash = NoCaseHash::HashOfLength(name, length, Exact);
        for (uint32_t at = hash & (Capacity - 1);; at = (at + 1) & (Capacity - 1))
        {
            const Slot& slot = Slots[at];
            if (!slot.Object)
                return nullptr;
            // Equal hashes and lengths first: the object's name is read only
            // for a likely match, and then only as far as the length.
            if (slot.Hash == hash && slot.Length == length && slot.Object != Removed() &&
                NoCaseHash::Equal(KeyOf::Get(slot.Object), name, length, Exact))
                return slot.Object;
        }
    }

    // Indexes the object under its name (which no indexed object has yet).
    void Add(T* object)
    {
        if ((Count + Tombstones + 1) * 2 > Capacity)
            Rebuild(Count + 1);
        size_t length;
        const uint32_t hash = NoCaseHash::Hash(KeyOf::Get(object), length, Exact);
        Place(Slots, Capacity, hash, length < UINT32_MAX ? static_cast<uint32_t>(length) : UINT32_MAX, object);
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
        uint32_t Length;  // of the name; UINT32_MAX (never looked up) for 4 GiB or more
        T* Object;        // null: never used; Removed(): free again
    };

    static T* Removed() { return reinterpret_cast<T*>(static_cast<uintptr_t>(1)); }

    static void Place(Slot* slots, uint32_t capacity, uint32_t hash, uint32_t length, T* object)
    {
        uint32_t at = hash & (capacity - 1);
        while (slots[at].Object && slots[at].Object != Removed())
            at = (at + 1) & (capacity - 1);
        slots[at].Hash = hash;
        slots[at].Length = length;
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
                Place(slots, capacity, Slots[i].Hash, Slots[i].Length, Slots[i].Object);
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
