// The memory table: copying structure and records from other data sets and into them.
#include "framework/db/DBConsts.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/MemTableEh.h"

#include "framework/controls/Messages.h"
#include "grid/memtable/DataDriverEh.h"

namespace {
// Copies records, and when asked the structure, between this table and other data sets, files and
// the form stream. Both loaders settle the structure first, then pair each target field with a
// source field, then build records one by one, so the field positions in the pairing hold for the
// whole loop. Scope guards undo temporary state on early returns and exceptions alike: disabled
// controls, batched view updates and replaced reader hooks. For form streaming the reader is
// handed the table's own internal storage object, and at design time Loaded trades immediate
// opening for a posted message.
bool IsAutoIncField(TField* F) { return F->AutoGenerateValue() == arAutoInc || F->DataType() == ftAutoInc; }
}  // namespace

// A RecordCount of 0 or less copies the whole source from its first row. Otherwise copying starts
// at the source's current row: standing on row 4 with RecordCount 3, it takes rows 4, 5 and 6, or
// fewer if the source ends.
Integer TCustomMemTableEh::LoadFromDataSet(TDataSet* Source, Integer RecordCount, TLoadMode Mode,
                                           bool UseCachedUpdates) {
  if (Source == this) return 0;
  const bool SourceWasActive = Source->Active();
  Source->DisableControls();
  DisableControls();
  // Also runs on the early returns below, so a source that was closed on entry is closed again
  // even when only its structure was copied.
  auto Restore = ScopeGuard([&] {
    EnableControls();
    Source->EnableControls();
    if (!SourceWasActive) Source->Close();
  });
  Source->Open();
  Source->CheckBrowseMode();
  Source->UpdateCursorPos();
  if (Mode == lmCopy || Mode == lmCopyStructureOnly) {
    Close();
    TMemTableDataEh* M = MemTableData();
    M->DestroyTable();
    BuildStructFromFields(M->DataStruct(), Source->Fields());
    // Clearing the flag first makes Update rebuild the definitions from the new structure instead
    // of keeping the old ones.
    FieldDefs()->SetUpdated(false);
    FieldDefs()->Update();
  }
  if (Mode == lmCopyStructureOnly) return 0;
  if (!Active()) Open();
  CheckBrowseMode();
  if (RecordCount <= 0) Source->First();
  Integer Copied = 0;
  if (Source->IsEmpty() || Source->Eof()) {
    First();
    return 0;
  }
  // Table field -> source field of the same name.
  std::vector<std::pair<TField*, TField*>> Map;
  // A target field without a namesake keeps a null source, and the loops below test for that
  // before copying.
  for (TField* F : Fields()->List())
    if (IsDataField(F)) Map.emplace_back(F, Source->FindField(F->FieldName()));
  TMemTableDataEh* M = MemTableData();
  TRecordsListEh* RL = M->RecordsList();
  const bool Posting = UseCachedUpdates && CachedUpdates();
  {
    BeginRecordsViewUpdate();
    auto End = ScopeGuard([this] { EndRecordsViewUpdate(false); });
    while (!Source->Eof() && (RecordCount <= 0 || Copied < RecordCount)) {
      // Posting sends each row through Append and Post like a user's edit; the other branch writes
      // straight into the storage.
      if (Posting) {
        Append();
        for (auto& [T, S] : Map)
          if (S && !(Mode == lmAppend && IsAutoIncField(T))) T->SetAsVariant(S->Value());
        Post();
      } else {
        TMemoryRecordEh* R = RL->NewRecord();
        try {
          for (auto& [T, S] : Map) {
            // FieldNo counts from 1 and the record's data from 0, so field number 3 is stored at
            // index 2.
            const Integer I = T->FieldNo() - 1;
            TMTDataFieldEh* DF = M->DataStruct()->DataFields(I);
            // Appended rows draw fresh numbers from this table's own counter, because the source's
            // numbers may already be in use here.
            if (Mode == lmAppend && (IsAutoIncField(T) || DF->AutoIncrement()))
              R->Data()[size_t(I)] = Variant(M->AutoIncrement()->Promote());
            else if (S)
              R->Data()[size_t(I)] = MTConvertValueForField(DF, S->Value());
          }
          RL->FetchRecord(R);
        } catch (...) {
          // Once attached, the record belongs to the storage; before that nobody else would free
          // it.
          if (!R->Attached()) delete R;
          throw;
        }
      }
      ++Copied;
      Source->Next();
    }
  }
  // Marks the view as stale and drops the buffered rows, which still show the table as it was
  // before the load.
  FRecordsViewUpdated = false;
  ClearBuffers();
  CursorPosChanged();
  First();
  return Copied;
}

