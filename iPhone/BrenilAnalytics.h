// BrenilAnalytics: the analytics client. Scripts describe one record at a
// time on the game thread (a table name and named int, float and string
// values); End hands the finished record to the "ServerRequestThread", which
// writes it as one line of JSON and posts it to the analytics server with a
// digest of the body in the query. Started by Game::Init when the game
// delegate enables analytics and closed by Game::Close.
//
// Records are gathered in reusable slots (8 at first, 8 more whenever none is
// idle). Close aborts a send in progress and drops unsent records, so
// shutdown never waits for the network.
#pragma once

#include <cstdint>
#include <string>

class BrenilAnalytics
{
public:
    static const int NO_ACTIVE_REQUEST = -1;

    // The server ("host" or "host:port"; port 8080 when none) and the digest
    // suffix that the server shares. Without a server nothing leaves the
    // process: every send fails. Set before Init; never logged.
    static void SetServer(const char* hostAndPort, const char* digestSuffix);

    static void Init();
    static void Close();
    static bool IsInitialized();

    // Starts a record (logs "BrenilAnalytics: Begin [%s]").
    static void Begin(const char* tableName);
    // Closes the record and, with send, queues it for sending.
    static void End(bool send = true);
    // Values of the record being gathered; dropped without one.
    static void AddInt(const char* name, int value);
    static void AddFloat(const char* name, float value);
    static void AddString(const char* name, const char* value);

    // The table of the record being gathered ("" when none) and its value count.
    static const char* GetGatheringTable();
    static int GetGatheredValueCount();
    // Records queued for sending since start; the slots that exist.
    static uint32_t GetSentRecordCount();
    static int GetRequestSlotCount();
    // Waits (up to the milliseconds given) until every queued record was
    // sent or failed; false on time-out.
    static bool WaitUntilIdle(uint32_t milliseconds);

    // One value of a record: type 0 int, 1 float, 2 text.
    struct Value
    {
        const char* Name;
        int32_t Type;
        int32_t Int;
        float Float;
        const char* Text;
    };
    // The body the request thread would send for such a record: one line of
    // JSON with its members sorted, then a newline.
    static std::string WriteBody(const char* tableName, const Value* values, uint32_t count);

    // The body's digest: MD5 of the body followed by the suffix, as 32
    // lowercase hexadecimal digits.
    static void ComputeDigest(const char* body, const char* suffix, char out[33]);
};
