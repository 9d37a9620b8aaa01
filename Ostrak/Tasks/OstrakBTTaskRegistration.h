// How a game task class describes itself: its builder, the holder of its
// property manager and the at-exit destroyer of that manager. Every task
// class is built once, before main, by the one ordered registration table of
// OstrakBTTasks.cpp; a class is never registered from anywhere else.
//
// In the class body (in its family header):
//   OSTRAK_DECLARE_TASK(BTTaskOstrakFoo)
// In the family's source, next to its property table:
//   OSTRAK_IMPLEMENT_TASK(BTTaskOstrakFoo, BehaviourNode, "Description", 0)
//   void BTTaskOstrakFoo::RegisterProperties(RTTIPropertyManager* m) { ... }
// A class version other than 0 makes the class write the version marker; a
// property added in a later version is followed by SetLastPropertyVersion.
#pragma once

#include <cstdint>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIRegistration.h"

#define OSTRAK_DECLARE_TASK(Cls)                                                  \
public:                                                                           \
    static RTTIPropertyManager* BuildPropertyManager(const char* name = nullptr); \
    /* Deletes the manager; the registration runs it at exit, once. */           \
    static void DestroyPropertyManager();                                         \
    RTTIPropertyManager* GetPropertyManager() const override;                     \
    static void RegisterProperties(RTTIPropertyManager* manager);                 \
                                                                                  \
private:                                                                          \
    static RTTIPropertyManager* PropertyManager;

namespace OstrakBTTaskRegistration
{
// Steps 3 to 8 of building a task class's manager (the base is built by the
// caller): a new manager kept in `holder` before anything else, so a request
// for the class meanwhile returns it; the ClassFactory entry (unless
// `creator` is null, for an embedded record), the class version, the
// property table and the create and destroy functions.
RTTIPropertyManager* BuildManager(RTTIPropertyManager*& holder, const char* className, const char* baseName,
                                  const char* description, uint32_t classVersion,
                                  ClassFactory::CreatorFunction creator, void (*registerProperties)(RTTIPropertyManager*),
                                  RTTIPropertyManager::CreateFunctionType create,
                                  RTTIPropertyManager::DestroyFunctionType destroy);

// A table of enumeration value names, as the typed adders take it.
inline void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Flags of the task properties: bindable to a speaker value; an enumeration
// shown by its names; a bit mask. The whole word is part of the data format.
constexpr uint32_t BINDABLE = 0x80000;
constexpr uint32_t ENUM_NAMES = 0x80;
constexpr uint32_t BINDABLE_ENUM = 0x80080;
constexpr uint32_t BINDABLE_MASK = 0xA0000;
// Bindable, with an editor preview of its entries as extra data.
constexpr uint32_t BINDABLE_PREVIEW = 0x4080000;

// The array of names kind of many task properties.
typedef RTTIPropertyDynarray<RTTIPropertyNameString> NameList;

// The comparisons of the relation decorators: "Less" (0) to "Greater Equal" (4).
extern const char* const RelationNames[];
}  // namespace OstrakBTTaskRegistration

#define OSTRAK_IMPLEMENT_TASK_BUILDER(Cls, Super, Description, Version, creator)                                 \
    RTTIPropertyManager* Cls::PropertyManager = nullptr;                                                         \
    RTTIPropertyManager* Cls::BuildPropertyManager(const char* name)                                             \
    {                                                                                                            \
        if (PropertyManager)                                                                                     \
            return PropertyManager;                                                                              \
        Super::BuildPropertyManager();                                                                           \
        return OstrakBTTaskRegistration::BuildManager(PropertyManager, name ? name : #Cls, #Super, Description, \
                                                      Version, creator, &Cls::RegisterProperties,               \
                                                      &RTTIRegistration::Create<Cls>,                            \
                                                      &RTTIRegistration::Destroy<Cls>);                          \
    }                                                                                                            \
    void Cls::DestroyPropertyManager()                                                                           \
    {                                                                                                            \
        delete PropertyManager;                                                                                  \
        PropertyManager = nullptr;                                                                               \
    }

// A task class, creatable by name through the ClassFactory.
#define OSTRAK_IMPLEMENT_TASK(Cls, Super, Description, Version)                                  \
    RTTIPropertyManager* Cls::GetPropertyManager() const { return BuildPropertyManager(); }      \
    OSTRAK_IMPLEMENT_TASK_BUILDER(Cls, Super, Description, Version,                              \
                                  &RTTIRegistration::CreateForFactory<Cls>)

// An embedded record of a task's array: a manager (kept by the same ordered
// table, freed at exit) but no factory entry; its base is RTTIPropertiesBase.
#define OSTRAK_DECLARE_RECORD(Cls)                                                \
    static RTTIPropertyManager* BuildPropertyManager(const char* name = nullptr); \
    static RTTIPropertyManager* GetPropertyManager() { return BuildPropertyManager(); } \
    static void DestroyPropertyManager();                                          \
    static void RegisterProperties(RTTIPropertyManager* manager);                 \
    static RTTIPropertyManager* PropertyManager;

#define OSTRAK_IMPLEMENT_RECORD(Cls)                                                                        \
    RTTIPropertyManager* Cls::PropertyManager = nullptr;                                                   \
    RTTIPropertyManager* Cls::BuildPropertyManager(const char* name)                                       \
    {                                                                                                      \
        if (PropertyManager)                                                                               \
            return PropertyManager;                                                                        \
        return OstrakBTTaskRegistration::BuildManager(PropertyManager, name ? name : #Cls, "RTTIPropertiesBase", \
                                                      nullptr, 0, nullptr, &Cls::RegisterProperties,       \
                                                      &RTTIRegistration::Create<Cls>,                      \
                                                      &RTTIRegistration::Destroy<Cls>);                    \
    }                                                                                                      \
    void Cls::DestroyPropertyManager()                                                                     \
    {                                                                                                      \
        delete PropertyManager;                                                                            \
        PropertyManager = nullptr;                                                                         \
    }