Integer TCustomMemTableEh::LoadFromMemTableEh(TCustomMemTableEh* Source, Integer RecordCount, TLoadMode Mode,
                                              TMemTableLoadOptionsEh Options) {
  if (Source == this) return 0;
  const bool WasActive = Active();
  DisableControls();
  auto Enable = ScopeGuard([this] { EnableControls(); });
  TMemTableDataEh* M = MemTableData();
  TMemTableDataEh* SM = Source->MemTableData();
  if (Mode == lmCopy || Mode == lmCopyStructureOnly) {
    Close();
    M->DestroyTable();
    M->DataStruct()->Assign(SM->DataStruct());
  }
  // The source rows: storage records, visible tree nodes or view rows.
  std::vector<TMemoryRecordEh*> Rows;
  if (Mode != lmCopyStructureOnly) {
    // With the option set, rows come from the source's storage in storage order; without it, from
    // its view, so filtered-out rows are left behind.
    const bool Disregard = Options.Contains(tloDisregardFilterEh);
    TRecordsViewEh* V = Source->RecordsView();
    const Integer Total = Disregard ? SM->RecordsList()->Count() : V->Count();
    Integer Start = 0, Count = Total;
    if (RecordCount > 0) {
      TMemoryRecordEh* Cur = Source->Active() ? Source->Rec() : nullptr;
      // The start is looked up in the same list the rows are taken from. With no current record,
      // or one not in that list, copying starts at 0.
      Start = !Cur ? 0 : Disregard ? Cur->Index() : V->IndexOfRec(Cur);
      if (Start < 0) Start = 0;
      // Keeps the range inside the list: with 10 rows, Start 8 and RecordCount 5, only 2 rows are
      // taken.
      Count = std::min(RecordCount, Total - Start);
    }
    for (Integer I = Start; I < Start + Count; ++I) Rows.push_back(Disregard ? SM->RecordsList()->Rec(I) : V->Rec(I));
  }
  TRecordsListEh* RL = M->RecordsList();
  TMTDataStructEh* S = M->DataStruct();
  TMTDataStructEh* SS = SM->DataStruct();
  std::vector<Integer> Map;  // target field -> source field
  // Appending pairs fields by name because the structures may differ. After a structure copy the
  // positions agree, so the index itself serves; -1 leaves the target field unset.
  for (Integer I = 0; I < S->Count(); ++I)
    Map.push_back(Mode == lmAppend ? SS->FieldIndex(S->DataFields(I)->FieldName()) : (I < SS->Count() ? I : -1));
  Integer Copied = 0;
  {
    RL->BeginUpdate();
    auto End = ScopeGuard([RL] { RL->EndUpdate(); });
    for (TMemoryRecordEh* SR : Rows) {
      TMemoryRecordEh* R = RL->NewRecord();
      try {
        for (size_t I = 0; I < Map.size(); ++I)
          if (Map[I] >= 0)
            R->Data()[I] = MTConvertValueForField(S->DataFields(Integer(I)), SR->Data().at(size_t(Map[I])));
        // Going through the view or straight to the storage is the only difference the cached
        // updates option makes here.
        if (Options.Contains(tloUseCachedUpdatesEh))
          FRecordsView->AddRecord(R);
        else
          RL->FetchRecord(R);
      } catch (...) {
        if (!R->Attached()) delete R;
        throw;
      }
      ++Copied;
    }
  }
  if (Options.Contains(tloOpenOnLoad) || WasActive) {
    if (!Active()) Open();
  }
  if (Active()) {
    RefreshView();
    // Takes over the source's column order, clamped to the fields present: source index 7 in a
    // table of 5 fields becomes 4.
    for (TField* F : Fields()->List())
      if (TField* SF = Source->FindField(F->FieldName())) F->SetIndex(std::min(SF->Index(), Fields()->Count() - 1));
  }
  return Copied;
}

// Appends to Dest, matching fields by name. A positive RecordCount starts at this table's current
// row, and the cursor stays where the copying ended. Dest is left open, even if it was closed
// before.
Integer TCustomMemTableEh::SaveToDataSet(TDataSet* Dest, Integer RecordCount) {
  if (Dest == this) return 0;
  CheckBrowseMode();
  UpdateCursorPos();
  DisableControls();
  Dest->DisableControls();
  auto Enable = ScopeGuard([&] {
    Dest->EnableControls();
    EnableControls();
  });
  if (Dest->Active())
    Dest->CheckBrowseMode();
  else
    Dest->Open();
  if (RecordCount <= 0) First();
  std::vector<std::pair<TField*, TField*>> Map;
  for (TField* D : Dest->Fields()->List())
    if (D->FieldKind() == fkData)
      if (TField* S = FindField(D->FieldName())) Map.emplace_back(D, S);
  Integer Copied = 0;
  while (!Eof() && (RecordCount <= 0 || Copied < RecordCount)) {
    Dest->Append();
    try {
      for (auto& [D, S] : Map) D->SetAsVariant(S->Value());
      Dest->Post();
    } catch (...) {
      // A failed assignment or Post leaves Dest inserting; cancelling drops the half-filled row
      // before the exception goes on.
      if (Dest->State() == dsInsert) Dest->Cancel();
      throw;
    }
    ++Copied;
    Next();
  }
  Dest->First();
  return Copied;
}

