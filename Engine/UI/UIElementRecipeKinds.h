// The recipe kinds of pictures, buttons and texts, and of screens, rounded
// rectangles, blur panes and the clipboard: each adds its properties after
// those of UIElementRecipe, makes its element kind and sets it up after the
// base steps. Picture kinds hold their two textures as resources.
#pragma once

#include "Engine/UI/UIElementRecipe.h"

class ResourceTexture;

class UIPictureRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIPictureRecipe)

public:
    UIPictureRecipe() = default;
    // Releases both textures.
    ~UIPictureRecipe() override;

    const char* GetClassName() const override { return "UIPictureRecipe"; }
    void EnsureResourcesLoaded() override;
    void ReleaseResources() override;
    void AddResourceFlags(uint32_t flags) override;
    const char* GetElementClassName() const override { return "UIPicture"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIPictureRecipe(); }

    // Texture holding around the reflection reader.
    void OnBeforeDeserialize(uint32_t flags) override;
    void OnAfterDeserialize(uint32_t flags) override;

    // Setting a name releases the texture held for it; the new one is
    // referenced at the next read.
    const NameString& GetTextureName() const { return Texture; }
    void SetTextureName(const NameString& name);
    const NameString& GetTexture2Name() const { return Texture2; }
    void SetTexture2Name(const NameString& name);
    // 4, plus 1 with "Clamp U", plus 2 with "Clamp V".
    uint32_t GetTextureFlags() const { return 4u | (ClampU ? 1u : 0u) | (ClampV ? 2u : 0u); }

    NameString Texture;
    NameString Texture2;
    bool ClampU = true;
    bool ClampV = true;
    uint32_t TileIndexX = 0;
    uint32_t TileIndexY = 0;
    uint32_t TileCountX = 1;
    uint32_t TileCountY = 1;
    float MappingScaleX = 1.0f;
    float MappingScaleY = 1.0f;
    float MappingOffsetX = 0.0f;
    float MappingOffsetY = 0.0f;
    HDRColor CornerColor[4] = {HDRColor(255, 255, 255, 255, 1.0f), HDRColor(255, 255, 255, 255, 1.0f),
                               HDRColor(255, 255, 255, 255, 1.0f), HDRColor(255, 255, 255, 255, 1.0f)};
    int32_t RenderGatheringChannel = 0;

    ResourceTexture* ResTexture = nullptr;   // referenced
    ResourceTexture* ResTexture2 = nullptr;  // referenced
};

class UIButtonRecipe : public UIPictureRecipe
{
    RTTI_DECLARE_CLASS(UIButtonRecipe)

public:
    UIButtonRecipe();
    const char* GetClassName() const override { return "UIButtonRecipe"; }
    const char* GetElementClassName() const override { return "UIButton"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIButtonRecipe(); }

    // The button element kind (UIButton; a test may swap it; without one a
    // button recipe builds a tri-state picture).
    static UIElement* (*CreateButton)();

    bool BiState = false;
};

class UITextRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UITextRecipe)

public:
    static const char* const HorizontalAlignmentNames[];
    static const char* const VerticalAlignmentNames[];
    static const char* const PixelPerfectNames[];

    UITextRecipe();
    const char* GetClassName() const override { return "UITextRecipe"; }
    const char* GetElementClassName() const override { return "UIText"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UITextRecipe(); }
    // "Auto property" offers "!None" and the project's UI property names.
    void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices) override;

    const NameString& GetAutoProperty() const { return AutoProperty; }
    void SetAutoProperty(const NameString& name) { AutoProperty = name; }

    NameString Font;
    uint32_t FontSize = 10;
    NameString Text;
    uint32_t HorizontalAlignment = 0;
    uint32_t VerticalAlignment = 0;
    HDRColor BottomColor = HDRColor(255, 255, 255, 0, 1.0f);
    int32_t CharacterSpacing = 0;
    int32_t CharSpacingLoResOffset = 0;
    float LineSpacing = 1.0f;
    bool UpperCase = false;
    bool Localized = false;
    bool InputIcons = false;
    NameString AutoProperty;
    bool WrapText = false;
    uint32_t OutlineWidth = 0;
    HDRColor OutlineColor = HDRColor(255, 0, 255, 255, 1.0f);
    Vector ShadowPosition = Vector(0, 0, 0, 0);
    HDRColor ShadowColor = HDRColor(0, 0, 0, 255, 1.0f);
    bool DebugBox = false;
    bool DoNotReplace = false;
    uint8_t PixelPerfect = 1;
};

