// Bands, band printing, child bands, and the report's band list and design layout.
#include <algorithm>

#include "framework/rtl/Math.h"
#include "report/core/QRScope.h"
#include "report/core/VadidOro.h"

// Builds, lays out and prints the bands of a report. A band enters the report's band list when the
// report becomes its parent; SortBandList then puts the list in print order and SetBandValues
// stacks the bands in that order on the design surface. In a run, Print makes room through
// MakeSpace, prints the controls through PrintControls and moves the report's current Y on through
// AdvancePosition. Child bands are printed from inside their parent's Print, before it, after it
// or both. FExpanded carries the growth of a band between these steps, and DetailOverflowBreak
// tells bands printed during a break why it happened.
IMPLEMENT_CLASS(TQRCustomBand, TQRBasePanel)
IMPLEMENT_CLASS(TQRBand, TQRCustomBand)
IMPLEMENT_CLASS(TQRChildBand, TQRCustomBand)
IMPLEMENT_CLASS(TVadidOroBands, TPersistent)

PUBLISHED_BEGIN(TQRCustomBand)
  P.Property("AlignToBottom", &TQRCustomBand::AlignToBottom, &TQRCustomBand::SetAlignToBottom).Default(false);
  P.Property("TransparentBand", &TQRCustomBand::TransparentBand, &TQRCustomBand::SetTransparentBand).Default(false);
  P.Property("ForceNewColumn", &TQRCustomBand::ForceNewColumn, &TQRCustomBand::SetForceNewColumn).Default(false);
  P.Property("ForceNewPage", &TQRCustomBand::ForceNewPage, &TQRCustomBand::SetForceNewPage).Default(false);
  // Not stored, since setting it creates or deletes a child band rather than filling a field.
  P.Property("HasChild", &TQRCustomBand::HasChild, &TQRCustomBand::SetHasChild).Stored(false);
  P.Property("LinkBand", &TQRCustomBand::LinkBand, &TQRCustomBand::SetLinkBand);
  P.Property("Size", &TQRCustomBand::Size, &TQRCustomBand::SetSize);
  P.Property("PreCaluculateBandHeight", &TQRCustomBand::PreCaluculateBandHeight,
             &TQRCustomBand::SetPreCaluculateBandHeight)
      .Default(false);
  P.Property("KeepOnOnePage", &TQRCustomBand::KeepOnOnePage, &TQRCustomBand::SetKeepOnOnePage).Default(false);
  P.Property("BandType", &TQRCustomBand::BandType, &TQRCustomBand::SetBandType).NoDefault();
PUBLISHED_END

PUBLISHED_BEGIN(TQRChildBand)
  P.Property("ParentBand", &TQRChildBand::ParentBand, &TQRChildBand::SetParentBand);
  P.Property("PrintOrder", &TQRChildBand::PrintOrder, &TQRChildBand::SetPrintOrder).Default(cboAfterParent);
PUBLISHED_END

PUBLISHED_BEGIN(TVadidOroBands)
  P.Indexed("HasTitle", 1, &TVadidOroBands::HasBand, &TVadidOroBands::SetHasBand).Stored(false);
  P.Indexed("HasPageHeader", 2, &TVadidOroBands::HasBand, &TVadidOroBands::SetHasBand).Stored(false);
  P.Indexed("HasColumnHeader", 3, &TVadidOroBands::HasBand, &TVadidOroBands::SetHasBand).Stored(false);
  P.Indexed("HasDetail", 4, &TVadidOroBands::HasBand, &TVadidOroBands::SetHasBand).Stored(false);
  // The index skips 5: Band returns null for it and SetHasBand ignores it.
  P.Indexed("HasPageFooter", 6, &TVadidOroBands::HasBand, &TVadidOroBands::SetHasBand).Stored(false);
  P.Indexed("HasSummary", 7, &TVadidOroBands::HasBand, &TVadidOroBands::SetHasBand).Stored(false);
PUBLISHED_END

