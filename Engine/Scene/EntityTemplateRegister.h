// TemplateRegister: the numbered entity types. Each id names its parent type
// and the template class to create for it; kind tests walk the parents.
// Filled before main by the template classes' static initialisers, only read
// afterwards.
#pragma once

#include <cstdint>

// Engine entity types (also script constants).
enum : uint32_t
{
    ENTITY_NULL = 0,
    ENTITY_MESH = 1,
    ENTITY_FLAG = 2,
    ENTITY_GRAPH = 3,
    ENTITY_TRIGGER = 4,
    ENTITY_COMPOUND = 5,
    ENTITY_PARTICLE = 6,
    ENTITY_SFX = 7,
    ENTITY_LIGHT = 8,
    ENTITY_SCENEPARAMBOX = 9,
    ENTITY_UIRECIPE = 10,
    ENTITY_INGAMEUI = 11,
    ENTITY_COLOR_ENVELOPE = 12,
    ENTITY_VECTOR_ENVELOPE = 13,
    ENTITY_BEHAVIOUR_TREE = 14,
    ENTITY_ANIMATIONGRAPH = 15,
    ENTITY_PHYSICALEFFECT = 16,
    ENTITY_AMBIENTSOUND = 17,
    ENTITY_SFXBEAM = 18,
    // The game's own types start here.
    ENTITY_PROJECT_SPECIFIC = 256,
    // The number of ids, and the parent of a type that has none.
    ENTITY_UNKNOWN = 4096,
};

class TemplateRegister
{
public:
    struct Entry
    {
        uint32_t parentType;  // ENTITY_UNKNOWN: none
        char* className;      // owned; null while the type is unregistered
    };

    // The one table, created on first use (safe from static initialisers).
    static TemplateRegister& GetInstance();

    // Each type once; the class name is copied.
    void Register(uint32_t entityType, uint32_t parentType, const char* className);
    // Whether the type is the base type or descends from it; unregistered and
    // out-of-range ids are a kind of nothing.
    bool IsA(uint32_t entityType, uint32_t baseType) const;
    // The template class of the type, or null.
    const char* GetClassName(uint32_t entityType) const;
    uint32_t GetParentType(uint32_t entityType) const;

    ~TemplateRegister();

private:
    TemplateRegister();
    TemplateRegister(const TemplateRegister&) = delete;
    TemplateRegister& operator=(const TemplateRegister&) = delete;

    Entry Entries[ENTITY_UNKNOWN];
};
