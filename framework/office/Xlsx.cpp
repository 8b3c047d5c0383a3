/*
 * Builds workbooks cell by cell and writes them as xlsx packages without holding long sheets in
 * memory. New cells go into pending rows; when enough have gathered and a later row begins, they
 * move to a spool file, and edits that still reach them are kept as patches. Saving reads the
 * spool back in row order, merges the patches and passes the XML of each sheet through a temporary
 * file into a zip. Cells refer to formats by index into a table in the workbook, so the styles
 * part is written after the sheets.
 */
#include "framework/office/Xlsx.h"

#include <QBuffer>
#include <QDate>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cmath>
#include <limits>

#include "framework/office/OfficeInternal.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "framework/rtl/Zip.h"

namespace {

constexpr quint32 NumFmtGeneral = 0;
constexpr quint32 NumFmtText = 49;
constexpr quint32 FirstCustomNumFmt = 164;
const char* const DateFormat = "dd.mm.yyyy";
constexpr int SpoolChunk = 1 << 16;
// Rows kept in memory before the older ones go to the spool file.
constexpr size_t PendingRows = 64;

// Used for sheet names and format codes inside attributes. Going byte by byte works because no
// byte of a multi-byte UTF-8 character equals an ASCII character.
QByteArray XmlEscaped(const String& Text) {
  QByteArray out;
  const QByteArray utf8 = TXlsxWorkbook::XmlSafe(Text).toUtf8();
  out.reserve(utf8.size() + 16);
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Expects text that has been through XmlSafe, as StoreValue's has. A carriage return is written as
// a character reference, since an XML parser turns a bare one into a line feed.
void EscapeUtf8Into(QByteArray& Out, const QByteArray& Utf8) {
  for (char c : Utf8) {
    switch (c) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '"': Out += "&quot;"; break;
      case '\r': Out += "&#13;"; break;
      default: Out += c;
    }
  }
}

// Asked only after the number and date checks, so "-5" is already a number, while "-abc" and "=A1"
// get the quote prefix.
bool LooksLikeFormula(const String& Text) {
  if (Text.isEmpty()) return false;
  const QChar c = Text.at(0);
  return c == u'=' || c == u'+' || c == u'-' || c == u'@';
}

// Width in characters that a value takes in the default font: its widest line.
double TextWidth(const String& Text, bool Bold) {
  // Counts UTF-16 units and adds a margin: "Итого" gives 5 * 1.0 + 1.3 = 6.3, or 5 * 1.1 + 1.3 =
  // 6.8 in bold.
  qsizetype widest = 0, line = 0;
  for (const QChar c : Text) {
    if (c == u'\n') {
      widest = std::max(widest, line);
      line = 0;
    } else {
      ++line;
    }
  }
  widest = std::max(widest, line);
  return double(widest) * (Bold ? 1.1 : 1.0) + 1.3;
}

void PutU32(QByteArray& B, quint32 V) {
  const char b[4] = {char(V), char(V >> 8), char(V >> 16), char(V >> 24)};
  B.append(b, 4);
}

// Reads the spool in large pieces and hands out small ones. Each refill continues from the
// device's position, so nothing else may move it meanwhile.
class TSpoolReader {
 public:
  explicit TSpoolReader(QIODevice* Device) : FDevice(Device) {}
  bool U32(quint32& V) {
    char b[4];
    if (!Bytes(b, 4)) return false;
    V = quint32(quint8(b[0])) | quint32(quint8(b[1])) << 8 | quint32(quint8(b[2])) << 16 |
        quint32(quint8(b[3])) << 24;
    return true;
  }
  // A request may span two buffers, so it is copied in parts. False means the file ended first,
  // which WriteXml takes as the end between records and as damage inside one.
  bool Bytes(char* Out, qint64 Count) {
    while (Count > 0) {
      if (FPos == FBuffer.size()) {
        FBuffer = FDevice->read(SpoolChunk);
        FPos = 0;
        if (FBuffer.isEmpty()) return false;
      }
      const qint64 n = std::min<qint64>(Count, FBuffer.size() - FPos);
      memcpy(Out, FBuffer.constData() + FPos, size_t(n));
      FPos += n;
      Out += n;
      Count -= n;
    }
    return true;
  }

