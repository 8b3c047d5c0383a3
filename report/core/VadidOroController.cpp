// The data controller (the report's data loop), groups and sub-details.
#include <cmath>
#include <vector>

#include "framework/controls/Forms.h"
#include "framework/rtl/WinApi.h"
#include "report/core/VadidOro.h"

// Runs a report's data loop: a controller walks its data set, prints the detail band per record
// and places group headers, group footers and sub-details around it. RegisterControllers first
// builds the tree by comparing masters with FSelfCheck; Prepare then readies the expressions,
// Execute does the printing and Unprepare releases what Prepare set up. Detecting a group change
// and printing it are separate steps that share the FReprint flags: CheckGroups sets them, the
// header and footer passes read them. A sub-detail band owns a controller of its own and forwards
// its settings to it, so nested loops run through the same Execute.
IMPLEMENT_CLASS(TQRCustomController, TComponent)
IMPLEMENT_CLASS(TQRController, TQRCustomController)
IMPLEMENT_CLASS(TQRGroup, TQRCustomBand)
IMPLEMENT_CLASS(TQRControllerBand, TQRCustomBand)
IMPLEMENT_CLASS(TQRSubDetailGroupBands, TPersistent)
IMPLEMENT_CLASS(TQRSubDetail, TQRControllerBand)

PUBLISHED_BEGIN(TQRGroup)
  P.Property("Expression", &TQRGroup::Expression, &TQRGroup::SetExpression);
  P.Property("FooterBand", &TQRGroup::FooterBand, &TQRGroup::SetFooterBand);
  P.Property("Master", &TQRGroup::Master, &TQRGroup::SetMaster);
  P.Property("ReprintOnNewPage", &TQRGroup::ReprintOnNewPage, &TQRGroup::SetReprintOnNewPage).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TQRControllerBand)
  P.Property("Master", &TQRControllerBand::Master, &TQRControllerBand::SetMaster);
PUBLISHED_END

PUBLISHED_BEGIN(TQRSubDetail)
  P.Property("DataSet", &TQRSubDetail::DataSet, &TQRSubDetail::SetDataSet);
  P.Property("FooterBand", &TQRSubDetail::FooterBand, &TQRSubDetail::SetFooterBand);
  P.Property("HeaderBand", &TQRSubDetail::HeaderBand, &TQRSubDetail::SetHeaderBand);
  P.Property("PrintBefore", &TQRSubDetail::PrintBefore, &TQRSubDetail::SetPrintBefore).Default(false);
  P.Property("PrintIfEmpty", &TQRSubDetail::PrintIfEmpty, &TQRSubDetail::SetPrintIfEmpty).Default(true);
PUBLISHED_END

