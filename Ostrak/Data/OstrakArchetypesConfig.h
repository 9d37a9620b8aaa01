// OstrakArchetypesConfig: the named bundles of components, tags and
// behaviour-tree names that game entities take on through their template's
// `Archetype Name` ("common/OstrakArchetypesConfig.bin"). An archetype may
// extend another one (`Child Of`); names are matched ignoring letter case and
// every matching record applies. One global instance; read-only after
// loading; game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"

class OstrakComponentConfig;

class OstrakArchetypeData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakArchetypeData)
public:
    OstrakArchetypeData() = default;
    // Deletes the component configurations.
    ~OstrakArchetypeData() override;
    OstrakArchetypeData(const OstrakArchetypeData&) = delete;
    OstrakArchetypeData& operator=(const OstrakArchetypeData&) = delete;

    NameString ArchetypeName;
    NameString ChildOf;
    DynArray<OstrakComponentConfig*> Components;  // owned; elements may be null
    DynArray<OstrakTagEntry> AdditionalTags;
    DynArray<NameString> AdditionalBehaviourTreeNames;
};

class OstrakArchetypesConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakArchetypesConfig)
public:
    OstrakArchetypesConfig() = default;
    ~OstrakArchetypesConfig() override { Clear(); }

    const char* GetConfigName() const override { return "OstrakArchetypesConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Archetypes Config"; }
    // Deletes every record; the array keeps no storage.
    void Clear() override;

    DynArray<OstrakArchetypeData*> Archetypes;  // owned, in file order
};

// The game's archetypes, from before main to exit.
extern OstrakArchetypesConfig gOstrakArchetypesConfig;
