// The pivot grid's companions: the summary of the selected cells at the left of the horizontal scroll bar,
// the progress panel with its Esc hint during long builds, and the loading state that fades the grid to grey
// while a build runs.
#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/pivot/PivotGridsEh.h"

// A change of selection runs through SelectionChanged to UpdateSummary, whose text LayoutPanels
// measures to split the strip between summary and scroll bar. During a build the data source calls
// BuildDataProgress, which brings up the progress panel once the delay has passed and reports a
// waiting Esc as a cancel. The first showing also starts the loading state; its calls are counted,
// so each StartLoadingStatus needs a matching FinishLoadingStatus. Both fade through
// FLoadingModeBitmap while FShowingLoadingMode is set.
IMPLEMENT_CLASS(TPivotGridScrollBarEh, TGridScrollBarEh)
IMPLEMENT_CLASS(TPivotGridSelectionInfoPanel, TCustomControl)
IMPLEMENT_CLASS(TPivotGridScrollBarPanelControl, TGridScrollBarPanelControlEh)
IMPLEMENT_CLASS(TPivotProgressBarEh, TProgressBar)
IMPLEMENT_CLASS(TPivotProgressIndicatorPanelEh, TCustomPanel)

// ---- the selection summary ----------------------------------------------------------------------------------------

bool TPivotGridScrollBarEh::CheckScrollBarShowing() {
  if (auto* G = dynamic_cast<TCustomPivotGridEh*>(Grid()))
    if (TPivotGridSelectionInfoPanel* P = G->SelectionInfoPanel())
      if (P->HaveData()) return true;
  return TGridScrollBarEh::CheckScrollBarShowing();
}

TPivotGridSelectionInfoPanel::TPivotGridSelectionInfoPanel(TComponent* AOwner, TCustomPivotGridEh* AGrid)
    : TCustomControl(AOwner), FGrid(AGrid) {
  SetVisible(false);
}

void TPivotGridSelectionInfoPanel::UpdateSummary() {
  if (!FGrid) return;
  const bool Range = FGrid->SelectionIsRange();
  // When a range has just collapsed the old text is still there, so the code goes on with an empty
  // Text and clears it.
  if (!Range && FAggrText.isEmpty()) return;
  String Text;
  if (Range) {
    const TGridRect S = FGrid->Selection();
    Integer Cells = 0, Numbers = 0;
    double Sum = 0;
    std::optional<double> Min, Max;
    for (Integer R = S.Top; R <= S.Bottom; ++R)
      for (Integer C = S.Left; C <= S.Right; ++C) {
        // Counted before the tests below, so empty and non-numeric cells count too: columns 2 to 4
        // by rows 1 to 2 give 6 cells, both ends being included.
        ++Cells;
        TPivotCellEh* P = FGrid->GetVisPivotGridArray(C, R);
        if (!P || !P->ShowValue) continue;
        const TVarType T = P->Value.VarType();
        if (T != varSmallint && T != varInteger && T != varSingle && T != varDouble && T != varCurrency &&
            T != varShortInt && T != varByte && T != varWord && T != varLongWord && T != varInt64)
          continue;
        const double D = P->Value.AsDouble();
        Sum += D;
        ++Numbers;
        // An unset optional takes the first number whatever its sign: -5 and -2 give a maximum of
        // -2, where a start from 0 would give 0.
        if (!Min || D < *Min) Min = D;
        if (!Max || D > *Max) Max = D;
      }
    TGridLibLanguageConsts* L = GridLibLanguageConsts();
    QStringList Parts;
    // Guards the division by Numbers and the reading of Min and Max, which stay unset without a
    // number. Values 10 and 20 among six cells give sum 30, count 2, minimum 10, maximum 20,
    // average 15 and cell count 6.
    if (Numbers > 0) {
      Parts << L->GridSelectionInfo_Sum() + ": " + FormatFloat(",#.####", Sum);
      Parts << L->GridSelectionInfo_Cnt() + ": " + FormatFloat(",#", Numbers);
      Parts << L->GridSelectionInfo_Min() + ": " + FormatFloat(",#", *Min);
      Parts << L->GridSelectionInfo_Max() + ": " + FormatFloat(",#", *Max);
      if (Sum != 0) Parts << L->GridSelectionInfo_Evg() + ": " + FormatFloat(",#", Sum / Numbers);
    }
    Parts << L->CellCountEh() + ": " + IntToStr(Cells);
    Text = Parts.join(QStringLiteral("    "));
  }
  if (Text != FAggrText) {
    // Stored before UpdateScrollBars, since CheckScrollBarShowing asks this panel whether it has
    // data.
    FAggrText = Text;
    FGrid->UpdateScrollBars();
  }
  if (auto* Panel = dynamic_cast<TPivotGridScrollBarPanelControl*>(FGrid->HorzScrollBarPanelControl()))
    Panel->LayoutPanels();
  Invalidate();
}