namespace {
bool IsDestroying(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }
bool IsDesigning(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

// Appends a band and its child bands in print order; a null band adds nothing. Stopping at the
// first band already listed keeps duplicates out and also ends the walk if child bands ever form a
// ring.
void AddChain(TList* List, TQRCustomBand* B) {
  for (; B; B = B->ChildBand()) {
    if (List->IndexOf(B) >= 0) return;
    List->Add(B);
  }
}
}  // namespace

// ---- custom controller -------------------------------------------------------------------------------------------

TQRCustomController::TQRCustomController(TComponent* AOwner)
    : TComponent(nullptr),
      ColHeaders(new TStringList()),
      OrgOwner(AOwner),
      PrintAfterList(new TList()),
      PrintBeforeList(new TList()),
      FGroupList(new TList()),
      FSelfCheck(this),
      NotifyList(new TList()) {}

TQRCustomController::~TQRCustomController() = default;

void TQRCustomController::SetMaster(TComponent* Value) {
  // A controller cannot be its own master: the request is ignored and the old master stays.
  if (Value == this) return;
  FMaster = Value;
}

// Rebuilds the lists of sub-controllers and groups from scratch, then recurses into every
// sub-controller taken in, so one call on the report's controller sets up the whole tree. A
// component belongs here when its master is FSelfCheck, which is the band for a sub-detail and the
// report for the main loop.
void TQRCustomController::RegisterControllers() {
  if (IsDestroying(this)) return;
  PrintAfterList->Clear();
  PrintBeforeList->Clear();
  FGroupList->Clear();
  auto Scan = [this](TComponent* Holder) {
    if (!Holder) return;
    // The component list is copied first, so the walk does not depend on the holder's own list
    // staying unchanged during the recursion.
    for (TComponent* C : std::vector<TComponent*>(Holder->ComponentList())) {
      TQRCustomController* Sub = dynamic_cast<TQRCustomController*>(C);
      // A controller is created without a component owner, so a band's controller cannot turn up
      // in the list itself and is reached through its band.
      if (auto* CB = dynamic_cast<TQRControllerBand*>(C)) Sub = CB->Controller();
      if (Sub && Sub != this && Sub->Master() == FSelfCheck) {
        // Two holders may be scanned, so a controller that is already listed is passed over.
        if ((Sub->PrintBefore() ? PrintBeforeList : PrintAfterList)->IndexOf(Sub) >= 0) continue;
        // The report must be set before the recursion, because the sub-controller's AddDataSets
        // needs it to find the shared data-set list.
        Sub->SetParentReport(FParentReport);
        (Sub->PrintBefore() ? PrintBeforeList : PrintAfterList)->Add(Sub);
        Sub->RegisterControllers();
      } else if (auto* G = dynamic_cast<TQRGroup*>(C)) {
        if (G->Master() == FSelfCheck && !IsDestroying(G) && FGroupList->IndexOf(G) < 0) {
          // The position in the list is the nesting level: index 0 is the outermost group.
          G->SetGroupIndex(FGroupList->Add(G));
          G->SetParentReport(FParentReport);
        }
      }
    }
  };
  // Without a band or report behind it, the controller looks among the siblings of its original
  // owner; otherwise it looks among the siblings of FSelfCheck and then inside FSelfCheck.
  TComponent* OwnerHolder = FSelfCheck == this ? OrgOwner : FSelfCheck;
  Scan(OwnerHolder ? OwnerHolder->Owner() : nullptr);
  if (FSelfCheck != this) Scan(FSelfCheck);
  AddDataSets();
}

void TQRCustomController::AddDataSets() {}

// Prepares the sub-controllers depth first and then the groups. It relies on the lists from
// RegisterControllers, so it has to run after it.
void TQRCustomController::Prepare() {
  NotifyList->Clear();
  for (Integer I = 0; I < PrintBeforeList->Count(); ++I)
    static_cast<TQRCustomController*>(PrintBeforeList->Items(I))->Prepare();
  for (Integer I = 0; I < PrintAfterList->Count(); ++I)
    static_cast<TQRCustomController*>(PrintAfterList->Items(I))->Prepare();
  for (Integer I = 0; I < FGroupList->Count(); ++I) static_cast<TQRGroup*>(FGroupList->Items(I))->Prepare();
  // The constant is looked up once under the owner's name and the pointer kept for UpdateConstant;
  // it is null without a report or an owner.
  EvConstant = FParentReport && OrgOwner ? FParentReport->Functions()->GetConstant(OrgOwner->Name()) : nullptr;
}

void TQRCustomController::Unprepare() {
  for (Integer I = 0; I < PrintBeforeList->Count(); ++I)
    static_cast<TQRCustomController*>(PrintBeforeList->Items(I))->Unprepare();
  for (Integer I = 0; I < PrintAfterList->Count(); ++I)
    static_cast<TQRCustomController*>(PrintAfterList->Items(I))->Unprepare();
  for (Integer I = 0; I < FGroupList->Count(); ++I) static_cast<TQRGroup*>(FGroupList->Items(I))->Unprepare();
}

void TQRCustomController::PrintBeforeControllers() {
  for (Integer I = 0; I < PrintBeforeList->Count(); ++I)
    static_cast<TQRCustomController*>(PrintBeforeList->Items(I))->Execute();
}

void TQRCustomController::PrintAfterControllers() {
  for (Integer I = 0; I < PrintAfterList->Count(); ++I)
    static_cast<TQRCustomController*>(PrintAfterList->Items(I))->Execute();
}

void TQRCustomController::PrintEmpty() {
  PrintBeforeControllers();
  PrintAfterControllers();
}

// The base class has no data loop, so executing it amounts to an empty run, and with FPrintIfEmpty
// off it prints nothing.
void TQRCustomController::Execute() {
  if (FPrintIfEmpty) PrintEmpty();
}

void TQRCustomController::AddBandsToList(TList*) {}

void TQRCustomController::UpdateConstant() {
  TQREvResult V;
  GetConstantValue(V);
  TQREvEnvironment::SetConstant(EvConstant, V);
}

void TQRCustomController::AddNotifyClient(TQRPrintable* Value) {
  // A client is listed once, so it gets one notification however often it registers. Prepare
  // empties the list, so clients have to register again for each run.
  if (NotifyList->IndexOf(Value) < 0) NotifyList->Add(Value);
}

void TQRCustomController::NotifyClients(Byte Operation) {
  for (Integer I = 0; I < NotifyList->Count(); ++I)
    static_cast<TQRPrintable*>(NotifyList->Items(I))->QRNotification(this, Operation);
}

// Prints the bands that Execute collected for repeating at page and column tops. ColHeaders holds
// plain pointers to those bands.
void TQRCustomController::PrintColumnHeaders() {
  for (Integer I = 0; I < ColHeaders->Count(); ++I) {
    auto* B = static_cast<TQRCustomBand*>(ColHeaders->Objects(I));
    const TQRBandType Old = B->FQRBandType;
    // A group header in the list prints as a column header here, so its own type is put aside for
    // the call and restored afterwards.
    B->FQRBandType = rbColumnHeader;
    FParentReport->PrintBand(B);
    B->FQRBandType = Old;
    // Tells PrintGroupHeaders that this header already stands on the page, so a group starting
    // right there does not print it twice.
    B->SetPrintedInHeader(true);
  }
}

// Finds the outermost group whose value changed and flags it together with the groups inside it;
// the groups outside it are left unflagged. With groups country, city and street, a new city flags
// city and street but not country.
bool TQRCustomController::CheckGroups() {
  for (Integer I = 0; I < FGroupList->Count(); ++I) {
    auto* G = static_cast<TQRGroup*>(FGroupList->Items(I));
    G->FReprint = G->CheckChange();
    if (!G->FReprint) continue;
    // An outer change restarts every inner group.
    for (Integer J = I + 1; J < FGroupList->Count(); ++J) {
      auto* Inner = static_cast<TQRGroup*>(FGroupList->Items(J));
      // CheckChange is not reached for the inner groups, so their stored values are refreshed
      // here. Otherwise the next record would be compared with a value from the group that has
      // ended.
      Inner->EvaluateInto();
      Inner->FReprint = true;
      Inner->HasResult = true;
    }
    return true;
  }
  return false;
}

// Prints the headers of the flagged groups from the outermost inward. The flags come from the
// latest CheckGroups call.
void TQRCustomController::PrintGroupHeaders() {
  for (Integer I = 0; I < FGroupList->Count(); ++I) {
    auto* G = static_cast<TQRGroup*>(FGroupList->Items(I));
    if (!G->FReprint) continue;
    // A header that a page or column top has just reprinted is skipped once; the mark is cleared
    // below so that the next change prints normally.
    if (!G->PrintedInHeader()) {
      FParentReport->PrintBand(G);
      G->InGroup = true;
      G->PrintPageNumber = FParentReport->PageNumber();
      G->PrintColumnNumber = FParentReport->CurrentColumn();
    }
    G->SetPrintedInHeader(false);
    G->InGroup = true;
  }
}

void TQRCustomController::PrintGroupFooters() {
  // Footers close from the innermost group outward, the reverse of the headers.
  for (Integer I = FGroupList->Count() - 1; I >= 0; --I) {
    auto* G = static_cast<TQRGroup*>(FGroupList->Items(I));
    if (!G->FReprint) continue;
    if (G->FooterBand()) FParentReport->PrintBand(G->FooterBand());
    G->InGroup = false;
    G->SetPrintedInHeader(false);
  }
}

// Turns the flags of the last check around before the closing footers. Groups flagged by that
// check had their footers printed in the loop, and the others are still open. If no group changed
// last, the flags go from false to true and every group gets its footer.
void TQRCustomController::ToggleGroupChanges() {
  for (Integer I = 0; I < FGroupList->Count(); ++I) {
    auto* G = static_cast<TQRGroup*>(FGroupList->Items(I));
    G->FReprint = !G->FReprint;
  }
}

// ---- controller
// ------------------------------------------------------------------------------------------------------------

void TQRController::SetDataSet(TDataSet* Value) {
  FDataSet = Value;
  // Asking for the free notification lets Notification clear the pointer when the data set is
  // destroyed; the band setters below depend on the same arrangement.
  if (Value) Value->FreeNotification(this);
}
void TQRController::SetDetail(TQRCustomBand* Value) {
  FDetail = Value;
  if (Value) Value->FreeNotification(this);
}
void TQRController::SetFooter(TQRCustomBand* Value) {
  FFooter = Value;
  if (Value) Value->FreeNotification(this);
}
void TQRController::SetHeader(TQRCustomBand* Value) {
  FHeader = Value;
  if (Value) Value->FreeNotification(this);
}

// Drops the pointer to a component being destroyed. The tests are independent because one
// component may fill several roles, such as detail band and master.
void TQRController::Notification(TComponent* AComponent, TOperation Operation) {
  TQRCustomController::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FHeader) FHeader = nullptr;
  if (AComponent == FDetail) FDetail = nullptr;
  if (AComponent == FFooter) FFooter = nullptr;
  if (AComponent == FDataSet) FDataSet = nullptr;
  if (AComponent == FMaster) FMaster = nullptr;
}

