// The HUD's per-entity action elements: the context menus of items and
// characters with their action buttons, and the instant-action elements.
#include "Core/GameConsole.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// Bits of a context menu's integer tag: the nearest-action mark and the
// state of its groups.
constexpr uint32_t kNearestActionIconBit = 1u << 30;
// The state takes two bits just below the nearest-action mark, so either can be rewritten without
// touching the other: a tag of 0x60000000 holds the mark and state 2.
constexpr uint32_t kStateShift = 28;
constexpr uint32_t kStateMask = 3u << kStateShift;
// Render flag of the menu and its buttons.
constexpr uint32_t kMenuRenderFlag = 0x20;
// The menu survives its entity's death and hides with it.
constexpr uint32_t kMenuTrackingFlags = 0x60;
constexpr uint32_t kErrorChannel = 9;

// What differs between the menus of items and of characters: the sub-recipes built, the row length
// and the gap, which is used both between columns and between rows.
struct ButtonVariant
{
    const char* ButtonRecipe;
    const char* BackgroundRecipe;  // null: a plain element
    int PerRow;
    float Spacing;
};
constexpr ButtonVariant kItemVariant = {"ItemActionButton", nullptr, 2, 4.0f};
constexpr ButtonVariant kCharacterVariant = {"ItemActionButtonDweller", "DwellerButtonParent", 10, 0.0f};
}  // namespace

UIElement* OstrakHudScreen::CreateItemActionButton(OstrakItemEntity* item, const Vector& anchor, int count)
{
    if (!item || count <= 0)
        return nullptr;
    UIElement* menu = nullptr;
    // A missing template leaves menu null, so it ends in the same null answer as a recipe that
    // could not be built.
    if (gTemplateManager.IsInitialized() && gTemplateManager.FindTemplateByName(TemplateName.GetTextSafe(), false))
        menu = UIElement::CreateFromRecipe(TemplateName.GetText(), "ItemActionButtonParent");
    if (!menu)
        return nullptr;
    // A menu without children counts as a failed build. It has no parent yet, so it has to be
    // released here.
    if (!menu->GetFirstChild())
    {
        menu->Release();
        return nullptr;
    }
    if (item->NearestActionIconMode)
        menu->SetIntTag(menu->GetIntTag() | kNearestActionIconBit);
    const bool character = item->IsInGroups(OSTRAK_GROUP_DWELLER) || item->HasTag("DeadChildCare");
    const ButtonVariant& variant = character ? kCharacterVariant : kItemVariant;

    Vector size(0.0f, 0.0f, 0.0f, 0.0f);
    // The button size is read from the recipe's own sample child, so this must come before
    // DeleteChildren. Without a sample the size stays zero and the buttons are set apart by
    // Spacing alone.
    if (UIElement* sample = menu->FindChildByName(NameString(variant.ButtonRecipe)))
        sample->LoadRecipeVectorProperty(&size, "Size", nullptr);
    const float width = size.x, height = size.y;
    menu->DeleteChildren();
    menu->RaiseRenderFlag(kMenuRenderFlag);
    if (UIElement* context = ContextContent.Get())
        context->AddChild(menu);
    else
        AddChild(menu);
    // For characters only the height is replaced; x and y still come from the caller's anchor.
    Vector offset = anchor;
    if (character)
        offset.z = 2.3f;
    EnableEntityTracking(menu, item, kMenuTrackingFlags, offset, 0, 1.0f);

    if (UIElement* inactive = menu->CreateElementFromSubRecipe("ItemInactive"))
    {
        inactive->SetName("INACTIVE");
        menu->AddChild(inactive);
        inactive->SetVisible(true, true, true);
    }
    UIElement* active = variant.BackgroundRecipe ? menu->CreateElementFromSubRecipe(variant.BackgroundRecipe) : nullptr;
    // Reached for items, and also for characters when the background sub-recipe gives nothing; the
    // buttons then still get a parent, and with no "BG" inside it the stretching below is skipped.
    if (!active)
    {
        active = UIElement::Construct();
        active->RaiseFlag(UIFLAG_TRANSPARENT);
        active->SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    }
    active->SetName("ACTIVE");
    active->RemoveAllActions();
    active->SetVisible(false, true, true);
    menu->AddChild(active);

    const float step = width + variant.Spacing;
    if (character)
        if (UIElement* background = active->FindElementByName("BG"))
        {
            // With three character buttons 50 wide and no spacing the span is 50 + 2 * 50 = 150,
            // and the anchor's x becomes 75, its middle.
            const float span = width + static_cast<float>(count - 1) * step;
            Vector bgSize(span, height, 0.0f, 0.0f), bgAnchor(0.0f, 0.0f, 0.0f, 0.0f);
            // The recipe may overwrite both vectors, so x is set again afterwards; the recipe
            // decides the other components.
            background->LoadRecipeVectorProperty(&bgSize, "Size", nullptr);
            background->LoadRecipeVectorProperty(&bgAnchor, "Anchor", nullptr);
            bgSize.x = span;
            bgAnchor.x = 0.5f * span;
            background->SetSize(bgSize);
            background->SetAnchor(bgAnchor);
        }

    // Centred rows of at most PerRow buttons, each row below the last.
    for (int first = 0, row = 0; first < count; first += variant.PerRow, ++row)
    {
        // Three item buttons 40 wide give a step of 44: the first row holds two, at x -22 and 22,
        // and the last row one, at x 0, lower by the height plus 4.
        const int inRow = count - first < variant.PerRow ? count - first : variant.PerRow;
        const float y = static_cast<float>(row) * (height + variant.Spacing);
        for (int i = 0; i < inRow; ++i)
        {
            // Built from the menu's recipe but added to the "ACTIVE" group, so the buttons show
            // and hide with it.
            UIElement* button = menu->CreateElementFromSubRecipe(variant.ButtonRecipe);
            if (!button)
                continue;
            // A rejected element has no parent yet and is released; its place in the row stays
            // empty, as positions follow i.
            if (!button->IsUIButton())
            {
                GameConsole::PrintError(kErrorChannel, "ItemActionButton ui must be a UIButton");
                button->Release();
                continue;
            }
            button->RaiseRenderFlag(kMenuRenderFlag);
            button->SetPositionXYZ(-0.5f * static_cast<float>(inRow - 1) * step + static_cast<float>(i) * step, y,
                                   0.0f);
            active->AddChild(button);
        }
    }
    return menu;
}

