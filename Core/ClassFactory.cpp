#include "Core/ClassFactory.h"

#include <cstring>

#include "Core/Memory.h"

namespace
{
// Byte-wise; a null name sorts as the empty text.
int CompareNames(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "");
}

// Eight bytes a step: loading hashes the class name of every element it
// creates, and names share long prefixes ("OstrakDiaryEntry...").
uint32_t HashName(const char* name)
{
    const char* p = name ? name : "";
    const size_t length = std::strlen(p);
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
    }
    if (i < length)
    {
        // The last eight bytes (overlapping the steps before), or the few
        // bytes of a short name one by one.
        uint64_t word = 0;
        if (length >= 8)
            std::memcpy(&word, p + length - 8, 8);
        else
            for (size_t k = 0; k < length; ++k)
                word = (word << 8) | static_cast<unsigned char>(p[k]);
        hash = (hash ^ word) * 0xC4CEB9FE1A85EC53ull;
        hash ^= hash >> 29;
    }
    hash *= 0xFF51AFD7ED558CCDull;
    return static_cast<uint32_t>(hash >> 32);
}

struct FactoryLists
{
    DynArray<ClassFactory::Entry> ClassesByName;
    DynArray<ClassFactory::Entry> ClassesInOrder;
    // Class ids by the hash of their name (open addressing, -1 free, at most
    // half full), the first registration of each name only: loading creates
    // objects by name once per element, and this finds them without a
    // search of the sorted list.
    DynArray<int32_t> IdsByHash;

    ~FactoryLists() { Free(); }

    void Free()
    {
        for (ClassFactory::Entry& entry : ClassesInOrder)
        {
            delete[] entry.ClassName;
            delete[] entry.BaseClassName;
        }
        ClassesByName.Reset();
        ClassesInOrder.Reset();
        IdsByHash.Reset();
    }

    // The id of the first registration of the name, or -1.
    int32_t FindId(const char* name) const
    {
        const uint32_t mask = static_cast<uint32_t>(IdsByHash.Size()) - 1;
        if (IdsByHash.IsEmpty())
            return -1;
        for (uint32_t slot = HashName(name) & mask;; slot = (slot + 1) & mask)
        {
            const int32_t id = IdsByHash.GetData()[slot];
            if (id < 0 || CompareNames(ClassesInOrder.GetData()[id].ClassName, name) == 0)
                return id;
        }
    }

    void AddId(int32_t id)
    {
        if (static_cast<int>(ClassesInOrder.Size()) * 2 > IdsByHash.Size())
        {
            IdsByHash.Resize(IdsByHash.IsEmpty() ? 256 : IdsByHash.Size() * 2);
            for (int32_t& slot : IdsByHash)
                slot = -1;
            for (int32_t i = 0; i < ClassesInOrder.Size(); ++i)
                if (i != id)
                    Place(i);
        }
        Place(id);
    }

private:
    void Place(int32_t id)
    {
        const uint32_t mask = static_cast<uint32_t>(IdsByHash.Size()) - 1;
        const char* name = ClassesInOrder.GetData()[id].ClassName;
        for (uint32_t slot = HashName(name) & mask;; slot = (slot + 1) & mask)
        {
            int32_t& held = IdsByHash.GetData()[slot];
            if (held < 0)
            {
                held = id;
                return;
            }
            if (CompareNames(ClassesInOrder.GetData()[held].ClassName, name) == 0)
                return;  // a later registration of the name: the first one is created
        }
    }
};

// Created on first use, so registrations from any static initialiser find it.
FactoryLists& Lists()
{
    static FactoryLists lists;
    return lists;
}

char* CopyName(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}


bool EntryLess(const ClassFactory::Entry& e, const char* name)
{
    return CompareNames(e.ClassName, name) < 0;
}
bool NameLess(const char* name, const ClassFactory::Entry& e)
{
    return CompareNames(name, e.ClassName) < 0;
}
}  // namespace

int32_t ClassFactory::RegisterClass(const char* className, const char* baseClassName, CreatorFunction creator)
{
    FactoryLists& lists = Lists();
    Entry entry;
    entry.ClassName = CopyName(className);
    entry.BaseClassName = CopyName(baseClassName);
    entry.Creator = creator;
    entry.Id = lists.ClassesInOrder.Size();

    DynArray<Entry>* entries = &lists.ClassesByName;
    const int ind = entries->UpperBound(static_cast<const char*>(entry.ClassName), NameLess);
    auto cmp = [&](const Entry& other) { return CompareNames(entry.ClassName, other.ClassName); };
    BR_ASSERT(ind==0 || cmp((*entries)[ind-1])!=0);
    entries->Insert(ind, entry);
    lists.ClassesInOrder.Add(entry);
    lists.AddId(entry.Id);
    return lists.ClassesInOrder.Size() - 1;
}

int32_t ClassFactory::FindClass(const char* className)
{
    const DynArray<Entry>& entries = Lists().ClassesByName;
    const int ind = entries.LowerBound(className, EntryLess);
    if (ind < entries.Size() && CompareNames(entries.GetData()[ind].ClassName, className) == 0)
        return ind;
    return -1;
}

int32_t ClassFactory::GetClassId(const char* className)
{
    return Lists().FindId(className);
}

RTTIPropertiesBase* ClassFactory::CreateObject(const char* className)
{
    // The first registration of the name: its id is the class id that
    // GetClassId would find.
    const FactoryLists& lists = Lists();
    const int32_t id = lists.FindId(className);
    if (id < 0)
        return nullptr;
    const Entry& entry = lists.ClassesInOrder.GetData()[id];
    return entry.Creator ? entry.Creator(entry.Id) : nullptr;
}

void ClassFactory::Shutdown()
{
    Lists().Free();
}

const DynArray<ClassFactory::Entry>& ClassFactory::GetClassesByName()
{
    return Lists().ClassesByName;
}

const DynArray<ClassFactory::Entry>& ClassFactory::GetClassesInOrder()
{
    return Lists().ClassesInOrder;
}
