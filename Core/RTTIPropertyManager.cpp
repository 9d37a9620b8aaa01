#include "Core/RTTIPropertyManager.h"

#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "Core/Crc.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIReadVersions.h"

namespace
{
const uint32_t VersionMarker = 0xDEADD00Du;
const size_t TextBufferSize = 65536;

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool PropertyNameLess(const RTTIProperty* p, const char* name)
{
    return RTTICompareNoCase(p->GetName(), name) < 0;
}
bool NamePropertyLess(const char* name, const RTTIProperty* p)
{
    return RTTICompareNoCase(name, p->GetName()) < 0;
}
bool ManagerNameLess(const RTTIPropertyManager* m, const char* name)
{
    return RTTICompareNoCase(m->ClassName, name) < 0;
}
bool NameManagerLess(const char* name, const RTTIPropertyManager* m)
{
    return RTTICompareNoCase(name, m->ClassName) < 0;
}

// Finds a manager by name in a list sorted ignoring case.
RTTIPropertyManager* FindSorted(const DynArray<RTTIPropertyManager*>& list, const char* name)
{
    if (!name)
        return nullptr;
    const int ind = list.LowerBound(name, ManagerNameLess);
    if (ind < list.Size() && RTTICompareNoCase(list.GetData()[ind]->ClassName, name) == 0)
        return list.GetData()[ind];
    return nullptr;
}

// The registry lives from its first use to exit; at exit it deletes the
// managers that the registration helpers gave it.
bool gRegistryDestroyed = false;

struct Registry
{
    DynArray<RTTIPropertyManager*> PropertyManagers;

    ~Registry()
    {
        gRegistryDestroyed = true;
        for (RTTIPropertyManager* manager : PropertyManagers)
            if (manager->OwnedByRegistry)
                delete manager;
        PropertyManagers.Reset();
    }
};

Registry& GetRegistryObject()
{
    static Registry registry;
    return registry;
}

RTTI::BeginPhaseFunction gBeginPhase = nullptr;
RTTI::EndPhaseFunction gEndPhase = nullptr;
// Reads of this thread under way that asked for a GUID deserialisation phase.
thread_local int tReadsAskedForPhase = 0;
// Class levels this thread read with a version older than the class's.
thread_local uint32_t tOlderLevelsRead = 0;

char* TextBuffer()
{
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer)
        buffer.reset(new char[TextBufferSize]);
    return buffer.get();
}

// The sizes of the plain kinds as copies of a known size, not library calls.
inline void CopyPlainValue(char* to, const char* from, uint32_t size)
{
    switch (size)
    {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    case 12: std::memcpy(to, from, 12); break;
    case 16: std::memcpy(to, from, 16); break;
    default: std::memcpy(to, from, size); break;
    }
}

bool SkipProperty(const RTTIProperty* property, uint32_t flags)
{
    const uint32_t propertyFlags = property->GetFlags();
    if (propertyFlags & PROP_DONOTSERIALIZEBINARY)
        return true;
    return (propertyFlags & PROP_TRANSIENT) && (flags & SERIALIZATIONFLAG_SKIPTRANSIENT);
}
}  // namespace

namespace
{
// Changes whenever any description changes (a property added or marked with
// a version, a parent set, a manager gone): whole-object plans made before
// are made again.
std::atomic<uint32_t> gDescriptionGeneration{1};

void DescriptionChanged()
{
    gDescriptionGeneration.fetch_add(1, std::memory_order_relaxed);
}

// Copies a plain block of a size known only at run time; the blocks of a
// plan are short (a GUID and two numbers), copied in at most two moves.
inline void CopyPlainBlock(char* to, const char* from, uint32_t size)
{
    if (size >= 8 && size <= 16)
    {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + size - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + size - 8, &b, 8);
    }
    else if (size > 16 && size <= 32)
    {
        char a[16], b[16];
        std::memcpy(a, from, 16);
        std::memcpy(b, from + size - 16, 16);
        std::memcpy(to, a, 16);
        std::memcpy(to + size - 16, b, 16);
    }
    else
        CopyPlainValue(to, from, size);
}
}  // namespace

