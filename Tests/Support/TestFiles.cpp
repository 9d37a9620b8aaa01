/*
 * Gives tests temporary folders, whole-file reading and writing, and the output of shell commands
 * and Python scripts. RunTestScript builds on RunCommand, and RandomSeedModel parses what its
 * script prints.
 */
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace TestSupport
{
std::string MakeTempDir(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer rather
    // than the string's c_str().
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = mkdtemp(buffer.data());
    return dir ? dir : "";
}

void RemoveTree(const std::string& dir)
{
    // Only paths below /tmp/ are removed. The empty string of a failed MakeTempDir and "/tmp/"
    // itself, five characters long, are ignored.
    if (dir.size() > 5 && dir.compare(0, 5, "/tmp/") == 0)
        std::system(("rm -rf '" + dir + "'").c_str());
}

namespace
{
// The folders of MakeProcessTempDir, removed as the process exits.
struct ProcessTempDirs
{
    std::vector<std::string> Dirs;
    ~ProcessTempDirs()
    {
        for (const std::string& dir : Dirs)
            RemoveTree(dir);
    }
};
}  // namespace

std::string MakeProcessTempDir(const char* prefix)
{
    // Created on the first call and destroyed at normal process exit, which triggers the removal.
    static ProcessTempDirs dirs;
    std::string dir = MakeTempDir(prefix);
    if (!dir.empty())
        dirs.Dirs.push_back(dir);
    return dir;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this function only; the calling test runs on.
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as empty.
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

std::string RunCommand(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        if (status)
            *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    // This is the wait status, not the plain exit code; 0 means success.
    const int result = pclose(pipe);
    if (status)
        *status = result;
    return output;
}

std::string RunTestScript(const std::string& script, const std::string& arguments, int* status)
{
    return RunCommand("python3 \"" + std::string(BRENIL_TEST_SCRIPTS_DIR) + "/" + script + "\" " + arguments, status);
}

std::vector<uint32_t> RandomSeedModel(const char* kind, int count, uint32_t w0, uint32_t w1, uint32_t w2)
{
    int status = -1;
    std::ostringstream args;
    args << count << " " << w0 << " " << w1 << " " << w2 << " 0 0";
    const std::string out = RunTestScript("random_seed_model.py", args.str(), &status);
    EXPECT_EQ(status, 0);
    std::istringstream lines(out);
    std::string line;
    std::vector<uint32_t> values;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string name;
        words >> name;
        // Uses the first line starting with the wanted word: "kind 5 7" gives {5, 7}. Without such
        // a line the result is empty.
        if (name != kind)
            continue;
        uint64_t v = 0;
        while (words >> v)
            values.push_back(static_cast<uint32_t>(v));
        break;
    }
    return values;
}
std::map<std::string, std::string> ParseKeyValueLines(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // Splits at the first equals sign, so "a=b=c" stores "b=c" under "a". Lines without one
        // are skipped, and a repeated key keeps its last value.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}
}  // namespace TestSupport
