// Linux stand-in for the platform values of the iOS layer: the documents
// directory is whatever writable directory the host configures, the language
// code whatever the host passes, and the device model the one the host names
// (this machine's architecture unless told otherwise).
#include "iPhone/PlatformEnvironment.h"

#include <sys/utsname.h>

#include <cstdio>
#include <mutex>

namespace
{
std::mutex EnvironmentLock;
char DocumentsDirectory[4096];
char SystemLanguageCode[9];
char ModelIdentifier[128];
bool ModelIdentifierSet = false;

bool CopyOut(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0)
        return false;
    const int written = std::snprintf(buffer, size, "%s", text);
    if (written < 0 || static_cast<size_t>(written) >= size)
    {
        buffer[0] = 0;
        return false;
    }
    return true;
}
}  // namespace

void SetDocumentsDirectory(const char* path)
{
    std::lock_guard<std::mutex> lock(EnvironmentLock);
    std::snprintf(DocumentsDirectory, sizeof(DocumentsDirectory), "%s", path ? path : "");
}

bool GetDocumentsDirectory(char* buffer, size_t size)
{
    std::lock_guard<std::mutex> lock(EnvironmentLock);
    return DocumentsDirectory[0] != 0 && CopyOut(buffer, size, DocumentsDirectory);
}

void SetSystemLanguageCode(const char* code)
{
    std::lock_guard<std::mutex> lock(EnvironmentLock);
    std::snprintf(SystemLanguageCode, sizeof(SystemLanguageCode), "%s", code ? code : "");
}

void GetSystemLanguageCode(char* buffer, size_t size)
{
    std::lock_guard<std::mutex> lock(EnvironmentLock);
    CopyOut(buffer, size, SystemLanguageCode);
}

void SetDeviceModelIdentifier(const char* identifier)
{
    std::lock_guard<std::mutex> lock(EnvironmentLock);
    std::snprintf(ModelIdentifier, sizeof(ModelIdentifier), "%s", identifier ? identifier : "");
    ModelIdentifierSet = true;
}

void GetDeviceModelIdentifier(char* buffer, size_t size)
{
    std::lock_guard<std::mutex> lock(EnvironmentLock);
    if (!ModelIdentifierSet)
    {
        // This machine's own architecture ("x86_64" reads as the simulator).
        struct utsname name;
        ModelIdentifier[0] = 0;
        if (uname(&name) == 0)
            std::snprintf(ModelIdentifier, sizeof(ModelIdentifier), "%s", name.machine);
        ModelIdentifierSet = true;
    }
    CopyOut(buffer, size, ModelIdentifier);
}
