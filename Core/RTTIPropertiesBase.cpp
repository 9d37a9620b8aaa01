/*
 * Forwards an object's binary and text operations to the description that the virtual
 * GetPropertyManager returns, so a derived object is handled by its own class's properties.
 * Without a description the sizes are 0, text reads give null and text writes give false.
 */
#include "Core/RTTIPropertiesBase.h"

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIRegistration.h"

RTTIPropertyManager* RTTIRegistration::NewManager(const char* className, const char* superClassName,
                                                  const char* description)
{
    RTTIPropertyManager* manager = new RTTIPropertyManager();
    manager->OwnedByRegistry = true;
    manager->Init(className, superClassName, description);
    return manager;
}

uint32_t RTTIPropertiesBase::SolidSerialize(char* buffer, uint32_t flags)
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    if (!manager)
        return 0;
    // The measuring pass skips this hook, so an override must not change the serialised size: the
    // buffer may have been sized by that earlier pass.
    if (buffer)
        OnBeforeSerialize(flags);
    return manager->WriteBinary(buffer, this, flags);
}

uint32_t RTTIPropertiesBase::SolidDeserialize(const char* buffer, const char* end, uint32_t flags)
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    if (!manager)
        return 0;
    // With no data to read, neither hook runs.
    if (!buffer)
        return manager->ReadBinary(buffer, end, this, flags);
    OnBeforeDeserialize(flags);
    const uint32_t used = manager->ReadBinary(buffer, end, this, flags);
    // The result is held until the hook has run, so a failure code still reaches the caller.
    OnAfterDeserialize(flags);
    return used;
}

bool RTTIPropertiesBase::LoadFromSolidBinFile(const char* path, const char* directory)
{
    // Goes through the virtual LoadFromSolidFile, so overriding that changes this too. Flags of 0
    // request no layout check.
    return LoadFromSolidFile(path, "bin", directory, 0);
}

void RTTIPropertiesBase::ReservedHook15(void*) {}
void RTTIPropertiesBase::OnPropertyChanged(const char*) {}
void RTTIPropertiesBase::GetChoicesForProperty(const char*, DynArray<NameString>&) {}
void RTTIPropertiesBase::OnBeforeSerialize(uint32_t) {}
void RTTIPropertiesBase::OnAfterSerialize(uint32_t) {}

const char* RTTIPropertiesBase::GetPropertyValueAsString(const char* name) const
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    return manager ? manager->GetPropertyValueAsText(this, name) : nullptr;
}

bool RTTIPropertiesBase::SetPropertyFromString(const char* name, const char* text)
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    return manager ? manager->SetPropertyFromText(this, name, text) : false;
}
