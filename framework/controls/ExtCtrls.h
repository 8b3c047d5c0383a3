// Extra controls: panels, bevels, images, shapes, paint boxes, splitters, radio groups and scroll boxes,
// all drawn by the framework on the control's canvas.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/StdCtrls.h"

// ---- types ---------------------------------------------------------------------------------------------
using TPanelBevel = TBevelCut;
// Direction of the 3-D edge; TBevel starts out with bsLowered.
enum TBevelStyle { bsLowered, bsRaised };
// The macro is given its own copy of the enumerators, so a value added to the enum above has to be
// added here too.
ENUM_TYPEINFO(TBevelStyle, bsLowered, bsRaised)
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
// Same rule as for TBevelStyle: the list repeats the enum in its declared order and has to change
// with it.
ENUM_TYPEINFO(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
// Keep in step with TShapeType.
ENUM_TYPEINFO(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
// Keep in step with TResizeStyle. rsPattern is what a new TSplitter uses.
ENUM_TYPEINFO(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)

using TCanResizeEventSplitter = std::function<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

// Draws a 3-D frame Width pixels wide inside Rect (top/left in TopColor) and shrinks Rect by it.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);

// ---- TPanel ---------------------------------------------------------------------------------------------
class TCustomPanel : public TCustomControl {
  // The second name has to be the direct base from the class line, since the class information is
  // built on this pair.
  DECLARE_CLASS(TCustomPanel, TCustomControl)
  PUBLISHED_ACCESS(TCustomPanel);

 public:
  explicit TCustomPanel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment Value);
  // The panel's own bevels, drawn inside its client area (not the window's BevelKind edges).
  TPanelBevel BevelInner() const { return FPanelBevelInner; }
  // Stored in FPanelBevelInner, apart from the outer bevel, so that either one can be bvNone while
  // the other is drawn.
  void SetBevelInner(TPanelBevel Value);
  TPanelBevel BevelOuter() const { return FPanelBevelOuter; }
  void SetBevelOuter(TPanelBevel Value);
  TBevelWidth BevelWidth() const { return FPanelBevelWidth; }
  void SetBevelWidth(TBevelWidth Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool FullRepaint() const { return FFullRepaint; }
  // Just stores the flag: changing it neither repaints nor realigns the panel, unlike a setter
  // that has to show its effect at once.
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  bool Locked() const { return FLocked; }
  // Stores the flag and nothing more; code that cares about a locked panel has to ask Locked().
  void SetLocked(bool Value) { FLocked = Value; }
  void Paint() override;
  // Rect comes in by reference and is narrowed in place, so an override has to work on what the
  // base class left in it and not start afresh.
  void AdjustClientRect(TRect& Rect) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // The caption's rectangle and flags (descendants draw other texts).
  virtual void PaintCaption(TCanvas* ACanvas, const TRect& Rect);

  // Messages without an entry in the map go on to the class named in END_MESSAGE_MAP, which
  // therefore has to be the direct base.
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TCustomControl)
  void CMTextChanged(TMessage& Message);

 private:
  TAlignment FAlignment = taCenter;
  TVerticalAlignment FVerticalAlignment = taVerticalCenter;
  // The FPanelBevel names keep these fields apart from the window's own bevel edges. By default
  // there is one raised outer bevel, one pixel wide, and no inner one.
  TPanelBevel FPanelBevelInner = bvNone;
  TPanelBevel FPanelBevelOuter = bvRaised;
  TBevelWidth FPanelBevelWidth = 1;
  TBorderStyle FBorderStyle = bsNone;
  bool FFullRepaint = true;
  bool FShowCaption = true;
  bool FLocked = false;
};

// Adds no behaviour to TCustomPanel, just a constructor and a class identity of its own. Changes
// meant for all panels belong in the base class.
class TPanel : public TCustomPanel {
  DECLARE_CLASS(TPanel, TCustomPanel)
 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// ---- TBevel ---------------------------------------------------------------------------------------------
class TBevel : public TGraphicControl {
  DECLARE_CLASS(TBevel, TGraphicControl)
  PUBLISHED_ACCESS(TBevel);

 public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle Value);
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

// ---- TImage ---------------------------------------------------------------------------------------------
class TImage : public TGraphicControl {
  DECLARE_CLASS(TImage, TGraphicControl)
  PUBLISHED_ACCESS(TImage);

 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  // The image keeps ownership: callers may change the returned picture but must not free it, and
  // the pointer dies with the image.
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value);
  // The picture's bitmap canvas (an empty picture becomes a bitmap of the control's size).
  TCanvas* Canvas();
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool IncrementalDisplay() const { return FIncrementalDisplay; }
  // Stores the flag without a repaint.
  void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }
  void SetAutoSize(bool Value) override;
  // Where the picture is drawn in the client area.
  TRect DestRect() const;
  void Paint() override;

 protected:
  // Both sizes are passed by reference: the override replaces the proposed width and height with
  // the ones it wants, and its result tells whether they may be used.
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;

 private:
  // Has the signature of a TNotifyEvent, so that it can be called whenever the owned picture
  // changes, even when a caller changes it through Picture().
  void PictureChanged(TObject* Sender);
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
  bool FCenter = false;
  bool FProportional = false;
  bool FTransparent = false;
  bool FIncrementalDisplay = false;
};

// ---- TShape ---------------------------------------------------------------------------------------------
class TShape : public TGraphicControl {
  DECLARE_CLASS(TShape, TGraphicControl)
  PUBLISHED_ACCESS(TShape);

 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TBrush* Brush() const { return FBrush.get(); }
  // Value is handed to Assign on the shape's own brush and is not kept. The caller still owns
  // Value, and a pointer obtained earlier from Brush() stays valid.
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  // Works like SetBrush: the pen object stays the same and Value remains the caller's.
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  void Paint() override;

