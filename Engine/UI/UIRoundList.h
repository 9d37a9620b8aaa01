// UIRoundList: a list of consecutive numbers used as a number picker whose
// values wrap around. It builds one entry per number of its range from the
// child recipe "RoundListEntry" and puts the last two entries above the
// first, so that the list shows the end of the range before its start.
#pragma once

#include "Engine/UI/UIList.h"

class UIRoundList : public UIList
{
public:
    UIRoundList();
    static UIRoundList* Construct() { return new UIRoundList(); }

    bool IsUIRoundList() const override { return true; }
    // Builds the entries unless bit 0 of the build mode is set.
    void OnBuiltFromRecipe(uint32_t buildMode) override;

    // Stores the range; the entry count becomes to - from until the build
    // counts what it made.
    void SetRange(int32_t from, int32_t to);
    // One entry per number, its "Value" texts showing it; then the last two
    // entries are thrown above the first.
    void BuildEntries();

    virtual void OnRingHookA() {}
    virtual bool OnRingHookB() { return true; }
    virtual bool OnRingHookC() { return true; }

    int32_t GetRangeFrom() const { return RangeFrom; }
    int32_t GetRangeTo() const { return RangeTo; }
    int32_t GetRoundEntryCount() const { return RoundEntryCount; }
    float GetEntryHeight() const { return RoundEntryHeight; }

private:
    void ThrowLastElementUp();

    int32_t RangeFrom = 0, RangeTo = 10;
    int32_t RoundEntryCount = 10;
    float RoundEntryHeight = 0.0f;
    UIElement* First = nullptr;
    UIElement* Last = nullptr;
    float TopPosition = 0.0f, BottomThreshold = 0.0f;
};
