// The export and import drivers: selection walks, footer sums, the shared value rules, and the
// tab-separated text and CSV formats.
#include "grid/exchange/DBGridEhImpExp.h"

#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/exchange/DBGridEhImpExpInternal.h"

// Moves grid cells between a data set and a byte stream. An export run settles the columns, walks
// the records by selection kind and hands each row to virtual row and cell methods, where a format
// adds its separators, quoting and encoding; sum and count footers are added up along the same
// walk. An import run goes the other way: a small state machine cuts text into cells, and each is
// assigned to a column of the current record. The stream, column list and end-of-input flag are
// fields set as a run starts, so row and cell methods work only inside a run.
IMPLEMENT_CLASS(TDBGridEhExport, TObject)
IMPLEMENT_CLASS(TDBGridEhExportAsText, TDBGridEhExport)
IMPLEMENT_CLASS(TDBGridEhExportAsUnicodeText, TDBGridEhExportAsText)
IMPLEMENT_CLASS(TDBGridEhExportAsCSV, TDBGridEhExportAsText)
IMPLEMENT_CLASS(TDBGridEhImport, TObject)
IMPLEMENT_CLASS(TDBGridEhImportAsText, TDBGridEhImport)
IMPLEMENT_CLASS(TDBGridEhImportAsUnicodeText, TDBGridEhImportAsText)

namespace impexp_detail {

TDataSet* GridDataSet(TCustomDBGridEh* Grid) {
  TDataSource* DS = Grid ? Grid->DataSource() : nullptr;
  return DS ? DS->DataSet() : nullptr;
}

TDataSet* RequireDataSet(TCustomDBGridEh* Grid) {
  TDataSet* DS = GridDataSet(Grid);
  if (!DS) throw Exception(QStringLiteral("Grid has no data set"));
  return DS;
}

// An empty data set has no record to return to; the empty bookmark stands for that, and
// RestoreBookmarkOf then does nothing.
TBookmark SaveBookmarkOf(TDataSet* DS) { return DS->IsEmpty() ? TBookmark() : DS->GetBookmark(); }

// Checked again on the way back because the run may have closed the data set or made the bookmark
// invalid; the cursor then stays where it is.
void RestoreBookmarkOf(TDataSet* DS, const TBookmark& B) {
  if (!B.isEmpty() && DS->Active() && DS->BookmarkValid(B)) DS->GotoBookmark(B);
}

bool GotoIfValid(TDataSet* DS, const TBookmark& B) {
  if (B.isEmpty() || !DS->BookmarkValid(B)) return false;
  DS->GotoBookmark(B);
  return true;
}

// Works per UTF-16 unit, low byte first: U+0416 becomes the bytes 16 04, and a surrogate pair
// simply takes four bytes.
QByteArray Utf16LEBytes(const String& S) {
  QByteArray R;
  R.resize(S.size() * 2);
  for (qsizetype i = 0; i < S.size(); ++i) {
    const char16_t u = S.at(i).unicode();
    R[2 * i] = char(u & 0xFF);
    R[2 * i + 1] = char(u >> 8);
  }
  return R;
}

// Turns a selection kind into the ordered list of columns that the run reads or fills. ForImport
// matters only for gstNon.
void FillColumns(TColumnsEhList& List, TCustomDBGridEh* Grid, const TDBGridEhSelectionViewEh& Sel,
                 TDBGridEhSelectionType Kind, bool ForImport) {
  List.Clear();
  TColumnsEhList* Visible = Grid->VisibleColumns();
  switch (Kind) {
    case gstRecordBookmarks:
    case gstAll:
      for (Integer i = 0; i < Visible->Count(); ++i) List.Add(Visible->Items(i));
      break;
    case gstRectangle:
      // The bounds index all columns of the grid, hidden ones included, so hidden columns are
      // skipped here. With bounds 1 to 3 and column 2 hidden, the list holds columns 1 and 3; a
      // RightCol of -1 gives an empty list.
      for (Integer i = std::max(0, Sel.LeftCol); i <= Sel.RightCol && i < Grid->Columns()->Count(); ++i) {
        TColumnEh* C = static_cast<TColumnEh*>(Grid->Columns()->Items(i));
        if (C->Visible()) List.Add(C);
      }
      break;
    case gstColumns:
      for (TColumnEh* C : Sel.Columns) List.Add(C);
      break;
    // Without a selection an export takes the focused column alone, while an import may spread
    // over several cells and so takes the visible columns from the focused one to the right.
    case gstNon: {
      const Integer Idx = Grid->SelectedIndex();
      if (Idx < 0 || Idx >= Grid->Columns()->Count()) break;
      if (!ForImport) {
        List.Add(Grid->Columns()->Items(Idx));
      } else {
        for (Integer i = Idx; i < Grid->Columns()->Count(); ++i) {
          TColumnEh* C = static_cast<TColumnEh*>(Grid->Columns()->Items(i));
          if (C->Visible()) List.Add(C);
        }
      }
      break;
    }
  }
}

}  // namespace impexp_detail