struct RTTIPropertyManager::ObjectPlan
{
    enum : uint8_t
    {
        Bytes,    // Size bytes to Offset (one or more properties, Parts)
        Bool,     // one byte to Offset
        Name,     // an interned name at Offset
        Call,     // the property's ReadBinary on the object at Displacement
        Version,  // the version header of class level Level
    };
    // One property of a Bytes step, for the report of a step that ends early.
    struct Part
    {
        const RTTIProperty* Property;
        uint32_t Offset;
        uint32_t Size;
    };
    struct Step
    {
        const RTTIProperty* Property;  // Bool, Name and Call; the first part of Bytes
        const RTTIPropertyManager* Level;  // Version
        uint32_t Offset;
        uint32_t Size;
        uint32_t Displacement;   // Call: the record's place in the object
        uint32_t SinceVersion;   // 0 on levels without a version
        uint32_t FirstPart;
        uint32_t PartCount;
        uint8_t Op;
        uint8_t Skip;
    };
    std::vector<Step> Steps;
    std::vector<Part> Parts;
    uint32_t Generation = 0;
    // False when a level's plan does not mirror its properties: the levels
    // then read themselves.
    bool Usable = true;
    // Whether some step is read only under some flags or stored versions.
    bool Checked = false;
    ObjectPlan* Replaced = nullptr;

    // Appends the steps of every level of `manager` for an object at `base`;
    // false when a level cannot be read in the loop (the caller keeps the
    // record's own call then).
    bool AddLevels(const RTTIPropertyManager* manager, uint32_t base, bool inRecord, int depth)
    {
        for (const RTTIPropertyManager* level : manager->AncestorsByName)
        {
            if (level->ReadPlan.Size() != level->Properties.Size())
                return false;
            if (inRecord && level->ClassVersion != 0)
                return false;
        }
        for (const RTTIPropertyManager* level : manager->AncestorsByName)
        {
            if (level->ClassVersion != 0)
            {
                Step header{};
                header.Level = level;
                header.Op = Version;
                Steps.push_back(header);
            }
            for (const ReadStep& own : level->ReadPlan)
            {
                // Groups and separators only structure the tools' views,
                // and some values never go in: nothing of them is in the
                // binary form.
                const RTTIProperty& property = *own.Property;
                if (typeid(property) == typeid(RTTIPropertyGroup) || typeid(property) == typeid(RTTIPropertySeparator) ||
                    (own.Skip & ReadSkipAlways))
                    continue;
                Step step{};
                step.Property = own.Property;
                step.Offset = base + own.Offset;
                step.Size = own.Size;
                step.Displacement = base;
                step.SinceVersion = level->ClassVersion != 0 ? own.SinceVersion : 0;
                step.Skip = own.Skip;
                switch (own.Read)
                {
                case RTTIInlineRead::Bytes:
                    step.Op = Bytes;
                    break;
                case RTTIInlineRead::Bool:
                    step.Op = Bool;
                    break;
                case RTTIInlineRead::Name:
                    step.Op = Name;
                    break;
                case RTTIInlineRead::None:
                    step.Op = Call;
                    break;
                }
                if (step.Op == Call && depth < 8)
                    if (const RTTIPropertyManager* record = own.Property->GetEmbeddedRecordManager())
                    {
                        // The record's steps, when every one of them can be
                        // taken here; they share the property's skip bits.
                        const size_t steps = Steps.size(), parts = Parts.size();
                        if (own.Skip == 0 && step.SinceVersion == 0 && AddLevels(record, step.Offset, true, depth + 1))
                            continue;
                        Steps.resize(steps);
                        Parts.resize(parts);
                    }
                Add(step);
            }
        }
        return true;
    }

    // Adds a step, joining a plain block to the one before it when both
    // are read under the same conditions and lie next to each other.
    void Add(Step step)
    {
        if (step.Op != Bytes)
        {
            Steps.push_back(step);
            return;
        }
        step.FirstPart = static_cast<uint32_t>(Parts.size());
        step.PartCount = 1;
        Parts.push_back(Part{step.Property, step.Offset, step.Size});
        if (!Steps.empty())
        {
            Step& last = Steps.back();
            if (last.Op == Bytes && last.Skip == step.Skip && last.SinceVersion == step.SinceVersion &&
                last.Offset + last.Size == step.Offset && last.FirstPart + last.PartCount == step.FirstPart)
            {
                last.Size += step.Size;
                ++last.PartCount;
                return;
            }
        }
        Steps.push_back(step);
    }
};

