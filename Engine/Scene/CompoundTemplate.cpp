/*
 * Registers the compound template and its element records with the reflection system, manages the
 * references elements hold on other templates, and draws the element tree. The resolved template
 * pointer is not a registered property: it is handed to an element through AdoptTemplate, which
 * takes over one reference. Dependency loading, resource flags and letting go of references work
 * on the flat list made by CollectElements. Drawing recurses instead, because each level passes
 * its world matrix down, and it keeps the template on the expansion stack meanwhile.
 */
#include "Engine/Scene/CompoundTemplate.h"

#include <strings.h>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/CompoundEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"

DynArray<const EntityTemplate*> CompoundExpansionStack;

namespace
{
[[maybe_unused]] const bool CompoundTemplateTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_COMPOUND, ENTITY_NULL, "CompoundTemplate"), true);

// Pushes a template on the expansion stack for the lifetime of the guard.
struct ExpansionGuard
{
    explicit ExpansionGuard(const EntityTemplate* entityTemplate) { CompoundExpansionStack.Add(entityTemplate); }
    // Removes whatever entry is last, not its own by search, so guards must end in reverse order
    // of creation. Local variables give that order on every return path.
    ~ExpansionGuard() { CompoundExpansionStack.Remove(CompoundExpansionStack.Size() - 1); }
    ExpansionGuard(const ExpansionGuard&) = delete;
    ExpansionGuard& operator=(const ExpansionGuard&) = delete;
};

bool OnExpansionStack(const EntityTemplate* entityTemplate)
{
    for (const EntityTemplate* t : CompoundExpansionStack)
        if (t == entityTemplate)
            return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Records

RTTI_IMPLEMENT_RECORD(ShaderPresetElement, "Shader preset of one mesh child of a compound")

void ShaderPresetElement::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ShaderPresetElement C;
    m->AddNameStringProperty("Mesh Name", &C::MeshName, 0, nullptr, "Name of the element whose mesh this is");
    m->AddNameStringProperty("Shader Preset", &C::ShaderPreset, 0, nullptr, "Preset given to that mesh");
}

RTTI_IMPLEMENT_RECORD(CompoundTemplateElement, "One element of a compound template")

void CompoundTemplateElement::RegisterProperties(RTTIPropertyManager* m)
{
    typedef CompoundTemplateElement C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Element name; the child is named \"~\" and this");
    // OnPropertyChanged compares against this text, ignoring case, to reset the matrix of the last
    // element, so the two strings must stay the same.
    m->AddNameStringProperty("Template name", &C::TemplateName, 0x1000, nullptr, "Path of the template to place");
    m->AddMemberProperty<RTTIPropertyMatrix>("Location matrix", &C::LocationMatrix, 0x10000, nullptr,
                                             "Place relative to the parent element");
    m->AddNameStringProperty("Shader preset", &C::ShaderPreset, 0, nullptr, "Preset of a mesh child");
    m->AddNameStringProperty("Animation", &C::Animation, 0, nullptr, "Animation looped on a mesh child's root");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<CompoundTemplateElement>>(
        "Children", &C::Children, 0, nullptr, "Nested elements");
    m->AddBoolProperty("Hidden", &C::Hidden, 0, nullptr, "The child is hidden when created");
    m->AddBoolProperty("HiddenInGame", &C::HiddenInGame, 0, nullptr,
                       "Top level: the child and its children are hidden at initialisation");
}

// Template is still null from its member initialiser here, so the assignment finds no old
// reference to release.
CompoundTemplateElement::CompoundTemplateElement(const CompoundTemplateElement& other)
{
    *this = other;
}

CompoundTemplateElement& CompoundTemplateElement::operator=(const CompoundTemplateElement& other)
{
    if (this == &other)
        return *this;
    Name = other.Name;
    TemplateName = other.TemplateName;
    LocationMatrix = other.LocationMatrix;
    ShaderPreset = other.ShaderPreset;
    Animation = other.Animation;
    Children = other.Children;
    Hidden = other.Hidden;
    HiddenInGame = other.HiddenInGame;
    // AdoptTemplate takes over a reference and adds none, so the copy adds its own first. If both
    // elements already share a template with a count of 2, it rises to 3 and the release of the
    // old pointer brings it back to 2.
    if (other.Template)
        other.Template->AddResourceReference();
    AdoptTemplate(other.Template);
    return *this;
}

CompoundTemplateElement& CompoundTemplateElement::operator=(CompoundTemplateElement&& other) noexcept
{
    if (this == &other)
        return *this;
    Name = std::move(other.Name);
    TemplateName = std::move(other.TemplateName);
    LocationMatrix = other.LocationMatrix;
    ShaderPreset = std::move(other.ShaderPreset);
    Animation = std::move(other.Animation);
    Children = std::move(other.Children);
    Hidden = other.Hidden;
    HiddenInGame = other.HiddenInGame;
    AdoptTemplate(other.Template);
    // The reference went along with the pointer. Left in place, it would be released again by the
    // destructor of the moved-from element.
    other.Template = nullptr;
    return *this;
}