using namespace impexp_detail;

void WriteToStreamEh(TStream* Stream, const void* Buffer, Int64 Count) {
  if (auto* M = dynamic_cast<TMemoryStream*>(Stream)) {
    const Int64 Need = M->Position() + Count;
    // Need counts from the current position, so overwriting existing bytes does not grow the
    // stream. With capacity 8192, position 8000 and 500 bytes to write, Need is 8500 and the
    // capacity becomes 16384; Need wins when one write exceeds double the capacity, or when the
    // capacity is still 0.
    if (Need > M->Capacity()) M->SetCapacity(std::max(Need, M->Capacity() * 2));
  }
  Stream->WriteBuffer(Buffer, Count);
}

// ---- export -------------------------------------------------------------------------------------------------
TDBGridEhExport::TDBGridEhExport() : FColCellParamsEh(std::make_unique<TColCellParamsEh>()) {}
TDBGridEhExport::~TDBGridEhExport() = default;

// Runs one export: columns first, then BeginExport, titles, data rows, footer rows and EndExport.
// EndExport is reached only when nothing threw, and it runs after the controls are enabled again.
void TDBGridEhExport::ExportToStream(TStream* AStream, bool IsExportAll) {
  FStream = AStream;
  TDataSet* DS = RequireDataSet(FDBGridEh);
  const TDBGridEhSelectionViewEh Sel = DBGridEhSelectionView(FDBGridEh);
  const TDBGridEhSelectionType Kind = IsExportAll ? gstAll : Sel.SelectionType;
  TColumnsEhList Cols;
  FillColumns(Cols, FDBGridEh, Sel, Kind, false);
  // FExpCols points at a local list, so the guard must clear it before the list goes away. The
  // footer methods read it during the walk.
  FExpCols = &Cols;
  auto clearCols = ScopeGuard([this] { FExpCols = nullptr; });

  // Without a selection just the focused cell of the current record goes out, with no titles or
  // footers and no cursor movement. With no record or no column the method returns before
  // BeginExport, so EndExport does not run either.
  if (Kind == gstNon) {
    if (DS->IsEmpty() || Cols.Count() == 0) return;
    DS->DisableControls();
    {
      auto enable = ScopeGuard([DS] { DS->EnableControls(); });
      BeginExport();
      ExportDataRow(&Cols);
    }
    EndExport();
    return;
  }

  DS->DisableControls();
  const TBookmark Saved = SaveBookmarkOf(DS);
  {
    auto restore = ScopeGuard([DS, &Saved] {
      // The record is restored before the controls are enabled, so that they come back showing the
      // saved record and not the last one exported.
      RestoreBookmarkOf(DS, Saved);
      DS->EnableControls();
    });
    // One zeroed total per footer row and column, stored row by row. With 3 columns, column 2 of
    // footer row 1 sits at 2 + 1 * 3 = 5; GetExportedFooterValue uses the same formula.
    FooterValues.assign(size_t(std::max(0, FDBGridEh->FooterRowCount())) * size_t(Cols.Count()), Currency());
    BeginExport();
    if (FDBGridEh->Options().Contains(DBGridEh::dgTitles)) ExportTitleRow(&Cols);
    switch (Kind) {
      case gstRecordBookmarks:
        for (const TBookmark& B : Sel.Rows) {
          // A selected record whose bookmark is no longer valid is left out of both the rows and
          // the totals.
          if (!GotoIfValid(DS, B)) continue;
          AccumulateFooterValues();
          ExportDataRow(&Cols);
        }
        break;
      case gstRectangle:
        // This break leaves only the switch: the footer rows below are still written, with totals
        // of zero.
        if (!GotoIfValid(DS, Sel.TopRow)) break;
        while (!DS->Eof()) {
          ExportDataRow(&Cols);
          AccumulateFooterValues();
          // Tested after the row is written, so the bottom record is included. If the walk never
          // meets it, the export runs on to the end of the data set.
          if (DS->CompareBookmarks(DS->GetBookmark(), Sel.BottomRow) == 0) break;
          DS->Next();
        }
        break;
      default: {
        const Integer N = DS->RecordCount();
        DS->First();
        while (!DS->Eof()) {
          ExportDataRow(&Cols);
          AccumulateFooterValues();
          // For a sequenced data set the walk ends on the record numbered N, the count taken
          // before the first row, without stepping past it. Other data sets run until Eof.
          if (DS->IsSequenced() && DS->RecNo() >= N) break;
          DS->Next();
        }
        break;
      }
    }
    // Footers come after the walk because only then are the totals complete.
    for (Integer r = 0; r < FDBGridEh->FooterRowCount(); ++r) ExportFooterRow(&Cols, r);
  }
  EndExport();
}