namespace
{
// Reads a level's version header at p (when it has one); the bytes it took
// or RTTI_READ_FAILED after the report.
uint32_t ReadVersionHeader(const RTTIPropertyManager& level, const char* p, const char* end, uint32_t& storedVersion)
{
    // Data written before the class got a version has no marker: version 1.
    uint32_t marker = 0;
    uint32_t used = 0;
    storedVersion = 1;
    if (RTTIBinary::ReadU32(p, end, marker) && marker == VersionMarker)
    {
        if (!RTTIBinary::ReadU32(p + 4, end, storedVersion))
        {
            GameConsole::PrintError(2, "Binary data ends inside the version header of class %s", level.ClassName);
            return RTTI_READ_FAILED;
        }
        used = 8;
    }
    if (storedVersion < level.ClassVersion)
        ++tOlderLevelsRead;
    // Data of a newer layout holds properties this build does not know
    // of, so the bytes after them would be misread: refuse it.
    if (storedVersion > level.ClassVersion)
    {
        GameConsole::PrintError(2, "Binary data of class %s has version %u, newer than the class's %u",
                                level.ClassName, storedVersion, level.ClassVersion);
        return RTTI_READ_FAILED;
    }
    return used;
}

// A plain block that does not fit: its properties are read one by one up to
// the one that ends early, which reports.
uint32_t ReadPartsUntilTruncated(const RTTIPropertyManager::ObjectPlan& plan,
                                 const RTTIPropertyManager::ObjectPlan::Step& step, char* base, const char* p,
                                 const char* end)
{
    for (uint32_t i = 0; i < step.PartCount; ++i)
    {
        const RTTIPropertyManager::ObjectPlan::Part& part = plan.Parts[step.FirstPart + i];
        if (!RTTIBinary::HasBytes(p, end, part.Size))
            return part.Property->ReportTruncated();
        CopyPlainValue(base + part.Offset, p, part.Size);
        p += part.Size;
    }
    return RTTI_READ_FAILED;
}

// A bool stored as one byte, read into `to`: the bytes taken, or
// RTTI_READ_FAILED after the property's report.
inline uint32_t ReadPlainBool(const RTTIProperty& property, const char* p, const char* end, char* to)
{
    if (p >= end)
        return property.ReportTruncated();
    *reinterpret_cast<bool*>(to) = *p != 0;
    return 1;
}

// A name read into the NameString at `to` (a lone zero byte: no name).
inline uint32_t ReadPlainName(const RTTIProperty& property, const char* p, const char* end, char* to)
{
    NameString& name = *reinterpret_cast<NameString*>(to);
    if (p < end && *p == 0)
    {
        if (!name.IsEmpty())
            name = NameString::Null;
        return 1;
    }
    const uint32_t used = RTTINameStringTraits::ReadBinary(p, end, name);
    return used == RTTI_READ_FAILED ? property.ReportTruncated() : used;
}
}  // namespace

uint32_t RTTIBinary::OlderLevelsRead()
{
    return tOlderLevelsRead;
}

