// The analytics client over libcurl on the "ServerRequestThread".
#include "iPhone/BrenilAnalytics.h"

#include <curl/curl.h>
#include <json/json.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Thread.h"

namespace
{
// Gathers named values into one record at a time on the game thread and posts each finished record
// as JSON over HTTP from a request thread. Begin picks a slot, the Add calls fill its data, and
// End queues that data or leaves it unsent. Slots and the active index belong to the game thread.
// Only the data pointer crosses over in a message, and the atomic Done flag tells when the slot
// may be used again. Init must come before gathering, and Close hands all the data to the request
// thread for deletion before stopping it.
const uint32_t NAME_SIZE = 128;
const int SLOT_GROWTH = 8;
const long SEND_TIMEOUT_SECONDS = 60;
const long CONNECT_TIMEOUT_MS = 1000;

struct AnalyticsParameter
{
    char Name[NAME_SIZE];
    int32_t Type;  // 0 int, 1 float, 2 string
    int32_t IntValue;
    float FloatValue;
    char* StringValue;  // owned; null for an empty text
};

struct AnalyticsRequestData
{
    virtual ~AnalyticsRequestData() { ClearParameters(); }
    // Texts are freed first because AnalyticsParameter has no destructor of its own. Runs on the
    // request thread after a send, and again harmlessly from the destructor on the emptied list.
    void ClearParameters()
    {
        for (AnalyticsParameter* p : Parameters)
        {
            delete[] p->StringValue;
            delete p;
        }
        Parameters.clear();
    }
    // Set by the request thread as its last write to the data. The release store pairs with the
    // acquire load in IsIdle, so a game thread that sees true also sees the cleared parameters.
    std::atomic<bool> Done{false};
    bool Failed = false;
    char TableName[NAME_SIZE] = {};
    std::vector<AnalyticsParameter*> Parameters;
};

struct ServerRequest
{
    AnalyticsRequestData* Data;
    bool Started = false;
    bool GatheringInProgress = false;
    // A slot that was never sent, or whose gathering ended without sending, counts as idle because
    // Started is still false. Idle alone does not make it free: Begin also checks
    // GatheringInProgress.
    bool IsIdle() const { return !Started || Data->Done.load(std::memory_order_acquire); }
};

class ServerRequestThread : public Thread
{
public:
    ServerRequestThread() : Thread("ServerRequestThread", 8192, false, -1, 4194304) {}
};

ServerRequestThread* gThread = nullptr;
bool gInitialized = false;
// Index into gRequests rather than a pointer. It stays valid while the list grows, since slots are
// only appended until Close clears them.
int gActiveRequest = BrenilAnalytics::NO_ACTIVE_REQUEST;
std::vector<ServerRequest*> gRequests;
uint32_t gSentCount = 0;
std::atomic<bool> gAbort{false};
// Records queued but not yet finished. Raised on the game thread, lowered on the request thread
// and polled by WaitUntilIdle.
std::atomic<int> gOutstanding{0};
std::mutex gSettingsMutex;
std::string gServer;
std::string gSuffix;

// Cuts the name to 127 characters plus the terminator; a null source gives an empty name.
void CopyName(char* destination, const char* source)
{
    std::snprintf(destination, NAME_SIZE, "%s", source ? source : "");
}

// ---- Request thread.

size_t DropResponse(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl calls this during a transfer, and a nonzero return ends it with an error. This is how
// Close interrupts a send without waiting for its timeout.
int CheckAbort(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return gAbort.load() ? 1 : 0; }

// Returns true on failure, the sense that Failed stores.
bool PostToServer(const std::string& body)
{
    std::string server, suffix;
    {
        // The settings are copied so that the lock is not held during the transfer, which would
        // block SetServer for up to the send timeout.
        std::lock_guard<std::mutex> lock(gSettingsMutex);
        server = gServer;
        suffix = gSuffix;
    }
    if (server.empty() || gAbort.load())
    {
        GameConsole::Print(0, 8, "Server Connection Error: %s", server.empty() ? "no analytics server" : "closing");
        return true;
    }
    char digest[33];
    BrenilAnalytics::ComputeDigest(body.c_str(), suffix.c_str(), digest);
    // The port is added only when the setting has no colon: "host" becomes "host:8080", while
    // "host:9000" stays as it is.
    const std::string url = "http://" + server + (server.find(':') == std::string::npos ? ":8080" : "") +
                            "/ovrik/AnalyticsServlet?x=" + digest;
    CURL* curl = curl_easy_init();
    if (!curl)
        return true;
    char length[48];
    std::snprintf(length, sizeof(length), "Content-Length: %d", static_cast<int>(body.size()));
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, length);
    // An empty Expect header stops libcurl from asking for a "100 Continue" reply before it sends
    // a larger body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes, so the body must outlive
    // curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, SEND_TIMEOUT_SECONDS);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
    // Without a write callback libcurl would print the reply to standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DropResponse);
    // The progress callback is off by default; CheckAbort is called only with this set to 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK)
        GameConsole::Print(0, 8, "Server Connection Error: %s", curl_easy_strerror(result));
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result != CURLE_OK;
}

// Values are grouped by type, and a repeated name within a group keeps its last value. A group
// without values stays null: table "T" with the int n = 3 gives
// {"floatValues":null,"intValues":{"n":3},"stringValues":null,"tableName":"T"} and a newline. That
// newline is part of the body, so the digest covers it too.
std::string BuildBody(const AnalyticsRequestData& data)
{
    Json::Value ints, floats, strings;
    for (const AnalyticsParameter* p : data.Parameters)
    {
        if (p->Type == 0)
            ints[p->Name] = p->IntValue;
        else if (p->Type == 1)
            floats[p->Name] = static_cast<double>(p->FloatValue);
        else
            strings[p->Name] = p->StringValue ? p->StringValue : "";
    }
    Json::Value root(Json::objectValue);
    root["tableName"] = data.TableName;
    root["intValues"] = ints;
    root["floatValues"] = floats;
    root["stringValues"] = strings;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root) + "\n";
}