 private:
  QIODevice* FDevice;
  QByteArray FBuffer;
  qint64 FPos = 0;
};

}  // namespace

// ---- TXlsxSheet -------------------------------------------------------------------------------------------

TXlsxSheet::TXlsxSheet(TXlsxWorkbook* Owner, const String& Name) : FOwner(Owner), FName(Name) {}

TXlsxSheet::~TXlsxSheet() = default;

void TXlsxSheet::CheckAddress(Integer Row, Integer Col) const {
  if (Row < 1 || Row > MaxRows || Col < 1 || Col > MaxColumns)
    throw EXlsxError(QStringLiteral("Ячейка вне листа: строка %1, столбец %2").arg(Row).arg(Col));
}

void TXlsxSheet::Touch(Integer Row, Integer Col) {
  FMaxRow = std::max(FMaxRow, Row);
  FMaxCol = std::max(FMaxCol, Col);
}

// Called only for rows above FSpooledUpTo. A flush happens when 64 rows are held and a row later
// than all of them arrives: with rows 1 to 64 in memory, the first touch of row 70 spools them and
// sets FSpooledUpTo to 69, and a write to row 66 then becomes a patch. A row that falls between
// the held ones is simply added.
TXlsxSheet::TCell& TXlsxSheet::PendingCell(Integer Row, Integer Col) {
  // A new newest row: the rows well below it will not be written again in the usual row-after-row order.
  if (!FNeverSpool && FPending.size() >= PendingRows && FPending.find(Row) == FPending.end() &&
      Row > FPending.rbegin()->first)
  {
    FlushBelow(Row - 1);
    // The rows in between were never written: they count as spooled (empty) too.
    FSpooledUpTo = Row - 1;
  }
  return FPending[Row][Col];
}

// The width only grows: a shorter or cleared value does not bring it back.
void TXlsxSheet::NoteWidth(Integer Col, const String& Text, bool Bold) {
  double& w = FContentWidth[Col];
  w = std::max(w, TextWidth(Text, Bold));
}

// Decides what a typed text becomes under the cell's present format. With "@" the text "007" stays
// "007"; otherwise it is stored as the number 7, "12,50" as 12.5, "01.02.2024" as the date serial
// 45323, and what is neither number nor date as text. The format therefore has to be set first
// when digits must stay as typed.
void TXlsxSheet::StoreValue(TCell& Cell, const String& Value, Integer Col) {
  TXlsxWorkbook::TXf xf = FOwner->XfAt(Cell.Xf);
  const String text = TXlsxWorkbook::XmlSafe(Value);
  if (text.size() > MaxTextLength)
    throw EXlsxError(QStringLiteral("Текст длиннее %1 знаков не помещается в ячейку").arg(MaxTextLength));
  xf.QuotePrefix = false;
  QByteArray number;
  double serial = 0;
  if (text.isEmpty()) {
    Cell.Kind = ckNone;
    Cell.Value.clear();
  } else if (xf.NumFmt == NumFmtText) {
    Cell.Kind = ckText;
    Cell.Value = text.toUtf8();
  } else if (TXlsxWorkbook::ParseNumber(text, number)) {
    Cell.Kind = ckNumber;
    Cell.Value = number;
  } else if (TXlsxWorkbook::ParseDate(text, serial)) {
    Cell.Kind = ckNumber;
    Cell.Value = QByteArray::number(serial, 'g', 17);
    // Without a date format the serial would show as a bare number; a format the cell already has
    // is kept.
    if (xf.NumFmt == NumFmtGeneral) xf.NumFmt = FOwner->NumFmtId(QString::fromLatin1(DateFormat));
  } else {
    Cell.Kind = ckText;
    Cell.Value = text.toUtf8();
    // Typed input that would start a formula stays the text it is.
    xf.QuotePrefix = LooksLikeFormula(text);
  }
  Cell.Xf = FOwner->XfIndex(xf);
  if (!text.isEmpty()) NoteWidth(Col, text, xf.Bold);
}

