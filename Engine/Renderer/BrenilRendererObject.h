// Objects that the render thread uses: created on any thread, handed over to
// the render thread once, and from then on owned and deleted by it alone.
#pragma once

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class BrenilRendererObject : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BrenilRendererObject)

public:
    BrenilRendererObject() = default;
    ~BrenilRendererObject() override = default;

    // Render thread: deletes the object. The default runs the deleting destructor.
    virtual void DeleteRendererObject();
    // Requesting thread, just before the object is marked for deletion.
    virtual void OnScheduleDeletion() {}
    // Reports "!ScheduledForDeletion && !ControlledByBRThread" when handed over
    // twice or after deletion was requested.
    virtual void HandOverToRenderThread();

    // Game thread: asks the render thread to delete the object. Through the
    // task stream (render task 43) it goes after every task written before;
    // otherwise a detached job of the creation queue deletes it. Waiting is
    // possible only on the queue path. The object must not be used afterwards.
    void ScheduleDeletion(bool viaTaskStream, bool waitUntilDeleted);

    bool ControlledByBRThread = false;
    bool ScheduledForDeletion = false;
};
