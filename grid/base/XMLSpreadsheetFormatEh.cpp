/*
 * Builds a one-sheet workbook in the XML Spreadsheet format and writes it to a stream. Columns,
 * rows and cells are appended to FXMLStream as text the moment they are added, so the order of
 * calls is the order in the document: first the columns, then BeginRow, the cells and EndRow for
 * each row. Styles are gathered separately in FStyles and shared between equal cells.
 * ExportToStream puts the head in front last, because the styles and the row and column counts are
 * complete only then.
 */
#include "grid/base/XMLSpreadsheetFormatEh.h"

#include "framework/graphics/Clipbrd.h"
#include "grid/base/ToolCtrlsEh.h"

IMPLEMENT_CLASS(TXMLSpreadsheetExportEh, TObject)

namespace {

const char* const kCRLF = "\r\n";

// Attribute values: the cell escaping plus the double quote that closes the value.
QByteArray Attr(const String& Value) {
  // The quote is replaced after the escaping; the other way round, the ampersand of &quot; would
  // itself be escaped.
  return XMLSpreadsheetEscapeEh(Value).replace(u'"', QStringLiteral("&quot;")).toUtf8();
}

QByteArray RGBText(TColor Color) {
  // System colours are turned into real ones first. A TColor keeps red in its lowest byte, so
  // 0x0000FF becomes "#FF0000".
  const TColor C = ColorToRGB(Color);
  const Cardinal V = Cardinal(C);
  char buf[8];
  qsnprintf(buf, sizeof buf, "#%02X%02X%02X", V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
  return QByteArray(buf);
}

// Name, number and merged cells are left out on purpose: cells that differ only in their merging
// can share one style.
bool SameStyle(const TSpShStyleEh& A, const TSpShStyleEh& B) {
  if (A.AlignmentHorizontal != B.AlignmentHorizontal || A.AlignmentVertical != B.AlignmentVertical ||
      A.AlignmentRotate != B.AlignmentRotate || A.AlignmentWrapText != B.AlignmentWrapText)
    return false;
  for (int i = 0; i < 4; ++i)
    if (!(A.Border[i] == B.Border[i])) return false;
  return A.Interior == B.Interior && A.Font == B.Font && A.SpShNumberFormat == B.SpShNumberFormat;
}

// Settings left at their defaults are not written, apart from the font size, which every style
// carries.
void WriteStyle(QByteArray& Out, const TSpShStyleEh& S) {
  Out += "  <Style ss:ID=\"" + Attr(S.StyleName) + "\">" + kCRLF;
  if (!S.SpShNumberFormat.isEmpty()) Out += "    <NumberFormat ss:Format=\"" + Attr(S.SpShNumberFormat) + "\"/>" + kCRLF;
  if (S.AlignmentHorizontal != haDefaultEh || S.AlignmentVertical != vaDefaultEh || S.AlignmentRotate != 0 ||
      S.AlignmentWrapText) {
    Out += "    <Alignment";
    // Indexed by the enum values, so the order here must follow their declaration. The empty first
    // entry is never written, because the default is tested for beforehand.
    static const char* const H[] = {"", "Left", "Right", "Center"};
    static const char* const V[] = {"", "Top", "Center", "Bottom"};
    if (S.AlignmentHorizontal != haDefaultEh) Out += QByteArray(" ss:Horizontal=\"") + H[S.AlignmentHorizontal] + "\"";
    if (S.AlignmentVertical != vaDefaultEh) Out += QByteArray(" ss:Vertical=\"") + V[S.AlignmentVertical] + "\"";
    if (S.AlignmentRotate != 0) Out += " ss:Rotate=\"" + QByteArray::number(S.AlignmentRotate) + "\"";
    if (S.AlignmentWrapText) Out += " ss:WrapText=\"1\"";
    Out += QByteArray("/>") + kCRLF;
  }
  // The Borders element appears only if at least one side is drawn.
  bool anyBorder = false;
  for (const auto& B : S.Border) anyBorder = anyBorder || B.Drawn;
  if (anyBorder) {
    Out += QByteArray("    <Borders>") + kCRLF;
    // This order gives the four entries of Border their meaning: 0 is left, 1 top, 2 right and 3
    // bottom.
    static const char* const Pos[] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i) {
      const TSpShBorderEh& B = S.Border[i];
      if (!B.Drawn) continue;
      Out += "      <Border ss:LineStyle=\"Continuous\" ss:Weight=\"" + QByteArray::number(B.Weight) +
             "\" ss:Position=\"" + Pos[i] + "\" ss:Color=\"" + RGBText(B.Color) + "\"/>" + kCRLF;
    }
    Out += QByteArray("    </Borders>") + kCRLF;
  }
  Out += "    <Font";
  if (!S.Font.Name.isEmpty()) Out += " ss:FontName=\"" + Attr(S.Font.Name) + "\"";
  if (S.Font.Style.Contains(fsBold)) Out += " ss:Bold=\"1\"";
  if (S.Font.Style.Contains(fsItalic)) Out += " ss:Italic=\"1\"";
  if (S.Font.Style.Contains(fsUnderline)) Out += " ss:Underline=\"Single\"";
  if (S.Font.Style.Contains(fsStrikeOut)) Out += " ss:StrikeThrough=\"1\"";
  if (S.Font.Color != UnsetSpShColor) Out += " ss:Color=\"" + RGBText(S.Font.Color) + "\"";
  Out += " ss:Size=\"" + QByteArray::number(S.Font.Size) + "\"/>" + kCRLF;
  if (S.Interior.Color != UnsetSpShColor)
    Out += "    <Interior ss:Color=\"" + RGBText(S.Interior.Color) + "\" ss:Pattern=\"Solid\"/>" + kCRLF;
  Out += QByteArray("  </Style>") + kCRLF;
}

// Characters a well-formed XML 1.0 document may hold.
bool IsXmlChar(char32_t C) {
  // Tab, line feed and carriage return are the only control characters below 0x20 that XML 1.0
  // allows.
  if (C < 0x20) return C == 0x09 || C == 0x0A || C == 0x0D;
  // The caller passes single UTF-16 units, so a surrogate that arrives here has no partner.
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  return C != 0xFFFE && C != 0xFFFF;
}

}  // namespace

