// Console capture and the Python reference for the multiplayer tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <cstring>

#include "Core/GameConsole.h"
#include "Support/TestFiles.h"

namespace MultiplayerTest
{
// Captures the console (standard error) while alive; Count stops the
// capture on its first call.
class ConsoleRecorder
{
public:
    ConsoleRecorder() { testing::internal::CaptureStderr(); }
    ~ConsoleRecorder() { Text(); }
    const std::string& Text()
    {
        if (!Stopped)
        {
            GameConsole::Flush();
            Captured = testing::internal::GetCapturedStderr();
            Stopped = true;
        }
        return Captured;
    }
    // Occurrences of text in the captured output.
    int Count(const std::string& text)
    {
        int n = 0;
        for (size_t at = Text().find(text); at != std::string::npos; at = Text().find(text, at + 1))
            ++n;
        return n;
    }

private:
    std::string Captured;
    bool Stopped = false;
};

inline std::map<std::string, std::string> Reference(const std::string& arguments)
{
    return TestSupport::ParseKeyValueLines(TestSupport::RunTestScript("multiplayer_reference.py", arguments));
}

inline std::string Hex(const void* data, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i)
    {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

inline std::vector<uint8_t> Unhex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}
}  // namespace MultiplayerTest