int RTTICompareNoCase(const char* a, const char* b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; ++a, ++b)
    {
        const unsigned char ca = static_cast<unsigned char>(LowerAscii(*a));
        const unsigned char cb = static_cast<unsigned char>(LowerAscii(*b));
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

// ---------------------------------------------------------------------------
// RTTIPropertyManager

RTTIPropertyManager::~RTTIPropertyManager()
{
    if (!gRegistryDestroyed && ClassName)
        RTTI::UnregisterManager(this);
    for (RTTIProperty* property : Properties)
        delete property;
    for (ObjectPlan* plan = WholeObjectPlan.load(std::memory_order_acquire); plan;)
    {
        ObjectPlan* replaced = plan->Replaced;
        delete plan;
        plan = replaced;
    }
    DescriptionChanged();
}

const RTTIPropertyManager::ObjectPlan* RTTIPropertyManager::GetObjectPlan() const
{
    const uint32_t generation = gDescriptionGeneration.load(std::memory_order_relaxed);
    ObjectPlan* current = WholeObjectPlan.load(std::memory_order_acquire);
    if (current && current->Generation == generation)
        return current->Usable ? current : nullptr;
    return MakeObjectPlan(current, generation);
}

const RTTIPropertyManager::ObjectPlan* RTTIPropertyManager::MakeObjectPlan(ObjectPlan* current,
                                                                           uint32_t generation) const
{
    ObjectPlan* made = new ObjectPlan();
    made->Generation = generation;
    made->Usable = made->AddLevels(this, 0, false, 0);
    for (const ObjectPlan::Step& step : made->Steps)
        made->Checked = made->Checked || step.Skip != 0 || step.SinceVersion != 0 || step.Op == ObjectPlan::Version;
    made->Replaced = current;
    if (!WholeObjectPlan.compare_exchange_strong(current, made, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // Another thread made one first: read with its plan when it is as
        // new, else level by level this time.
        delete made;
        return current && current->Generation == generation && current->Usable ? current : nullptr;
    }
    return made->Usable ? made : nullptr;
}

namespace
{
// The steps of a plan; without Checked, a plan of steps read whatever the
// flags and the stored versions (most classes), without asking.
template <bool Checked>
uint32_t ReadPlanSteps(const RTTIPropertyManager::ObjectPlan& plan, const char* buffer, const char* end, void* object,
                       uint32_t flags)
{
    typedef RTTIPropertyManager::ObjectPlan Plan;
    const char* p = buffer;
    const uint8_t skip = static_cast<uint8_t>(RTTIPropertyManager::ReadSkipAlways |
                                              ((flags & SERIALIZATIONFLAG_SKIPTRANSIENT) ? RTTIPropertyManager::ReadSkipTransient : 0));
    uint32_t version = 0xFFFFFFFFu;
    char* base = static_cast<char*>(object);
    for (const Plan::Step& step : plan.Steps)
    {
        if (Checked && ((step.Skip & skip) || version < step.SinceVersion))
            continue;  // not in data of that version: keeps its value
        switch (step.Op)
        {
        case Plan::Bytes:
            if (!RTTIBinary::HasBytes(p, end, step.Size))
                return ReadPartsUntilTruncated(plan, step, base, p, end);
            CopyPlainBlock(base + step.Offset, p, step.Size);
            p += step.Size;
            continue;
        case Plan::Bool:
        case Plan::Name:
        {
            const uint32_t used = step.Op == Plan::Bool ? ReadPlainBool(*step.Property, p, end, base + step.Offset)
                                                        : ReadPlainName(*step.Property, p, end, base + step.Offset);
            if (used == RTTI_READ_FAILED)
                return used;
            p += used;
            continue;
        }
        case Plan::Version:
        {
            const uint32_t used = ReadVersionHeader(*step.Level, p, end, version);
            if (used == RTTI_READ_FAILED)
                return RTTI_READ_FAILED;
            p += used;
            continue;
        }
        default:
            break;
        }
        const uint32_t used = step.Property->ReadBinary(p, end, base + step.Displacement, flags);
        if (used == RTTI_READ_FAILED)
            return RTTI_READ_FAILED;
        p += used;
    }
    return static_cast<uint32_t>(p - buffer);
}
}  // namespace

uint32_t RTTIPropertyManager::ReadObjectWithPlan(const ObjectPlan& plan, const char* buffer, const char* end,
                                                 void* object, uint32_t flags) const
{
    return plan.Checked ? ReadPlanSteps<true>(plan, buffer, end, object, flags)
                        : ReadPlanSteps<false>(plan, buffer, end, object, flags);
}

void RTTIPropertyManager::Init(const char* className, const char* superClassName, const char* /*description*/)
{
    BR_ASSERT(!ClassName && AncestorsByName.Size()==0);
    ClassName = className;
    AncestorsByName.Add(this);
    DescriptionChanged();
    if (!superClassName)
        superClassName = "RTTIPropertiesBase";
    RTTIPropertyManager* parent = RTTI::FindManager(superClassName);
    BR_ASSERT_INFO(parent || strcmp(superClassName,"RTTIPropertiesBase")==0, "Super class has to be registered first!!!");
    SetParent(parent);
    RTTI::RegisterManager(this);
}

void RTTIPropertyManager::SetParent(RTTIPropertyManager* parent)
{
    BR_ASSERT(!Parent);
    Parent = parent;
    DescriptionChanged();
    for (RTTIPropertyManager* ancestor = parent; ancestor; ancestor = ancestor->Parent)
    {
        const int ind = AncestorsByName.UpperBound(ancestor->ClassName, NameManagerLess);
        auto cmp = [&](const RTTIPropertyManager* other) { return RTTICompareNoCase(ancestor->ClassName, other->ClassName); };
        BR_ASSERT(ind<=0 || cmp(AncestorsByName[ind-1])>0);
        AncestorsByName.Insert(ind, ancestor);
    }
}

RTTIProperty* RTTIPropertyManager::AddProperty(RTTIProperty* prop)
{
    if (!BR_CHECK(prop))
        return nullptr;
    const CrcTable& table = GetDefaultCrcTable();
    const uint32_t head[2] = {prop->GetType(), prop->GetFlags()};
    Crc32Update(table, LayoutCRC, head, sizeof(head));

    if (prop->GetName())
        BR_ASSERT(!Inline || (prop->StringBasedProperty() && !strchr(prop->GetName(),' ')) || (prop->GetFlags()&PROP_DONOTSERIALIZEXML)!=0);

    Properties.Add(prop);
    LastAddedProperty = prop;
    ReadStep step;
    step.Property = prop;
    step.Offset = prop->GetOffset();
    step.Read = prop->GetInlineRead(step.Size);
    step.SinceVersion = prop->GetSinceVersion();
    step.Skip = static_cast<uint8_t>(((prop->GetFlags() & PROP_DONOTSERIALIZEBINARY) ? ReadSkipAlways : 0) |
                                     ((prop->GetFlags() & PROP_TRANSIENT) ? ReadSkipTransient : 0));
    ReadPlan.Add(step);
    DescriptionChanged();

    const char* name = prop->GetName();
    if (!name)
        return prop;
    Crc32Update(table, LayoutCRC, name, std::strlen(name));

    const int ind = PropertiesByName.UpperBound(name, NamePropertyLess);
    auto cmp = [&](const RTTIProperty* other) { return RTTICompareNoCase(name, other->GetName()); };
    BR_ASSERT_INFO(ind==0 || cmp(PropertiesByName[ind-1])>0, name);
    PropertiesByName.Insert(ind, prop);
    return prop;
}

void RTTIPropertyManager::SetClassVersion(uint32_t version)
{
    ClassVersion = version;
    DescriptionChanged();
}

void RTTIPropertyManager::SetLastPropertyVersion(uint32_t version)
{
    if (!BR_CHECK(LastAddedProperty))
        return;
    LastAddedProperty->SetSinceVersion(version);
    if (ReadPlan.Size() > 0 && ReadPlan[ReadPlan.Size() - 1].Property == LastAddedProperty)
        ReadPlan[ReadPlan.Size() - 1].SinceVersion = version;
    DescriptionChanged();
}

namespace
{
template <class Kind>
RTTIProperty* AddKind(RTTIPropertyManager* manager, const char* name, uint32_t offset, uint32_t flags, void* extra,
                      const char* description)
{
    Kind* property = new Kind(name, flags, extra, description);
    property->SetOffset(offset);
    return manager->AddProperty(property);
}
}  // namespace

RTTIProperty* RTTIPropertyManager::AddNameStringProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                         const char* description)
{
    return AddKind<RTTIPropertyNameString>(this, name, offset, flags, extra, description);
}

RTTIProperty* RTTIPropertyManager::AddBoolProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                   const char* description)
{
    return AddKind<RTTIPropertyBool>(this, name, offset, flags, extra, description);
}