void TPivotGridSelectionInfoPanel::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FGrid ? FGrid->FixedColor() : clBtnFace);
  const TRect R(0, 0, Width(), Height());
  C->FillRect(R);
  if (!FGrid) return;
  C->Font()->Assign(FGrid->Font());
  C->Brush()->SetStyle(bsClear);
  const Integer Y = (Height() - C->TextHeight(FAggrText)) / 2;
  C->TextOut(3, std::max(0, Y), FAggrText);
  C->Brush()->SetStyle(bsSolid);
}

TPivotGridScrollBarPanelControl::TPivotGridScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind,
                                                                 TCustomPivotGridEh* AGrid)
    : TGridScrollBarPanelControlEh(AOwner, AKind) {
  FSelInfoPanel = new TPivotGridSelectionInfoPanel(this, AGrid);
  FSelInfoPanel->SetParent(this);
}

void TPivotGridScrollBarPanelControl::Resize() {
  TGridScrollBarPanelControlEh::Resize();
  LayoutPanels();
}

void TPivotGridScrollBarPanelControl::LayoutPanels() {
  if (!FSelInfoPanel) return;
  TScrollBar* Bar = ScrollBar();
  if (!FSelInfoPanel->HaveData()) {
    FSelInfoPanel->SetVisible(false);
    if (Bar) Bar->SetBounds(0, 0, Width(), Height());
    return;
  }
  // Measured in the font Paint draws with, or the width would not fit the text. The extra 6 covers
  // Paint's left margin of 3 and as much on the right. In a strip 400 wide a text of 194 takes 200
  // and leaves the bar the other 200; right to left they change sides.
  Canvas()->Font()->Assign(FSelInfoPanel->Grid()->Font());
  const Integer W = std::min(Width(), Canvas()->TextWidth(FSelInfoPanel->AggrText()) + 6);
  const bool Rtl = UseRightToLeftAlignment();
  FSelInfoPanel->SetBounds(Rtl ? Width() - W : 0, 0, W, Height());
  FSelInfoPanel->SetVisible(true);
  if (Bar) Bar->SetBounds(Rtl ? 0 : W, 0, std::max(0, Width() - W), Height());
}

TPivotGridSelectionInfoPanel* TCustomPivotGridEh::SelectionInfoPanel() const {
  auto* Panel = dynamic_cast<TPivotGridScrollBarPanelControl*>(HorzScrollBarPanelControl());
  return Panel ? Panel->SelInfoPanel() : nullptr;
}

TGridScrollBarPanelControlEh* TCustomPivotGridEh::CreateHorzScrollBarPanel() {
  auto* Panel = new TPivotGridScrollBarPanelControl(this, sbHorizontal, this);
  Panel->SetParent(this);
  return Panel;
}

TGridScrollBarEh* TCustomPivotGridEh::CreateScrollBar(Integer Kind) {
  if (Kind == Integer(sbHorizontal)) return new TPivotGridScrollBarEh(this, sbHorizontal);
  return TCustomGridEh::CreateScrollBar(Kind);
}

void TCustomPivotGridEh::SelectionChanged(const TGridRect& OldSelection) {
  TCustomGridEh::SelectionChanged(OldSelection);
  if (TPivotGridSelectionInfoPanel* P = SelectionInfoPanel()) P->UpdateSummary();
}

// ---- the progress bar -------------------------------------------------------------------------------------------------

TPivotProgressBarEh::TPivotProgressBarEh(TComponent* AOwner) : TProgressBar(AOwner) {}
TPivotProgressBarEh::~TPivotProgressBarEh() = default;

bool TPivotProgressBarEh::StyledPaint() const {
  return CustomStyleActiveEh() && !ComponentState().Contains(csDesigning);
}

void TPivotProgressBarEh::WMPaint(TWMPaint& Message) {
  if (!StyledPaint()) {
    inherited::Dispatch(&Message);
    return;
  }
  // A DC that comes with the message belongs to the sender, so it is painted on without BeginPaint
  // and EndPaint.
  if (Message.DC()) {
    PaintStyled(Message.DC());
    return;
  }
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(Handle(), &PS);
  if (!DC) return;
  auto End = ScopeGuard([&] { EndPaint(Handle(), &PS); });
  PaintStyled(DC);
}

