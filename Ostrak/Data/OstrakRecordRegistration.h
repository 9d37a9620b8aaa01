// Registration of plain game data records that carry a class version: like
// RTTI_IMPLEMENT_RECORD, with the version set before the property table runs
// (properties added later name their since-version after them).
#pragma once

#include "Core/RTTIRegistration.h"

#define OSTRAK_IMPLEMENT_VERSIONED_RECORD(Cls, Version, Description)                          \
    RTTI_IMPLEMENT_BUILDER(Cls, (void)0, "RTTIPropertiesBase", Description,                    \
                           (manager->CreateFunction = &RTTIRegistration::Create<Cls>,           \
                            manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>,         \
                            manager->SetClassVersion(Version)))

// A configuration object that stands directly on "RTTIPropertiesBase" (its
// configuration base adds operations, not properties), creatable by name.
#define OSTRAK_IMPLEMENT_CONFIG_CLASS(Cls, Version, Description)                                 \
    RTTIPropertyManager* Cls::GetPropertyManager() const { return BuildPropertyManager(); }      \
    RTTI_IMPLEMENT_BUILDER(Cls, (void)0, "RTTIPropertiesBase", Description,                      \
                           (manager->ClassFactoryId = ClassFactory::RegisterClass(               \
                                manager->ClassName, "RTTIPropertiesBase",                        \
                                &RTTIRegistration::CreateForFactory<Cls>),                       \
                            manager->CreateFunction = &RTTIRegistration::Create<Cls>,             \
                            manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>,           \
                            manager->SetClassVersion(Version)))

// A record with a virtual table (derived from RTTIPropertiesBase) that its
// owner embeds by value; creatable through its description, not by name.
#define OSTRAK_IMPLEMENT_EMBEDDED_CLASS(Cls, Version, Description)                             \
    RTTIPropertyManager* Cls::GetPropertyManager() const { return BuildPropertyManager(); }      \
    RTTI_IMPLEMENT_BUILDER(Cls, (void)0, "RTTIPropertiesBase", Description,                      \
                           (manager->CreateFunction = &RTTIRegistration::Create<Cls>,             \
                            manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>,           \
                            manager->SetClassVersion(Version)))

// A reflected class without a class version that stands directly on
// "RTTIPropertiesBase" and is creatable by name.
#define OSTRAK_IMPLEMENT_FACTORY_CLASS(Cls, Description)                                                    \
    RTTIPropertyManager* Cls::GetPropertyManager() const { return BuildPropertyManager(); }                \
    RTTI_IMPLEMENT_BUILDER(Cls, (void)0, "RTTIPropertiesBase", Description,                               \
                           (manager->ClassFactoryId = ClassFactory::RegisterClass(                        \
                                manager->ClassName, "RTTIPropertiesBase",                                 \
                                &RTTIRegistration::CreateForFactory<Cls>),                                \
                            manager->CreateFunction = &RTTIRegistration::Create<Cls>,                      \
                            manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>))
