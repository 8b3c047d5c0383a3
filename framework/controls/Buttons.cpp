// Speed buttons, bitmap buttons and the glyph drawing they share.
#include "framework/controls/Buttons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Themes.h"

// Two button classes share one helper that splits a strip bitmap into state images, lays out glyph
// and caption and draws both. Property setters store a value and call Invalidate, and the drawing
// code works everything out again from the fields at the next paint. A speed button keeps its
// latched state in FDown and its look in FState; buttons in a group coordinate by sending
// CM_BUTTONPRESSED to the controls of their parent. A bitmap button stores a kind but reports it
// only while its other properties still match, and that answer also decides what is written to
// layouts and how a click behaves.
IMPLEMENT_CLASS(TSpeedButton, TGraphicControl)
IMPLEMENT_CLASS(TBitBtn, TButton)

namespace {
// The constant exists so that its initialiser runs and registers both classes during static
// initialisation.
const bool ButtonsRegistered = [] {
  RegisterClasses({TSpeedButton::StaticClass(), TBitBtn::StaticClass()});
  return true;
}();

// A standard kind draws its own glyph again in SetKind or Loaded, so only a custom button's
// non-empty bitmap needs storing.
bool IsGlyphStored(TBitBtn* B) { return B->IsCustom() && B->Glyph() && !B->Glyph()->Empty(); }
bool IsBitBtnCustom(TBitBtn* B) { return B->IsCustom(); }
bool IsBitBtnCaptionStored(TBitBtn* B) { return B->IsCustomCaption(); }
bool IsSpeedGlyphStored(TSpeedButton* B) { return B->Glyph() && !B->Glyph()->Empty(); }
}  // namespace

