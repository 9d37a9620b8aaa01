// Outside bytes as the host's online settings file: read or refused, never
// a crash, and whatever is taken cannot change what a request does (no
// path, query, user or second authority in a server; only hexadecimal
// digits in the key and the token).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "iPhone/OnlineSettings.h"

namespace
{
bool OnlyOf(const std::string& text, const char* allowed)
{
    return text.find_first_not_of(allowed) == std::string::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OnlineSettings settings;
    std::string error;
    if (!settings.ReadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error))
        return 0;
    static const char* const host = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:";
    static const char* const hex = "0123456789abcdefABCDEF";
    if (!OnlyOf(settings.AnalyticsServer, host) || !OnlyOf(settings.PushServer, host) ||
        !OnlyOf(settings.PushKey, hex) || !OnlyOf(settings.PushToken, hex) ||
        (!settings.PushKey.empty() && settings.PushKey.size() != 16) || settings.PushToken.size() % 2 != 0)
        std::abort();
    for (const std::string* suffix :
         {&settings.AnalyticsSuffix, &settings.PushRegisterSuffix, &settings.PushRemoveSuffix})
        for (char c : *suffix)
            if (c <= ' ' || c > '~')
                std::abort();
    return 0;
}