void TXlsxSheet::SetValue(Integer Row, Integer Col, const String& Value) {
  CheckAddress(Row, Col);
  // The row has gone to the spool and its cell's format is not at hand, so the raw text is kept
  // and ApplyPatch interprets it on saving. FormatBeforeValue records whether this patch already
  // had a format, because "@" before a value and "@" after it give different results.
  if (Row <= FSpooledUpTo) {
    TPatch& p = FOverlay[Row][Col];
    p.HasValue = true;
    p.RawValue = Value;
    p.FormatBeforeValue = p.HasFormat;
    NoteWidth(Col, TXlsxWorkbook::XmlSafe(Value), p.HasBold && p.Bold);
  } else {
    StoreValue(PendingCell(Row, Col), Value, Col);
  }
  Touch(Row, Col);
  // The plain twin exists only under verification and gets the same calls in the same order. A new
  // setter has to mirror itself too, or the comparison on saving reports a difference.
  if (FPlain) FPlain->SetValue(Row, Col, Value);
}

void TXlsxSheet::SetNumberFormat(Integer Row, Integer Col, const String& Format) {
  CheckAddress(Row, Col);
  const quint32 id = FOwner->NumFmtId(Format);
  if (Row <= FSpooledUpTo) {
    TPatch& p = FOverlay[Row][Col];
    p.HasFormat = true;
    p.NumFmt = id;
  } else {
    TCell& c = PendingCell(Row, Col);
    // Changes a copy, since other cells may share the table entry, and then looks up or adds the
    // result. A value already stored is not interpreted again.
    TXlsxWorkbook::TXf xf = FOwner->XfAt(c.Xf);
    xf.NumFmt = id;
    c.Xf = FOwner->XfIndex(xf);
  }
  Touch(Row, Col);
  if (FPlain) FPlain->SetNumberFormat(Row, Col, Format);
}

void TXlsxSheet::SetBold(Integer Row, Integer Col, bool Bold) {
  CheckAddress(Row, Col);
  if (Row <= FSpooledUpTo) {
    TPatch& p = FOverlay[Row][Col];
    p.HasBold = true;
    p.Bold = Bold;
  } else {
    TCell& c = PendingCell(Row, Col);
    TXlsxWorkbook::TXf xf = FOwner->XfAt(c.Xf);
    xf.Bold = Bold;
    c.Xf = FOwner->XfIndex(xf);
    // Bold is measured as wider, so the content width is noted again; removing bold does not
    // narrow it.
    if (Bold && c.Kind != ckNone) NoteWidth(Col, QString::fromUtf8(c.Value), true);
  }
  Touch(Row, Col);
  if (FPlain) FPlain->SetBold(Row, Col, Bold);
}

void TXlsxSheet::AutoFitColumn(Integer Col) {
  CheckAddress(1, Col);
  // Uses the widths noted so far, so it has to be called after the column is filled. The cap of
  // 255 is the widest that SetColumnWidth accepts.
  const auto it = FContentWidth.find(Col);
  // A column without content keeps its width, as it does in a spreadsheet.
  if (it != FContentWidth.end()) FColumnWidth[Col] = std::min(it->second, 255.0);
  if (FPlain) FPlain->AutoFitColumn(Col);
}

void TXlsxSheet::SetColumnWidth(Integer Col, double Width) {
  CheckAddress(1, Col);
  // The negated form also refuses NaN, for which both comparisons are false.
  if (!(Width >= 0 && Width <= 255)) throw EXlsxError(QStringLiteral("Недопустимая ширина столбца"));
  // Zero returns the column to the default width, matching the 0 that ColumnWidth gives for a
  // column without an entry.
  if (Width == 0)
    FColumnWidth.erase(Col);
  else
    FColumnWidth[Col] = Width;
  if (FPlain) FPlain->SetColumnWidth(Col, Width);
}

double TXlsxSheet::ColumnWidth(Integer Col) const {
  const auto it = FColumnWidth.find(Col);
  return it == FColumnWidth.end() ? 0.0 : it->second;
}

// One record per cell: row, then column in the low 24 bits with the kind in the top 8, format
// index, value length, value bytes. WriteXml reads the fields in this order, so both have to
// change together. Rows arrive in ascending order, which the merge there relies on.
void TXlsxSheet::WriteSpoolRow(Integer Row, const TRow& Cells) {
  for (const auto& [col, cell] : Cells) {
    PutU32(FSpoolBuffer, quint32(Row));
    PutU32(FSpoolBuffer, quint32(col) | quint32(cell.Kind) << 24);
    PutU32(FSpoolBuffer, cell.Xf);
    PutU32(FSpoolBuffer, quint32(cell.Value.size()));
    FSpoolBuffer += cell.Value;
  }
  if (FSpoolBuffer.size() >= SpoolChunk) {
    if (FSpool->write(FSpoolBuffer) != FSpoolBuffer.size())
      throw EXlsxError(QStringLiteral("Ошибка записи временного файла: ") + FSpool->errorString());
    FSpoolBuffer.resize(0);
  }
}