namespace {
// Dividing design pixels by this gives tenths of a millimetre at 96 pixels per inch (96 / 254), so
// 40 pixels are about 105.8 units.
constexpr Extended PixelsPer01mm = 0.37795;

// Indexed directly by the TQRBandType value, as is BandNameStems, so both tables must keep the
// order of the enumeration.
const char* const BandTypeNames[] = {"Title",         "Page Header",  "Detail",       "Page Footer",
                                     "Summary",       "Group Header", "Group Footer", "Sub Detail",
                                     "Column Header", "Overlay",      "Wild",         "Child"};
const char* const BandNameStems[] = {"TitleBand",        "PageHeaderBand",  "DetailBand",      "PageFooterBand",
                                     "SummaryBand",      "GroupHeaderBand", "GroupFooterBand", "SubDetailBand",
                                     "ColumnHeaderBand", "OverlayBand",     "WildBand",        "ChildBand"};

bool IsDesigning(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool IsDestroying(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }
}  // namespace

// ---- band
// ------------------------------------------------------------------------------------------------------------

TQRCustomBand::TQRCustomBand(TComponent* AOwner) : TQRBasePanel(AOwner), FSize(new TQRBandSize(this)) {
  SetColor(clWhite);
  // SetBounds and Loaded compare with the same 40 to tell an untouched height from a loaded one,
  // so the value must change in all three places together.
  TCustomPanel::SetBounds(Left(), Top(), Width(), 40);
  // The stored height follows the 40 pixels a band is created with.
  FSize->SetPixels();
  FSize->SetHeight(40);
  FSize->RestoreUnits();
}

TQRCustomBand::~TQRCustomBand() {
  // The report holds a plain pointer to the band, which must leave the list before the band is
  // gone.
  if (FParentReport) FParentReport->RemoveBand(this);
  FSize.reset();
}

String TQRCustomBand::GetBandTypeName() const { return QString::fromLatin1(BandTypeNames[FQRBandType]); }
String TQRCustomBand::GetBandNameStem() const { return QString::fromLatin1(BandNameStems[FQRBandType]); }

void TQRCustomBand::SetParentReport(TCustomVadidOro* Value) {
  FParentReport = Value;
  FSize->SetParentReport(Value);
}

// Copies the two values and keeps the band's own size object; null changes nothing.
void TQRCustomBand::SetSize(TQRBandSize* Value) {
  if (!Value) return;
  FSize->SetHeight(Value->Height());
  FSize->SetWidth(Value->Width());
}

// The type decides both the place in the print order and the width, so the list is sorted and laid
// out again. A report that is being destroyed is left alone.
void TQRCustomBand::SetBandType(TQRBandType Value) {
  FQRBandType = Value;
  if (FParentReport && !IsDestroying(FParentReport) && FParentReport->BandList()) {
    FParentReport->SortBandList();
    FParentReport->SetBandValues();
  }
}

void TQRCustomBand::SetLinkBand(TQRCustomBand* Value) {
  // With A already linked to B, giving B the link A walks from A to B, meets this band and keeps
  // the old link. Without the check the recursion in LinkedHeight would not end.
  for (TQRCustomBand* B = Value; B; B = B->FLinkBand)
    if (B == this) return;  // circular links are refused
  FLinkBand = Value;
  // Asks to be told when the linked band is freed, so that Notification can clear the pointer.
  if (Value) Value->FreeNotification(this);
}

void TQRCustomBand::Notification(TComponent* AComponent, TOperation Operation) {
  TQRBasePanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FLinkBand) FLinkBand = nullptr;
}

void TQRCustomBand::Loaded() {
  TQRBasePanel::Loaded();
  FSize->Loaded();
  // SetBounds only remembered the height while loading. It is applied here, unless the size object
  // has already given the band a height other than 40.
  if (LoadedHeight != 40 && Height() == 40) SetHeight(LoadedHeight);
}

void TQRCustomBand::SetZoom(Integer Value) {
  TQRBasePanel::SetZoom(Value);
  // The size object gets the new zoom before SetParentSizes passes its sizes on to the control.
  FSize->SetZoom(Value);
  FSize->SetParentSizes();
}

void TQRCustomBand::SetParent(TWinControl* AParent) {
  // Leaving a report takes the band off its list first, while FParentReport still points to the
  // old report.
  if (Parent() && FParentReport && AParent != Parent()) FParentReport->RemoveBand(this);
  // Bands never nest: a band parented to a band goes on that band's parent.
  if (auto* B = dynamic_cast<TQRCustomBand*>(AParent)) AParent = B->Parent();
  TQRBasePanel::SetParent(AParent);
  if (auto* R = dynamic_cast<TCustomVadidOro*>(AParent)) {
    // The report must be known before AddBand, which sorts the list and sets this band's width and
    // position at once.
    SetParentReport(R);
    R->AddBand(this);
    FSize->SetZoom(R->Zoom());
  }
}

// Takes one of four ways: while loading it only notes the height, without a report it sets the
// control directly, during an update by the size object it sets the control and lays out again,
// and otherwise it turns the request into a change of the size object.
void TQRCustomBand::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (ComponentState().Contains(csLoading)) {
    // A height of 40 counts as not given. Position and width are dropped here because
    // SetBandValues works them out from the page and the list.
    if (AHeight != 40) LoadedHeight = AHeight;
    return;
  }
  if (!FParentReport || !FSize) {
    TQRBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // The size object is the source of the change here, so the pixels go to the control and are not
  // written back to FSize.
  if (FSize->ParentUpdating()) {
    TQRBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // SetBandValues sets FParentUpdating while it resizes a band; without this test the two
    // methods would call each other without end.
    if (!FParentUpdating) FParentReport->SetBandValues();
    for (Integer I = 0; I < ControlCount(); ++I)
      if (auto* P = QRKindOf<TQRPrintable>(Controls(I)))
        if (P->AlignToBand()) P->QRNotification(this, 2);
    return;
  }
  // The arguments are pixels, so the size object works in pixels until RestoreUnits. AWidth is not
  // used on this path, as the width follows from the band type and the page.
  FSize->SetPixels();
  if (AHeight != Height()) FSize->SetHeight(AHeight);
  if (ALeft != Left() || ATop != Top()) TQRBasePanel::SetBounds(ALeft, ATop, Width(), Height());
  FSize->RestoreUnits();
  FParentReport->Modify();
}

