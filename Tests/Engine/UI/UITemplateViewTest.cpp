// Template views without a renderer: the commands apply at once, so the
// render side can be read right after each call.
#include <gtest/gtest.h>

#include "Core/GameConsole.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/UI/UITemplateView.h"

TEST(UITemplateViewTest, WithoutATemplateTheViewHoldsTheUnitBoxAndDefaults)
{
    const int32_t live = UIElement::GetLiveElementCount();
    UITemplateView* view = new UITemplateView();
    EXPECT_TRUE(view->IsUITemplateView());
    EXPECT_STREQ(view->GetLuaClassName(), "UITemplateView");
    EXPECT_EQ(view->GetRenderValue(0), 0u);
    EXPECT_EQ(view->GetRenderValue(1), 0xffffffffu);
    EXPECT_EQ(view->GetRenderModelMatrix(), Matrix::ONE);

    // An unknown name still posts command 67: no data, the unit box.
    view->SetTemplate("UI/NoSuchTemplate");
    EXPECT_EQ(view->GetTemplate(), nullptr);
    EXPECT_EQ(view->GetRenderMeshData(), nullptr);
    EXPECT_EQ(view->GetRenderDrawBox()[0], Vector(-1, -1, -1, 1));
    EXPECT_EQ(view->GetRenderDrawBox()[1], Vector(1, 1, 1, 1));
    // A preset without a mesh template posts nothing; Restart and BreakLoop
    // without an effect do nothing.
    view->SetShaderPreset("Damaged");
    EXPECT_EQ(view->GetRenderValue(0), 0u);
    view->Restart();
    view->BreakLoop(nullptr);
    EXPECT_EQ(view->GetEffectContext(), nullptr);

    Matrix local;
    local.LoadComplexTransformation(Vector(1, 2, 3, 1), Vector(0, 0, 90, 0), Vector(2, 2, 2, 1));
    view->SetLocalMatrix(local);
    EXPECT_EQ(view->GetRenderModelMatrix(), local);
    view->Release();
    GameConsole::Flush();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

namespace
{
// A view given its template directly, as SetTemplate does after the lookup.
class BoundView : public UITemplateView
{
public:
    using UITemplateView::BindTemplate;
};
}  // namespace

TEST(UITemplateViewTest, AnEffectTemplatePlaysOnlyAfterRestartWithOneContextAtATime)
{
    const int32_t contexts = SFXContext::GetLiveCount();
    auto* effect = new SFXTemplate();
    // One element whose colour loops, so that a broken loop shows in its state.
    auto* quad = new SFXQuadElementDefinition();
    quad->Color.AddKey(HDRColor::WHITE, -1, 0.0f);
    quad->Color.AddKey(HDRColor::WHITE, -1, 1.0f);
    EnvelopeLoop loop;
    loop.End = 1024;
    loop.Name.Set("Loop");
    quad->Color.Loops.Add(loop);
    effect->GetDefinition().ElementDefinitions.Add(quad);
    effect->GetDefinition().OnAfterDeserialize(0);
    BoundView* view = new BoundView();
    view->RaiseFlag(UIFLAG_TRANSPARENT);
    view->BindTemplate(effect);
    EXPECT_EQ(effect->GetEntityReferenceCount(), 1);
    // Command 67 without rendering data, the unit box; nothing plays yet.
    EXPECT_EQ(view->GetRenderMeshData(), nullptr);
    EXPECT_EQ(view->GetRenderDrawBox()[1], Vector(1, 1, 1, 1));
    EXPECT_EQ(view->GetEffectContext(), nullptr);

    view->Restart();
    SFXContext* first = view->GetEffectContext();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsInitialized());
    EXPECT_EQ(first->GetTemplate(), effect);
    EXPECT_EQ(first->GetOwner(), nullptr);
    EXPECT_EQ(first->GetFlags(), uint32_t(UIFLAG_TRANSPARENT | 1));
    EXPECT_EQ(view->GetRenderEffect(), first);
    EXPECT_TRUE(view->IsRenderRestartPending());
    view->Restart();  // the first context goes, a new one replaces it
    EXPECT_EQ(SFXContext::GetLiveCount(), contexts + 1);
    ASSERT_NE(view->GetEffectContext(), nullptr);
    EXPECT_EQ(view->GetRenderEffect(), view->GetEffectContext());
    view->BreakLoop("Loop");
    const SFXElementContext* element = view->GetEffectContext()->GetElementContext(0);
    ASSERT_NE(element, nullptr);
    // The colour's state is the fourth of the element's envelopes.
    EXPECT_EQ(element->GetState(3 * sizeof(EnvelopeState)).ExitedLoops, 1u);

    // Another template releases the context; the teardown drops the template.
    view->BindTemplate(nullptr);
    EXPECT_EQ(SFXContext::GetLiveCount(), contexts);
    EXPECT_EQ(effect->GetEntityReferenceCount(), 0);
    view->BindTemplate(effect);
    view->Restart();
    view->Release();
    GameConsole::Flush();
    EXPECT_EQ(SFXContext::GetLiveCount(), contexts);
    EXPECT_EQ(effect->GetEntityReferenceCount(), 0);
    delete effect;
}

