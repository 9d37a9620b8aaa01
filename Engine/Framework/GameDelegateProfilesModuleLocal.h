// GameDelegateProfilesModuleLocal: the player profiles known on this device,
// kept in "iPhoneProfiles" in the writable "project" mount, the one that was
// logged in last, and the logged-in profile itself (owned). The game derives
// its module from it and makes the profile object.
//
// "iPhoneProfiles" (little-endian): u32 count n; n names, each a u32 length
// and that many bytes; then, only when n > 0, u32 LastLoggedInProfileIndex.
//
// Game thread only. Names compare exactly (byte for byte, case counts).
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

class GamerProfile;

class GameDelegateProfilesModuleLocal
{
public:
    static constexpr uint32_t INVALID_PROFILE_INDEX = 255;
    static constexpr int MAX_PROFILES = 255;

    GameDelegateProfilesModuleLocal() = default;
    // Releases a profile still logged in; the list is not saved.
    virtual ~GameDelegateProfilesModuleLocal();

    GameDelegateProfilesModuleLocal(const GameDelegateProfilesModuleLocal&) = delete;
    GameDelegateProfilesModuleLocal& operator=(const GameDelegateProfilesModuleLocal&) = delete;

    // True when nobody is logged in or no profile save is pending.
    virtual bool IsIdle();
    // A new, uninitialised profile object of the game's class.
    virtual GamerProfile* CreateProfile() = 0;
    // Loads the list; true when the file was read.
    virtual bool Init();
    // Saves the list, releases the logged-in profile and empties the list.
    virtual void Shutdown();

    // False, list unchanged, when the file is missing; false with an empty
    // list when the file is damaged.
    bool LoadProfileList();
    // Whether the file could be written.
    bool SaveProfileList();
    // Creates and initialises the profile of a listed name; the list is not saved.
    bool LogIn(const char* name, uint32_t extra);
    // Appends a new name (at most MAX_PROFILES); the list is not saved.
    bool AddProfile(const char* name);
    bool HasProfile(const char* name) const;

    int GetAvailableProfilesNumber() const { return AvailableProfiles.Size(); }
    const NameString& GetAvailableProfile(int index) const { return AvailableProfiles[index]; }
    uint32_t GetLastLoggedInProfileIndex() const { return LastLoggedInProfileIndex; }
    GamerProfile* GetLoggedInProfile() const { return LoggedInProfile; }

protected:
    int FindProfile(const char* name) const;

    GamerProfile* LoggedInProfile = nullptr;  // owned
    const char* ProfilesFileName = "iPhoneProfiles";
    DynArray<NameString> AvailableProfiles;
    uint32_t LastLoggedInProfileIndex = INVALID_PROFILE_INDEX;
};