void TQRController::AddDataSets() {
  // Closed data sets are left out. The list exists just for the length of a run, hence the check
  // on it.
  if (FDataSet && FDataSet->Active() && FParentReport && FParentReport->AllDataSets())
    FParentReport->AllDataSets()->Add(FDataSet);
}

// Lists the bands in the order they print: header, group headers, sub-details before the detail,
// the detail, sub-details after it, group footers from the inside out, and the footer.
void TQRController::AddBandsToList(TList* List) {
  AddChain(List, FHeader);
  for (Integer I = 0; I < FGroupList->Count(); ++I) AddChain(List, static_cast<TQRGroup*>(FGroupList->Items(I)));
  for (Integer I = 0; I < PrintBeforeList->Count(); ++I)
    if (auto* CB =
            dynamic_cast<TQRControllerBand*>(static_cast<TQRCustomController*>(PrintBeforeList->Items(I))->SelfCheck()))
      CB->AddBandsToList(List);
  AddChain(List, FDetail);
  for (Integer I = 0; I < PrintAfterList->Count(); ++I)
    if (auto* CB =
            dynamic_cast<TQRControllerBand*>(static_cast<TQRCustomController*>(PrintAfterList->Items(I))->SelfCheck()))
      CB->AddBandsToList(List);
  for (Integer I = FGroupList->Count() - 1; I >= 0; --I)
    AddChain(List, static_cast<TQRGroup*>(FGroupList->Items(I))->FooterBand());
  AddChain(List, FFooter);
}

