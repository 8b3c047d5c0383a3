// A hint object a control can show instead of the application's plain hint: a bold title (the short hint) over a
// description (the long hint), in a window of its own. A control's CustomHint, or its parent's while
// ParentCustomHint holds, takes over the hint when the application is about to show one. Both are published on
// every control; they are kept beside the control and freed with it.
#pragma once

#include "framework/controls/Controls.h"

enum THintStyle { bhsStandard, bhsBalloon };
ENUM_TYPEINFO(THintStyle, bhsStandard, bhsBalloon)

class TCustomHintWindow;

class TCustomHint : public TComponent {
  DECLARE_CLASS(TCustomHint, TComponent)
  PUBLISHED_ACCESS(TCustomHint);

 public:
  explicit TCustomHint(TComponent* AOwner);
  ~TCustomHint() override;
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const String& Description() const { return FDescription; }
  void SetDescription(const String& Value) { FDescription = Value; }
  THintStyle Style() const { return FStyle; }
  void SetStyle(THintStyle Value) { FStyle = Value; }
  Integer Delay() const { return FDelay; }
  void SetDelay(Integer Value) { FDelay = Value; }
  // Milliseconds the hint stays; -1 leaves it to the application.
  Integer HideAfter() const { return FHideAfter; }
  void SetHideAfter(Integer Value) { FHideAfter = Value; }
  bool ShowingHint() const { return FShowingHint; }
  // Shows Title and Description with the window's top-left at Pos (screen coordinates).
  virtual void ShowHint(const TPoint& Pos);
  // Shows the hint texts of Control under its bottom-left corner.
  void ShowHint(TControl* Control);
  virtual void HideHint();
  TCustomHintWindow* HintWindow() const { return FWindow; }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 private:
  String FTitle;
  String FDescription;
  THintStyle FStyle = bhsBalloon;
  Integer FDelay = 500;
  Integer FHideAfter = -1;
  bool FShowingHint = false;
  TCustomHintWindow* FWindow = nullptr;
};

class TCustomHintWindow : public THintWindow {
  DECLARE_CLASS(TCustomHintWindow, THintWindow)
 public:
  explicit TCustomHintWindow(TComponent* AOwner);
  TCustomHint* CustomHint() const { return FCustomHint; }
  void SetCustomHint(TCustomHint* Value) { FCustomHint = Value; }
  TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData) override;
  void Paint() override;

 private:
  TCustomHint* FCustomHint = nullptr;
  void TextRects(Integer MaxWidth, TRect& TitleRect, TRect& TextRect);
};

// The custom hint that is showing through the application's hint machinery, if any.
TCustomHint* ActiveCustomHint();
// Shows Hint for the application at Pos with Title/Description; the previous one, if another, is hidden.
void ShowApplicationCustomHint(TCustomHint* Hint, const TPoint& Pos, const String& Title, const String& Description);
void HideApplicationCustomHint();

// A control's own hint object (none by default) and whether it takes its parent's (True by default).
TCustomHint* ControlCustomHint(const TControl* Control);
void SetControlCustomHint(TControl* Control, TCustomHint* Value);
bool ControlParentCustomHint(const TControl* Control);
void SetControlParentCustomHint(TControl* Control, bool Value);
// The hint object shown for Control: its own, else its parent's while ParentCustomHint holds.
TCustomHint* GetCustomHint(const TControl* Control);
// Called by a control's destructor.
void ForgetControlCustomHint(const TControl* Control);
