// Recipe kinds of pictures, buttons, texts, text inputs, screens, rounded
// rectangles, blur panes and the clipboard.
#include "Engine/UI/UIElementRecipeKinds.h"

#include <algorithm>
#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIReferenceScreenSize.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITemplateView.h"
#include "Engine/UI/UITextBase.h"
#include "Engine/UI/UIUniTextInput.h"

namespace
{
// The property calls take their extra argument as an untyped, writable pointer, so const is cast
// away here. The tables passed in are const arrays, and nothing may write through the result.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Takes the pointer by reference so that it is null afterwards. A second call then does nothing,
// which lets the setters, ReleaseResources and the destructor all release without tracking who did
// it first.
void ReleaseTexture(ResourceTexture*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

// Gets the texture resource for a name, or null when the name is empty or the resource manager is
// not running. Callers keep the result in ResTexture or ResTexture2, check it for null before use,
// and give it back through ReleaseTexture.
ResourceTexture* ReferenceTexture(const NameString& name)
{
    if (name.IsEmpty() || !gResourceManager.IsInitialized())
        return nullptr;
    return static_cast<ResourceTexture*>(gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name.GetText(), 0, true, 0));
}
}  // namespace

// ---------------------------------------------------------------------------
// UIPictureRecipe

RTTI_IMPLEMENT_CLASS(UIPictureRecipe, UIElementRecipe, "Description of a UI picture")

void UIPictureRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIPictureRecipe C;
    // Both texture names go through accessors instead of plain members, so that a write through
    // the property system also drops the texture held for the old name.
    m->AddAccessorProperty<RTTIPropertyNameString, C>("Texture", &C::GetTextureName, &C::SetTextureName, 0x800,
                                                      nullptr, "Textures");
    m->AddAccessorProperty<RTTIPropertyNameString, C>("Texture 2", &C::GetTexture2Name, &C::SetTexture2Name, 0x800,
                                                      nullptr, "Textures");
    m->AddGroupProperty("Tertiary", 1, 0, nullptr);
    m->AddBoolProperty("Clamp U", &C::ClampU, 0, nullptr, nullptr);
    m->AddBoolProperty("Clamp V", &C::ClampV, 0, nullptr, nullptr);
    m->AddEnumProperty("Tile index X", &C::TileIndexX, 0, nullptr, nullptr);
    m->AddEnumProperty("Tile index Y", &C::TileIndexY, 0, nullptr, nullptr);
    m->AddEnumProperty("Tile count X", &C::TileCountX, 0, nullptr, nullptr);
    m->AddEnumProperty("Tile count Y", &C::TileCountY, 0, nullptr, nullptr);
    m->AddFloatProperty("Mapping scale X", &C::MappingScaleX, 0, nullptr, nullptr);
    m->AddFloatProperty("Mapping scale Y", &C::MappingScaleY, 0, nullptr, nullptr);
    m->AddFloatProperty("Mapping offset X", &C::MappingOffsetX, 0, nullptr, nullptr);
    m->AddFloatProperty("Mapping offset Y", &C::MappingOffsetY, 0, nullptr, nullptr);
    static const char* const cornerNames[] = {"CornerColor0", "CornerColor1", "CornerColor2", "CornerColor3"};
    // The four corner colours are one array but four properties. Each is registered by its byte
    // offset: "CornerColor2" lies at the array's offset plus 2 * sizeof(HDRColor). Names and
    // elements must therefore stay in step, and the array must keep at least four elements.
    const uint32_t corners = RTTIMemberOffset(&C::CornerColor);
    for (uint32_t i = 0; i < 4; ++i)
        m->AddColorProperty(cornerNames[i], corners + i * static_cast<uint32_t>(sizeof(HDRColor)), 0, nullptr, nullptr);
    m->AddIntProperty("Render gathering channel", &C::RenderGatheringChannel, 0, nullptr, nullptr);
}