// Prints the frame of a run without records, with the detail band printed once. Missing bands may
// be null, as PrintBand ignores them.
void TQRController::PrintEmpty() {
  if (!FParentReport) return;
  // A group without an expression frames the whole run (its header once at the start, its footer once at the
  // end), so it frames an empty run too.
  std::vector<TQRGroup*> Frames;
  for (Integer I = 0; I < FGroupList->Count(); ++I) {
    auto* G = static_cast<TQRGroup*>(FGroupList->Items(I));
    if (G->Expression().trimmed().isEmpty()) Frames.push_back(G);
  }
  FParentReport->PrintBand(FHeader);
  for (TQRGroup* G : Frames) FParentReport->PrintBand(G);
  PrintBeforeControllers();
  FParentReport->PrintBand(FDetail);
  PrintAfterControllers();
  for (auto G = Frames.rbegin(); G != Frames.rend(); ++G)
    if ((*G)->FooterBand()) FParentReport->PrintBand((*G)->FooterBand());
  FParentReport->PrintBand(FFooter);
}

// Runs the loop. Each pass prints one record, moves to the next one and then compares the groups,
// so a change is noticed before the next record prints.
void TQRController::Execute() {
  TCustomVadidOro* R = FParentReport;
  // Only the report's own loop starts the list afresh: a sub-detail runs inside a page already recorded.
  if (R && R->UsePreviewLinks && FSelfCheck == R) R->ResetPageLinks();
  // The header bands reprinted at every page and column top.
  ColHeaders->Clear();
  if (R) {
    TQRCustomBand* CH = R->Bands()->ColumnHeaderBand();
    if (CH && CH->Enabled()) ColHeaders->AddObject(CH->Name(), CH);
  }
  for (Integer I = 0; I < FGroupList->Count(); ++I) {
    auto* G = static_cast<TQRGroup*>(FGroupList->Items(I));
    if (G->ReprintOnNewPage()) ColHeaders->AddObject(G->Name(), G);
    // Forgetting the old result makes the first comparison count as a change. A sub-detail is
    // executed again for each master record, and its groups must open anew each time.
    G->HasResult = false;
  }
  const bool HaveData = FDataSet && FDataSet->Active();
  // Without an open data set the OnNeedData handler supplies the records. With neither of them,
  // just the empty frame can be printed.
  if ((!HaveData && !OnNeedData) || !R) {
    if (FPrintIfEmpty && R) PrintEmpty();
    return;
  }
  bool MoreData = true;
  Integer RecordCount = 1;
  auto* Report = dynamic_cast<TVadidOro*>(R);
  // Progress is reported only by the loop that walks the report's own data set; a sub-detail would
  // make the display jump back and forth.
  const bool ReportData = Report && HaveData && Report->DataSet() == FDataSet;
  if (HaveData) {
    FDataSet->First();
    MoreData = !FDataSet->Eof();
    if (ReportData) RecordCount = Report->RecordCount();
    if (!MoreData && FPrintIfEmpty) PrintEmpty();
  } else if (!IsDesigning(this)) {
    // The handler decides whether there is a first record. At design time it is not called, and
    // MoreData stays true for a single pass.
    OnNeedData(FSelfCheck, MoreData);
  }
  FDetailNumber = 0;
  if (FDetail) FDetail->SetNotifyController(this);
  // An empty data set stops here, after PrintEmpty has printed its frame where that is wanted.
  if (!MoreData) return;
  if (Application) Application->ProcessMessages();
  if (R->Cancelled()) return;
  R->PrintBand(FHeader);
  // NewPage leaves the headers of page 1 to this call. A continued report may begin on a later
  // page and needs them as well.
  if (FSelfCheck == R && (R->PageNumber() <= 1 || ComposingContinued)) PrintColumnHeaders();
  // No group has a result yet, so the first group with a prepared expression reports a change and
  // opens itself and the groups inside it.
  CheckGroups();
  R->UserCancel = false;
  // The user's events (the progress window, its Cancel button) are handled between records, at most once every
  // few milliseconds: handled after every record they took a tenth of a long export.
  UInt64 EventsHandled = 0;
  while (MoreData) {
    if (Application && (EventsHandled == 0 || GetTickCount64() - EventsHandled >= 5)) {
      Application->ProcessMessages();
      EventsHandled = GetTickCount64();
    }
    // Cancelling leaves at once, without closing group footers or the report footer.
    if (R->QRPrinter()->Cancelled() || R->Cancelled()) return;
    if (R->PreparingDesignTime && R->PageNumber() > 1) return;
    // CurrentDetailNumber counts from 0 and FDetailNumber from 1: while the third record prints
    // they are 2 and 3.
    CurrentDetailNumber = FDetailNumber;
    ++FDetailNumber;
    PrintGroupHeaders();
    PrintBeforeControllers();
    R->PrintBand(FDetail);
    PrintAfterControllers();
    if (HaveData) {
      FDataSet->Next();
      MoreData = !FDataSet->Eof();
    } else {
      // The handler has to ask for more each time; if it leaves the value alone, the loop ends.
      MoreData = false;
      if (!IsDesigning(this)) OnNeedData(FSelfCheck, MoreData);
    }
    if (CheckGroups()) {
      // Footers print while the data set stands on the last record of the ending group.
      if (HaveData) FDataSet->Prior();
      PrintGroupFooters();
      // Returns to the first record of the new group after the footers were printed from the old
      // one.
      if (HaveData) FDataSet->Next();
    }
    // Record 50 of 200 gives 25 percent. A record count of zero is skipped because it would divide
    // by zero.
    if (ReportData && RecordCount != 0) R->QRPrinter()->SetProgress(FDetailNumber * 100 / RecordCount);
    // Unlike the cancel checks above, UserCancel ends the loop in an orderly way, so the closing
    // footers still print.
    MoreData = MoreData && !R->UserCancel;
    // A preview limit stops the loop once the printer has gone past that page; zero means no
    // limit.
    if (R->PagesInPreview() > 0) MoreData = MoreData && R->QRPrinter()->PageNumber() <= R->PagesInPreview();
  }
  ToggleGroupChanges();
  PrintGroupFooters();
  R->QRPrinter()->SetProgress(100);
  if (FFooter) {
    // Page 0 means that nothing has opened a page yet, and the space check below needs one.
    if (R->PageNumber() == 0) R->NewPage(true);
    if (FFooter->Size()->Height() > R->AvailableSpace()) R->NewColumn();
    R->PrintBand(FFooter);
  }
}

