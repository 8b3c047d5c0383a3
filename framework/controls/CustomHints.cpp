/*
 * Shows two-part hints in a window of their own and records, beside the controls, which hint
 * object a control uses. GetCustomHint looks the object up along the parent chain;
 * ShowApplicationCustomHint fills in its texts, makes it the active one and has it open its
 * window, which measures the texts once to size itself and again to paint. The settings map and
 * the active pointer are shared by the free functions and hold plain pointers, so a hint's
 * destructor takes itself out of both, and a control must be forgotten when it is destroyed.
 */
#include "framework/controls/CustomHints.h"

#include <algorithm>
#include <unordered_map>

#include "framework/controls/Forms.h"

IMPLEMENT_CLASS(TCustomHint, TComponent)
IMPLEMENT_CLASS(TCustomHintWindow, THintWindow)

namespace {
TCustomHint* GActive = nullptr;  // the custom hint the application shows

// The initial values match what the getters answer for a control without an entry, so a missing
// entry and a fresh one mean the same.
struct THintSettings {
  TCustomHint* Hint = nullptr;
  bool ParentCustomHint = true;
};
// Never freed: controls may go away after static objects at the program's end.
std::unordered_map<const TControl*, THintSettings>& Settings() {
  static auto* M = new std::unordered_map<const TControl*, THintSettings>;
  return *M;
}
}  // namespace

// ---- the control's side ------------------------------------------------------------------------------------
TCustomHint* ControlCustomHint(const TControl* Control) {
  auto It = Settings().find(Control);
  return It == Settings().end() ? nullptr : It->second.Hint;
}

void SetControlCustomHint(TControl* Control, TCustomHint* Value) {
  if (Control) Settings()[Control].Hint = Value;
}

bool ControlParentCustomHint(const TControl* Control) {
  auto It = Settings().find(Control);
  return It == Settings().end() || It->second.ParentCustomHint;
}

void SetControlParentCustomHint(TControl* Control, bool Value) {
  if (Control) Settings()[Control].ParentCustomHint = Value;
}

// Climbs from the control to its parents and stops at the first hint object. The flag is tested
// after the control's own hint: with ParentCustomHint false a control still shows its own, but the
// climb ends there.
TCustomHint* GetCustomHint(const TControl* Control) {
  for (const TControl* C = Control; C; C = C->Parent()) {
    if (TCustomHint* H = ControlCustomHint(C)) return H;
    if (!ControlParentCustomHint(C)) break;
  }
  return nullptr;
}

// The map is keyed by address, so an entry left behind would apply to a later control created at
// the same address.
void ForgetControlCustomHint(const TControl* Control) { Settings().erase(Control); }

// ---- the hint object ---------------------------------------------------------------------------------------
TCustomHint::TCustomHint(TComponent* AOwner) : TComponent(AOwner) {}

TCustomHint::~TCustomHint() {
  Destroying();
  if (GActive == this) GActive = nullptr;
  // The controls that show it let go of it.
  for (auto& [Control, S] : Settings())
    if (S.Hint == this) S.Hint = nullptr;
  delete FWindow;
}

void TCustomHint::ShowHint(const TPoint& Pos) {
  if (!FWindow) {
    // No owner is passed, so the window lives until the destructor deletes it.
    FWindow = new TCustomHintWindow(nullptr);
    FWindow->SetCustomHint(this);
  }
  TRect R = FWindow->CalcHintRect(Screen ? Screen->Width() / 2 : 400, FTitle, nullptr);
  R.Offset(Pos.X, Pos.Y);
  FWindow->ActivateHintData(R, FTitle, nullptr);
  FShowingHint = true;
  if (OnShow) OnShow(this);
}

void TCustomHint::ShowHint(TControl* Control) {
  if (!Control) return;
  FTitle = GetShortHint(Control->Hint());
  FDescription = GetLongHint(Control->Hint());
  ShowHint(Control->ClientToScreen(TPoint(0, Control->Height())));
}

void TCustomHint::HideHint() {
  // Without this test a second call would fire OnHide again.
  if (!FShowingHint) return;
  if (FWindow) FWindow->ReleaseHandle();
  FShowingHint = false;
  if (OnHide) OnHide(this);
}