// A virtual call inside a destructor runs this class's own version, so this gives back the two
// picture textures also when a derived recipe, such as a button's, is destroyed.
UIPictureRecipe::~UIPictureRecipe() { ReleaseResources(); }

// Drops the texture of the old name but does not fetch the new one; references are taken in
// OnAfterDeserialize. Until then ResTexture is null, even when the same name was set again.
// Building an element still works, because ApplyToElement passes the name and not the held
// texture.
void UIPictureRecipe::SetTextureName(const NameString& name)
{
    ReleaseTexture(ResTexture);
    Texture = name;
}

void UIPictureRecipe::SetTexture2Name(const NameString& name)
{
    ReleaseTexture(ResTexture2);
    Texture2 = name;
}

// A recipe can be read again while it holds textures from an earlier read. They are given back
// before the names change, so that OnAfterDeserialize starts with both pointers null.
void UIPictureRecipe::OnBeforeDeserialize(uint32_t flags)
{
    UIElementRecipe::OnBeforeDeserialize(flags);
    ReleaseResources();
    BR_ASSERT(!ResTexture);
}

// Takes the texture references once all properties are in place, since it needs both the names and
// "Disabled". Any value of "Disabled" other than 0 skips them, which includes "In game".
void UIPictureRecipe::OnAfterDeserialize(uint32_t flags)
{
    UIElementRecipe::OnAfterDeserialize(flags);
    // Disabled recipes are never built, so they hold nothing.
    if (Disabled != 0)
        return;
    BR_ASSERT(!ResTexture);
    BR_ASSERT(!ResTexture2);
    // A texture already held is kept, because overwriting the pointer would lose its reference.
    if (!ResTexture)
        ResTexture = ReferenceTexture(Texture);
    if (!ResTexture2)
        ResTexture2 = ReferenceTexture(Texture2);
}

// Loads only what OnAfterDeserialize has referenced. A slot with an empty name, or a recipe read
// as disabled, has a null pointer here and is passed over.
void UIPictureRecipe::EnsureResourcesLoaded()
{
    if (ResTexture)
        ResTexture->EnsureLoaded(false);
    if (ResTexture2)
        ResTexture2->EnsureLoaded(false);
}

void UIPictureRecipe::ReleaseResources()
{
    ReleaseTexture(ResTexture);
    ReleaseTexture(ResTexture2);
}

// Reaches only the textures held at this moment; one referenced later does not get these flags
// from this call.
void UIPictureRecipe::AddResourceFlags(uint32_t flags)
{
    UIElementRecipe::AddResourceFlags(flags);
    if (ResTexture)
        gResourceManager.AddResourceFlags(ResTexture, flags);
    if (ResTexture2)
        gResourceManager.AddResourceFlags(ResTexture2, flags);
}

UIElement* UIPictureRecipe::CreateElementObject() { return new UIPicture(); }

void UIPictureRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    // Derived kinds also come through here, and UIButtonRecipe::CreateButton can be swapped for a
    // function that returns another kind of element. Such an element keeps the base settings and
    // skips the rest, since the cast below would be invalid for it.
    if (!element->IsUIPicture())
        return;
    UIPicture* picture = static_cast<UIPicture*>(element);
    const int32_t flags = static_cast<int32_t>(GetTextureFlags());
    // Slot 0 takes "Texture" and slot 1 "Texture 2"; both share the same flags.
    picture->SetTexture(Texture.GetTextSafe(), 0, flags);
    picture->SetTexture(Texture2.GetTextSafe(), 1, flags);
    picture->SetRenderGatheringChannel(RenderGatheringChannel);
    // A tile count of 0 would divide by zero; it stands for one tile.
    picture->SetTextureTile(TileIndexX, TileIndexY, std::max(TileCountX, 1u), std::max(TileCountY, 1u),
                            Vector(MappingScaleX, MappingScaleY, 1, 1), Vector(MappingOffsetX, MappingOffsetY, 0, 0));
    // The picture receives linear colours, so each corner is converted first. The order of the
    // array is kept: entry i comes from "CornerColor" i.
    const Vector corners[4] = {CornerColor[0].ToLinearVector(), CornerColor[1].ToLinearVector(),
                               CornerColor[2].ToLinearVector(), CornerColor[3].ToLinearVector()};
    picture->SetCornerColors(corners);
}

