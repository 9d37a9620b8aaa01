/*
 * Registers the UI recipe template type and saves, loads, warms up and walks the recipe tree it
 * owns through ScreenRecipe. A null ScreenRecipe is a valid, empty template: the walks skip it,
 * the XML form leaves out its element and the binary form writes a 0 marker. Reading and writing
 * call the base class first, so the tree follows the template's own data, and both binary methods
 * must agree on that layout byte for byte.
 */
#include "Engine/UI/UIRecipeTemplate.h"

#include <tinyxml.h>

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"

namespace
{
// Entity type 10 is the UI recipe template; the entry must still be free.
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(ENTITY_UIRECIPE) == nullptr && "entry.className==NULL");
    TemplateRegister::GetInstance().Register(ENTITY_UIRECIPE, ENTITY_NULL, "UIRecipeTemplate");
    return true;
}
// Initialising this constant performs the registration during static initialisation; the value
// itself is not needed.
[[maybe_unused]] const bool UIRecipeTemplateTypeRegistered = RegisterTemplateType();
}  // namespace

RTTI_IMPLEMENT_CLASS(UIRecipeTemplate, EntityTemplate, "Template holding a tree of UI element recipes")

void UIRecipeTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    // The recipe tree is not among these properties, so the methods below that save, load or walk
    // the template have to pass the call on to it by hand.
    typedef UIRecipeTemplate C;
    m->AddVectorProperty("HierarchyViewLoc", &C::HierarchyViewLoc, 0, nullptr, nullptr);
    m->AddVectorProperty("LayoutViewLoc", &C::LayoutViewLoc, 0, nullptr, nullptr);
    m->AddIntProperty("LayoutElementSnapValue", &C::LayoutElementSnapValue, 0, nullptr, nullptr);
    m->AddIntProperty("LayoutMarginSnapValue", &C::LayoutMarginSnapValue, 0, nullptr, nullptr);
}

UIRecipeTemplate::UIRecipeTemplate() { Type = ENTITY_UIRECIPE; }

UIRecipeTemplate::~UIRecipeTemplate()
{
    delete ScreenRecipe;
    ScreenRecipe = nullptr;
}

Entity* UIRecipeTemplate::CreateEntity() { return new UIRecipeEntity(); }

UIScreenRecipe* UIRecipeTemplate::GetRecipeRoot()
{
    // Calling this on an empty template changes what is saved, since a root then exists;
    // FindRecipeRoot looks without creating one.
    if (!ScreenRecipe)
        ScreenRecipe = new UIScreenRecipe();
    return ScreenRecipe;
}

void UIRecipeTemplate::WriteXML(TiXmlElement* element, uint32_t flags)
{
    EntityTemplate::WriteXML(element, flags);
    if (!ScreenRecipe)
        return;
    TiXmlElement root("HierarchyRoot");
    // The root is written with flags 0 whatever the template was given.
    ScreenRecipe->WriteXML(&root, 0);
    // TinyXML inserts a clone, so the local element has to be complete before this call and may go
    // out of scope after it.
    element->InsertEndChild(root);
}

void UIRecipeTemplate::ReadXML(TiXmlElement* element, uint32_t flags)
{
    EntityTemplate::ReadXML(element, flags);
    BR_ASSERT(!ScreenRecipe);
    delete ScreenRecipe;
    ScreenRecipe = nullptr;
    TiXmlElement* root = element ? element->FirstChildElement("HierarchyRoot") : nullptr;
    if (!root)
        return;
    ScreenRecipe = new UIScreenRecipe();
    ScreenRecipe->ReadXML(root, flags);
    if (flags & SERIALIZATIONFLAG_LOADINGTHREAD)
        ScreenRecipe->EnsureResourcesLoadedInTree();
}

uint32_t UIRecipeTemplate::SolidSerialize(char* buffer, uint32_t flags)
{
    uint32_t size = EntityTemplate::SolidSerialize(buffer, flags);
    // A null buffer only measures. With 40 bytes from the base class and a 200-byte tree, the
    // marker goes to offset 40, the tree to 41, and 241 is returned; without a tree the result is
    // 41.
    if (buffer)
        buffer[size] = ScreenRecipe ? 1 : 0;
    ++size;
    if (ScreenRecipe)
        size += ScreenRecipe->SolidSerialize(buffer ? buffer + size : nullptr, flags);
    return size;
}

uint32_t UIRecipeTemplate::SolidDeserialize(const char* buffer, const char* end, uint32_t flags)
{
    const uint32_t used = EntityTemplate::SolidDeserialize(buffer, end, flags);
    // The failure value must be caught before it is used as an offset into the buffer.
    if (used == RTTI_READ_FAILED)
        return RTTI_READ_FAILED;
    const char* p = buffer + used;
    if (p >= end)
    {
        GameConsole::PrintError(3, "UI recipe template %s: data ends before its root marker", GetName());
        return RTTI_READ_FAILED;
    }
    const char present = *p++;
    if (present == 0)
        return used + 1;
    if (present != 1)
    {
        GameConsole::PrintError(3, "UI recipe template %s: root marker %d is neither 0 nor 1", GetName(), present);
        return RTTI_READ_FAILED;
    }
    // An existing root is read into here, whereas ReadXML replaces it.
    if (!ScreenRecipe)
        ScreenRecipe = new UIScreenRecipe();
    const uint32_t rootBytes = ScreenRecipe->SolidDeserialize(p, end, flags);
    if (rootBytes == RTTI_READ_FAILED)
        return RTTI_READ_FAILED;
    if (flags & SERIALIZATIONFLAG_LOADINGTHREAD)
        ScreenRecipe->EnsureResourcesLoadedInTree();
    return used + 1 + rootBytes;
}

void UIRecipeTemplate::WarmUp()
{
    if (!ScreenRecipe)
        return;
    ScreenRecipe->PrefetchPrefabsInTree();
    // The trial tree is not kept; a null result leaves nothing to release.
    if (UIElement* built = UIElementRecipe::Instantiate(ScreenRecipe, this, nullptr,
                                                        UIRecipePropertyBinding::GlobalRegistry))
        built->Release();
}

void UIRecipeTemplate::AddResourceFlags(uint32_t flags)
{
    EntityTemplate::AddResourceFlags(flags);
    if (ScreenRecipe)
        ScreenRecipe->AddResourceFlagsInTree(flags);
}

void UIRecipeTemplate::ReleaseRecipeResources()
{
    if (ScreenRecipe)
        ScreenRecipe->ReleaseResourcesInTree();
}

void UIRecipeTemplate::InvalidateSafePointers()
{
    EntityTemplate::InvalidateSafePointers();
    if (ScreenRecipe)
        ScreenRecipe->InvalidateSafePointers();
}

void UIRecipeTemplate::CheckInvalidated()
{
    EntityTemplate::CheckInvalidated();
    if (ScreenRecipe)
        ScreenRecipe->CheckInvalidated();
}

RTTI_IMPLEMENT_BUILDER(UIRecipeEntity, Entity::BuildPropertyManager(), "Entity", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<UIRecipeEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<UIRecipeEntity>))
RTTIPropertyManager* UIRecipeEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void UIRecipeEntity::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
