// Panels, bevels, images, shapes, paint boxes, splitters, radio groups and scroll boxes.
#include "framework/controls/ExtCtrls.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"

// Implements the simple visual controls: panels, bevels, images, shapes, paint boxes, splitters,
// radio groups and scroll boxes. Each published block ties property names to getters, setters and
// defaults; the setters store a value and then repaint, lay out again or send a message, and the
// Paint methods draw from that stored state. The splitter carries a drag from MouseDown through
// MouseMove to MouseUp in its own fields. The radio group keeps a list of strings and a list of
// child buttons in step, with FUpdating telling its own changes to the buttons apart from the
// user's clicks.
IMPLEMENT_CLASS(TCustomPanel, TCustomControl)
IMPLEMENT_CLASS(TPanel, TCustomPanel)
IMPLEMENT_CLASS(TBevel, TGraphicControl)
IMPLEMENT_CLASS(TImage, TGraphicControl)
IMPLEMENT_CLASS(TShape, TGraphicControl)
IMPLEMENT_CLASS(TPaintBox, TGraphicControl)
IMPLEMENT_CLASS(TSplitter, TGraphicControl)
IMPLEMENT_CLASS(TCustomRadioGroup, TCustomGroupBox)
IMPLEMENT_CLASS(TRadioGroup, TCustomRadioGroup)
IMPLEMENT_CLASS(TScrollBox, TScrollingWinControl)

namespace {
// A colour taken from the parent is not written out, so the control goes on following its parent
// after it is loaded.
bool IsColorStored(TControl* C) { return !C->ParentColor(); }

// The lambda runs while the program's static objects are initialised, so the classes are
// registered without an explicit call. The bool exists just to give that call a place to run.
// TCustomPanel and TCustomRadioGroup are left out of the list; their published descendants stand
// in it.
const bool ExtCtrlsRegistered = [] {
  RegisterClasses({TPanel::StaticClass(), TBevel::StaticClass(), TImage::StaticClass(), TShape::StaticClass(),
                   TPaintBox::StaticClass(), TSplitter::StaticClass(), TRadioGroup::StaticClass(),
                   TScrollBox::StaticClass()});
  return true;
}();
}  // namespace

