#include "Core/ClassFactory.h"

#include <cstring>

#include "Core/Memory.h"

namespace
{
struct FactoryLists
{
    DynArray<ClassFactory::Entry> ClassesByName;
    DynArray<ClassFactory::Entry> ClassesInOrder;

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

// Byte-wise; a null name sorts as the empty text.
int CompareNames(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "");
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
    const DynArray<Entry>& entries = Lists().ClassesInOrder;
    for (int i = 0; i < entries.Size(); ++i)
        if (CompareNames(entries.GetData()[i].ClassName, className) == 0)
            return i;
    return -1;
}

RTTIPropertiesBase* ClassFactory::CreateObject(const char* className)
{
    // The lower bound is the first registration of the name: its id is the
    // class id that GetClassId would find.
    const int32_t ind = FindClass(className);
    if (ind < 0)
        return nullptr;
    const Entry& entry = Lists().ClassesByName.GetData()[ind];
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
