// Small controls for the windowing tests: a custom-drawn button and panel, a windowless label and a native
// one-line edit. They exercise the framework's two kinds of windows without the standard controls.
#pragma once

#include <ostream>

#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"

// Readable values in test failures.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
inline void PrintTo(const TRect& R, std::ostream* Os) {
  *Os << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}
inline void PrintTo(const TPoint& P, std::ostream* Os) { *Os << "(" << P.X << ", " << P.Y << ")"; }

class QLineEdit;

class TTestButton : public TCustomControl {
  DECLARE_CLASS(TTestButton, TCustomControl)
 public:
  explicit TTestButton(TComponent* AOwner);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  void Click() override;
  void Paint() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_DIALOGKEY, TCMDialogKey, CMDialogKey)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TCustomControl)

 private:
  void CMDialogKey(TCMDialogKey& Message);
  void CMTextChanged(TMessage& Message);
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
};

class TTestPanel : public TCustomControl {
  DECLARE_CLASS(TTestPanel, TCustomControl)
 public:
  explicit TTestPanel(TComponent* AOwner);
  void Paint() override;
};

class TTestLabel : public TGraphicControl {
  DECLARE_CLASS(TTestLabel, TGraphicControl)
 public:
  explicit TTestLabel(TComponent* AOwner);
  void Paint() override;
};

// A native edit: the text lives in the control and is shown by a QLineEdit.
class TTestEdit : public TWinControl {
  DECLARE_CLASS(TTestEdit, TWinControl)
 public:
  explicit TTestEdit(TComponent* AOwner);
  TNotifyEvent OnChange;

 protected:
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TWinControl)

 private:
  void CMTextChanged(TMessage& Message);
  QLineEdit* FEdit = nullptr;
  bool FSyncing = false;
};

// A form class without a layout of its own.
class TPlainForm : public TForm {
  DECLARE_CLASS(TPlainForm, TForm)
 public:
  explicit TPlainForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};