 private:
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  TShapeType FShape = stRectangle;
};

// ---- TPaintBox ------------------------------------------------------------------------------------------
class TPaintBox : public TGraphicControl {
  DECLARE_CLASS(TPaintBox, TGraphicControl)
 public:
  explicit TPaintBox(TComponent* AOwner);
  void Paint() override;
  // A public field and not a property: assigning a handler does not repaint the box by itself.
  TNotifyEvent OnPaint;
};

// ---- TSplitter ------------------------------------------------------------------------------------------
// A bar between an aligned control and the rest: dragging it resizes that control (its neighbour on the
// side the splitter is aligned to).
class TSplitter : public TGraphicControl {
  DECLARE_CLASS(TSplitter, TGraphicControl)
  PUBLISHED_ACCESS(TSplitter);

 public:
  explicit TSplitter(TComponent* AOwner);
  void SetAlign(TAlign Value) override;
  bool AutoSnap() const { return FAutoSnap; }
  void SetAutoSnap(bool Value) { FAutoSnap = Value; }
  bool Beveled() const { return FBeveled; }
  void SetBeveled(bool Value);
  Integer MinSize() const { return FMinSize; }
  // Values below 1 are raised to 1, so 0 or -5 both give 1 and the neighbour can't be dragged down
  // to nothing by this limit. The neighbour's present size is left alone, even if it is below the
  // new minimum.
  void SetMinSize(Integer Value) { FMinSize = std::max(1, Value); }
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
  // The control this splitter resizes (nullptr when there is none next to it).
  TControl* FindControl() const;
  void Paint() override;

  // NewSize and Accept are references: a handler can correct the proposed size, for instance round
  // 137 to 140, or refuse it by clearing Accept.
  TCanResizeEventSplitter OnCanResize;
  TNotifyEvent OnMoved;
  TNotifyEvent OnPaint;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // May change NewSize as well as refuse it, so a caller has to go on with the value it finds
  // there afterwards.
  virtual bool CanResize(Integer& NewSize);
  virtual void StopSizing();

 private:
  // True when the bar itself lies horizontally. The dragged size is then the neighbour's height
  // and the Y coordinate counts; otherwise it is the width and X.
  bool Horizontal() const { return Align() == alTop || Align() == alBottom; }
  void UpdateSize(Integer X, Integer Y);
  // The neighbour being resized, not owned by the splitter; nullptr until one has been found.
  TControl* FControl = nullptr;
  TPoint FDownPos;
  Integer FNewSize = 0;
  // Starts at -1, which no real control size equals, so the first size of a drag can't be mistaken
  // for one already handled.
  Integer FOldSize = -1;
  Integer FMinSize = 30;
  Integer FMaxSize = 0;
  TResizeStyle FResizeStyle = rsPattern;
  bool FAutoSnap = true;
  bool FBeveled = false;
  bool FSizing = false;
};

// ---- TRadioGroup ----------------------------------------------------------------------------------------
class TCustomRadioGroup : public TCustomGroupBox {
  DECLARE_CLASS(TCustomRadioGroup, TCustomGroupBox)
  PUBLISHED_ACCESS(TCustomRadioGroup);

 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  TStrings* Items() const { return FItems.get(); }
  // Copies the strings into the group's own list; Value stays with the caller and Items() keeps
  // returning the same object.
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  // -1: none. Setting it checks the button and fires OnClick, as a click does.
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Counts the buttons that exist, not the strings in FItems. The two are separate lists and can
  // differ while the buttons are being rebuilt.
  Integer ButtonCount() const { return Integer(FButtons.size()); }
  TRadioButton* Buttons(Integer Index) const;
  void Loaded() override;
  // Does nothing: the buttons keep their order, whatever AllLevels says.
  void FlipChildren(bool AllLevels) { (void)AllLevels; }

 protected:
  // Allows every change here; a descendant overrides it to refuse one, for example when its data
  // is read-only.
  virtual bool CanModify() { return true; }
  void Resize() override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChangedRG)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChangedRG)
  END_MESSAGE_MAP(TCustomGroupBox)
  void CMFontChangedRG(TMessage& Message);
  void CMEnabledChangedRG(TMessage& Message);

 private:
  void ItemsChanged(TObject* Sender);
  void ButtonClicked(TRadioButton* Button);
  void UpdateButtons();
  void ArrangeButtons();
  std::unique_ptr<TStringList> FItems;
  // Plain pointers: removing an entry from this vector does not free the button.
  std::vector<TRadioButton*> FButtons;
  // -1 means that no button is checked; other values are zero-based positions.
  Integer FItemIndex = -1;
  Integer FColumns = 1;
  // Marks changes the group makes to its own buttons, so that they can be told apart from a user's
  // click.
  bool FUpdating = false;
  bool FWordWrap = false;
};

// The concrete group; its behaviour comes entirely from TCustomRadioGroup.
class TRadioGroup : public TCustomRadioGroup {
  DECLARE_CLASS(TRadioGroup, TCustomRadioGroup)
 public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

// ---- TScrollBox -----------------------------------------------------------------------------------------
class TScrollBox : public TScrollingWinControl {
  DECLARE_CLASS(TScrollBox, TScrollingWinControl)
  PUBLISHED_ACCESS(TScrollBox);

 public:
  explicit TScrollBox(TComponent* AOwner);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

 protected:
  // Params is filled by the base class and then adjusted, as the forms do, so the base has to run
  // first.
  void CreateParams(TCreateParams& Params) override;

 private:
  TBorderStyle FBorderStyle = bsSingle;
};