bool HasServer()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return !gServer.empty();
}

void SendRequest(AnalyticsRequestData& data)
{
    // Without a server the record goes nowhere: nothing is built, sent or
    // reported as a failed request.
    if (!HasServer())
    {
        data.ClearParameters();
        data.TableName[0] = 0;
        return;
    }
    const std::string body = BuildBody(data);
    GameConsole::Print(0, 8, "Request to send:\n%s", body.c_str());
    data.Failed = PostToServer(body);
    data.ClearParameters();
    data.TableName[0] = 0;
    GameConsole::Print(0, 8, "Request complete: %d", data.Failed ? 0 : 1);
}

void RunRequest(Thread& thread, uint32_t mode)
{
    AnalyticsRequestData* data = nullptr;
    if (!thread.ReadMessageData(&data, sizeof(data)) || !data)
        return;
    if (mode == 0)
    {
        SendRequest(*data);
        // Done is set before the count drops, so once WaitUntilIdle sees zero the slots are idle
        // as well. The data outlives this step because its deletion is another message to this
        // same thread.
        data->Done.store(true, std::memory_order_release);
        gOutstanding.fetch_sub(1);
    }
    else if (mode == 1)
    {
        delete data;
    }
    else
    {
        BR_ASSERT(false);
    }
}

// ---- Game thread.

void Post(uint32_t mode, AnalyticsRequestData* data)
{
    // Counted before the message is queued; otherwise the request thread could finish and subtract
    // first.
    if (mode == 0)
        gOutstanding.fetch_add(1);
    gThread->BeginFunctionCall(RunRequest, mode, sizeof(data));
    // Copies the pointer itself into the message, not the record. From here on the request thread
    // owns what it points to.
    gThread->WriteMessageData(&data, sizeof(data));
    gThread->EndMessage();
}

