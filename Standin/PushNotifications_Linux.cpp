// Push registration over libcurl; the GET runs on a detached worker.
#include "iPhone/PushNotifications.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/GameConsole.h"

namespace
{
// Builds the request that registers or removes a push token and sends it as an HTTP GET, one
// detached thread for each request. The settings are strings shared under one mutex and copied out
// before hashing or network work, so the lock is held only briefly. SendPushDeviceToken counts a
// request before its thread starts, SendGet takes it off at the end, and WaitForRequests sleeps
// until the count is zero. The server has to be set first: without one, nothing is sent.
std::mutex gMutex;
std::condition_variable gIdle;
int gRunning = 0;
std::string gProductCode;
std::string gServer;
std::string gKey;
std::string gRegisterSuffix;
std::string gRemoveSuffix;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Other characters count as 0, so token1 still gets one digit for each character of the token.
    return 0;
}

// Claims the whole block as handled, since libcurl aborts the transfer when the count returned is
// smaller.
size_t DropResponse(char*, size_t size, size_t count, void*) { return size * count; }

void SendGet(const std::string& url)
{
    CURL* curl = curl_easy_init();
    if (curl)
    {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
        // Keeps libcurl from using signals for its timeouts, which do not suit a process with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DropResponse);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
    // Also reached when no handle could be created: the sender has already counted this request,
    // and a wait would otherwise run to its full timeout.
    std::lock_guard<std::mutex> lock(gMutex);
    --gRunning;
    gIdle.notify_all();
}
}  // namespace

void PushNotifications::SetProductCode(const char* code)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // The code goes into the request's query as it stands: letters and
    // digits only, or none.
    gProductCode.assign(code ? code : "", code ? strnlen(code, 8) : 0);
    // One bad character empties the whole code: "AB-1" becomes "", not "AB1". Only the first 8
    // characters are kept and checked.
    for (char c : gProductCode)
        if (!std::isalnum(static_cast<unsigned char>(c)))
        {
            gProductCode.clear();
            break;
        }
}

void PushNotifications::SetServer(const char* hostAndPort, const char* key, const char* registerSuffix,
                                  const char* removeSuffix)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gServer = hostAndPort ? hostAndPort : "";
    gKey = key ? key : "";
    gRegisterSuffix = registerSuffix ? registerSuffix : "";
    gRemoveSuffix = removeSuffix ? removeSuffix : "";
}

std::string PushNotifications::GetProductCode()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gProductCode;
}

std::string PushNotifications::BuildRequestPath(const char* productCode, const char* token, bool remove)
{
    std::string key, suffix;
    {
        // One lock for both copies, so key and suffix come from the same SetServer call.
        std::lock_guard<std::mutex> lock(gMutex);
        key = gKey;
        suffix = remove ? gRemoveSuffix : gRegisterSuffix;
    }
    const std::string tokenText = token ? token : "";
    // token2: the digest of the token and the suffix, upper case.
    const std::string signedText = tokenText + suffix;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(signedText.data(), signedText.size(), digest, &size, EVP_md5(), nullptr);
    std::string token2;
    char digits[3];
    for (unsigned i = 0; i < size && i < 16; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02X", digest[i]);
        token2 += digits;
    }
    // token1: every hexadecimal digit of the token XOR the key's digit at
    // the same place (the key repeats), lower case.
    std::string token1;
    for (size_t i = 0; i < tokenText.size(); ++i)
    {
        // The key repeats every 16 places whatever its length, and places beyond a shorter key
        // leave the digit as it is. Token digit "a" with key digit "3" gives 10 XOR 3 = 9.
        const int k = i % 16 < key.size() ? HexValue(key[i % 16]) : 0;
        std::snprintf(digits, sizeof(digits), "%x", HexValue(tokenText[i]) ^ k);
        token1 += digits;
    }
    std::string path = "/ovrik/DeviceHandlerServlet?token1=" + token1 + "&token2=" + token2 + "&x=1";
    // The product code cannot add parameters or change the path: anything
    // but letters, digits and "-._~" is percent-encoded.
    if (productCode && *productCode)
    {
        path += "&gtag=";
        for (const char* c = productCode; *c; ++c)
        {
            if (std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("-._~", *c))
                path += *c;
            else
            {
                // The cast keeps bytes above 0x7F from being sign-extended: 0xE9 prints as "E9",
                // where a negative char would print as "FF" after the cut to two digits.
                std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(*c));
                path += '%';
                path += digits;
            }
        }
    }
    return path;
}

void PushNotifications::SendPushDeviceToken(const char* productCode, const char* token, bool remove)
{
    GameConsole::Print(0, 2, "[Push] Token: %s", token ? token : "");
    // Called before the lock below is taken, because it locks the same non-recursive mutex itself.
    const std::string path = BuildRequestPath(productCode, token, remove);
    std::string server;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        server = gServer;
        if (server.empty())
            return;
        // Counted before the thread exists, so a wait begun right after this call cannot miss the
        // request.
        ++gRunning;
    }
    static std::once_flag curlOnce;
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::string url =
        "http://" + server + (server.find(':') == std::string::npos ? ":8080" : "") + path;
    // The query stays out of the log: with the token logged above, token1
    // would give the scramble key away.
    GameConsole::Print(0, 2, "[Push] Request %s", url.substr(0, url.find('?')).c_str());
    std::thread(SendGet, url).detach();
}

bool PushNotifications::WaitForRequests(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(gMutex);
    // Returns true at once when nothing is running, and false if a request is still running when
    // the time is up.
    return gIdle.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return gRunning == 0; });
}
