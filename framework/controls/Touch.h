// What a control accepts of touch input: the interactive gestures it takes and how a pan behaves. The windowing
// layer sends the pan gesture (Gestures.h) only to a control whose touch manager holds igPan. Every control has a
// touch manager (ControlTouch, published as Touch); a control that never had its settings changed keeps none
// and answers with the defaults.
#pragma once

#include "framework/rtl/Classes.h"
#include "framework/rtl/Sets.h"
#include "framework/rtl/TypInfo.h"

class TControl;

enum TInteractiveGesture { igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap };
ENUM_TYPEINFO(TInteractiveGesture, igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap)
using TInteractiveGestures = TSet<TInteractiveGesture, 8>;

enum TInteractiveGestureOption {
  igoPanSingleFingerHorizontal,
  igoPanSingleFingerVertical,
  igoPanInertia,
  igoPanGutter,
  igoParentPassthrough
};
ENUM_TYPEINFO(TInteractiveGestureOption, igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia,
              igoPanGutter, igoParentPassthrough)
using TInteractiveGestureOptions = TSet<TInteractiveGestureOption, 8>;

inline const TInteractiveGestures DefaultInteractiveGestures{igPan, igPressAndTap};
inline const TInteractiveGestureOptions DefaultInteractiveGestureOptions{
    igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia, igoPanGutter, igoParentPassthrough};

class TTouchManager : public TPersistent {
  DECLARE_CLASS(TTouchManager, TPersistent)
  PUBLISHED_ACCESS(TTouchManager);

 public:
  explicit TTouchManager(TControl* AControl = nullptr) : FControl(AControl) {}
  void Assign(TPersistent* Source) override;
  TControl* Control() const { return FControl; }
  TInteractiveGestures InteractiveGestures() const { return FInteractiveGestures; }
  void SetInteractiveGestures(const TInteractiveGestures& Value) { FInteractiveGestures = Value; }
  TInteractiveGestureOptions InteractiveGestureOptions() const { return FInteractiveGestureOptions; }
  void SetInteractiveGestureOptions(const TInteractiveGestureOptions& Value) { FInteractiveGestureOptions = Value; }

 protected:
  TPersistent* GetOwner() const override;

 private:
  TControl* FControl;
  TInteractiveGestures FInteractiveGestures = DefaultInteractiveGestures;
  TInteractiveGestureOptions FInteractiveGestureOptions = DefaultInteractiveGestureOptions;
};

// The touch manager of Control, made on first use and freed with the control.
TTouchManager* ControlTouch(TControl* Control);
// Copies Value's settings into Control's touch manager.
void SetControlTouch(TControl* Control, TTouchManager* Value);
// The gestures Control takes, without making a manager for it.
TInteractiveGestures ControlInteractiveGestures(const TControl* Control);
// Called by a control's destructor.
void ForgetControlTouch(const TControl* Control);