TEST(UITemplateViewTest, LocalRotateTurnsTheModelWithTheCallersFlagsOnly)
{
    UITemplateView* view = new UITemplateView();
    view->SetDefaultActionFlags(UIACTIONFLAG_REPEAT);
    Matrix start;
    start.LoadTranslationXYZ(10, 0, 0);
    view->SetLocalMatrix(start);
    Quaternion quarter;
    quarter.LoadZRotation(90.0f);
    view->LocalRotateWithOffset(quarter, Vector(0, 20, 0, 1), UIACTIONFLAG_SINE, 1, 2.0f);
    UIAction* action = view->GetFirstRenderAction(1);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Flags, uint32_t(UIACTIONFLAG_SINE));  // no REPEAT from the defaults
    action->Start();
    action->Apply(0.5f);
    const Matrix& half = view->GetRenderModelMatrix();
    EXPECT_NEAR(half.v[3].x, 5.0f, 1e-4f);
    EXPECT_NEAR(half.v[3].y, 10.0f, 1e-4f);
    Quaternion eighth;
    eighth.LoadZRotation(45.0f);
    Matrix expected;
    expected.LoadQuaternion(eighth, Vector(5, 10, 0, 1));
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_NEAR(half.v[r].x, expected.v[r].x, 1e-4f);
        EXPECT_NEAR(half.v[r].y, expected.v[r].y, 1e-4f);
    }
    action->Apply(1.0f);
    EXPECT_NEAR(view->GetRenderModelMatrix().v[3].y, 20.0f, 1e-4f);
    view->Release();
    GameConsole::Flush();
}

TEST(UITemplateViewTest, TheRecipeBuildsAViewWithItsCameraAndLocalPlacement)
{
    UITemplateViewRecipe recipe;
    recipe.OrthoProjection = true;
    recipe.LocalPosition = Vector(4, 5, 6, 1);
    recipe.LocalScale = Vector(2, 2, 2, 1);
    EXPECT_STREQ(recipe.GetElementClassName(), "UITemplateView");
    UIElement* element = recipe.CreateElementObject();
    ASSERT_TRUE(element->IsUITemplateView());
    recipe.ApplyToElement(element, nullptr, 0);
    EXPECT_NE(element->GetFlags() & UIFLAG_ORTHOPROJECTION, 0u);
    Matrix expected;
    expected.LoadComplexTransformation(Vector(4, 5, 6, 1), Vector(0, 0, 0, 0), Vector(2, 2, 2, 1));
    EXPECT_EQ(static_cast<UITemplateView*>(element)->GetRenderModelMatrix(), expected);
    element->Release();
    GameConsole::Flush();
}
