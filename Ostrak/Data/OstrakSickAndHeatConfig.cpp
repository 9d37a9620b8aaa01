/*
 * Registers the ten tuning values of the sickness, freezing and heat curves as named float
 * properties and defines the one global instance that holds them. No curve is computed here; a
 * value that no load replaces keeps the initialiser from its member declaration, for example 24
 * for OptimumTemp.
 */
#include "Ostrak/Data/OstrakSickAndHeatConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakSickAndHeatConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakSickAndHeatConfig, (void)0, "RTTIPropertiesBase", "Sickness, freezing and heat curves",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSickAndHeatConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSickAndHeatConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSickAndHeatConfig>))

void OstrakSickAndHeatConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSickAndHeatConfig C;
    m->AddFloatProperty("Heat Coefficient", &C::HeatCoefficient, 0, nullptr,
                        "Scale of the heaters' contribution to the shelter temperature");
    // With the default exponent of 0.5 this is a square root: four times the summed heat only
    // doubles the result.
    m->AddFloatProperty("Heat Curvature", &C::HeatCurvature, 0, nullptr, "Exponent of the summed heat");
    m->AddFloatProperty("Sick Coefficient", &C::SickCoefficient, 0, nullptr, "Scale of the sickness curve");
    m->AddFloatProperty("Sick Curvature", &C::SickCurvature, 0, nullptr, "Exponent of the sickness curve");
    m->AddFloatProperty("Optimum Temp.", &C::OptimumTemp, 0, nullptr,
                        "Temperature at and above which the sickness curve gives its minimum");
    m->AddFloatProperty("Freezing Coefficient", &C::FreezingCoefficient, 0, nullptr, "Scale of the freezing curve");
    // The default exponent of 2 squares its input, so twice the input gives four times the result.
    m->AddFloatProperty("Freezing Curvature", &C::FreezingCurvature, 0, nullptr, "Exponent of the freezing curve");
    m->AddFloatProperty("Freezing Temp.", &C::FreezingTemp, 0, nullptr, "Temperature below which dwellers freeze");
    // Both bounds are registered as independent floats and nothing here compares them, so Min not
    // exceeding Max is up to the data.
    m->AddFloatProperty("Min Sick Probability", &C::MinSickProbability, 0, nullptr,
                        "Lower clamp of the hourly chance of sickness");
    m->AddFloatProperty("Max Sick Probability", &C::MaxSickProbability, 0, nullptr,
                        "Upper clamp of the hourly chance of sickness");
}

// Filled with the member defaults on construction, so it holds usable numbers even before a load.
OstrakSickAndHeatConfig gOstrakSickAndHeatConfig;
