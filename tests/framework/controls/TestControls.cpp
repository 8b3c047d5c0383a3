/*
 * Implements the test controls whose painting, keyboard and text handling the windowing tests
 * exercise. Button, panel and label draw themselves on their canvas from the caption, while the
 * edit wraps a QLineEdit and keeps its own copy of the text. The edit's text can change from
 * either side, so one flag, FSyncing, stops a change from echoing back and keeps OnChange from
 * firing twice. The published tables and the static registration make the properties and classes
 * available by name.
 */
#include "tests/framework/controls/TestControls.h"

#include <QLineEdit>

IMPLEMENT_CLASS(TTestButton, TCustomControl)
IMPLEMENT_CLASS(TTestPanel, TCustomControl)
IMPLEMENT_CLASS(TTestLabel, TGraphicControl)
IMPLEMENT_CLASS(TTestEdit, TWinControl)
IMPLEMENT_CLASS(TPlainForm, TForm)

PUBLISHED_BEGIN(TTestButton)
  PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
  // The defaults declared here have to agree with the member initializers in the header, because a
  // property equal to its default can be left out when a layout is written.
  PUBLISH_PROPERTY(Default, &TTestButton::Default, &TTestButton::SetDefault).Default(false);
  PUBLISH_PROPERTY(Cancel, &TTestButton::Cancel, &TTestButton::SetCancel).Default(false);
  PUBLISH_PROPERTY(ModalResult, &TTestButton::ModalResult, &TTestButton::SetModalResult)
      .Type(TModalResultTypeInfo())
      .Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TTestPanel)
  PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISHED_END

PUBLISHED_BEGIN(TTestLabel)
  PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISHED_END

PUBLISHED_BEGIN(TTestEdit)
  PUBLISH_PROPERTY(Text, &TControl::Text, &TControl::SetText);
  PUBLISH_EVENT(OnChange);
PUBLISHED_END

namespace {
// The lambda runs while this constant is initialized, so the classes are registered without a test
// having to call anything. TPlainForm is not in the list.
const bool Registered = [] {
  RegisterClasses(
      {TTestButton::StaticClass(), TTestPanel::StaticClass(), TTestLabel::StaticClass(), TTestEdit::StaticClass()});
  return true;
}();
}  // namespace

// ---- button ----
TTestButton::TTestButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  FTabStop = true;
  FColor = clBtnFace;
  FParentColor = false;
}

void TTestButton::Click() {
  // The form receives the result before the inherited Click runs, so code called from there
  // already sees it. An mrNone button assigns too, overwriting an earlier result; a button without
  // a parent form skips this step.
  if (TCustomForm* f = GetParentForm(this, false)) f->SetModalResult(FModalResult);
  TCustomControl::Click();
}

void TTestButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (CanFocus()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTestButton::Paint() {
  TRect r = ClientRect();
  DrawFrameControl(Canvas(), &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  Canvas()->Brush()->SetStyle(bsClear);
  TRect t = ClientRect();
  DrawText(Canvas(), Caption(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    TRect f = ClientRect();
    // A negative amount shrinks the rectangle on each side: at the default 75 by 25 the focus
    // frame spans (4, 4) to (71, 21).
    f.Inflate(-4, -4);
    Canvas()->DrawFocusRect(f);
  }
}

void TTestButton::CMDialogKey(TCMDialogKey& Message) {
  const Word key = Message.CharCode();
  // Shift, Ctrl or Alt held down disqualifies the key, so Ctrl+Enter goes on to the inherited
  // dispatch even for a default button.
  if (((key == VK_RETURN && FDefault) || (key == VK_ESCAPE && FCancel)) &&
      KeyDataToShiftState(Message.KeyData()).Empty() && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  inherited::Dispatch(&Message);
}

void TTestButton::CMTextChanged(TMessage&) { Invalidate(); }

// ---- panel ----
TTestPanel::TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle << csAcceptsControls;
  SetBounds(0, 0, 185, 41);
  FColor = clBtnFace;
  FParentColor = false;
}

void TTestPanel::Paint() {
  TRect r = ClientRect();
  DrawEdge(Canvas(), &r, BDR_RAISEDINNER, BF_RECT);
  if (!Caption().isEmpty()) {
    Canvas()->Brush()->SetStyle(bsClear);
    DrawText(Canvas(), Caption(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// ---- label ----
TTestLabel::TTestLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TTestLabel::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetStyle(bsClear);
  DrawText(Canvas(), Caption(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

// ---- edit ----
TTestEdit::TTestEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  FTabStop = true;
  FParentColor = false;
}

QWidget* TTestEdit::CreateWidget(const TCreateParams&) {
  FEdit = new QLineEdit;
  // FEdit is also the context object, so the connection ends with the widget. While the typed text
  // is stored, FSyncing keeps CMTextChanged from writing it back or firing OnChange; the event is
  // raised once, after the flag is cleared.
  QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, [this](const QString& T) {
    if (FSyncing) return;
    FSyncing = true;
    SetTextValue(T);
    FSyncing = false;
    if (OnChange) OnChange(this);
  });
  return FEdit;
}

void TTestEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // Loading the stored text into a new widget is not a user change, so the guard keeps textChanged
  // from reaching OnChange.
  FSyncing = true;
  FEdit->setText(FText);
  FSyncing = false;
}

void TTestEdit::DestroyWnd() {
  // Cleared before the inherited teardown so that a later text change finds no widget and only
  // updates the stored text.
  FEdit = nullptr;
  TWinControl::DestroyWnd();
}

void TTestEdit::CMTextChanged(TMessage&) {
  // Skipping equal text matters because setText moves the cursor and drops the selection and undo
  // history.
  if (FEdit && !FSyncing && FEdit->text() != FText) {
    FSyncing = true;
    FEdit->setText(FText);
    FSyncing = false;
  }
  // A change made in code is announced here, with or without a widget.
  if (OnChange && !FSyncing) OnChange(this);
}