// ---------------------------------------------------------------------------
// UIButtonRecipe

namespace
{
// A function pointer does not convert between return types, so this wrapper supplies exactly the
// type that CreateButton needs.
UIElement* NewButton() { return UIButton::Construct(); }
}  // namespace

// The replaceable maker of button elements. It may be set to null, in which case
// CreateElementObject builds a plain UIPicture.
UIElement* (*UIButtonRecipe::CreateButton)() = &NewButton;

RTTI_IMPLEMENT_CLASS(UIButtonRecipe, UIPictureRecipe, "Description of a UI button")

void UIButtonRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Bi-state", &UIButtonRecipe::BiState, 0, nullptr, "Pressing toggles the selection");
}

// Changes two defaults of UIElementRecipe: mouse focus is off there and AnchorBy is 1. They are
// members of the base, so they are assigned in the body, and properties read later can still
// replace them.
UIButtonRecipe::UIButtonRecipe()
{
    FocusableWithMouse = true;
    AnchorBy = 0;
}

UIElement* UIButtonRecipe::CreateElementObject() { return CreateButton ? CreateButton() : new UIPicture(); }

void UIButtonRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIPictureRecipe::ApplyToElement(element, registry, buildFlags);
    // Works on any UIElement, so it also runs when the picture part returned early for an element
    // that is no picture.
    element->SetTriState(BiState);
}

// ---------------------------------------------------------------------------
// UITextRecipe

const char* const UITextRecipe::HorizontalAlignmentNames[] = {"Left", "Right", "Center", nullptr};
// The stored number is the index in the table, here and in the horizontal one, so 2 means "Center"
// on both axes. Reordering the names would change the meaning of saved values.
const char* const UITextRecipe::VerticalAlignmentNames[] = {"Up", "Down", "Center", nullptr};
// The index also picks an entry of pixelPerfectFlags in ApplyToElement, so the two tables must
// keep the same order.
const char* const UITextRecipe::PixelPerfectNames[] = {"None", "Full", "Vertical", "Horizontal", nullptr};

RTTI_IMPLEMENT_CLASS(UITextRecipe, UIElementRecipe, "Description of a UI text")

void UITextRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UITextRecipe C;
    m->AddNameStringProperty("Font", &C::Font, 0, nullptr, "Face name in the font table");
    m->AddEnumProperty("Font size", &C::FontSize, 0, nullptr, "Pixels");
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Text, or localisation key when localised");
    m->AddEnumProperty("Horizontal alignment", &C::HorizontalAlignment, 0x80, Names(HorizontalAlignmentNames), nullptr);
    m->AddEnumProperty("Vertical alignment", &C::VerticalAlignment, 0x80, Names(VerticalAlignmentNames), nullptr);
    m->AddColorProperty("Bottom color", &C::BottomColor, 0, nullptr, nullptr);
    m->AddIntProperty("Character spacing", &C::CharacterSpacing, 0, nullptr, nullptr);
    m->AddIntProperty("Char spacing lo-res offset", &C::CharSpacingLoResOffset, 0, nullptr,
                      "Added on screens of at most 640 x 480");
    m->AddFloatProperty("Line spacing", &C::LineSpacing, 0, nullptr, "Text boxes only");
    m->AddGroupProperty("Text options", 0, 0, nullptr);
    m->AddBoolProperty("Upper case", &C::UpperCase, 0, nullptr, nullptr);
    m->AddBoolProperty("Localized", &C::Localized, 0, nullptr, nullptr);
    m->AddBoolProperty("Input icons", &C::InputIcons, 0, nullptr, nullptr);
    m->AddAccessorProperty<RTTIPropertyNameString, C>("Auto property", &C::GetAutoProperty, &C::SetAutoProperty,
                                                      0x8080, nullptr, "UI property the text shows");
    m->AddBoolProperty("Wrap text", &C::WrapText, 0, nullptr, "Builds a text box");
    m->AddGroupProperty("Tertiary", 1, 0, nullptr);
    m->AddEnumProperty("Outline width", &C::OutlineWidth, 0, nullptr, nullptr);
    m->AddColorProperty("Outline color", &C::OutlineColor, 0, nullptr, nullptr);
    m->AddVectorProperty("Shadow position", &C::ShadowPosition, 0, nullptr, nullptr);
    m->AddColorProperty("Shadow color", &C::ShadowColor, 0, nullptr, nullptr);
    m->AddBoolProperty("Debug box", &C::DebugBox, 0, nullptr, nullptr);
    m->AddBoolProperty("Do not replace", &C::DoNotReplace, 0, nullptr, "Shown without the language's font replacement");
    m->AddByteEnumProperty("Pixel perfect", &C::PixelPerfect, 0x80, Names(PixelPerfectNames), nullptr);
}

