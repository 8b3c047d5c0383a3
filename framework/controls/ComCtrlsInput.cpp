// Progress bars, up-down buttons and date-time pickers.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "framework/controls/ComCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/SysUtils.h"

// Three windowed controls that keep their own state in fields and push it outward: a progress bar
// to a Qt bar, an up-down to the text of an associated control, and a date-time picker to a Qt
// editor. Setters change the fields first and then call ApplyBar, UpdateAssociate or ApplyPicker,
// the first and last of which do nothing until the widget exists. User input runs the other way:
// mouse and hooked keys go through Step, and edits in the picker arrive at UserChanged. While
// csLoading is set, most range checks and resizing are put off, because properties then arrive one
// at a time.
IMPLEMENT_CLASS(TProgressBar, TWinControl)
IMPLEMENT_CLASS(TCustomUpDown, TCustomControl)
IMPLEMENT_CLASS(TUpDown, TCustomUpDown)
IMPLEMENT_CLASS(TDateTimePicker, TWinControl)

using namespace stdctrls_detail;

namespace {
// Runs during static initialisation, so the three classes are registered before any code looks
// them up; the constant exists just to trigger the call.
const bool ComCtrlsInputRegistered = [] {
  RegisterClasses({TProgressBar::StaticClass(), TUpDown::StaticClass(), TDateTimePicker::StaticClass()});
  return true;
}();
}  // namespace

// ---- TProgressBar -------------------------------------------------------------------------------------------
TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 17); }

// FBar is a second, typed pointer to the widget handed to the base class; DestroyWnd has to clear
// it.
QWidget* TProgressBar::CreateWidget(const TCreateParams&) {
  FBar = new QProgressBar;
  FBar->setTextVisible(false);
  return FBar;
}

// Values set before the window existed sit in the fields, so they are pushed once the base class
// has built the widget.
void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  ApplyBar();
}

// Clearing the pointer first turns ApplyBar into a no-op while the base class tears the widget
// down.
void TProgressBar::DestroyWnd() {
  FBar = nullptr;
  TWinControl::DestroyWnd();
}

// Sends the whole state each time, so setters need not know which part of the widget depends on
// their field.
void TProgressBar::ApplyBar() {
  if (!FBar) return;
  FBar->setOrientation(FOrientation == pbHorizontal ? Qt::Horizontal : Qt::Vertical);
  // A maximum below the minimum collapses the range to the single value FMin; the same upper bound
  // keeps std::clamp valid on the next line.
  FBar->setRange(FMin, std::max(FMin, FMax));
  FBar->setValue(std::clamp(FPosition, FMin, std::max(FMin, FMax)));
}

// Raising the minimum drags the position up with it: position 5 with a new minimum of 20 becomes
// 20.
void TProgressBar::SetMin(Integer Value) {
  FMin = Value;
  if (FPosition < FMin) FPosition = FMin;
  ApplyBar();
}

void TProgressBar::SetMax(Integer Value) {
  FMax = Value;
  // During loading the position is left as it is, since the maximum and the position may arrive in
  // either order.
  if (FPosition > FMax && !ComponentState().Contains(csLoading)) FPosition = FMax;
  ApplyBar();
}

void TProgressBar::SetPosition(Integer Value) {
  // A streamed value is stored unclamped; ApplyBar still limits what the widget is given.
  FPosition = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, FMin, std::max(FMin, FMax));
  ApplyBar();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Width and height trade places, so a 150 by 17 bar becomes 17 by 150. A streamed size is
  // already final and must not be swapped.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  ApplyBar();
}

// Moves by Delta and wraps at both ends, treating the range as a ring of Max - Min + 1 values.
// With range 0 to 100, position 95 and a step of 10, the sum 105 becomes 0 + (105 - 100 - 1) % 101
// = 4.
void TProgressBar::StepBy(Integer Delta) {
  Integer p = FPosition + Delta;
  // Past the end the bar starts again from the other end.
  if (p > FMax) p = FMin + (p - FMax - 1) % std::max(1, FMax - FMin + 1);
  // The mirror case for negative steps: 5 stepped by -10 gives -5, which becomes 100 - (0 + 5 - 1)
  // % 101 = 96.
  if (p < FMin) p = FMax - (FMin - p - 1) % std::max(1, FMax - FMin + 1);
  SetPosition(p);
}

