// The online services' host settings: where analytics records and push
// registrations go and the values shared with those servers (digest
// suffixes, the scramble key), plus this host's stand-in for the device
// token the platform would hand over. They belong to the running program,
// not to the player's saved configuration: the game thread's configuration
// object holds them unsaved, and nothing here is ever logged.
//
// Sources, later ones winning: the environment (OSTRAK_ANALYTICS_SERVER,
// OSTRAK_ANALYTICS_SUFFIX, OSTRAK_PUSH_SERVER, OSTRAK_PUSH_KEY,
// OSTRAK_PUSH_SUFFIX, OSTRAK_PUSH_REMOVE_SUFFIX, OSTRAK_PUSH_TOKEN), then a
// host configuration file of "Name = value" lines (the host's --config).
// Without a server nothing leaves the process.
#pragma once

#include <string>

struct OnlineSettings
{
    std::string AnalyticsServer;  // "host" or "host:port"; port 8080 when none
    std::string AnalyticsSuffix;
    std::string PushServer;
    std::string PushKey;  // 16 hexadecimal digits
    std::string PushRegisterSuffix;
    std::string PushRemoveSuffix;
    std::string PushToken;  // hexadecimal digits, two a byte

    // Sets one setting by its file name ("AnalyticsServer", ...). A value
    // that could change more than the setting (a server naming a path, a
    // key that is not 16 digits, ...) is refused: false, with why in error
    // (naming the setting, never its value). An empty value clears it.
    bool Set(const std::string& name, const std::string& value, std::string& error);
    // The environment's variables; an unset one leaves the setting. False
    // when a set one is refused.
    bool ReadEnvironment(std::string& error);
    // A file of "Name = value" lines ('#' starts a comment line), at most
    // 64 KiB. False, with the line in error, on anything it does not take.
    bool ReadFile(const std::string& path, std::string& error);
    // The same for a file's text already read; origin names it in errors.
    bool ReadText(const std::string& text, const std::string& origin, std::string& error);
    // Hands the settings to the analytics client and the push registration.
    void Apply() const;
    bool HasAnalyticsServer() const { return !AnalyticsServer.empty(); }
};