// Builds a Unicode text input holding at most "Max input length" units.
class UIUniTextInputRecipe : public UITextRecipe
{
    RTTI_DECLARE_CLASS(UIUniTextInputRecipe)

public:
    // The most units an input buffer is made for, whatever a file says.
    static constexpr uint32_t MAX_INPUT_LENGTH_LIMIT = 65535;

    UIUniTextInputRecipe();
    const char* GetClassName() const override { return "UIUniTextInputRecipe"; }
    const char* GetElementClassName() const override { return "UIUniTextInput"; }
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIUniTextInputRecipe(); }

    uint32_t MaxInputLength = 32;
};

// The root of every recipe template; never disabled.
class UIScreenRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIScreenRecipe)

public:
    UIScreenRecipe();
    const char* GetClassName() const override { return "UIScreenRecipe"; }
    const char* GetElementClassName() const override { return "UIScreen"; }
    UIElement* CreateElementObject() override;
    void CycleDisabled() override { Disabled = 0; }
    void OnPropertyChanged(const char* propertyName) override;
    UIElementRecipe* CreateNew() const override { return new UIScreenRecipe(); }

    DynArray<int32_t> HorizontalGuideLines;
    DynArray<int32_t> VerticalGuideLines;
};

class UIRoundedRectRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIRoundedRectRecipe)

public:
    UIRoundedRectRecipe();
    const char* GetClassName() const override { return "UIRoundedRectRecipe"; }
    const char* GetElementClassName() const override { return "UIRoundedRect"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIRoundedRectRecipe(); }

    NameString CornerTexture;
    float CornerRadius = 15.0f;
};

// A template view: the template and shader preset it shows, whether an
// effect starts at once, its own orthographic camera and the model's local
// placement.
class UITemplateViewRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UITemplateViewRecipe)

public:
    const char* GetClassName() const override { return "UITemplateViewRecipe"; }
    const char* GetElementClassName() const override { return "UITemplateView"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UITemplateViewRecipe(); }

    NameString TemplateName;
    NameString ShaderPreset;
    bool StartImmediately = true;
    bool OrthoProjection = false;
    Vector LocalPosition = Vector(0, 0, 0, 1);
    Vector LocalRotation = Vector(0, 0, 0, 0);
    Vector LocalScale = Vector(1, 1, 1, 1);
};

class UIBlurRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIBlurRecipe)

public:
    const char* GetClassName() const override { return "UIBlurRecipe"; }
    const char* GetElementClassName() const override { return "UIBlur"; }
    void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags) override;
    UIElement* CreateElementObject() override;
    UIElementRecipe* CreateNew() const override { return new UIBlurRecipe(); }

    float Softness = 4.0f;
    uint32_t PassCount = 1;
    float Saturation = 1.0f;
};

// Holds recipes for tools; builds nothing.
class UIClipboardRecipe : public UIElementRecipe
{
    RTTI_DECLARE_CLASS(UIClipboardRecipe)

public:
    const char* GetClassName() const override { return "UIClipboardRecipe"; }
    const char* GetElementClassName() const override { return "Undefined"; }
    UIElement* CreateElementObject() override { return nullptr; }
    UIElementRecipe* CreateNew() const override { return new UIClipboardRecipe(); }
};