void TProgressBar::StepIt() { StepBy(FStep); }

// ---- TCustomUpDown ------------------------------------------------------------------------------------------
TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks, csOpaque};
  SetBounds(0, 0, 17, 25);
  FColor = clBtnFace;
  FParentColor = false;
  FBrush->SetColor(FColor);
}

// The hook installed on the associate captures this object, so it must come off before the control
// is gone.
TCustomUpDown::~TCustomUpDown() {
  Destroying();
  HookAssociate(false);
}

// Puts a filter in front of the associate's window procedure, or takes it out again. It works on
// the current FAssociate, so SetAssociate has to unhook before it changes that field and hook
// after.
void TCustomUpDown::HookAssociate(bool Hook) {
  if (!FAssociate) return;
  if (Hook) {
    FAssociateProc = FAssociate->WindowProc;
    // Copied by value into the lambda, so forwarding does not depend on FAssociateProc, which is
    // cleared on unhooking.
    TWndMethod old = FAssociateProc;
    FAssociate->WindowProc = [this, old](TMessage& M) {
      // The associate's Up and Down keys step the position.
      if (FArrowKeys && M.Msg == WM_KEYDOWN && (M.WParam == VK_UP || M.WParam == VK_DOWN) &&
          KeyDataToShiftState(LongInt(M.LParam)).Empty()) {
        // The associate's own key handling goes first; if it reports the key as used, the position
        // does not move.
        TWMKey& k = MessageAs<TWMKey>(M);
        if (FAssociate->DoKeyDown(k)) return;
        // A plain Up or Down ends here and is not forwarded, so the associate does not also act on
        // the arrow. With Shift, Ctrl or Alt held the key takes the normal path.
        Step(M.WParam == VK_UP ? btNext : btPrev);
        return;
      }
      old(M);
    };
  } else if (FAssociateProc) {
    // Restores the saved procedure and forgets it, so a second unhook does nothing.
    FAssociate->WindowProc = FAssociateProc;
    FAssociateProc = nullptr;
  }
}

// Moves the hook and the free notification from the old associate to the new one; null simply
// detaches.
void TCustomUpDown::SetAssociate(TWinControl* Value) {
  if (Value == FAssociate) return;
  // A control hooked to itself would feed its own messages and text back to itself, so the request
  // is ignored.
  if (Value == this) return;
  if (FAssociate) {
    HookAssociate(false);
    FAssociate->RemoveFreeNotification(this);
  }
  FAssociate = Value;
  if (FAssociate) {
    // Asks to be told when the associate is destroyed; Notification then drops the pointer.
    FAssociate->FreeNotification(this);
    HookAssociate(true);
    // While loading, the associate's bounds and this control's range may not be set yet, so Loaded
    // does both steps later.
    if (!ComponentState().Contains(csLoading)) {
      PlaceAtAssociate();
      UpdateAssociate();
    }
  }
}

void TCustomUpDown::PlaceAtAssociate() {
  // Bounds are relative to the parent, so the associate's rectangle is usable only when both
  // controls share one.
  if (!FAssociate || FAssociate->Parent() != FParent) return;
  const TRect a = FAssociate->BoundsRect();
  if (FAlignButton == udRight)
    SetBounds(a.Right, a.Top, Width(), a.Height());
  else
    SetBounds(a.Left - Width(), a.Top, Width(), a.Height());
}

// Catches up on what the setters skipped while streaming: limiting the position, docking to the
// associate and writing its text.
void TCustomUpDown::Loaded() {
  TCustomControl::Loaded();
  // Min may lie above Max, so the bounds are sorted first; std::clamp requires the lower one
  // first.
  FPosition = std::clamp<SmallInt>(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
  if (FAssociate) {
    PlaceAtAssociate();
    UpdateAssociate();
  }
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAssociate) {
    // The associate is going away, so its window procedure is forgotten rather than restored.
    FAssociateProc = nullptr;
    FAssociate = nullptr;
  }
}