void TDBGridEhExport::ExportToFile(const String& FileName, bool IsExportAll) {
  TFileStream File(FileName, fmCreate);
  ExportToStream(&File, IsExportAll);
}

TField* TDBGridEhExport::FooterField(TColumnEh* Column, Integer FooterNo) {
  TDataSet* DS = GridDataSet(FDBGridEh);
  TColumnFooterEh* F = Column->UsedFooter(FooterNo);
  if (!DS || !F) return nullptr;
  return DS->FindField(F->FieldName().isEmpty() ? Column->FieldName() : F->FieldName());
}

// Adds the current record to the running totals, so the walk must call it exactly once for each
// exported record. Footers of other value types are skipped; PrepareFooterCell asks the grid for
// their text.
void TDBGridEhExport::AccumulateFooterValues() {
  const Integer n = FExpCols->Count();
  for (Integer r = 0; r < FDBGridEh->FooterRowCount(); ++r)
    for (Integer c = 0; c < n; ++c) {
      TColumnEh* Col = FExpCols->Items(c);
      TColumnFooterEh* F = Col->UsedFooter(r);
      if (!F || (F->ValueType() != fvtSum && F->ValueType() != fvtCount)) continue;
      TField* Fld = FooterField(Col, r);
      if (!Fld) continue;
      Currency& Entry = FooterValues[size_t(c + r * n)];
      // A count grows for every record, even where the field is null, while a sum passes over
      // nulls. Values 5, null and 7 give a count of 3 or a sum of 12.
      if (F->ValueType() == fvtCount)
        Entry += Currency(1);
      else if (!Fld->IsNull())
        Entry += Currency(Fld->AsFloat());
    }
}

// Turns a finished total into text. A count needs no field; a sum is formatted by the type of its
// field, with the footer's display format taking precedence over the field's own.
String TDBGridEhExport::GetExportedFooterValue(Integer FooterNo, Integer Position) {
  TColumnEh* Col = FExpCols->Items(Position);
  TColumnFooterEh* F = Col->UsedFooter(FooterNo);
  const Currency V = FooterValues[size_t(Position + FooterNo * FExpCols->Count())];
  const TFormatSettings& FS = ExportFormatSettings();
  if (F->ValueType() == fvtCount)
    return F->DisplayFormat().isEmpty() ? FloatToStr(V.ToDouble(), FS) : FormatFloat(F->DisplayFormat(), V.ToDouble(), FS);
  TField* Fld = FooterField(Col, FooterNo);
  if (!Fld) return String();
  String Fmt = F->DisplayFormat();
  if (Fmt.isEmpty())
    if (auto* NF = dynamic_cast<TNumericField*>(Fld)) Fmt = NF->DisplayFormat();
  switch (Fld->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      // Currency keeps its value as an integer scaled by 10000, so a sum of 12 is held as 120000
      // and the division gives back 12 without passing through floating point.
      return Fmt.isEmpty() ? IntToStr(Int64(V.Val / 10000)) : FormatFloat(Fmt, V.ToDouble(), FS);
    case ftFloat:
    case ftCurrency: {
      if (!Fmt.isEmpty()) return FormatFloat(Fmt, V.ToDouble(), FS);
      auto* FF = dynamic_cast<TFloatField*>(Fld);
      if (FF && FF->IsCurrency()) return FloatToStrF(V.ToDouble(), ffCurrency, 15, FS.CurrencyDecimals, FS);
      return FloatToStrF(V.ToDouble(), ffGeneral, 15, 0, FS);
    }
    case ftBCD:
    case ftFMTBcd: {
      if (!Fmt.isEmpty()) return FormatCurr(Fmt, V, FS);
      bool IsCurr = false;
      if (auto* B = dynamic_cast<TBCDField*>(Fld)) IsCurr = B->IsCurrency();
      if (auto* B = dynamic_cast<TFMTBCDField*>(Fld)) IsCurr = B->IsCurrency();
      return IsCurr ? CurrToStrF(V, ffCurrency, FS.CurrencyDecimals, FS) : CurrToStrF(V, ffGeneral, 0, FS);
    }
    // Sums over other field types have no text form here and give an empty footer cell.
    default:
      return String();
  }
}

