// DynArray: the one growable array of the engine, and the stack built on it.
//
// Layout is fixed (CurrentSize, MaxSize, Data): the reflection system reads and
// writes DynArray members of data classes directly. Storage comes from the
// counted allocation. One owner, no locks.
//
// Two element policies, chosen by DynArrayClassElement<T>:
//  - plain elements (trivially copyable: numbers, pointers, plain records):
//    storage moves by new block + bytewise copy of the live elements; slots past
//    CurrentSize are not initialised;
//  - class elements (NameString, SafePointer, records holding them): every slot
//    of the capacity holds a constructed element (default value when not live),
//    and elements are relocated bytewise, so growing costs one reallocation and
//    no copy/destroy traffic. Such types must be relocatable by a byte copy.
// A trivially copyable type opts into the class policy with
//   template <> struct DynArrayClassElement<MyRecord> : std::true_type {};
// or by declaring `typedef void DynArrayClassElementTag;` inside the type.
//
// Failed index checks report and then leave the storage untouched: reads and
// writes go to a per-thread dummy element instead.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Core/Memory.h"

template <typename T, typename = void>
struct DynArrayClassElement : std::integral_constant<bool, !std::is_trivially_copyable<T>::value>
{
};

template <typename T>
struct DynArrayClassElement<T, typename std::conditional<true, void, typename T::DynArrayClassElementTag>::type>
    : std::true_type
{
};

template <typename T>
class DynArray
{
public:
    static constexpr bool ClassElements = DynArrayClassElement<T>::value;
    // std::disjunction stops at a class-element opt-in, so a record may hold
    // a DynArray of its own (still incomplete) type.
    static_assert(std::disjunction<DynArrayClassElement<T>, std::is_trivially_destructible<T>>::value,
                  "plain DynArray elements are never destroyed; use the class policy");

    DynArray() = default;
    // Capacity given up front (class elements: all slots constructed).
    explicit DynArray(int initialMaxSize) { SetMaxSize(initialMaxSize); }
    DynArray(const DynArray& other) { *this = other; }
    DynArray(DynArray&& other) noexcept
        : CurrentSize(other.CurrentSize), MaxSize(other.MaxSize), Data(other.Data)
    {
        other.CurrentSize = other.MaxSize = 0;
        other.Data = nullptr;
    }
    ~DynArray() { Reset(); }

