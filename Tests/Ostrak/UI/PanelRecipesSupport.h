// Panel tests: UI recipe templates written by Tests/scripts/ui_panel_recipes.py
// (xml.etree), compiled by the project's data compiler once per process and
// mounted as "templates" with the template manager running.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/TestFiles.h"

namespace PanelTest
{
// Compiles the sources below root + "/src" into root + "/out" with the
// project's data compiler; the compiled templates folder ("" when the
// compiler is not built).
inline std::string CompileTemplates(const std::string& root)
{
#ifdef BRENIL_DATA_COMPILER
    int status = -1;
    const std::string log = TestSupport::RunCommand("'" + std::string(BRENIL_DATA_COMPILER) + "' '" + root +
                                                        "/src' '" + root + "/out' 2>&1",
                                                    &status);
    EXPECT_EQ(status, 0) << log;
    return root + "/out/templates";
#else
    (void)root;
    return std::string();
#endif
}

// Runs the test script that writes recipe templates into a fresh folder and
// compiles them; the compiled templates folder ("" when the compiler is not
// built).
inline std::string CompileRecipeScript(const char* script, const char* prefix)
{
#ifdef BRENIL_DATA_COMPILER
    const std::string root = TestSupport::MakeProcessTempDir(prefix);
    TestSupport::RunTestScript(script, "'" + root + "/src/templates'");
    return CompileTemplates(root);
#else
    (void)script;
    (void)prefix;
    return std::string();
#endif
}

// The game panels' compiled templates, once per process.
inline const std::string& CompiledRecipes()
{
    static const std::string templates = CompileRecipeScript("ui_panel_recipes.py", "brenil_panels_");
    return templates;
}

// The item action buttons' compiled templates ("UI/Test/ItemActionUI" and
// "UI/Test/PlainItemActionUI"), once per process.
inline const std::string& CompiledItemActionRecipes()
{
    static const std::string templates = CompileRecipeScript("ui_item_action_recipes.py", "brenil_item_actions_");
    return templates;
}

// The item grids' compiled templates ("UI/ItemsPresenter",
// "UI/Phones/ItemsPresenter" and "UI/Test/ItemsPanel"), once per process.
inline const std::string& CompiledItemRecipes()
{
    static const std::string templates = CompileRecipeScript("ui_items_recipes.py", "brenil_items_");
    return templates;
}

// Mounts a compiled templates folder and runs the managers for a test.
class MountedTemplates
{
public:
    bool Mount(const std::string& templates)
    {
        FileSystem::UnmountAll();
        if (templates.empty() || !FileSystem::MountDirectory("templates", templates.c_str()))
            return false;
        testing::internal::CaptureStderr();
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();
        Mounted = true;
        return true;
    }
    void Unmount()
    {
        if (!Mounted)
            return;
        testing::internal::CaptureStderr();
        gTemplateManager.Close();
        gResourceManager.Close();
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        Mounted = false;
    }
    ~MountedTemplates() { Unmount(); }

private:
    bool Mounted = false;
};
}  // namespace PanelTest
