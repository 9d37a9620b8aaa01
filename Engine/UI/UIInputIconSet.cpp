#include "Engine/UI/UIInputIconSet.h"

UIInputIconSet* UIInputIconSet::Create() { return new UIInputIconSet(); }

void UIInputIconSet::Release(UIInputIconSet* set) { delete set; }
