/*
 * Takes a renderer object through a one-way life, handed over once and then scheduled for deletion
 * once, with two flags asserting that order; the deletion goes out as a task, a detached job or a
 * job waited for.
 */
#include "Engine/Renderer/BrenilRendererObject.h"

#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"

RTTI_IMPLEMENT_CLASS(BrenilRendererObject, RTTIPropertiesBase, "Object owned and deleted by the render thread")

void BrenilRendererObject::RegisterProperties(RTTIPropertyManager*) {}

void BrenilRendererObject::DeleteRendererObject() { delete this; }

void BrenilRendererObject::HandOverToRenderThread()
{
    BR_ASSERT(!ScheduledForDeletion && !ControlledByBRThread);
    ControlledByBRThread = true;
}

void BrenilRendererObject::ScheduleDeletion(bool viaTaskStream, bool waitUntilDeleted)
{
    BR_ASSERT(!ScheduledForDeletion && ControlledByBRThread);
    OnScheduleDeletion();
    // Set before a request goes out: once one is posted, the render thread may already have freed
    // this object.
    ScheduledForDeletion = true;
    if (viaTaskStream)
    {
        BR_ASSERT(!waitUntilDeleted);
        gBrenilRenderer.PostObjectDeletion(this);
    }
    else if (!waitUntilDeleted)
    {
        BrenilRendererStreamingInterface::DestroyObjectJob(this, false);
    }
    else
    {
        DestroyRendererObjectJob job(this, false, false);
        job.Submit(true);
    }
}