// ---- group
// -----------------------------------------------------------------------------------------------------------

TQRGroup::TQRGroup(TComponent* AOwner) : TQRCustomBand(AOwner), Evaluator(new TQREvaluator()) {
  FQRBandType = rbGroupHeader;
}

TQRGroup::~TQRGroup() = default;

// A group without a master falls to the report, so RegisterControllers finds it on the report's
// own controller.
void TQRGroup::SetParentReport(TCustomVadidOro* Value) {
  TQRCustomBand::SetParentReport(Value);
  if (Value && !FMaster) FMaster = Value;
}

void TQRGroup::SetFooterBand(TQRBand* Value) {
  FFooterBand = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetBandType(rbGroupFooter);
  }
}

void TQRGroup::SetMaster(TComponent* Value) {
  // Only a controller band, a report or null is accepted; anything else leaves the master
  // unchanged.
  if (Value && !dynamic_cast<TQRControllerBand*>(Value) && !dynamic_cast<TCustomVadidOro*>(Value)) return;
  FMaster = Value;
  if (Value) Value->FreeNotification(this);
  if (FParentReport && !IsDestroying(FParentReport)) {
    // The master decides where a group stands among the bands, so the report sorts its list again.
    FParentReport->SortBandList();
    FParentReport->SetBandValues();
  }
}

void TQRGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TQRCustomBand::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FFooterBand) FFooterBand = nullptr;
  if (AComponent == FMaster) FMaster = nullptr;
}

// The evaluator gets its data sets and functions before it parses the expression, which may refer
// to both.
void TQRGroup::Prepare() {
  if (FParentReport) {
    Evaluator->SetDataSets(FParentReport->AllDataSets());
    Evaluator->SetEnvironment(FParentReport->Functions());
  }
  Evaluator->Prepare(FExpression);
  HasResult = false;
  PrintPageNumber = 1;
}

void TQRGroup::Unprepare() {
  Evaluator->UnPrepare();
  Evaluator->SetDataSets(nullptr);
}

void TQRGroup::EvaluateInto() {
  if (Evaluator->Prepared()) FGroupValue = Evaluator->Value();
}

// Compares the expression with the stored value and keeps the new one on a change. For the values
// A, A, B it returns true, false, true, the first because nothing was stored yet.
bool TQRGroup::CheckChange() {
  if (!Evaluator->Prepared()) return false;
  if (!HasResult) {
    FGroupValue = Evaluator->Value();
    HasResult = true;
    return true;
  }
  const TQREvResult V = Evaluator->Value();
  bool Changed = false;
  // Results of different kinds count as a change, so an integer 1 and a floating-point 1 belong to
  // different groups.
  if (V.Kind != FGroupValue.Kind) {
    Changed = true;
  } else {
    switch (V.Kind) {
      case resInt:
        Changed = V.intResult != FGroupValue.intResult;
        break;
      case resDouble:
        // Not-a-number counts as a change every time, so such records each start a group of their
        // own.
        Changed = std::isnan(V.dblResult) || std::isnan(FGroupValue.dblResult) || V.dblResult != FGroupValue.dblResult;
        break;
      case resString:
        Changed = V.StringVal != FGroupValue.StringVal;
        break;
      case resBool:
        Changed = V.booResult != FGroupValue.booResult;
        break;
      default:
        Changed = false;
        break;
    }
  }
  if (Changed) FGroupValue = V;
  return Changed;
}

// ---- controller bands
// -----------------------------------------------------------------------------------------------------

TQRControllerBand::TQRControllerBand(TComponent* AOwner) : TQRCustomBand(AOwner) {
  CreateController();
  FController->SetSelfCheck(this);
  FController->SetPrintBefore(false);
}

TQRControllerBand::~TQRControllerBand() { FController.reset(); }

// The band is the detail band of its own controller, which is how Execute comes to print it once
// per record.
void TQRControllerBand::CreateController() {
  auto* C = new TQRController(this);
  C->SetDetail(this);
  FController.reset(C);
}

void TQRControllerBand::AddBandsToList(TList* List) { AddChain(List, this); }

