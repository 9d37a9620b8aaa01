/*
 * Binds the graffiti record and its configuration object to the property system and reports which
 * textures the graffiti need. GetPropertyManager hands out the manager made by the builder, and
 * the RegisterProperties functions tie each property name to a member. CollectResourceNames reads
 * whatever HelvinGraffitiData holds at that moment, so it yields nothing until the list is filled.
 */
#include "Ostrak/Data/OstrakDLCConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_RECORD(OstrakHelvinGraffitiDef, "A charity graffiti")

void OstrakHelvinGraffitiDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakHelvinGraffitiDef C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Identifier of the graffiti");
    m->AddNameStringProperty("SmallTextureName", &C::SmallTextureName, 0, nullptr, "Small picture");
    m->AddVectorProperty("SmallTextureTileData", &C::SmallTextureTileData, 0, nullptr, "Tile of the small picture");
    m->AddNameStringProperty("BigTextureName", &C::BigTextureName, 0, nullptr, "Big picture");
    m->AddVectorProperty("BigTextureTileData", &C::BigTextureTileData, 0, nullptr, "Tile of the big picture");
    m->AddNameStringProperty("LocalizedTitle", &C::LocalizedTitle, 0, nullptr, "Title key");
    m->AddNameStringProperty("LocalizedDescription", &C::LocalizedDescription, 0, nullptr, "Description key");
    m->AddNameStringProperty("LocalizedLocationName", &C::LocalizedLocationName, 0, nullptr, "Place name key");
    m->AddNameStringProperty("Author", &C::Author, 0, nullptr, "The graffiti's author");
}

RTTIPropertyManager* OstrakDLCConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakDLCConfig, (void)0, "RTTIPropertiesBase", "Ostrak DLC Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakDLCConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakDLCConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakDLCConfig>))

void OstrakDLCConfig::RegisterProperties(RTTIPropertyManager* m)
{
    // The elements are whole structs, not plain names, so the array is bound as embedded objects
    // and relies on the properties OstrakHelvinGraffitiDef registers above.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakHelvinGraffitiDef>>(
        "HelvinGraffitiData", &OstrakDLCConfig::HelvinGraffitiData, 0x100000, nullptr,
        "Every charity graffiti, in a fixed order");
}

namespace
{
// Searches the entire list before appending, so names the caller had already put there also count
// as duplicates.
void AddOnce(DynArray<NameString>& names, const NameString& name)
{
    for (const NameString& held : names)
        if (held == name)
            return;
    names.Add(name);
}
}  // namespace

void OstrakDLCConfig::CollectResourceNames(DynArray<NameString>& names)
{
    for (const OstrakHelvinGraffitiDef& graffiti : HelvinGraffitiData)
    {
        // The list is extended, not emptied. Starting from an empty list, a graffiti with big A
        // and small B followed by one with big A and small C gives A, B, C.
        AddOnce(names, graffiti.BigTextureName);
        AddOnce(names, graffiti.SmallTextureName);
    }
}

OstrakDLCConfig gOstrakDLCConfig;
