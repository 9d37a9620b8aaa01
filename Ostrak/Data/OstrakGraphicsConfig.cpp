/*
 * Holds the names of the templates and the one texture used for visual feedback, and passes them
 * on for loading by two separate routes. The ten template and envelope names go to the template
 * manager in PreloadTemplates, while the dead-dweller texture goes into the caller's list in
 * CollectResourceNames. Both read the members as they are at the time of the call, so the names
 * must be set beforehand. The member list is repeated by hand in RegisterProperties, Clear and
 * PreloadTemplates, and the three have to be kept in step when a name is added.
 */
#include "Ostrak/Data/OstrakGraphicsConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/TemplateManager.h"

RTTIPropertyManager* OstrakGraphicsConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The class version set at the end of this list is 2, the same number that RegisterProperties puts
// on the two dead-dweller properties.
RTTI_IMPLEMENT_BUILDER(OstrakGraphicsConfig, (void)0, "RTTIPropertiesBase", "Templates of the game's visual feedback",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakGraphicsConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakGraphicsConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakGraphicsConfig>,
                        manager->SetClassVersion(2)))

void OstrakGraphicsConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGraphicsConfig C;
    m->AddNameStringProperty("PhotoEffectEndLogEnvelope", &C::PhotoEffectEndLogEnvelope, 0, nullptr,
                             "Photo effect envelope of the end-of-game log");
    m->AddNameStringProperty("PhotoEffectCharacterPortraitEnvelope", &C::PhotoEffectCharacterPortraitEnvelope, 0,
                             nullptr, "Photo effect envelope of character portraits");
    m->AddNameStringProperty("DroppedItemTemplate", &C::DroppedItemTemplate, 0, nullptr,
                             "Template of an item dropped into the world");
    m->AddNameStringProperty("DefaultChoppingDebrisTemplateName", &C::DefaultChoppingDebrisTemplateName, 0, nullptr,
                             "Debris template of chopping");
    m->AddNameStringProperty("SelectedCharacterOutlineEnvelopeTemplateName",
                             &C::SelectedCharacterOutlineEnvelopeTemplateName, 0, nullptr,
                             "Outline envelope of the selected character");
    m->AddNameStringProperty("NeutralCharacterOutlineEnvelopeTemplateName",
                             &C::NeutralCharacterOutlineEnvelopeTemplateName, 0, nullptr,
                             "Outline envelope of a neutral character");
    m->AddNameStringProperty("HiddenCharacterOutlineEnvelopeTemplateName",
                             &C::HiddenCharacterOutlineEnvelopeTemplateName, 0, nullptr,
                             "Outline envelope of a hidden character");
    m->AddNameStringProperty("SoundVisualizationTemplateName", &C::SoundVisualizationTemplateName, 0, nullptr,
                             "Template that shows a sound");
    m->AddNameStringProperty("EnemySoundVisualizationTemplateName", &C::EnemySoundVisualizationTemplateName, 0,
                             nullptr, "Template that shows an enemy's sound");
    m->AddNameStringProperty("HitVisualizationTemplateName", &C::HitVisualizationTemplateName, 0, nullptr,
                             "Template that shows a hit");
    m->AddNameStringProperty("DefaultDwellerDeathTextureName", &C::DefaultDwellerDeathTextureName, 0, nullptr,
                             "Texture that stands for a dead dweller");
    // This marks the property added just before it, so the call must directly follow that
    // property. Registering another one in between would move the mark to the wrong member.
    m->SetLastPropertyVersion(2);
    m->AddVectorProperty("DefaultDwellerDeathTextureTileData", &C::DefaultDwellerDeathTextureTileData, 0, nullptr,
                         "Tile of that texture");
    // The mark covers one property only, which is why the tile needs its own call after the
    // texture name.
    m->SetLastPropertyVersion(2);
}

// Clear resets names only, so the tile vector gets its starting zeros here. After a later Clear it
// still has the value it last held.
OstrakGraphicsConfig::OstrakGraphicsConfig() : DefaultDwellerDeathTextureTileData(0.0f, 0.0f, 0.0f, 0.0f) { Clear(); }

void OstrakGraphicsConfig::Clear()
{
    // Pointers to the members let one loop reset them all. A name left out of this table would
    // keep its old value through Clear.
    NameString* names[] = {&PhotoEffectEndLogEnvelope,
                           &PhotoEffectCharacterPortraitEnvelope,
                           &DroppedItemTemplate,
                           &DefaultChoppingDebrisTemplateName,
                           &SelectedCharacterOutlineEnvelopeTemplateName,
                           &NeutralCharacterOutlineEnvelopeTemplateName,
                           &HiddenCharacterOutlineEnvelopeTemplateName,
                           &SoundVisualizationTemplateName,
                           &EnemySoundVisualizationTemplateName,
                           &HitVisualizationTemplateName,
                           &DefaultDwellerDeathTextureName};
    for (NameString* name : names)
        *name = NameString();
}

void OstrakGraphicsConfig::PreloadTemplates()
{
    // DefaultDwellerDeathTextureName is absent because it names a texture, not a template;
    // CollectResourceNames handles it. The order is the order of prefetching and differs slightly
    // from the table in Clear.
    const NameString* names[] = {&PhotoEffectEndLogEnvelope,
                                 &PhotoEffectCharacterPortraitEnvelope,
                                 &DefaultChoppingDebrisTemplateName,
                                 &DroppedItemTemplate,
                                 &SelectedCharacterOutlineEnvelopeTemplateName,
                                 &NeutralCharacterOutlineEnvelopeTemplateName,
                                 &HiddenCharacterOutlineEnvelopeTemplateName,
                                 &SoundVisualizationTemplateName,
                                 &EnemySoundVisualizationTemplateName,
                                 &HitVisualizationTemplateName};
    for (const NameString* name : names)
        gTemplateManager.PrefetchTemplate(name->GetText());
}

void OstrakGraphicsConfig::CollectResourceNames(DynArray<NameString>& names)
{
    // The name is compared with everything the caller has gathered so far. An empty texture name
    // is treated like any other and is added if the list has no empty name yet.
    for (const NameString& name : names)
        if (name == DefaultDwellerDeathTextureName)
            return;
    // Grows a full list by doubling before the add, with 2 as the first step because doubling 0
    // would stay 0: a capacity of 0 becomes 2, then 4, then 8.
    if (names.Size() == names.GetMaxSize())
        names.SetMaxSize(names.GetMaxSize() ? names.GetMaxSize() * 2 : 2);
    names.Add(DefaultDwellerDeathTextureName);
}

OstrakGraphicsConfig gOstrakGraphicsConfig;
