/*
 * Binds the criteria for a returning scavenger to the property system and gives them their
 * starting values, so they are usable without a load. The tag names get their defaults from the
 * constructor, the numeric thresholds from the initialisers in the class. A load passes through
 * OnBeforeDeserialize, which leaves those values in place for the stored ones to replace. The
 * object only holds values and makes no judgement itself; EmptyTagNames strips it of its names at
 * the end.
 */
#include "Ostrak/Data/OstrakScavengeReturnConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakScavengeReturnConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The class version 2 equals the highest property version set in RegisterProperties; the two
// belong together.
RTTI_IMPLEMENT_BUILDER(OstrakScavengeReturnConfig, (void)0, "RTTIPropertiesBase",
                       "Judgement of a returning scavenger's haul",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakScavengeReturnConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakScavengeReturnConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakScavengeReturnConfig>,
                        manager->SetClassVersion(2)))

void OstrakScavengeReturnConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakScavengeReturnConfig C;
    m->AddNameStringProperty("ValuableGoodsTag", &C::ValuableGoodsTag, 0, nullptr, "Tag for a valuable haul");
    m->AddFloatProperty("ValuableGoodsMinValue", &C::ValuableGoodsMinValue, 0, nullptr,
                        "Least total value of a valuable haul");
    m->AddNameStringProperty("InvaluableGoodsTag", &C::InvaluableGoodsTag, 0, nullptr, "Tag for a worthless haul");
    // With the defaults, a total value of 60 lies above the 20 of a worthless haul and below the
    // 100 of a valuable one, so it meets neither limit.
    m->AddFloatProperty("InvaluableGoodsMaxValue", &C::InvaluableGoodsMaxValue, 0, nullptr,
                        "Greatest total value of a worthless haul");
    m->AddNameStringProperty("LotsOfGoodsTag", &C::LotsOfGoodsTag, 0, nullptr, "Tag for a large haul");
    m->AddFloatProperty("LotsOfGoodsMinValue", &C::LotsOfGoodsMinValue, 0, nullptr,
                        "Least total value of a large haul");
    // A plain unsigned count, registered through the enum call with a null name table because it
    // is not a choice among names.
    m->AddEnumProperty("LotsOfGoodsMinSlots", &C::LotsOfGoodsMinSlots, 0, nullptr,
                       "Least number of occupied slots of a large haul");
    // A fraction of 1 in spite of the key: the default 0.8 stands for eight slots out of ten.
    m->AddFloatProperty("LotsOfGoodsMinInventoryPercentage", &C::LotsOfGoodsMinInventoryPercentage, 0, nullptr,
                        "Least fraction of the scavenger's slots a large haul occupies");
    m->AddNameStringProperty("FewGoodsTag", &C::FewGoodsTag, 0, nullptr, "Tag for a small haul");
    m->AddEnumProperty("FewGoodsMaxSlots", &C::FewGoodsMaxSlots, 0, nullptr,
                       "Greatest number of occupied slots of a small haul");
    m->AddNameStringProperty("IBroughtMedsTag", &C::IBroughtMedsTag, 0, nullptr, "Tag for needed medicine");
    m->AddNameStringProperty("IBroughtFoodTag", &C::IBroughtFoodTag, 0, nullptr, "Tag for needed food");
    m->AddNameStringProperty("IBroughtBandagesTag", &C::IBroughtBandagesTag, 0, nullptr, "Tag for needed bandages");
    m->AddNameStringProperty("IBroughtBrokenToy", &C::IBroughtBrokenToy, 0, nullptr, "Tag for a broken toy");
    // Gives version 2 to the property added just before, the broken toy tag. It must stay directly
    // behind that call, or the version would go to another property.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("CameBackSlightlyWoundedTag", &C::CameBackSlightlyWoundedTag, 0, nullptr,
                             "Tag for a wound level one higher than at the day's start");
    m->AddNameStringProperty("CameBackSeriouslyWoundedTag", &C::CameBackSeriouslyWoundedTag, 0, nullptr,
                             "Tag for a wound level more than one higher");
    m->AddNameStringProperty("CameBackLowerMoraleTag", &C::CameBackLowerMoraleTag, 0, nullptr,
                             "Tag for lower morale than at the day's start");
    m->AddNameStringProperty("CameBackHigherMoraleTag", &C::CameBackHigherMoraleTag, 0, nullptr,
                             "Tag for higher morale than at the day's start");
}

// A tag that the stored data lacks still has its name from here after a load.
OstrakScavengeReturnConfig::OstrakScavengeReturnConfig()
    : ValuableGoodsTag("BackFromScavenge_ValuableGoods"),
      InvaluableGoodsTag("BackFromScavenge_InvaluableGoods"),
      LotsOfGoodsTag("BackFromScavenge_LotsOfGoods"),
      FewGoodsTag("BackFromScavenge_FewGoods"),
      IBroughtMedsTag("BackFromScavenge_IBroughtMeds"),
      IBroughtFoodTag("BackFromScavenge_IBroughtFood"),
      IBroughtBandagesTag("BackFromScavenge_IBroughtBandages"),
      IBroughtBrokenToy("BackFromScavenge_IBroughtBrokenToy"),
      CameBackSlightlyWoundedTag("BackFromScavenge_CameBackSlightlyWounded"),
      CameBackSeriouslyWoundedTag("BackFromScavenge_CameBackSeriouslyWounded"),
      CameBackLowerMoraleTag("BackFromScavenge_CameBackLowerMorale"),
      CameBackHigherMoraleTag("BackFromScavenge_CameBackHigherMorale")
{
}

// Clear is empty in this class, so values from the constructor or an earlier load survive until
// stored ones replace them. Giving Clear a body would change what every load starts from.
void OstrakScavengeReturnConfig::OnBeforeDeserialize(uint32_t) { Clear(); }

void OstrakScavengeReturnConfig::EmptyTagNames()
{
    // The list is kept by hand: a tag member left out of it would keep its name after this call.
    // The thresholds are not names and stay as they are.
    NameString* tags[] = {&ValuableGoodsTag,          &InvaluableGoodsTag,          &LotsOfGoodsTag,
                          &FewGoodsTag,               &IBroughtMedsTag,             &IBroughtFoodTag,
                          &IBroughtBandagesTag,       &IBroughtBrokenToy,           &CameBackSlightlyWoundedTag,
                          &CameBackSeriouslyWoundedTag, &CameBackLowerMoraleTag,    &CameBackHigherMoraleTag};
    for (NameString* tag : tags)
        *tag = NameString();
}

OstrakScavengeReturnConfig gOstrakScavengeReturnConfig;
