// GameProbe: what a played script asks the running game between frames. The
// host's main thread files one question at a time (is a named UI element on
// screen, and where; is the game in a named state); the game thread answers
// it after its next frame, from the UI screen stack as it then stands and
// from the game's state matcher. The main thread never touches the engine:
// it only reads the answer.
#pragma once

#include <cstdint>

class UIElement;
class UIScreenStack;

class GameProbe
{
public:
    enum Kind : uint32_t
    {
        ELEMENT = 1,  // a UI element (or else what the game's place finder knows) of that name on
                      // screen; its centre in the unit square. "PARENT/NAME" is an element NAME
                      // below an element PARENT (one of a name that two lists both hold)
        STATE = 2,    // the game's current state answers to the name
    };
    static const uint32_t MAX_NAME_LENGTH = 127;

    // Main thread: files a question (replacing one not yet answered) and
    // returns its serial number; names longer than MAX_NAME_LENGTH are cut.
    static uint32_t Ask(Kind kind, const char* name);
    // Main thread: true once the question of `serial` is answered, with
    // whether it was found and, for an element, its centre ((0, 0) top left).
    // `known` is false only for an element that no screen of the stack holds,
    // shown or not, and that the game knows by no other means either: it
    // cannot show before something new is loaded.
    static bool GetAnswer(uint32_t serial, bool& found, bool& known, float& x, float& y);

    // Main thread: files the question "what does a touch at (x, y) of the
    // view's unit square land on" (replacing one not yet answered), kept
    // beside the question above; its serial.
    static uint32_t AskPoint(float x, float y);
    // Main thread: true once the point question of `serial` is answered:
    // whether a button (an element that takes touches) of the screens that
    // a touch there is offered to lies under it, and its name.
    static bool GetPointAnswer(uint32_t serial, bool& onButton, char* name, uint32_t nameSize);

    // Game thread, after a frame: answers the pending question, if any.
    static void AnswerPending();
    // Game thread: answers the pending point question, if any, from the
    // frame drawn last. Called as a pass begins, before it takes its
    // messages: the answer is what the player saw when the touch came.
    static void AnswerPendingPoint();
    // The button under a point of the viewport's unit square, walking the
    // screens as a touch is offered to them (from the top; screens that
    // take no input passed over; a screen that blocks what is below ends
    // the walk); null when none.
    static UIElement* FindButtonAt(const UIScreenStack& stack, float x, float y);
    // Game thread: the UI screen stack a question about an element walks
    // (null: none; elements are then never found).
    static void SetScreenStack(const UIScreenStack* stack);
    // Game thread: where the game shows NAME when no UI element has that
    // name (the centre in the unit square; false when it shows nothing).
    typedef bool (*PlaceFinder)(const char* name, float& x, float& y);
    static void SetPlaceFinder(PlaceFinder finder);
    // Game thread: whether the game has anything of that name that a place
    // finder could show later (an entity of the scene, say).
    typedef bool (*NameKnower)(const char* name);
    static void SetNameKnower(NameKnower knower);
    // Whether any screen of the stack holds an element of that name, shown
    // or not.
    static bool HoldsElement(const UIScreenStack& stack, const char* name);
    // Game thread: the game's answer to "is the game in the state NAME".
    typedef bool (*StateMatcher)(const char* name);
    static void SetStateMatcher(StateMatcher matcher);
    // Game thread: where the drawn viewport lies in the view's unit square
    // (a letterboxed output leaves bars around it). Touches are mapped from
    // the view into the viewport; answers go the other way, so that a touch
    // at an answer lands on what the answer names. Default: the whole view.
    static void SetViewport(float left, float top, float widthFraction, float heightFraction);
    // The viewport point (x, y) as a point of the view's unit square.
    static void ViewportToView(float& x, float& y);

    // An element of that name that the last frame drew, from the top screen
    // down, and its centre: that of the element, or of its nearest ancestor,
    // as the frame drew it for touches (a selection candidate). Elements of
    // the name that no frame drew (hidden, or another layout's) are passed
    // over. False when no screen shows one.
    static bool FindElement(const UIScreenStack& stack, const char* name, float& x, float& y);
    // Game thread: the centre of a given element as the last frame drew it
    // for touches (or of its nearest ancestor that it drew), on the screens
    // of the stack set by SetScreenStack; false when no screen shows it.
    // Place finders use it for elements they know by other means than a name.
    static bool FindShownElement(const UIElement* element, float& x, float& y);

    // Any thread: whether texts on screen are audited after frames (a played
    // script turns it on). Game thread, after a frame: with the audit on,
    // every so many frames, each text of a visible screen that shows mark-up
    // meant to be replaced before it is seen (a speaker "^NAME^", a format's
    // "%s", a tag "<b>") is logged once, with its element's name.
    static void SetTextAudit(bool on);
    static void AuditShownTexts();
    // Whether a text keeps such mark-up.
    static bool KeepsMarkup(const char16_t* text);
};