// Loads the column's defaults first, then lets the grid's event and after it the column change
// them, so the later step has the last word. The data set must stand on the record being exported.
void TDBGridEhExport::PrepareDataCell(TColumnEh* Column, TFont* ScratchFont) {
  TColCellParamsEh* P = FColCellParamsEh.get();
  // The scratch font is shared by all cells of a row; assigning it afresh keeps a handler's change
  // to one cell from leaking into the next, and the column's own font stays untouched.
  ScratchFont->Assign(Column->Font());
  P->FRow = -1;
  P->FCol = -1;
  P->FState = TGridDrawState();
  P->FFont = ScratchFont;
  P->FBackground = Column->Color();
  P->FAlignment = Column->Alignment();
  P->FImageIndex = Column->GetImageIndex();
  P->FText = Column->DisplayText();
  P->FCheckboxState = Column->CheckboxState();
  if (FDBGridEh->OnGetCellParams) {
    TColor Background = Column->Color();
    FDBGridEh->OnGetCellParams(FDBGridEh, Column, ScratchFont, Background, TGridDrawState());
    P->FBackground = Background;
  }
  Column->GetColCellParams(false, P);
}

void TDBGridEhExport::ExportDataRow(TColumnsEhList* Columns) {
  TFont Scratch;
  for (Integer i = 0; i < Columns->Count(); ++i) {
    TColumnEh* C = Columns->Items(i);
    PrepareDataCell(C, &Scratch);
    ExportDataCell(C, FColCellParamsEh.get());
  }
}

// The value is worked out before the event runs, so a handler sees the finished text and can
// replace it. Position is the place in the export list and finds the total, whereas the event
// receives the column's index in the grid.
void TDBGridEhExport::PrepareFooterCell(TColumnEh* Column, Integer Position, Integer FooterNo, TFont* ScratchFont,
                                        TColor& Background, TAlignment& Alignment, String& Value) {
  TColumnFooterEh* F = Column->UsedFooter(FooterNo);
  ScratchFont->Assign(F->Font());
  Background = F->Color();
  Alignment = F->Alignment();
  if (F->ValueType() == fvtSum || F->ValueType() == fvtCount)
    Value = GetExportedFooterValue(FooterNo, Position);
  else
    Value = FDBGridEh->GetFooterValue(FooterNo, Column);
  if (FDBGridEh->OnGetFooterParams)
    FDBGridEh->OnGetFooterParams(FDBGridEh, Column->Index(), FooterNo, Column, ScratchFont, Background, Alignment,
                                 TGridDrawState(), Value);
}

void TDBGridEhExport::ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo) {
  TFont Scratch;
  for (Integer i = 0; i < Columns->Count(); ++i) {
    TColumnEh* C = Columns->Items(i);
    TColor Background;
    TAlignment Alignment;
    String Value;
    PrepareFooterCell(C, i, FooterNo, &Scratch, Background, Alignment, Value);
    ExportFooterCell(i, FooterNo, C, &Scratch, Background, Alignment, Value);
  }
}

const TFormatSettings& TDBGridEhExport::ExportFormatSettings() const { return FormatSettings; }

// ---- tab-separated text and CSV -------------------------------------------------------------------------
void TDBGridEhExportAsText::ExportToStream(TStream* AStream, bool IsExportAll) {
  // Reset for each run, so that an exporter used again does not begin with a line break.
  FirstRec = true;
  TDBGridEhExport::ExportToStream(AStream, IsExportAll);
}