RTTIProperty* RTTIPropertyManager::AddFloatProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                    const char* description)
{
    return AddKind<RTTIPropertyFloat>(this, name, offset, flags, extra, description);
}

RTTIProperty* RTTIPropertyManager::AddEnumProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                   const char* description)
{
    return AddKind<RTTIPropertyUnsigned>(this, name, offset, extra ? flags | PROP_HASVALUENAMES : flags, extra,
                                         description);
}

RTTIProperty* RTTIPropertyManager::AddIntProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                  const char* description)
{
    return AddKind<RTTIPropertyInt>(this, name, offset, flags, extra, description);
}

RTTIProperty* RTTIPropertyManager::AddByteEnumProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                       const char* description)
{
    return AddKind<RTTIPropertyUnsignedChar>(this, name, offset, extra ? flags | PROP_HASVALUENAMES : flags, extra,
                                             description);
}

RTTIProperty* RTTIPropertyManager::AddGUIDProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                   const char* description)
{
    return AddKind<RTTIPropertyGUID>(this, name, offset, flags, extra, description);
}

RTTIProperty* RTTIPropertyManager::AddVectorProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                     const char* description)
{
    return AddKind<RTTIPropertyVector>(this, name, offset, flags, extra, description);
}

RTTIProperty* RTTIPropertyManager::AddColorProperty(const char* name, uint32_t offset, uint32_t flags, void* extra,
                                                    const char* description)
{
    return AddKind<RTTIPropertyColor>(this, name, offset, flags, extra, description);
}

