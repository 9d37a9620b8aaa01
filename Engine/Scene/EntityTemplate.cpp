/*
 * Loads entity templates from bounded binary data and supplies their shared properties and
 * defaults. LoadBinary picks the source by name: a leading '#' means the shared pack reader, any
 * other name a file of its own. Both paths meet in ReadTemplateData, which checks the header and
 * layout, fills the properties and passes what follows to ReadBinaryData. TemplateBinaryReader
 * counts down the bytes left in the stream and in the open record and refuses a read that would
 * pass either; BeginRecord and EndRecord are used in pairs. Users of a template are counted, and
 * the last Release may unload it through its stub.
 */
#include "Engine/Scene/EntityTemplate.h"

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"

// Has to be set before LoadBinary runs for a template whose name starts with '#'; while it is
// null, such a load fails.
TemplateBinaryReader* GOptimizedTemplateReader = nullptr;

// ---------------------------------------------------------------------------
// TemplateBinaryReader

TemplateBinaryReader::TemplateBinaryReader(FileReader& reader, uint32_t size)
    : Reader(reader), Size(size), Remaining(size)
{
}

// There are two kinds of refusal. A request longer than what remains returns false and consumes
// nothing, so a shorter read can still succeed. A stream that fails to deliver sets Failed, and
// everything after it is refused. A length of 0 succeeds without touching the stream, unless
// Failed is set.
bool TemplateBinaryReader::ReadRaw(void* buffer, uint32_t length)
{
    if (Failed || length > Remaining)
        return false;
    if (length && !Reader.Read(buffer, length))
    {
        // The stream promised more than it holds: nothing after this is trustworthy.
        Failed = true;
        Remaining = 0;
        RecordRemaining = 0;
        return false;
    }
    Remaining -= length;
    return true;
}

bool TemplateBinaryReader::Read(void* buffer, uint32_t length)
{
    // Keeps a template from reading into its neighbour's record: with 2 bytes left in the record,
    // a 4-byte read fails even if the pack goes on.
    if (RecordOpen && length > RecordRemaining)
        return false;
    if (!ReadRaw(buffer, length))
        return false;
    if (RecordOpen)
        RecordRemaining -= length;
    return true;
}

// Goes through Read with no buffer, so a skip is held to the open record as well.
bool TemplateBinaryReader::Skip(uint32_t length) { return Read(nullptr, length); }

bool TemplateBinaryReader::BeginRecord()
{
    BR_ASSERT(!RecordOpen);
    // Set before anything can fail, so EndRecord may follow a failed BeginRecord; the record then
    // has length 0 and nothing is skipped.
    RecordOpen = true;
    RecordSize = RecordRemaining = 0;
    uint32_t length = 0;
    if (Failed)
        return false;
    // Uses ReadRaw because the record is already open with 0 bytes left, and Read would refuse the
    // length field.
    if (!ReadRaw(&length, 4))
    {
        GameConsole::PrintError(3, "Optimized template pack ends before a record");
        Failed = true;
        return false;
    }
    // Remaining no longer includes the length field: in a pack of 20 bytes a first record may have
    // 16 bytes, but not 17.
    if (length > Remaining)
    {
        GameConsole::PrintError(3, "Optimized template record of %u bytes runs past the pack (%u bytes left)", length,
                                Remaining);
        Failed = true;
        return false;
    }
    RecordSize = RecordRemaining = length;
    return true;
}

void TemplateBinaryReader::EndRecord()
{
    if (!RecordOpen)
        return;
    // The unread rest is skipped so that the next record starts at its length field, however
    // little was consumed. After 60 bytes of a 100-byte record, 40 are skipped.
    const uint32_t rest = RecordRemaining;
    RecordOpen = false;
    RecordRemaining = 0;
    ReadRaw(nullptr, rest);
}

// ---------------------------------------------------------------------------
// EntityTemplate

const char* const EntityTemplate::InitializationPassCountNames[] = {"0", "1", "2", "3", "4", "5", nullptr};
// The closing null marks the end of the list, since Names passes only a pointer and no count; new
// entries go before it.
const char* const EntityTemplate::FaceCameraModeNames[] = {
    "None", "Screen-full", "Camera-full", "Fix-X", "Fix-Y", "Screen fix-X", "Screen fix-Y", "Camera offset",
    "World-ground", nullptr};
const char* const EntityTemplate::MinimumQualityLevelNames[] = {"Ultra low", "Low", "Medium", "High", "Very high",
                                                                nullptr};
const char* const EntityTemplate::VisibleInTacticalExtendedNames[] = {"Same as VR", "True", "False", nullptr};