PUBLISHED_BEGIN(TCustomPanel)
PUBLISH_PROPERTY(Alignment, &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
PUBLISH_PROPERTY(BevelInner, &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
PUBLISH_PROPERTY(BevelOuter, &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
PUBLISH_PROPERTY(BevelWidth, &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
PUBLISH_PROPERTY(BorderStyle, &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption);
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clBtnFace);
PUBLISH_PROPERTY(FullRepaint, &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(true);
PUBLISH_PROPERTY(Locked, &TCustomPanel::Locked, &TCustomPanel::SetLocked).Default(false);
PUBLISH_PROPERTY(ParentBackground, &TWinControl::ParentBackground, &TWinControl::SetParentBackground).Default(true);
PUBLISH_PROPERTY(ShowCaption, &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption).Default(true);
PUBLISH_PROPERTY(VerticalAlignment, &TCustomPanel::VerticalAlignment, &TCustomPanel::SetVerticalAlignment)
    .Default(taVerticalCenter);
PUBLISHED_END

PUBLISHED_BEGIN(TBevel)
PUBLISH_PROPERTY(Shape, &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
PUBLISH_PROPERTY(Style, &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
PUBLISHED_END

PUBLISHED_BEGIN(TImage)
PUBLISH_PROPERTY(AutoSize, &TControl::AutoSize, &TImage::SetAutoSize).Default(false);
PUBLISH_PROPERTY(Center, &TImage::Center, &TImage::SetCenter).Default(false);
PUBLISH_PROPERTY(IncrementalDisplay, &TImage::IncrementalDisplay, &TImage::SetIncrementalDisplay).Default(false);
PUBLISH_PROPERTY(Picture, &TImage::Picture, &TImage::SetPicture);
PUBLISH_PROPERTY(Proportional, &TImage::Proportional, &TImage::SetProportional).Default(false);
PUBLISH_PROPERTY(Stretch, &TImage::Stretch, &TImage::SetStretch).Default(false);
PUBLISH_PROPERTY(Transparent, &TImage::Transparent, &TImage::SetTransparent).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TShape)
PUBLISH_PROPERTY(Brush, &TShape::Brush, &TShape::SetBrush);
PUBLISH_PROPERTY(Pen, &TShape::Pen, &TShape::SetPen);
PUBLISH_PROPERTY(Shape, &TShape::Shape, &TShape::SetShape).Default(stRectangle);
PUBLISHED_END

PUBLISHED_BEGIN(TPaintBox)
PUBLISH_EVENT(OnPaint);
PUBLISHED_END

PUBLISHED_BEGIN(TSplitter)
PUBLISH_PROPERTY(Align, &TControl::Align, &TSplitter::SetAlign).Default(alLeft);
PUBLISH_PROPERTY(AutoSnap, &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true);
PUBLISH_PROPERTY(Beveled, &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false);
PUBLISH_PROPERTY(MinSize, &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
PUBLISH_PROPERTY(ResizeStyle, &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
PUBLISH_EVENT(OnCanResize);
PUBLISH_EVENT(OnMoved);
PUBLISH_EVENT(OnPaint);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomRadioGroup)
PUBLISH_PROPERTY(Columns, &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
PUBLISH_PROPERTY(ItemIndex, &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
PUBLISH_PROPERTY(Items, &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
PUBLISH_PROPERTY(WordWrap, &TCustomRadioGroup::WordWrap, &TCustomRadioGroup::SetWordWrap).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TScrollBox)
PUBLISH_PROPERTY(BorderStyle, &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
PUBLISHED_END

// ---- Frame3D ------------------------------------------------------------------------------------------------
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  // The lines are drawn through pixel positions, while Right and Bottom lie one past the last
  // pixel, hence the step back here and the step forward after the loop. The caller gets Rect back
  // shrunk by Width on each side: (0, 0, 10, 10) with Width 2 becomes (2, 2, 8, 8). With Width 0
  // the two steps cancel out.
  --Rect.Bottom;
  --Rect.Right;
  for (Integer i = 0; i < Width; ++i) {
    Canvas->Pen()->SetColor(TopColor);
    const TPoint top[] = {TPoint(Rect.Left, Rect.Bottom), TPoint(Rect.Left, Rect.Top), TPoint(Rect.Right, Rect.Top)};
    Canvas->Polyline(top, 3);
    // Drawn after the top lines, so the top right corner, which both share, takes BottomColor.
    Canvas->Pen()->SetColor(BottomColor);
    const TPoint bottom[] = {TPoint(Rect.Right, Rect.Top), TPoint(Rect.Right, Rect.Bottom),
                             TPoint(Rect.Left - 1, Rect.Bottom)};
    Canvas->Polyline(bottom, 3);
    Rect.Inflate(-1, -1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
}

// ---- TCustomPanel ---------------------------------------------------------------------------------------------
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // The assignment replaces the whole set inherited from the base class, so a style the panel
  // needs must be named here.
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                csDoubleClicks, csReplicatable, csParentBackground};
  SetBounds(0, 0, 185, 41);
  // The fields are written directly and no setter runs, so the brush has to be given the colour by
  // hand.
  FColor = clBtnFace;
  FParentColor = false;
  FBrush->SetColor(FColor);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    // A single border is a sunken client edge in 3D mode and a plain one-pixel window border
    // otherwise.
    if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TVerticalAlignment Value) {
  FVerticalAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
  FPanelBevelInner = Value;
  // The bevel takes room from the children in AdjustClientRect, so a repaint alone would leave
  // them lying over the new edge or away from it.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
  FPanelBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  // Zero and negative widths become 1; to have no bevel, set its kind to bvNone.
  FPanelBevelWidth = std::max(1, Value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is part of the window style chosen in CreateParams, so the change is announced by a
  // message where the other setters just repaint.
  Perform(CM_BORDERCHANGED, 0, 0);
}

void TCustomPanel::SetShowCaption(bool Value) {
  FShowCaption = Value;
  Invalidate();
}

// Keeps children clear of the bevels by the same amount that Paint uses up with Frame3D. Each
// bevel other than bvNone counts, bvSpace included: a raised outer and a lowered inner bevel of
// width 2 take 4 pixels from each side.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Integer bevel = 0;
  if (FPanelBevelOuter != bvNone) bevel += FPanelBevelWidth;
  if (FPanelBevelInner != bvNone) bevel += FPanelBevelWidth;
  Rect.Inflate(-bevel, -bevel);
}

namespace {
// Any kind but bvLowered gets the raised colours. For bvSpace, Paint then replaces both with the
// panel's own colour, which leaves an empty margin.
void BevelColors(TPanelBevel Bevel, TColor& Top, TColor& Bottom) {
  Top = Bevel == bvLowered ? clBtnShadow : clBtnHighlight;
  Bottom = Bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}
}  // namespace

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  TColor top, bottom;
  if (FPanelBevelOuter != bvNone) {
    BevelColors(FPanelBevelOuter, top, bottom);
    if (FPanelBevelOuter == bvSpace) top = bottom = Color();
    // Frame3D shrinks r as it draws, so the inner bevel falls inside the outer one and the caption
    // gets what remains.
    Frame3D(c, r, top, bottom, FPanelBevelWidth);
  }
  if (FPanelBevelInner != bvNone) {
    BevelColors(FPanelBevelInner, top, bottom);
    if (FPanelBevelInner == bvSpace) top = bottom = Color();
    Frame3D(c, r, top, bottom, FPanelBevelWidth);
  }
  if (FShowCaption && !Caption().isEmpty()) PaintCaption(c, r);
}

void TCustomPanel::PaintCaption(TCanvas* ACanvas, const TRect& Rect) {
  // Both tables are indexed by the enumerator's value, so their entries must keep the order of
  // TAlignment and TVerticalAlignment.
  static const UINT halign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  static const UINT valign[] = {DT_TOP, DT_BOTTOM, DT_VCENTER};
  TRect r = Rect;
  // The font is copied first, because the copy would otherwise overwrite the grey set below for a
  // disabled panel.
  ACanvas->Font()->Assign(Font());
  // A clear brush lets the background already painted show between the letters.
  ACanvas->Brush()->SetStyle(bsClear);
  if (!Enabled()) ACanvas->Font()->SetColor(clGrayText);
  const UINT flags = DT_EXPANDTABS | DT_SINGLELINE | halign[FAlignment] | valign[FVerticalAlignment];
  DrawText(ACanvas, Caption(), -1, &r, UINT(DrawTextBiDiModeFlags(Integer(flags))));
}

// The caption is drawn by Paint, so new text shows up after a repaint.
void TCustomPanel::CMTextChanged(TMessage&) { Invalidate(); }

// ---- TBevel -------------------------------------------------------------------------------------------------
TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle << csReplicatable;
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  FStyle = Value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  // c1 is used for the upper or left part of an edge and c2 for the lower or right part; dark
  // before light looks sunken, the reverse looks raised.
  TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  const Integer w = Width(), h = Height();
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  auto line = [c](TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    c->Pen()->SetColor(Color);
    c->MoveTo(X1, Y1);
    c->LineTo(X2, Y2);
  };
  auto rect = [c](TColor Top, TColor Bottom, const TRect& R) {
    c->Pen()->SetColor(Top);
    const TPoint a[] = {TPoint(R.Left, R.Bottom), TPoint(R.Left, R.Top), TPoint(R.Right, R.Top)};
    c->Polyline(a, 3);
    c->Pen()->SetColor(Bottom);
    const TPoint b[] = {TPoint(R.Right, R.Top), TPoint(R.Right, R.Bottom), TPoint(R.Left, R.Bottom)};
    c->Polyline(b, 3);
  };
  switch (FShape) {
    case bsBox:
      rect(c1, c2, TRect(0, 0, w - 1, h - 1));
      break;
    case bsFrame:
      // Two offset boxes: a groove when lowered, a ridge when raised.
      rect(c2, c2, TRect(1, 1, w - 1, h - 1));
      // In a 50 by 50 control the first box runs from 1 to 49 and this one from 0 to 48. They
      // cross near two corners, where this one, drawn last, wins.
      rect(c1, c1, TRect(0, 0, w - 2, h - 2));
      break;
    case bsTopLine:
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    // A spacer takes up room in the layout and draws nothing.
    case bsSpacer:
      break;
  }
}

// ---- TImage -------------------------------------------------------------------------------------------------
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle << csReplicatable;
  FPicture = std::make_unique<TPicture>();
  FPicture->OnChange = [this](TObject* S) { PictureChanged(S); };
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
  Destroying();
  // The picture outlives the body of this destructor, so its handler is cut off first; otherwise a
  // late change would call into an image that is being destroyed.
  FPicture->OnChange = nullptr;
}

void TImage::SetPicture(TPicture* Value) { FPicture->Assign(Value); }

// Gives access to the pixels of the picture, not to the screen. An empty picture first gets a
// white 24-bit bitmap of the control's size, at least 1 by 1, so that drawing can start at once.
// The control's size at that moment counts; a later resize does not touch the bitmap here.
TCanvas* TImage::Canvas() {
  if (!FPicture->Graphic()) {
    TBitmap bmp(std::max(1, Width()), std::max(1, Height()));
    bmp.SetPixelFormat(pf24bit);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect(0, 0, bmp.Width(), bmp.Height()));
    FPicture->SetGraphic(&bmp);
  }
  // The bitmap is fetched again through the picture, since the local bmp is gone by now. A picture
  // that holds another kind of graphic raises the exception.
  auto* b = dynamic_cast<TBitmap*>(FPicture->Graphic());
  if (!b) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return b->Canvas();
}

void TImage::SetStretch(bool Value) {
  FStretch = Value;
  Invalidate();
}
void TImage::SetCenter(bool Value) {
  FCenter = Value;
  Invalidate();
}
void TImage::SetProportional(bool Value) {
  FProportional = Value;
  Invalidate();
}
void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  if (FPicture->Graphic()) FPicture->Graphic()->SetTransparent(Value);
  Invalidate();
}

void TImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value) AdjustSize();
}

// Offers the picture's size just for the dimensions that the alignment leaves free. A 200 by 100
// picture aligned alLeft sets the width to 200 and leaves the height to the parent; with alClient
// neither changes. An empty picture leaves both as they came.
bool TImage::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  if (FPicture->Width() > 0 && FPicture->Height() > 0) {
    if (Align() == alNone || Align() == alLeft || Align() == alRight) NewWidth = FPicture->Width();
    if (Align() == alNone || Align() == alTop || Align() == alBottom) NewHeight = FPicture->Height();
  }
  return true;
}

