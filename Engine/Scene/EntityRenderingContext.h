// EntityRenderingContext: the renderer-side twin of an entity, created by the
// entity kind and owned by the entity; deleted through its virtual destructor.
// This base keeps the state the renderer reads: bounds, transform, layer,
// colours and visibility.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/Vector.h"

class EntityRenderingContext
{
public:
    EntityRenderingContext() = default;
    virtual ~EntityRenderingContext() = default;

    // Re-registers the context from the state it holds.
    virtual void Refresh() {}
    virtual void SetWireframeColor(const Vector& linearColor) { WireframeColor = linearColor; }
    virtual void SetWorldMatrix(const Matrix& world, const Matrix& inverseWorld, bool mirrored,
                                const BoundingBox4& localBounds)
    {
        World = world;
        InverseWorld = inverseWorld;
        Mirrored = mirrored;
        LocalBounds = localBounds;
        HasBounds = true;
    }
    virtual void SetLayer(uint8_t layer) { Layer = layer; }
    virtual void Hide() { Hidden = true; }
    virtual void Show() { Hidden = false; }
    virtual void SetColor(float r, float g, float b, float a) { Color = Vector(r, g, b, a); }
    // False when the context has no bounds of its own.
    virtual bool GetBounds(BoundingBox4& out) const
    {
        if (HasBounds)
            out = LocalBounds;
        return HasBounds;
    }
    virtual void CopyStateFrom(const EntityRenderingContext& other)
    {
        WireframeColor = other.WireframeColor;
        World = other.World;
        InverseWorld = other.InverseWorld;
        LocalBounds = other.LocalBounds;
        Color = other.Color;
        Mirrored = other.Mirrored;
        HasBounds = other.HasBounds;
        Hidden = other.Hidden;
        Layer = other.Layer;
    }

    Vector WireframeColor;
    Matrix World;
    Matrix InverseWorld;
    BoundingBox4 LocalBounds;
    Vector Color = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    bool Mirrored = false;
    bool HasBounds = false;
    bool Hidden = false;
    uint8_t Layer = 1;
};
