// The grid's clipboard actions (copy in six formats, paste from the best one, cut, delete of the selection)
// and the drivers' view of the grid's selection.
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/db/DBConsts.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/XMLSpreadsheetFormatEh.h"
#include "grid/exchange/DBGridEhImpExp.h"
#include "grid/exchange/DBGridEhImpExpInternal.h"
#include "grid/exchange/DBGridEhXMLSpreadsheetExp.h"

using namespace impexp_detail;

namespace {
// Registered when the unit starts and kept for the whole run.
const UINT VCLDBIFFormat = RegisterClipboardFormat(QStringLiteral("VCLDBIF"));
// The system returns the same number for the same name, so this spelling must match the one other
// programs register, or they no longer find the data.
const UINT CsvFormat = RegisterClipboardFormat(QStringLiteral("Csv"));
const UINT RtfFormat = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
}  // namespace

UINT CF_VCLDBIF() { return VCLDBIFFormat; }
UINT CF_CSV() { return CsvFormat; }
UINT CF_RICH_TEXT_FORMAT() { return RtfFormat; }

// Creates the exporter from its class reference and runs it once over the grid. The object lives
// only for this call, so it carries no state from one format to the next.
void ExportGridWithClassEh(TDBGridEhExportClass ExportClass, TCustomDBGridEh* Grid, TStream* Stream,
                           bool IsExportAll) {
  std::unique_ptr<TObject> Obj(ExportClass->CreateInstance());
  auto* E = dynamic_cast<TDBGridEhExport*>(Obj.get());
  // Obj still owns the instance when the cast fails and frees it as the exception leaves.
  if (!E) throw Exception(QStringLiteral("Not an export class: ") + ExportClass->ClassName());
  E->SetDBGridEh(Grid);
  E->ExportToStream(Stream, IsExportAll);
}

void ImportGridWithClassEh(TDBGridEhImportClass ImportClass, TCustomDBGridEh* Grid, TStream* Stream,
                           bool IsImportAll) {
  std::unique_ptr<TObject> Obj(ImportClass->CreateInstance());
  auto* I = dynamic_cast<TDBGridEhImport*>(Obj.get());
  if (!I) throw Exception(QStringLiteral("Not an import class: ") + ImportClass->ClassName());
  I->SetDBGridEh(Grid);
  I->ImportFromStream(Stream, IsImportAll);
}

// Copies the whole stream, whatever its position, into one clipboard format. When
// DBGridEhCopyToClipboard calls it, this open and close nest inside the caller's own pair.
void PutStreamToClipboardEh(UINT Format, TStream* Stream) {
  Clipboard()->Open();
  auto close = ScopeGuard([] { Clipboard()->Close(); });
  QByteArray Data;
  Data.resize(qsizetype(Stream->Size()));
  // Writing leaves the position at the end, where a read would find no bytes.
  Stream->SetPosition(0);
  Stream->ReadBuffer(Data.data(), Data.size());
  Clipboard()->SetBuffer(Word(Format), Data);
}

// Writes at the stream's current position and does not rewind, so a caller that wants to read must
// set the position back. An empty buffer leaves the stream as it was.
void GetStreamFromClipboardEh(UINT Format, TStream* Stream) {
  const QByteArray Data = Clipboard()->GetBuffer(Word(Format));
  if (!Data.isEmpty()) Stream->WriteBuffer(Data.constData(), Data.size());
}

