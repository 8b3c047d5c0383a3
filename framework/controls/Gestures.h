// Touch gestures as the windowing layer reports them: a one-finger drag on a control with csGestures is the pan
// gesture, sent as CM_GESTURE with LParam pointing to a TGestureEventInfo (gfBegin once the finger has moved,
// then its moves, then gfEnd; Location in client coordinates). The control answers 1 when it took the gesture.
// A touch that does not move is a left click.
#pragma once

#include "framework/rtl/Sets.h"
#include "framework/rtl/System.h"
#include "framework/rtl/Types.h"

constexpr Integer igiPan = 260;
enum TInteractiveGestureFlag { gfBegin, gfInertia, gfEnd };
using TInteractiveGestureFlags = TSet<TInteractiveGestureFlag, 8>;
struct TGestureEventInfo {
  Integer GestureID = 0;
  TPoint Location;
  TInteractiveGestureFlags Flags;
  Integer Distance = 0;
};