// Writes the position as text, with thousand separators when FThousands is on. Position strips
// them again, so the two must agree on the separator.
void TCustomUpDown::UpdateAssociate() {
  if (!FAssociate) return;
  String s = QString::number(FPosition);
  if (FThousands && std::abs(FPosition) >= 1000) {
    const bool neg = FPosition < 0;
    // Separators are placed on the bare digits and the sign is put back afterwards, so a minus
    // never counts as a digit.
    String digits = QString::number(std::abs(Integer(FPosition)));
    // Works leftwards from the end in groups of three: for 12345 the first index is 2, giving 12
    // and 345 around the separator, and the next, -1, ends the loop.
    for (Integer i = Integer(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, FormatSettings.ThousandSeparator);
    s = neg ? QStringLiteral("-") + digits : digits;
  }
  FAssociate->SetText(s);
}

// Reading the position can change it: a number in the associate's text is taken over into
// FPosition. Text that does not parse, such as an empty field, leaves the last value standing.
SmallInt TCustomUpDown::Position() {
  // A number typed into the associate is the position, as the platform's buddy is read.
  if (FAssociate && !ComponentState().Contains(csLoading)) {
    String t = FAssociate->Text();
    // UpdateAssociate may have grouped the digits, and toInt would reject the separators.
    t.remove(FormatSettings.ThousandSeparator);
    t.remove(QLatin1Char(' '));
    bool ok = false;
    const Integer v = t.toInt(&ok);
    // Typed values are limited but the text is not rewritten here: with range 0 to 100, a typed
    // 250 reads as 100. Clamping happens in Integer, before the narrowing to SmallInt.
    if (ok) FPosition = SmallInt(std::clamp<Integer>(v, std::min(FMin, FMax), std::max(FMin, FMax)));
  }
  return FPosition;
}

// Limits the value and shows it in the associate. While loading it is stored raw, and Loaded
// limits it once both bounds are known.
void TCustomUpDown::SetPosition(SmallInt Value) {
  if (ComponentState().Contains(csLoading)) {
    FPosition = Value;
    return;
  }
  FPosition = std::clamp<SmallInt>(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  UpdateAssociate();
}

void TCustomUpDown::SetMin(SmallInt Value) {
  FMin = Value;
  // Going back through SetPosition fits the value into the new range and refreshes the associate's
  // text.
  if (!ComponentState().Contains(csLoading)) SetPosition(FPosition);
}

void TCustomUpDown::SetMax(SmallInt Value) {
  FMax = Value;
  if (!ComponentState().Contains(csLoading)) SetPosition(FPosition);
}

void TCustomUpDown::SetOrientation(TUDOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Swaps width and height to suit the new direction, except for a streamed size, which already
  // fits.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

void TCustomUpDown::SetAlignButton(TUDAlignButton Value) {
  FAlignButton = Value;
  if (!ComponentState().Contains(csLoading)) PlaceAtAssociate();
}

void TCustomUpDown::SetThousands(bool Value) {
  FThousands = Value;
  if (!ComponentState().Contains(csLoading)) UpdateAssociate();
}

// Without a handler the change is allowed; a handler refuses it by setting allow to false.
bool TCustomUpDown::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomUpDown::DoClick(TUDBtnType Button) {
  if (OnClick) OnClick(this, Button);
}

// The single path for arrow keys and mouse clicks. It computes the next value, asks CanChange only
// if the value would differ, then stores and shows it. DoClick also runs when the position is
// stuck at a limit, but not after a refusal.
void TCustomUpDown::Step(TUDBtnType Button) {
  // Position rather than FPosition, so a step starts from a number the user has just typed.
  const SmallInt cur = Position();
  const Integer lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
  // With Min above Max the arrows work the other way round.
  Integer delta = Button == btNext ? FIncrement : -FIncrement;
  if (FMin > FMax) delta = -delta;
  // Summed as Integer, so a large increment near the SmallInt limits is still compared correctly
  // below.
  Integer v = cur + delta;
  // From 100 in a range of 0 to 100, an increment of 1 gives 101, which becomes 0 with FWrap and
  // 100 without.
  if (v > hi) v = FWrap ? lo : hi;
  if (v < lo) v = FWrap ? hi : lo;
  if (v != cur) {
    if (!CanChange()) return;
    FPosition = SmallInt(v);
    UpdateAssociate();
  }
  DoClick(Button);
}

// Picks the half under the mouse, shows it pressed and steps once. Right clicks and a disabled
// control stop after the inherited handling.
void TCustomUpDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // True for the half that counts up: the top one when vertical, the right one when horizontal. At
  // a height of 25 the split is at 12, so Y from 0 to 11 counts up.
  const bool first = FOrientation == udVertical ? Y < Height() / 2 : X >= Width() / 2;
  // 0 marks the counting-up half, 1 the counting-down half and -1 neither; Paint relies on the
  // same codes.
  FPressedHalf = first ? 0 : 1;
  Invalidate();
  if (FAssociate && FAssociate->CanFocus()) FAssociate->SetFocus();
  Step(first ? btNext : btPrev);
}

void TCustomUpDown::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Reset for whichever button is released, so a half cannot stay drawn as pressed.
  FPressedHalf = -1;
  Invalidate();
}

void TCustomUpDown::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  TRect a = r, b = r;
  if (FOrientation == udVertical) {
    a.Bottom = r.Top + r.Height() / 2;
    // The second half starts where the first ends, so an odd pixel goes to the second and no gap
    // is left.
    b.Top = a.Bottom;
  } else {
    a.Right = r.Left + r.Width() / 2;
    b.Left = a.Right;
  }
  const UINT inactive = Enabled() ? 0 : DFCS_INACTIVE;
  // Vertical: up arrow on top; horizontal: right arrow (next) on the right.
  if (FOrientation == udVertical) {
    DrawFrameControl(c, &a, DFC_SCROLL, DFCS_SCROLLUP | inactive | (FPressedHalf == 0 ? DFCS_PUSHED : 0));
    DrawFrameControl(c, &b, DFC_SCROLL, DFCS_SCROLLDOWN | inactive | (FPressedHalf == 1 ? DFCS_PUSHED : 0));
  } else {
    // The left arrow tests for 1 because FPressedHalf names a direction, not a place: when
    // horizontal, counting down is on the left.
    DrawFrameControl(c, &a, DFC_SCROLL, DFCS_SCROLLLEFT | inactive | (FPressedHalf == 1 ? DFCS_PUSHED : 0));
    DrawFrameControl(c, &b, DFC_SCROLL, DFCS_SCROLLRIGHT | inactive | (FPressedHalf == 0 ? DFCS_PUSHED : 0));
  }
}