void TDBGridEhExportAsText::WriteText(const String& Text) { WriteBytes(AnsiString(Text).Bytes()); }

// The line break goes in front of every row but the first, so the output does not end with one.
// StartCell treats tabs the same way, with FirstCell set again at the start of each data or footer
// row.
void TDBGridEhExportAsText::StartRow() {
  if (FirstRec)
    FirstRec = false;
  else
    WriteText(QStringLiteral("\r\n"));
}

void TDBGridEhExportAsText::StartCell() {
  if (FirstCell)
    FirstCell = false;
  else
    WriteText(QStringLiteral("\t"));
}

void TDBGridEhExportAsText::ExportTitleRow(TColumnsEhList* Columns) {
  StartRow();
  String Row;
  for (Integer i = 0; i < Columns->Count(); ++i) {
    Row += Columns->Items(i)->Title()->Caption();
    if (i < Columns->Count() - 1) Row += u'\t';
  }
  WriteText(Row);
}

void TDBGridEhExportAsText::ExportDataRow(TColumnsEhList* Columns) {
  StartRow();
  FirstCell = true;
  TDBGridEhExport::ExportDataRow(Columns);
}

void TDBGridEhExportAsText::ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo) {
  StartRow();
  FirstCell = true;
  TDBGridEhExport::ExportFooterRow(Columns, FooterNo);
}

void TDBGridEhExportAsText::ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) {
  StartCell();
  // Numbers may go out as they are edited (no thousands separators or display masks), when the grid's centre asks.
  const bool EditText = Column && dynamic_cast<TNumericField*>(Column->Field()) && DBGridEh() &&
                        DBGridEh()->ActualCenter()->PreferEditFormatForNumberFields();
  WriteText(EditText ? Column->EditText() : CellParams->FText);
}

void TDBGridEhExportAsText::ExportFooterCell(Integer, Integer, TColumnEh*, TFont*, TColor, TAlignment,
                                             const String& Value) {
  StartCell();
  WriteText(Value);
}

// Only the encoding differs from the parent class: its separators and line breaks also pass
// through WriteText and so come out as two bytes per unit.
void TDBGridEhExportAsUnicodeText::WriteText(const String& Text) { WriteBytes(Utf16LEBytes(Text)); }

// Returns a reference, so assigning to the result changes the default for exporters created later;
// existing ones keep the character they copied.
Char& DefaultCsvSeparator() {
  static Char Value = u';';
  return Value;
}

Char& DefaultCsvQuoteChar() {
  static Char Value = u'"';
  return Value;
}

TDBGridEhExportAsCSV::TDBGridEhExportAsCSV() : FSeparator(DefaultCsvSeparator()), FQuoteChar(DefaultCsvQuoteChar()) {}

String TDBGridEhExportAsCSV::Quoted(const String& Text) const {
  // AnsiQuotedStr wraps the text and doubles quote characters inside it, so a"b becomes "a""b". A
  // quote character of 0 turns quoting off.
  return FQuoteChar.unicode() == 0 ? Text : AnsiQuotedStr(Text, FQuoteChar);
}

void TDBGridEhExportAsCSV::StartRow() {
  if (FirstRec)
    FirstRec = false;
  else
    FStringValue += QStringLiteral("\r\n");
}

void TDBGridEhExportAsCSV::StartCell() {
  if (FirstCell)
    FirstCell = false;
  else if (FSeparator.unicode() != 0)
    FStringValue += FSeparator;
}

void TDBGridEhExportAsCSV::ExportTitleRow(TColumnsEhList* Columns) {
  StartRow();
  for (Integer i = 0; i < Columns->Count(); ++i) {
    FStringValue += Quoted(Columns->Items(i)->Title()->Caption());
    if (i < Columns->Count() - 1 && FSeparator.unicode() != 0) FStringValue += FSeparator;
  }
}

void TDBGridEhExportAsCSV::ExportDataCell(TColumnEh*, TColCellParamsEh* CellParams) {
  StartCell();
  FStringValue += Quoted(CellParams->FText);
}

void TDBGridEhExportAsCSV::ExportFooterCell(Integer, Integer, TColumnEh*, TFont*, TColor, TAlignment,
                                            const String& Value) {
  StartCell();
  FStringValue += Quoted(Value);
}

