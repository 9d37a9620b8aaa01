// A scene for entity tests: the entity manager initialised over a 400 x 400
// world in 100-unit cells (4 x 4), a plain template, and helpers to place
// entities. Every test ends with the manager cleared.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Core/GameConsole.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"

inline Matrix TranslationMatrix(float x, float y, float z)
{
    Matrix m;
    m.LoadTranslationXYZ(x, y, z);
    return m;
}

class EntitySceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        // A world an earlier fixture left goes first: the manager is initialised
        // once between clears.
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("props/Crate");
        // Unit boxes around the origin, as the template default.
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
    }

public:
    Entity* Make(const char* name, Entity* parent = nullptr, const Matrix& local = Matrix::ONE,
                 uint32_t flags = 0)
    {
        Entity* e = gEntityManager.CreateEntity(&Template, parent, local, flags);
        if (e && name)
            e->SetName(name);
        return e;
    }

    EntityTemplate Template;
};

// An entity whose world box blocks a line of sight where the segment enters it.
class BlockingEntity : public Entity
{
public:
    bool TestLineOfSight(const Vector& from, const Vector& to, uint32_t, Vector* hit, float*) override
    {
        Vector entry;
        if (!GetWorldBoundingBox().CollidesWithSegment3D(from, to, entry))
            return true;
        *hit = entry;
        return false;
    }
};

class BlockingTemplate : public EntityTemplate
{
public:
    Entity* CreateEntity() override { return new BlockingEntity(); }
};

// Stderr of a block of code.
template <class F>
std::string StderrOf(F&& f)
{
    testing::internal::CaptureStderr();
    f();
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}
