// Entity references in reflected data. A plain entity pointer (kind 51) or a
// weak reference to an entity (kind 52) is stored as the entity's GUID. GUIDs
// read while a GUID deserialisation phase is open are resolved when it
// closes, after every entity of the load exists, through the phase's
// replacement table (so copies can refer to each other).
//
// The phase state belongs to the thread that reads: the game thread; readers
// on the resource loader thread pass SERIALIZATIONFLAG_LOADINGTHREAD and open
// no phase.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/RTTIProperty.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"

class Entity;
struct GUIDReplacementTable;

// One reference waiting for the end of the phase.
struct PendingEntityReference
{
    SimpleGUID GUID;             // as read
    uint32_t RequiredType;       // 0: any type
    const RTTIProperty* Property;  // stores the result through its setter
    void* Object;                // owner of the member
};

class EngineRTTIExtensions
{
public:
    // Opens a phase unless one is open; true only to the caller that opened it.
    static bool BeginGUIDDeserialization();
    // Closes the phase and resolves every pending reference in the order read.
    static void EndGUIDDeserialization();
    // Adds a pair to the open phase's replacement table (overwrite as in
    // GUIDReplacementTable::AddEntry).
    static void AddGUIDReplacement(const SimpleGUID& original, const SimpleGUID& replacement, bool overwrite);
    static bool IsGUIDDeserializationActive();
    // Pending references (for checks).
    static int GetPendingCount();

    // Routes the reflection readers' phase to these operations (done once at
    // start-up; idempotent).
    static void Install();

    // Called by the two kinds for a non-zero GUID read.
    static void ReadEntityPointer(const SimpleGUID& guid, const RTTIProperty* property, void* object,
                                  uint32_t requiredType);
    static void ReadEntitySafePointer(const SimpleGUID& guid, const RTTIProperty* property, void* object,
                                      uint32_t requiredType);
};

// Common part of kinds 51 and 52: GUID text, 16 bytes, the required entity
// type in the extra data (0 = any).
template <class T>
class RTTIPropertyEntityReferenceBase : public RTTIValueProperty<T>
{
public:
    static constexpr bool SupportsBlockCopy = false;
    RTTIPropertyEntityReferenceBase(const char* name, uint32_t flags, void* extraData, const char* description);

    uint32_t GetRequiredType() const
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this->ExtraData));
    }
    // The referenced entity, or null.
    virtual Entity* GetEntity(const void* object) const = 0;
    // Stores the entity through the member setter.
    virtual void SetEntity(void* object, Entity* entity) const = 0;

    void FromString(void* object, const char* text) const override;
    void ToString(const void* object, char* buffer, size_t size) const override;
    bool Equals(const void* a, const void* b) const override;
    uint32_t WriteBinary(char* buffer, const void* object, uint32_t flags) const override;
    uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t flags) const override;

protected:
    virtual void Read(const SimpleGUID& guid, void* object) const = 0;
};

// Kind 51 (PROPERTY_FIRSTCUSTOMTYPE): an entity pointer. Outside a phase the
// entity is looked up at once.
class RTTIPropertyEntityPointer : public RTTIPropertyEntityReferenceBase<Entity*>
{
public:
    using RTTIPropertyEntityReferenceBase<Entity*>::RTTIPropertyEntityReferenceBase;
    uint32_t GetType() const override { return PROPERTY_FIRSTCUSTOMTYPE; }
    Entity* GetEntity(const void* object) const override { return *GetTypedAddress(object); }
    void SetEntity(void* object, Entity* entity) const override { SetMember(object, &entity); }

protected:
    void Read(const SimpleGUID& guid, void* object) const override;
};

// Kind 52: a weak reference to an entity; read only inside a phase.
class RTTIPropertyEntitySafePointer : public RTTIPropertyEntityReferenceBase<SafePointer<Entity>>
{
public:
    using RTTIPropertyEntityReferenceBase<SafePointer<Entity>>::RTTIPropertyEntityReferenceBase;
    uint32_t GetType() const override { return PROPERTY_FIRSTCUSTOMTYPE + 1; }
    Entity* GetEntity(const void* object) const override { return GetTypedAddress(object)->Get(); }
    void SetEntity(void* object, Entity* entity) const override
    {
        const SafePointer<Entity> reference(entity);
        SetMember(object, &reference);
    }

protected:
    void Read(const SimpleGUID& guid, void* object) const override;
};