RTTIProperty* RTTIPropertyManager::AddGroupProperty(const char* name, uint32_t memberCount, uint32_t flags,
                                                    const char* description)
{
    return AddProperty(new RTTIPropertyGroup(name, flags, nullptr, description, memberCount));
}

RTTIProperty* RTTIPropertyManager::AddSeparatorProperty(const char* name, uint32_t flags, const char* description)
{
    return AddProperty(new RTTIPropertySeparator(name, flags, nullptr, description));
}

RTTIProperty* RTTIPropertyManager::FindProperty(const char* name) const
{
    if (!name)
        return nullptr;
    const int ind = PropertiesByName.LowerBound(name, PropertyNameLess);
    if (ind < PropertiesByName.Size() && RTTICompareNoCase(PropertiesByName.GetData()[ind]->GetName(), name) == 0)
        return PropertiesByName.GetData()[ind];
    return nullptr;
}

RTTIProperty* RTTIPropertyManager::FindPropertyInHierarchy(const char* name) const
{
    if (!name)
        return nullptr;
    for (const RTTIPropertyManager* level = this; level; level = level->Parent)
        if (RTTIProperty* property = level->FindProperty(name))
            return property;
    return nullptr;
}

RTTIProperty* RTTIPropertyManager::GetProperty(int index) const
{
    if (!BR_CHECK(index >= 0 && index < Properties.Size()))
        return nullptr;
    return Properties.GetData()[index];
}

RTTIPropertyManager* RTTIPropertyManager::FindAncestor(const char* className) const
{
    return FindSorted(AncestorsByName, className);
}

const char* RTTIPropertyManager::GetPropertyValueAsText(const void* object, const char* name) const
{
    const RTTIProperty* property = FindPropertyInHierarchy(name);
    if (!property)
        return nullptr;
    char* buffer = TextBuffer();
    buffer[0] = 0;
    property->ToString(object, buffer, TextBufferSize);
    return buffer;
}

bool RTTIPropertyManager::SetPropertyFromText(void* object, const char* name, const char* text) const
{
    if (!name || !text)
        return false;
    const RTTIProperty* property = FindPropertyInHierarchy(name);
    if (!property || !property->StringBasedProperty())
        return false;
    property->FromString(object, text);
    return true;
}

bool RTTIPropertyManager::ObjectsEqual(const void* a, const void* b) const
{
    for (const RTTIPropertyManager* level : AncestorsByName)
        for (const RTTIProperty* property : level->Properties)
            if (!property->Equals(a, b))
                return false;
    return true;
}

namespace
{
// The classes whose layout signature this thread is computing, innermost last.
thread_local const RTTIPropertyManager* gLayoutsBeingHashed[64];
thread_local int gLayoutsBeingHashedCount = 0;
}  // namespace

bool RTTIPropertyManager::IsHashingLayout() const
{
    for (int i = 0; i < gLayoutsBeingHashedCount; ++i)
        if (gLayoutsBeingHashed[i] == this)
            return true;
    return false;
}