void TImage::PictureChanged(TObject*) {
  // A newly loaded graphic takes over the image's Transparent setting here. It is compared first,
  // so a graphic that already agrees is not changed again; icons are left as they are.
  if (FPicture->Graphic() && FPicture->Graphic()->Transparent() != FTransparent && !dynamic_cast<TIcon*>(FPicture->Graphic()))
    FPicture->Graphic()->SetTransparent(FTransparent);
  // An empty picture keeps the old bounds, so the control does not collapse to nothing.
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0) SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
  Invalidate();
}

TRect TImage::DestRect() const {
  const Integer cw = ClientWidth(), ch = ClientHeight();
  Integer w = FPicture->Width(), h = FPicture->Height();
  // Proportional alone shrinks a picture that is too large but does not enlarge a small one;
  // together with Stretch it does both. Stretch alone fills the client area and ignores the aspect
  // ratio.
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    if (FProportional && w > 0 && h > 0) {
      const double aspect = double(w) / double(h);
      // The longer side is fitted first and the other follows from the aspect; if that overflows,
      // the fit is redone from the other side. A 200 by 100 picture in a 100 by 30 area first
      // gives 100 by 50, which is too high, and so ends as 60 by 30.
      if (w > h) {
        w = cw;
        h = Integer(std::lround(cw / aspect));
        if (h > ch) {
          h = ch;
          w = Integer(std::lround(ch * aspect));
        }
      } else {
        h = ch;
        w = Integer(std::lround(ch * aspect));
        if (w > cw) {
          w = cw;
          h = Integer(std::lround(cw / aspect));
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  Integer x = 0, y = 0;
  if (FCenter) {
    // The offset turns negative when the picture is larger than the control: 200 pixels in 100
    // give -50, and the middle of the picture is shown.
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return TRect(x, y, x + w, y + h);
}

void TImage::Paint() {
  // The inherited canvas is named explicitly, because TImage::Canvas would return the bitmap's
  // canvas, and create a bitmap for an empty picture.
  TCanvas* c = TGraphicControl::Canvas();
  if (ComponentState().Contains(csDesigning)) {
    c->Pen()->SetStyle(psDash);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(0, 0, Width(), Height());
  }
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  c->StretchDraw(DestRect(), g);
}

// ---- TShape -------------------------------------------------------------------------------------------------
TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle << csReplicatable;
  SetBounds(0, 0, 65, 65);
  FPen = std::make_unique<TPen>();
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  FBrush = std::make_unique<TBrush>();
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
  Destroying();
  // The pen and brush are freed after this body has run, so their handlers must not reach
  // Invalidate any more.
  FPen->OnChange = nullptr;
  FBrush->OnChange = nullptr;
}

void TShape::SetShape(TShapeType Value) {
  FShape = Value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = TGraphicControl::Canvas();
  c->Pen()->Assign(FPen.get());
  c->Brush()->Assign(FBrush.get());
  // The outline is centred on its path, so the shape is inset by half the pen to keep thick lines
  // inside the control. At a width of 65, a pen of 1 gives 0 to 65 and a pen of 3 gives 1 to 64. A
  // pen of 0 is corrected below to the same extent as a pen of 1.
  const Integer pw = FPen->Width();
  Integer x = pw / 2, y = x;
  Integer w = Width() - pw + 1, h = Height() - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  const Integer s = std::min(w, h);
  // The square kinds use the shorter side and are centred along the longer one. In a 65 by 41
  // control with a pen of 1, s is 41 and x moves to 12.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare:
      c->Rectangle(x, y, x + w, y + h);
      break;
    case stRoundRect:
    case stRoundSquare:
      c->RoundRect(x, y, x + w, y + h, s / 4, s / 4);
      break;
    case stEllipse:
    case stCircle:
      c->Ellipse(x, y, x + w, y + h);
      break;
  }
}

// ---- TPaintBox ----------------------------------------------------------------------------------------------
TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle << csReplicatable;
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  TCanvas* c = Canvas();
  // The canvas gets the control's font and colour before OnPaint, so the handler starts from them
  // on each repaint. In the designer the brush is left clear by the dashed outline.
  c->Font()->Assign(Font());
  c->Brush()->SetColor(Color());
  if (ComponentState().Contains(csDesigning)) {
    c->Pen()->SetStyle(psDash);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(0, 0, Width(), Height());
  }
  if (OnPaint) OnPaint(this);
}

// ---- TSplitter ----------------------------------------------------------------------------------------------
TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  FAlign = alLeft;
  SetBounds(0, 0, 3, 100);
  FCursor = crHSplit;
}