// Characters that XML forbids are dropped rather than replaced, since one of them would make the
// whole document unreadable. Double quotes stay as they are, which is fine in element text; Attr
// handles them for attributes.
String XMLSpreadsheetEscapeEh(const String& Value) {
  String R;
  R.reserve(Value.size() + 8);
  const qsizetype n = Value.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Value.at(i);
    // A valid pair is copied whole before the check below, which would reject each half. An
    // unpaired surrogate falls through and is dropped.
    if (c.isHighSurrogate() && i + 1 < n && Value.at(i + 1).isLowSurrogate()) {
      R += c;
      R += Value.at(++i);
      continue;
    }
    const char16_t u = c.unicode();
    if (!IsXmlChar(u)) continue;
    if (u == u'&')
      R += QStringLiteral("&amp;");
    else if (u == u'<')
      R += QStringLiteral("&lt;");
    else if (u == u'>')
      R += QStringLiteral("&gt;");
    else
      R += c;
  }
  return R;
}

// The default style comes first, so a cell style left at its initial values matches it and needs
// no style of its own. Its number also sets the start of the numbering: the first added style
// becomes s65.
TXMLSpreadsheetExportEh::TXMLSpreadsheetExportEh() {
  TSpShStyleEh Default;
  InitializeStyle(Default);
  Default.StyleNum = 64;
  Default.StyleName = QStringLiteral("Default");
  FStyles.push_back(Default);
}

TXMLSpreadsheetExportEh::~TXMLSpreadsheetExportEh() = default;

void TXMLSpreadsheetExportEh::InitializeStyle(TSpShStyleEh& AStyle) { AStyle = TSpShStyleEh(); }

// Changes only the font part; InitializeStyle has to come before it, as it resets the whole style.
void TXMLSpreadsheetExportEh::SetFont(TSpShStyleEh& AStyle, TFont* Font) {
  AStyle.Font.Name = Font->Name();
  AStyle.Font.Size = Font->Size();
  AStyle.Font.Style = Font->Style();
  AStyle.Font.Color = Font->Color();
}

void TXMLSpreadsheetExportEh::BeginRow() { FXMLStream += QByteArray("    <Row>") + kCRLF; }

void TXMLSpreadsheetExportEh::EndRow() {
  FXMLStream += QByteArray("    </Row>") + kCRLF;
  ++FRowCount;
}

// Converts pixels at 96 per inch to points at 72 per inch: 100 becomes 75 and 101 becomes 75.75.
// The text needs a dot whatever the user's decimal separator is.
void TXMLSpreadsheetExportEh::AddColumn(Integer ColumnWidth) {
  String W;
  FloatToTextWithDotEh(W, Extended(ColumnWidth) * 72 / 96);
  FXMLStream += "    <Column ss:Width=\"" + W.toUtf8() + "\" ss:AutoFitWidth=\"0\"/>" + kCRLF;
  ++FColCount;
}