// The rows have only been gathered in FStringValue until now. As a failed run does not get here,
// it leaves nothing of the text in the stream.
void TDBGridEhExportAsCSV::EndExport() {
  TDBGridEhExportAsText::EndExport();
  WriteBytes(AnsiString(FStringValue).Bytes());
}

// ---- import -------------------------------------------------------------------------------------------------
void TDBGridEhImport::ImportFromFile(const String& FileName, bool IsImportAll) {
  TFileStream File(FileName, fmOpenRead);
  ImportFromStream(&File, IsImportAll);
}

void TDBGridEhImport::ImportRow(TColumnsEhList* Columns) {
  for (Integer i = 0; i < Columns->Count(); ++i) ImportValue(Columns->Items(i));
}

// Fills existing records according to the selection, then adds new ones in insert mode. Every
// format must set Eos once its input is used up, because the insert loop below has no other normal
// end.
void TDBGridEhImport::ImportFromStream(TStream* AStream, bool IsImportAll) {
  FStream = AStream;
  Eos = false;
  TDataSet* DS = RequireDataSet(FDBGridEh);
  // Importing all is reduced to the case without a selection, started from the first record and
  // first visible column. This must happen before the selection and the cursor state are read
  // below.
  if (IsImportAll) {
    DBGridEhClearSelection(FDBGridEh);
    DS->First();
    TColumnsEhList* V = FDBGridEh->VisibleColumns();
    if (V->Count() > 0) FDBGridEh->SetSelectedIndex(V->Items(0)->Index());
  }
  const TDBGridEhSelectionViewEh Sel = DBGridEhSelectionView(FDBGridEh);
  const TDBGridEhSelectionType Kind = IsImportAll ? gstNon : Sel.SelectionType;
  // Cursor at the end means new records are appended; a data set already in insert state skips the
  // overwriting part altogether and gets no saved bookmark.
  bool AppendMode = DS->Eof();
  bool InsertMode = DS->State() == dsInsert;
  const TBookmark Saved = InsertMode ? TBookmark() : SaveBookmarkOf(DS);
  DS->DisableControls();
  {
    auto restore = ScopeGuard([&] {
      // InsertMode is captured by reference and read when the guard runs. If the gstNon branch has
      // switched it on, the cursor stays where the import ended.
      if (!InsertMode) RestoreBookmarkOf(DS, Saved);
      DS->EnableControls();
    });
    TColumnsEhList Cols;
    FillColumns(Cols, FDBGridEh, Sel, Kind, true);
    FImpCols = &Cols;
    auto clearCols = ScopeGuard([this] { FImpCols = nullptr; });
    ReadPrefix();
    Integer Count = 0;
    auto PostIfEditing = [DS] {
      if (DS->State() == dsEdit || DS->State() == dsInsert) DS->Post();
    };
    if (!InsertMode) {
      switch (Kind) {
        case gstRecordBookmarks:
          // The selection, not the input, sets the number of steps. With more selected records
          // than input rows, the text formats return from ImportRow at once and leave the
          // remaining records unchanged.
          for (const TBookmark& B : Sel.Rows)
            if (GotoIfValid(DS, B)) ImportRow(&Cols);
          break;
        case gstRectangle:
          if (!GotoIfValid(DS, Sel.TopRow)) break;
          while (!DS->Eof()) {
            ImportRow(&Cols);
            if (DS->CompareBookmarks(DS->GetBookmark(), Sel.BottomRow) == 0) break;
            DS->Next();
          }
          break;
        case gstColumns:
        case gstAll:
          DS->First();
          while (!DS->Eof()) {
            ImportRow(&Cols);
            DS->Next();
          }
          break;
        // Overwrites from the current record downwards until the input or the data set ends. If
        // rows are left over and the grid allows appending, the insert loop adds them: five rows
        // pasted on the second last record overwrite two and append three.
        case gstNon:
          RestoreBookmarkOf(DS, Saved);
          while (!DS->Eof()) {
            ImportRow(&Cols);
            if (Eos) break;
            DS->Next();
            ++Count;
          }
          // Count is above 0 once the walk has moved past a record; a single overwritten row is
          // not posted here.
          if (Count > 0) PostIfEditing();
          if (FDBGridEh->AllowedOperations().Contains(alopAppendEh)) AppendMode = InsertMode = true;
          break;
      }
    }
    if (InsertMode) {
      while (!Eos) {
        if (Count > 0) PostIfEditing();
        if (AppendMode)
          DS->Append();
        else
          DS->Insert();
        ImportRow(&Cols);
        // Insert places a record before the current one. Without this step each new row would land
        // in front of the previous one, and the input would arrive in reverse order.
        if (!AppendMode && !Eos) DS->Next();
        ++Count;
      }
      // Count also includes the rows overwritten above. A lone new record is not posted here and
      // stays open for editing.
      if (Count > 1) PostIfEditing();
    }
  }
  EndImport();
}