void TSplitter::SetAlign(TAlign Value) {
  TGraphicControl::SetAlign(Value);
  // Horizontal() refers to the bar itself: a horizontal bar is dragged up and down and so gets the
  // vertical cursor. It is asked after the inherited setter, when the new alignment is in place.
  SetCursor(Horizontal() ? crVSplit : crHSplit);
}

void TSplitter::SetBeveled(bool Value) {
  FBeveled = Value;
  Invalidate();
}

// Finds the control to resize by probing one pixel past the splitter's edge, at the middle of its
// length. An alLeft splitter at Left 100, Top 0, with Height 200 probes (99, 100). The neighbour
// must be visible and have the same alignment; otherwise the result is null and no drag starts.
TControl* TSplitter::FindControl() const {
  if (!FParent) return nullptr;
  TPoint p;
  switch (Align()) {
    case alLeft:
      p = TPoint(Left() - 1, Top() + Height() / 2);
      break;
    case alRight:
      p = TPoint(Left() + Width(), Top() + Height() / 2);
      break;
    case alTop:
      p = TPoint(Left() + Width() / 2, Top() - 1);
      break;
    case alBottom:
      p = TPoint(Left() + Width() / 2, Top() + Height());
      break;
    default:
      return nullptr;
  }
  for (Integer i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    const TRect r = c->BoundsRect();
    // A control of no width still counts when it touches the splitter.
    TRect hit = r;
    if (hit.Width() == 0) hit.Right = hit.Left + 1;
    if (hit.Height() == 0) hit.Bottom = hit.Top + 1;
    // The edge comparisons find a neighbour collapsed to nothing before the splitter. With both at
    // Left 100, its widened rectangle covers pixel 100 while the probe is at 99. For alRight and
    // alBottom the probe itself hits the widened rectangle.
    if (hit.Contains(p) || (Align() == alLeft && r.Right == Left() && p.Y >= r.Top && p.Y < r.Bottom) ||
        (Align() == alTop && r.Bottom == Top() && p.X >= r.Left && p.X < r.Right))
      return c;
  }
  return nullptr;
}