// ---- TDateTimePicker ----------------------------------------------------------------------------------------
namespace comctrls_detail {
class TPickerWidget : public QDateTimeEdit {
 public:
  // Both signal handlers check FOwner, which the control clears when it lets go of the widget, and
  // FSyncing, which is non-zero while ApplyPicker writes values itself.
  explicit TPickerWidget(TDateTimePicker* Owner) : FOwner(Owner) {
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    FCheck = new QCheckBox(this);
    FCheck->hide();
    QObject::connect(FCheck, &QCheckBox::toggled, this, [this](bool On) {
      if (FOwner && !FOwner->FSyncing) {
        FOwner->FChecked = On;
        // Re-applied after FChecked is stored, so the text colour follows the box before OnChange
        // runs.
        FOwner->ApplyPicker();
        FOwner->Change();
      }
    });
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& DT) {
      if (FOwner && !FOwner->FSyncing) FOwner->UserChanged(QDateTimeToDateTime(DT));
    });
  }
  // Setting the box can raise toggled; the call comes from inside ApplyPicker, where FSyncing
  // keeps that from looking like a user click.
  void ShowCheck(bool Show, bool Checked) {
    FCheck->setVisible(Show);
    FCheck->setChecked(Checked);
    // The left text margin keeps the date clear of the check box, which lies over the editor;
    // hiding the box gives the space back.
    if (lineEdit()) lineEdit()->setTextMargins(Show ? FCheck->sizeHint().width() + 2 : 0, 0, 0, 0);
    Place();
  }
  // Hooks the window that holds the calendar so that opening and closing it can be reported. Safe
  // to repeat: FWatching stops a second filter from being installed.
  void WatchPopup() {
    if (!calendarPopup() || FWatching) return;
    if (QCalendarWidget* cw = calendarWidget()) {
      cw->setLocale(locale());
      cw->setFirstDayOfWeek(Qt::Monday);
      // Guards against watching the window the picker itself sits in, whose show and hide events
      // are not those of the drop-down.
      if (QWidget* w = cw->window(); w && w != window()) {
        w->installEventFilter(this);
        FWatching = true;
      }
    }
  }
  // Not owned. Null once the control has released this widget, so every use tests it first.
  TDateTimePicker* FOwner;
  QCheckBox* FCheck;
  bool FDropped = false;

 protected:
  void resizeEvent(QResizeEvent* E) override {
    QDateTimeEdit::resizeEvent(E);
    Place();
  }
  // A digit typed into a part that is not selected replaces that part, as the platform's picker does
  // (its parts are always highlighted as a whole), instead of being inserted before the old digits.
  void keyPressEvent(QKeyEvent* E) override {
    // Only keys that produce a digit get the special treatment; others go to the base class
    // unchanged.
    const bool digit = !E->text().isEmpty() && E->text().at(0).isDigit();
    // A digit in a part other than the one last typed into selects that part first, so it replaces
    // the old value. A second digit in the same part skips this and continues the number.
    if (digit && currentSection() != FTypedSection && lineEdit() && !lineEdit()->hasSelectedText() &&
        currentSection() != NoSection)
      setSelectedSection(currentSection());
    // Read before the base class handles the key, which may move on to the next part when the
    // current one is full.
    const Section typed = digit ? currentSection() : NoSection;
    QDateTimeEdit::keyPressEvent(E);
    FTypedSection = typed;
  }
  void focusInEvent(QFocusEvent* E) override {
    // Coming back to the picker starts a new entry: the first digit replaces its part even if it
    // was the last one edited.
    FTypedSection = NoSection;
    QDateTimeEdit::focusInEvent(E);
  }
  bool eventFilter(QObject* O, QEvent* E) override {
    if (FOwner && (E->type() == QEvent::Show || E->type() == QEvent::Hide) && O->isWidgetType()) {
      const bool shown = E->type() == QEvent::Show;
      // Repeated show or hide events are dropped, so OnDropDown and OnCloseUp alternate.
      if (shown != FDropped) {
        // Updated before the event is fired, so DroppedDown already gives the new state inside the
        // handler.
        FDropped = shown;
        TNotifyEvent& ev = shown ? FOwner->OnDropDown : FOwner->OnCloseUp;
        if (ev) ev(FOwner);
      }
    }
    return QDateTimeEdit::eventFilter(O, E);
  }

 private:
  // Centres the box vertically at the left edge; repeated on each resize because the height may
  // have changed.
  void Place() {
    const QSize s = FCheck->sizeHint();
    FCheck->setGeometry(3, (height() - s.height()) / 2, s.width(), s.height());
  }
  bool FWatching = false;
  // The part the last digit went into: the next digit continues it.
  Section FTypedSection = NoSection;
};
}  // namespace comctrls_detail

