// No analytics server is reached from this host: records are gathered as on
// the device and dropped when they are handed over.
#include "iPhone/BrenilAnalytics.h"

#include <cstdio>

namespace
{
bool gInitialized = false;
bool gGathering = false;
char gTable[128] = {};
int gValueCount = 0;
uint32_t gSentCount = 0;
}  // namespace

void BrenilAnalytics::Init() { gInitialized = true; }
void BrenilAnalytics::Close()
{
    gInitialized = false;
    gGathering = false;
}
bool BrenilAnalytics::IsInitialized() { return gInitialized; }

void BrenilAnalytics::Begin(const char* tableName)
{
    std::snprintf(gTable, sizeof(gTable), "%s", tableName ? tableName : "");
    gGathering = true;
    gValueCount = 0;
}

void BrenilAnalytics::End(bool send)
{
    if (!gGathering)
        return;
    gGathering = false;
    gValueCount = 0;
    if (send)
        ++gSentCount;
}

void BrenilAnalytics::AddInt(const char* name, int value)
{
    (void)name, (void)value;
    if (gGathering)
        ++gValueCount;
}

void BrenilAnalytics::AddFloat(const char* name, float value)
{
    (void)name, (void)value;
    if (gGathering)
        ++gValueCount;
}

void BrenilAnalytics::AddString(const char* name, const char* value)
{
    (void)name, (void)value;
    if (gGathering)
        ++gValueCount;
}

const char* BrenilAnalytics::GetGatheringTable() { return gGathering ? gTable : ""; }
int BrenilAnalytics::GetGatheredValueCount() { return gValueCount; }
uint32_t BrenilAnalytics::GetSentRecordCount() { return gSentCount; }
