// Push-notification registration: the device token the platform hands over
// is reported to the device-registration server with one HTTP GET that
// carries the token scrambled (token1), its digest (token2) and the product
// code. The request runs on a worker thread; its response is ignored and a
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
    // "host" or "host:port" (8080 when none); the scramble key (16
    // hexadecimal digits); the digest suffixes of a registration and a removal.
    static void SetServer(const char* hostAndPort, const char* key, const char* registerSuffix,
                          const char* removeSuffix);
    // Logs "[Push] Registering..."; on this host the device token is a
    // setting: with one (hexadecimal text) it is reported at once.
    static void RegisterForPushNotifications(const char* deviceTokenHex);
    // The platform's token: logs its length, writes it as "%02X" digits and
    // reports it.
    static void OnDeviceToken(const uint8_t* token, size_t length);
    // Logs "[Push] Unregistering..."; this host keeps no registration.
    static void UnregisterForPushNotifications();
    // The platform's other answers, only logged: a failed registration, a
    // notification received, and one shown while the game is in front,
    // which is presented with badge, sound and alert (the options returned).
    static void OnRegistrationFailed(int code, const char* description);
    static void OnNotificationReceived();
    static const uint32_t PRESENT_BADGE_SOUND_ALERT = 7;
    static uint32_t OnNotificationWillPresent(const char* userInfo);

    // Builds and sends the registration request for a token text.
    static void SendPushDeviceToken(const char* productCode, const char* token, bool remove);
    // The request's path and query, "/ovrik/DeviceHandlerServlet?token1=…".
    static std::string BuildRequestPath(const char* productCode, const char* token, bool remove);
    // Waits (up to the milliseconds given) until no request runs.
    static bool WaitForRequests(uint32_t milliseconds);
};
