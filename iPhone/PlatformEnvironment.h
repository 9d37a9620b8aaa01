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

// The device model's identifier as the platform's model lookup reports it
// ("iPhone10,3", "iPad13,5", "x86_64" ...); empty when there is none.
void SetDeviceModelIdentifier(const char* identifier);
void GetDeviceModelIdentifier(char* buffer, size_t size);

// The device tables. The hardware type is the model class of a listed model
// identifier (1 to 122 the devices, 123 the simulator) and 0 for any other.
const int DEVICE_HARDWARE_TYPE_SIMULATOR = 123;
const size_t DEVICE_DESCRIPTION_SIZE = 24;
int FindDeviceHardwareType(const char* modelIdentifier);
// Physical screen size in inches of a type; 0 outside the table.
float GetDeviceScreenPhysicalSizeOf(int type);
// Long side over short side of a type's screen; 16:9 outside the table.
float GetDeviceScreenAspectRatioOf(int type);

// Looks the current model up once at launch, before the game thread starts;
// the getters below answer from that cache (type 0 until then).
void CacheDeviceHardwareInfo();
int GetDeviceHardwareType();
// Replaces the cached type (tests of type-dependent layout).
void SetDeviceHardwareType(int type);
// The short description of a listed model (its identifier, so a phone's
// begins with "iPhone"); empty for any other model.
const char* GetDeviceHardwareDescription();
float GetDeviceScreenAspectRatio();
float GetDeviceScreenPhysicalSize();