// Counts the growth already reached: height 100, FExpanded 20 and Value 30 need at least 150 units
// of free space.
bool TQRCustomBand::CanExpand(Extended Value) const {
  if (!FParentReport) return false;
  return Int64(Round(FSize->Height() + FExpanded + Value)) <= Int64(FParentReport->AvailableSpace());
}

bool TQRCustomBand::ExpandBand(Extended Value, Extended& NewExpanded, bool& HasExpanded) {
  if (!CanExpand(Value)) return false;
  // A caller that has not grown the band yet and asks for less than it has already grown gets the
  // room that is there: with FExpanded at 50, a first request of 20 leaves it at 50.
  if (!HasExpanded && Value < FExpanded) {
    NewExpanded = FExpanded;
    HasExpanded = true;
    return true;
  }
  FExpanded += Value;
  NewExpanded = FExpanded;
  HasExpanded = true;
  return false;
}

// Foretells the printed height without printing, by asking each enabled control how tall it will
// get. FSize must be in tenths of a millimetre, because the pixel values are converted to that
// unit before they are compared. When no control reaches below the band, the result is the plain
// height.
void TQRCustomBand::ExpandedHeight(Extended& NewHeight) {
  FExpandedHeight = FSize->Height();
  Extended Extra = 0;
  for (Integer I = 0; I < ControlCount(); ++I) {
    auto* P = QRKindOf<TQRPrintable>(Controls(I));
    if (!P || !P->Enabled()) continue;
    Extended H = 0;
    P->GetExpandedHeight(H);
    if (H <= 0) continue;
    const Extended B = (P->Top() + H) / PixelsPer01mm;
    if (B > FExpandedHeight) {
      FExpandedHeight = B;
      // Keeps the gap the design left under the lowest-reaching control. In a band of 40 pixels, a
      // control at top 10 with height 20 that grows to 60 ends at 70 pixels, or 185.2 units; the
      // gap of 11 pixels adds 29.1, giving 214.3.
      Extra = (Height() + 1 - P->Top() - P->Height()) / PixelsPer01mm;
    }
  }
  // The gap is negative when the control already hangs out of the band in the design; it must not
  // shorten the result.
  if (Extra < 0) Extra = 0;
  NewHeight = FExpandedHeight + Extra;
}

TQRPrintable* TQRCustomBand::AddPrintable(TClass PrintableClass) {
  auto* P = dynamic_cast<TQRPrintable*>(PrintableClass->CreateInstance(Owner()));
  if (!P) return nullptr;
  // Measured before the new control gets its parent, so it does not count itself. With the
  // rightmost control at left 50 and width 30, the new one lands at 90; in an empty band it lands
  // at 1.
  Integer Right = 0;
  for (Integer I = 0; I < ControlCount(); ++I)
    if (auto* C = dynamic_cast<TQRPrintable*>(Controls(I))) Right = std::max(Right, C->Left() + C->Width());
  P->SetParent(this);
  P->SetLeft(Right > 0 ? Right + 10 : 1);
  return P;
}

// The link is stored in the child only, so the parent finds it by searching the report's list. If
// several children name the same parent, the first in the list is returned.
TQRChildBand* TQRCustomBand::ChildBand() const {
  if (!FParentReport || !FParentReport->BandList()) return nullptr;
  TList* L = FParentReport->BandList();
  for (Integer I = 0; I < L->Count(); ++I)
    if (auto* C = dynamic_cast<TQRChildBand*>(static_cast<TQRCustomBand*>(L->Items(I))))
      if (C->ParentBand() == this) return C;
  return nullptr;
}

void TQRCustomBand::SetHasChild(bool Value) {
  TQRChildBand* C = ChildBand();
  if (Value && !C) {
    auto* N = new TQRChildBand(Owner());
    // The parent control comes first: it sets the child's report, which SetParentBand needs to
    // sort the list again.
    N->SetParent(Parent());
    N->SetParentBand(this);
  } else if (!Value && C) {
    // A grandchild moves up before its parent is deleted. With A, child B and grandchild C,
    // switching off A's child deletes B and leaves C as the child of A.
    if (TQRChildBand* Grand = C->ChildBand()) Grand->SetParentBand(this);
    delete C;
  }
}

