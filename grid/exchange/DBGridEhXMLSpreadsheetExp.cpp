/*
 * Turns a grid into a spreadsheet document by overriding the steps of the base export run.
 * BeginExport takes the number settings for the run and creates the writer, the title, data and
 * footer overrides add styled and typed cells to it, and EndExport hands it the stream.
 * XMLSpreadsheet therefore exists just between those two calls, and cells have to be added between
 * BeginRow and EndRow. Cell styles go through InitCellStyle first and SetBorders second, because
 * the former resets the style.
 */
#include "grid/exchange/DBGridEhXMLSpreadsheetExp.h"

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEhParams.h"

IMPLEMENT_CLASS(TDBGridEhExportAsXMLSpreadsheet, TDBGridEhExport)

namespace {

TSpShHorizontalAlignmentEh HAlign(TAlignment A) {
  switch (A) {
    case taRightJustify: return haRightJustifyEh;
    case taCenter: return haCenterEh;
    default: return haLeftJustifyEh;
  }
}

// Fields of these types give an empty cell in ExportDataCell unless an earlier rule there supplies
// a text.
bool IsBinaryType(TFieldType T) {
  switch (T) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
      return true;
    default:
      return false;
  }
}

// A display format that keeps the value a plain number ('#', ',', '.', '0' only; empty qualifies).
bool PlainNumberFormat(const String& Fmt) {
  // "#,##0.00" passes, while "0.00%" or a format with a currency sign fails and makes
  // ExportDataCell type the cell as String.
  for (QChar c : Fmt)
    if (c != u'#' && c != u',' && c != u'.' && c != u'0') return false;
  return true;
}

// What the format reads as a number: digits, an optional leading minus and '.' as decimal separator.
bool LooksLikeNumber(const String& Text) {
  qsizetype i = Text.startsWith(u'-') ? 1 : 0, Digits = 0;
  bool Dot = false;
  for (; i < Text.size(); ++i) {
    const QChar c = Text.at(i);
    if (c >= u'0' && c <= u'9') {
      ++Digits;
    } else if (c == u'.' && !Dot && Digits > 0) {
      Dot = true;
      // Counting restarts after the separator, so digits are needed on both sides: "-12.5" passes,
      // "5." and ".5" do not, and "1,234" fails on the comma.
      Digits = 0;
    } else {
      return false;
    }
  }
  return Digits > 0;
}

// The field's value in the run's settings (so a number carries '.' whatever the locale says).
String NumberText(TField* F, const TFormatSettings& FS) {
  if (IsIntegerFieldType(F->DataType())) return IntToStr(F->AsLargeInt());
  switch (F->DataType()) {
    case ftCurrency: case ftBCD:
      return CurrToStr(F->AsCurrency(), FS);
    case ftFMTBcd: {
      // Read as text rather than through a double, which would round long decimals; the
      // process-wide separator in that text is then swapped for the run's.
      String S = F->AsString();
      if (FormatSettings.DecimalSeparator != FS.DecimalSeparator) S.replace(FormatSettings.DecimalSeparator, FS.DecimalSeparator);
      return S;
    }
    default:
      return FloatToStr(F->AsFloat(), FS);
  }
}

}  // namespace

TDBGridEhExportAsXMLSpreadsheet::TDBGridEhExportAsXMLSpreadsheet() : FSettings(FormatSettings) {}
TDBGridEhExportAsXMLSpreadsheet::~TDBGridEhExportAsXMLSpreadsheet() = default;

const TFormatSettings& TDBGridEhExportAsXMLSpreadsheet::ExportFormatSettings() const { return FSettings; }

void TDBGridEhExportAsXMLSpreadsheet::ExportToStream(TStream* AStream, bool IsExportAll) {
  // A failed run leaves no writer behind.
  auto release = ScopeGuard([this] { XMLSpreadsheet.reset(); });
  TDBGridEhExport::ExportToStream(AStream, IsExportAll);
}

void TDBGridEhExportAsXMLSpreadsheet::BeginExport() {
  // Copied again for each run, so a change of the process-wide settings since the last export is
  // picked up. Edit and display texts keep the user's separator.
  FSettings = FormatSettings;
  if (!FOptions.Contains(xmlssDataAsEditTextEh) && !FOptions.Contains(xmlssDataAsDisplayTextEh))
    FSettings.DecimalSeparator = u'.';
  XMLSpreadsheet = std::make_unique<TXMLSpreadsheetExportEh>();
  for (Integer i = 0; i < FExpCols->Count(); ++i) XMLSpreadsheet->AddColumn(FExpCols->Items(i)->Width());
}