void AddSlots(int count)
{
    for (int i = 0; i < count; ++i)
    {
        ServerRequest* slot = new ServerRequest;
        slot->Data = new AnalyticsRequestData;
        gRequests.push_back(slot);
    }
}

// Gives null unless a record is open, which makes the Add calls do nothing before Init.
AnalyticsRequestData* GatheringData()
{
    if (!gInitialized)
        return nullptr;
    if (!BR_CHECK(gActiveRequest != BrenilAnalytics::NO_ACTIVE_REQUEST))
        return nullptr;
    ServerRequest* slot = gRequests[static_cast<size_t>(gActiveRequest)];
    return slot->GatheringInProgress && slot->IsIdle() ? slot->Data : nullptr;
}

void AppendParameter(AnalyticsRequestData* data, const char* name, int32_t type, int32_t intValue, float floatValue,
                     const char* text)
{
    AnalyticsParameter* p = new AnalyticsParameter();
    CopyName(p->Name, name);
    p->Type = type;
    p->IntValue = intValue;
    p->FloatValue = floatValue;
    p->StringValue = nullptr;
    // Null and empty texts are both stored as null, and BuildBody writes them back as "".
    if (text && *text)
    {
        const size_t length = std::strlen(text);
        p->StringValue = new char[length + 1];
        std::memcpy(p->StringValue, text, length + 1);
    }
    data->Parameters.push_back(p);
}

void AddParameter(const char* name, int32_t type, int32_t intValue, float floatValue, const char* text)
{
    if (AnalyticsRequestData* data = GatheringData())
        AppendParameter(data, name, type, intValue, floatValue, text);
}
}  // namespace

// Builds the body through the same steps as a real send but on the calling thread, with no need
// for Init. The local record frees its parameters on return.
std::string BrenilAnalytics::WriteBody(const char* tableName, const Value* values, uint32_t count)
{
    AnalyticsRequestData data;
    CopyName(data.TableName, tableName);
    for (uint32_t i = 0; values && i < count; ++i)
        AppendParameter(&data, values[i].Name, values[i].Type, values[i].Int, values[i].Float, values[i].Text);
    return BuildBody(data);
}

void BrenilAnalytics::SetServer(const char* hostAndPort, const char* digestSuffix)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gServer = hostAndPort ? hostAndPort : "";
    gSuffix = digestSuffix ? digestSuffix : "";
}

