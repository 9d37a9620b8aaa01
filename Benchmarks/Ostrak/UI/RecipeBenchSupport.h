// Benchmark support: one UI recipe template compiled by the project's data
// compiler into a temporary folder, which is then mounted with the resource
// and template managers running.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include "Core/FileSystem.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"

namespace RecipeBench
{
// Writes the template as "<folder>/<fileName>" below a fresh folder named
// after prefix, compiles and mounts it; root receives the folder. False when
// the compiler is missing or fails.
inline bool CompileAndMount(const char* prefix, const char* fileName, const std::string& xml, std::string& root,
                            const char* folder = "UI/Bench")
{
#ifdef BRENIL_DATA_COMPILER
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return false;
    root = pattern;
    if (std::system(("mkdir -p '" + root + "/src/templates/" + folder + "'").c_str()) != 0)
        return false;
    std::ofstream(root + "/src/templates/" + folder + "/" + fileName) << xml;
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" BRENIL_DATA_COMPILER "' '" + root + "/src' '" + root +
                                "/out' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    FileSystem::UnmountAll();
    if (!FileSystem::MountDirectory("templates", (root + "/out/templates").c_str()))
        return false;
    ResourceList::InstallPreloader();
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    return true;
#else
    (void)prefix;
    (void)fileName;
    (void)xml;
    (void)root;
    (void)folder;
    return false;
#endif
}
}  // namespace RecipeBench
