#include "Core/GameConsole.h"

#include <cstdarg>
#include <cstdio>

// First form of the log: lines go straight to standard error. The log writer
// thread with its HTML file and remote console replaces the body of Emit.
namespace
{
GameConsole::Callback gCallback = nullptr;

void Emit(uint8_t severity, uint8_t channel, const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    if (channel == 4 && gCallback)
        gCallback(severity, channel, text);
}

void EmitV(uint8_t severity, uint8_t channel, const char* format, va_list args)
{
    char buffer[8192];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    Emit(severity, channel, buffer);
}
}  // namespace

void GameConsole::Init(const char*) {}
void GameConsole::Shutdown() {}

void GameConsole::Print(uint8_t severity, uint8_t channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(severity, channel, format, args);
    va_end(args);
}

void GameConsole::PrintWarning(uint8_t channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(3, channel, format, args);
    va_end(args);
}

void GameConsole::PrintError(uint8_t channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(4, channel, format, args);
    va_end(args);
}

void GameConsole::PrintErrorChannel10(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(4, 10, format, args);
    va_end(args);
}

void GameConsole::PrintText(uint8_t severity, uint8_t channel, const char* text)
{
    if (text)
        Emit(severity, channel, text);
}

void GameConsole::SetCallback(Callback callback) { gCallback = callback; }
