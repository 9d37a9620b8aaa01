// The engine object. This holds the engine-level script scheduler, which runs
// on the engine timer's system time.
#pragma once

class ScriptScheduler;

class BrenilEngine
{
public:
    BrenilEngine() = default;
    // Reports "!ScriptCallScheduler" when the engine was not closed.
    ~BrenilEngine();

    BrenilEngine(const BrenilEngine&) = delete;
    BrenilEngine& operator=(const BrenilEngine&) = delete;

    // Created during BrenilEngine::Init, released by BrenilEngine::Close.
    void CreateScriptScheduler();
    void ReleaseScriptScheduler();
    ScriptScheduler* GetScriptCallScheduler() const { return ScriptCallScheduler; }

private:
    ScriptScheduler* ScriptCallScheduler = nullptr;  // owned
};

extern BrenilEngine gBrenilEngine;
