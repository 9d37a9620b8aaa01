// The live definitions of one class (particle systems, special effects), in
// the order they were made, under one lock: device resets and settings
// changes walk them to rebuild what each one holds. A class opts in with
// `Previous`/`Next` members and befriends the list.
#pragma once

#include <cstdint>

#include "Core/CriticalSection.h"

template <class T>
struct LiveDefinitionList
{
    CriticalSection Lock;
    T* Head = nullptr;
    T* Tail = nullptr;
    uint32_t Count = 0;

    // Any thread; appends `item`, which is in no list.
    void Append(T* item)
    {
        Lock.Enter();
        item->Previous = Tail;
        if (Tail)
            Tail->Next = item;
        else
            Head = item;
        Tail = item;
        ++Count;
        Lock.Leave();
    }

    // Any thread; takes out `item`, appended before.
    void Remove(T* item)
    {
        Lock.Enter();
        if (item->Previous)
            item->Previous->Next = item->Next;
        else
            Head = item->Next;
        if (item->Next)
            item->Next->Previous = item->Previous;
        else
            Tail = item->Previous;
        item->Previous = item->Next = nullptr;
        --Count;
        Lock.Leave();
    }

    uint32_t GetCount()
    {
        Lock.Enter();
        const uint32_t count = Count;
        Lock.Leave();
        return count;
    }
};
