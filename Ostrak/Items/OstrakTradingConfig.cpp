/*
 * Binds the trader records to named properties, so that the property system can fill and edit
 * them, and answers lookups in the loaded data. A load clears the configuration, reads Entries
 * with the nested offers, demands and grades, and then checks the item names against the global
 * item table if the object's flag asks for it. Lookups are linear scans that return pointers into
 * the arrays themselves, so a result must not be kept across a reload or a change of the array.
 * Objects made through the class registration have the check switched off.
 */
#include "Ostrak/Items/OstrakTradingConfig.h"

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"

namespace
{
// The editor's colour names of a trader bar.
const char* const kBarColorNames[] = {"Black", "Red", "Green", "Yellow", "Blue", "Magenta", "Cyan", "White", nullptr};

// The decoding copy of a load reports nothing: the loaded object itself
// reports its missing items once.
void* CreateQuiet()
{
    OstrakTradingConfig* config = new OstrakTradingConfig();
    // Must be cleared before the object is handed out, because OnAfterDeserialize reads the flag
    // at the end of the load.
    config->CheckItemsAfterLoad = false;
    return config;
}

// Copies made by class name (the data compiler's, the editor's) are read
// where no item table is loaded: checking them against the empty table would
// call every item missing. The game's own table checks once the items are in.
RTTIPropertiesBase* CreateQuietForFactory(int32_t) { return static_cast<OstrakTradingConfig*>(CreateQuiet()); }

// Looks in the global item table at the moment of the call, so the answer is meaningful only once
// that table is loaded.
bool InItemTable(const NameString& name) { return gOstrakItemConfig.GetEntryByName(name) != nullptr; }
}  // namespace

// ---- Records

RTTI_IMPLEMENT_RECORD(OstrakTraderItemOfferConfig, "An item a trader may offer")

void OstrakTraderItemOfferConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTraderItemOfferConfig C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    m->AddFloatProperty("ValueMultiplier", &C::ValueMultiplier, 0, nullptr, "Selling price factor");
    m->AddFloatProperty("OccuranceProbability", &C::OccuranceProbability, 0, nullptr,
                        "Chance of being in fresh stock; weight in side trading");
    m->AddEnumProperty("MinQuantity", &C::MinQuantity, 0, nullptr, "Least units in fresh stock");
    m->AddEnumProperty("MaxQuantity", &C::MaxQuantity, 0, nullptr, "Bound of the units in fresh stock");
}

RTTI_IMPLEMENT_RECORD(OstrakTraderItemDemandConfig, "An item a trader buys")

void OstrakTraderItemDemandConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTraderItemDemandConfig C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    m->AddFloatProperty("ValueMultiplier", &C::ValueMultiplier, 0, nullptr, "Buying price factor");
    m->AddBoolProperty("Important", &C::Important, 0, nullptr, "Handing one over marks the trade's result");
}

// One record type serves three lists: OfferGrades compares a trade's balance, the two item lists
// compare a price.
RTTI_IMPLEMENT_RECORD(OstrakTradingGrade, "A graded comment of a trader")

void OstrakTradingGrade::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTradingGrade C;
    m->AddIntProperty("Grade", &C::Grade, 0, nullptr, "For a whole trade: 0 or more accepts it");
    m->AddIntProperty("Treshold", &C::Treshold, 0, nullptr, "Upper bound of the compared value");
    m->AddNameStringProperty("Speech", &C::Speech, 0, nullptr, "Speech key spoken for the grade");
}

// Returns the first grade, in list order, whose Treshold is at least the value, so the list must
// be sorted by ascending Treshold. With bounds 0, 10 and 50, a value of -5 takes the first, 10
// still takes the second, 10.5 takes the third. Grade plays no part in the choice; reading it as a
// verdict is left to the caller.
const OstrakTradingGrade* OstrakTradingGrade::Choose(const DynArray<OstrakTradingGrade>& grades, float value)
{
    // An empty list has no last element to fall back on, so callers must be ready for null.
    if (grades.Size() == 0)
        return nullptr;
    for (const OstrakTradingGrade& grade : grades)
        if (static_cast<float>(grade.Treshold) >= value)
            return &grade;
    // A value above every bound gets the last grade: with bounds 0, 10 and 50, a value of 80 is
    // graded like 50. The last Treshold therefore never limits anything in a sorted list.
    return &grades.Last();
}

RTTI_IMPLEMENT_RECORD(OstrakTraderConfig, "A trader's offers, demands, prices and comments")

void OstrakTraderConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTraderConfig C;
    typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTradingGrade> Grades;
    // The name list ends with a null pointer, which must stay last when colours are added. The
    // casts are needed because the list is constant and the parameter is not; the flag keeps this
    // editor value out of binary data.
    m->AddEnumProperty("Bar color", &C::BarColor, PROP_DONOTSERIALIZEBINARY,
                       const_cast<void*>(static_cast<const void*>(kBarColorNames)), "Editor colour");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "The trader's key");
    m->AddNameStringProperty("StringName", &C::StringName, 0, nullptr, "Localisation key of the shown name");
    m->AddBoolProperty("AcceptsAllItems", &C::AcceptsAllItems, 0, nullptr, "Buys items not listed as accepted too");
    m->AddFloatProperty("MinSellValueMultiplier", &C::MinSellValueMultiplier, 0, nullptr,
                        "Lower end of the random selling price factor");
    m->AddFloatProperty("MaxSellValueMultiplier", &C::MaxSellValueMultiplier, 0, nullptr,
                        "Upper end of the random selling price factor");
    // The editor's group says three members; four speech keys follow.
    m->AddGroupProperty("Speeches", 3, 0, "Speeches");
    m->AddNameStringProperty("GreetingsSpeech", &C::GreetingsSpeech, 0, nullptr, "Greeting when a trade opens");
    m->AddNameStringProperty("EmptyTableSpeech", &C::EmptyTableSpeech, 0, nullptr, "Neither side offers anything");
    m->AddNameStringProperty("NoTraderOfferSpeech", &C::NoTraderOfferSpeech, 0, nullptr,
                             "The player offers and the trader nothing");
    m->AddNameStringProperty("NoPlayerOfferSpeech", &C::NoPlayerOfferSpeech, 0, nullptr,
                             "The player wants items and offers nothing");
    // The count of 3 covers the three float properties registered right after it, so their order
    // and number belong together with this line.
    m->AddGroupProperty("Side Trading", 3, 0, "Side trading");
    m->AddFloatProperty("DailySellingValue", &C::DailySellingValue, 0, nullptr,
                        "Item value sold to others per day away");
    m->AddFloatProperty("BoughtItemsSellProbability", &C::BoughtItemsSellProbability, 0, nullptr,
                        "Side-selling weight of an item not offered");
    m->AddFloatProperty("DailyGainedItemsValuePercentage", &C::DailyGainedItemsValuePercentage, 0, nullptr,
                        "Fraction of the restock value bought in per day away");
    // The elements are embedded in the array as whole records, not as pointers, so growing or
    // reloading the array can move them.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTraderItemOfferConfig>>(
        "OfferedItems", &C::OfferedItems, 0x100000, nullptr, "What the trader may offer");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTraderItemDemandConfig>>(
        "AcceptedItems", &C::AcceptedItems, 0x100000, nullptr, "What the trader buys");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "ExcludedFromOfferItems", &C::ExcludedFromOfferItems, 0x100000, nullptr,
        "Items the trader keeps when he buys them");
    m->AddMemberProperty<Grades>("OfferGrades", &C::OfferGrades, 0x100000, nullptr,
                                 "Verdict and comment on a whole trade, by its balance");
    m->AddMemberProperty<Grades>("OfferedItemGrades", &C::OfferedItemGrades, 0x100000, nullptr,
                                 "Comment on one of the trader's items, by its price");
    m->AddMemberProperty<Grades>("AcceptedItemGrades", &C::AcceptedItemGrades, 0x100000, nullptr,
                                 "Comment on one of the player's items, by its price");
}

// Null means the trader does not offer the item. If a name is listed twice, the earlier record
// wins and the later one is not reached.
const OstrakTraderItemOfferConfig* OstrakTraderConfig::FindOffer(const NameString& name) const
{
    for (const OstrakTraderItemOfferConfig& offer : OfferedItems)
        if (offer.Name == name)
            return &offer;
    return nullptr;
}

// Exact name comparison; an empty list excludes nothing.
bool OstrakTraderConfig::IsExcludedFromOffer(const NameString& name) const
{
    for (const NameString& excluded : ExcludedFromOfferItems)
        if (excluded == name)
            return true;
    return false;
}

// ---- The configuration

RTTIPropertyManager* OstrakTradingConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// Both creation routes, the class factory and the manager's own CreateFunction, end in
// CreateQuiet. The factory needs a base class pointer, so its wrapper casts the untyped pointer
// back to OstrakTradingConfig first and only then converts it to the base; casting directly to the
// base would be wrong wherever the two addresses differ.
RTTI_IMPLEMENT_BUILDER(OstrakTradingConfig, (void)0, "RTTIPropertiesBase", "Ostrak Trading Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &CreateQuietForFactory),
                        manager->CreateFunction = &CreateQuiet,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTradingConfig>))

void OstrakTradingConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTraderConfig>>(
        "Entries", &OstrakTradingConfig::Entries, 0x100000, nullptr, "One record per trader");
}

// Runs before any property is read, so a second load does not start on top of the first one's
// records.
void OstrakTradingConfig::OnBeforeDeserialize(uint32_t) { Clear(); }

// By now Entries is filled, which the check depends on.
void OstrakTradingConfig::OnAfterDeserialize(uint32_t)
{
    if (CheckItemsAfterLoad)
        CheckItems();
}

// Only reports: a record with an unknown item stays in its list, so code that uses the names must
// cope with items missing from the table. The warning is repeated for each listing, so one unknown
// item offered by two traders gives two lines.
void OstrakTradingConfig::CheckItems() const
{
    for (const OstrakTraderConfig& trader : Entries)
    {
        for (const OstrakTraderItemOfferConfig& offer : trader.OfferedItems)
            if (!InItemTable(offer.Name))
                GameConsole::PrintWarning(4, "WARNING! Trader [%s] offers non-existing item: [%s]",
                                          trader.Name.GetTextSafe(), offer.Name.GetTextSafe());
        for (const OstrakTraderItemDemandConfig& demand : trader.AcceptedItems)
            if (!InItemTable(demand.Name))
                GameConsole::PrintWarning(4, "WARNING! Trader [%s] demands non-existing item: [%s]",
                                          trader.Name.GetTextSafe(), demand.Name.GetTextSafe());
    }
}

// The result is a modifiable pointer to the configuration's own record, shared by everyone who
// looks up the same name, so a change through it is seen by all of them. With duplicate names the
// first record is returned. A miss prints an error on every call, which makes this unsuitable for
// merely probing whether a trader exists.
OstrakTraderConfig* OstrakTradingConfig::FindTrader(const NameString& name)
{
    for (OstrakTraderConfig& trader : Entries)
        if (trader.Name == name)
            return &trader;
    GameConsole::PrintError(0, "Trader with name: %s not found :<", name.GetTextSafe());
    return nullptr;
}

// A global object built during static initialisation; initialisers of globals in other source
// files must not rely on it being constructed already.
OstrakTradingConfig gOstrakTradingConfig;
