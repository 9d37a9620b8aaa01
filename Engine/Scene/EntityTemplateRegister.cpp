/*
 * Keeps a fixed table indexed by entity type id, where a row holds a parent id and its own copy of
 * a class name. Registration fills a row once, and the kind test climbs the parent ids. Nothing
 * here locks, so registration must finish before other threads read.
 */
#include "Engine/Scene/EntityTemplateRegister.h"

#include <cstring>

#include "Core/Memory.h"

TemplateRegister& TemplateRegister::GetInstance()
{
    static TemplateRegister instance;
    return instance;
}

TemplateRegister::TemplateRegister()
{
    for (Entry& entry : Entries)
    {
        entry.parentType = ENTITY_UNKNOWN;
        entry.className = nullptr;
    }
}

TemplateRegister::~TemplateRegister()
{
    for (Entry& entry : Entries)
    {
        delete[] entry.className;
        entry.className = nullptr;
    }
}

void TemplateRegister::Register(uint32_t entityType, uint32_t parentType, const char* className)
{
    if (!BR_CHECK(entityType<ENTITY_UNKNOWN && className))
        return;
    Entry& entry = Entries[entityType];
    // A null name marks a free row; a second registration is refused and the first stays.
    if (!BR_CHECK(entry.className==NULL))
        return;
    const size_t length = std::strlen(className);
    entry.className = new char[length + 1];
    std::memcpy(entry.className, className, length + 1);
    // The parent need not be registered yet, since static initialisers of different files have no
    // fixed order.
    entry.parentType = parentType;
}

bool TemplateRegister::IsA(uint32_t entityType, uint32_t baseType) const
{
    // Registration cannot close a loop of parents, but a walk longer than the
    // table would be one, so it ends there.
    for (uint32_t steps = 0; steps <= ENTITY_UNKNOWN; ++steps)
    {
        if (entityType == baseType)
            return true;
        if (entityType >= ENTITY_UNKNOWN)
            return false;
        // With type 12 registered under 0, IsA(12, 0) misses at 12, steps to 0 and returns true.
        entityType = Entries[entityType].parentType;
    }
    return false;
}

const char* TemplateRegister::GetClassName(uint32_t entityType) const
{
    return entityType < ENTITY_UNKNOWN ? Entries[entityType].className : nullptr;
}

uint32_t TemplateRegister::GetParentType(uint32_t entityType) const
{
    return entityType < ENTITY_UNKNOWN ? Entries[entityType].parentType : ENTITY_UNKNOWN;
}