bool TDBGridEhImport::PrepareColumnForValue(TColumnEh* Column, TField* Field) {
  if (!Field || !Column->CanModify(false)) return false;
  TDataSet* DS = Field->DataSet();
  if (!DS || !DS->CanModify()) return false;
  DS->Edit();
  // Edit can return without the data set being editable, so the state is what decides. A record
  // just inserted stays in dsInsert, which lets new and existing records share this path.
  return DS->State() == dsEdit || DS->State() == dsInsert;
}

void TDBGridEhImport::AssignGuarded(bool& IgnoreAll, const std::function<void()>& Assign) {
  try {
    // EAbort is itself an Exception, so it must be caught first; otherwise a deliberate abort
    // would show the error box.
    Assign();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& E) {
    if (IgnoreAll) return;
    TGridLibLanguageConsts* L = GridLibLanguageConsts();
    const Integer Answer = MessageDlg(L->ErrorDuringInsertValue() + u'\n' + E.Message() + QStringLiteral("\n\n") +
                                          L->IgnoreError(),
                                      mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}, 0);
    // "No" throws out of the handler and ends the whole import. Other answers drop only this value
    // and go on, and "All" also silences later errors.
    if (Answer == mrNo) Abort();
    if (Answer == mrAll) IgnoreAll = true;
  }
}

// ---- tab-separated text import ----------------------------------------------------------------------------
void TDBGridEhImportAsText::ImportFromStream(TStream* AStream, bool IsImportAll) {
  // An answer of "All" holds for one run only.
  FIgnoreAll = false;
  TDBGridEhImport::ImportFromStream(AStream, IsImportAll);
}

void TDBGridEhImportAsText::ReadPrefix() {
  const Int64 Left = std::max<Int64>(0, FStream->Size() - FStream->Position());
  QByteArray Bytes;
  Bytes.resize(qsizetype(Left));
  // Cut to the number of bytes really read, so that a short read leaves no filler characters in
  // the text.
  Bytes.resize(FStream->Read(Bytes.data(), Integer(Left)));
  // One character per input byte: CP1251 maps every byte to one UTF-16 unit.
  FText = AnsiString::FromBytes(Bytes);
  FTextPos = 0;
  // Starting as if after a line break makes a leading tab count as an empty first cell. CheckState
  // then reads one step ahead, which ImportRow relies on.
  FLastState = itssNewLine;
  CheckState();
}

void TDBGridEhImportAsText::EndImport() {
  FText.clear();
  FTextPos = 0;
}

bool TDBGridEhImportAsText::ReadNextChar(Char& C) {
  if (FTextPos >= FText.size()) return false;
  C = FText.at(FTextPos++);
  return true;
}

void TDBGridEhImportAsText::StepBack(Integer Count) {
  if (FTextPos >= Count) FTextPos -= Count;
}

// Reads one character and classifies it, using the previous state to notice empty cells. For "a",
// tab, tab, "b" the states are Char, Tab, Char with a NUL placeholder, Tab, Char: the second tab
// is read twice, first as the empty cell and then as its end.
TImportTextSreamState TDBGridEhImportAsText::CheckState() {
  const TImportTextSreamState Prev = FLastState;
  const bool CellOpen = Prev == itssTab || Prev == itssNewLine;
  TImportTextSreamState S;
  if (!ReadNextChar(FLastChar)) {
    Eos = true;
    S = itssEof;
  } else if (FLastChar == u'\t') {
    S = itssTab;
    if (CellOpen) {
      // The TAB closes an empty cell: it is read again as the cell's end.
      FLastChar = Char(0);
      StepBack(1);
      S = itssChar;
    }
  } else if (FLastChar == u'\r') {
    Char Next;
    // A carriage return must be followed by a line feed, or the import fails. A line feed on its
    // own is ordinary cell text.
    if (!ReadNextChar(Next) || Next != u'\n')
      throw Exception(ClassPrefix() + GridLibLanguageConsts()->InvalidTextFormat());
    S = itssNewLine;
    if (CellOpen) {
      FLastChar = Char(0);
      // Both characters of the line break go back, to be read again as the end of the row.
      StepBack(2);
      S = itssChar;
    }
  } else if (FLastChar.unicode() == 0) {
    Eos = true;
    S = itssEof;
  } else {
    S = itssChar;
  }
  FLastState = S;
  return S;
}

