// Speed buttons and bitmap buttons: buttons with a glyph (a bitmap of up to four states side by side: up,
// disabled, down, exclusive) beside their caption.
#pragma once

#include <memory>

#include "framework/controls/ActnList.h"
#include "framework/controls/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
ENUM_TYPEINFO(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
ENUM_TYPEINFO(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
ENUM_TYPEINFO(TButtonStyle, bsAutoDetect, bsWin31, bsNew)
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
ENUM_TYPEINFO(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
using TNumGlyphs = Integer;

// The glyph of a button and the drawing of glyph and caption together.
class TButtonGlyph {
 public:
  TButtonGlyph();
  ~TButtonGlyph();
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  bool Empty() const;
  // Size of one state's image.
  TSize GlyphSize() const;
  // Draws glyph and caption in Client (Offset shifts both, for a pressed look); returns the caption's
  // rectangle.
  TRect Draw(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const String& Caption, TButtonLayout Layout,
             Integer Margin, Integer Spacing, TButtonState State, bool Transparent, UINT BiDiFlags, TFont* Font);
  TNotifyEvent OnChange;

 private:
  QImage StateImage(TButtonState State) const;
  std::unique_ptr<TBitmap> FGlyph;
  TNumGlyphs FNumGlyphs = 1;
};

// ---- TSpeedButton ---------------------------------------------------------------------------------------
class TSpeedButton : public TGraphicControl {
  DECLARE_CLASS(TSpeedButton, TGraphicControl)
  PUBLISHED_ACCESS(TSpeedButton);

 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  TBasicAction* Action() const { return FAction.Action(); }
  void SetAction(TBasicAction* Value) { FAction.SetAction(Value); }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  // Buttons of one parent with the same non-zero GroupIndex are down one at a time.
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph.Glyph(); }
  void SetGlyph(TBitmap* Value) { FGlyph.SetGlyph(Value); }
  TNumGlyphs NumGlyphs() const { return FGlyph.NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs Value) { FGlyph.SetNumGlyphs(Value); }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TButtonState State() const { return FState; }
  void Click() override;
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // For descendants that decide the pressed look themselves (halves of an up/down button).
  void SetButtonState(TButtonState Value) { FState = Value; }

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_BUTTONPRESSED, TMessage, CMButtonPressed)
  MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
  MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TCMDialogChar, CMDialogChar)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  END_MESSAGE_MAP(TGraphicControl)
  void CMButtonPressed(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMDialogChar(TCMDialogChar& Message);
  void CMEnabledChanged(TMessage& Message);

 private:
  void UpdateExclusive();
  TControlActionSupport FAction{this};
  TButtonGlyph FGlyph;
  TButtonState FState = bsUp;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FGroupIndex = 0;
  Integer FMargin = -1;
  Integer FSpacing = 4;
  bool FAllowAllUp = false;
  bool FDown = false;
  bool FDragging = false;
  bool FFlat = false;
  bool FMouseInControl = false;
  bool FTransparent = true;
};

// ---- TBitBtn --------------------------------------------------------------------------------------------
class TBitBtn : public TButton {
  DECLARE_CLASS(TBitBtn, TButton)
  PUBLISHED_ACCESS(TBitBtn);

 public:
  explicit TBitBtn(TComponent* AOwner);
  // A kind other than bkCustom brings its caption, glyph, modal result and Default/Cancel.
  TBitBtnKind Kind() const;
  void SetKind(TBitBtnKind Value);
  TBitmap* Glyph() const { return FGlyph.Glyph(); }
  void SetGlyph(TBitmap* Value);
  TNumGlyphs NumGlyphs() const { return FGlyph.NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs Value) { FGlyph.SetNumGlyphs(Value); }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TButtonStyle Style() const { return FStyle; }
  void SetStyle(TButtonStyle Value) { FStyle = Value; }
  void Click() override;
  void Loaded() override;

  // Whether the kind's own value is in place (then it is not written to layouts).
  bool IsCustomCaption() const;
  bool IsCustom() const { return Kind() == bkCustom; }

 protected:
  void PaintContent(TCanvas* ACanvas, const TRect& Content) override;

 private:
  TButtonGlyph FGlyph;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  TButtonStyle FStyle = bsAutoDetect;
  Integer FMargin = -1;
  Integer FSpacing = 4;
  bool FModifiedGlyph = false;
};

// The caption a kind of bitmap button gets ("OK", "Cancel", "&Yes" ...).
String BitBtnCaption(TBitBtnKind Kind);
// The glyph a kind of bitmap button gets (an empty bitmap for bkCustom).
void BitBtnGlyph(TBitBtnKind Kind, TBitmap* Glyph);
