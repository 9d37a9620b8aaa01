/*
 * Publishes the core settings as named properties, so that reflection can reach the fields by
 * caption.
 */
#include "Core/CoreConfig.h"

// Positions must match the LOG_FRAME_INFO values, as the stored byte selects the caption: 2 is
// "Only when changed". The null ends the list.
const char* const CoreConfig::LogFrameInfoNames[] = {"Disabled", "Append to every line", "Only when changed", nullptr};

RTTI_IMPLEMENT_CLASS(CoreConfig, RTTIPropertiesBase, "Settings of the engine core")

void CoreConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef CoreConfig C;
    m->AddBoolProperty("Connect to external console", &C::ConnectToExternalConsole, 0, nullptr,
                       "Start the remote console with the log");
    m->AddBoolProperty("Break on assert", &C::BreakOnAssert, 0, nullptr, "Stop in the debugger on a failed assertion");
    m->AddByteEnumProperty("Log frame info", &C::LogFrameInfo, PROP_HASVALUENAMES,
                           const_cast<void*>(static_cast<const void*>(LogFrameInfoNames)), "Frame numbers on log lines");
}
