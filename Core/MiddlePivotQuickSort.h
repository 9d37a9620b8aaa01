// The in-place quicksort several of the game's lists are ordered with, so
// that elements the order does not tell apart end where the data expects
// them: over [first, last] the middle element ((first + last) / 2) is the
// pivot and its slot takes the last element; one forward pass swaps every
// element that belongs before the pivot to the next front position; the
// pivot then goes to that position (its element to the last slot) and both
// sides are sorted the same way. Not stable.
#pragma once

#include "Core/DynArray.h"

template <class T, class BelongsBefore>
void MiddlePivotQuickSort(DynArray<T>& list, int first, int last, BelongsBefore belongsBefore)
{
    while (first < last)
    {
        const int middle = first + (last - first) / 2;
        const T pivot = list[middle];
        list[middle] = list[last];
        int i = first;
        for (int k = first; k < last; ++k)
            if (belongsBefore(list[k], pivot))
            {
                const T swap = list[k];
                list[k] = list[i];
                list[i] = swap;
                ++i;
            }
        list[last] = list[i];
        list[i] = pivot;
        MiddlePivotQuickSort(list, first, i - 1, belongsBefore);
        first = i + 1;
    }
}