CompoundTemplateElement::~CompoundTemplateElement()
{
    AdoptTemplate(nullptr);
}

void CompoundTemplateElement::AdoptTemplate(EntityTemplate* entityTemplate)
{
    EntityTemplate* previous = Template;
    // The member changes before the release, so anything the release runs finds the new pointer
    // here and not the one being let go.
    Template = entityTemplate;
    if (previous)
        previous->ReleaseResourceReference();
}

// ---------------------------------------------------------------------------
// CompoundTemplate

const char* const CompoundTemplate::DefaultDefinition =
    "<Component Name=\"Test\" Template=\"test/test\" Position=\"0 0 0\" Rotation=\"0 0 0\" Scale=\"1 1 1\"/>\n";

RTTI_IMPLEMENT_CLASS(CompoundTemplate, EntityTemplate, "Template of a tree of placed templates")

void CompoundTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef CompoundTemplate C;
    m->AddMemberProperty<RTTIPropertyString>("Definition", &C::Definition, 0x10000100, nullptr,
                                             "Editor text of the element tree");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<CompoundTemplateElement>>(
        "Elements", &C::Elements, 0x100000, nullptr, "Top-level elements");
}

CompoundTemplate::CompoundTemplate()
{
    Type = ENTITY_COMPOUND;
    RTTIOwnedText::Assign(Definition, DefaultDefinition);
}

CompoundTemplate::~CompoundTemplate()
{
    RTTIOwnedText::Free(Definition);
    Elements.Reset();
}

Entity* CompoundTemplate::CreateEntity() { return new CompoundEntity(); }

void CompoundTemplate::OnShutdown()
{
    EntityTemplate::OnShutdown();
    DynArray<CompoundTemplateElement*> elements;
    CollectElements(elements);
    // The element destructors run later and release any pointer still held, which by then may lead
    // to a deleted template. A null pointer gives them nothing to release.
    for (CompoundTemplateElement* element : elements)
        element->ForgetTemplate();
}

void CompoundTemplate::ReleaseElementTemplates()
{
    DynArray<CompoundTemplateElement*> elements;
    CollectElements(elements);
    for (CompoundTemplateElement* element : elements)
        element->AdoptTemplate(nullptr);
}

// The list doubles as the queue of the walk, so its size is read again on each pass. For top-level
// A with children B and C, B with child D, and a second top-level E, the result is A, B, C, D, E.
// The pointers lead into the element arrays and hold only until one of those is changed.
void CompoundTemplate::CollectElements(DynArray<CompoundTemplateElement*>& out)
{
    for (CompoundTemplateElement& top : Elements)
    {
        const int first = out.Size();
        out.Add(&top);
        for (int i = first; i < out.Size(); ++i)
            for (CompoundTemplateElement& child : out[i]->Children)
                out.Add(&child);
    }
}

void CompoundTemplate::LoadDependencies()
{
    DynArray<CompoundTemplateElement*> elements;
    CollectElements(elements);
    for (CompoundTemplateElement* element : elements)
        if (EntityTemplate* t = element->GetTemplate())
            t->LoadDependencies();
}

void CompoundTemplate::AddResourceFlags(uint32_t flags)
{
    EntityTemplate::AddResourceFlags(flags);
    DynArray<CompoundTemplateElement*> elements;
    CollectElements(elements);
    for (CompoundTemplateElement* element : elements)
        if (EntityTemplate* t = element->GetTemplate())
            t->AddResourceFlags(flags);
}

bool CompoundTemplate::RenderElements(const DynArray<CompoundTemplateElement>& elements, const Matrix& parentWorld,
                                      const HDRColor* color, uint32_t flags)
{
    bool drawn = false;
    for (const CompoundTemplateElement& element : elements)
    {
        Matrix world;
        // The product becomes the parent matrix of the children, so places add up: pure
        // translations of 2 and then 3 along one axis put the child 5 away from the compound.
        world.Mul(element.LocationMatrix, parentWorld);
        if (EntityTemplate* t = element.GetTemplate())
        {
            // A null colour selects the template colour mode. There Hidden is not consulted and
            // the result stays false, so that caller derives its own.
            if (color)
            {
                if (!element.Hidden)
                    drawn |= t->RenderShape(world, *color, flags);
            }
            else
                t->RenderShapeInTemplateColour(world, flags);
        }
        drawn |= RenderElements(element.Children, world, color, flags);
    }
    return drawn;
}

bool CompoundTemplate::RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags)
{
    // If A contains B and B contains A, drawing A comes back here with A on the stack. Returning
    // true ends the recursion and lets B count A as drawn.
    if (OnExpansionStack(this))
        return true;
    ExpansionGuard guard(this);
    return RenderElements(Elements, world, &color, flags);
}

bool CompoundTemplate::RenderShapeInTemplateColour(const Matrix& world, uint32_t flags)
{
    if (OnExpansionStack(this))
        return true;
    ExpansionGuard guard(this);
    RenderElements(Elements, world, nullptr, flags);
    return Elements.Size() > 0;
}
