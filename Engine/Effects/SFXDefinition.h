// SFXDefinition: the reflected description of a special effect: its element
// definitions in drawing and update order, a scale for all of them and the
// delay before a finished effect's entity deletes itself. Each SFX template
// owns one. Every definition knows the running effects bound to it, and the
// process knows every definition, so that reloads, edits and graphics
// settings changes rebuild running effects in place.
//
// Created, loaded, edited and destroyed on the game thread (loaded also on
// the template loader thread); running effects read it on the render thread.
// Whatever changes a definition that may be in use first waits until the
// render thread has run every task sent so far. The registry lock guards only
// the list of definitions.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

class SFXContext;
class SFXElementDefinition;

class SFXDefinition : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SFXDefinition)

public:
    // Empty, appended to the registry.
    SFXDefinition();
    // Deletes the elements and leaves the registry; no context may be bound.
    ~SFXDefinition() override;
    SFXDefinition(const SFXDefinition&) = delete;
    SFXDefinition& operator=(const SFXDefinition&) = delete;

    // Prepares every element in order and recomputes the masks.
    void Prepare(bool now);
    // Every bound context of every definition is initialised again, keeping
    // its envelope states (after graphics settings change).
    static void ReinitAllContexts();
    // Deletes disabled elements, then initialises every bound context afresh.
    void ReinitOwnContexts();
    void PreloadContent();
    void AddResourceFlags(uint32_t flags);
    // Lets every element release its resources (before the definition is
    // deleted, and when the template's resources are unloaded).
    void ForEachElementDefinition(bool now);
    // Null entries (an element whose class could not be made) are skipped.
    SFXElementDefinition* FindElement(const char* description) const;

    void OnBeforeDeserialize(uint32_t flags) override;
    void OnAfterDeserialize(uint32_t flags) override;
    void OnBeforePropertyChange();
    void OnPropertyChanged(const char* propertyName) override;

    // Binding of running contexts (the context keeps the links).
    void BindContext(SFXContext* context);
    void UnbindContext(SFXContext* context);
    SFXContext* GetFirstContext() const { return FirstContext; }
    SFXContext* GetLastContext() const { return LastContext; }

    uint32_t GetPassMask() const { return PassMask; }
    bool CastsShadows() const { return CastsShadowsFlag; }
    bool UsesLightProbes() const { return LightProbeFlag; }

    // Live definitions (tests and statistics).
    static uint32_t GetLiveCount();

    // Reflected: owned elements (entries may be null), delete timeout, scale.
    DynArray<SFXElementDefinition*> ElementDefinitions;
    float DeleteTimeout = 1.0f;
    Vector ScaleForAllElements;

private:
    // Waits until the render thread has run every task sent so far, when one runs.
    static void WaitForRenderThread();
    // Initialises every bound context again.
    void ReinitContexts(bool keepState);

    uint32_t PassMask = 0;
    bool CastsShadowsFlag = false;
    bool LightProbeFlag = false;
    SFXContext* FirstContext = nullptr;
    SFXContext* LastContext = nullptr;
    SFXDefinition* Previous = nullptr;
    SFXDefinition* Next = nullptr;
    template <class>
    friend struct LiveDefinitionList;
};