namespace
{
// The property calls take the names as a plain void pointer, so const is cast away here; the
// arrays must still not be written to.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// The comma expression runs the registration during static initialisation and gives the constant
// its value; nothing has to read it.
[[maybe_unused]] const bool EntityTemplateTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_NULL, ENTITY_UNKNOWN, "EntityTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(EntityTemplate, RTTIPropertiesBase, "Shared definition from which entities are created")

void EntityTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EntityTemplate C;
    // The number is the count of properties that follow in the group: three here, then five for
    // rendering and four for visibility. Adding or removing a property means adjusting its group's
    // number.
    m->AddGroupProperty("Game logic", 3, 0, "Scripting and initialisation");
    m->AddMemberProperty<RTTIPropertyString>("Lua class", &C::LuaClass, 0, nullptr,
                                             "Script class of the entities made from this template");
    m->AddEnumProperty("Initialization pass count", &C::InitializationPassCount, PROP_HASVALUENAMES,
                       Names(InitializationPassCountNames), "Rounds of OnInit calls the entities wait for");
    m->AddBoolProperty("Activates triggers", &C::ActivatesTriggers, 0, nullptr,
                       "The entities take part in trigger tests");
    m->AddGroupProperty("Rendering", 5, 0, "How the entities are drawn");
    m->AddEnumProperty("Face camera mode", &C::FaceCameraMode, PROP_HASVALUENAMES, Names(FaceCameraModeNames),
                       "How the entities turn towards the camera");
    m->AddFloatProperty("Face camera offset", &C::FaceCameraOffset, 0, nullptr, "Offset of the camera-facing turn");
    m->AddColorProperty("Wireframe color", &C::WireframeColor, 8, nullptr, "Colour of the template's debug shape");
    m->AddMemberProperty<RTTIPropertyBoundingBox>("Static bounding box", &C::StaticBoundingBox, 2, nullptr,
                                                  "Bounds of entities without bounds of their own");
    m->AddFloatProperty("Sort offset", &C::SortOffset, 0, nullptr, "Moves the entities in the draw order");
    m->AddGroupProperty("Visibility", 4, 0, "When the entities are shown");
    m->AddByteEnumProperty("Minimum quality level", &C::MinimumQualityLevel, PROP_HASVALUENAMES,
                           Names(MinimumQualityLevelNames), "Lowest graphics quality that shows the entities");
    m->AddBoolProperty("Visible in combat view", &C::VisibleInCombatView, 0, nullptr, "Shown in the combat view");
    m->AddBoolProperty("Visible in tactical view", &C::VisibleInTacticalView, 0, nullptr,
                       "Shown in the tactical view");
    m->AddByteEnumProperty("Visible in tactical extended", &C::VisibleInTacticalExtended, PROP_HASVALUENAMES,
                           Names(VisibleInTacticalExtendedNames), "Shown in the extended tactical view");
}

EntityTemplate::EntityTemplate() = default;

EntityTemplate::~EntityTemplate()
{
    // Entities must have released the template before it is destroyed.
    BR_ASSERT(ReferenceCount==0);
    MemoryFree(OwnedRecord);
    OwnedRecord = nullptr;
    RTTIOwnedText::Free(LuaClass);
}

void EntityTemplate::OnPropertyChanged(const char* propertyName)
{
    // Every live entity made from this template takes the edited values.
    (void)propertyName;
    for (Entity* ent = gEntityManager.GetFirstLiveEntity(); ent; ent = ent->GetNextLive())
        if (ent->GetTemplate() == this)
            ent->ApplyTemplateOverrides();
}

Entity* EntityTemplate::CreateEntity() { return new Entity(); }

void EntityTemplate::AddResourceFlags(uint32_t flags) { gResourceManager.AddResourceFlags(this, flags); }

bool EntityTemplate::RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags)
{
    (void)world;
    (void)color;
    (void)flags;
    return false;
}

bool EntityTemplate::RenderShapeInTemplateColour(const Matrix& world, uint32_t flags)
{
    (void)world;
    (void)flags;
    return false;
}

// No context is created at this level, so anything but null here came from somewhere else.
void EntityTemplate::DestroyPreviewContext(EntityRenderingContext* context) { BR_ASSERT(!context); }

bool EntityTemplate::RenderPreview(const Matrix& world, uint32_t flags, EntityRenderingContext* context)
{
    (void)context;
    return RenderShape(world, WireframeColor, flags);
}

bool EntityTemplate::IsLoadedClientSide()
{
    // A template without a script class of its own asks the class named by GetEntityClassName.
    const char* className = LuaClass ? LuaClass : GetEntityClassName();
    if (gLua.ExecuteStaticFunction(className, "IsLoadedClientSide", 0, 1))
    {
        const bool result = gLua.GetBool(-1);
        // The call leaves one result on the Lua stack; it is read first and then popped, so the
        // stack ends at its former height.
        gLua.Pop(1);
        return result;
    }
    BR_ASSERT(false);
    return false;
}

void EntityTemplate::Release()
{
    if (!BR_CHECK(ReferenceCount>0))
        return;
    // The decrement stands first in the condition so that it happens on each release, with or
    // without the unload flag. Unload is the last step, so nothing here touches the template after
    // it.
    if (--ReferenceCount == 0 && (GetFlags() & RESOURCEFLAG_UNLOADWITHLASTENTITY) && Stub)
        Stub->Unload();
}