// Row itself is included. The spool file is created on first need, so a sheet without cells gets
// none.
void TXlsxSheet::FlushBelow(Integer Row) {
  if (FPending.empty() || FPending.begin()->first > Row) return;
  if (!FSpool) {
    FSpool = std::make_unique<QTemporaryFile>();
    if (!FSpool->open())
      throw EXlsxError(QStringLiteral("Не удалось создать временный файл: ") + FSpool->errorString());
  }
  auto it = FPending.begin();
  for (; it != FPending.end() && it->first <= Row; ++it) {
    WriteSpoolRow(it->first, it->second);
    FSpooledUpTo = it->first;
  }
  FPending.erase(FPending.begin(), it);
}

// Replays the recorded edits on the spooled cell, or on an empty one when Base is null. With "@"
// put before the value "007", formatBefore is the text format and the text is kept. With "@" put
// after it, the base format decides: a General cell gets the number 7, and "@" is then applied to
// that number.
TXlsxSheet::TCell TXlsxSheet::ApplyPatch(const TCell* Base, const TPatch& Patch, Integer Col) {
  TCell c = Base ? *Base : TCell();
  TXlsxWorkbook::TXf xf = FOwner->XfAt(c.Xf);
  const quint32 formatBefore = Patch.HasFormat && Patch.FormatBeforeValue ? Patch.NumFmt : xf.NumFmt;
  if (Patch.HasValue) {
    // StoreValue takes the format from the cell, so the one to interpret by is set first. It may
    // add a date format or quote prefix, which is why xf is read again afterwards.
    TXlsxWorkbook::TXf valueXf = xf;
    valueXf.NumFmt = formatBefore;
    c.Xf = FOwner->XfIndex(valueXf);
    StoreValue(c, Patch.RawValue, Col);
    xf = FOwner->XfAt(c.Xf);
  }
  if (Patch.HasFormat) xf.NumFmt = Patch.NumFmt;
  if (Patch.HasBold) xf.Bold = Patch.Bold;
  c.Xf = FOwner->XfIndex(xf);
  return c;
}

