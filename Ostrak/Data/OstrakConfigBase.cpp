/*
 * Loads reflected objects from solid files, in which a 4-byte size is followed by that many data
 * bytes. Load passes the configuration's name and folder through LoadAtomically to
 * OstrakLoadSolidFile, which checks the stored size against the file and reads the body into one
 * buffer. DecodeBody then runs on a ScratchObject first and on the real object only if that went
 * through. The two key/value records at the end just register their fields.
 */
#include "Ostrak/Data/OstrakConfigBase.h"

#include <cstdio>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakConfigBase, RTTIPropertiesBase, "Base of the game's configuration objects")

void OstrakConfigBase::RegisterProperties(RTTIPropertyManager*) {}

void OstrakConfigBase::CollectResourceNames(DynArray<NameString>&) {}
void OstrakConfigBase::CollectVideoNames(DynArray<NameString>&) {}

int OstrakConfigBase::Load() { return LoadAtomically(GetConfigName(), "common"); }

namespace
{
// Owns a temporary object that is made and destroyed through the manager's own functions. Object
// is null if the manager or either function is missing, so nothing is created that could not be
// destroyed again; users must test it first.
class ScratchObject
{
public:
    explicit ScratchObject(const RTTIPropertyManager* manager)
        : Manager(manager),
          Object(manager && manager->CreateFunction && manager->DestroyFunction
                     ? static_cast<RTTIPropertiesBase*>(manager->CreateFunction())
                     : nullptr)
    {
    }
    ~ScratchObject()
    {
        if (Object)
            Manager->DestroyFunction(Object);
    }
    ScratchObject(const ScratchObject&) = delete;
    ScratchObject& operator=(const ScratchObject&) = delete;

    const RTTIPropertyManager* Manager;
    RTTIPropertiesBase* Object;
};

// Decodes exactly `size` bytes into the object; reports a body that is not
// consumed to its end (the property readers report their own failures).
bool DecodeBody(RTTIPropertiesBase& object, const char* data, uint32_t size, const char* name)
{
    char source[300];
    std::snprintf(source, sizeof(source), "configuration %s", name);
    RTTIReadSource reading(source);
    const uint32_t used = object.SolidDeserialize(data, data + size, 0);
    // Tested before the byte count, so that a failure the readers have reported does not print a
    // second message here.
    if (used == RTTI_READ_FAILED)
        return false;
    if (used != size)
    {
        GameConsole::PrintError(2, "Configuration %s: %u of %u stored bytes were read", name, used, size);
        return false;
    }
    return true;
}
}  // namespace

int OstrakConfigBase::LoadAtomically(const char* name, const char* directory)
{
    return OstrakLoadSolidFile(*this, name, directory);
}

int OstrakLoadSolidFile(RTTIPropertiesBase& object, const char* name, const char* directory)
{
    if (!name || !*name)
        return 0;
    FileReader reader(name, "bin", directory, 0);
    if (!reader.IsOpen())
        return 0;
    uint32_t size = 0;
    if (!reader.Read(&size, 4))
    {
        GameConsole::PrintError(2, "Configuration %s: file too short for its size field", name);
        return 0;
    }
    if (size == 0)
        return 1;  // nothing stored: the object stays as it is
    if (!reader.FitsReader(FILE_MAX_WHOLE_READ))
        return 0;
    const uint32_t fileSize = reader.GetSize();
    // The first test keeps fileSize - 4 from wrapping around. A file of 104 bytes allows a stored
    // size of up to 100; with a smaller size the bytes after the body are ignored.
    if (fileSize < 4 || size > fileSize - 4)
    {
        GameConsole::PrintError(2, "Configuration %s: stored size %u does not fit the file (%u bytes)", name, size,
                                fileSize);
        return 0;
    }
    // Allocated only after the size check, so a damaged size field cannot ask for more memory than
    // the file has bytes.
    char* data = static_cast<char*>(CountedMalloc(size));
    if (!data || !reader.Read(data, size))
    {
        GameConsole::PrintError(2, "Configuration %s: file ends before its %u data bytes", name, size);
        MemoryFree(data);
        return 0;
    }

    // The same bytes decode the same way into any object of the class, so a
    // body that the scratch object took whole is applied here whole too.
    bool ok = true;
    {
        // The inner block ends the scratch object's life before the real decode. If there is no
        // scratch object, ok stays true and the decode below is the only one.
        ScratchObject scratch(object.GetPropertyManager());
        if (scratch.Object)
            ok = DecodeBody(*scratch.Object, data, size, name);
    }
    if (ok)
        ok = BR_CHECK(DecodeBody(object, data, size, name));
    MemoryFree(data);
    return ok ? 1 : 0;
}

RTTI_IMPLEMENT_RECORD(OstrakKeyValueNameString, "A name and its name value")

void OstrakKeyValueNameString::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Key", &OstrakKeyValueNameString::Key, 0, nullptr, "Key");
    m->AddNameStringProperty("Value", &OstrakKeyValueNameString::Value, 0, nullptr, "Value");
}

RTTI_IMPLEMENT_RECORD(OstrakKeyValueNameStringInt, "A name and its integer value")

void OstrakKeyValueNameStringInt::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Key", &OstrakKeyValueNameStringInt::Key, 0, nullptr, "Key");
    m->AddIntProperty("Value", &OstrakKeyValueNameStringInt::Value, 0, nullptr, "Value");
}