// "!None" marks a text that is bound to no property. ApplyToElement treats it like an empty name,
// and GetChoicesForProperty offers it as the first choice.
UITextRecipe::UITextRecipe() { AutoProperty.Set("!None"); }

// Appends to the list without clearing it, and only for "Auto property"; a null or different name
// adds nothing. With two names in the project configuration the caller gets three entries, "!None"
// first.
void UITextRecipe::GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices)
{
    if (!propertyName || std::strcmp(propertyName, "Auto property") != 0)
        return;
    choices.Add(NameString("!None"));
    for (const NameString& name : gProjectConfig.UIPropertyNames)
        choices.Add(name);
}

// "Wrap text" decides the class of the element, so changing it has no effect on elements already
// built. ApplyToElement later asks the element what it is and does not look at WrapText, which
// keeps it valid for derived kinds that create something else.
UIElement* UITextRecipe::CreateElementObject()
{
    if (!WrapText)
        return new UIText(nullptr, nullptr, 10);
    UITextBox* box = new UITextBox(nullptr, nullptr, 10);
    box->RaiseFlag(UIFLAG_TEXTINSIDEBOX, false);
    return box;
}

void UITextRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    if (!element->IsUITextBase())
        return;
    UITextBase* text = static_cast<UITextBase*>(element);
    text->SetDoNotReplace(DoNotReplace);
    // The outline width belongs to the font call, while the outline colour is set separately
    // further down.
    text->SetFont(Font.GetText(), FontSize, true, OutlineWidth);
    text->SetAlignment(HorizontalAlignment, VerticalAlignment);
    // Bit 0 of the build flags selects icon mode 2, otherwise mode 1 is used. Without "Input
    // icons" the element's mode is left as it was.
    if (InputIcons)
        text->SetInputIconMode((buildFlags & 1) ? 2 : 1);
    if (UpperCase)
        text->SetTextConversion(UITEXTCONVERSION_UPPERCASE);
    if (Localized)
        text->SetLocalizedText(Text.GetTextSafe());
    else
        text->SetText(Text.GetTextSafe());
    // Binding comes after the text is set, so the recipe's own text stays in place when there is
    // no binding. It needs a real property name, a registry and a Bind function; if one is missing
    // the step is skipped silently.
    if (!AutoProperty.IsEmpty() && AutoProperty != "!None" && registry && UIRecipePropertyBinding::Bind)
        UIRecipePropertyBinding::Bind(registry, element, AutoProperty.GetText());
    // Worked out in a local variable so that the recipe keeps its values for the next element. One
    // small dimension is enough for the offset: at 1280 x 480, a spacing of 5 with an offset of -2
    // gives 3.
    int32_t spacing = CharacterSpacing;
    if (UIReferenceScreenSize.Width <= 640.0f || UIReferenceScreenSize.Height <= 480.0f)
        spacing += CharSpacingLoResOffset;
    // The limit applies to the sum, not to the single values: 990 plus an offset of 20 is 1010 and
    // becomes 1000.
    text->SetCharacterSpacing(std::min(1000, std::max(-1000, spacing)));
    // Indexed by "Pixel perfect": "Vertical" is 0x40, "Horizontal" is 0x20, and "Full" is both
    // together, 0x60.
    static const uint32_t pixelPerfectFlags[] = {0, 0x60, 0x40, 0x20};
    // The range check comes first because the value may come from a file and a value of 4 or more
    // would read past the table. "None" has no bits, so nothing is raised.
    if (PixelPerfect < 4 && pixelPerfectFlags[PixelPerfect])
        text->RaiseFlag(pixelPerfectFlags[PixelPerfect], false);
    text->SetShadowPosition(ShadowPosition);
    text->SetLinearShadowColor(ShadowColor.ToVector());
    text->SetOutlineColor(OutlineColor.ToVector());
    text->SetBottomColor(BottomColor.ToVector());
    if (DebugBox)
        text->RaiseFlag(UIFLAG_DRAWDEBUGBOX, false);
    // Line spacing has a meaning for text boxes only, and the element itself is asked because a
    // derived recipe may have created it.
    if (text->IsUITextBox())
        text->SetLineSpacing(LineSpacing);
}

