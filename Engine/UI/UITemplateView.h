// UITemplateView: an entity template shown inside the user interface: a mesh
// template drawn as a model in the element's rectangle, or an effect
// template played as an effect. The game side holds the template (one entity
// reference) and the running effect context; the render side holds weak
// references to the mesh's rendering data and to the effect context, the
// draw box, the two values of the mesh draw (shader preset, skinning preset)
// and the model matrix, all set by commands 67 to 71.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Quaternion.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/UI/UIElement.h"

class EntityTemplate;

enum : uint32_t
{
    UICOMMAND_TEMPLATEVIEW_TEMPLATE = 67,
    UICOMMAND_TEMPLATEVIEW_VALUE0 = 68,
    UICOMMAND_TEMPLATEVIEW_VALUE1 = 69,
    UICOMMAND_TEMPLATEVIEW_EFFECT = 70,
    UICOMMAND_TEMPLATEVIEW_MODELMATRIX = 71,
};

class UITemplateView : public UIElement
{
public:
    // With a name: SetTemplate (name) and SetShaderPreset (null).
    explicit UITemplateView(const char* templateName = nullptr);
    static UITemplateView* Construct(const char* templateName = nullptr) { return new UITemplateView(templateName); }
    ~UITemplateView() override;

    bool IsUITemplateView() const override { return true; }
    // Passes the mark to the template held.
    void OnMark(uint32_t mark) override;
    // The element teardown, then the effect context and the template go.
    void OnRemove() override;

    // Releases the effect context, drops the template held, finds the named
    // one (loading it when needed) and posts command 67: the mesh's level-0
    // rendering data and its bounds, or none and the unit box.
    void SetTemplate(const char* name);
    // A mesh template only: command 68 with the preset's index (0 when
    // unknown or null).
    void SetShaderPreset(const char* name);
    void SetTemplateAndShaderPreset(const char* name, const char* preset);
    // Command 71.
    void SetLocalMatrix(const Matrix& matrix);
    // A timed turn and move of the model; the caller's flags only.
    void LocalRotateWithOffset(const Quaternion& rotation, const Vector& offset, uint32_t flags, uint32_t channel,
                               float duration);
    // An effect template: a new effect context replaces the old one (command
    // 70) and starts on the render thread. Otherwise only the old one goes.
    void Restart();
    // The effect's named loop ends (all loops for null); nothing without one.
    void BreakLoop(const char* name);

    EntityTemplate* GetTemplate() const { return Template; }
    SFXContext* GetEffectContext() const { return EffectContext; }

    // --- Render side -----------------------------------------------------

    static void ExecuteTemplateViewCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    const Matrix& GetRenderModelMatrix() const { return _ModelMatrix; }
    void SetRenderModelMatrix(const Matrix& matrix) { _ModelMatrix = matrix; }
    MeshTemplateRenderingData* GetRenderMeshData() const { return _MeshData.Get(); }
    SFXContext* GetRenderEffect() const { return _Effect.Get(); }
    const Vector* GetRenderDrawBox() const { return _DrawBox; }
    uint32_t GetRenderValue(int index) const { return _Values[index & 1]; }
    bool IsRenderRestartPending() const { return _Restart; }

protected:
    // SetTemplate's steps after the lookup: the template given (or none)
    // replaces the one held and command 67 is posted.
    void BindTemplate(EntityTemplate* entityTemplate);

private:
    void ReleaseEffectContext();
    void PostTemplateCommand(uint32_t command, const void* data, uint32_t length);

    EntityTemplate* Template = nullptr;
    SFXContext* EffectContext = nullptr;

    SafePointer<MeshTemplateRenderingData> _MeshData;
    SafePointer<SFXContext> _Effect;
    Vector _DrawBox[2] = {Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)};
    uint32_t _Values[2] = {0, 0xffffffffu};
    bool _Restart = false;
    Matrix _ModelMatrix = Matrix::ONE;
};