void EntityTemplate::SetStub(EntityTemplateStub* stub)
{
    // A stub can be set or cleared but not exchanged directly: going from one stub to another
    // takes a SetStub(nullptr) in between.
    if (!BR_CHECK(!Stub || !stub))
        return;
    Stub = stub;
}

// ReadTemplateData compares this with the number stored in the data. Without a property manager it
// is 0.
uint32_t EntityTemplate::GetSerializationMagicNumber() const
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    return manager ? manager->GetLayoutSignature(this) : 0;
}

void EntityTemplate::Preheat()
{
    const char* name = GetName();
    // Names starting with '#' are read from the shared pack, so there is no separate file to
    // request ahead.
    if (!name || name[0] == '#')
        return;
    GameConsole::Print(0, 2, "Preheating template: %s", name);
    char path[ResourceManager::MAX_NAME];
    if (gResourceManager.ResolveSuffixedName(name, "BinaryTemplate", nullptr, path, sizeof(path)))
        FileSystem::SetPreheatRequest(path, "BinaryTemplate", nullptr, 0);
}

bool EntityTemplate::LoadBinary()
{
    const char* name = GetName();
    if (!name)
        return false;
    // Tested before the binary mode, so templates in the pack load whether or not that mode is on.
    if (name[0] == '#')
    {
        if (!BR_CHECK(GOptimizedTemplateReader))
            return false;
        return ReadTemplateData(*GOptimizedTemplateReader);
    }
    if (!gResourceManager.IsBinaryDataMode())
        return false;
    char path[ResourceManager::MAX_NAME];
    FileReader file;
    // The order matters: ResolveSuffixedName fills the path that Open uses.
    if (!gResourceManager.ResolveSuffixedName(name, "BinaryTemplate", nullptr, path, sizeof(path)) ||
        !file.Open(path, "BinaryTemplate", nullptr, 0))
        return false;
    if (PreheatsNextResource())
        gResourceManager.PreheatNextResource();
    else
        gResourceManager.SetNextResourceToPreheat(nullptr);
    TemplateBinaryReader reader(file, file.GetSize());
    return ReadTemplateData(reader);
}

bool EntityTemplate::ReadTemplateData(TemplateBinaryReader& reader)
{
    const char* name = GetName();
    SimpleGUID guid;
    uint32_t type = 0, magic = 0, size = 0;
    // The header is 24 bytes: 16 of GUID, 4 of type and 4 of layout number.
    if (!reader.Read(guid.Bytes, 16) || !reader.ReadU32(type) || !reader.ReadU32(magic))
    {
        GameConsole::PrintError(3, "Template %s: data ends inside its header", name);
        return false;
    }
    // Data of another layout would be read into the wrong members.
    const uint32_t expected = GetSerializationMagicNumber();
    if (magic != expected)
    {
        GameConsole::PrintError(3, "Template %s: stored for another layout of %s (magic %08X, expected %08X)", name,
                                GetClassName(), magic, expected);
        return false;
    }
    // Taken over only once the layout matches, so a template refused above keeps its former GUID
    // and type. A failure further down does not restore them.
    GUID = guid;
    Type = type;
    // The size is checked before it is used for an allocation, so a damaged value cannot request
    // more memory than there is data.
    if (!reader.ReadU32(size) || size > reader.GetRemaining())
    {
        GameConsole::PrintError(3, "Template %s: property block of %u bytes runs past its data", name, size);
        return false;
    }
    if (size)
    {
        char* block = static_cast<char*>(CountedMalloc(size));
        char source[300];
        std::snprintf(source, sizeof(source), "template %s", name);
        RTTIReadSource reading(source);
        const bool complete = reader.Read(block, size);
        // A block that was not filled completely is never parsed; the failure value takes the
        // place of the byte count.
        const uint32_t used = complete ? SolidDeserialize(block, block + size, SERIALIZATIONFLAG_LOADINGTHREAD)
                                       : RTTI_READ_FAILED;
        // Freed before the results are examined, so that none of the returns below leaks the
        // block.
        MemoryFree(block);
        if (!complete)
            GameConsole::PrintError(3, "Template %s: data ends inside its property block", name);
        // Reading fewer bytes than stored counts as a failure: 100 used of 120 returns false, even
        // though the members read so far have been changed.
        if (used != size)
        {
            if (complete && used != RTTI_READ_FAILED)
                GameConsole::PrintError(3, "Template %s: %u of %u property bytes were read", name, used, size);
            return false;
        }
    }
    // The reader now stands just behind the property block, where data specific to a template kind
    // begins.
    return ReadBinaryData(reader, TEMPLATE_DATA_VERSION);
}

// The base version consumes no bytes; it only records the data version and the size.
bool EntityTemplate::ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion)
{
    DataVersion = dataVersion;
    SetSize(reader.GetSize());
    return true;
}
