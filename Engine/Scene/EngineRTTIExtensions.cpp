/*
 * Turns entity references into GUIDs when reflected data is written and back into entities when it
 * is read. Both property kinds pass a non-zero GUID through Read to the matching function of
 * EngineRTTIExtensions. While a phase is open, that function only queues a record;
 * EndGUIDDeserialization later maps the GUIDs through the replacement table, looks the entities up
 * and stores them through the property. The queues, the table and the open flag are kept per
 * thread, so a phase opened on one thread does not affect reads on another.
 */
#include "Engine/Scene/EngineRTTIExtensions.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/GUIDReplacementTable.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
// The phase of the reading thread.
struct PhaseState
{
    bool GUIDDeserializationActive = false;
    GUIDReplacementTable* GUIDReplacement = nullptr;
    DynArray<PendingEntityReference> GUIDToEntityArray;
    DynArray<PendingEntityReference> GUIDToEntitySafeArray;
    // The table of the last phase, emptied, for the next one: a phase (one
    // object read) allocates nothing of its own. A phase opened while another
    // resolves its references makes its own.
    GUIDReplacementTable* SpareTable = nullptr;

    PhaseState() = default;
    PhaseState(const PhaseState&) = delete;
    PhaseState& operator=(const PhaseState&) = delete;
    ~PhaseState() { delete SpareTable; }
};

PhaseState& State()
{
    // Built on a thread's first use and destroyed when that thread ends, which is when the spare
    // table is freed.
    thread_local PhaseState state;
    return state;
}

// Whether an entity of `type` satisfies a reference restricted to `required`.
// The entity's type is the required one or registered below it (a game flag
// is a flag).
bool IsOfType(uint32_t type, uint32_t required)
{
    return required == 0 || type == required || TemplateRegister::GetInstance().IsA(type, required);
}

void Resolve(DynArray<PendingEntityReference>& records, const GUIDReplacementTable* table)
{
    for (const PendingEntityReference& record : records)
    {
        // Only the lookup uses the replaced GUID. The error messages below print the GUID as read,
        // which is the one to search for in the data.
        const SimpleGUID guid = table ? table->Replace(record.GUID) : record.GUID;
        Entity* entity = gEntityManager.FindEntityByGUID(guid);
        if (!entity)
        {
            GameConsole::PrintError(2, "Unable to deserialize entity pointer. Guid=%s", record.GUID.ToStringUnsafe());
        }
        else if (!IsOfType(entity->GetTypeId(), record.RequiredType))
        {
            GameConsole::PrintError(2, "Unable to deserialize entity pointer due to type mismatch. Guid=%s, type=%d, expected=%d",
                                    record.GUID.ToStringUnsafe(), static_cast<int>(entity->GetTypeId()),
                                    static_cast<int>(record.RequiredType));
            // A type mismatch continues like a failed lookup, so the store below clears the member
            // in both cases.
            entity = nullptr;
        }
        // An unresolved reference is null rather than whatever the member held.
        if (record.Property->GetType() == PROPERTY_FIRSTCUSTOMTYPE)
            static_cast<const RTTIPropertyEntityPointer*>(record.Property)->SetEntity(record.Object, entity);
        else
            static_cast<const RTTIPropertyEntitySafePointer*>(record.Property)->SetEntity(record.Object, entity);
    }
}

// Initialising this constant installs the handlers, so no explicit start-up call is needed.
const bool gInstalled = (EngineRTTIExtensions::Install(), true);
}  // namespace

void EngineRTTIExtensions::Install()
{
    RTTI::SetGUIDDeserializationHandlers(&EngineRTTIExtensions::BeginGUIDDeserialization,
                                         &EngineRTTIExtensions::EndGUIDDeserialization);
}

bool EngineRTTIExtensions::BeginGUIDDeserialization()
{
    PhaseState& s = State();
    // A nested read gets false and must not close the phase. Its references join the lists of the
    // outer read and are resolved when the outer one, which got true, ends.
    if (s.GUIDDeserializationActive)
        return false;
    BR_ASSERT(s.GUIDToEntityArray.Size()==0);
    BR_ASSERT(s.GUIDToEntitySafeArray.Size()==0);
    BR_ASSERT(!s.GUIDReplacement);
    delete s.GUIDReplacement;
    s.GUIDReplacement = s.SpareTable ? s.SpareTable : new GUIDReplacementTable();
    // The state gives up the spare, so the table has one owner at a time and cannot be handed to a
    // second phase while this one uses it.
    s.SpareTable = nullptr;
    GUIDReplacementTable::SetActive(s.GUIDReplacement);
    s.GUIDDeserializationActive = true;
    return true;
}

void EngineRTTIExtensions::EndGUIDDeserialization()
{
    PhaseState& s = State();
    BR_ASSERT(s.GUIDDeserializationActive);
    // The phase counts as closed before anything is resolved. A setter that reads data can then
    // open a phase of its own, and Begin finds no table and no pending references left from this
    // one.
    s.GUIDDeserializationActive = false;

    // Setters may read data of their own: resolve lists taken out of the state.
    DynArray<PendingEntityReference> pointers(std::move(s.GUIDToEntityArray));
    DynArray<PendingEntityReference> safePointers(std::move(s.GUIDToEntitySafeArray));
    GUIDReplacementTable* table = s.GUIDReplacement;
    s.GUIDReplacement = nullptr;
    GUIDReplacementTable::SetActive(nullptr);

    // Plain pointers are all stored before the weak ones; the order of reading holds within each
    // list.
    Resolve(pointers, table);
    Resolve(safePointers, table);
    // A phase opened by a setter during Resolve finds no spare, makes a table and leaves it as the
    // spare when it ends. This outer phase then finds the place taken and deletes its own table,
    // so at most one is kept.
    if (!table || s.SpareTable)
    {
        delete table;
        return;
    }
    // Pairs left in the table would redirect GUIDs of the next phase.
    table->Entries.Clear();
    s.SpareTable = table;
}