// Renders the grid once per format through one reused stream. RequireDataSet comes first because
// it may raise, and at that point neither the clipboard nor the data set's controls need to be
// restored.
void DBGridEhCopyToClipboard(TCustomDBGridEh* Grid, bool All) {
  TDataSet* DS = RequireDataSet(Grid);
  Clipboard()->Open();
  DS->DisableControls();
  auto done = ScopeGuard([DS] {
    Clipboard()->Close();
    DS->EnableControls();
  });
  TMemoryStreamEh Stream;
  Stream.SetHalfMemoryDelta(65536);
  struct Item {
    TClass Class;
    UINT Format;
    Integer Terminator;  // zero bytes appended
  };
  // The terminator is as wide as one character of the format: one zero byte for byte text, two for
  // UTF-16, none for the formats that mark their own end.
  const Item Items[] = {{TDBGridEhExportAsText::StaticClass(), CF_TEXT, 1},
                        {TDBGridEhExportAsUnicodeText::StaticClass(), CF_UNICODETEXT, 2},
                        {TDBGridEhExportAsCSV::StaticClass(), CF_CSV(), 1},
                        {TDBGridEhExportAsRTF::StaticClass(), CF_RICH_TEXT_FORMAT(), 1},
                        {TDBGridEhExportAsVCLDBIF::StaticClass(), CF_VCLDBIF(), 0},
                        {TDBGridEhExportAsXMLSpreadsheet::StaticClass(), CF_XML_SPREADSHEET(), 0}};
  for (const Item& I : Items) {
    ExportGridWithClassEh(I.Class, Grid, &Stream, All);
    const char Zeros[2] = {0, 0};
    Stream.WriteBuffer(Zeros, I.Terminator);
    PutStreamToClipboardEh(I.Format, &Stream);
    // Without this the next format would be appended to the bytes of the one just stored.
    Stream.Clear();
  }
}

// Uses the first format present and ignores the rest. VCLDBIF leads because it keeps value types,
// nulls and binary data apart, which plain text cannot. With none of the three on the clipboard
// nothing happens.
void DBGridEhPasteFromClipboard(TCustomDBGridEh* Grid, bool All) {
  Clipboard()->Open();
  auto close = ScopeGuard([] { Clipboard()->Close(); });
  const std::pair<UINT, TClass> Order[] = {{CF_VCLDBIF(), TDBGridEhImportAsVCLDBIF::StaticClass()},
                                           {CF_UNICODETEXT, TDBGridEhImportAsUnicodeText::StaticClass()},
                                           {CF_TEXT, TDBGridEhImportAsText::StaticClass()}};
  for (const auto& [Format, Class] : Order) {
    if (!Clipboard()->HasFormat(Word(Format))) continue;
    TMemoryStream Stream;
    GetStreamFromClipboardEh(Format, &Stream);
    // GetStreamFromClipboardEh leaves the position behind the data it wrote.
    Stream.SetPosition(0);
    ImportGridWithClassEh(Class, Grid, &Stream, All);
    return;
  }
}

// The copy runs first, so an exception there leaves the records untouched. If the user cancels the
// delete question, the copy stays on the clipboard.
void DBGridEhCutToClipboard(TCustomDBGridEh* Grid, bool All) {
  DBGridEhCopyToClipboard(Grid, All);
  DBGridEhDeleteSelection(Grid, All);
}

namespace {

// Clears the given columns in the current record. A lookup column loses its key fields, since the
// shown text only follows from them. The method does not post the change itself.
void ClearRecordCells(TCustomDBGridEh* Grid, TDataSet* DS, TColumnsEhList& Cols) {
  for (Integer i = 0; i < Cols.Count(); ++i) {
    TColumnEh* C = Cols.Items(i);
    if (!C->CanModify(false)) continue;
    std::vector<TField*> Fields;
    if (C->LookupParams()->LookupActive())
      Fields = DS->GetFieldList(C->LookupParams()->KeyFieldNames());
    else if (C->Field())
      Fields.push_back(C->Field());
    for (TField* F : Fields) {
      // The field's own data set is edited, which need not be DS.
      TDataSet* FDS = F->DataSet();
      if (!FDS || !FDS->CanModify()) continue;
      FDS->Edit();
      // Edit may return without entering an edit state, and clearing a field outside one raises.
      if (FDS->State() == dsEdit || FDS->State() == dsInsert) F->Clear();
    }
  }
  (void)Grid;
}

}  // namespace

