// Mount points of the file system: what a mount name stands for.
#pragma once

#include <cstdint>
#include <string>

class InputStream;
class OutputStream;

// One directory walk handed out by a mount point; owned by a `FileIterator`.
class MountPointIterator
{
public:
    virtual ~MountPointIterator() {}
    virtual bool IsValid() const = 0;
    // Next entry name or null at the end; valid until the next call.
    virtual const char* GetNextFileName() = 0;
    // Whether the entry last returned is a directory.
    virtual bool IsDirectory() = 0;
};

// Abstract mount. Paths handed in are the part of the full path behind the mount
// name, starting with its "/" (or empty). Called under the file system lock.
class MountPoint
{
public:
    explicit MountPoint(const char* name);
    virtual ~MountPoint();

    const char* GetName() const { return Name.c_str(); }
    bool IsValid() const { return Valid; }

    virtual bool FileExists(const char* path) = 0;
    // Not supported by any mount: reports and answers nothing.
    virtual void Reserved();
    // A new stream owned by the caller, or null.
    virtual InputStream* OpenInputStream(const char* path, uint32_t flags) = 0;
    virtual OutputStream* OpenOutputStream(const char* path, uint32_t flags) = 0;
    virtual MountPointIterator* CreateFileIterator(const char* path, const char* pattern) = 0;
    virtual bool GetPhysicalPath(const char* path, char* buffer, uint32_t bufferSize) = 0;
    // Only containers take further data files.
    virtual bool AddExtraFiles(const char* dataFilePath, uint32_t containerId, uint32_t hashMultiplier,
                               uint32_t extraFileCount);

protected:
    std::string Name;
    bool Valid = false;
};

// A directory of the device. Where the exact path does not exist, each path
// component is matched ignoring case within the mount, since data paths mix
// case. Paths with a ".." component are refused.
class DirectoryMountPoint : public MountPoint
{
public:
    DirectoryMountPoint(const char* name, const char* directory);

    bool FileExists(const char* path) override;
    InputStream* OpenInputStream(const char* path, uint32_t flags) override;
    OutputStream* OpenOutputStream(const char* path, uint32_t flags) override;
    MountPointIterator* CreateFileIterator(const char* path, const char* pattern) override;
    bool GetPhysicalPath(const char* path, char* buffer, uint32_t bufferSize) override;

    const char* GetDirectory() const { return Directory.c_str(); }

private:
    // Device path of `path` in this mount; for writing, the last component may
    // be a new name. False for refused paths and unmatched components.
    bool Resolve(const char* path, bool forWriting, std::string& out) const;

    std::string Directory;
};

// True when a "/"-separated path has a component "..".
bool PathHasParentComponent(const char* path);
