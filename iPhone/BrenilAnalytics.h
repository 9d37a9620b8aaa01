// BrenilAnalytics: the analytics client. Scripts describe one record at a
// time on the game thread (a table name and named int, float and string
// values); End hands the finished record over for sending. Started by
// Game::Init when the game delegate enables analytics.
#pragma once

#include <cstdint>

class BrenilAnalytics
{
public:
    static void Init();
    static void Close();
    static bool IsInitialized();

    // Starts a record (one that was being gathered is dropped).
    static void Begin(const char* tableName);
    // Closes the record and, with send, hands it over for sending.
    static void End(bool send = true);
    // Values of the record being gathered; nothing without one.
    static void AddInt(const char* name, int value);
    static void AddFloat(const char* name, float value);
    static void AddString(const char* name, const char* value);

    // The table of the record being gathered ("" when none) and its value count.
    static const char* GetGatheringTable();
    static int GetGatheredValueCount();
    // Records handed over for sending since start.
    static uint32_t GetSentRecordCount();
};
