/*
 * Lets one thread ask about the UI and poll for an answer that the game thread works out. Ask and
 * AskPoint file a question under gProbeLock and return a serial; AnswerPending and
 * AnswerPendingPoint copy it, search the screen stack with the lock released, and store the result
 * only if the serial still matches. GetAnswer and GetPointAnswer return false until then. There is
 * one slot for named questions and one for points, so a newer question replaces the older one in
 * its slot. Separately, an optional audit logs shown texts that still contain mark-up.
 */
#include "Engine/Framework/GameProbe.h"

#include <atomic>
#include <cstring>
#include <set>
#include <mutex>
#include <string>

#include "Core/DynArray.h"
#include "Core/GameConsole.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScreenStack.h"
#include "Engine/UI/UITextBase.h"

namespace
{
// Plain data without pointers, so AnswerPending can take a whole copy and work on it unlocked
// while the slot is refilled.
struct Question
{
    uint32_t Serial = 0;
    GameProbe::Kind Kind = GameProbe::ELEMENT;
    char Name[GameProbe::MAX_NAME_LENGTH + 1] = {};
    bool Pending = false;
    bool Found = false;
    // Turns false only for an ELEMENT question whose name is neither found, held by a screen nor
    // accepted by gNameKnower. It tells a wrong name from an element that is just not on show.
    bool Known = true;
    float X = 0.0f, Y = 0.0f;
};

// "What does a touch at (X, Y) land on", asked beside the other question.
struct PointQuestion
{
    uint32_t Serial = 0;
    float X = 0.0f, Y = 0.0f;
    bool Pending = false;
    bool OnButton = false;
    char Name[GameProbe::MAX_NAME_LENGTH + 1] = {};
};

// Guards both question slots and gNextSerial. The pointers and the viewport below are not covered
// by it.
std::mutex gProbeLock;
Question gQuestion;
PointQuestion gPointQuestion;
// Shared by both slots, so a named question and a point question don't get the same serial in
// turn. Zero is skipped on wrap-around and stays the mark of a slot not yet used.
uint32_t gNextSerial = 1;
// Game thread only.
const UIScreenStack* gScreenStack = nullptr;
// This and the two function pointers below may be null; that source then simply counts as "no".
GameProbe::StateMatcher gStateMatcher = nullptr;
GameProbe::PlaceFinder gPlaceFinder = nullptr;
GameProbe::NameKnower gNameKnower = nullptr;
float gViewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // left, top, width, height in the view
std::atomic<bool> gTextAudit{false};
// Game thread only: frames since the last audit, and what was logged.
uint32_t gFramesSinceAudit = 0;
// Lines already logged, kept so that a text on show for many frames is reported once.
std::set<std::string> gAuditedTexts;
const uint32_t AUDIT_EVERY_FRAMES = 10;
const size_t AUDIT_TEXT_LOG_LIMIT = 120;

// UTF-16 to UTF-8 for the log, cut at `limit` bytes.
std::string ToUtf8(const char16_t* text, size_t limit)
{
    std::string out;
    for (const char16_t* p = text; *p && out.size() < limit; ++p)
    {
        uint32_t c = *p;
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. Reading p[1] stays in bounds, as *p is not the terminator. The limit is
        // tested before each character, so no sequence is split and the result can end up to three
        // bytes past it.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80)
            out += static_cast<char>(c == '\n' ? ' ' : c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void AuditTexts(const UIElement& element)
{
    // A hidden element ends the walk for its whole subtree, since its children are not on show
    // either.
    if (!element.IsVisibleFlag())
        return;
    if (const auto* text = dynamic_cast<const UITextBase*>(&element))
        if (GameProbe::KeepsMarkup(text->GetText()))
        {
            // The cut text is part of the key for gAuditedTexts: two texts of one element name
            // that differ only after the cut are logged once.
            std::string line = std::string(element.GetName().GetTextSafe()) + " \"" +
                               ToUtf8(text->GetText(), AUDIT_TEXT_LOG_LIMIT) + "\"";
            if (gAuditedTexts.insert(line).second)
                GameConsole::Print(3, 4, "WARNING! Play probe: a shown text keeps its mark-up: %s", line.c_str());
        }
    for (const UIElement* child = element.GetFirstChild(); child; child = child->GetNextSibling())
        AuditTexts(*child);
}

// The centre of the element, or of its nearest ancestor, among the
// screen's selection candidates of the last frame.
bool CentreOnScreen(const UIScreen& screen, const UIElement* element, float& x, float& y)
{
    // Climbs because the named element may be no candidate itself while an ancestor is. x and y
    // are left alone when nothing matches.
    for (const UIElement* e = element; e; e = e->GetParent())
    {
        Vector centre;
        if (screen.GetSelectionCandidateCenter(e->GetId(), centre))
        {
            x = centre.x;
            y = centre.y;
            return true;
        }
    }
    return false;
}
// The elements of the name below the element: "PARENT/NAME" names the
// elements NAME below an element PARENT (the same name in two lists).
void CollectNamed(UIElement& root, const char* name, DynArray<UIElement*>& out)
{
    // Splits at the first slash and recurses on the rest, so "A/B/C" collects C below B below A.
    const char* slash = std::strchr(name, '/');
    if (!slash)
    {
        root.CollectElementsByName(NameString(name), out);
        return;
    }
    // An empty part, as in "/NAME" or "PARENT/", matches nothing.
    if (slash == name || !slash[1])
        return;
    DynArray<UIElement*> parents;
    root.CollectElementsByName(NameString(std::string(name, slash).c_str()), parents);
    // Starts from the children, so the parent itself can't match the rest of the name.
    for (UIElement* parent : parents)
        for (UIElement* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
            CollectNamed(*child, slash + 1, out);
}
}  // namespace

// Replaces a question that is still unanswered; GetAnswer then returns false for the old serial,
// so a caller must not wait on it forever.
uint32_t GameProbe::Ask(Kind kind, const char* name)
{
    std::lock_guard<std::mutex> lock(gProbeLock);
    gQuestion.Serial = gNextSerial++;
    if (gNextSerial == 0)
        gNextSerial = 1;
    gQuestion.Kind = kind;
    // A null name becomes empty and a long one is cut. strncpy writes no terminator when it fills
    // the length, hence the next line.
    std::strncpy(gQuestion.Name, name ? name : "", MAX_NAME_LENGTH);
    gQuestion.Name[MAX_NAME_LENGTH] = '\0';
    gQuestion.Pending = true;
    gQuestion.Found = false;
    gQuestion.Known = true;
    return gQuestion.Serial;
}

// False means still pending or replaced by a later question; the outputs are then untouched.
bool GameProbe::GetAnswer(uint32_t serial, bool& found, bool& known, float& x, float& y)
{
    std::lock_guard<std::mutex> lock(gProbeLock);
    if (gQuestion.Serial != serial || gQuestion.Pending)
        return false;
    found = gQuestion.Found;
    known = gQuestion.Known;
    x = gQuestion.X;
    y = gQuestion.Y;
    return true;
}

void GameProbe::AnswerPending()
{
    Question question;
    {
        std::lock_guard<std::mutex> lock(gProbeLock);
        if (!gQuestion.Pending)
            return;
        question = gQuestion;
    }
    // Answered outside the lock: the main thread may file the next question
    // meanwhile, and then this answer is dropped.
    bool found = false, known = true;
    float x = 0.0f, y = 0.0f;
    if (question.Kind == ELEMENT)
    {
        // The place finder is asked only when no visible screen yields the element.
        found = (gScreenStack && FindElement(*gScreenStack, question.Name, x, y)) ||
                (gPlaceFinder && gPlaceFinder(question.Name, x, y));
        // HoldsElement also looks in hidden screens, so a button on a closed screen comes out as
        // known but not found.
        known = found || (gScreenStack && HoldsElement(*gScreenStack, question.Name)) ||
                (gNameKnower && gNameKnower(question.Name));
    }
    else
        found = gStateMatcher && gStateMatcher(question.Name);
    // Applies to both sources, so a place finder has to answer in viewport coordinates as
    // FindElement does.
    if (found)
        ViewportToView(x, y);
    std::lock_guard<std::mutex> lock(gProbeLock);
    // The newer question stays pending and is taken up by the next call.
    if (gQuestion.Serial != question.Serial)
        return;
    gQuestion.Pending = false;
    gQuestion.Found = found;
    gQuestion.Known = known;
    gQuestion.X = x;
    gQuestion.Y = y;
}

uint32_t GameProbe::AskPoint(float x, float y)
{
    std::lock_guard<std::mutex> lock(gProbeLock);
    gPointQuestion.Serial = gNextSerial++;
    if (gNextSerial == 0)
        gNextSerial = 1;
    gPointQuestion.X = x;
    gPointQuestion.Y = y;
    gPointQuestion.Pending = true;
    gPointQuestion.OnButton = false;
    gPointQuestion.Name[0] = '\0';
    return gPointQuestion.Serial;
}

bool GameProbe::GetPointAnswer(uint32_t serial, bool& onButton, char* name, uint32_t nameSize)
{
    std::lock_guard<std::mutex> lock(gProbeLock);
    if (gPointQuestion.Serial != serial || gPointQuestion.Pending)
        return false;
    onButton = gPointQuestion.OnButton;
    // The name is optional and is cut to the caller's buffer, always terminated.
    if (name && nameSize)
    {
        std::strncpy(name, gPointQuestion.Name, nameSize - 1);
        name[nameSize - 1] = '\0';
    }
    return true;
}

void GameProbe::AnswerPendingPoint()
{
    PointQuestion question;
    {
        std::lock_guard<std::mutex> lock(gProbeLock);
        if (!gPointQuestion.Pending)
            return;
        question = gPointQuestion;
    }
    // From the view into the viewport, where touches are taken.
    const float x = (question.X - gViewport[0]) / gViewport[2], y = (question.Y - gViewport[1]) / gViewport[3];
    const UIElement* button = gScreenStack ? FindButtonAt(*gScreenStack, x, y) : nullptr;
    // Named by the element, or by its nearest named ancestor.
    const char* name = "";
    for (const UIElement* e = button; e && !*name; e = e->GetParent())
        name = e->GetName().GetTextSafe();
    std::lock_guard<std::mutex> lock(gProbeLock);
    if (gPointQuestion.Serial != question.Serial)
        return;
    gPointQuestion.Pending = false;
    gPointQuestion.OnButton = button != nullptr;
    // "(unnamed)" stands for a hit with no name up to the root; a miss leaves the name empty.
    std::strncpy(gPointQuestion.Name, button && !*name ? "(unnamed)" : name, MAX_NAME_LENGTH);
    gPointQuestion.Name[MAX_NAME_LENGTH] = '\0';
}

// Goes from the last screen, the topmost, downwards, and the first hit wins.
UIElement* GameProbe::FindButtonAt(const UIScreenStack& stack, float x, float y)
{
    const Vector point(x, y, 0.0f, 1.0f);
    for (int i = stack.GetScreenCount() - 1; i >= 0; --i)
    {
        UIScreen* screen = stack.GetScreen(i);
        // A screen skipped here doesn't block those below it either, whatever its blocking flags
        // say.
        if (!screen || !screen->IsVisible() || !screen->ProcessesInput)
            continue;
        if (UIElement* under = screen->GetElementAtScreenPosition(point))
            return under;
        // Reached when the touch missed everything on this screen: a blocking screen swallows it,
        // so lower screens must not be reported.
        if (screen->BlocksSceneRendering || screen->BlocksInputBelow)
            return nullptr;
    }
    return nullptr;
}

void GameProbe::SetScreenStack(const UIScreenStack* stack) { gScreenStack = stack; }

void GameProbe::SetPlaceFinder(PlaceFinder finder) { gPlaceFinder = finder; }

void GameProbe::SetStateMatcher(StateMatcher matcher) { gStateMatcher = matcher; }
void GameProbe::SetNameKnower(NameKnower knower) { gNameKnower = knower; }

void GameProbe::SetViewport(float left, float top, float widthFraction, float heightFraction)
{
    gViewport[0] = left;
    gViewport[1] = top;
    // Sizes that are not positive fall back to 1, which keeps the division in AnswerPendingPoint
    // valid.
    gViewport[2] = widthFraction > 0.0f ? widthFraction : 1.0f;
    gViewport[3] = heightFraction > 0.0f ? heightFraction : 1.0f;
}

void GameProbe::ViewportToView(float& x, float& y)
{
    // With left 0.1 and width 0.8, x = 0.25 becomes 0.1 + 0.25 * 0.8 = 0.3; AnswerPendingPoint
    // reverses it: (0.3 - 0.1) / 0.8 = 0.25.
    x = gViewport[0] + x * gViewport[2];
    y = gViewport[1] + y * gViewport[3];
}

bool GameProbe::HoldsElement(const UIScreenStack& stack, const char* name)
{
    if (!name || !*name)
        return false;
    DynArray<UIElement*> named;
    // Visibility is ignored on purpose of the question "does this name exist", and the first
    // screen with a match ends the loop.
    for (int i = 0; i < stack.GetScreenCount() && named.IsEmpty(); ++i)
        if (UIScreen* screen = stack.GetScreen(i))
            CollectNamed(*screen, name, named);
    return !named.IsEmpty();
}

bool GameProbe::FindElement(const UIScreenStack& stack, const char* name, float& x, float& y)
{
    if (!name || !*name)
        return false;
    DynArray<UIElement*> named;
    for (int i = stack.GetScreenCount() - 1; i >= 0; --i)
    {
        UIScreen* screen = stack.GetScreen(i);
        if (!screen || !screen->IsVisible())
            continue;
        // Without this, elements of a higher screen would be looked up again among this screen's
        // candidates.
        named.Clear();
        CollectNamed(*screen, name, named);
        // Several elements may share the name; those without a centre are passed over until one
        // has it.
        for (UIElement* element : named)
            if (CentreOnScreen(*screen, element, x, y))
                return true;
    }
    return false;
}

bool GameProbe::FindShownElement(const UIElement* element, float& x, float& y)
{
    if (!element || !gScreenStack)
        return false;
    // The element's own screen isn't known here, so each visible one is tried from the top. The
    // result stays in viewport coordinates.
    for (int i = gScreenStack->GetScreenCount() - 1; i >= 0; --i)
    {
        UIScreen* screen = gScreenStack->GetScreen(i);
        if (screen && screen->IsVisible() && CentreOnScreen(*screen, element, x, y))
            return true;
    }
    return false;
}

// Relaxed order is enough, as the flag publishes no other data.
void GameProbe::SetTextAudit(bool on) { gTextAudit.store(on, std::memory_order_relaxed); }

bool GameProbe::KeepsMarkup(const char16_t* text)
{
    if (!text)
        return false;
    for (const char16_t* p = text; *p; ++p)
    {
        const char16_t next = p[1];
        // A tag opens with "<" and a name or "/" ("<b>", "</b>"); a lone "<"
        // is a label (the arrow of a range's button).
        const bool letter = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z');
        const bool tag = *p == u'<' && (next == u'/' || letter);
        // Any "^" counts, but "%" only before s or d, so "50%" and "100% done" pass while "%d
        // coins" is caught.
        if (*p == u'^' || tag || (*p == u'%' && (next == u's' || next == u'd')))
            return true;
    }
    return false;
}

void GameProbe::AuditShownTexts()
{
    if (!gTextAudit.load(std::memory_order_relaxed) || !gScreenStack)
        return;
    // Counts calls only while the audit is on and a stack is set; every tenth such call walks the
    // visible screens.
    if (++gFramesSinceAudit < AUDIT_EVERY_FRAMES)
        return;
    gFramesSinceAudit = 0;
    for (int i = 0; i < gScreenStack->GetScreenCount(); ++i)
        if (const UIScreen* screen = gScreenStack->GetScreen(i))
            if (screen->IsVisible())
                AuditTexts(*screen);
}