void TSplitter::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (FBeveled) {
    if (Horizontal()) r.Inflate(0, -1);
    else r.Inflate(-1, 0);
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  }
  if (OnPaint) OnPaint(this);
}

// Without a handler any size is accepted.
bool TSplitter::CanResize(Integer& NewSize) {
  bool accept = true;
  if (OnCanResize) OnCanResize(this, NewSize, accept);
  return accept;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FControl = FindControl();
  if (!FControl) return;
  FDownPos = TPoint(X, Y);
  // The most the neighbour can take: the parent's client extent less the other aligned controls' share.
  const TRect pc = FParent->ClientRect();
  // The splitter itself is counted here, as it is aligned too; hidden controls and the one being
  // resized are not.
  Integer used = 0;
  for (Integer i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    if (!c->Visible() || c == FControl) continue;
    if (Horizontal() && (c->Align() == alTop || c->Align() == alBottom)) used += c->Height();
    if (!Horizontal() && (c->Align() == alLeft || c->Align() == alRight)) used += c->Width();
  }
  // FMinSize is also held back for the area left over. With a parent 400 wide, a splitter of 3,
  // another aligned control of 50 and a minimum of 30, the neighbour may grow to 317.
  FMaxSize = (Horizontal() ? pc.Height() : pc.Width()) - used - FMinSize;
  FOldSize = Horizontal() ? FControl->Height() : FControl->Width();
  FNewSize = FOldSize;
  FSizing = true;
}