void TPivotProgressBarEh::PaintStyled(HDC DC) {
  if (!FBuffer) {
    FCanvas = std::make_unique<TCanvas>();
    FBuffer = std::make_unique<TBitmap>();
  }
  const Integer W = ClientWidth(), H = ClientHeight();
  if (W <= 0 || H <= 0) return;
  FBuffer->SetSize(W, H);
  TCanvas* C = FBuffer->Canvas();
  C->Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
  C->FillRect(TRect(0, 0, W, H));
  const Integer Range = Max() - Min();
  // The 64-bit product cannot overflow before the division, and an empty range gives 0 instead of
  // dividing by zero. Position 40 of 0 to 100 in a width of 249 gives 9960 / 100 = 99 pixels.
  const Integer BarW = Range > 0 ? Integer(int64_t(std::clamp(Position(), Min(), Max()) - Min()) * W / Range) : 0;
  if (BarW > 0) {
    C->Brush()->SetColor(StyleServices()->GetSystemColor(TColor(0xF0CAA6)));
    C->FillRect(TRect(0, 0, BarW, H));
  }
  FCanvas->SetHandle(DC);
  // FCanvas lives on between paints but the DC does not, so it is let go before WMPaint ends its
  // paint.
  auto Release = ScopeGuard([&] { FCanvas->SetHandle(nullptr); });
  FCanvas->Draw(0, 0, FBuffer.get());
}

// ---- the progress panel -----------------------------------------------------------------------------------------------

TPivotProgressIndicatorPanelEh::TPivotProgressIndicatorPanelEh(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetVisible(false);
  SetBevelOuter(bvNone);
  SetBevelKind(bkTile);
  SetBounds(9, 10, 265, 81);
  SetParentBackground(false);
  FProgressBar = new TPivotProgressBarEh(this);
  FProgressBar->SetParent(this);
  FProgressBar->SetBounds(8, 16, Width() - 16, 17);
  FProgressBar->SetAnchors(TAnchors{akLeft, akTop, akRight});
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  FLabelNote = new TLabel(this);
  FLabelNote->SetParent(this);
  FLabelNote->SetAutoSize(false);
  FLabelNote->SetBounds(8, 40, Width() - 16, 17);
  FLabelNote->SetCaption(L->PivotDataBuildingInProgressEh());
  FLabelEsc = new TLabel(this);
  FLabelEsc->SetParent(this);
  FLabelEsc->SetAutoSize(true);
  FLabelEsc->SetBounds(155, 60, 100, 17);
  FLabelEsc->SetCaption(L->PressESCToCancelEh());
  FLabelTimePassed = new TLabel(this);
  FLabelTimePassed->SetParent(this);
  FLabelTimePassed->SetBounds(8, 60, 140, 17);
  FLabelTimePassed->SetCaption(L->ElapsedTimeEh());
}

void TPivotProgressIndicatorPanelEh::SetProgress(Integer Percent, Integer ElapsedTicks) {
  FProgressBar->SetPosition(std::clamp(Percent, 0, 100));
  // Milliseconds become minutes and seconds: 83500 gives 83 seconds, shown as 01:23. Hours are not
  // split off, so 3725000 reads 62:05.
  const Integer Seconds = ElapsedTicks / 1000;
  FLabelTimePassed->SetCaption(GridLibLanguageConsts()->ElapsedTimeEh() + " - " +
                               Format("%.2d:%.2d", {Seconds / 60, Seconds % 60}));
  // Painted at once, because the build keeps the thread busy and a queued paint would have to
  // wait.
  Repaint();
}

void TPivotProgressIndicatorPanelEh::UpdateReadingDirection(bool RightToLeft, Integer GridWidth) {
  // The Esc hint must be read whole: the panel grows when the hint's font makes it longer than its place.
  SetWidth(std::max(265, 155 + FLabelEsc->Width() + 8));
  if (RightToLeft) {
    SetLeft(std::max(0, GridWidth - Width() - 9));
    FLabelEsc->SetLeft(8);
    FLabelTimePassed->SetLeft(Width() - FLabelTimePassed->Width() - 8);
  } else {
    SetLeft(9);
    FLabelEsc->SetLeft(155);
    FLabelTimePassed->SetLeft(8);
  }
  FMirrored = RightToLeft;
}

void TCustomPivotGridEh::ShowProgressPanel(Integer Percent, Integer ElapsedTicks) {
  if (!FProgressPanel->Visible()) {
    // The loading state starts before the panel is shown, so the panel is not in the picture of
    // the grid taken there. While the flag is set, a later showing does not raise the call count
    // again.
    if (!FBuildLoadingStarted) {
      FBuildLoadingStarted = true;
      StartLoadingStatus();
    }
    FProgressPanel->UpdateReadingDirection(UseRightToLeftReading(), ClientWidth());
    FProgressPanel->SetVisible(true);
    FProgressPanel->BringToFront();
  }
  FProgressPanel->SetProgress(Percent, ElapsedTicks);
}

void TCustomPivotGridEh::HideProgressPanel() { FProgressPanel->SetVisible(false); }