using comctrls_detail::TPickerWidget;

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 186, 25);
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FBrush->SetColor(FColor);
  FDateTime = Now();
}

TDateTimePicker::~TDateTimePicker() {
  Destroying();
  // The widget may still raise signals after this point; a null owner makes its handlers do
  // nothing.
  if (FPicker) FPicker->FOwner = nullptr;
  FPicker = nullptr;
}

void TDateTimePicker::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

QWidget* TDateTimePicker::CreateWidget(const TCreateParams&) {
  FPicker = new TPickerWidget(this);
  return FPicker;
}

// The fields may have been set long before the window, so the new widget is brought up to date at
// once.
void TDateTimePicker::CreateWnd() {
  TWinControl::CreateWnd();
  ApplyPicker();
}

void TDateTimePicker::DestroyWnd() {
  // Cut the link before the base class destroys the widget, so late signals do not reach this
  // control.
  if (FPicker) FPicker->FOwner = nullptr;
  FPicker = nullptr;
  TWinControl::DestroyWnd();
}

// Builds the Qt display format. A format set by the user replaces the one derived from kind and
// date format, and no time part is added to it.
String TDateTimePicker::DisplayFormat() const {
  String f = FFormat;
  if (f.isEmpty()) {
    if (FKind == dtkTime)
      f = QStringLiteral("H:mm:ss");
    else if (FDateFormat == dfLong)
      f = FormatSettings.LongDateFormat;
    else
      f = FormatSettings.ShortDateFormat;
    if (FKind == dtkDateTime) f += QStringLiteral(" H:mm:ss");
  }
  // The platform's picture letters are Qt's, except the AM/PM mark.
  String out;
  // Letters between apostrophes are literal text, so a t in there must not be taken for the AM/PM
  // mark.
  bool quoted = false;
  for (Integer i = 0; i < f.size(); ++i) {
    const QChar c = f.at(i);
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) {
      // A run of t of any length becomes one mark: h:mm tt turns into h:mm AP.
      out += QStringLiteral("AP");
      while (i + 1 < f.size() && f.at(i + 1) == QLatin1Char('t')) ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// Writes the complete state to the widget; nearly every setter ends here. FSyncing is a counter,
// so nested calls stay silent until the outermost one is done.
void TDateTimePicker::ApplyPicker() {
  if (!FPicker) return;
  // The calls below can raise dateTimeChanged and toggled; without this they would be reported as
  // edits by the user.
  ++FSyncing;
  FPicker->setCalendarPopup(FKind != dtkTime && FDateMode == dmComboBox);
  FPicker->setDisplayFormat(DisplayFormat());
  QDate lo(100, 1, 1), hi(9999, 12, 31);
  // A limit of 0 means none is set, and the wide default on that side remains.
  if (double(FMinDate) != 0) lo = DateTimeToQDateTime(FMinDate).date();
  if (double(FMaxDate) != 0) hi = DateTimeToQDateTime(FMaxDate).date();
  FPicker->setDateRange(lo, hi);
  // After the range, because Qt keeps the value inside whatever range is in force at the time.
  FPicker->setDateTime(DateTimeToQDateTime(FDateTime));
  FPicker->ShowCheck(FShowCheckbox, FChecked);
  // An unchecked value shows greyed.
  QPalette pal = FPicker->palette();
  pal.setColor(QPalette::Text, FShowCheckbox && !FChecked ? ColorToQColor(clGrayText) : ColorToQColor(Font()->Color()));
  FPicker->setPalette(pal);
  // Has to follow setCalendarPopup, as there is no calendar to watch without the popup.
  FPicker->WatchPopup();
  --FSyncing;
}

// Compares whole days, so the time of day never breaks a limit: with a maximum of 45000, the value
// 45000.9 passes and 45001 throws. A limit of 0 is skipped.
void TDateTimePicker::ValidateDate(TDate Value) const {
  const double d = std::floor(double(Value));
  if (double(FMaxDate) != 0 && d > std::floor(double(FMaxDate)))
    throw EDateTimeError(QStringLiteral("Date exceeds maximum of %1").arg(DateToStr(FMaxDate)));
  if (double(FMinDate) != 0 && d < std::floor(double(FMinDate)))
    throw EDateTimeError(QStringLiteral("Date is less than minimum of %1").arg(DateToStr(FMinDate)));
}

void TDateTimePicker::SetDateTime(TDateTime Value) {
  // Checked before anything is stored, so a rejected value leaves the picker as it was.
  if (!ComponentState().Contains(csLoading)) ValidateDate(Value);
  FDateTime = Value;
  ApplyPicker();
}

TDate TDateTimePicker::Date() const { return TDate(std::floor(double(FDateTime))); }

void TDateTimePicker::SetDate(TDate Value) {
  // The time of day is the fraction and survives a change of date: 45000.25 set to day 45010
  // becomes 45010.25.
  const double frac = double(FDateTime) - std::floor(double(FDateTime));
  SetDateTime(TDateTime(std::floor(double(Value)) + frac));
}

TTime TDateTimePicker::Time() const { return TTime(double(FDateTime) - std::floor(double(FDateTime))); }

// The counterpart of SetDate: whole days come from the current value and only the fraction from
// the argument.
void TDateTimePicker::SetTime(TTime Value) {
  const double frac = double(Value) - std::floor(double(Value));
  SetDateTime(TDateTime(std::floor(double(FDateTime)) + frac));
}

void TDateTimePicker::SetKind(TDateTimeKind Value) {
  FKind = Value;
  ApplyPicker();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  FDateFormat = Value;
  ApplyPicker();
}

void TDateTimePicker::SetDateMode(TDTDateMode Value) {
  FDateMode = Value;
  ApplyPicker();
}

void TDateTimePicker::SetFormat(const String& Value) {
  FFormat = Value;
  ApplyPicker();
}

void TDateTimePicker::SetShowCheckbox(bool Value) {
  FShowCheckbox = Value;
  ApplyPicker();
}

void TDateTimePicker::SetChecked(bool Value) {
  FChecked = Value;
  ApplyPicker();
}

void TDateTimePicker::SetMinDate(TDate Value) {
  // Limits may not cross; a zero on either side means there is nothing to compare. Loading skips
  // the check because the other limit may still be to come.
  if (double(Value) != 0 && double(FMaxDate) != 0 && double(Value) > double(FMaxDate) &&
      !ComponentState().Contains(csLoading))
    throw EDateTimeError(QStringLiteral("Date is less than minimum of %1").arg(DateToStr(Value)));
  FMinDate = Value;
  // A value before the new minimum moves up to that day and keeps its time: 45000.25 with a
  // minimum of 45010 becomes 45010.25. OnChange is not raised.
  if (double(Value) != 0 && double(FDateTime) < std::floor(double(Value)) && !ComponentState().Contains(csLoading))
    FDateTime = TDateTime(std::floor(double(Value)) + (double(FDateTime) - std::floor(double(FDateTime))));
  ApplyPicker();
}

void TDateTimePicker::SetMaxDate(TDate Value) {
  if (double(Value) != 0 && double(FMinDate) != 0 && double(Value) < double(FMinDate) &&
      !ComponentState().Contains(csLoading))
    throw EDateTimeError(QStringLiteral("Date exceeds maximum of %1").arg(DateToStr(Value)));
  FMaxDate = Value;
  // Compared by day, so a value late on the last permitted day stays; a later one moves back to
  // that day with its time kept.
  if (double(Value) != 0 && std::floor(double(FDateTime)) > std::floor(double(Value)) &&
      !ComponentState().Contains(csLoading))
    FDateTime = TDateTime(std::floor(double(Value)) + (double(FDateTime) - std::floor(double(FDateTime))));
  ApplyPicker();
}

bool TDateTimePicker::DroppedDown() const { return FPicker && FPicker->FDropped; }

// Entry point for edits made in the widget. It merges the shown part with the hidden one, ignores
// changes that come to nothing and then raises OnChange.
void TDateTimePicker::UserChanged(TDateTime Value) {
  // The picker keeps the part it does not show (the time of a date picker and back).
  if (FKind == dtkDate)
    Value = TDateTime(std::floor(double(Value)) + (double(FDateTime) - std::floor(double(FDateTime))));
  else if (FKind == dtkTime)
    Value = TDateTime(std::floor(double(FDateTime)) + (double(Value) - std::floor(double(Value))));
  // Converting to and from Qt's type can leave rounding noise; 1e-9 of a day is under a tenth of a
  // millisecond, so no real edit is lost.
  if (std::abs(double(Value) - double(FDateTime)) < 1e-9) return;
  // The widget already shows this value, so ApplyPicker is not called.
  FDateTime = Value;
  Change();
}

void TDateTimePicker::Change() {
  if (OnChange) OnChange(this);
}
