// Push-notification registration (asked for by PushNotificationSystemHelper,
// answered to the application delegate, iPhone/AppDelegate.h): the device
// token the platform hands over is reported to the device-registration
// server with one HTTP GET that carries the token scrambled (token1), its
// digest (token2) and the product code. The request runs on a worker thread; its response is ignored and a
// failure is not retried (the next launch reports again).
//
// The server's host, the 16-digit scramble key and the two digest suffixes
// are settings shared with the server, never logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PushNotifications
{
public:
    // The product code (at most 8 characters) sent as "gtag".
    static void SetProductCode(const char* code);
    static std::string GetProductCode();
    // "host" or "host:port" (8080 when none); the scramble key (16
    // hexadecimal digits); the digest suffixes of a registration and a removal.
    static void SetServer(const char* hostAndPort, const char* key, const char* registerSuffix,
                          const char* removeSuffix);
    // Builds and sends the registration request for a token text.
    static void SendPushDeviceToken(const char* productCode, const char* token, bool remove);
    // The request's path and query, "/ovrik/DeviceHandlerServlet?token1=…".
    static std::string BuildRequestPath(const char* productCode, const char* token, bool remove);
    // Waits (up to the milliseconds given) until no request runs.
    static bool WaitForRequests(uint32_t milliseconds);
};