void TSplitter::UpdateSize(Integer X, Integer Y) {
  Integer delta = Horizontal() ? Y - FDownPos.Y : X - FDownPos.X;
  // On these sides the neighbour lies beyond the splitter, so dragging towards larger coordinates
  // makes it smaller.
  if (Align() == alRight || Align() == alBottom) delta = -delta;
  Integer s = FOldSize + delta;
  // Below the minimum the size either snaps shut or stays at the minimum. With FMinSize 30 and
  // AutoSnap on, 14 becomes 0 while 15 to 29 become 30.
  if (s < FMinSize) s = FAutoSnap && s < FMinSize / 2 ? 0 : FMinSize;
  // A limit of zero or less, as in a crowded parent, is not applied.
  if (FMaxSize > 0 && s > FMaxSize) s = FMaxSize;
  // CanResize takes s by reference, so a size altered there is the one stored, and it is not
  // checked against the limits again. A refused size leaves the last accepted one in force.
  if (s != FNewSize && CanResize(s)) FNewSize = s;
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FSizing || !FControl) return;
  UpdateSize(X, Y);
  if (FResizeStyle == rsUpdate) {
    // The live resize moves the splitter with the neighbour's edge: the point pressed keeps its place on the
    // parent, so in the splitter's own coordinates it moves back by as much, and the size is still measured
    // from the one the neighbour had when the mouse went down.
    const TPoint was(Left(), Top());
    if (Horizontal()) FControl->SetHeight(FNewSize);
    else FControl->SetWidth(FNewSize);
    // For example, pressed at X 1 with the splitter at 100, a move to X 11 puts the splitter at
    // 110 and FDownPos.X at -9. The same mouse position now reads as X 1, and the difference is
    // still 10.
    FDownPos.X -= Left() - was.X;
    FDownPos.Y -= Top() - was.Y;
  }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FSizing && Button == mbLeft) {
    // The other styles have not resized the neighbour during the drag, so the release position
    // gives the final size; with rsUpdate the last move has already set it.
    if (FResizeStyle != rsUpdate) UpdateSize(X, Y);
    StopSizing();
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSplitter::StopSizing() {
  FSizing = false;
  if (!FControl) return;
  if (Horizontal()) FControl->SetHeight(FNewSize);
  else FControl->SetWidth(FNewSize);
  // The splitter stays next to the control it resized.
  if (Align() == alLeft) SetLeft(FControl->Left() + FControl->Width());
  else if (Align() == alTop) SetTop(FControl->Top() + FControl->Height());
  if (FParent) FParent->Realign();
  // Cleared before OnMoved, so the handler runs with the drag fully ended.
  FControl = nullptr;
  if (OnMoved) OnMoved(this);
}

// ---- TCustomRadioGroup --------------------------------------------------------------------------------------
TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csParentBackground};
  FItems = std::make_unique<TStringList>();
  FItems->OnChange = [this](TObject* S) { ItemsChanged(S); };
}