void BrenilAnalytics::ComputeDigest(const char* body, const char* suffix, char out[33])
{
    const std::string text = std::string(body ? body : "") + (suffix ? suffix : "");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    // Each pass writes two hex digits and a terminator that the next pass overwrites, so byte 10
    // becomes "0a". If the digest fails, size stays 0 and the result is 32 zeros.
    for (unsigned i = 0; i < 16; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", i < size ? digest[i] : 0);
    out[32] = 0;
}

void BrenilAnalytics::Init()
{
    BR_ASSERT(!gInitialized);
    BR_ASSERT(gActiveRequest == -1);
    if (gInitialized)
        return;
    static std::once_flag curlOnce;
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Clears what an earlier Close left set; otherwise every send after a second Init would give
    // up at once.
    gAbort.store(false);
    if (!gThread)
        gThread = new ServerRequestThread;
    gThread->Start();
    AddSlots(SLOT_GROWTH);
    gInitialized = true;
}

void BrenilAnalytics::Close()
{
    if (!gInitialized)
        return;
    // Sends in progress give up; records not yet sent are dropped.
    gAbort.store(true);
    gActiveRequest = NO_ACTIVE_REQUEST;
    for (ServerRequest* slot : gRequests)
    {
        // The data goes to the request thread, which may still be sending it, while the slot is
        // known only to this thread and can be deleted here.
        Post(1, slot->Data);
        delete slot;
    }
    gRequests.clear();
    gThread->Stop();
    gInitialized = false;
}

bool BrenilAnalytics::IsInitialized() { return gInitialized; }

void BrenilAnalytics::Begin(const char* tableName)
{
    GameConsole::Print(0, 2, "BrenilAnalytics: Begin [%s]", tableName ? tableName : "");
    if (!gInitialized)
        return;
    BR_ASSERT(gActiveRequest == NO_ACTIVE_REQUEST);
    int index = -1;
    for (size_t i = 0; i < gRequests.size() && index < 0; ++i)
        if (gRequests[i]->IsIdle() && !gRequests[i]->GatheringInProgress)
            index = static_cast<int>(i);
    if (index < 0)
    {
        const int count = static_cast<int>(gRequests.size());
        GameConsole::Print(0, 2, "BrenilAnalytics: no idle requests - resizing request list [%d -> %d]", count,
                           count + SLOT_GROWTH);
        AddSlots(SLOT_GROWTH);
        // The first of the new slots: with 8 busy slots the list grows to 16 and index 8 is taken.
        index = count;
    }
    ServerRequest* slot = gRequests[static_cast<size_t>(index)];
    BR_ASSERT(!slot->GatheringInProgress && slot->IsIdle());
    slot->Started = false;
    slot->GatheringInProgress = true;
    // The request thread deletes the old data after anything it still does with it.
    Post(1, slot->Data);
    // Fresh data starts with Done false and no parameters, as End asserts.
    slot->Data = new AnalyticsRequestData;
    CopyName(slot->Data->TableName, tableName);
    gActiveRequest = index;
}

void BrenilAnalytics::End(bool send)
{
    GameConsole::Print(0, 2, "BrenilAnalytics: End [%d]", send ? 1 : 0);
    if (!gInitialized)
        return;
    if (!BR_CHECK(gActiveRequest != NO_ACTIVE_REQUEST))
        return;
    ServerRequest* slot = gRequests[static_cast<size_t>(gActiveRequest)];
    if (slot->GatheringInProgress)
    {
        BR_ASSERT(!slot->Started);
        BR_ASSERT(!slot->Data->Done.load());
        if (send)
        {
            slot->Started = true;
            Post(0, slot->Data);
            // Counts records handed over for sending, including those that later fail or find no
            // server.
            ++gSentCount;
        }
        // Unsent data stays in the slot until Begin reuses it or Close deletes it.
        slot->GatheringInProgress = false;
    }
    gActiveRequest = NO_ACTIVE_REQUEST;
}

void BrenilAnalytics::AddInt(const char* name, int value) { AddParameter(name, 0, value, 0.0f, nullptr); }
void BrenilAnalytics::AddFloat(const char* name, float value) { AddParameter(name, 1, 0, value, nullptr); }
void BrenilAnalytics::AddString(const char* name, const char* value) { AddParameter(name, 2, 0, 0.0f, value); }

const char* BrenilAnalytics::GetGatheringTable()
{
    if (!gInitialized || gActiveRequest == NO_ACTIVE_REQUEST)
        return "";
    return gRequests[static_cast<size_t>(gActiveRequest)]->Data->TableName;
}

int BrenilAnalytics::GetGatheredValueCount()
{
    if (!gInitialized || gActiveRequest == NO_ACTIVE_REQUEST)
        return 0;
    return static_cast<int>(gRequests[static_cast<size_t>(gActiveRequest)]->Data->Parameters.size());
}

uint32_t BrenilAnalytics::GetSentRecordCount() { return gSentCount; }
int BrenilAnalytics::GetRequestSlotCount() { return static_cast<int>(gRequests.size()); }

// True once no send is outstanding, whether the sends succeeded or failed. With 0 milliseconds it
// checks once and does not sleep.
bool BrenilAnalytics::WaitUntilIdle(uint32_t milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (gOutstanding.load() > 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
