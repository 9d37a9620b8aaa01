// The game thread's configuration object: the engine settings of a device
// build, which always runs on compiled binary data from packed containers.
// It adds no saved settings of its own, so its files are "EngineConfig"
// files; the host's online settings live beside them, never saved.
#pragma once

#include "Engine/Framework/EngineConfig.h"
#include "iPhone/OnlineSettings.h"

class OstrakEngineConfig : public EngineConfig
{
public:
    bool IsStandaloneBuild() override { return true; }
    bool UsesPackedData() override { return true; }

    OnlineSettings Online;
    bool IsShippingBuild() override { return true; }
};

// The name the engine's tests and tools know it by.
typedef OstrakEngineConfig GameThreadConfig;
