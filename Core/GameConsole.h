// The engine's log: any thread formats a line with a severity and a channel.
#pragma once

#include <cstdint>

// Severities: 0, 1 information; 2 script output; 3 warning; 4 error.
// Channels: 0 general, 2 core, 3 resources, 4 game and scripts, 5 rendering,
// 6 sound and video, 7 entities and network, 8 server requests, 9 user
// interface, 10 container index errors.
class GameConsole
{
public:
    typedef void (*Callback)(uint8_t severity, uint8_t channel, const char* text);

    static void Init(const char* logFileName);
    static void Shutdown();

    static void Print(uint8_t severity, uint8_t channel, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static void PrintWarning(uint8_t channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Severity 4; returns only after the line is written.
    static void PrintError(uint8_t channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void PrintErrorChannel10(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void PrintText(uint8_t severity, uint8_t channel, const char* text);

    static void SetCallback(Callback callback);
};
