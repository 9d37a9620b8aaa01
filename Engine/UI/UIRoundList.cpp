/*
 * Builds a column of numbered entries once the base list is ready, then lifts the last two above
 * the top by position alone; their order among the siblings stays as it was.
 */
#include "Engine/UI/UIRoundList.h"

#include <cstdio>

#include "Core/GameConsole.h"

UIRoundList::UIRoundList() {}

void UIRoundList::SetRange(int32_t from, int32_t to)
{
    RangeFrom = from;
    RangeTo = to;
    // For 0 to 10 this stores 10, while BuildEntries, which includes both ends, counts 11.
    RoundEntryCount = to - from;
}

void UIRoundList::OnBuiltFromRecipe(uint32_t buildMode)
{
    UIList::OnBuiltFromRecipe(buildMode);
    if (!(buildMode & 1))
        BuildEntries();
}

void UIRoundList::BuildEntries()
{
    RoundEntryCount = 0;
    UIElement* made = nullptr;
    // The 64-bit counter lets the loop end even when RangeTo is the largest 32-bit value.
    if (RangeFrom <= RangeTo)
        for (int64_t n = RangeFrom; n <= RangeTo; ++n)
        {
            UIElement* entry = AddListElement("RoundListEntry", false, true);
            if (!entry)
                continue;
            char digits[16];
            std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(n));
            entry->SetTextOfNamedElements(NameString("Value"), NameString(digits), 0);
            ++RoundEntryCount;
            made = entry;
        }
    UIElement* root = GetContentRoot();
    First = root ? root->GetFirstChild() : nullptr;
    Last = root ? root->GetLastChild() : nullptr;
    if (made)
        RoundEntryHeight = made->GetGameSideSize().y;
    TopPosition = 0.0f;
    BottomThreshold = GetContentHeight() - 3.0f * RoundEntryHeight;
    ThrowLastElementUp();
    ThrowLastElementUp();
}

void UIRoundList::ThrowLastElementUp()
{
    if (!First || !Last)
        return;
    UIElement* thrown = Last;
    // With the range 0 to 10 and entries 40 high, the first call puts 10 at y -40 and the second
    // puts 9 at -80, so the column reads 9, 10, 0, 1.
    thrown->SetPositionXYZ(0.0f, TopPosition - RoundEntryHeight, 0.0f);
    TopPosition -= RoundEntryHeight;
    BottomThreshold -= RoundEntryHeight;
    UIElement* root = GetContentRoot();
    Last = thrown->GetPrevSibling() ? thrown->GetPrevSibling() : (root ? root->GetLastChild() : nullptr);
    First = thrown;
    GameConsole::Print(0, 9, "ThrowLastElementUp");
}