Extended TQRCustomBand::LinkedHeight(bool IncludeLinks) const {
  Extended H = FSize->Height();
  if (IncludeLinks && FLinkBand) H += FLinkBand->LinkedHeight(true) + FLinkBand->Height();
  return H;
}

// Makes sure a page is open and has room for the band and its linked bands, calling NewColumn when
// it does not.
void TQRCustomBand::MakeSpace() {
  TCustomVadidOro* R = FParentReport;
  Extended Grown = 0;
  if (FQRBandType == rbDetail) {
    // A detail line that its stretching texts make taller moves whole to the next page or column when it does
    // not fit here: otherwise its first line ends this page and the rest starts the next.
    for (Integer I = 0; I < ControlCount(); ++I) {
      auto* P = QRKindOf<TQRPrintable>(Controls(I));
      if (!P || !P->Enabled() || !P->StretchesBand()) continue;
      Extended H = 0;
      P->GetExpandedHeight(H);
      // The tallest growth counts, not the sum, since the controls stand side by side on the same
      // band: growing from 20 to 58 pixels asks for about 100.5 more units.
      Grown = std::max(Grown, (H - P->Height()) / PixelsPer01mm);
    }
  }
  const Int64 Need = Round(LinkedHeight(true) + Grown);
  // A page footer counts as fitting whatever space is left.
  bool Fits = FQRBandType == rbPageFooter || R->AvailableSpace() >= Need;
  TQRPage* P = R->Page();
  // A band taller than a page prints where it is instead of opening pages without end.
  if (!Fits && Need > P->Length() - (P->TopMargin() + P->BottomMargin())) Fits = true;
  // Page number 0 means that no page is open yet, so even a band that fits goes on to NewColumn.
  if (Fits && R->PageNumber() > 0) {
    if (FQRBandType == rbDetail) DetailOverflowBreak = false;
    return;
  }
  // Set before the break: a band with ForceNewPage that prints while it is on does not take the
  // forced page in step 7 of Print.
  DetailOverflowBreak = FQRBandType == rbDetail;
  // A continuous page has no breaks once it has been opened.
  if (!(P->Continuous() && R->PageNumber() > 0)) R->NewColumn();
}

// Must follow PrintControls, which leaves the growth of the last printed part in FExpanded. Height
// 105.8 and growth 20.4 move Y on by 126.
void TQRCustomBand::AdvancePosition() {
  FParentReport->SetCurrentY(FParentReport->CurrentY() + Integer(Round(FSize->Height() + FExpanded)));
}

// Prints the controls in passes. The first pass prints each enabled control, and later ones, after
// a break, only those that still have a rest to print. Each pass ends with the frame, and the
// growth of the last pass stays in FExpanded for AdvancePosition.
void TQRCustomBand::PrintControls() {
  TCustomVadidOro* R = FParentReport;
  TQRPrinter* Pr = R->QRPrinter();
  FExpanded = 0;
  Extended MaxExpanded = 0;
  const Extended OldHeight = FSize->Height();
  bool First = true;
  for (;;) {
    bool AllFinished = true;
    for (Integer I = 0; I < ControlCount(); ++I) {
      auto* P = QRKindOf<TQRPrintable>(Controls(I));
      if (!P || !P->Enabled()) continue;
      // Each control starts from no growth so that its own can be measured; the largest is kept in
      // MaxExpanded.
      FExpanded = 0;
      CurrentBandName = Name();
      if (First || !P->PrintFinished()) P->Print(R->CurrentX(), R->CurrentY());
      AllFinished = AllFinished && P->PrintFinished();
      MaxExpanded = std::max(MaxExpanded, FExpanded);
    }
    // The frame and the vertical lines read FExpanded, so it must hold the largest growth before
    // they are drawn.
    FExpanded = MaxExpanded;
    if (R->FinalPass() || R->Exporting()) PrintFrameAndLines();
    // The cancel test also ends the loop when a control would never finish.
    if (AllFinished || R->Cancelled()) break;
    // A control continues: the rest of it prints at the top of the next column or page.
    DetailOverflowBreak = true;
    R->NewColumn();
    DetailOverflowBreak = false;
    // The part on the new page starts again from the designed height and no growth.
    FSize->SetHeight(OldHeight);
    FExpanded = 0;
    MaxExpanded = 0;
    First = false;
  }
  (void)Pr;
}

