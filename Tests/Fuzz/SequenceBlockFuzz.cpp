// A scene's sequence block over arbitrary bytes. Whatever loads is played a
// few passes (every sequence started, a dump, a skip); a refused block
// leaves the registry as it was. Nothing is read past the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Framework/Game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gSequenceSystem.SetEnabled(true);
    // An exact-size copy: a read past its end is caught.
    std::vector<char> bytes(data, data + size);
    const bool loaded = gSequenceSystem.LoadSceneBlock(size ? bytes.data() : nullptr, static_cast<uint32_t>(size));
    if (!loaded && gSequenceSystem.GetSequenceCount() != 0)
        __builtin_trap();
    for (int i = 0; i < gSequenceSystem.GetSequenceCount(); ++i)
        gSequenceSystem.StartSequence(gSequenceSystem.GetSequenceName(i), (i & 1) != 0);
    for (int pass = 0; pass < 4; ++pass)
    {
        gGame.GameTimer.Tick(0.5f);
        gGame.GameplayTimer.Tick(0.5f);
        gSequenceSystem.Update();
        if (pass == 1)
            for (int i = 0; i < gSequenceSystem.GetSequenceCount(); ++i)
                gSequenceSystem.SkipSequence(gSequenceSystem.GetSequenceName(i));
    }
    gSequenceSystem.Log(0, 0);
    gSequenceSystem.Clear();
    return 0;
}