PUBLISHED_BEGIN(TSpeedButton)
PUBLISH_PROPERTY(Action, &TSpeedButton::Action, &TSpeedButton::SetAction);
PUBLISH_PROPERTY(AllowAllUp, &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
// SetDown turns true into false while GroupIndex is 0, so code that sets both must set GroupIndex
// first; the list keeps that order.
PUBLISH_PROPERTY(GroupIndex, &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
PUBLISH_PROPERTY(Down, &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(Flat, &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
PUBLISH_PROPERTY(Glyph, &TSpeedButton::Glyph, &TSpeedButton::SetGlyph).Stored(&IsSpeedGlyphStored);
PUBLISH_PROPERTY(Layout, &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
PUBLISH_PROPERTY(Margin, &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
PUBLISH_PROPERTY(NumGlyphs, &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
PUBLISH_PROPERTY(Spacing, &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
PUBLISH_PROPERTY(Transparent, &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TBitBtn)
PUBLISH_PROPERTY(Cancel, &TButton::Cancel, &TButton::SetCancel).Default(false).Stored(&IsBitBtnCustom);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption).Stored(&IsBitBtnCaptionStored);
PUBLISH_PROPERTY(Default, &TButton::Default, &TButton::SetDefault).Default(false).Stored(&IsBitBtnCustom);
PUBLISH_PROPERTY(ModalResult, &TButton::ModalResult, &TButton::SetModalResult)
    .Type(TModalResultTypeInfo())
    .Default(0)
    .Stored(&IsBitBtnCustom);
PUBLISH_PROPERTY(Glyph, &TBitBtn::Glyph, &TBitBtn::SetGlyph).Stored(&IsGlyphStored);
PUBLISH_PROPERTY(Kind, &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
PUBLISH_PROPERTY(Layout, &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
PUBLISH_PROPERTY(Margin, &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
PUBLISH_PROPERTY(NumGlyphs, &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
PUBLISH_PROPERTY(Spacing, &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
PUBLISH_PROPERTY(Style, &TBitBtn::Style, &TBitBtn::SetStyle).Default(bsAutoDetect);
PUBLISHED_END

// ---- TButtonGlyph ---------------------------------------------------------------------------------------------
TButtonGlyph::TButtonGlyph() {
  FGlyph = std::make_unique<TBitmap>();
  // The count is updated before the change is passed on, so a listener already sees the new state
  // size. A 64x16 strip gives 4 states and a 16x16 image gives 1; an 80x16 strip would give 5, so
  // the count stays as it was. The height test also keeps an empty bitmap from causing a division
  // by zero.
  FGlyph->OnChange = [this](TObject* S) {
    // A strip of square images says how many states it holds.
    if (FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
      const Integer n = FGlyph->Width() / FGlyph->Height();
      if (n >= 1 && n <= 4) FNumGlyphs = n;
    }
    if (OnChange) OnChange(S);
  };
}

// The handler captures this, so it is detached before the members go and the bitmap cannot call
// into a half-destroyed object.
TButtonGlyph::~TButtonGlyph() { FGlyph->OnChange = nullptr; }

void TButtonGlyph::SetGlyph(TBitmap* Value) {
  if (Value) FGlyph->Assign(Value);
  else FGlyph->Assign(nullptr);
}

void TButtonGlyph::SetNumGlyphs(TNumGlyphs Value) {
  // The count is a divisor in GlyphSize, so it must never reach 0; 0 becomes 1 and 7 becomes 4.
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  // The null sender tells a listener that only the count changed, not the bitmap; TBitBtn relies
  // on this to leave its modified flag alone.
  if (OnChange) OnChange(nullptr);
}

bool TButtonGlyph::Empty() const { return !FGlyph || FGlyph->Empty(); }

TSize TButtonGlyph::GlyphSize() const {
  if (Empty()) return TSize(0, 0);
  // Integer division drops leftover columns: a 50 pixel wide strip with 4 states gives images 12
  // pixels wide.
  return TSize(FGlyph->Width() / FNumGlyphs, FGlyph->Height());
}

// Cuts one state out of the strip. A state the strip has no image for falls back to the first one,
// so with 3 images bsExclusive shows the up image.
QImage TButtonGlyph::StateImage(TButtonState State) const {
  if (Empty()) return QImage();
  const TSize s = GlyphSize();
  Integer index = 0;
  if (State == bsDisabled && FNumGlyphs > 1) index = 1;
  else if (State == bsDown && FNumGlyphs > 2) index = 2;
  else if (State == bsExclusive && FNumGlyphs > 3) index = 3;
  QImage all = FGlyph->ToImage().convertToFormat(QImage::Format_ARGB32);
  // Image number index starts at index times the state width: with 16 pixel states, bsDown is cut
  // from x = 32.
  QImage img = all.copy(index * s.cx, 0, s.cx, s.cy);
  if (!all.hasAlphaChannel() || FGlyph->PixelFormat() != pf32bit) {
    // The bottom-left pixel's colour is transparent, as in the platform's glyphs.
    const QRgb key = all.pixel(0, all.height() - 1);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF)) img.setPixel(x, y, 0);
  }
  // With no disabled image of its own, the glyph is turned into a pale grey one.
  if (State == bsDisabled && FNumGlyphs == 1) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        // Maps the grey range 0 to 255 onto 128 to 255: black becomes 128 and white stays 255.
        // Alpha is kept, so pixels keyed out above remain invisible.
        const int g = 128 + qGray(p) / 2;
        img.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
      }
  }
  return img;
}

TRect TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const String& Caption,
                         TButtonLayout Layout, Integer Margin, Integer Spacing, TButtonState State, bool Transparent,
                         UINT BiDiFlags, TFont* Font) {
  (void)Transparent;
  // The font must be in place before the caption is measured, or the layout would use the width of
  // another font.
  Canvas->Font()->Assign(Font);
  const TSize gs = GlyphSize();
  TRect textSize(0, 0, Client.Width(), 0);
  if (!Caption.isEmpty()) DrawText(Canvas, Caption, -1, &textSize, DT_CALCRECT | DT_SINGLELINE);
  const Integer tw = textSize.Width(), th = textSize.Height();
  const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  const Integer avail = horizontal ? Client.Width() : Client.Height();
  const Integer gLen = horizontal ? gs.cx : gs.cy;
  const Integer tLen = horizontal ? tw : th;
  Integer spacing = Spacing;
  // The gap only makes sense between two things. Setting it to 0 also keeps a negative Spacing
  // from reaching the equal-gaps case, so a lone glyph or caption is centred.
  if (gLen == 0 || tLen == 0) spacing = 0;
  Integer margin = Margin;
  if (margin < 0) {
    // Centred as a whole; with Spacing -1 the gaps are equal.
    if (spacing < 0) {
      // With 100 pixels available, a 16 pixel glyph and a 30 pixel caption, each gap is (100 - 46)
      // / 3 = 18. Content that is too long gets 0 rather than a negative margin.
      margin = std::max(0, (avail - gLen - tLen) / 3);
      spacing = margin;
    } else {
      // With the same sizes and Spacing 4, the margin is (100 - 46 - 4) / 2 = 25, so the glyph
      // starts at 25 and the caption at 45.
      margin = std::max(0, (avail - gLen - tLen - spacing) / 2);
    }
  } else if (spacing < 0) {
    // A fixed margin with a negative spacing centres the caption in the room beyond the glyph:
    // with margin 10 the gap is (100 - 10 - 46) / 2 = 22, and 22 pixels remain after the caption.
    spacing = std::max(0, (avail - margin - gLen - tLen) / 2);
  }
  TPoint gp, tp;
  const Integer cx = Client.Left + Offset.X, cy = Client.Top + Offset.Y;
  switch (Layout) {
    case blGlyphLeft:
      gp = TPoint(cx + margin, cy + (Client.Height() - gs.cy) / 2);
      tp = TPoint(gp.X + gs.cx + spacing, cy + (Client.Height() - th) / 2);
      break;
    case blGlyphRight:
      // For the right and bottom layouts the margin counts from the far edge, and the caption is
      // placed back from the glyph.
      gp = TPoint(cx + Client.Width() - margin - gs.cx, cy + (Client.Height() - gs.cy) / 2);
      tp = TPoint(gp.X - spacing - tw, cy + (Client.Height() - th) / 2);
      break;
    case blGlyphTop:
      gp = TPoint(cx + (Client.Width() - gs.cx) / 2, cy + margin);
      tp = TPoint(cx + (Client.Width() - tw) / 2, gp.Y + gs.cy + spacing);
      break;
    case blGlyphBottom:
      gp = TPoint(cx + (Client.Width() - gs.cx) / 2, cy + Client.Height() - margin - gs.cy);
      tp = TPoint(cx + (Client.Width() - tw) / 2, gp.Y - spacing - th);
      break;
  }
  if (!Empty()) {
    const QImage img = StateImage(State);
    QPainter* p = Canvas->Painter();
    p->drawImage(QPoint(gp.X, gp.Y), img);
  }
  TRect tr(tp.X, tp.Y, tp.X + tw, tp.Y + th);
  if (!Caption.isEmpty()) {
    Canvas->Brush()->SetStyle(bsClear);
    // This changes the canvas font only after measuring, and the next Draw assigns the font
    // afresh, so the grey does not carry over.
    if (State == bsDisabled) Canvas->Font()->SetColor(clGrayText);
    DrawText(Canvas, Caption, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | BiDiFlags);
  }
  return tr;
}

// ---- TSpeedButton ---------------------------------------------------------------------------------------------
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 23, 22);
  FColor = clBtnFace;
  FParentColor = true;
  FGlyph.OnChange = [this](TObject*) { Invalidate(); };
  // The action link reads and writes the checked state and group through these callbacks. Writes
  // go through the setters, so a change made by an action obeys the same group rules as a click.
  FAction.OnLinkCreated = [this](TControlActionLink* L) {
    L->GetChecked = [this] { return FDown; };
    L->PutChecked = [this](bool V) { SetDown(V); };
    L->GetGroupIndex = [this] { return FGroupIndex; };
    L->PutGroupIndex = [this](Integer V) { SetGroupIndex(V); };
  };
}

TSpeedButton::~TSpeedButton() { Destroying(); }

void TSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  FAction.Notification(AComponent, Operation);
}

void TSpeedButton::Loaded() {
  TGraphicControl::Loaded();
  // FState is derived from FDown and Enabled once all properties have been read, so it does not
  // depend on the order in which they arrived.
  FState = FDown ? bsExclusive : Enabled() ? bsUp : bsDisabled;
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  // CMButtonPressed copies the sender's flag, so this broadcast gives the whole group the same
  // AllowAllUp.
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // A button that is down when it joins a group releases the others there, and its AllowAllUp
  // replaces theirs.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // A button outside any group cannot latch, so a request to go down is turned into up.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // The last button of a group stays down unless all may be up.
  if (FDown && !FAllowAllUp && !ComponentState().Contains(csLoading)) return;
  // FDown must be set before UpdateExclusive, because the receivers ask the sender whether it is
  // down.
  FDown = Value;
  FState = Value ? bsExclusive : bsUp;
  Invalidate();
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}
void TSpeedButton::SetMargin(Integer Value) {
  // Every negative margin means automatic placement, so -5 is stored as -1.
  FMargin = std::max(-1, Value);
  Invalidate();
}
void TSpeedButton::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}
void TSpeedButton::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

// Sends the group number and this button to each control of the parent, itself included. Buttons
// with another parent are not reached, so equal group numbers there form a separate group.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !FParent) return;
  for (Integer i = 0; i < FParent->ControlCount(); ++i)
    FParent->Controls(i)->Perform(CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this));
}

void TSpeedButton::CMButtonPressed(TMessage& Message) {
  if (Integer(Message.WParam) != FGroupIndex) return;
  auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
  // The broadcast also comes back to its sender, which would otherwise release itself.
  if (sender == this) return;
  if (sender->Down() && FDown) {
    // The fields are written directly because SetDown would refuse to release a button while
    // AllowAllUp is false.
    FDown = false;
    FState = bsUp;
    Invalidate();
  }
  FAllowAllUp = sender->AllowAllUp();
}

void TSpeedButton::Click() {
  // The action gets the first chance to handle the click; the inherited handling runs only when it
  // reports that it did not.
  if (!FAction.ExecuteFor(this, OnClick)) TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    // A latched button keeps its bsExclusive look while it is pressed.
    if (!FDown) {
      FState = bsDown;
      Invalidate();
    }
    // Marks a left press that began on this button; MouseMove and MouseUp do nothing without it.
    FDragging = true;
  }
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  TButtonState s = FDown ? bsExclusive : bsUp;
  // The pressed look follows the pointer: it goes when the pointer leaves the button and returns
  // with it, showing whether a release would count as a click.
  if (ClientRect().Contains(TPoint(X, Y)) && !FDown) s = bsDown;
  if (s != FState) {
    FState = s;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging || Button != mbLeft) return;
  FDragging = false;
  const bool doClick = ClientRect().Contains(TPoint(X, Y));
  if (FGroupIndex == 0) {
    FState = bsUp;
  } else if (doClick) {
    // SetDown may refuse, so the look is taken from FDown afterwards. Clicking the latched button
    // of a group without AllowAllUp leaves it down, yet Click still runs.
    SetDown(!FDown);
    if (FDown) FState = bsExclusive;
    else FState = bsUp;
  } else {
    FState = FDown ? bsExclusive : bsUp;
  }
  Invalidate();
  // Click comes last, so its handlers see the final Down and State.
  if (doClick) Click();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
  // The qualified call runs the inherited handling without entering this class's message map
  // again.
  TGraphicControl::Dispatch(&Message);
  if (!FMouseInControl && Enabled()) {
    FMouseInControl = true;
    Invalidate();
  }
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::Dispatch(&Message);
  // A leave message with a non-zero LParam does not end the hot look.
  if (FMouseInControl && Message.LParam == 0) {
    FMouseInControl = false;
    Invalidate();
  }
}

