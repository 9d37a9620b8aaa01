// Loading the game's small configurations (main parameters, winter,
// sickness and heat, scavenge return, graphics) from their solid files,
// beside a memcpy of the same bytes; and a script read of a main parameter
// through the game package beside a plain Lua table field read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" {
#include <lua.h>
}

#include "Core/FileSystem.h"
#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScavengeReturnConfig.h"
#include "Ostrak/Data/OstrakSickAndHeatConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"

namespace
{
// Measures configuration loading through the mounted file system, and Lua reads of a native
// parameter, each against a minimal counterpart. ConfigFiles serialises five objects into a
// temporary folder and keeps the same bytes in memory, so the load and the memcpy handle equal
// amounts of data. LuaHost defines two script loops that differ only in the object they read, and
// RunReads calls one of them by name. Both helpers set up in the constructor and undo it in the
// destructor, so they must stay alive for the whole timed loop.
const int kReads = 1000;

// Solid body of the object: u32 size, then its binary form.
std::string SolidBytes(RTTIPropertiesBase& object)
{
    // The call with a null buffer only yields the size; the second call writes the body behind the
    // four size bytes. A body of 20 bytes gives a string of 24.
    const uint32_t size = object.SolidSerialize(nullptr, 0);
    std::string bytes(4 + size, '\0');
    std::memcpy(&bytes[0], &size, 4);
    object.SolidSerialize(&bytes[4], 0);
    return bytes;
}

// The five files in a folder of their own, mounted as "common" for one
// benchmark run.
struct ConfigFiles
{
    ConfigFiles()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ostrakconfigbenchXXXXXX";
        Directory = mkdtemp(pattern) ? pattern : "";
        OstrakWinterConfig winter;
        for (int e = 0; e < 4; ++e)
        {
            OstrakWinterConfigEntry entry;
            entry.Name = NameString(("Curve" + std::to_string(e)).c_str());
            // Eight points per curve: days 0, 5 and so on to 35, with temperatures falling from 10
            // to 3.
            for (uint32_t d = 0; d < 8; ++d)
            {
                OstrakTemperatureSettings point;
                point.Day = d * 5;
                point.Temperature = 10.0f - static_cast<float>(d);
                entry.TemperatureSet.Add(point);
            }
            winter.Entries.Add(entry);
        }
        OstrakSickAndHeatConfig sick;
        OstrakScavengeReturnConfig scavenge;
        OstrakGraphicsConfig graphics;
        graphics.DroppedItemTemplate = NameString("Props/Crate");
        Write("OstrakMainConfig", SolidBytes(gOstrakMainParams));
        Write("OstrakWinterConfig", SolidBytes(winter));
        Write("OstrakSickAndHeatConfig", SolidBytes(sick));
        Write("OstrakScavengeReturnConfig", SolidBytes(scavenge));
        Write("OstrakGraphicsConfig", SolidBytes(graphics));
        // Earlier mounts are dropped first, so this folder is the only one mounted when the loads
        // run.
        FileSystem::UnmountAll();
        FileSystem::MountDirectory("common", Directory.c_str());
    }
    // The files go before the folder because rmdir removes only an empty directory.
    ~ConfigFiles()
    {
        FileSystem::UnmountAll();
        for (const std::string& path : Paths)
            std::remove(path.c_str());
        if (!Directory.empty())
            rmdir(Directory.c_str());
    }
    void Write(const char* name, const std::string& bytes)
    {
        const std::string path = Directory + "/" + name + ".bin";
        Paths.push_back(path);
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // Gathers the files' contents in writing order, size prefixes included; its length is the
        // byte count for both the load and the memcpy.
        All += bytes;
    }

    std::string Directory;
    std::vector<std::string> Paths;
    std::string All;
};

void BM_LoadFiveConfigurations(benchmark::State& state)
{
    ConfigFiles files;
    OstrakMainParams main;
    OstrakWinterConfig winter;
    OstrakSickAndHeatConfig sick;
    OstrakScavengeReturnConfig scavenge;
    OstrakGraphicsConfig graphics;
    // Pointers to the common base let one loop load five different types. The objects are reused,
    // so from the second iteration on each load goes into an object that is already filled.
    OstrakConfigBase* all[] = {&main, &winter, &sick, &scavenge, &graphics};
    for (auto _ : state)
        for (OstrakConfigBase* config : all)
            if (config->Load() != 1)
            {
                state.SkipWithError(config->GetConfigName());
                return;
            }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.All.size()));
}

void BM_MemcpyOfTheSameBytes(benchmark::State& state)
{
    ConfigFiles files;
    const std::string& bytes = files.All;
    std::vector<char> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Opened for one benchmark run.
struct LuaHost
{
    LuaHost()
    {
        gLua.Init();
        LuaBindings::OpenGame(gLua.GetState());
        LuaBindings::PublishGameGlobals(gLua.GetState());
        // Each function fetches its object into a local once per call, so the inner loop times the
        // field read and not a global lookup.
        gLua.Execute(
            "plain = {CellSizeX = 1.0} "
            "function BenchParams(n) local p, s = gOstrakMainParams, 0 for i = 1, n do s = s + p.CellSizeX end return s end "
            "function BenchTable(n) local p, s = plain, 0 for i = 1, n do s = s + p.CellSizeX end return s end");
    }
    ~LuaHost() { gLua.Close(); }
};

void RunReads(benchmark::State& state, const char* function)
{
    // Must come before GetState, since its constructor is what opens the Lua state.
    LuaHost host;
    lua_State* L = gLua.GetState();
    for (auto _ : state)
    {
        lua_getglobal(L, function);
        lua_pushnumber(L, kReads);
        // The call takes the function and its argument off the stack and leaves one value, a
        // result or an error message. One pop on either path keeps the stack level from one
        // iteration to the next.
        if (lua_pcall(L, 1, 1, 0) != 0)
        {
            // The message is handed over before the pop, because Lua may collect the string once
            // it has left the stack.
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_LuaReadMainParamsCellSizeX(benchmark::State& state) { RunReads(state, "BenchParams"); }
void BM_LuaReadPlainTableField(benchmark::State& state) { RunReads(state, "BenchTable"); }
}  // namespace

BENCHMARK(BM_LoadFiveConfigurations);
BENCHMARK(BM_MemcpyOfTheSameBytes);
BENCHMARK(BM_LuaReadMainParamsCellSizeX);
BENCHMARK(BM_LuaReadPlainTableField);