void EngineRTTIExtensions::AddGUIDReplacement(const SimpleGUID& original, const SimpleGUID& replacement,
                                              bool overwrite)
{
    PhaseState& s = State();
    // The table exists only between Begin and End. End takes it out of the state before resolving,
    // so a setter cannot add pairs to the phase being closed.
    if (!BR_CHECK(s.GUIDReplacement))
        return;
    s.GUIDReplacement->AddEntry(original, replacement, overwrite);
}

bool EngineRTTIExtensions::IsGUIDDeserializationActive()
{
    return State().GUIDDeserializationActive;
}

int EngineRTTIExtensions::GetPendingCount()
{
    return State().GUIDToEntityArray.Size() + State().GUIDToEntitySafeArray.Size();
}

void EngineRTTIExtensions::ReadEntityPointer(const SimpleGUID& guid, const RTTIProperty* property, void* object,
                                             uint32_t requiredType)
{
    PhaseState& s = State();
    if (s.GUIDDeserializationActive)
    {
        // The record keeps bare pointers to the object and the property, so both must stay alive
        // and in place until the phase ends.
        s.GUIDToEntityArray.Add(PendingEntityReference{guid, requiredType, property, object});
        return;
    }
    Entity* entity = gEntityManager.FindEntityByGUID(guid);
    static_cast<const RTTIPropertyEntityPointer*>(property)->SetEntity(object, entity);
    if (!entity)
        GameConsole::PrintError(2, "Unable to deserialize entity pointer. Guid=%s", guid.ToStringUnsafe());
}

void EngineRTTIExtensions::ReadEntitySafePointer(const SimpleGUID& guid, const RTTIProperty* property, void* object,
                                                 uint32_t requiredType)
{
    PhaseState& s = State();
    if (s.GUIDDeserializationActive)
    {
        s.GUIDToEntitySafeArray.Add(PendingEntityReference{guid, requiredType, property, object});
        return;
    }
    // Outside a phase is a broken invariant. A record kept for a later phase
    // could outlive the object that holds the member, so the reference is
    // resolved at once instead, as an entity pointer is.
    BR_ASSERT(s.GUIDDeserializationActive);
    // A list of one goes through Resolve to get the same type check and clearing of the member as
    // at the end of a phase. Without a table the GUID is used as read.
    DynArray<PendingEntityReference> record;
    record.Add(PendingEntityReference{guid, requiredType, property, object});
    Resolve(record, nullptr);
}

// ---------------------------------------------------------------------------
// The two kinds

template <class T>
RTTIPropertyEntityReferenceBase<T>::RTTIPropertyEntityReferenceBase(const char* name, uint32_t flags,
                                                                    void* extraData, const char* description)
    : RTTIValueProperty<T>(name, flags, extraData, description)
{
    (void)gInstalled;
}

template <class T>
void RTTIPropertyEntityReferenceBase<T>::FromString(void* object, const char* text) const
{
    SimpleGUID guid;
    guid.FromString(text ? text : "");
    // A zero GUID stands for no reference and is stored at once, even inside a phase.
    if (guid.IsZero())
        SetEntity(object, nullptr);
    else
        Read(guid, object);
}

template <class T>
void RTTIPropertyEntityReferenceBase<T>::ToString(const void* object, char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    const Entity* entity = GetEntity(object);
    (entity ? entity->GetGUID() : SimpleGUID::ZERO).ToString(buffer, size);
}

template <class T>
bool RTTIPropertyEntityReferenceBase<T>::Equals(const void* a, const void* b) const
{
    return GetEntity(a) == GetEntity(b);
}

template <class T>
uint32_t RTTIPropertyEntityReferenceBase<T>::WriteBinary(char* buffer, const void* object, uint32_t) const
{
    // A null reference is written as the zero GUID and still takes 16 bytes, which ReadBinary
    // turns back into null.
    const Entity* entity = GetEntity(object);
    const SimpleGUID& guid = entity ? entity->GetGUID() : SimpleGUID::ZERO;
    return RTTIBinary::WriteRaw(buffer, guid.Bytes, 16);
}

template <class T>
uint32_t RTTIPropertyEntityReferenceBase<T>::ReadBinary(const char* buffer, const char* end, void* object,
                                                        uint32_t) const
{
    if (!RTTIBinary::HasBytes(buffer, end, 16))
        return this->ReportTruncated();
    SimpleGUID guid;
    std::memcpy(guid.Bytes, buffer, 16);
    if (guid.IsZero())
        SetEntity(object, nullptr);
    else
        Read(guid, object);
    // The 16 bytes count as consumed even if the reference is only queued or its entity is not
    // found, so reading goes on with the next value.
    return 16;
}

// The template's member functions are defined in this source file, so another pointer type would
// need its own instantiation here.
template class RTTIPropertyEntityReferenceBase<Entity*>;
template class RTTIPropertyEntityReferenceBase<SafePointer<Entity>>;

void RTTIPropertyEntityPointer::Read(const SimpleGUID& guid, void* object) const
{
    EngineRTTIExtensions::ReadEntityPointer(guid, this, object, GetRequiredType());
}

void RTTIPropertyEntitySafePointer::Read(const SimpleGUID& guid, void* object) const
{
    EngineRTTIExtensions::ReadEntitySafePointer(guid, this, object, GetRequiredType());
}