uint32_t RTTIPropertyManager::GetLayoutSignature(const void* object) const
{
    // Classes nest records of other classes; 64 levels is far beyond any data.
    const bool tracked = gLayoutsBeingHashedCount < 64;
    if (tracked)
        gLayoutsBeingHashed[gLayoutsBeingHashedCount++] = this;
    uint32_t signature = 0;
    for (const RTTIPropertyManager* level = this; level; level = level->Parent)
    {
        uint32_t value = level->LayoutCRC;
        for (const RTTIProperty* property : level->Properties)
            value ^= property->GetLayoutHash(object);
        signature ^= value ^ static_cast<uint32_t>(level->Properties.Size());
    }
    if (tracked)
        --gLayoutsBeingHashedCount;
    return signature;
}

// ---------------------------------------------------------------------------
// Compact binary form

uint32_t RTTIPropertyManager::WriteBinary(char* buffer, const void* object, uint32_t flags) const
{
    if (flags & SERIALIZATIONFLAG_CLASSLEVELONLY)
        return WriteClassLevelBinary(buffer, object, flags);
    uint32_t size = 0;
    for (const RTTIPropertyManager* level : AncestorsByName)
        size += level->WriteClassLevelBinary(buffer ? buffer + size : nullptr, object, flags);
    return size;
}

uint32_t RTTIPropertyManager::WriteClassLevelBinary(char* buffer, const void* object, uint32_t flags) const
{
    uint32_t size = 0;
    if (ClassVersion != 0)
    {
        // The version header is never swapped.
        size += RTTIBinary::WriteU32(buffer, VersionMarker, 0);
        size += RTTIBinary::WriteU32(buffer ? buffer + size : nullptr, ClassVersion, 0);
    }
    for (const RTTIProperty* property : Properties)
        if (!SkipProperty(property, flags))
            size += property->WriteBinary(buffer ? buffer + size : nullptr, object, flags);
    return size;
}

// Only ReadBinary calls it: taken into it.
inline uint32_t RTTIPropertyManager::ReadAllLevels(const char* buffer, const char* end, void* object, uint32_t flags) const
{
    if (flags & SERIALIZATIONFLAG_CLASSLEVELONLY)
        return ReadClassLevelBinary(buffer, end, object, flags);
    if (const ObjectPlan* plan = GetObjectPlan())
        return ReadObjectWithPlan(*plan, buffer, end, object, flags);
    uint32_t result = 0;
    for (const RTTIPropertyManager* level : AncestorsByName)
    {
        const uint32_t used = level->ReadClassLevelBinary(buffer + result, end, object, flags);
        if (used == RTTI_READ_FAILED)
            return RTTI_READ_FAILED;
        result += used;
    }
    return result;
}

uint32_t RTTIPropertyManager::ReadBinary(const char* buffer, const char* end, void* object, uint32_t flags) const
{
    if (!BR_CHECK(buffer))
        return RTTI_READ_FAILED;
    // Inside a read that asked for the phase, the phase is open (or none can
    // be): the objects nested in it (thousands in a saved list) do not ask
    // again.
    const bool asksForPhase = !(flags & SERIALIZATIONFLAG_LOADINGTHREAD) && tReadsAskedForPhase == 0;
    if (!asksForPhase)
        return ReadAllLevels(buffer, end, object, flags);
    const bool openedPhase = RTTI::BeginGUIDDeserialization();
    ++tReadsAskedForPhase;
    const uint32_t result = ReadAllLevels(buffer, end, object, flags);
    --tReadsAskedForPhase;
    if (openedPhase)
        RTTI::EndGUIDDeserialization();
    return result;
}

