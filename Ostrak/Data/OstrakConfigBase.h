// OstrakConfigBase: the base of the game's configuration objects. Each
// configuration is a reflected singleton with its defaults, filled from one
// solid file "<GetConfigName()>.bin" in the "common" folder; the game
// delegate loads, clears and queries all of them through this protocol.
//
// The configuration classes name "RTTIPropertiesBase" as their reflected base:
// this class adds operations, not properties.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class OstrakConfigBase : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakConfigBase)
public:
    OstrakConfigBase() = default;
    ~OstrakConfigBase() override = default;

    // Loads "common/<GetConfigName()>.bin"; nonzero on success. A missing
    // file returns 0 quietly; a file that is short, runs past its stored
    // size or holds a class the factory cannot create returns 0 after one
    // console error. Either way the object keeps its state from before the
    // call. A stored size of 0 counts as loaded and changes nothing.
    virtual int Load();
    // A hook for after loading. Nothing by default.
    virtual void OnLoaded() {}
    // The file base name and the editor's name of the configuration.
    virtual const char* GetConfigName() const = 0;
    virtual const char* GetDisplayName() const = 0;
    // Back to the state of an empty configuration (per class).
    virtual void Clear() = 0;
    // Prefetches the entity templates the configuration names.
    virtual void PreloadTemplates() {}
    // Append the further resources (textures) / video file names it needs.
    virtual void CollectResourceNames(DynArray<NameString>& names);
    virtual void CollectVideoNames(DynArray<NameString>& names);

protected:
    // The bounded, all-or-nothing load of "<directory>/<name>.bin" into this
    // object: the body is decoded into a scratch object of the same class
    // first and only a body that decodes completely is applied here (a class
    // without a create function decodes in place).
    int LoadAtomically(const char* name, const char* directory);
};

// The bounded, all-or-nothing load of the solid file "<directory>/<name>.bin"
// into a reflected object (LoadAtomically's rule): 1 when read (or when it
// stores nothing), 0 when missing (quietly) or damaged (one console error),
// the object then unchanged.
int OstrakLoadSolidFile(RTTIPropertiesBase& object, const char* name, const char* directory);

// Key/value records used as list elements by other configuration records.
struct OstrakKeyValueNameString
{
    NameString Key;
    NameString Value;

    RTTI_DECLARE_RECORD(OstrakKeyValueNameString)
};

struct OstrakKeyValueNameStringInt
{
    NameString Key;
    int32_t Value = 0;

    RTTI_DECLARE_RECORD(OstrakKeyValueNameStringInt)
};