void TXlsxSheet::WriteXml(TStream* Out) {
  // Sends the remaining rows to the spool as well, so one merge covers them all. Edits to these
  // rows after a save become patches, and the next save applies the patches to the same spool
  // again.
  if (!FNeverSpool) FlushBelow(std::numeric_limits<Integer>::max());
  TBufferedWriter w(Out);
  w << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  if (FMaxRow > 0)
    w << "<dimension ref=\"A1:" << TXlsxWorkbook::ColumnName(FMaxCol).toLatin1() << QByteArray::number(FMaxRow)
      << "\"/>";
  else
    w << "<dimension ref=\"A1\"/>";
  w << "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!FColumnWidth.empty()) {
    w << "<cols>";
    for (const auto& [col, width] : FColumnWidth)
      w << "<col min=\"" << QByteArray::number(col) << "\" max=\"" << QByteArray::number(col) << "\" width=\""
        << QByteArray::number(width, 'f', 2) << "\" customWidth=\"1\"/>";
    w << "</cols>";
  }
  w << "<sheetData>";

  QByteArray line;
  // Skips cells with neither value nor format. The row element is opened by the first cell that
  // counts, so a row without one leaves nothing in the XML.
  auto writeRow = [&](Integer row, const TRow& cells) {
    line.clear();
    bool any = false;
    for (const auto& [col, cell] : cells) {
      if (cell.Kind == ckNone && cell.Xf == 0) continue;
      if (!any) {
        line += "<row r=\"" + QByteArray::number(row) + "\">";
        any = true;
      }
      const QByteArray ref = TXlsxWorkbook::ColumnName(col).toLatin1() + QByteArray::number(row);
      line += "<c r=\"" + ref + '"';
      if (cell.Xf != 0) line += " s=\"" + QByteArray::number(cell.Xf) + '"';
      if (cell.Kind == ckNumber) {
        line += "><v>" + cell.Value + "</v></c>";
      } else if (cell.Kind == ckText) {
        line += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        EscapeUtf8Into(line, cell.Value);
        line += "</t></is></c>";
      } else {
        line += "/>";
      }
    }
    if (any) {
      line += "</row>";
      w << line;
    }
  };
  auto patchedRow = [&](const TRow* base, const std::map<Integer, TPatch>& patches) {
    TRow row = base ? *base : TRow();
    for (const auto& [col, patch] : patches) {
      const auto b = row.find(col);
      row[col] = ApplyPatch(b == row.end() ? nullptr : &b->second, patch, col);
    }
    return row;
  };

  // Spool and overlay both run in ascending row order, so one pass merges them. With rows 1, 2 and
  // 5 spooled and patches on rows 2 and 4, row 2 is written patched and row 4 comes from its patch
  // alone, just before row 5.
  auto overlay = FOverlay.begin();
  if (FSpool) {
    if (!FSpoolBuffer.isEmpty()) {
      if (FSpool->write(FSpoolBuffer) != FSpoolBuffer.size())
        throw EXlsxError(QStringLiteral("Ошибка записи временного файла: ") + FSpool->errorString());
      FSpoolBuffer.resize(0);
    }
    FSpool->flush();
    FSpool->seek(0);
    // Returns to the end even when an exception leaves the block, since later rows are appended to
    // the same file.
    auto atEnd = ScopeGuard([this] { FSpool->seek(FSpool->size()); });
    TSpoolReader r(FSpool.get());
    TRow current;
    Integer currentRow = 0;
    // Runs when the row number changes and once after the last record; currentRow is 0 until a
    // record has been read.
    auto finishRow = [&] {
      if (currentRow == 0) return;
      for (; overlay != FOverlay.end() && overlay->first < currentRow; ++overlay)
        writeRow(overlay->first, patchedRow(nullptr, overlay->second));
      if (overlay != FOverlay.end() && overlay->first == currentRow) {
        writeRow(currentRow, patchedRow(&current, overlay->second));
        ++overlay;
      } else {
        writeRow(currentRow, current);
      }
      current.clear();
    };
    quint32 row = 0, colKind = 0, xf = 0, len = 0;
    while (r.U32(row)) {
      if (!r.U32(colKind) || !r.U32(xf) || !r.U32(len))
        throw EXlsxError(QStringLiteral("Временный файл листа повреждён"));
      TCell cell;
      cell.Kind = TKind(colKind >> 24);
      cell.Xf = xf;
      cell.Value.resize(qsizetype(len));
      if (len && !r.Bytes(cell.Value.data(), len)) throw EXlsxError(QStringLiteral("Временный файл листа повреждён"));
      if (Integer(row) != currentRow) {
        finishRow();
        currentRow = Integer(row);
      }
      current[Integer(colKind & 0xFFFFFF)] = std::move(cell);
    }
    finishRow();
  }
  for (; overlay != FOverlay.end(); ++overlay) writeRow(overlay->first, patchedRow(nullptr, overlay->second));
  // Rows kept in memory (a sheet that is never spooled).
  for (const auto& [row, cells] : FPending) writeRow(row, cells);

  w << "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
       "footer=\"0.3\"/></worksheet>";
  w.Flush();
}