    // Clears, grows to exactly the other's size when short, copies element by element.
    DynArray& operator=(const DynArray& other)
    {
        if (this == &other)
            return *this;
        Clear();
        if (MaxSize < other.CurrentSize)
            SetMaxSize(other.CurrentSize);
        for (int i = 0; i < other.CurrentSize; ++i)
            StoreAt(i, other.Data[i]);
        CurrentSize = other.CurrentSize;
        return *this;
    }
    DynArray& operator=(DynArray&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            std::swap(CurrentSize, other.CurrentSize);
            std::swap(MaxSize, other.MaxSize);
            std::swap(Data, other.Data);
        }
        return *this;
    }

    int Size() const { return CurrentSize; }
    int GetMaxSize() const { return MaxSize; }
    bool IsEmpty() const { return CurrentSize == 0; }
    T* GetData() { return Data; }
    const T* GetData() const { return Data; }
    T* begin() { return Data; }
    T* end() { return Data + CurrentSize; }
    const T* begin() const { return Data; }
    const T* end() const { return Data + CurrentSize; }

    T& operator[](int index)
    {
        if (!BR_CHECK(index < CurrentSize && index>=0))
            return Dummy();
        return Data[index];
    }
    const T& operator[](int index) const
    {
        if (!BR_CHECK(index < CurrentSize && index>=0))
            return Dummy();
        return Data[index];
    }

    T& Last()
    {
        if (!BR_CHECK(CurrentSize > 0))
            return Dummy();
        return Data[CurrentSize - 1];
    }
    const T& Last() const
    {
        if (!BR_CHECK(CurrentSize > 0))
            return Dummy();
        return Data[CurrentSize - 1];
    }

    // Appends; doubles the capacity when full (2 when empty). The element may
    // live in this array.
    void Add(const T& element)
    {
        if (CurrentSize == MaxSize)
        {
            const int self = LiveIndexOf(&element);
            if (self < 0 && InStorage(&element))
            {
                const T copy(element);  // a non-live slot: keep it across the move
                Grow();
                StoreAt(CurrentSize, copy);
            }
            else
            {
                Grow();
                StoreAt(CurrentSize, self >= 0 ? Data[self] : element);
            }
        }
        else
            StoreAt(CurrentSize, element);
        ++CurrentSize;
    }

    // Moves the tail up by one and stores a copy of the element as it was
    // before the call (it may live in this array, before or after position).
    void Insert(int position, const T& element)
    {
        if (!BR_CHECK(position>=0 && position <= CurrentSize))
            return;
        int self = LiveIndexOf(&element);
        if (self < 0 && InStorage(&element))
        {
            const T copy(element);
            Insert(position, copy);
            return;
        }
        if (CurrentSize == MaxSize)
            Grow();
        if (position < CurrentSize)
        {
            ShiftUp(position, 1);
            if (self >= position)
                ++self;
        }
        StoreAt(position, self >= 0 ? Data[self] : element);
        ++CurrentSize;
    }

    // Makes room for `number` elements at position (capacity grows to exactly
    // CurrentSize + number when short). Plain elements: the new slots are not
    // initialised; class elements: they hold the default value.
    void InsertElements(int position, int number)
    {
        if (!BR_CHECK(position>=0 && position <= CurrentSize && number > 0))
            return;
        if (CurrentSize + number > MaxSize)
            SetMaxSize(CurrentSize + number);
        if (position < CurrentSize)
            ShiftUp(position, number);
        CurrentSize += number;
    }

    // Appends a run of elements (it may lie in this array); capacity grows to
    // exactly the needed size when short.
    void Append(const T* elements, int count)
    {
        if (count <= 0)
            return;
        if (CurrentSize + count > MaxSize)
        {
            if (InStorage(elements))
            {
                const int offset = static_cast<int>(elements - Data);
                SetMaxSize(CurrentSize + count);
                elements = Data + offset;
            }
            else
                SetMaxSize(CurrentSize + count);
        }
        for (int i = 0; i < count; ++i)
            StoreAt(CurrentSize + i, elements[i]);
        CurrentSize += count;
    }
    void Append(const DynArray& other) { Append(other.Data, other.CurrentSize); }

    // Sets CurrentSize, growing the capacity to exactly newSize when short.
    // Plain elements: new slots are not initialised; class elements: slots
    // leaving the live range are reset to the default value.
    void Resize(int newSize)
    {
        if (!BR_CHECK(newSize >= 0))
            return;
        if (newSize > MaxSize)
            SetMaxSize(newSize);
        if constexpr (ClassElements)
            for (int i = newSize; i < CurrentSize; ++i)
                Data[i] = T();
        CurrentSize = newSize;
    }

    // Removes keeping the order of the rest.
    void Remove(int index)
    {
        if (!BR_CHECK(index>=0 && index<CurrentSize))
            return;
        const int tail = CurrentSize - index - 1;
        if (tail > 0)
            Relocate(index, index + 1, tail);
        else if constexpr (ClassElements)
            Data[index] = T();
        --CurrentSize;
    }

    // Moves the last element into the hole; order not kept.
    void RemoveFast(int index)
    {
        if (!BR_CHECK(index>=0 && index<CurrentSize))
            return;
        const int last = CurrentSize - 1;
        if (index != last)
            Relocate(index, last, 1);
        else if constexpr (ClassElements)
            Data[index] = T();
        --CurrentSize;
    }

    // Removes index1..index2 inclusive keeping order; class elements: the
    // vacated slots at the end hold the default value.
    void RemoveRange(int index1, int index2)
    {
        if (!BR_CHECK(index1>=0 && index1<CurrentSize && index2>=0 && index2<CurrentSize && index2>=index1))
            return;
        const int tail = CurrentSize - index2 - 1;
        if constexpr (ClassElements)
            for (int i = index1; i <= index2; ++i)
                Data[i] = T();
        if (tail > 0)
            Relocate(index1, index2 + 1, tail);
        CurrentSize -= index2 - index1 + 1;
    }

    // Removes every element equal to value; returns how many went.
    int RemoveValue(const T& value)
    {
        const T copy(value);
        int removed = 0;
        for (int i = CurrentSize - 1; i >= 0; --i)
            if (Data[i] == copy)
            {
                Remove(i);
                ++removed;
            }
        return removed;
    }

    // Index of the first element equal to value, or -1.
    int Find(const T& value) const
    {
        for (int i = 0; i < CurrentSize; ++i)
            if (Data[i] == value)
                return i;
        return -1;
    }
    bool Contains(const T& value) const { return Find(value) >= 0; }

    // Whether the pointer lies in the live elements.
    bool IsInside(const T* ptr) const { return LiveIndexOf(ptr) >= 0; }
    // Index of an element pointer; -1 (after the report) when not inside.
    int GetIndex(const T* ptr) const
    {
        if (!BR_CHECK(IsInside(ptr)))
            return -1;
        return static_cast<int>(ptr - Data);
    }

    // First index whose element is not less than key (lookups).
    template <typename Key, typename Less>
    int LowerBound(const Key& key, Less less) const
    {
        int low = 0, high = CurrentSize;
        while (low < high)
        {
            const int mid = low + (high - low) / 2;
            if (less(Data[mid], key))
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    // First index whose element is greater than key (inserts go after equals).
    template <typename Key, typename Less>
    int UpperBound(const Key& key, Less less) const
    {
        int low = 0, high = CurrentSize;
        while (low < high)
        {
            const int mid = low + (high - low) / 2;
            if (less(key, Data[mid]))
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }

    // Capacity change. Never drops live elements: a capacity below CurrentSize
    // is reported and refused.
    void SetMaxSize(int newMaxSize)
    {
        if constexpr (ClassElements)
            SetMaxSizeClass(newMaxSize);
        else
            SetMaxSizePlain(newMaxSize);
    }

    // CurrentSize = 0, storage kept (class elements reset to the default).
    void Clear()
    {
        if constexpr (ClassElements)
            for (int i = 0; i < CurrentSize; ++i)
                Data[i] = T();
        CurrentSize = 0;
    }

    // Destroys the elements (class elements: every slot, last to first) and
    // frees the storage.
    void Reset()
    {
        if constexpr (ClassElements)
            for (int i = MaxSize - 1; i >= 0; --i)
                Data[i].~T();
        MemoryFree(Data);
        Data = nullptr;
        CurrentSize = MaxSize = 0;
    }

    // Relocates count class elements bytewise from src to dest: destination
    // slots the source does not cover are destroyed first, source slots left
    // behind are default-constructed. Plain elements are simply moved.
    void Relocate(int dest, int src, int count)
    {
        if (!BR_CHECK(dest != src))
            return;
        if (!BR_CHECK(count >= 0 && dest >= 0 && src >= 0 && dest + count <= MaxSize && src + count <= MaxSize))
            return;
        if (count == 0)
            return;
        if constexpr (ClassElements)
        {
            const int destFreeBegin = dest < src ? dest : (src + count > dest ? src + count : dest);
            const int destFreeEnd = dest < src ? (dest + count < src ? dest + count : src) : dest + count;
            for (int i = destFreeBegin; i < destFreeEnd; ++i)
                Data[i].~T();
            std::memmove(static_cast<void*>(Data + dest), static_cast<const void*>(Data + src), sizeof(T) * count);
            const int srcLeftBegin = dest < src ? (dest + count > src ? dest + count : src) : src;
            const int srcLeftEnd = dest < src ? src + count : (src + count < dest ? src + count : dest);
            for (int i = srcLeftBegin; i < srcLeftEnd; ++i)
                new (static_cast<void*>(Data + i)) T();
        }
        else
            std::memmove(static_cast<void*>(Data + dest), static_cast<const void*>(Data + src), sizeof(T) * count);
    }

    // Public so that the reflection system can read and write them directly.
    int CurrentSize = 0;
    int MaxSize = 0;
    T* Data = nullptr;

private:
    static T& Dummy()
    {
        if constexpr (ClassElements)
        {
            static thread_local T dummy;
            dummy = T();
            return dummy;
        }
        alignas(T) static thread_local unsigned char storage[sizeof(T)];
        std::memset(storage, 0, sizeof(T));
        return *reinterpret_cast<T*>(storage);
    }

    int LiveIndexOf(const T* ptr) const
    {
        // Compare as integers: pointers into other objects are not ordered.
        const auto p = reinterpret_cast<uintptr_t>(ptr);
        const auto begin = reinterpret_cast<uintptr_t>(Data);
        const auto end = reinterpret_cast<uintptr_t>(Data + CurrentSize);
        if (!Data || p < begin || p >= end)
            return -1;
        return static_cast<int>((p - begin) / sizeof(T));
    }
    bool InStorage(const T* ptr) const
    {
        const auto p = reinterpret_cast<uintptr_t>(ptr);
        const auto begin = reinterpret_cast<uintptr_t>(Data);
        const auto end = reinterpret_cast<uintptr_t>(Data + MaxSize);
        return Data && p >= begin && p < end;
    }

    // Writes into slot i: class slots hold an element already, plain ones don't.
    void StoreAt(int i, const T& element)
    {
        if constexpr (ClassElements)
            Data[i] = element;
        else
            new (static_cast<void*>(Data + i)) T(element);
    }

    void Grow() { SetMaxSize(MaxSize == 0 ? 2 : MaxSize * 2); }

    // Moves [position, CurrentSize) up by count; the capacity must hold it.
    void ShiftUp(int position, int count) { Relocate(position + count, position, CurrentSize - position); }

    void SetMaxSizePlain(int newMaxSize)
    {
        BR_ASSERT(CurrentSize >= 0);
        if (!BR_CHECK(newMaxSize >= CurrentSize))
            return;
        if (newMaxSize <= 0 || newMaxSize == MaxSize)
            return;
        T* block = static_cast<T*>(CountedMalloc(sizeof(T) * static_cast<size_t>(newMaxSize)));
        if (CurrentSize > 0)
            std::memcpy(static_cast<void*>(block), static_cast<const void*>(Data), sizeof(T) * CurrentSize);
        MemoryFree(Data);
        Data = block;
        MaxSize = newMaxSize;
    }

    void SetMaxSizeClass(int newMaxSize)
    {
        if (newMaxSize == MaxSize)
            return;
        BR_ASSERT(CurrentSize >= 0);
        if (!BR_CHECK(newMaxSize>=CurrentSize))
            return;
        BR_ASSERT(newMaxSize - CurrentSize > 0);
        for (int i = MaxSize - 1; i >= newMaxSize; --i)
            Data[i].~T();
        if (newMaxSize == 0)
        {
            MemoryFree(Data);
            Data = nullptr;
            MaxSize = 0;
            return;
        }
        Data = static_cast<T*>(CountedRealloc(Data, sizeof(T) * static_cast<size_t>(newMaxSize)));
        for (int i = MaxSize; i < newMaxSize; ++i)
            new (static_cast<void*>(Data + i)) T();
        MaxSize = newMaxSize;
    }
};

// Stack on a DynArray: Push, Pop, Top (a copy of the last element).
template <typename T>
class DynStack : public DynArray<T>
{
public:
    void Push(const T& element) { this->Add(element); }
    void Pop()
    {
        if (!BR_CHECK(!IsEmpty()))
            return;
        this->Remove(this->CurrentSize - 1);
    }
    T Top() const
    {
        if (!BR_CHECK(!IsEmpty()))
            return T();
        return this->Data[this->CurrentSize - 1];
    }
    bool IsEmpty() const { return this->CurrentSize == 0; }
};