// ---- its window --------------------------------------------------------------------------------------------
TCustomHintWindow::TCustomHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void TCustomHintWindow::TextRects(Integer MaxWidth, TRect& TitleRect, TRect& TextRect) {
  const String Title = FCustomHint ? FCustomHint->Title() : Caption();
  const String Text = FCustomHint ? FCustomHint->Description() : String();
  const Integer Flags = DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DrawTextBiDiModeFlagsReadingOnly();
  Canvas()->Font()->Assign(Font());
  Canvas()->Font()->SetStyle(TFontStyles{fsBold});
  TitleRect = TRect(4, 4, MaxWidth, 4);
  if (!Title.isEmpty()) DrawText(Canvas(), Title, -1, &TitleRect, Flags);
  Canvas()->Font()->SetStyle(TFontStyles());
  // With a title 16 high, TitleRect ends at 20 and the description starts at 24; without a title
  // it starts at 4.
  TextRect = TRect(4, TitleRect.Bottom + (Title.isEmpty() ? 0 : 4), MaxWidth, TitleRect.Bottom);
  if (!Text.isEmpty() && Text != Title) DrawText(Canvas(), Text, -1, &TextRect, Flags);
  else TextRect.Bottom = TextRect.Top;
}

static TRect THintRectOf(const TRect& A, const TRect& B) {
  return TRect(0, 0, std::max(A.Right, B.Right) + 4, std::max(A.Bottom, B.Bottom) + 4);
}

TRect TCustomHintWindow::CalcHintRect(Integer MaxWidth, const String&, void*) {
  TRect T, D;
  TextRects(MaxWidth, T, D);
  return THintRectOf(T, D);
}

void TCustomHintWindow::Paint() {
  TRect T, D;
  // Measuring assigns the window's font to the canvas, so the hint colour must be set after it.
  TextRects(ClientWidth(), T, D);
  Canvas()->Brush()->SetColor(Color());
  TRect All = ClientRect();
  Canvas()->FillRect(All);
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Font()->SetColor(Screen ? Screen->HintFont()->Color() : clInfoText);
  const Integer Flags = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DrawTextBiDiModeFlagsReadingOnly();
  if (FCustomHint && !FCustomHint->Title().isEmpty()) {
    Canvas()->Font()->SetStyle(TFontStyles{fsBold});
    DrawText(Canvas(), FCustomHint->Title(), -1, &T, Flags);
    Canvas()->Font()->SetStyle(TFontStyles());
  }
  if (FCustomHint && D.Bottom > D.Top) DrawText(Canvas(), FCustomHint->Description(), -1, &D, Flags);
}

// ---- the application's use ---------------------------------------------------------------------------------
TCustomHint* ActiveCustomHint() { return GActive; }

void ShowApplicationCustomHint(TCustomHint* Hint, const TPoint& Pos, const String& Title, const String& Description) {
  // Showing the same object again skips the hiding, so it moves without an OnHide.
  if (GActive && GActive != Hint) GActive->HideHint();
  GActive = Hint;
  if (!Hint) return;
  Hint->SetTitle(Title);
  Hint->SetDescription(Description);
  Hint->ShowHint(Pos);
}

void HideApplicationCustomHint() {
  if (TCustomHint* H = GActive) {
    // Cleared first, so an OnHide handler already sees no active hint.
    GActive = nullptr;
    H->HideHint();
  }
}

PUBLISHED_BEGIN(TCustomHint)
  PUBLISH_PROPERTY(Delay, &TCustomHint::Delay, &TCustomHint::SetDelay).Default(500);
  PUBLISH_PROPERTY(HideAfter, &TCustomHint::HideAfter, &TCustomHint::SetHideAfter).Default(-1);
  PUBLISH_PROPERTY(Style, &TCustomHint::Style, &TCustomHint::SetStyle).Default(bhsBalloon);
  PUBLISH_PROPERTY(Title, &TCustomHint::Title, &TCustomHint::SetTitle);
  PUBLISH_PROPERTY(Description, &TCustomHint::Description, &TCustomHint::SetDescription);
  PUBLISH_EVENT(OnShow);
  PUBLISH_EVENT(OnHide);
PUBLISHED_END

namespace {
const bool CustomHintsRegistered = [] {
  RegisterClasses({TCustomHint::StaticClass()});
  return true;
}();
}  // namespace
