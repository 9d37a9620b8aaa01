// A mount point over packed container files: up to four data files, each with
// its index; files added later override earlier ones entry by entry.
#pragma once

#include "Core/Container/ContainerIndex.h"
#include "Core/MountPoint.h"
#include "Core/PhysicalFileReader.h"

#include <cstdint>
#include <string>

class ContainerMountPoint : public MountPoint
{
public:
    // Adds the data file and up to `extraFileCount` extra files found beside it;
    // valid when at least one index loaded.
    ContainerMountPoint(const char* name, const char* dataFilePath, uint32_t containerId, uint32_t hashMultiplier,
                        uint32_t extraFileCount);
    ~ContainerMountPoint() override;

    bool FileExists(const char* path) override;
    InputStream* OpenInputStream(const char* path, uint32_t flags) override;
    OutputStream* OpenOutputStream(const char*, uint32_t) override { return nullptr; }
    MountPointIterator* CreateFileIterator(const char*, const char*) override { return nullptr; }
    bool GetPhysicalPath(const char*, char*, uint32_t) override { return false; }
    bool AddExtraFiles(const char* dataFilePath, uint32_t containerId, uint32_t hashMultiplier,
                       uint32_t extraFileCount) override;

    bool AddContainerFiles(const char* dataFilePath, uint32_t containerId, uint32_t hashMultiplier,
                           uint32_t extraFileCount);

    uint32_t GetContainerFileNum() const { return ContainerFileNum; }
    const char* GetDataFilePath(uint32_t slot) const { return DataFilePaths[slot].c_str(); }
    const char* GetIndexFilePath(uint32_t slot) const { return IndexFilePaths[slot].c_str(); }
    const ContainerIndex& GetIndex(uint32_t slot) const { return Indexes[slot]; }

private:
    // Slot of the newest file holding `path`, or -1.
    int FindEntry(const char* path, ContainerIndexEntry& entry) const;

    uint32_t ContainerFileNum = 0;
    std::string DataFilePaths[MAX_CONTAINER_FILE_NUM];
    std::string IndexFilePaths[MAX_CONTAINER_FILE_NUM];
    ContainerIndex Indexes[MAX_CONTAINER_FILE_NUM];
    uint32_t ContainerIds[MAX_CONTAINER_FILE_NUM] = {};
};