void TSpeedButton::CMTextChanged(TMessage&) { Invalidate(); }

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
  TGraphicControl::Dispatch(&Message);
  FState = !Enabled() ? bsDisabled : FDown ? bsExclusive : bsUp;
  Invalidate();
}

void TSpeedButton::CMDialogChar(TCMDialogChar& Message) {
  // The accelerator works only while the button could be used with the mouse. It runs Click
  // directly and does not toggle Down.
  if (IsAccel(Message.CharCode(), Caption()) && Enabled() && Visible() && FParent && FParent->Showing()) {
    Click();
    Message.Result = 1;
  }
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  // Enabled is asked again here because SetDown and CMButtonPressed set FState without looking at
  // it.
  const TButtonState state = !Enabled() ? bsDisabled : FState;
  const bool pressed = state == bsDown || state == bsExclusive;
  if (FFlat) {
    if (!FTransparent) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(Color());
      c->FillRect(r);
    }
    // A flat button has a frame only while it is pressed, latched or under the pointer.
    if (pressed || (FMouseInControl && Enabled())) {
      TRect f = r;
      if (state == bsExclusive && !FMouseInControl) {
        c->Brush()->SetColor(cl3DLight);
        c->FillRect(r);
      }
      // Swapping the two edge colours makes the frame look sunken when pressed and raised when
      // hot.
      Frame3D(c, f, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow, 1);
    }
  } else {
    c->Brush()->SetStyle(bsSolid);
    // The parent's colour goes under the themed button, so that it shows wherever the theme leaves
    // pixels unpainted.
    c->Brush()->SetColor(FParent ? FParent->Color() : clBtnFace);
    c->FillRect(r);
    TThemedButton part = tbPushButtonNormal;
    if (state == bsDisabled) part = tbPushButtonDisabled;
    else if (pressed) part = tbPushButtonPressed;
    else if (FMouseInControl) part = tbPushButtonHot;
    StyleServices()->DrawElement(c, TCustomStyleServices::GetElementDetails(part), r);
  }
  TRect content = r;
  // Keeps the content off the frame. On a 23x22 button the content area is 19x18, so a 16x16 glyph
  // without a caption lands at (3, 3), or at (4, 4) when pressed.
  content.Inflate(-2, -2);
  const TPoint offset = pressed ? TPoint(1, 1) : TPoint(0, 0);
  FGlyph.Draw(c, content, offset, Caption(), FLayout, FMargin, FSpacing, state, FTransparent,
              UINT(DrawTextBiDiModeFlags(0)), Font());
}