void TCustomMemTableEh::SaveToFile(const String& FileName, TDfmStreamFormatEh Format) {
  MemTableData()->SaveToFile(FileName, Format);
}

void TCustomMemTableEh::LoadFromFile(const String& FileName) {
  const bool WasActive = Active();
  Close();
  // Reopens a table that was open even when loading the file throws.
  auto Reopen = ScopeGuard([this, WasActive] {
    if (WasActive) Open();
  });
  MemTableData()->LoadFromFile(FileName);
}

// ---- the storage in the form stream -------------------------------------------------------------------------------
void TCustomMemTableEh::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TDataSet::GetChildren(Proc, Root);
  TMemTableDataEh* M = FInternMemTableData;
  if (FExternalMemData || !M) return;
  // Without a driver the form is the only source of the rows, so they are stored with the
  // structure. With a driver only the structure can be stored, and only if the option asks for it.
  if (!FDataDriver) {
    if (M->IsEmpty()) return;
    M->StoreStructInStream = true;
    M->StoreRecordsInStream = true;
  } else if (Options().Contains(mtoPersistentStructEh)) {
    M->StoreStructInStream = true;
    M->StoreRecordsInStream = false;
  } else {
    return;
  }
  Proc(M);
}

// Hooks the reader for the time of this component's reading, so that streamed storage is read into
// the existing FInternMemTableData rather than into a second object. Calls that don't concern it
// go on to the previous hooks.
void TCustomMemTableEh::ReadState(TReader* Reader) {
  const TCreateComponentEvent OldCreate = Reader->OnCreateComponent;
  const TAncestorNotFoundEvent OldAncestor = Reader->OnAncestorNotFound;
  auto Restore = ScopeGuard([&] {
    Reader->OnCreateComponent = OldCreate;
    Reader->OnAncestorNotFound = OldAncestor;
  });
  Reader->OnCreateComponent = [this, OldCreate](TReader* R, TClass C, TComponent*& Component) {
    if (C && C->InheritsFrom(TMemTableDataEh::StaticClass()) && FInternMemTableData) {
      Component = FInternMemTableData;
      R->HandedExisting();
      return;
    }
    if (OldCreate) OldCreate(R, C, Component);
  };
  Reader->OnAncestorNotFound = [this, OldAncestor](TReader* R, const String& Name, TClass C, TComponent*& Component) {
    if (Name == QStringLiteral("MemTableData") && FInternMemTableData) {
      Component = FInternMemTableData;
      return;
    }
    if (OldAncestor) OldAncestor(R, Name, C, Component);
  };
  TDataSet::ReadState(Reader);
}

void TCustomMemTableEh::PostponeActivation() {
  // The window is created on first use and kept for later calls.
  if (!FActivationWnd) FActivationWnd = AllocateHWnd([this](TMessage& M) { ActivationWndProc(M); });
  PostMessage(FActivationWnd, WM_USER, 0, 0);
}

// Runs when the posted message is dispatched. If the connection is still postponed, the table
// queues itself with the driver instead of opening.
void TCustomMemTableEh::ActivationWndProc(TMessage& Message) {
  if (Message.Msg != WM_USER) return;
  if (FDataDriver && FDataDriver->ConnectionIsPostponed())
    FDataDriver->AddPostponedActivationDataSet(this);
  else
    SetActive(true);
}

void TCustomMemTableEh::Loaded() {
  FInLoaded = true;
  auto Done = ScopeGuard([this] { FInLoaded = false; });
  // In the designer the driver's connection may not be ready while the form loads: open once the message queue runs.
  if (ComponentState().Contains(csDesigning) && StreamedActive()) {
    // Must come before the inherited Loaded, which would otherwise open the table at once.
    SetStreamedActive(false);
    PostponeActivation();
  }
  TDataSet::Loaded();
  if (FTreeList->FLoadingActive) {
    FTreeList->FLoadingActive = false;
    FTreeList->SetActive(true);
  }
}