// True asks for a cancel: TPivotDataSourceEh::BuildProgress then calls Abort, which unwinds the
// build. It asks at least 300 ms apart, except at 100 percent.
bool TCustomPivotGridEh::BuildDataProgress(TPivotDataSourceEh* Sender, Cardinal ElapsedTicks, Integer Percent) {
  (void)Sender;
  if (FShowDataBuildingProgress && Integer(ElapsedTicks) >= FDataBuildingProgressDelay && HandleAllocated())
    ShowProgressPanel(Percent, Integer(ElapsedTicks));
  // An Esc the user pressed meanwhile cancels the build; the key is left for the grid.
  TMsg Msg;
  return PeekMessage(&Msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && Msg.wParam == VK_ESCAPE;
}

// ---- the loading state ----------------------------------------------------------------------------------------------

void TCustomPivotGridEh::RunLoadingFade(TBitmap* From, TBitmap* To, Integer Duration) {
  TBitmap Work;
  Work.SetSize(From->Width(), From->Height());
  const Int64 Start = GetTickCountEh();
  Integer Frames = 0;
  // D is the place in the fade, from 1 up to below Duration; at 150 of 300 the opacity C is 128. A
  // Duration of 1 or less draws no frame, so the callers set the final state themselves.
  for (Integer D = 1; D < Duration;) {
    const Integer C = Integer(std::lround(double(D) * 255 / Duration));
    TCanvas* T = Work.Canvas();
    T->Brush()->SetColor(clWindow);
    T->FillRect(TRect(0, 0, Work.Width(), Work.Height()));
    T->Draw(0, 0, From, Byte(255 - C));
    T->Draw(0, 0, To, Byte(C));
    FLoadingModeBitmap->Assign(&Work);
    Repaint();
    ++Frames;
    // Each step is as long as the steps took so far, so a slow machine fades in fewer frames.
    D += std::max<Integer>(1, Integer((GetTickCountEh() - Start) / Frames));
    if (Frames > 10000) break;
  }
}

void TCustomPivotGridEh::StartLoadingStatus(Integer RenderDuration) {
  if (RenderDuration == -1) RenderDuration = 300;
  ++FLoadingModeCallCount;
  // Nested calls just count; the outermost one takes the picture and fades.
  if (FLoadingModeCallCount > 1) return;
  const Integer W = std::max(1, ClientWidth()), H = std::max(1, ClientHeight());
  FLoadingModeBitmap = std::make_unique<TBitmap>();
  TBitmap Current;
  Current.SetSize(W, H);
  // Filling first starts the bitmap's painter, which PaintTo draws through.
  Current.Canvas()->Brush()->SetColor(Color());
  Current.Canvas()->FillRect(TRect(0, 0, W, H));
  PaintTo(Current.Canvas(), 0, 0);
  TBitmap Loading;
  Loading.SetSize(W, H);
  Loading.Canvas()->Brush()->SetColor(TColor(0x808080));
  Loading.Canvas()->FillRect(TRect(0, 0, W, H));
  // 102 of 255 is 40 percent picture over 60 percent grey: white 255 becomes about 179 and black 0
  // about 77.
  Loading.Canvas()->Draw(0, 0, &Current, Byte(102));
  FLoadingModeBitmap->Assign(&Current);
  // Raised after PaintTo, which has to draw the real cells, and after the bitmap has a picture to
  // show.
  FShowingLoadingMode = true;
  RunLoadingFade(&Current, &Loading, RenderDuration);
  // The fade stops short of full opacity, so the final picture is put in here.
  FLoadingModeBitmap->Assign(&Loading);
  Repaint();
}

void TCustomPivotGridEh::FinishLoadingStatus(Integer RenderDuration) {
  // A call without a matching start does nothing, and an inner one just lowers the count.
  if (FLoadingModeCallCount <= 0) return;
  if (--FLoadingModeCallCount > 0) return;
  if (RenderDuration == -1) RenderDuration = 500;
  const Integer W = std::max(1, ClientWidth()), H = std::max(1, ClientHeight());
  // Lowered so that PaintTo draws the real grid with its new sizes, then raised again for the
  // frames of the fade.
  FShowingLoadingMode = false;
  SetRowHeightsColumnWidths();
  TBitmap Real;
  Real.SetSize(W, H);
  Real.Canvas()->Brush()->SetColor(Color());
  Real.Canvas()->FillRect(TRect(0, 0, W, H));
  PaintTo(Real.Canvas(), 0, 0);
  FShowingLoadingMode = true;
  TBitmap Loading;
  // A copy is needed, as RunLoadingFade overwrites FLoadingModeBitmap with each frame.
  Loading.Assign(FLoadingModeBitmap.get());
  RunLoadingFade(&Loading, &Real, RenderDuration);
  FShowingLoadingMode = false;
  FLoadingModeBitmap.reset();
  Repaint();
  UpdateScrollBars();
}