void TQRControllerBand::SetMaster(TComponent* Value) {
  // A chain of masters that leads back to this band is refused.
  for (TComponent* M = Value; M;) {
    if (M == this) return;
    auto* CB = dynamic_cast<TQRControllerBand*>(M);
    M = CB ? CB->Master() : nullptr;
  }
  FMaster = Value;
  TComponent* ControllerMaster = Value;
  FController->SetMaster(ControllerMaster);
  if (Value) Value->FreeNotification(this);
  if (FParentReport && !IsDestroying(FParentReport)) {
    FParentReport->SortBandList();
    FParentReport->SetBandValues();
  }
}

void TQRControllerBand::SetPrintBefore(bool Value) {
  FController->SetPrintBefore(Value);
  if (FParentReport && !IsDestroying(FParentReport)) {
    FParentReport->SortBandList();
    FParentReport->SetBandValues();
  }
}

// Hands the report on to the controller and makes it the master if none was chosen.
void TQRControllerBand::SetParentReport(TCustomVadidOro* Value) {
  TQRCustomBand::SetParentReport(Value);
  FController->SetParentReport(Value);
  if (Value && !FMaster) SetMaster(Value);
  if (!LocalVarCreated) CreateLocalVar();
}

void TQRControllerBand::SetName(const String& NewName) {
  // The function is registered under the band's name, so it must be removed while the old name
  // still holds.
  if (LocalVarCreated) DeleteLocalVar();
  TQRCustomBand::SetName(NewName);
  if (FParentReport) CreateLocalVar();
}

void TQRControllerBand::CreateLocalVar() {
  String E;
  GetLocalVarExpression(E);
  // With no expression or no report LocalVarCreated stays false, so a later SetParentReport tries
  // again.
  if (E.isEmpty() || !FParentReport) return;
  FParentReport->Functions()->AddFunction(Name(), E);
  LocalVarCreated = true;
}

void TQRControllerBand::DeleteLocalVar() {
  if (FParentReport) FParentReport->Functions()->DeleteFunction(Name());
  LocalVarCreated = false;
}

TQRSubDetail::TQRSubDetail(TComponent* AOwner) : TQRControllerBand(AOwner), FBands(new TQRSubDetailGroupBands(this)) {
  FQRBandType = rbSubDetail;
}

TQRSubDetail::~TQRSubDetail() = default;

void TQRSubDetail::SetHeaderBand(TQRCustomBand* Value) {
  // The header is kept by the controller, not by the band, and its type is set so that it prints
  // as a group header.
  SubController()->SetHeader(Value);
  if (Value) Value->SetBandType(rbGroupHeader);
}

void TQRSubDetail::SetFooterBand(TQRCustomBand* Value) {
  SubController()->SetFooter(Value);
  if (Value) Value->SetBandType(rbGroupFooter);
}

void TQRSubDetail::AddBandsToList(TList* List) {
  if (IsDestroying(this)) return;
  AddChain(List, HeaderBand());
  AddChain(List, this);
  AddChain(List, FooterBand());
}

void TQRSubDetail::Notification(TComponent* AComponent, TOperation Operation) {
  TQRControllerBand::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FMaster) FMaster = nullptr;
}

bool TQRSubDetailGroupBands::HasHeader() const { return FOwner->HeaderBand() != nullptr; }
bool TQRSubDetailGroupBands::HasFooter() const { return FOwner->FooterBand() != nullptr; }
TQRCustomBand* TQRSubDetailGroupBands::HeaderBand() const { return FOwner->HeaderBand(); }
TQRCustomBand* TQRSubDetailGroupBands::FooterBand() const { return FOwner->FooterBand(); }

// Creates a header when there is none, which needs a parent report. To remove it, deleting the
// band is enough: the controller's Notification clears the pointer.
void TQRSubDetailGroupBands::SetHasHeader(bool Value) {
  if (Value && !HasHeader() && FOwner->ParentReport())
    FOwner->SetHeaderBand(FOwner->ParentReport()->CreateBand(rbGroupHeader));
  else if (!Value && HasHeader())
    delete FOwner->HeaderBand();
}

void TQRSubDetailGroupBands::SetHasFooter(bool Value) {
  if (Value && !HasFooter() && FOwner->ParentReport())
    FOwner->SetFooterBand(FOwner->ParentReport()->CreateBand(rbGroupFooter));
  else if (!Value && HasFooter())
    delete FOwner->FooterBand();
}