void TDBGridEhExportAsXMLSpreadsheet::EndExport() {
  XMLSpreadsheet->ExportToStream(FStream);
  XMLSpreadsheet.reset();
}

void TDBGridEhExportAsXMLSpreadsheet::InitCellStyle(TSpShStyleEh& Style, TColor OwnColor, TAlignment Alignment,
                                                    TFont* Font) {
  TXMLSpreadsheetExportEh::InitializeStyle(Style);
  // Without xmlssColoredEh the cell's own colour is ignored and the grid's colour fills it.
  Style.Interior.Color = FOptions.Contains(xmlssColoredEh) ? OwnColor : FDBGridEh->Color();
  Style.AlignmentWrapText = FDBGridEh->OptionsEh().Contains(dghAutoFitRowHeight);
  Style.AlignmentHorizontal = HAlign(Alignment);
  TXMLSpreadsheetExportEh::SetFont(Style, Font);
}

// A direction that is off leaves its two sides as InitializeStyle set them. Titles and footers
// take their line colours from the data lines too.
void TDBGridEhExportAsXMLSpreadsheet::SetBorders(TSpShStyleEh& Style, bool Horz, bool Vert) {
  TDBGridLineParamsEh* LP = FDBGridEh->GridLineParams();
  if (Horz)
    for (auto Side : {sbsTopEh, sbsBottomEh}) Style.Border[Side] = {true, 1, LP->GetDataHorzColor()};
  if (Vert)
    for (auto Side : {sbsLeftEh, sbsRightEh}) Style.Border[Side] = {true, 1, LP->GetDataVertColor()};
}

TSpShStyleEh TDBGridEhExportAsXMLSpreadsheet::TitleStyle(TColumnEh* Column) {
  TColumnTitleEh* T = Column->Title();
  TSpShStyleEh S;
  InitCellStyle(S, T->Color(), T->Alignment(), T->Font());
  SetBorders(S, FDBGridEh->TitleParams()->HorzLines(), FDBGridEh->TitleParams()->VertLines());
  if (T->Orientation() == tohVertical) S.AlignmentRotate = 90;
  S.AlignmentVertical = vaCenterEh;
  return S;
}

void TDBGridEhExportAsXMLSpreadsheet::ExportTitleRow(TColumnsEhList* Columns) {
  if (Columns->Count() == 0) return;
  const String Str = QStringLiteral("String");
  if (!FDBGridEh->IsUseMultiTitle()) {
    XMLSpreadsheet->BeginRow();
    for (Integer c = 0; c < Columns->Count(); ++c)
      XMLSpreadsheet->AddCell(TitleStyle(Columns->Items(c)), String(), Str, Columns->Items(c)->Title()->Caption());
    XMLSpreadsheet->EndRow();
    return;
  }
  TTitleLevelsEh Levels = BuildTitleLevelsEh(FDBGridEh, Columns);
  bool Skipped = false;
  // The last level is written first and so becomes the top title row; level 0 ends up directly
  // above the data.
  for (Integer L = Integer(Levels.size()) - 1; L >= 0; --L) {
    XMLSpreadsheet->BeginRow();
    for (Integer c = 0; c < Columns->Count(); ++c) {
      TDBGridMultiTitleNodeEh* Node = Levels[size_t(L)][size_t(c)];
      if (!Node) {
        // A position without a node gets no cell, so the next cell written must state its 1-based
        // column. If columns 0 and 1 share a title, column 1 is skipped and column 2 is written
        // with index "3".
        Skipped = true;
        continue;
      }
      Integer RowSpan, ColSpan;
      GetTitleCellSpanEh(Levels, L, c, RowSpan, ColSpan);
      TSpShStyleEh S = TitleStyle(Columns->Items(c));
      // The format counts the cells merged in addition to the first, so a span of 3 is stored as
      // 2.
      if (ColSpan > 1) S.MergeCells.ColSpan = ColSpan - 1;
      if (RowSpan > 1) S.MergeCells.RowSpan = RowSpan - 1;
      XMLSpreadsheet->AddCell(S, Skipped ? QString::number(c + 1) : String(), Str, Node->Text());
      Skipped = false;
    }
    XMLSpreadsheet->EndRow();
  }
}

