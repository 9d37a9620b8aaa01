// Linux stand-in for the platform values of the iOS layer: the documents
// directory is whatever writable directory the host configures, the language
// code whatever the host passes, and no device model is known.
#include "iPhone/PlatformEnvironment.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex EnvironmentLock;
char DocumentsDirectory[4096];
char SystemLanguageCode[9];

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

int GetDeviceHardwareType() { return 0; }

float GetDeviceScreenAspectRatio() { return 16.0f / 9.0f; }

float GetDeviceScreenPhysicalSize() { return 0.0f; }