// Writes the never-spooled twin into memory and compares the two documents. They have to match
// once formats are resolved, so a difference points at the spooling or the patches.
void TXlsxSheet::VerifyAgainstPlain(const QByteArray& Written) {
  QBuffer Buffer;
  Buffer.open(QIODevice::ReadWrite);
  TDeviceStream Out(&Buffer);
  FPlain->WriteXml(&Out);
  // Cell formats are numbered as they are first asked for, which the two sheets do at other times: a cell's
  // format is compared by what it holds.
  auto Resolved = [this](const QByteArray& Xml) {
    // Quotes in cell text are escaped, so this matches style attributes and not content. Both
    // sheets have the same owner, so one format table resolves either document.
    static const QRegularExpression Style(QStringLiteral(" s=\"(\\d+)\""));
    String Text = String::fromUtf8(Xml), Result;
    qsizetype From = 0;
    for (auto M = Style.globalMatch(Text); M.hasNext();) {
      const auto Match = M.next();
      const TXlsxWorkbook::TXf& Xf = FOwner->XfAt(Match.captured(1).toUInt());
      Result += QStringView(Text).mid(From, Match.capturedStart() - From);
      Result += QStringLiteral(" s=\"%1/%2/%3\"").arg(Xf.NumFmt).arg(Xf.Bold).arg(Xf.QuotePrefix);
      From = Match.capturedEnd();
    }
    Result += QStringView(Text).mid(From);
    return Result;
  };
  const String A = Resolved(Written), B = Resolved(Buffer.data());
  if (A == B) return;
  qsizetype At = 0;
  while (At < A.size() && At < B.size() && A[At] == B[At]) ++At;
  const qsizetype From = std::max<qsizetype>(0, At - 60);
  VerifyFailed("TXlsxSheet::WriteXml (rows spooled to a file)",
               QStringLiteral("sheet \"%1\" at character %2: written \"%3\", in memory \"%4\"")
                   .arg(FName)
                   .arg(At)
                   .arg(A.mid(From, 140), B.mid(From, 140)));
}

// ---- TXlsxWorkbook ----------------------------------------------------------------------------------------

TXlsxWorkbook::TXlsxWorkbook() { XfIndex(TXf()); }

TXlsxWorkbook::~TXlsxWorkbook() = default;

// An empty name becomes "Лист" plus the sheet's number, Лист1 for the first. The twin is made only
// here, so verification has to be on before the sheet is added.
TXlsxSheet* TXlsxWorkbook::AddSheet(const String& Name) {
  const String name = Name.isEmpty() ? QStringLiteral("Лист%1").arg(FSheets.size() + 1) : Name;
  FSheets.push_back(std::make_unique<TXlsxSheet>(this, name));
  if (Verifying()) {
    FSheets.back()->FPlain = std::make_unique<TXlsxSheet>(this, name);
    FSheets.back()->FPlain->FNeverSpool = true;
  }
  return FSheets.back().get();
}

TXlsxSheet* TXlsxWorkbook::Sheet(Integer Index) const {
  return Index >= 1 && Index <= SheetCount() ? FSheets[size_t(Index - 1)].get() : nullptr;
}

// Entries are only appended, never moved, so an index stored in a cell or in the spool keeps its
// meaning. The constructor adds the default format first, which gives it index 0 and lets WriteXml
// omit the style attribute for it.
quint32 TXlsxWorkbook::XfIndex(const TXf& Xf) {
  const auto it = FXfIndex.find(Xf);
  if (it != FXfIndex.end()) return it->second;
  FXfs.push_back(Xf);
  return FXfIndex[Xf] = quint32(FXfs.size() - 1);
}

// Formats with a built-in number use it; others get 164, 165 and so on as they first appear.
// Entries are not removed, so the map's size gives the next free number.
quint32 TXlsxWorkbook::NumFmtId(const String& Format) {
  if (Format.isEmpty() || Format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return NumFmtGeneral;
  if (Format == u"@") return NumFmtText;
  if (Format == u"0") return 1;
  if (Format == u"0.00") return 2;
  const auto it = FCustomFormats.find(Format);
  if (it != FCustomFormats.end()) return it->second;
  const quint32 id = FirstCustomNumFmt + quint32(FCustomFormats.size());
  FCustomFormats[XmlSafe(Format)] = id;
  return id;
}

QByteArray TXlsxWorkbook::StylesXml() const {
  QByteArray x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!FCustomFormats.empty()) {
    x += "<numFmts count=\"" + QByteArray::number(qulonglong(FCustomFormats.size())) + "\">";
    for (const auto& [code, id] : FCustomFormats)
      x += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" + XmlEscaped(code) + "\"/>";
    x += "</numFmts>";
  }
  x += "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
       "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
       "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
       "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
       "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
       "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
  x += "<cellXfs count=\"" + QByteArray::number(qulonglong(FXfs.size())) + "\">";
  // Has to follow the order of FXfs, because a cell's s attribute is a position in this list. Font
  // 1 above is the bold one.
  for (const TXf& xf : FXfs) {
    x += "<xf numFmtId=\"" + QByteArray::number(xf.NumFmt) + "\" fontId=\"" + (xf.Bold ? "1" : "0") +
         "\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
    if (xf.NumFmt != 0) x += " applyNumberFormat=\"1\"";
    if (xf.Bold) x += " applyFont=\"1\"";
    if (xf.QuotePrefix) x += " quotePrefix=\"1\"";
    x += "/>";
  }
  x += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
       "</styleSheet>";
  return x;
}

