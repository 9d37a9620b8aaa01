// Temporary folders, files and helper processes shared by the tests.
#pragma once

#include <string>

namespace TestSupport
{
// A fresh folder "/tmp/<prefix>XXXXXX"; empty when it cannot be made.
std::string MakeTempDir(const char* prefix);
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
}  // namespace TestSupport