uint32_t RTTIPropertyManager::ReadClassLevelBinary(const char* buffer, const char* end, void* object,
                                                   uint32_t flags) const
{
    const char* p = buffer;
    uint32_t storedVersion = 0;
    if (ClassVersion != 0)
    {
        const uint32_t used = ReadVersionHeader(*this, p, end, storedVersion);
        if (used == RTTI_READ_FAILED)
            return RTTI_READ_FAILED;
        p += used;
    }
    // The plan mirrors Properties unless the list was changed behind
    // AddProperty's back: then every property reads itself.
    if (ReadPlan.Size() != Properties.Size())
    {
        for (const RTTIProperty* property : Properties)
        {
            if (SkipProperty(property, flags))
                continue;
            if (ClassVersion != 0 && storedVersion < property->GetSinceVersion())
                continue;
            const uint32_t used = property->ReadBinary(p, end, object, flags);
            if (used == RTTI_READ_FAILED)
                return RTTI_READ_FAILED;
            p += used;
        }
        return static_cast<uint32_t>(p - buffer);
    }
    const uint8_t skip = static_cast<uint8_t>(ReadSkipAlways | ((flags & SERIALIZATIONFLAG_SKIPTRANSIENT) ? ReadSkipTransient : 0));
    const uint32_t version = ClassVersion != 0 ? storedVersion : 0xFFFFFFFFu;
    char* base = static_cast<char*>(object);
    for (const ReadStep& step : ReadPlan)
    {
        if ((step.Skip & skip) || version < step.SinceVersion)
            continue;  // not in data of that version: keeps its value
#ifndef NDEBUG
        // Offsets are set before a property is added, and stay.
        BR_ASSERT(step.Offset == step.Property->GetOffset());
#endif
        switch (step.Read)
        {
        case RTTIInlineRead::Bytes:
            if (!RTTIBinary::HasBytes(p, end, step.Size))
                return step.Property->ReportTruncated();
            CopyPlainValue(base + step.Offset, p, step.Size);
            p += step.Size;
            continue;
        case RTTIInlineRead::Bool:
        case RTTIInlineRead::Name:
        {
            const uint32_t used = step.Read == RTTIInlineRead::Bool
                                      ? ReadPlainBool(*step.Property, p, end, base + step.Offset)
                                      : ReadPlainName(*step.Property, p, end, base + step.Offset);
            if (used == RTTI_READ_FAILED)
                return used;
            p += used;
            continue;
        }
        case RTTIInlineRead::None:
            break;
        }
        const uint32_t used = step.Property->ReadBinary(p, end, object, flags);
        if (used == RTTI_READ_FAILED)
            return RTTI_READ_FAILED;
        p += used;
    }
    return static_cast<uint32_t>(p - buffer);
}

// ---------------------------------------------------------------------------
// RTTI

DynArray<RTTIPropertyManager*>& RTTI::GetRegistry()
{
    return GetRegistryObject().PropertyManagers;
}

RTTIPropertyManager* RTTI::FindManager(const char* className)
{
    if (gRegistryDestroyed)
        return nullptr;
    return FindSorted(GetRegistry(), className);
}

void RTTI::RegisterManager(RTTIPropertyManager* manager)
{
    if (gRegistryDestroyed || !BR_CHECK(manager))
        return;
    DynArray<RTTIPropertyManager*>& PropertyManagers = GetRegistry();
    const int ind = PropertyManagers.UpperBound(manager->ClassName, NameManagerLess);
    auto cmp = [&](const RTTIPropertyManager* other) { return RTTICompareNoCase(manager->ClassName, other->ClassName); };
    BR_ASSERT(ind==0 || cmp(PropertyManagers[ind-1])>0);
    PropertyManagers.Insert(ind, manager);
}

void RTTI::UnregisterManager(RTTIPropertyManager* manager)
{
    if (gRegistryDestroyed)
        return;
    DynArray<RTTIPropertyManager*>& managers = GetRegistry();
    const int ind = managers.Find(manager);
    if (ind >= 0)
        managers.Remove(ind);
}

void RTTI::SetGUIDDeserializationHandlers(BeginPhaseFunction begin, EndPhaseFunction end)
{
    gBeginPhase = begin;
    gEndPhase = end;
}

void RTTI::GetGUIDDeserializationHandlers(BeginPhaseFunction& begin, EndPhaseFunction& end)
{
    begin = gBeginPhase;
    end = gEndPhase;
}

bool RTTI::BeginGUIDDeserialization()
{
    return gBeginPhase ? gBeginPhase() : false;
}

void RTTI::EndGUIDDeserialization()
{
    if (gEndPhase)
        gEndPhase();
}