TCustomRadioGroup::~TCustomRadioGroup() {
  Destroying();
  // Cut off first, so that no change to the list can rebuild buttons during destruction.
  FItems->OnChange = nullptr;
  // The buttons are children and components of this group: they go with it.
  FButtons.clear();
}

TRadioButton* TCustomRadioGroup::Buttons(Integer Index) const {
  if (Index < 0 || Index >= ButtonCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FButtons[size_t(Index)];
}

void TCustomRadioGroup::ItemsChanged(TObject*) {
  // While loading, no buttons are built; Loaded builds them once, when both the items and the
  // index have been read.
  if (ComponentState().Contains(csLoading)) return;
  // Shortening the list moves the selection to the new last item, and emptying it gives -1,
  // meaning none.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  UpdateButtons();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  UpdateButtons();
}

// Brings the buttons into line with the items: existing ones are reused, missing ones are added
// and surplus ones are deleted from the end. Then the caption, state and tab stop of each are set
// anew.
void TCustomRadioGroup::UpdateButtons() {
  FUpdating = true;
  {
    // SetChecked below can fire a button's OnClick, which ButtonClicked ignores while FUpdating is
    // set. The guard resets the flag even if an exception leaves the block.
    auto Cleanup = ScopeGuard([&] { FUpdating = false; });
    while (Integer(FButtons.size()) < FItems->Count()) {
      auto* b = new TRadioButton(this);
      b->SetParent(this);
      b->OnClick = [this, b](TObject*) { ButtonClicked(b); };
      FButtons.push_back(b);
    }
    while (Integer(FButtons.size()) > FItems->Count()) {
      TRadioButton* b = FButtons.back();
      // Taken off the list before it is deleted, so FButtons does not hold a dangling pointer
      // while the destructor runs.
      FButtons.pop_back();
      delete b;
    }
    for (Integer i = 0; i < ButtonCount(); ++i) {
      TRadioButton* b = FButtons[size_t(i)];
      b->SetCaption(FItems->Strings(i));
      b->SetEnabled(Enabled());
      b->SetWordWrap(FWordWrap);
      b->SetChecked(i == FItemIndex);
      // Tab enters the group at the checked button, or at the first one when none is checked.
      b->SetTabStop(i == FItemIndex || (FItemIndex < 0 && i == 0));
    }
  }
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  const Integer th = stdctrls_detail::FontTextHeight(Font());
  const Integer cols = std::max(1, FColumns);
  // Rounded up, and the buttons run down each column first: 5 buttons in 2 columns stand as 3 and
  // 2. There is at least one button here, so perCol cannot be zero in the divisions below.
  const Integer perCol = (ButtonCount() + cols - 1) / cols;
  const Integer bw = std::max(1, (Width() - 10) / cols);
  const Integer space = std::max(0, Height() - th - 5);
  const Integer bh = std::max(1, space / perCol);
  // Half of the pixels left over by the division go above the first row. With Height 107, a text
  // height of 13 and 3 rows, space is 89, each row gets 29, and the margin is 14 + 1 = 15.
  const Integer topMargin = th + 1 + (space % perCol) / 2;
  for (Integer i = 0; i < ButtonCount(); ++i) {
    Integer x = (i / perCol) * bw + 8;
    // Mirrors the position, so the first column stands at the right.
    if (UseRightToLeftAlignment()) x = Width() - x - bw;
    FButtons[size_t(i)]->SetBounds(x, (i % perCol) * bh + topMargin, bw, bh);
  }
}

void TCustomRadioGroup::Resize() {
  TCustomGroupBox::Resize();
  ArrangeButtons();
}

void TCustomRadioGroup::ButtonClicked(TRadioButton* Button) {
  if (FUpdating) return;
  const auto it = std::find(FButtons.begin(), FButtons.end(), Button);
  // A click that leaves the button unchecked does not change the selection.
  if (it == FButtons.end() || !Button->Checked()) return;
  // Stored before Click, so that an OnClick handler reads the new index.
  FItemIndex = Integer(it - FButtons.begin());
  Click();
}

void TCustomRadioGroup::SetItemIndex(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    // The items may not be there yet, so the value is kept unchecked until Loaded.
    FItemIndex = Value;
    return;
  }
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  // The same index counts as done just when its button is really checked; otherwise the code goes
  // on and checks it.
  if (Value == FItemIndex && (Value < 0 || FButtons[size_t(Value)]->Checked())) return;
  if (Value >= 0 && !CanModify()) return;
  FItemIndex = Value;
  if (Value < 0) {
    // Clearing the selection is silent: the flag holds back ButtonClicked, and the group's OnClick
    // does not fire.
    FUpdating = true;
    for (TRadioButton* b : FButtons) b->SetChecked(false);
    FUpdating = false;
    return;
  }
  // Checking the button clicks it, and the group's OnClick follows.
  FButtons[size_t(Value)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(Integer Value) {
  FColumns = std::clamp(Value, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::SetWordWrap(bool Value) {
  FWordWrap = Value;
  for (TRadioButton* b : FButtons) b->SetWordWrap(Value);
}

void TCustomRadioGroup::CMFontChangedRG(TMessage& Message) {
  // The inherited handling goes first; the rows are then laid out again, since their position
  // depends on the height of the font.
  TCustomGroupBox::Dispatch(&Message);
  ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChangedRG(TMessage& Message) {
  TCustomGroupBox::Dispatch(&Message);
  // The buttons are controls of their own, so the group's enabled state has to be passed on to
  // them.
  for (TRadioButton* b : FButtons) b->SetEnabled(Enabled());
}

// ---- TScrollBox ---------------------------------------------------------------------------------------------
TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // Adds to the inherited styles, where the panel replaces them.
  FControlStyle << csAcceptsControls << csCaptureMouse << csClickEvents << csSetCaption << csDoubleClicks;
  SetBounds(0, 0, 185, 41);
  FColor = clBtnFace;
  FParentColor = false;
  // As in the panel, FColor is written without its setter, so the brush is matched by hand.
  FBrush->SetColor(FColor);
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}

void TScrollBox::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}