// ---- TBitBtn --------------------------------------------------------------------------------------------------
namespace {
TModalResult KindResult(TBitBtnKind K) {
  // Indexed by the kind, so the entries must follow the order of TBitBtnKind. Help and Close have
  // no modal result.
  static const TModalResult results[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
  return results[K];
}
}  // namespace

String BitBtnCaption(TBitBtnKind Kind) {
  // Indexed by the kind as well, so a new kind needs an entry at the same position here and in
  // KindResult.
  static const char* const captions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No", "&Close", "Abort", "&Retry",
                                         "&Ignore", "&All"};
  return QString::fromLatin1(captions[Kind]);
}

void BitBtnGlyph(TBitBtnKind Kind, TBitmap* Glyph) {
  if (!Glyph) return;
  if (Kind == bkCustom) {
    Glyph->Assign(nullptr);
    return;
  }
  QImage img(18, 18, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor green(0, 128, 0), red(192, 0, 0), blue(0, 64, 160), brown(128, 80, 32);
  // The tick spans x from 3 to 15, and dx shifts it sideways; bkAll draws two, at -2 and 2, which
  // still fit the 18 pixel image.
  auto check = [&](qreal dx, const QColor& c) {
    QPainterPath path;
    path.moveTo(3 + dx, 9);
    path.lineTo(7 + dx, 13);
    path.lineTo(15 + dx, 4);
    p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  };
  auto cross = [&](const QColor& c) {
    p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(14, 14));
    p.drawLine(QPointF(14, 4), QPointF(4, 14));
  };
  switch (Kind) {
    case bkOK:
    case bkYes:
      check(0, green);
      break;
    case bkCancel:
      cross(red);
      break;
    case bkAbort:
      p.setPen(QPen(red, 1.6));
      p.drawEllipse(QRectF(2, 2, 14, 14));
      p.setPen(QPen(red, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(6, 6), QPointF(12, 12));
      p.drawLine(QPointF(12, 6), QPointF(6, 12));
      break;
    case bkNo:
      p.setPen(QPen(red, 2.2));
      p.drawEllipse(QRectF(3, 3, 12, 12));
      p.drawLine(QPointF(5, 13), QPointF(13, 5));
      break;
    case bkHelp: {
      QFont f(QStringLiteral("DejaVu Sans"));
      f.setPixelSize(15);
      f.setBold(true);
      p.setFont(f);
      p.setPen(blue);
      p.drawText(QRectF(0, 0, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case bkClose:
      p.setPen(QPen(brown, 1.2));
      p.setBrush(QColor(200, 150, 90));
      p.drawRect(QRectF(4.5, 2.5, 9, 13));
      p.setBrush(brown);
      p.drawEllipse(QRectF(10, 8, 2, 2));
      break;
    case bkRetry: {
      p.setPen(QPen(green, 2.2, Qt::SolidLine, Qt::RoundCap));
      // Qt measures arcs in sixteenths of a degree: this one starts at 30 degrees and sweeps 280,
      // leaving an 80 degree gap with the arrow head at its starting end.
      p.drawArc(QRectF(3, 3, 12, 12), 30 * 16, 280 * 16);
      QPolygonF head;
      head << QPointF(11, 2) << QPointF(16, 4) << QPointF(12, 8);
      p.setBrush(green);
      p.setPen(Qt::NoPen);
      p.drawPolygon(head);
      break;
    }
    case bkIgnore:
      p.setPen(QPen(QColor(96, 96, 96), 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(9, 3), QPointF(9, 11));
      p.drawPoint(QPointF(9, 15));
      break;
    case bkAll:
      check(-2, green);
      check(2, green);
      break;
    default:
      break;
  }
  // The painter must finish before the image it draws on is read.
  p.end();
  Glyph->FromImage(img);
  // Marks the bitmap as carrying alpha; otherwise StateImage would key out the colour of the
  // bottom-left pixel.
  Glyph->SetPixelFormat(pf32bit);
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {
  FGlyph.OnChange = [this](TObject* Sender) {
    // A sender means the bitmap itself changed, even when it was edited in place through Glyph();
    // a change of NumGlyphs alone arrives with null.
    if (Sender) FModifiedGlyph = true;
    Invalidate();
  };
}

// The answer is worked out on each call while FKind stays as set. A bkOK button whose Default is
// turned off reports bkCustom, and reports bkOK again once Default is back on. The caption is not
// compared; IsCustomCaption deals with it.
TBitBtnKind TBitBtn::Kind() const {
  if (FKind == bkCustom) return bkCustom;
  // Changed Default/Cancel/ModalResult or glyph make the button a custom one.
  if (((FKind == bkOK || FKind == bkYes) != FDefault) || ((FKind == bkCancel || FKind == bkNo) != FCancel) ||
      FModalResult != KindResult(FKind) || FModifiedGlyph)
    return bkCustom;
  return FKind;
}

void TBitBtn::SetKind(TBitBtnKind Value) {
  // Both are compared so that setting the same kind again restores a button whose properties have
  // drifted from it.
  if (Value == FKind && Value == Kind()) return;
  if (Value != bkCustom) {
    SetDefault(Value == bkOK || Value == bkYes);
    SetCancel(Value == bkCancel || Value == bkNo);
    // While loading, a caption that has already been read is kept; only an empty one is filled in.
    if (!ComponentState().Contains(csLoading) || Caption().isEmpty()) SetCaption(BitBtnCaption(Value));
    SetModalResult(KindResult(Value));
    BitBtnGlyph(Value, FGlyph.Glyph());
    FGlyph.SetNumGlyphs(1);
    // Drawing the glyph can set this flag through OnChange, so it is cleared only afterwards; left
    // set, Kind() would report bkCustom.
    FModifiedGlyph = false;
  }
  // Setting bkCustom changes only this field, so the button keeps its current caption, glyph and
  // modal result.
  FKind = Value;
  Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* Value) {
  FGlyph.SetGlyph(Value);
  // Set here directly, so that the mark does not depend on the bitmap reporting a change.
  FModifiedGlyph = true;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}
void TBitBtn::SetMargin(Integer Value) {
  FMargin = std::max(-1, Value);
  Invalidate();
}
void TBitBtn::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}

bool TBitBtn::IsCustomCaption() const {
  const TBitBtnKind k = Kind();
  // A bkOK button captioned "OK" has nothing to store, while one captioned "Save" does; a custom
  // button stores any non-empty caption.
  return k == bkCustom ? !Caption().isEmpty() : Caption() != BitBtnCaption(k);
}

void TBitBtn::Loaded() {
  TButton::Loaded();
  // A kind read after its caption leaves a custom caption alone.
  if (FKind != bkCustom && FGlyph.Empty()) {
    BitBtnGlyph(FKind, FGlyph.Glyph());
    // Cleared after drawing for the same reason as in SetKind.
    FModifiedGlyph = false;
  }
}

void TBitBtn::Click() {
  // Kind() is used rather than FKind, so a close button whose ModalResult was changed acts as an
  // ordinary button.
  if (Kind() == bkClose) {
    if (TCustomForm* f = GetParentForm(this)) {
      f->Close();
      // Calls the handling of TButtonControl and so skips TButton::Click. Without a parent form,
      // the ordinary click below runs instead.
      TButtonControl::Click();
      return;
    }
  }
  TButton::Click();
}

void TBitBtn::PaintContent(TCanvas* ACanvas, const TRect& Content) {
  // Only the up and disabled states are passed, so the third and fourth images of a strip are not
  // shown on this button.
  FGlyph.Draw(ACanvas, Content, TPoint(0, 0), Caption(), FLayout, FMargin, FSpacing, Enabled() ? bsUp : bsDisabled,
              true, UINT(DrawTextBiDiModeFlags(0)), Font());
}