void TQRCustomBand::PrintFrameAndLines() {
  TCustomVadidOro* R = FParentReport;
  TQRPrinter* P = R->QRPrinter();
  const Extended W = FSize->Width(), H = FSize->Height();
  // Set before the return below, because Print also passes this rectangle to the export filter
  // when there is no canvas to draw on.
  BandFrameRect = TRect(P->XPos(R->CurrentX()), P->YPos(R->CurrentY()), P->XPos(R->CurrentX() + W),
                        P->YPos(R->CurrentY() + H + FExpanded + 1));
  // The page shows the frame on the final pass; an export run receives it through the frame's own hand-over.
  TCanvas* C = P->Canvas();
  if (!(R->FinalPass() || R->Exporting()) || !C) return;
  FFrame->PaintFrame(C, BandFrameRect, P->XFactor(), P->YFactor());
  // Stays null unless an export is running and its filter takes graphics.
  TQRExportFilter* Filter = R->Exporting() ? R->ExportFilter() : nullptr;
  if (Filter && !Filter->TakesGraphics()) Filter = nullptr;
  // At least 1, as LineX divides by it.
  const Integer BW = std::max(1, Width());
  // Scales the middle of a control from design pixels to the printed band. In a band 700 pixels
  // wide, a control at left 340 with width 20 has its middle at 350, so on a band printed from 100
  // to 2100 the line is at 1100.
  auto LineX = [&](TControl* L) {
    return BandFrameRect.Left +
           Integer(Round(Extended(BandFrameRect.Right - BandFrameRect.Left) * (L->Left() + L->Width() / 2) / BW));
  };
  for (Integer I = 0; I < ControlCount(); ++I) {
    if (auto* F = QRKindOf<TQRFrameline>(Controls(I))) {
      if (!F->Enabled()) continue;
      C->Pen()->SetStyle(psSolid);
      C->Pen()->SetWidth(F->Frame()->Width());
      C->Pen()->SetColor(F->Frame()->Color());
      C->MoveTo(LineX(F), BandFrameRect.Top);
      C->LineTo(LineX(F), BandFrameRect.Bottom);
    } else if (auto* S = QRKindOf<TQRShape>(Controls(I))) {
      // Only vertical line shapes tagged 1000 are stretched over the printed height.
      if (S->Tag() != 1000 || S->Shape() != qrsVertLine) continue;
      C->Pen()->SetStyle(psSolid);
      C->Pen()->SetWidth(S->Pen()->Width());
      C->MoveTo(LineX(S), BandFrameRect.Top);
      C->LineTo(LineX(S), BandFrameRect.Bottom);
      if (!Filter) continue;
      // The line runs over the whole printed band; the design control keeps its own bounds.
      TQRShape Line(nullptr);
      Line.SetName(S->Name());
      Line.SetShape(qrsVertLine);
      Line.Pen()->Assign(S->Pen());
      Line.Pen()->SetStyle(psSolid);
      Line.Brush()->SetStyle(bsClear);
      // The filter gets its position from the shape's stored left edge in report units, not from
      // the scaled middle used on the canvas.
      const Integer X = P->XPos(S->Size()->Left() + R->CurrentX());
      Line.SetBounds(X, BandFrameRect.Top, S->Width(), BandFrameRect.Height());
      Filter->AcceptGraphic(X, BandFrameRect.Top, &Line);
    }
  }
}

