// Temporary folders, files and helper processes shared by the tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TestSupport
{
// A fresh folder "/tmp/<prefix>XXXXXX"; empty when it cannot be made.
std::string MakeTempDir(const char* prefix);
// A fresh folder as MakeTempDir makes, removed with everything below it when
// the process exits: for fixtures written once per test process.
std::string MakeProcessTempDir(const char* prefix);
// Removes dir and everything below it; does nothing outside /tmp/.
void RemoveTree(const std::string& dir);

// Writes bytes to path, replacing the file; fails the running test when it cannot.
void WriteFile(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Runs command through the shell and returns its standard output. status, when
// given, receives the exit status as pclose reports it (-1: it did not start).
std::string RunCommand(const std::string& command, int* status = nullptr);
// Runs python3 on a script of Tests/scripts with arguments appended.
std::string RunTestScript(const std::string& script, const std::string& arguments, int* status = nullptr);
// The "key=value" lines of a script's output (the first "=" splits them).
std::map<std::string, std::string> ParseKeyValueLines(const std::string& text);
// The independent model of the engine's random generators (random_seed_model.py)
// for words 0, 1 and 2: with kind "lcg" the first count draws (state >> 16)
// then the state after them, with "mwc" the first count results then z and w.
std::vector<uint32_t> RandomSeedModel(const char* kind, int count, uint32_t w0, uint32_t w1, uint32_t w2);
}  // namespace TestSupport
