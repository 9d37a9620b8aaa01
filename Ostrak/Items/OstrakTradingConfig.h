// OstrakTradingConfig: every trader the player can meet: what he may offer
// (how likely, how many), what he buys and at what factor, what he keeps,
// the spread of his selling prices, his side trading on the days the player
// is away and the graded comments and verdicts of a trade. Loaded from
// "common/OstrakTradingConfig.bin"; read-only afterwards; the trading
// components keep pointers to its trader records. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

// One item a trader may offer.
struct OstrakTraderItemOfferConfig
{
    NameString Name;
    // Selling price factor.
    float ValueMultiplier = 1.0f;
    // Chance (0..1) of being in fresh stock; also the weight in side trading.
    float OccuranceProbability = 1.0f;
    uint32_t MinQuantity = 1;
    // Fresh stock holds MinQuantity plus a draw below MaxQuantity - MinQuantity.
    uint32_t MaxQuantity = 1;

    RTTI_DECLARE_RECORD(OstrakTraderItemOfferConfig)
};

// One item a trader buys.
struct OstrakTraderItemDemandConfig
{
    NameString Name;
    // Buying price factor.
    float ValueMultiplier = 1.0f;
    // Handing one over ends the trade with result 4 instead of 1.
    bool Important = false;

    RTTI_DECLARE_RECORD(OstrakTraderItemDemandConfig)
};

// A graded comment: chosen when the compared value is at most Treshold.
struct OstrakTradingGrade
{
    int32_t Treshold = 0;
    // For a whole trade: 0 or more accepts, negative refuses.
    int32_t Grade = 0;
    NameString Speech;

    RTTI_DECLARE_RECORD(OstrakTradingGrade)

    // The first grade whose Treshold is at least the value, else the last;
    // null for an empty list.
    static const OstrakTradingGrade* Choose(const DynArray<OstrakTradingGrade>& grades, float value);
};

struct OstrakTraderConfig
{
    // Editor colour; never in the compact binary form.
    uint32_t BarColor = 64;
    NameString Name;
    NameString StringName;
    bool AcceptsAllItems = false;
    float MinSellValueMultiplier = 1.0f;
    float MaxSellValueMultiplier = 1.0f;
    NameString GreetingsSpeech;
    NameString EmptyTableSpeech;
    NameString NoTraderOfferSpeech;
    NameString NoPlayerOfferSpeech;
    // Side trading, per day away.
    float DailySellingValue = 0.0f;
    float BoughtItemsSellProbability = 2.0f;
    float DailyGainedItemsValuePercentage = 0.0f;
    DynArray<OstrakTraderItemOfferConfig> OfferedItems;
    DynArray<OstrakTraderItemDemandConfig> AcceptedItems;
    DynArray<NameString> ExcludedFromOfferItems;
    DynArray<OstrakTradingGrade> OfferGrades;
    DynArray<OstrakTradingGrade> OfferedItemGrades;
    DynArray<OstrakTradingGrade> AcceptedItemGrades;

    // The first offer of the item, or null.
    const OstrakTraderItemOfferConfig* FindOffer(const NameString& name) const;
    bool IsExcludedFromOffer(const NameString& name) const;

    RTTI_DECLARE_RECORD(OstrakTraderConfig)
};

class OstrakTradingConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakTradingConfig)
public:
    OstrakTradingConfig() = default;
    ~OstrakTradingConfig() override = default;
    OstrakTradingConfig(const OstrakTradingConfig&) = delete;
    OstrakTradingConfig& operator=(const OstrakTradingConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakTradingConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Trading Config"; }
    void Clear() override { Entries.Clear(); }
    void OnBeforeDeserialize(uint32_t flags) override;
    // Warns about offered and demanded items missing from the item table;
    // the entries stay.
    void OnAfterDeserialize(uint32_t flags) override;

    // The first trader of the name; null after a console error when none.
    OstrakTraderConfig* FindTrader(const NameString& name);
    // The console warnings of the item check, for every trader in order.
    void CheckItems() const;

    DynArray<OstrakTraderConfig> Entries;
    // Off in the decoding copy of a load, so each missing item is told once.
    bool CheckItemsAfterLoad = true;
};

extern OstrakTradingConfig gOstrakTradingConfig;