void TDBGridEhExportAsXMLSpreadsheet::ExportDataRow(TColumnsEhList* Columns) {
  XMLSpreadsheet->BeginRow();
  TDBGridEhExport::ExportDataRow(Columns);
  XMLSpreadsheet->EndRow();
}

void TDBGridEhExportAsXMLSpreadsheet::ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) {
  TSpShStyleEh S;
  InitCellStyle(S, CellParams->FBackground, CellParams->FAlignment, CellParams->FFont);
  SetBorders(S, FDBGridEh->GridLineParams()->DataHorzLines(), FDBGridEh->GridLineParams()->DataVertLines());
  // The order of the tests below is the rule: the first that fits decides the value. OnGetText
  // comes before the null test, so a handler can give a text for a null field.
  String Type = QStringLiteral("String"), Value;
  TField* F = Column->Field();
  if (!F) {
    Value = CellParams->FText;
  } else if (F->OnGetText) {
    Value = F->Text();
  } else if (Column->GetBarType() == ctKeyPickList) {
    Value = CellParams->FText;
  } else if (F->IsNull()) {
    Value = String();
  } else if (FOptions.Contains(xmlssDataAsEditTextEh)) {
    Value = F->Text();
  } else if (FOptions.Contains(xmlssDataAsDisplayTextEh)) {
    Value = CellParams->FText;
  } else if ((F->DataType() == ftDate || F->DataType() == ftDateTime) && F->AsDateTime().Val < 2.0) {
    // Day 2.0 of TDateTime is 1 January 1900, so 31 December 1899, which is 1.0, goes out as text.
    Value = CellParams->FText;  // before 1 January 1900
  } else if (IsBinaryType(F->DataType())) {
    Value = String();
  } else if (IsNumericFieldType(F->DataType())) {
    Value = NumberText(F, FSettings);
    if (PlainNumberFormat(Column->DisplayFormat())) Type = QStringLiteral("Number");
  } else {
    const Variant V = F->AsVariant();
    if (V.VarType() == varDate) {
      // The ISO 8601 form needs ':' and '.', and FormatDateTime would otherwise put in the
      // separators of the settings it is given.
      TFormatSettings FS = FSettings;
      FS.DecimalSeparator = u'.';
      FS.TimeSeparator = u':';
      Value = FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss.zzz"), V.AsDateTime(), FS);
      Type = QStringLiteral("DateTime");
      // The value keeps its time of day, but the sheet shows the date alone.
      S.SpShNumberFormat = QStringLiteral("Short Date");
    } else {
      Value = VarToStr(V);
    }
  }
  XMLSpreadsheet->AddCell(S, String(), Type, Value);
}

void TDBGridEhExportAsXMLSpreadsheet::ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo) {
  XMLSpreadsheet->BeginRow();
  TDBGridEhExport::ExportFooterRow(Columns, FooterNo);
  XMLSpreadsheet->EndRow();
}

void TDBGridEhExportAsXMLSpreadsheet::ExportFooterCell(Integer, Integer Row, TColumnEh* Column, TFont* Font,
                                                       TColor, TAlignment Alignment, const String& Value) {
  TColumnFooterEh* Footer = Column->UsedFooter(Row);
  TSpShStyleEh S;
  // The fill comes from the footer itself; the background passed in is not used.
  InitCellStyle(S, Footer->Color(), Alignment, Font);
  SetBorders(S, true, true);
  String Type = QStringLiteral("String"), Text = Value;
  switch (Footer->ValueType()) {
    case fvtSum:
    case fvtAvg:
    case fvtCount:
    case fvtFieldValue:
      // The finished text is tested, so a sum shown as "1234.50" becomes a number and "1,234.50"
      // stays a string.
      if (LooksLikeNumber(Value)) Type = QStringLiteral("Number");
      break;
    case fvtStaticText:
      break;
    default:
      // Other footer kinds keep their styled cell but lose the text.
      Text = String();
      break;
  }
  XMLSpreadsheet->AddCell(S, String(), Type, Text);
}