void TXlsxWorkbook::SaveToStream(TStream* Stream) {
  if (FSheets.empty()) AddSheet();
  TZipFile zip;
  zip.Open(Stream, zmWrite);
  const int n = SheetCount();

  QByteArray types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  for (int i = 1; i <= n; ++i)
    types += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(i) +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  types += "</Types>";
  zip.Add(types, QStringLiteral("[Content_Types].xml"));

  zip.Add(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" "
                     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                     "Target=\"xl/workbook.xml\"/></Relationships>"),
          QStringLiteral("_rels/.rels"));

  QByteArray book =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<bookViews><workbookView/></bookViews><sheets>";
  QByteArray rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  // Sheets take rId1 to rIdn and the styles part the number after them, so with two sheets the
  // styles are rId3. Ids in the workbook part and in its relationships have to agree.
  for (int i = 1; i <= n; ++i) {
    const QByteArray no = QByteArray::number(i);
    book += "<sheet name=\"" + XmlEscaped(FSheets[size_t(i - 1)]->Name()) + "\" sheetId=\"" + no + "\" r:id=\"rId" +
            no + "\"/>";
    rels += "<Relationship Id=\"rId" + no +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" + no + ".xml\"/>";
  }
  book += "</sheets></workbook>";
  rels += "<Relationship Id=\"rId" + QByteArray::number(n + 1) +
          "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
          "Target=\"styles.xml\"/></Relationships>";
  zip.Add(book, QStringLiteral("xl/workbook.xml"));
  zip.Add(rels, QStringLiteral("xl/_rels/workbook.xml.rels"));

  // Each sheet goes through a temporary file, so that a long sheet never sits in memory whole.
  for (int i = 1; i <= n; ++i) {
    QTemporaryFile tmp;
    if (!tmp.open()) throw EXlsxError(QStringLiteral("Не удалось создать временный файл: ") + tmp.errorString());
    TDeviceStream s(&tmp);
    FSheets[size_t(i - 1)]->WriteXml(&s);
    if (FSheets[size_t(i - 1)]->FPlain) {
      tmp.seek(0);
      FSheets[size_t(i - 1)]->VerifyAgainstPlain(tmp.readAll());
    }
    // Writing left the position at the end of the file; the zip has to read it from the start.
    s.SetPosition(0);
    zip.Add(&s, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
  }
  // The styles last: the sheets may add cell formats while they are written.
  zip.Add(StylesXml(), QStringLiteral("xl/styles.xml"));
  zip.Close();
}

// QSaveFile writes to a temporary file and replaces the target in commit, so an exception before
// that leaves an existing file as it was. A write error along the way makes commit return false.
void TXlsxWorkbook::SaveToFile(const String& FileName) {
  QSaveFile f(FileName);
  if (!f.open(QIODevice::WriteOnly))
    throw EXlsxError(QStringLiteral("Не удалось создать файл \"%1\": %2").arg(FileName, f.errorString()));
  TDeviceStream s(&f);
  SaveToStream(&s);
  if (!f.commit())
    throw EXlsxError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(FileName, f.errorString()));
}