RTTI_IMPLEMENT_CLASS(UIUniTextInputRecipe, UITextRecipe, "Description of a Unicode text input")

void UIUniTextInputRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty("Max input length", &UIUniTextInputRecipe::MaxInputLength, 0, nullptr, "Characters");
}

// Clipping of children starts switched on here, while UIElementRecipe starts with it off.
UIUniTextInputRecipe::UIUniTextInputRecipe() { ClipChildren = true; }

// Ignores the inherited "Wrap text" choice: the element is a UIUniTextInput either way. The font,
// text and colours are still applied by the inherited ApplyToElement.
UIElement* UIUniTextInputRecipe::CreateElementObject()
{
    // The buffer is made for the whole length at once: a length read from a
    // file is bounded.
    return new UIUniTextInput(nullptr, 10, true, std::min(MaxInputLength, MAX_INPUT_LENGTH_LIMIT));
}

// ---------------------------------------------------------------------------
// Screens, rounded rectangles, blur panes, clipboard

RTTI_IMPLEMENT_CLASS(UIScreenRecipe, UIElementRecipe, "Description of a UI screen: the root of a template")

void UIScreenRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIScreenRecipe C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyInt>>("Horizontal GuideLines", &C::HorizontalGuideLines, 0,
                                                                nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyInt>>("Vertical GuideLines", &C::VerticalGuideLines, 0,
                                                                nullptr, nullptr);
}

// Screens start at 500 x 500 instead of the 64 x 64 of other elements.
UIScreenRecipe::UIScreenRecipe() { Size = Vector(500, 500, 0, 0); }

UIElement* UIScreenRecipe::CreateElementObject() { return new UIScreen(); }

// Any property change, whichever it is, sets "Disabled" back to 0. CreateElement returns null for
// a disabled recipe, so a disabled screen would take its whole subtree with it.
void UIScreenRecipe::OnPropertyChanged(const char* propertyName)
{
    UIElementRecipe::OnPropertyChanged(propertyName);
    Disabled = 0;
}

RTTI_IMPLEMENT_CLASS(UIRoundedRectRecipe, UIElementRecipe, "Description of a rounded rectangle")

void UIRoundedRectRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIRoundedRectRecipe C;
    // Only the name is kept. Unlike UIPictureRecipe, this kind holds no texture reference between
    // reading and building.
    m->AddNameStringProperty("Corner texture", &C::CornerTexture, 0x800, nullptr, "Textures");
    m->AddFloatProperty("Corner radius", &C::CornerRadius, 0, nullptr, nullptr);
}

UIRoundedRectRecipe::UIRoundedRectRecipe() { CornerTexture.Set("iPhone/UI/Round_Edge_01$cxy.dds"); }

