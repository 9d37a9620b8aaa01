// What the platform layer tells the engine about its surroundings: where the
// player's documents live, which language the system speaks and which device
// this is. The platform sets the first two before the engine starts; the
// engine only reads them afterwards.
#pragma once

#include <cstddef>

// The application's documents directory, mounted as "project": the only place
// player data is written. Empty until the platform records it.
void SetDocumentsDirectory(const char* path);
// Copies the directory into `buffer` (always terminated); false when unset or
// when it does not fit.
bool GetDocumentsDirectory(char* buffer, size_t size);

// The system language code, such as "pt-BR" or "zh-Hans"; at most 8 characters
// are kept. Empty until the platform passes it.
void SetSystemLanguageCode(const char* code);
// Copies the code into `buffer` (always terminated, possibly empty).
void GetSystemLanguageCode(char* buffer, size_t size);

// Index of the device model in the platform's device-model list; 0 when the
// platform reports no device.
int GetDeviceHardwareType();
// The device model's screen aspect ratio; 16:9 for models outside the table.
float GetDeviceScreenAspectRatio();
// The device model's physical screen size in inches; 0 for models outside the table.
float GetDeviceScreenPhysicalSize();