bool TXlsxWorkbook::ParseNumber(const String& Text, QByteArray& XmlNumber) {
  // [+-] digits [.,] digits [e [+-] digits], blanks around; at least one digit before the exponent.
  qsizetype i = 0, n = Text.size();
  while (i < n && Text.at(i) == u' ') ++i;
  while (n > i && Text.at(n - 1) == u' ') --n;
  // The limit of 64 keeps the text within the 72 bytes of buf, since a character adds at most one
  // byte.
  if (n - i == 0 || n - i > 64) return false;
  char buf[72];
  int len = 0, digits = 0;
  auto at = [&](qsizetype k) { return k < n ? Text.at(k).unicode() : char16_t(0); };
  if (at(i) == u'+' || at(i) == u'-') buf[len++] = char(Text.at(i++).unicode());
  while (at(i) >= u'0' && at(i) <= u'9') buf[len++] = char(Text.at(i++).unicode()), ++digits;
  // A comma counts as the decimal sign too, but the conversion below reads only a dot, so "12,5"
  // goes on as 12.5.
  if (at(i) == u'.' || at(i) == u',') {
    buf[len++] = '.';
    ++i;
    while (at(i) >= u'0' && at(i) <= u'9') buf[len++] = char(Text.at(i++).unicode()), ++digits;
  }
  if (digits == 0) return false;
  if (at(i) == u'e' || at(i) == u'E') {
    buf[len++] = 'e';
    ++i;
    if (at(i) == u'+' || at(i) == u'-') buf[len++] = char(Text.at(i++).unicode());
    int expDigits = 0;
    while (at(i) >= u'0' && at(i) <= u'9') buf[len++] = char(Text.at(i++).unicode()), ++expDigits;
    if (expDigits == 0) return false;
  }
  // Leftover characters refuse the whole text: "1 000" stays text, and "01.02.2024" stops at the
  // second dot and is left to ParseDate.
  if (i != n) return false;
  bool ok = false;
  const double d = QByteArray::fromRawData(buf, len).toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  // The shortest form that reads back as the same double, so 0.1 is written as 0.1. Negative zero
  // is written as 0.
  XmlNumber = QByteArray::number(d == 0 ? 0.0 : d, 'g', QLocale::FloatingPointShortest);
  return true;
}

bool TXlsxWorkbook::ParseDate(const String& Text, double& Serial) {
  // d.m.yyyy with one- or two-digit day and month.
  const String t = Text.trimmed();
  if (t.size() < 8 || t.size() > 10) return false;
  int part[3] = {0, 0, 0}, len[3] = {0, 0, 0}, k = 0;
  for (const QChar c : t) {
    if (c == u'.') {
      if (++k > 2) return false;
    } else if (c >= u'0' && c <= u'9') {
      part[k] = part[k] * 10 + (c.unicode() - u'0');
      ++len[k];
    } else {
      return false;
    }
  }
  // The year needs four digits: "01.02.24" passes the length check with 8 characters but is
  // refused here.
  if (k != 2 || len[0] < 1 || len[0] > 2 || len[1] < 1 || len[1] > 2 || len[2] != 4) return false;
  const QDate d(part[2], part[1], part[0]);
  if (!d.isValid() || d.year() < 1900) return false;
  // Counting from 30 December 1899 gives the serials spreadsheets use from 1 March 1900, day 61,
  // onwards; 1 February 2024 is 45323.
  Serial = double(QDate(1899, 12, 30).daysTo(d));
  return true;
}

String TXlsxWorkbook::XmlSafe(const String& Text) {
  // Surrogates count as unsafe in the first scan so that text with them reaches the loop below,
  // which keeps proper pairs.
  auto unsafe = [](char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF ||
           QChar::isSurrogate(c);
  };
  qsizetype first = 0;
  while (first < Text.size() && !unsafe(Text.at(first).unicode())) ++first;
  if (first == Text.size()) return Text;
  String out = Text.left(first);
  for (qsizetype i = first; i < Text.size(); ++i) {
    const char16_t c = Text.at(i).unicode();
    // A complete pair is copied whole, and a high half without its partner is dropped. A low half
    // on its own falls through to the unsafe test and is dropped there.
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 < Text.size() && QChar::isLowSurrogate(Text.at(i + 1).unicode())) {
        out += Text.at(i);
        out += Text.at(++i);
      }
      continue;
    }
    if (unsafe(c)) continue;
    out += QChar(c);
  }
  return out;
}

String TXlsxWorkbook::ColumnName(Integer Col) {
  String s;
  // The letters have no zero, hence the minus 1: column 28 gives B from 27 % 26 = 1, then 27 / 26
  // = 1 gives A, so "AB". Column 26 gives "Z" and stops; zero or less gives an empty string.
  for (Integer c = Col; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + (c - 1) % 26));
  return s;
}
IMPLEMENT_CLASS(TDeviceStream, TStream)