UIElement* UIRoundedRectRecipe::CreateElementObject() { return new UIRoundedRect(); }

// The cast is not checked, so the element must be a UIRoundedRect, as CreateElementObject makes
// it.
void UIRoundedRectRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    UIRoundedRect* rect = static_cast<UIRoundedRect*>(element);
    rect->SetCornerTexture(CornerTexture.GetTextSafe());
    rect->SetCornerRadius(CornerRadius);
    // Raised after the base has run and whatever the recipe's own "Transparent" says, so a rounded
    // rectangle ends up with this flag in each case.
    element->RaiseFlag(UIFLAG_TRANSPARENT, false);
}

RTTI_IMPLEMENT_CLASS(UITemplateViewRecipe, UIElementRecipe, "Description of a template view")

void UITemplateViewRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UITemplateViewRecipe C;
    m->AddNameStringProperty("Template name", &C::TemplateName, 0x1000, nullptr, nullptr);
    m->AddNameStringProperty("Shader preset", &C::ShaderPreset, 0, nullptr, nullptr);
    m->AddBoolProperty("Start immediately", &C::StartImmediately, 0, nullptr, nullptr);
    m->AddBoolProperty("Ortho projection", &C::OrthoProjection, 0, nullptr, nullptr);
    m->AddVectorProperty("Local position", &C::LocalPosition, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Local rotation", &C::LocalRotation, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Local scale", &C::LocalScale, 0x40, nullptr, nullptr);
}

UIElement* UITemplateViewRecipe::CreateElementObject() { return new UITemplateView(); }

// Expects the UITemplateView made by CreateElementObject; the cast is unchecked. The template is
// set before the optional restart, so that the restart acts on the new template and not on an
// empty view.
void UITemplateViewRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    UITemplateView* view = static_cast<UITemplateView*>(element);
    // An empty shader preset is passed as null and not as an empty text, which lets the view tell
    // "no preset" from a name.
    view->SetTemplateAndShaderPreset(TemplateName.GetTextSafe(), ShaderPreset.IsEmpty() ? nullptr : ShaderPreset.GetTextSafe());
    if (StartImmediately)
        view->Restart();
    // The flag is only raised, never lowered, so switching the property off affects elements built
    // afterwards, not this one.
    if (OrthoProjection)
        element->RaiseFlag(UIFLAG_ORTHOPROJECTION, false);
    // Position, rotation and scale are combined into one matrix, which is set on each build, also
    // when the three still have their defaults.
    Matrix local;
    local.LoadComplexTransformation(LocalPosition, LocalRotation, LocalScale);
    view->SetLocalMatrix(local);
}

RTTI_IMPLEMENT_CLASS(UIBlurRecipe, UIElementRecipe, "Description of a blur pane")

void UIBlurRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIBlurRecipe C;
    m->AddFloatProperty("Softness", &C::Softness, 0, nullptr, nullptr);
    m->AddEnumProperty("Pass count", &C::PassCount, 0, nullptr, nullptr);
    m->AddFloatProperty("Saturation", &C::Saturation, 0, nullptr, nullptr);
}

UIElement* UIBlurRecipe::CreateElementObject() { return new UIBlur(); }

// Expects the UIBlur made by CreateElementObject, as the cast is unchecked. Softness and pass
// count travel in one call; saturation has its own.
void UIBlurRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    UIElementRecipe::ApplyToElement(element, registry, buildFlags);
    UIBlur* blur = static_cast<UIBlur*>(element);
    blur->SetBlurParams(Softness, PassCount);
    blur->SetSaturation(Saturation);
}

// Has no properties beyond the inherited ones. Because CreateElement returns null for a kind that
// builds nothing, building the surrounding tree yields no elements for the recipes kept below a
// clipboard.
RTTI_IMPLEMENT_CLASS(UIClipboardRecipe, UIElementRecipe, "Recipes kept aside; builds nothing")

void UIClipboardRecipe::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
