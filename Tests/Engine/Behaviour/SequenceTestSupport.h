// Sequences built by hand on the game's clocks, moved 0.1 s per pass by the
// test, with a delegate and actions that write what happens into one trace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Behaviour/SequenceActionFactory.h"
#include "Engine/Behaviour/SequenceActions.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"

namespace SequenceTest
{
inline std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

class TraceDelegate : public GameDelegate
{
public:
    void OnSequenceStarted(Sequence* s) override { Trace().push_back("started " + std::string(s->Name.GetText())); }
    void OnSequenceStopped(Sequence* s) override { Trace().push_back("stopped " + std::string(s->Name.GetText())); }
    // Asked by the start actions; answers Answer (none by default).
    Sequence* OnStartSequenceRequest(const char* name, bool gameplayTime) override
    {
        Trace().push_back(std::string("request ") + (name ? name : "") + (gameplayTime ? " gameplay" : ""));
        return Answer;
    }
    Sequence* Answer = nullptr;
};

// A plain action that notes its hooks as "label:hook"; its update answers
// Result and records the time it was given.
class Recorder : public SequenceAction
{
public:
    explicit Recorder(const char* label) : Label(label) {}
    void OnStart(Sequence*, bool) override { Trace().push_back(Label + ":start"); }
    void OnFinish(Sequence*, bool) override { Trace().push_back(Label + ":finish"); }
    void OnStop(Sequence*) override { Trace().push_back(Label + ":stop"); }
    int OnUpdate(Sequence*, bool, float time, float) override
    {
        LastTime = time;
        return Result;
    }
    std::string Label;
    int Result = UPDATE_DONE_WHEN_DUE;
    float LastTime = -1.0f;
};

// Console lines of channel 4 (the callback's channel) as "severity|text".
inline std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}
inline void RecordLine(uint8_t severity, uint8_t, const char* text)
{
    Lines().push_back(std::to_string(severity) + "|" + text);
}

class Fixture : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedDelegate = gGame.Delegate;
        SavedGameTimer = gGame.GameTimer;
        SavedGameplayTimer = gGame.GameplayTimer;
        gGame.GameTimer.Reset();
        gGame.GameplayTimer.Reset();
        gGame.Delegate = &Delegate;
        gSequenceSystem.SetEnabled(true);
        Trace().clear();
        Lines().clear();
        GameConsole::SetCallback(&RecordLine);
    }
    void TearDown() override
    {
        GameConsole::SetCallback(nullptr);
        gSequenceSystem.SetEnabled(true);
        gSequenceActionFactory.Clear();
        gGame.Delegate = SavedDelegate;
        gGame.GameTimer = SavedGameTimer;
        gGame.GameplayTimer = SavedGameplayTimer;
    }

    // Registers a sequence of that many empty tracks (in name order: tests
    // add them alphabetically).
    Sequence* Add(const char* name, int tracks)
    {
        auto* sequence = new Sequence();
        sequence->Name = NameString(name);
        for (int i = 0; i < tracks; ++i)
            sequence->Tracks.Add(new SequenceTrack());
        EXPECT_TRUE(gSequenceSystem.AddSequence(sequence));
        return sequence;
    }
    template <class A>
    A* Put(Sequence* sequence, int track, A* action, float time = 0.0f)
    {
        action->Duration = time;
        sequence->Tracks[track]->Actions.Add(action);
        return action;
    }
    template <class A>
    A* Put(Sequence* sequence, int track, float time = 0.0f)
    {
        return Put(sequence, track, new A(), time);
    }
    // Both clocks advance one 0.1 s step (a paused one stands), then one pass.
    void Pass()
    {
        gGame.GameTimer.Tick(0.1f);
        gGame.GameplayTimer.Tick(0.1f);
        gSequenceSystem.Update();
    }
    bool Has(const std::string& entry) const
    {
        for (const std::string& e : Trace())
            if (e == entry)
                return true;
        return false;
    }

    TraceDelegate Delegate;
    GameDelegate* SavedDelegate = nullptr;
    GameTimer SavedGameTimer;
    GameTimer SavedGameplayTimer;
};
}  // namespace SequenceTest
