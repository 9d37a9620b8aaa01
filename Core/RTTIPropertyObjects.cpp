/*
 * Helpers behind the object kinds' templates: failed creations are logged and become
 * RTTI_READ_FAILED for the caller to pass on, and remembered factory entries are revalidated
 * before CreateBySeenName calls their creator.
 */
#include "Core/RTTIPropertyObjects.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"

uint32_t RTTIObjectIO::ReportCannotCreate(const char* className)
{
    GameConsole::PrintError(2, "Class factory cannot create an object of class %s. Some objects cannot be deserialized properly.",
                            className ? className : "");
    // A class name in a file is outside data: the line says it, the read fails.
    return RTTI_READ_FAILED;
}

uint32_t RTTIObjectIO::ReportWrongClass(const char* className, const char* declaredClass)
{
    GameConsole::PrintError(2, "Stored class %s is not a %s. Some objects cannot be deserialized properly.",
                            className ? className : "", declaredClass ? declaredClass : "");
    return RTTI_READ_FAILED;
}

bool RTTIObjectIO::SameObjects(const RTTIPropertiesBase* a, const RTTIPropertiesBase* b)
{
    if (!a || !b)
        return a == b;
    const RTTIPropertyManager* manager = a->GetPropertyManager();
    // One manager must describe both objects, since ObjectsEqual reads both through it.
    if (manager != b->GetPropertyManager())
        return false;
    // Two objects without a manager count as equal.
    return !manager || manager->ObjectsEqual(a, b);
}

const ClassFactory::Entry* RTTIObjectIO::FactoryEntry(int32_t id, ClassFactory::CreatorFunction creator)
{
    const DynArray<ClassFactory::Entry>& classes = ClassFactory::GetClassesInOrder();
    // A refilled factory may be shorter: with 3 classes, a kept id of 5 gives null.
    if (id < 0 || id >= classes.Size() || !creator)
        return nullptr;
    const ClassFactory::Entry& entry = classes.GetData()[id];
    // Another class may now hold this id; null sends the caller back to lookup by name.
    return entry.Creator == creator ? &entry : nullptr;
}