// Returns the name of the first equal style, or stores a copy under a new name. AStyle itself is
// not changed, so a caller can pass the same unnumbered style again and get the same name back.
String TXMLSpreadsheetExportEh::FindOrAddStyle(const TSpShStyleEh& AStyle) {
  for (const TSpShStyleEh& S : FStyles)
    if (SameStyle(S, AStyle)) return S.StyleName;
  TSpShStyleEh S = AStyle;
  // Number 0 marks a style without an identity; it gets the number after the last stored one. A
  // style that already has a number keeps the name its caller gave it.
  if (S.StyleNum == 0) {
    S.StyleNum = FStyles.empty() ? 1 : FStyles.back().StyleNum + 1;
    S.StyleName = QStringLiteral("s") + QString::number(S.StyleNum);
  }
  FStyles.push_back(S);
  return S.StyleName;
}

void TXMLSpreadsheetExportEh::AddCell(const TSpShStyleEh& AStyle, const String& ColIndex, const String& CellType,
                                      const String& CellValue) {
  const String Name = FindOrAddStyle(AStyle);
  QByteArray& O = FXMLStream;
  O += "      <Cell";
  // Without an index the cell follows the previous one in its row.
  if (!ColIndex.isEmpty()) O += " ss:Index=\"" + Attr(ColIndex) + "\"";
  if (Name != QLatin1String("Default")) O += " ss:StyleID=\"" + Attr(Name) + "\"";
  // The format counts the additional cells, not the total: a ColSpan of 2 covers three columns.
  if (AStyle.MergeCells.ColSpan > 0) O += " ss:MergeAcross=\"" + QByteArray::number(AStyle.MergeCells.ColSpan) + "\"";
  if (AStyle.MergeCells.RowSpan > 0) O += " ss:MergeDown=\"" + QByteArray::number(AStyle.MergeCells.RowSpan) + "\"";
  O += "><Data ss:Type=\"" + Attr(CellType) + "\">" + XMLSpreadsheetEscapeEh(CellValue).toUtf8() + "</Data></Cell>" +
       kCRLF;
}

// Changes no state of the exporter, so a second call writes the same document again.
void TXMLSpreadsheetExportEh::ExportToStream(TStream* AStream) {
  QByteArray D;
  D += QByteArray("<?xml version=\"1.0\"?>") + kCRLF;
  D += QByteArray("<?mso-application progid=\"Excel.Sheet\"?>") + kCRLF;
  D += QByteArray("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"") + kCRLF;
  D += QByteArray(" xmlns:o=\"urn:schemas-microsoft-com:office:office\"") + kCRLF;
  D += QByteArray(" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"") + kCRLF;
  D += QByteArray(" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"") + kCRLF;
  D += QByteArray(" xmlns:html=\"http://www.w3.org/TR/REC-html40\">") + kCRLF;
  D += QByteArray("  <Styles>") + kCRLF;
  for (const TSpShStyleEh& S : FStyles) WriteStyle(D, S);
  D += QByteArray("  </Styles>") + kCRLF;
  D += QByteArray("  <Worksheet ss:Name=\"Sheet1\">") + kCRLF;
  // The counts come from the calls to AddColumn and EndRow, so every column and every row must go
  // through them for the table size to match the body.
  D += "  <Table ss:ExpandedColumnCount=\"" + QByteArray::number(FColCount) + "\" ss:ExpandedRowCount=\"" +
       QByteArray::number(FRowCount) + "\" x:FullColumns=\"1\" x:FullRows=\"1\">" + kCRLF;
  const QByteArray Tail = QByteArray("  </Table>") + kCRLF + "  </Worksheet>" + kCRLF + "</Workbook>" + kCRLF;
  // The body goes straight from the writer's buffer: no second copy of a large document.
  AStream->WriteBuffer(D.constData(), D.size());
  AStream->WriteBuffer(FXMLStream.constData(), FXMLStream.size());
  AStream->WriteBuffer(Tail.constData(), Tail.size());
}

namespace {
// Registered once, during static initialization. Windows gives the same identifier to every
// program that registers this name, which is what lets them exchange the data.
const UINT XMLSpreadsheetFormat = RegisterClipboardFormat(QStringLiteral("XML Spreadsheet"));
}

UINT CF_XML_SPREADSHEET() { return XMLSpreadsheetFormat; }
