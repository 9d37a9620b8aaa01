/*
 * Keeps an unordered list of touch records, found by a linear search for their key, so that one
 * thread can write positions while others read them. The methods that reach the list hold one
 * mutex for their whole run and hand out copies, not references into the list. The mutex is not
 * recursive, so none of them may call another while it holds the lock.
 */
#include "Engine/UI/ActiveTouchTable.h"

#include <mutex>

#include "Core/DynArray.h"

namespace
{
struct TouchRecord
{
    uint64_t Key;
    float X, Y, Z, W;
};

// Built on first use, so a call made while other globals are still being initialised finds it
// ready.
std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

// Takes no lock itself: callers hold TableLock() for as long as they use the reference.
DynArray<TouchRecord>& Records()
{
    static DynArray<TouchRecord> records;
    return records;
}

int FindRecord(const DynArray<TouchRecord>& records, uint64_t key)
{
    for (int i = 0; i < records.Size(); ++i)
        if (records[i].Key == key)
            return i;
    return -1;
}
}  // namespace

void ActiveTouchTable::SetTouchPosition(uint64_t key, float x, float y)
{
    std::lock_guard<std::mutex> lock(TableLock());
    DynArray<TouchRecord>& records = Records();
    int index = FindRecord(records, key);
    if (index < 0)
    {
        records.Add(TouchRecord{key, 0.0f, 0.0f, 0.0f, 1.0f});
        index = records.Size() - 1;
    }
    TouchRecord& record = records[index];
    record.X = x;
    record.Y = y;
    record.Z = 0.0f;
    record.W = 1.0f;
}

void ActiveTouchTable::RemoveTouch(uint64_t key)
{
    std::lock_guard<std::mutex> lock(TableLock());
    DynArray<TouchRecord>& records = Records();
    const int index = FindRecord(records, key);
    if (index >= 0)
        records.RemoveFast(index);
}

bool ActiveTouchTable::GetTouchPosition(uint64_t key, float& x, float& y)
{
    std::lock_guard<std::mutex> lock(TableLock());
    const DynArray<TouchRecord>& records = Records();
    const int index = FindRecord(records, key);
    if (index < 0)
        return false;
    x = records[index].X;
    y = records[index].Y;
    return true;
}

bool ActiveTouchTable::IsTouchDown(uint64_t key)
{
    std::lock_guard<std::mutex> lock(TableLock());
    return FindRecord(Records(), key) >= 0;
}

bool ActiveTouchTable::GetTapPositionOverride(uint64_t key, Vector& point)
{
    (void)key;
    (void)point;
    return false;
}

// The result counts the records, not the copies: with 5 touches and a capacity of 2 it fills 2
// entries and returns 5. Either array may be null.
int ActiveTouchTable::GetTouches(uint64_t* keys, Vector* points, int capacity)
{
    std::lock_guard<std::mutex> lock(TableLock());
    const DynArray<TouchRecord>& records = Records();
    for (int i = 0; i < records.Size() && i < capacity; ++i)
    {
        if (keys)
            keys[i] = records[i].Key;
        if (points)
            points[i] = Vector(records[i].X, records[i].Y, records[i].Z, records[i].W);
    }
    return records.Size();
}

void ActiveTouchTable::Clear()
{
    std::lock_guard<std::mutex> lock(TableLock());
    Records().Clear();
}