// Runs one band through the numbered steps below. A band that BeforePrint refuses still gets its
// after-print event and its child after it, while the early returns in step 7 skip both.
void TQRCustomBand::Print() {
  TCustomVadidOro* R = FParentReport;
  TQRPrinter* P = R->QRPrinter();
  // 1. A cancelled print job prints nothing more.
  if (P->Cancelled() && P->Destination() == qrdPrinter) return;
  // 2. Before-print event.
  bool PrintBand = Enabled();
  // The flag is on while step 7 forces a break, so bands printed by that break do not fire the
  // event.
  if (PrintBand && BeforePrint && !IsDesigning(this) && !suppressBeforePrint) BeforePrint(this, PrintBand);
  TQRChildBand* Child = ChildBand();
  auto* Ctrl = dynamic_cast<TQRController*>(R->Controller());
  const Integer DetailNumber = Ctrl ? Ctrl->DetailNumber() : 0;
  auto IsHeaderBand = [&] { return R->Controller()->ColHeaders->IndexOfObject(this) >= 0; };
  // A band refused by BeforePrint while still enabled does not notify the controller.
  if (!PrintBand) {
    // 3. A disabled detail band still feeds its controller's aggregates.
    if (FNotifyController && !Enabled()) FNotifyController->NotifyClients(0);
  } else {
    // 4. A summary band of a multi-column page sits in the current column.
    TQRPage* Pg = R->Page();
    if (FQRBandType == rbSummary && Pg->Columns() > 1) {
      if (!FAlignToBottom) {
        const Extended Cols = Pg->Columns();
        // With a page 2100 wide, margins of 100, two columns and a space of 50, W is (1900 - 50) /
        // 2 = 925, and the second column starts at 100 + 925 + 50 = 1075.
        const Extended W =
            (Pg->Width() - (Pg->LeftMargin() + Pg->RightMargin()) - Pg->ColumnSpace() * (Cols - 1)) / Cols;
        R->SetCurrentX(Integer(Round(Pg->LeftMargin() + (R->CurrentColumn() - 1) * W)) +
                       Integer(Round(Pg->ColumnSpace() * (R->CurrentColumn() - 1))));
        FSize->SetWidth(W);
      } else {
        R->NewPage(true);
      }
    }
    // 5. Child before parent.
    if (Child && (Child->PrintOrder() == cboBeforeParent || Child->PrintOrder() == cboBeforeAndAfter)) {
      // For this one call the child passes as a page footer, so MakeSpace opens no new page for it
      // once one is open. The field is written directly because SetBandType would sort and lay out
      // the list in the middle of printing.
      if (FQRBandType == rbPageFooter) Child->FQRBandType = rbPageFooter;
      R->PrintBand(Child);
      Child->FQRBandType = rbChild;
    }
    // 6. A group header may switch its child on.
    if (Child && autoActivateChild && FQRBandType == rbGroupHeader) Child->SetEnabled(true);
    // 7. New page or column.
    const bool NoHeaders = R->Controller()->ColHeaders->Count() == 0;
    // Relies on the order of the enumeration: the summary and the types after it, except column
    // header and overlay.
    const bool LaterType = FQRBandType >= rbSummary && FQRBandType != rbColumnHeader && FQRBandType != rbOverlay;
    // The first detail does not force a break, as that would leave an empty page or column before
    // it. Without column headers it is recognised by page number 0, with them by a detail number
    // below 2. It goes to MakeSpace instead, which opens the first page.
    if (FQRBandType == rbDetail && (FForceNewPage || FForceNewColumn) && !(NoHeaders && R->PageNumber() == 0) &&
        !(!NoHeaders && DetailNumber < 2)) {
      if (FForceNewPage)
        R->NewPage(true);
      else
        R->NewColumn();
    } else if (FForceNewPage && !DetailOverflowBreak && LaterType && DetailNumber > 1) {
      auto* G = dynamic_cast<TQRGroup*>(this);
      // A group that is already in progress does not start another page.
      if (!(G && G->InGroup)) {
        TQRFlagGuard S(suppressBeforePrint);
        R->NewPage(true);
        DetailOverflowBreak = false;
      }
      // A band listed among the controller's column headers stops after the break, without its
      // controls, after-print event or child.
      if (IsHeaderBand()) return;
    } else if (FForceNewColumn && LaterType && R->PageNumber() > 0) {
      {
        TQRFlagGuard S(suppressBeforePrint);
        R->NewColumn();
      }
      if (IsHeaderBand()) return;
    } else {
      MakeSpace();
      if ((FQRBandType == rbGroupHeader && FPrintedInHeader) || R->Cancelled()) return;
    }
    // 8. Notify clients of this band's controller.
    if (FNotifyController && DetailNumber > 0) FNotifyController->NotifyClients(0);
    // 9. Keep on one page.
    if (FKeepOnOnePage) {
      Extended H = 0;
      ExpandedHeight(H);
      // Asks for one break only. A band that is too tall even then still prints, and PrintControls
      // carries its rest over to the next page.
      if (H > R->AvailableSpace()) R->NewColumn();
    }
    P = R->QRPrinter();
    // 10. Opaque background.
    if (!FTransparentBand && Enabled()) {
      CurrentBandName = Name();
      Extended H = FSize->Height();
      // The background is drawn before the controls, so their growth is not known yet. Only with
      // PreCaluculateBandHeight is it worked out ahead; otherwise the fill covers the designed
      // height.
      if (FPreCaluculateBandHeight) ExpandedHeight(H);
      BandFrameRect = TRect(P->XPos(R->CurrentX()), P->YPos(R->CurrentY()), P->XPos(R->CurrentX() + FSize->Width()),
                            P->YPos(R->CurrentY() + H));
      if (R->Exporting() && R->ExportFilter() && R->ExportFilter()->TakesGraphics()) {
        // The filter gets the background as a borderless filled shape that exists only for the
        // length of the call.
        TQRShape Shape(nullptr);
        Shape.Brush()->SetStyle(bsSolid);
        Shape.Brush()->SetColor(Color());
        Shape.Pen()->SetStyle(psClear);
        Shape.SetBounds(BandFrameRect.Left, BandFrameRect.Top, BandFrameRect.Width(), BandFrameRect.Height());
        R->ExportFilter()->AcceptGraphic(BandFrameRect.Left, BandFrameRect.Top, &Shape);
      }
    }
    // 11. The band's controls.
    if (Height() != 0 && Enabled()) {
      // Filled before PrintControls, or the colour would cover the controls.
      if (R->FinalPass() && !FTransparentBand && P->Canvas()) {
        P->Canvas()->Brush()->SetColor(Color());
        P->Canvas()->Brush()->SetStyle(bsSolid);
        P->Canvas()->FillRect(BandFrameRect);
      }
      // Kept because the height may change while the controls print. It is put back only after
      // AdvancePosition, which still needs the printed height.
      const Extended OldHeight = FSize->Height();
      PrintControls();
      AdvancePosition();
      FSize->SetHeight(OldHeight);
    }
    // 12. The HTML filter receives the band's hidden element.
    if (R->Exporting() && R->ExportFilter()) R->ExportFilter()->AcceptBandElement(Name(), BandFrameRect);
  }
  // 14. After-print event.
  if (AfterPrint && !IsDesigning(this)) AfterPrint(this, PrintBand);
  // 15. Child after parent.
  if (Child && (Child->PrintOrder() == cboAfterParent || Child->PrintOrder() == cboBeforeAndAfter)) {
    if (FQRBandType == rbGroupFooter) Child->FQRBandType = rbGroupFooter;
    if (FQRBandType == rbPageFooter) Child->FQRBandType = rbPageFooter;
    // A break caused by this band must not stop the child's own ForceNewPage from working.
    DetailOverflowBreak = false;
    R->PrintBand(Child);
    Child->FQRBandType = rbChild;
    // Undoes step 6, so that with autoActivateChild the child prints only when something switches
    // it on again.
    if (autoActivateChild) Child->SetEnabled(false);
  }
  DetailOverflowBreak = false;
}

