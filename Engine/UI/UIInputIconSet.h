// UIInputIconSet: the pictures of controller buttons that texts show in
// place of key names. GameInput creates the set with itself and releases it
// when it goes. The icons are filled in when the UI loads them.
#pragma once

struct UIInputIconSet
{
    static UIInputIconSet* Create();
    // Null is allowed.
    static void Release(UIInputIconSet* set);

    int IconCount = 0;
};