// Collects characters until a tab, line break or end of input, and leaves that state in FLastState
// for ImportRow. When it starts on itssChar, the first character has already been read and is
// added up front.
String TDBGridEhImportAsText::ReadCellText() {
  String R;
  // An empty cell arrives as the NUL placeholder: it stays an empty text.
  if (FLastState == itssChar && FLastChar.unicode() != 0) R += FLastChar;
  while (CheckState() == itssChar)
    if (FLastChar.unicode() != 0) R += FLastChar;
  return R;
}

// Expects the state one step into the row. The first cell begins on a character and later ones on
// the tab before them; the closing CheckState steps into the next row, so a line break at the end
// of the input sets Eos and adds no empty record.
void TDBGridEhImportAsText::ImportRow(TColumnsEhList* Columns) {
  if (FLastState == itssEof) return;
  Integer Index = 0;
  if (FLastState == itssChar) {
    FLastString = ReadCellText();
    if (Columns->Count() > 0) ImportValue(Columns->Items(0));
    Index = 1;
  }
  while (FLastState == itssChar || FLastState == itssTab) {
    FLastString = ReadCellText();
    // Cells beyond the last column are still read, but dropped, so that the next row starts at the
    // right place.
    if (Index < Columns->Count()) ImportValue(Columns->Items(Index));
    ++Index;
  }
  CheckState();
}

void TDBGridEhImportAsText::ImportValue(TColumnEh* Column) {
  TField* F = Column->Field();
  // Leaves before the data set is put into edit state, as a lookup without key fields has nowhere
  // to store a value.
  if (F && F->FieldKind() == fkLookup && F->KeyFields().isEmpty()) return;
  if (!PrepareColumnForValue(Column, F)) return;
  AssignGuarded(FIgnoreAll, [&] {
    if (F->FieldKind() == fkLookup) {
      TDataSet* L = F->LookupDataSet();
      // The text is searched among the displayed lookup values, ignoring case and accepting a
      // beginning: "ber" finds "Berlin". The column receives the key of that record, and without a
      // match it keeps its value.
      if (L && L->Locate(F->LookupResultField(), FLastString, TLocateOptions{loCaseInsensitive, loPartialKey}))
        Column->SetValueAsVariant(L->FieldValues(F->LookupKeyFields()));
    } else if (Column->GetBarType() == ctKeyPickList) {
      const Integer I = Column->PickList()->IndexOf(FLastString);
      // The pick list text is exchanged for the key at the same index; an unknown text, or one
      // without a matching key, sets an empty value.
      Column->SetValueAsText(I >= 0 && I < Column->KeyList()->Count() ? Column->KeyList()->Strings(I) : String());
    } else {
      Column->SetValueAsText(Column->GetAcceptableEditText(FLastString));
    }
  });
}

// Reads straight from the stream instead of loading FText, so the read position is the stream's
// own.
void TDBGridEhImportAsUnicodeText::ReadPrefix() {
  FLastState = itssNewLine;
  CheckState();
}

bool TDBGridEhImportAsUnicodeText::ReadNextChar(Char& C) {
  // A single leftover byte cannot form a character and counts as the end of the input.
  if (FStream->Size() - FStream->Position() == 1) return false;
  unsigned char b[2];
  if (FStream->Read(b, 2) != 2) return false;
  // Low byte first, the reverse of Utf16LEBytes: 16 04 gives U+0416.
  C = Char(char16_t(b[0] | (b[1] << 8)));
  return true;
}

void TDBGridEhImportAsUnicodeText::StepBack(Integer Count) {
  // Each character is two bytes, so stepping back over a line break moves the stream by four.
  if (FStream->Position() >= 2 * Count) FStream->Seek(-2 * Count, soCurrent);
}