// ---- child band
// ---------------------------------------------------------------------------------------------------------

TQRChildBand::TQRChildBand(TComponent* AOwner) : TQRCustomBand(AOwner) { FQRBandType = rbChild; }

void TQRChildBand::SetParentBand(TQRCustomBand* Value) {
  // Walks up from Value through child bands until it meets a band that is no child. ChildBand
  // chains and the walk in SetBandValues rely on there being no loop.
  for (TQRCustomBand* B = Value; B;) {
    if (B == this) return;  // a chain back to this band is refused
    auto* C = dynamic_cast<TQRChildBand*>(B);
    B = C ? C->ParentBand() : nullptr;
  }
  FParentBand = Value;
  if (Value) Value->FreeNotification(this);
  if (FParentReport && !IsDestroying(FParentReport)) {
    FParentReport->SortBandList();
    FParentReport->SetBandValues();
  }
}

void TQRChildBand::Notification(TComponent* AComponent, TOperation Operation) {
  TQRCustomBand::Notification(AComponent, Operation);
  // A child outlives its parent band: it stays in the report with no parent.
  if (Operation == opRemove && AComponent == FParentBand) FParentBand = nullptr;
}

// ---- the report's bands
// -------------------------------------------------------------------------------------------------

namespace {
TQRBandType TypeOfIndex(Integer Index) {
  switch (Index) {
    case 1:
      return rbTitle;
    case 2:
      return rbPageHeader;
    case 3:
      return rbColumnHeader;
    case 4:
      return rbDetail;
    case 6:
      return rbPageFooter;
    // Takes 7 and also whatever is not listed; callers sort out 5 beforehand.
    default:
      return rbSummary;
  }
}
}  // namespace

// Returns the first match in list order, or null when there is none or no list.
TQRCustomBand* TVadidOroBands::BandOfType(TQRBandType Type) const {
  TList* L = FOwner->BandList();
  for (Integer I = 0; L && I < L->Count(); ++I) {
    auto* B = static_cast<TQRCustomBand*>(L->Items(I));
    if (B && B->BandType() == Type) return B;
  }
  return nullptr;
}

TQRCustomBand* TVadidOroBands::Band(Integer Index) const {
  if (Index == 5) return nullptr;
  return BandOfType(TypeOfIndex(Index));
}

bool TVadidOroBands::HasBand(Integer Index) const { return Band(Index) != nullptr; }

void TVadidOroBands::SetHasBand(Integer Index, bool Value) {
  if (Index == 5) return;
  TQRCustomBand* B = Band(Index);
  if (Value && !B) FOwner->CreateBand(TypeOfIndex(Index));
  // Deletes only the first band of that type; its destructor takes it off the list.
  if (!Value && B) delete B;
}

void TCustomVadidOro::AddBand(TQRCustomBand* ABand) {
  if (FBandList->IndexOf(ABand) >= 0) return;
  FBandList->Add(ABand);
  // Sorting comes first, since SetBandValues stacks the bands in list order.
  SortBandList();
  SetBandValues();
}

void TCustomVadidOro::RemoveBand(TQRCustomBand* ABand) {
  if (!FBandList || FBandList->IndexOf(ABand) < 0) return;
  // Also while the report's owner destroys its components: a band freed before the report must leave its list.
  FBandList->Remove(ABand);
  if (IsDestroying(this)) return;
  SortBandList();
  SetBandValues();
}

