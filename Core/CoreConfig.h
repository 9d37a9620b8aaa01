// The core's settings: the base of the engine's configuration object.
#pragma once

#include <cstdint>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

// Reflected class "CoreConfig" (base "RTTIPropertiesBase").
class CoreConfig : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(CoreConfig)
public:
    // Values of "Log frame info".
    enum
    {
        LOG_FRAME_INFO_DISABLED = 0,
        LOG_FRAME_INFO_EVERY_LINE = 1,
        LOG_FRAME_INFO_WHEN_CHANGED = 2,
    };

    CoreConfig() = default;
    ~CoreConfig() override = default;

    // Binary-data mode: the device configuration answers true.
    virtual bool IsStandaloneBuild() { return false; }

    // "Connect to external console": the log starts the remote console.
    bool ConnectToExternalConsole = false;
    // "Break on assert": stored; nothing on this platform reads it.
    bool BreakOnAssert = false;
    // "Log frame info": frame tags on log lines of channels 4 and 7.
    uint8_t LogFrameInfo = LOG_FRAME_INFO_DISABLED;

    // Captions of the "Log frame info" values for tools, null-terminated.
    static const char* const LogFrameInfoNames[];
};