// Deletes whole records for selected rows or All, but only empties cells for a rectangle or
// columns. Unlike the copy, it returns silently when the grid has no data set.
void DBGridEhDeleteSelection(TCustomDBGridEh* Grid, bool All) {
  TDataSet* DS = GridDataSet(Grid);
  if (!DS) return;
  const TDBGridEhSelectionViewEh Sel = DBGridEhSelectionView(Grid);
  const TDBGridEhSelectionType Kind = All ? gstAll : Sel.SelectionType;
  if (Kind == gstNon) return;
  // Clearing whole columns is the one kind that runs without a question.
  if (Grid->Options().Contains(DBGridEh::dgConfirmDelete) && Kind != gstColumns) {
    TGridLibLanguageConsts* L = GridLibLanguageConsts();
    String Question;
    switch (Kind) {
      case gstRecordBookmarks:
        Question = Sel.Rows.size() < 2 ? SDeleteRecordQuestion
                                        : Format(L->DeleteMultipleRecordsQuestionEh(), {Integer(Sel.Rows.size())});
        break;
      case gstAll:
        Question = L->DeleteAllRecordsQuestionEh();
        break;
      default:
        Question = L->ClearSelectedCells();
        break;
    }
    // The answer comes before the controls are disabled, so a cancel has nothing to undo.
    if (MessageDlg(Question, mtConfirmation, mbOKCancel, 0) == mrCancel) return;
  }
  const TBookmark Saved = SaveBookmarkOf(DS);
  DS->DisableControls();
  auto enable = ScopeGuard([DS] { DS->EnableControls(); });
  TColumnsEhList Cols;
  switch (Kind) {
    case gstRecordBookmarks:
      // Sel is a copy, so the deletes cannot disturb this walk from the last bookmark to the
      // first. A bookmark that no longer names a record is skipped.
      for (auto It = Sel.Rows.rbegin(); It != Sel.Rows.rend(); ++It)
        if (GotoIfValid(DS, *It)) DS->Delete();
      // The grid's own selection still holds bookmarks of the records just deleted.
      DBGridEhClearSelection(Grid);
      break;
    case gstRectangle:
      FillColumns(Cols, Grid, Sel, Kind, false);
      if (GotoIfValid(DS, Sel.TopRow)) {
        while (!DS->Eof()) {
          ClearRecordCells(Grid, DS, Cols);
          // The comparison follows the clearing so that the bottom row is included; a rectangle of
          // one row ends after its first pass.
          if (DS->CompareBookmarks(DS->GetBookmark(), Sel.BottomRow) == 0) break;
          DS->Next();
        }
      }
      RestoreBookmarkOf(DS, Saved);
      break;
    case gstColumns:
      FillColumns(Cols, Grid, Sel, Kind, false);
      DS->First();
      while (!DS->Eof()) {
        ClearRecordCells(Grid, DS, Cols);
        DS->Next();
      }
      RestoreBookmarkOf(DS, Saved);
      break;
    case gstAll:
      DS->First();
      // A data set that refuses a delete keeps its records: stop instead of asking forever.
      while (!DS->Eof() && !DS->IsEmpty()) {
        const Integer Before = DS->RecordCount();
        DS->Delete();
        // With 5 records before, a count of 4 goes on and a count of 5 ends the loop.
        if (DS->RecordCount() >= Before) break;
      }
      break;
    case gstNon:
      break;
  }
}

// The data grid's clipboard actions run through the drivers above.
namespace {
// Holds no state; it lets the grid reach the free functions above through its clipboard interface.
class TExchangeClipboardEh : public TDBGridEhClipboardEh {
 public:
  void CopyToClipboard(TCustomDBGridEh* Grid, bool All) override { DBGridEhCopyToClipboard(Grid, All); }
  void PasteFromClipboard(TCustomDBGridEh* Grid, bool All) override { DBGridEhPasteFromClipboard(Grid, All); }
  void CutToClipboard(TCustomDBGridEh* Grid, bool All) override { DBGridEhCutToClipboard(Grid, All); }
  void DeleteSelection(TCustomDBGridEh* Grid, bool All) override { DBGridEhDeleteSelection(Grid, All); }
};

// The constant exists so that its initializer registers the actions at program start, without a
// call from elsewhere.
const bool ClipboardRegistered = [] {
  RegisterDBGridEhClipboard(new TExchangeClipboardEh);
  return true;
}();
}  // namespace
