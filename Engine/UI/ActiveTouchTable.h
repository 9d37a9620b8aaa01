// ActiveTouchTable: the platform's touches that are down, each with its
// position in the unit square of the view. Written by the platform's main
// thread as fingers go down, move and lift; read by the render side of
// elements that follow a touch and by the screens' press handling. One mutex
// guards every access.
#pragma once

#include <cstdint>

#include "Core/Vector.h"

class ActiveTouchTable
{
public:
    // Adds a record for a new key or moves the existing one.
    static void SetTouchPosition(uint64_t key, float x, float y);
    // Drops the key's record (the last record takes its place).
    static void RemoveTouch(uint64_t key);
    // False, leaving x and y untouched, when the key has no record.
    static bool GetTouchPosition(uint64_t key, float& x, float& y);
    static bool IsTouchDown(uint64_t key);
    // Always false: the position recorded with a tap is kept as it is.
    static bool GetTapPositionOverride(uint64_t key, Vector& point);
    // Copies up to `capacity` records; returns how many there are.
    static int GetTouches(uint64_t* keys, Vector* points, int capacity);
    // Drops every record (tests and shutdown).
    static void Clear();
};
