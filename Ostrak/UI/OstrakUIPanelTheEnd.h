// The end of a game, built from the recipe "UI/EndingUI" ("UI/Phones/
// EndingUI" on small screens) by the "Ending" state. OstrakUIPanelTheEnd
// ("TheEnd") shows the summary page of the ending (victory, defeat,
// escape) whose lines appear one after the other; after a defeat it asks
// once whether to go back to the last saved day, then it opens the end log.
// OstrakUIPanelEndLog ("EndLog") scrolls the diary's end log upwards and
// then shows the dwellers' fates; OK skips to the fates, and closes from
// there back to the menu. Its "PHOTO_FILTER" takes its colour from the
// colour envelope named by the graphics configuration's
// PhotoEffectEndLogEnvelope, played as long as the panel lives. Game thread
// only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Engine/Scene/EnvelopeEntity.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakDiaryEntry;

class OstrakUIPanelTheEnd : public OstrakUIPanel
{
public:
    // Seconds from the opening to the question or the end log, at least.
    static constexpr float SUMMARY_SECONDS = 7.0f;
    // Seconds between the starts of two summary lines, their fade-in and
    // fade-out.
    static constexpr float LINE_STEP = 4.0f;
    static constexpr float LINE_IN = 2.0f;
    static constexpr float LINE_OUT = 1.0f;

    // Seconds from the opening to the question or the end log for a page
    // of `lines` lines: 7, or longer when the last line has not gone by
    // then (the end log covers the page, and a line that starts after it
    // would never be seen).
    static float SummarySeconds(int lines);

    // The Escape key does nothing here.
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Shows the ending's page; its lines start appearing.
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;
    // The lines' animation instead of a sound.
    void PlayOpenSound() override;
    void PlayCloseSound() override {}
    // YES to the continue question loads the last saved day again.
    void OnChildPanelClosed(const UIEvent& event) override;

    // The page shown for the global state's ending.
    static const char* PickPage();
    int GetLineCount() const { return SummaryTexts.Size(); }
    UIElement* GetLine(int index) const { return SummaryTexts[index].Get(); }
    bool WasContinueAsked() const { return ContinueAsked; }

private:
    DynArray<SafePointer<UIElement>> SummaryTexts;
    OstrakMessageBoxParams ContinueParams;
    Time OpenTime;
    bool ContinueAsked = false;
};

class OstrakUIPanelEndLog : public OstrakUIPanel
{
public:
    // Gap (units) between two entries of the scroll.
    static constexpr float ENTRY_GAP = 30.0f;
    // Fade of OK's jump to the fates.
    static constexpr float SKIP_FADE = 0.05f;

    ~OstrakUIPanelEndLog() override;
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Lays the end log's entries out on the slide and builds the fates.
    void Open(OstrakUIPanelParams* params) override;
    // Scrolls the slide; the fates come when it has run through.
    void Update() override;
    // Back to the menu scene.
    void BeginClose(void* argument) override;
    // "FADE" lifts / falls over the fade time.
    void PlayOpenSound() override;
    void PlayCloseSound() override;

    // While scrolling: the fates at once. Otherwise the close.
    void OnOk();

    bool IsRunning() const { return Running; }
    float GetRemainingTime() const { return RemainingTime; }
    float GetScrollY() const { return ScrollY; }
    int GetEntryCount() const { return EntryCount; }
    bool IsSummaryShown() const { return SummaryShown; }
    ColorEnvelopeEntity* GetPhotoEnvelope() const { return PhotoEnvelope.Get(); }

private:
    static void OnOkButton(SafePointerRoot* panel, const UIEvent& event);
    void OkHandler(void* argument);
    void PlaceEntries(const DynArray<OstrakDiaryEntry*>& entries);
    void FillEntry(UIElement* element, const OstrakDiaryEntry& entry);
    void BuildFates(const DynArray<OstrakDiaryEntry*>& fates);
    void ShowSummary(bool skip);
    void CreatePhotoEnvelope();
    void DestroyPhotoEnvelope();

    SafePointer<UIElement> Summary;
    SafePointer<UIElement> Slide;
    SafePointer<UIElement> Background;
    SafePointer<UIElement> PhotoFilter;
    SafePointer<ColorEnvelopeEntity> PhotoEnvelope;
    float ScrollY = 0.0f;
    float FadeTime = 5.0f;
    float TransitionTime = 4.0f;
    float RemainingTime = 0.0f;
    float SlideWidth = 0.0f, SlideHeight = 0.0f;
    float EntryWidth = 0.0f, EntryHeight = 0.0f;
    float CursorY = 0.0f;
    float BackgroundHeight = 0.0f;
    int EntryCount = 0;
    bool Running = false;
    bool SummaryShown = false;
};
