// OstrakGraphicsConfig: the templates, envelopes and the one texture of the
// game's visual feedback (photo looks, dropped items, chopping debris,
// character outlines, sound and hit visualisations, a dead dweller's
// picture). Loaded from "common/OstrakGraphicsConfig.bin".
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakGraphicsConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakGraphicsConfig)
public:
    OstrakGraphicsConfig();
    ~OstrakGraphicsConfig() override = default;
    OstrakGraphicsConfig(const OstrakGraphicsConfig&) = delete;
    OstrakGraphicsConfig& operator=(const OstrakGraphicsConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakGraphicsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Graphics Config"; }
    // Empties the eleven names; the tile vector stays.
    void Clear() override;
    // Prefetches the ten template and envelope names, empty ones included.
    void PreloadTemplates() override;
    // Adds the dead-dweller texture unless the list already holds it.
    void CollectResourceNames(DynArray<NameString>& names) override;

    NameString PhotoEffectEndLogEnvelope;
    NameString PhotoEffectCharacterPortraitEnvelope;
    NameString DroppedItemTemplate;
    NameString DefaultChoppingDebrisTemplateName;
    NameString SelectedCharacterOutlineEnvelopeTemplateName;
    NameString NeutralCharacterOutlineEnvelopeTemplateName;
    NameString HiddenCharacterOutlineEnvelopeTemplateName;
    NameString SoundVisualizationTemplateName;
    NameString EnemySoundVisualizationTemplateName;
    NameString HitVisualizationTemplateName;
    NameString DefaultDwellerDeathTextureName;
    Vector DefaultDwellerDeathTextureTileData;
};

extern OstrakGraphicsConfig gOstrakGraphicsConfig;