TQRBand* TCustomVadidOro::CreateBand(TQRBandType BandType) {
  TComponent* BandOwner = Owner() ? Owner() : this;
  auto* B = new TQRBand(BandOwner);
  const String Stem = QString::fromLatin1(BandNameStems[BandType]);
  // Takes the lowest free number: if DetailBand1 exists in the owner, the new band becomes
  // DetailBand2.
  Integer N = 1;
  while (BandOwner->FindComponent(Stem + QString::number(N))) ++N;
  B->SetName(Stem + QString::number(N));
  // The parent comes before the type, as SetBandType can sort the list only once the band knows
  // its report.
  B->SetParent(this);
  B->SetBandType(BandType);
  return B;
}

// Rebuilds the list in print order: page headers, titles, column headers, the controller's bands,
// page footers and then whatever is left, each followed by its chain of children. During loading
// only the rotation at the end runs.
void TCustomVadidOro::SortBandList() {
  if (!FBandList || !FController) return;
  if (!ComponentState().Contains(csLoading)) {
    SetControllerBands();
    FController->RegisterControllers();
    BandRegList->Clear();
    // Skips bands already registered, so a band reached by two ways is listed once. ChildBand
    // searches FBandList, which therefore must stay unchanged until the swap.
    auto RegisterChain = [this](TQRCustomBand* B) {
      while (B && !IsDestroying(B) && BandRegList->IndexOf(B) < 0) {
        BandRegList->Add(B);
        B = B->ChildBand();
      }
    };
    auto Each = [this](TQRBandType T, const std::function<void(TQRCustomBand*)>& F) {
      for (Integer I = 0; I < FBandList->Count(); ++I) {
        auto* B = static_cast<TQRCustomBand*>(FBandList->Items(I));
        if (B && B->BandType() == T) F(B);
      }
    };
    Each(rbPageHeader, RegisterChain);
    Each(rbTitle, RegisterChain);
    Each(rbColumnHeader, RegisterChain);
    TList Ordered;
    FController->AddBandsToList(&Ordered);
    for (Integer I = 0; I < Ordered.Count(); ++I) RegisterChain(static_cast<TQRCustomBand*>(Ordered.Items(I)));
    Each(rbPageFooter, RegisterChain);
    for (Integer I = 0; I < FBandList->Count(); ++I) RegisterChain(static_cast<TQRCustomBand*>(FBandList->Items(I)));
    std::swap(FBandList, BandRegList);
    BandRegList.reset(new TList());
  }
  // Moves the first band to the end as often as asked: with 2, the order A B C D becomes C D A B.
  for (Integer I = 0; FBandList->Count() > 0 && I < FRotateBands; ++I) FBandList->Move(0, FBandList->Count() - 1);
}

// Gives each band its width and stacks the bands from the top margin down, in pixels. It does
// nothing while the report is loading or being destroyed.
void TCustomVadidOro::SetBandValues() {
  if (!FPage || !FBandList || IsDestroying(this) || ComponentState().Contains(csLoading)) return;
  FPage->SetPixels();
  const Integer Top0 = Integer(Round(FPage->TopMargin()));
  const Integer M = Integer(Round(FPage->LeftMargin() + FPage->RightMargin()));
  const Integer FullWidth = Width() - M;
  // With a width of 800, margins of 40 each, two columns and a space of 20, this is (800 - 80 -
  // 20) / 2 = 350. The page must have at least one column.
  const Integer ColumnWidth =
      (Width() - M - Integer(Round(FPage->ColumnSpace())) * (FPage->Columns() - 1)) / FPage->Columns();
  Integer Y = Top0;
  const Integer PageLength = Integer(Round(FPage->Length()));
  const Integer LeftM = Integer(Round(FPage->LeftMargin()));
  FPage->RestoreUnits();
  for (Integer I = 0; I < FBandList->Count(); ++I) {
    auto* B = static_cast<TQRCustomBand*>(FBandList->Items(I));
    if (!B || IsDestroying(B)) continue;
    // Keeps SetBounds from calling this method again when the new width reaches the control.
    TQRFlagGuard G(B->FParentUpdating);
    TQRBandType T = B->BandType();
    // A child takes the width rule of the band at the top of its chain, so a title's child spans
    // the full width. A child without a parent gets the column width.
    for (TQRCustomBand* Up = B; T == rbChild;) {
      auto* C = dynamic_cast<TQRChildBand*>(Up);
      Up = C ? C->ParentBand() : nullptr;
      if (!Up) break;
      T = Up->BandType();
    }
    const bool Full = T == rbTitle || T == rbPageHeader || T == rbPageFooter || T == rbSummary || T == rbOverlay;
    const Integer W = Full ? FullWidth : ColumnWidth;
    B->Size()->SetPixels();
    B->Size()->SetWidth(W);
    B->Size()->RestoreUnits();
    // The base method is called by name, because the band's own SetBounds would treat this as a
    // change by the user. Hidden bands are put at the page length, below the page.
    B->TQRBasePanel::SetBounds(LeftM, FHideBands ? PageLength : Y, B->Width(), B->Height());
    Y += B->Height();
  }
}