bool OstrakHudScreen::SetItemActionButtonActive(UIElement* menu, uint32_t state)
{
    // The null test on the context content matters: without it a detached menu, whose parent is
    // null, would pass the comparison.
    if (!menu || state > 3 || !ContextContent.Get() || menu->GetParent() != ContextContent.Get())
        return false;
    const uint32_t tag = menu->GetIntTag();
    // Leaving early on an unchanged state keeps repeated calls from restarting the blends.
    if (((tag & kStateMask) >> kStateShift) == state)
        return false;
    menu->SetIntTag((tag & ~kStateMask) | (state << kStateShift));
    // 3 (set by the input controllers) shows like 0.
    const struct
    {
        const char* Name;
        bool Shown;
    } groups[] = {{"ACTIVE", state == 1}, {"INACTIVE", state == 2}};
    for (const auto& group : groups)
        if (UIElement* element = menu->FindElementByName(group.Name))
        {
            // A blend still running from the previous state is dropped first, so that it cannot
            // work against the new one.
            element->RemoveAllActions();
            if (group.Shown)
                element->ShowAndBlendIn(0, 0, 0.2f);
            else
                element->BlendOutAndHide(0, 0, false, 0.2f);
        }
    return true;
}

void OstrakHudScreen::ReleaseItemActionButton(UIElement* menu)
{
    // Only the tracking ends; the menu keeps its parent and its state bits.
    if (menu)
        DisableEntityTracking(menu);
}

OstrakHudScreen::InstantActionElement OstrakHudScreen::CreateInstantActionElement()
{
    InstantActionElement record;
    UIElement* content = GetContentRoot();
    UIElement* model = FindContent("InstantActionElement");
    // The model only supplies its recipe and template and is itself left unchanged.
    if (!content || !model || !model->GetRecipe())
        return record;
    UIElement* root = UIElementRecipe::CreateElement(model->GetRecipe(), model->GetRecipeTemplate(), 0,
                                                     UIRecipePropertyBinding::GlobalRegistry);
    if (!root)
        return record;
    content->AddChild(root);
    record.Root = root;
    // The parts are searched below the new root, not the content root, where the model's parts of
    // the same names could be found instead. A part can be null even when Root is set.
    record.Button = root->FindElementByName("Button");
    record.MainText = root->FindElementByName("MainText");
    record.AdditionalText = root->FindElementByName("AdditionalText");
    record.AdditionalText2 = root->FindElementByName("AdditionalText2");
    record.AdditionalText3 = root->FindElementByName("AdditionalText3");
    record.ProgressBar = root->FindElementByName("ProgressBar");
    record.Bar = root->FindElementByName("Bar");
    return record;
}
