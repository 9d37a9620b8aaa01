// Temp folders, files and the Python fixture writers shared by the file system tests.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Support/TestFiles.h"

namespace ContainerTestSupport
{
inline std::string MakeTempDir()
{
    return TestSupport::MakeTempDir("brenil_container_");
}

using TestSupport::ReadFile;
using TestSupport::RemoveTree;
using TestSupport::WriteFile;

// Bytes that compress somewhat but not to nothing.
inline std::string SampleBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i % 7 == 0) ? rng() & 0xFF : 'a' + (rng() % 4));
    return bytes;
}

// Runs a command and returns its standard output; fails the test on a nonzero exit.
inline std::string RunCommand(const std::string& command)
{
    int status = 0;
    const std::string out = TestSupport::RunCommand(command, &status);
    EXPECT_NE(status, -1) << command;
    if (status == -1)
        return out;
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

inline std::string Script(const char* name)
{
    return std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/" + name + "'";
}

struct PackEntry
{
    std::string Key;      // path inside the mount, as the index is keyed
    std::string Content;  // bytes a reader receives
    bool Compressed;
    int64_t RawSize = -1;  // the raw size the index claims; -1: the content's length
};

// Writes `dataFile` and its index with the independent Python writer.
inline void PackContainer(const std::string& dataFile, uint32_t seed, uint32_t kind,
                          const std::vector<PackEntry>& entries)
{
    const std::string sources = dataFile + ".src";
    mkdir(sources.c_str(), 0777);
    std::string command = Script("container_fixture.py") + " pack '" + dataFile + "' " + std::to_string(seed) + " " +
                          std::to_string(kind);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::string source = sources + "/" + std::to_string(i);
        WriteFile(source, entries[i].Content);
        command += " '" + entries[i].Key + "=" + source + ":" + (entries[i].Compressed ? "z" : "p") +
                   (entries[i].RawSize >= 0 ? "=" + std::to_string(entries[i].RawSize) : std::string()) + "'";
    }
    RunCommand(command);
}
}  // namespace ContainerTestSupport
