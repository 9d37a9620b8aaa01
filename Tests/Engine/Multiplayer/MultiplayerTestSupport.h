// Console capture and the Python reference for the multiplayer tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <cstring>

#include "Core/GameConsole.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Multiplayer/MPMethodCall.h"
#include "Engine/Multiplayer/Player.h"
#include "Support/TestFiles.h"

namespace MultiplayerTest
{
// Captures the console (standard error) while alive; Count stops the
// capture on its first call.
class ConsoleRecorder
{
public:
    // GoogleTest allows one capture of standard error at a time, so two recorders must not be
    // capturing together.
    ConsoleRecorder() { testing::internal::CaptureStderr(); }
    // Ends the capture even when the test never read the text; otherwise the next capture would
    // fail.
    ~ConsoleRecorder() { Text(); }
    const std::string& Text()
    {
        // The capture can be collected only once, so the text is kept and later calls return the
        // same copy. Output written after the first call is not in it.
        if (!Stopped)
        {
            // Flushing first brings lines still buffered by the console into the capture.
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
        // The search resumes one character after each match, so overlapping matches count too:
        // "aa" occurs twice in "aaa".
        for (size_t at = Text().find(text); at != std::string::npos; at = Text().find(text, at + 1))
            ++n;
        return n;
    }

private:
    std::string Captured;
    bool Stopped = false;
};

// The line's units as bytes (the tests' lines are ASCII).
inline std::string Ascii(const LuaUnicodeString& s)
{
    // Each unit is cut down to a char, so units beyond ASCII do not survive; RecordingDelegate
    // keeps the full line in Line for that reason.
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += char(s.Units[i]);
    return out;
}

// Records the hooks the engine calls, in order, as "Hook arguments" lines.
class RecordingDelegate : public GameDelegate
{
public:
    void OnGameHosted(int code) override { Add("OnGameHosted " + std::to_string(code)); }
    void OnGameJoined(int code) override { Add("OnGameJoined " + std::to_string(code)); }
    void OnGameDisconnected(int code) override { Add("OnGameDisconnected " + std::to_string(code)); }
    bool OnPlayerConnecting(uint32_t peerId) override
    {
        // Recorded before the answer is given, so a refused peer shows up in Calls as well.
        Add("OnPlayerConnecting " + std::to_string(peerId));
        return Accept;
    }
    void OnPlayerConnected(Player* p) override { Add("OnPlayerConnected " + std::to_string(p->PeerID)); }
    void OnPlayerReady(Player* p) override { Add("OnPlayerReady " + std::to_string(p->PeerID)); }
    void OnPlayerConnectionStall(Player* p) override { Add("OnPlayerConnectionStall " + std::to_string(p->PeerID)); }
    void OnPlayerConnectionResume(Player* p) override { Add("OnPlayerConnectionResume " + std::to_string(p->PeerID)); }
    void OnPlayerDisconnected(Player* p, uint32_t reason) override
    {
        Add("OnPlayerDisconnected " + std::to_string(p->PeerID) + " " + std::to_string(reason));
    }
    void OnChatMessage(bool flag, int kind, const LuaUnicodeString& line) override
    {
        // The bool is written as 1 or 0, so a call with true, 2 and "hi" becomes "OnChatMessage 1
        // 2 hi".
        Add("OnChatMessage " + std::to_string(flag) + " " + std::to_string(kind) + " " + Ascii(line));
        Line = line;
    }
    void CallReplicatedMethod(Player* sender, MPMethodCall* call) override
    {
        // Takes only the ids out of the two objects and keeps neither pointer, so the record stays
        // valid after the call returns.
        Add("CallReplicatedMethod " + std::to_string(sender->PeerID) + " " + std::to_string(call->MethodID));
    }
    void OnLobbyGameStartRequest(uint32_t a, int b, bool c, bool d) override
    {
        Add("OnLobbyGameStartRequest " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
            " " + std::to_string(d));
    }
    void OnLobbyUpdated() override { Add("OnLobbyUpdated"); }
    // Records the role the entity has at the moment of the call, not which entity it was.
    void OnTornOff(Entity* entity) override { Add("OnTornOff " + std::to_string(entity->GetMultiplayerRole())); }
    void OnLobbyJoinRequested() override { Add("OnLobbyJoinRequested"); }
    void OnLobbyError(int code) override { Add("OnLobbyError " + std::to_string(code)); }
    // Whether a call starting with text was recorded.
    bool Has(const std::string& text) const
    {
        // A prefix match: "OnGameJoined 1" is also satisfied by "OnGameJoined 12", so exact checks
        // should compare the entries of Calls.
        for (const std::string& c : Calls)
            if (c.compare(0, text.size(), text) == 0)
                return true;
        return false;
    }
    void Add(const std::string& call) { Calls.push_back(call); }

    std::vector<std::string> Calls;
    // The answer given to connecting peers; a test sets it to false to have them refused.
    bool Accept = true;
    LuaUnicodeString Line;
};

// Runs the script anew on each call and returns its key and value lines. Looking up a missing key
// with [] yields an empty string, so a comparison with a real value fails instead of passing
// unnoticed.
inline std::map<std::string, std::string> Reference(const std::string& arguments)
{
    return TestSupport::ParseKeyValueLines(TestSupport::RunTestScript("multiplayer_reference.py", arguments));
}

// Two lower-case digits a byte, high half first: 0x5A becomes "5a". The letter case matters,
// because results are compared as text with the reference.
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

// The inverse of Hex. A last digit without a partner is dropped ("abc" gives the single byte
// 0xAB), and std::stoul throws on a pair that does not start with a hex digit.
inline std::vector<uint8_t> Unhex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}
}  // namespace MultiplayerTest
