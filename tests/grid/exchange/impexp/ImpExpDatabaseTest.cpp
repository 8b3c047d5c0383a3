// A grid over a real PostgreSQL table (Cyrillic, quotes, separators, TAB, braces, backslashes, control
// characters, empty and Null cells, bigint, decimals, dates, a blob, sum and count footers, multi-line
// titles) exported in every format and read back by independent tools: iconv and Python's csv, LibreOffice
// (CSV, RTF to HTML, XML Spreadsheet to xlsx read by openpyxl), xmllint, and a decoder of the binary
// exchange format written here in Python. Then copy and paste between two grids through the clipboard,
// the paste rules for the current row, a row being inserted, appending, read-only columns and failing
// values, and deleting, each checked with SQL.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "grid/exchange/DBGridEhImpExp.h"
#include "grid/exchange/DBGridEhXMLSpreadsheetExp.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"
#include "tests/support/TestDriver.h"

void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }

namespace {

const QString Py = QStringLiteral("/usr/bin/python3");


QString Table(const char* Base) { return QStringLiteral("%1_%2").arg(Base).arg(QCoreApplication::applicationPid()); }

// Python prints a JSON matrix (or any JSON value) of what it read.
QJsonValue PyJson(const QString& Script, const QStringList& Args) {
  int Exit = -1;
  const QString Out = TestTools::RunTool(Py, QStringList{"-c", Script} + Args, &Exit);
  EXPECT_EQ(Exit, 0) << Out.toStdString();
  const QJsonDocument D = QJsonDocument::fromJson(Out.toUtf8());
  return D.isArray() ? QJsonValue(D.array()) : D.object().value("v");
}

QList<QStringList> Matrix(const QJsonValue& V) {
  QList<QStringList> R;
  for (const QJsonValue& Row : V.toArray()) {
    QStringList L;
    for (const QJsonValue& C : Row.toArray()) L << C.toString();
    R << L;
  }
  return R;
}

class ImpExpDb : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeDbForm(40, 40, 900, 600, 120);
    for (const QString& T : {Goods(), Copy()}) {
      Conn->Execute("drop table if exists " + T);
      Conn->Execute("create table " + T +
                    " (id int primary key, name varchar(100), note text, big bigint, amount numeric(14,4), "
                    "ratio double precision, day date, data bytea, ro int)");
    }
    Conn->Execute("insert into " + Goods() +
                  " values "
                  "(1, 'Ёлка \"зелёная\"; {x}\\y', 'первая', 9007199254740993, 12.3400, 1.5, '2024-02-29', "
                  "'\\x00ff10', 7),"
                  "(2, 'Tab\there', '', -5, 0.0001, -0.25, '1899-12-31', '\\x', 8),"
                  "(3, 'ctl\x01\x1f end', null, null, null, null, null, null, null),"
                  "(4, '''; drop table x; --', '<b>&amp;</b>', 0, -7.5000, 1e-3, '2001-01-01', null, 9),"
                  "(5, '{\\rtf1 \\par} =SUM(A1)', '\\\\server', 1, 100, 2, '1999-12-31', '\\x41', 10)");
    GridA = MakeGrid(Goods(), TableA);
    GridB = MakeGrid(Copy(), TableB);
    Show(20);
  }
  void TearDown() override {
    TFormTest::TearDown();
    if (Conn)
      for (const QString& T : {Goods(), Copy()}) Conn->Execute("drop table if exists " + T);
    TDbFormTest::TearDown();
  }
  static QString Goods() { return Table("ie_goods"); }
  static QString Copy() { return Table("ie_copy"); }

  TDBGridEh* MakeGrid(const QString& Name, TADOTable*& T) {
    T = new TADOTable(&Owner);
    T->SetConnection(Conn);
    T->SetTableName(Name);
    T->SetIndexFieldNames("id");
    T->Open();
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(T);
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(0, GridA ? 300 : 0, 880, 280);
    const char* Cols[][2] = {{"id", "Товар|Код"}, {"name", "Товар|Название"}, {"note", "Примечание"},
                             {"big", "Числа|Большое"}, {"amount", "Числа|Сумма"}, {"ratio", "Числа|Доля"},
                             {"day", "Дата"}, {"data", "Данные"}, {"ro", "Только чтение"}};
    for (const auto& C : Cols) {
      TColumnEh* Col = G->Columns()->Add();
      Col->SetFieldName(C[0]);
      Col->Title()->SetCaption(C[1]);
      Col->SetWidth(80);
    }
    G->SetDataSource(Source);
    return G;
  }
  void AddFooters(TDBGridEh* G) {
    G->SetFooterRowCount(1);
    G->Columns()->Items(0)->Footer()->SetValueType(fvtCount);
    G->Columns()->Items(4)->Footer()->SetValueType(fvtSum);
    G->Columns()->Items(5)->Footer()->SetValueType(fvtSum);
    G->Columns()->Items(2)->Footer()->SetValueType(fvtStaticText);
    G->Columns()->Items(2)->Footer()->SetValue("Итого: \"всё\"");
  }
  String Sql(const String& Query) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText(Query);
    Q.Open();
    return Q.Fields()->Fields(0)->AsString();
  }
  // Rows of a table as text, one per record, "~" for Null.
  QStringList Rows(const QString& T, const QString& Cols = "id, name, note, big, amount, ratio, day, data, ro") {
    return Sql("select coalesce(string_agg(r, E'\\n' order by id), '') from (select id, concat_ws('|', " +
               Cols.split(", ").replaceInStrings(QRegularExpression("(.+)"), "coalesce(\\1::text, '~')").join(", ") +
               ") as r from " + T + ") s")
        .split('\n', Qt::SkipEmptyParts);
  }
  // The grid's cells as it shows them: captions, display texts, footer values given.
  QList<QStringList> Shown(TDBGridEh* G, const QStringList& Footer) {
    QList<QStringList> R;
    QStringList Titles;
    for (Integer i = 0; i < G->Columns()->Count(); ++i) Titles << G->Columns()->Items(i)->Title()->Caption();
    R << Titles;
    TDataSet* DS = G->DataSource()->DataSet();
    for (DS->First(); !DS->Eof(); DS->Next()) {
      QStringList Row;
      for (Integer i = 0; i < G->Columns()->Count(); ++i) Row << G->Columns()->Items(i)->DisplayText();
      R << Row;
    }
    if (!Footer.isEmpty()) R << Footer;
    DS->First();
    return R;
  }
  QString Save(const char* Name, TClass Class, TDBGridEh* G, TDBGridEhExport* Exporter = nullptr) {
    const QString Path = Dir.filePath(Name);
    TFileStream F(Path, fmCreate);
    if (Exporter) {
      Exporter->SetDBGridEh(G);
      Exporter->ExportToStream(&F, true);
    } else {
      ExportGridWithClassEh(Class, G, &F, true);
    }
    return Path;
  }
  // LibreOffice headless conversion; returns the path of the converted file.
  QString Convert(const QString& Path, const QString& To, const QString& InFilter = QString()) {
    QStringList Args{"--headless", "-env:UserInstallation=file://" + Dir.filePath("lo"), "--convert-to", To,
                     "--outdir", Dir.filePath("conv")};
    if (!InFilter.isEmpty()) Args << "--infilter=" + InFilter;
    Args << Path;
    int Exit = -1;
    const QString Out = TestTools::RunTool("soffice", Args, &Exit);
    EXPECT_EQ(Exit, 0) << Out.toStdString();
    const QString Result = Dir.filePath("conv/" + QFileInfo(Path).completeBaseName() + "." + To.section(':', 0, 0));
    EXPECT_TRUE(QFile::exists(Result)) << Out.toStdString();
    return Result;
  }

  QTemporaryDir Dir;
  TADOTable* TableA = nullptr;
  TADOTable* TableB = nullptr;
  TDBGridEh* GridA = nullptr;
  TDBGridEh* GridB = nullptr;
};

// Python's csv over the decoded text; cells with TAB or line breaks split as the format has no quoting.
const char* const kReadDelimited = R"(
import csv, io, json, subprocess, sys
path, enc, delim, quoting = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
text = subprocess.run(['iconv', '-f', enc, '-t', 'UTF-8', path], check=True, capture_output=True).stdout.decode('utf-8')
q = csv.QUOTE_NONE if quoting == 'none' else csv.QUOTE_MINIMAL
rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=delim, quoting=q, quotechar='"'))
print(json.dumps(rows))
)";

}  // namespace

TEST_F(ImpExpDb, TextAndCsvExportsReadByIconvPythonAndLibreOffice) {
  AddFooters(GridA);
  const QStringList Footer{"5", "", "Итого: \"всё\"", "", "104,8401", "3,251", "", "", ""};
  const QList<QStringList> Expected = Shown(GridA, Footer);
  EXPECT_EQ(Sql("select sum(amount)::text from " + Goods()), "104.8401");
  EXPECT_EQ(Expected[3][1], QString("ctl\x01\x1f end"));

  // Tab-separated: the cell holding a TAB splits in two, exactly as the format says.
  QList<QStringList> Split = Expected;
  Split[2] = QStringList{"2", "Tab", "here"} + Expected[2].mid(2);
  for (auto [Class, Enc, Name] : {std::tuple{TDBGridEhExportAsText::StaticClass(), "CP1251", "a.txt"},
                                  std::tuple{TDBGridEhExportAsUnicodeText::StaticClass(), "UTF-16LE", "u.txt"}}) {
    const QString Path = Save(Name, Class, GridA);
    EXPECT_EQ(Matrix(PyJson(kReadDelimited, {Path, Enc, "\t", "none"})), Split) << Enc;
  }
  // CSV: Python and LibreOffice (quoted fields kept as text) read the same cells, the grid's display texts.
  const QString Csv = Save("c.csv", TDBGridEhExportAsCSV::StaticClass(), GridA);
  EXPECT_EQ(Matrix(PyJson(kReadDelimited, {Csv, "CP1251", ";", "minimal"})), Expected);
  const QString Utf8Csv = Dir.filePath("c8.csv");
  TestTools::RunTool("sh", {"-c", "iconv -f CP1251 -t UTF-8 " + Csv + " > " + Utf8Csv});
  const QString Xlsx = Convert(Utf8Csv, "xlsx", "Text - txt - csv (StarCalc):59,34,76,1,,1033,true,true");
  const QJsonValue LO = PyJson(R"(
import json, sys, openpyxl
import re
ws = openpyxl.load_workbook(sys.argv[1]).active
def text(c):  # the workbook escapes control characters as _xHHHH_
    return '' if c is None else re.sub('_x([0-9a-fA-F]{4})_', lambda m: chr(int(m.group(1), 16)), str(c))
print(json.dumps([[text(c) for c in row] for row in ws.iter_rows(values_only=True)]))
)",
                               {Xlsx});
  EXPECT_EQ(Matrix(LO), Expected);
}

TEST_F(ImpExpDb, RtfTableReadByLibreOffice) {
  AddFooters(GridA);
  GridA->SetUseMultiTitle(true);
  Driver->ProcessEvents(50);
  const QString Rtf = Save("t.rtf", TDBGridEhExportAsRTF::StaticClass(), GridA);
  QFile F(Rtf);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Doc = F.readAll();
  EXPECT_TRUE(Doc.startsWith("{\\rtf0\\ansi\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"));
  EXPECT_TRUE(Doc.contains("\\u1025?\\u1083?\\u1082?\\u1072? \"\\u1079?"));  // "Ёлка "з..."
  EXPECT_TRUE(Doc.contains("\\{\\\\rtf1 \\\\par\\} =SUM(A1)"));
  const QString Html = Convert(Rtf, "html");
  const QJsonValue Cells = PyJson(R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.tables = 0; self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'table': self.tables += 1
        elif tag == 'tr': self.rows.append([])
        elif tag == 'td': self.cell = ['', int(a.get('colspan', 1)), int(a.get('rowspan', 1))]
    def handle_endtag(self, tag):
        if tag == 'td' and self.cell is not None:
            self.cell[0] = ' '.join(self.cell[0].split()); self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell[0] += d
p = P(); p.feed(open(sys.argv[1], encoding='utf-8', errors='replace').read())
print(json.dumps({'v': {'tables': p.tables, 'rows': p.rows}}))
)",
                                  {Html});
  const QJsonObject O = Cells.toObject();
  EXPECT_EQ(O.value("tables").toInt(), 1);
  const QJsonArray R = O.value("rows").toArray();
  ASSERT_EQ(R.size(), 2 + 5 + 1);  // two title rows, five records, one footer row
  // Two title rows: a group's text in its first cell, the covered cells empty (the table draws the merged
  // areas by leaving out their inner borders).
  auto RowText = [&](int Row) {
    QStringList L;
    for (const QJsonValue& C : R[Row].toArray()) L << C.toArray()[0].toString();
    return L.join("|");
  };
  EXPECT_EQ(RowText(0), "Товар||Примечание|Числа|||Дата|Данные|Только чтение");
  EXPECT_EQ(RowText(1), "Код|Название||Большое|Сумма|Доля|||");
  const qsizetype Group = Doc.indexOf("\\trowd");
  EXPECT_TRUE(Doc.mid(Group).startsWith("\\trowd\\trgaph40\r\n\\clbrdrl\\brdrs\\brdrcf0\r\n\\clbrdrt\\brdrs\\brdrcf0\r\n"
                                        "\\clbrdrb\\brdrs\\brdrcf0\r\n\\clshdng10000"));  // "Товар": no right border
  auto Text = [&](int Row, int Col) { return R[Row].toArray()[Col].toArray()[0].toString(); };
  EXPECT_EQ(Text(2, 1), "Ёлка \"зелёная\"; {x}\\y");
  EXPECT_EQ(Text(6, 1), "{\\rtf1 \\par} =SUM(A1)");
  EXPECT_EQ(Text(5, 1), "'; drop table x; --");
  EXPECT_EQ(R[7].toArray().size(), 9);
  EXPECT_EQ(Text(7, 4), "104,8401");
}

TEST_F(ImpExpDb, XmlSpreadsheetReadByXmllintLibreOfficeAndOpenpyxl) {
  AddFooters(GridA);
  GridA->SetUseMultiTitle(true);
  Driver->ProcessEvents(50);
  ASSERT_EQ(FormatSettings.DecimalSeparator, u',');
  const QString Xml = Save("s.xml", TDBGridEhExportAsXMLSpreadsheet::StaticClass(), GridA);
  EXPECT_EQ(FormatSettings.DecimalSeparator, u',');  // the process-wide settings stay as they were
  int Exit = -1;
  EXPECT_EQ((TestTools::RunTool("xmllint", {"--noout", Xml}, &Exit), Exit), 0);
  const QString Xlsx = Convert(Xml, "xlsx", "MS Excel 2003 XML");
  const QJsonObject O = PyJson(R"(
import json, sys, openpyxl, datetime
ws = openpyxl.load_workbook(sys.argv[1]).active
def v(x):
    if isinstance(x, datetime.datetime): return 'date:' + x.date().isoformat()
    if isinstance(x, (int, float)) and not isinstance(x, bool): return 'num:' + repr(float(x))
    return '' if x is None else 'str:' + str(x)
print(json.dumps({'v': {'cells': [[v(c) for c in row] for row in ws.iter_rows(values_only=True)],
                        'merged': sorted(str(m) for m in ws.merged_cells.ranges)}}))
)",
                               {Xlsx})
                           .toObject();
  const QJsonArray Cells = O.value("cells").toArray();
  ASSERT_EQ(Cells.size(), 8);
  auto At = [&](int Row, int Col) { return Cells[Row].toArray()[Col].toString(); };
  EXPECT_EQ(At(0, 0), "str:Товар");
  EXPECT_EQ(At(0, 3), "str:Числа");
  EXPECT_EQ(At(1, 4), "str:Сумма");
  EXPECT_EQ(At(2, 5), "num:1.5");
  EXPECT_EQ(At(2, 4), "num:12.34");
  EXPECT_EQ(At(2, 6), "date:2024-02-29");
  EXPECT_EQ(At(3, 6), "str:31.12.1899");  // before 1900: the display text
  EXPECT_EQ(At(2, 7), "str:");            // a blob gives an empty text
  EXPECT_EQ(At(4, 1), "str:ctl end");     // control characters dropped, the rest kept
  EXPECT_EQ(At(5, 1), "str:'; drop table x; --");
  EXPECT_EQ(At(7, 0), "num:5.0");
  EXPECT_EQ(At(7, 4), "num:104.8401");
  EXPECT_EQ(At(7, 2), "str:Итого: \"всё\"");
  QStringList Merged;
  for (const QJsonValue& M : O.value("merged").toArray()) Merged << M.toString();
  EXPECT_EQ(Merged.join(" "), "A1:B1 C1:C2 D1:F1 G1:G2 H1:H2 I1:I2");

  // With display texts the numbers go as the grid shows them.
  TDBGridEhExportAsXMLSpreadsheet Display;
  Display.SetOptions({xmlssDataAsDisplayTextEh});
  QFile D(Save("d.xml", nullptr, GridA, &Display));
  ASSERT_TRUE(D.open(QIODevice::ReadOnly));
  EXPECT_TRUE(D.readAll().contains("<Data ss:Type=\"String\">1,5</Data>"));
}

// The binary format decoded by a reader written from the format's description.
TEST_F(ImpExpDb, VclDbIfDecodedByAnIndependentReader) {
  AddFooters(GridA);
  const QString Path = Save("v.bin", TDBGridEhExportAsVCLDBIF::StaticClass(), GridA);
  const QJsonValue V = PyJson(R"(
import json, struct, sys, datetime
b = open(sys.argv[1], 'rb').read()
assert b[:7] == b'VCLDBIF' and b[7] == 1
n = struct.unpack_from('<i', b, 8)[0]; p = 12
for i in range(n):
    assert b[p] in (0, 1); p += 1
    e = b.index(0, p); assert e == p; p = e + 1
vals = []
while True:
    t = b[p]; p += 1
    if t == 0: break
    if t == 1: vals.append('none')
    elif t == 2: vals.append('null')
    elif t == 3: vals.append('int:%d' % struct.unpack_from('<i', b, p)[0]); p += 4
    elif t == 4:
        d = struct.unpack_from('<d', b, p)[0]; p += 4 + 4
        vals.append('dbl:%r' % d)
    elif t in (5, 6, 7):
        l = struct.unpack_from('<i', b, p)[0]; p += 4; s = b[p:p + l]; p += l
        if t == 5: vals.append('ansi:' + s.decode('cp1251'))
        elif t == 6: vals.append('bin:' + s.hex())
        else: vals.append('wide:' + s.decode('utf-16-le'))
    else: raise SystemExit('bad tag %d' % t)
assert p == len(b), (p, len(b))
print(json.dumps([vals[i:i + n] for i in range(0, len(vals), n)]))
)",
                              {Path});
  const QList<QStringList> Rec = Matrix(V);
  ASSERT_EQ(Rec.size(), 5);
  // 2024-02-29 is day 45351 after 30 December 1899.
  EXPECT_EQ(Rec[0].join(" | "), "int:1 | wide:Ёлка \"зелёная\"; {x}\\y | wide:первая | ansi:9007199254740993 | "
                                "dbl:12.34 | dbl:1.5 | dbl:45351.0 | bin:00ff10 | int:7");
  EXPECT_EQ(Rec[2].join(" | "), "int:3 | wide:ctl\x01\x1f end | null | null | null | null | null | null | null");
  EXPECT_EQ(Rec[1][6], "dbl:1.0");  // 31 December 1899
}

TEST_F(ImpExpDb, ClipboardRoundTripsBetweenGrids) {
  GridA->SetOptions(GridA->Options() - DBGridEh::dgTitles);
  GridB->Columns()->Items(8)->SetReadOnly(true);
  DBGridEhCopyToClipboard(GridA, true);
  QStringList Formats;
  for (Integer i = 0; i < Clipboard()->FormatCount(); ++i) Formats << QString::number(Clipboard()->Formats(i));
  const QStringList Want{QString::number(CF_TEXT), QString::number(CF_UNICODETEXT), QString::number(CF_CSV()),
                         QString::number(CF_RICH_TEXT_FORMAT()), QString::number(CF_VCLDBIF()),
                         QString::number(CF_XML_SPREADSHEET())};
  for (const QString& F : Want) EXPECT_TRUE(Formats.contains(F)) << F.toStdString();

  // The binary format: numbers, dates and Nulls exact; the read-only column skipped, as are the memo and
  // blob columns, which the grid does not edit.
  DBGridEhPasteFromClipboard(GridB, true);
  if (TableB->State() != dsBrowse) TableB->Post();
  const QString Typed = "id, name, big, amount, ratio, day";
  EXPECT_EQ(Rows(Copy(), Typed), Rows(Goods(), Typed));
  EXPECT_EQ(Sql("select count(ro) + count(note) + count(data) from " + Copy()), "0");

  // Text has no quoting: a TAB inside a cell would shift the cells after it.
  Conn->Execute("update " + Goods() + " set name = replace(name, E'\\t', ' ')");
  TableA->Close();
  TableA->Open();

  // Unicode text alone, then ANSI text alone: the texts come back unchanged (but for the TAB's split).
  DBGridEhCopyToClipboard(GridA, true);
  const QByteArray Unicode = Clipboard()->GetBuffer(CF_UNICODETEXT), Ansi = Clipboard()->GetBuffer(CF_TEXT);
  for (Word Format : {Word(CF_UNICODETEXT), Word(CF_TEXT)}) {
    Conn->Execute("delete from " + Copy());
    TableB->Close();
    TableB->Open();
    Clipboard()->Open();
    Clipboard()->Clear();
    // The text alone, in a block longer than the text: the reader stops at its NUL.
    Clipboard()->SetBuffer(Format, (Format == CF_TEXT ? Ansi : Unicode) + QByteArray("1\t2\t3"));
    Clipboard()->Close();
    DBGridEhPasteFromClipboard(GridB, true);
    if (TableB->State() == dsInsert) TableB->Post();
    EXPECT_EQ(Rows(Copy(), Typed), Rows(Goods(), Typed)) << Format;
  }
  // CSV, RTF and XML are never pasted.
  Conn->Execute("delete from " + Copy());
  TableB->Close();
  TableB->Open();
  Clipboard()->Open();
  Clipboard()->Clear();
  Clipboard()->SetBuffer(Word(CF_CSV()), QByteArray("\"1\";\"x\""));
  Clipboard()->SetBuffer(Word(CF_RICH_TEXT_FORMAT()), QByteArray("{\\rtf1 1}"));
  Clipboard()->Close();
  DBGridEhPasteFromClipboard(GridB, true);
  EXPECT_EQ(TableB->State(), dsBrowse);
  EXPECT_EQ(Sql("select count(*) from " + Copy()), "0");
}

TEST_F(ImpExpDb, PasteRulesForTheCurrentRowInsertAppendAndErrors) {
  auto Paste = [&](TDBGridEh* G, const QString& Text) {
    Clipboard()->SetBuffer(CF_UNICODETEXT, QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2));
    DBGridEhPasteFromClipboard(G, false);
  };
  Conn->Execute("insert into " + Copy() + " (id, name, ro) values (1, 'a', 1), (2, 'b', 2)");
  TableB->Close();
  TableB->Open();
  GridB->SetSelectedIndex(1);  // the focused column: name
  GridB->Columns()->Items(2)->SetReadOnly(true);
  // One row: the current record from the focused column rightwards; the read-only column's value dropped.
  Paste(GridB, "x\tdropped\t77");
  EXPECT_EQ(TableB->State(), dsEdit);
  TableB->Post();
  EXPECT_EQ(Rows(Copy(), "id, name, note, big"), QStringList({"1|x|~|77", "2|b|~|~"}));
  // More rows than records from the current one: appended only when appending is allowed.
  GridB->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh});
  TableB->First();
  Paste(GridB, "p\t\t1\r\nq\t\t2\r\nr\t\t3");
  if (TableB->State() != dsBrowse) TableB->Post();
  EXPECT_EQ(Rows(Copy(), "id, name, big"), QStringList({"1|p|1", "2|q|2"}));
  GridB->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
  GridB->SetSelectedIndex(0);
  TableB->Last();
  Paste(GridB, "2\tQ\r\n3\tR\r\n4\tS");
  if (TableB->State() != dsBrowse) TableB->Post();
  EXPECT_EQ(Rows(Copy(), "id, name"), QStringList({"1|p", "2|Q", "3|R", "4|S"}));
  // A record being inserted: every input row becomes a new record.
  TableB->Append();
  Paste(GridB, "5\tT\r\n6\tU");
  if (TableB->State() != dsBrowse) TableB->Post();
  EXPECT_EQ(Rows(Copy(), "id, name").mid(4), QStringList({"5|T", "6|U"}));

  // Failing values: Yes goes on, All stops asking, No stops the import and keeps what was written.
  const String Box;
  GridB->SetSelectedIndex(3);  // big
  TableB->First();
  Driver->ExpectMessageBox(Box, "", mrYes);
  Paste(GridB, "1-2\t1");
  EXPECT_TRUE(Driver->SeenBoxes().join("\n").contains("Ошибка при вставке значения:\n'1-2'"));
  TableB->Post();
  EXPECT_EQ(Sql("select concat_ws('|', big, amount) from " + Copy() + " where id = 1"), "1|1.0000");
  TableB->First();
  Driver->ExpectMessageBox(Box, "", mrAll);
  Paste(GridB, "1-\t1,2,3\r\n-1-\t4\r\n11\t12");
  if (TableB->State() != dsBrowse) TableB->Post();
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Sql("select concat_ws('|', big, amount) from " + Copy() + " where id = 3"), "11|12.0000");
  TableB->First();
  Driver->ExpectMessageBox(Box, "", mrNo);
  EXPECT_THROW(Paste(GridB, "21\t22\r\n2-\t1\r\n31\t32"), EAbort);
  if (TableB->State() != dsBrowse) TableB->Post();
  EXPECT_EQ(Rows(Copy(), "big, amount").mid(0, 3), QStringList({"21|22.0000", "2|4.0000", "11|12.0000"}));
}

TEST_F(ImpExpDb, DeleteAsksAndReadOnlyDataChangesNothing) {
  GridA->SetOptions(GridA->Options() + DBGridEh::dgConfirmDelete);
  Driver->ExpectMessageBox("Удалить все записи?", "", mrCancel);
  DBGridEhDeleteSelection(GridA, true);
  EXPECT_EQ(Sql("select count(*) from " + Goods()), "5");
  // A read-only data set: paste and delete change nothing.
  TADOQuery* Q = new TADOQuery(&Owner);
  Q->SetConnection(Conn);
  Q->SQL()->SetText("select * from " + Goods() + " order by id");
  Q->Open();
  GridA->DataSource()->SetDataSet(Q);
  Clipboard()->SetBuffer(CF_UNICODETEXT, QByteArray("9\0\t\0", 4));
  DBGridEhPasteFromClipboard(GridA, true);
  Driver->ExpectMessageBox("Удалить все записи?", "", mrOk);
  try {
    DBGridEhCutToClipboard(GridA, true);
  } catch (const EDatabaseError&) {
  }
  EXPECT_EQ(Sql("select count(*) from " + Goods()), "5");
  EXPECT_EQ(Rows(Goods(), "id").join(","), "1,2,3,4,5");
  // A table: OK deletes every record.
  GridA->DataSource()->SetDataSet(TableA);
  Driver->ExpectMessageBox("Удалить все записи?", "", mrOk);
  DBGridEhDeleteSelection(GridA, true);
  EXPECT_EQ(Sql("select count(*) from " + Goods()), "0");
}

// Each kind of selection exports its own records and columns, with footer sums and counts over exactly the
// exported records; the current cell alone has neither titles nor footers.
TEST_F(ImpExpDb, EverySelectionKindInEveryFormat) {
  AddFooters(GridA);
  GridA->SetOptions(GridA->Options() + TDBGridOptions{dgMultiSelect});
  Driver->ProcessEvents(20);
  const QList<QStringList> All = Shown(GridA, {});
  auto GotoId = [&](int Id) { TableA->Locate("id", Id, TLocateOptions()); };
  auto Mark = [&](int Id) {
    GotoId(Id);
    return TableA->GetBookmark();
  };
  struct Case {
    const char* Name;
    std::function<void()> Select;
    QList<int> Ids;   // exported records
    QList<int> Cols;  // exported columns
  } Cases[] = {
      {"records",
       [&] {
         GotoId(4);
         GridA->SelectedRows()->SetCurrentRowSelected(true);
         GotoId(2);
         GridA->SelectedRows()->SetCurrentRowSelected(true);
       },
       {2, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"rectangle",
       [&] {
         GridA->Selection()->Rect()->Select(1, Mark(2), false);
         GridA->Selection()->Rect()->Select(4, Mark(4), true);
       },
       {2, 3, 4}, {1, 2, 3, 4}},
      {"columns",
       [&] {
         GridA->Selection()->Columns()->Select(GridA->Columns()->Items(0), false);
         GridA->Selection()->Columns()->Select(GridA->Columns()->Items(4), true);
       },
       {1, 2, 3, 4, 5}, {0, 4}},
      {"all", [&] { GridA->Selection()->SelectAll(); }, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"current cell",
       [&] {
         GotoId(3);
         GridA->SetSelectedIndex(1);
       },
       {3}, {1}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    GridA->Selection()->Clear();
    TableA->First();
    C.Select();
    const bool Cell = std::string(C.Name) == "current cell";
    const TBookmark Before = TableA->GetBookmark();
    QList<QStringList> Want;
    auto Pick = [&](const QStringList& Row) {
      QStringList R;
      for (int c : C.Cols) R << Row[c];
      return R;
    };
    if (!Cell) Want << Pick(All[0]);
    QStringList Ids;
    for (int Id : C.Ids) {
      Want << Pick(All[Id]);
      Ids << QString::number(Id);
    }
    if (!Cell) {
      QStringList Footer{QString::number(C.Ids.size()), "", "Итого: \"всё\"", "",
                         Sql("select trim_scale(sum(amount))::text from " + Goods() + " where id in (" +
                             Ids.join(',') + ")")
                             .replace('.', ','),
                         Sql("select sum(ratio)::text from " + Goods() + " where id in (" + Ids.join(',') + ")")
                             .replace('.', ','),
                         "", "", ""};
      Want << Pick(Footer);
    }
    // Text with the TAB of record 2 split as the format does.
    QList<QStringList> WantTsv;
    for (QStringList Row : Want) {
      for (int i = Row.size() - 1; i >= 0; --i)
        if (Row[i].contains('\t')) Row.replace(i, Row[i].section('\t', 0, 0)), Row.insert(i + 1, "here");
      WantTsv << Row;
    }
    auto Selected = [&](TClass Class, const char* File) {
      const QString Path = Dir.filePath(File);
      TFileStream F(Path, fmCreate);
      ExportGridWithClassEh(Class, GridA, &F, false);
      return Path;
    };
    EXPECT_EQ(Matrix(PyJson(kReadDelimited, {Selected(TDBGridEhExportAsText::StaticClass(), "s.txt"), "CP1251", "\t",
                                             "none"})),
              WantTsv);
    EXPECT_EQ(Matrix(PyJson(kReadDelimited, {Selected(TDBGridEhExportAsUnicodeText::StaticClass(), "s.utxt"),
                                             "UTF-16LE", "\t", "none"})),
              WantTsv);
    EXPECT_EQ(Matrix(PyJson(kReadDelimited, {Selected(TDBGridEhExportAsCSV::StaticClass(), "s.csv"), "CP1251", ";",
                                             "minimal"})),
              Want);
    const QString Xml = Selected(TDBGridEhExportAsXMLSpreadsheet::StaticClass(), "s.xml");
    int Exit = -1;
    EXPECT_EQ((TestTools::RunTool("xmllint", {"--noout", Xml}, &Exit), Exit), 0);
    QFile X(Xml), R(Selected(TDBGridEhExportAsRTF::StaticClass(), "s.rtf"));
    ASSERT_TRUE(X.open(QIODevice::ReadOnly) && R.open(QIODevice::ReadOnly));
    EXPECT_EQ(X.readAll().count("<Row>"), Want.size());
    EXPECT_EQ(R.readAll().count("\\row}"), Want.size());
    // The binary format: one value per exported column and record.
    const QString Bin = Selected(TDBGridEhExportAsVCLDBIF::StaticClass(), "s.bin");
    QFile B(Bin);
    ASSERT_TRUE(B.open(QIODevice::ReadOnly));
    const QByteArray BinBytes = B.readAll();
    EXPECT_EQ(BinBytes.mid(8, 4), QByteArray::fromHex(QByteArray::number(qint64(C.Cols.size()), 16).rightJustified(2, '0') + "000000"));
    // The cursor is back where it was (the current cell's export never moves it).
    EXPECT_EQ(TableA->CompareBookmarks(TableA->GetBookmark(), Before), 0);
  }
}

TEST_F(ImpExpDb, DeletingASelectionAsksByItsKind) {
  // The table data set cannot yet write back a changed row that holds a blob value: keep the blobs empty.
  Conn->Execute("update " + Goods() + " set data = null");
  TableA->Close();
  TableA->Open();
  GridA->SetOptions(GridA->Options() + TDBGridOptions{dgMultiSelect, dgConfirmDelete});
  Driver->ProcessEvents(20);
  auto GotoId = [&](int Id) { TableA->Locate("id", Id, TLocateOptions()); };
  // Two records: the count in the question; Cancel keeps them, OK deletes them.
  for (int Id : {2, 4}) {
    GotoId(Id);
    GridA->SelectedRows()->SetCurrentRowSelected(true);
  }
  Driver->ExpectMessageBox("Удалить 2 выбранных записей?", "", mrCancel);
  DBGridEhDeleteSelection(GridA, false);
  EXPECT_EQ(Rows(Goods(), "id").join(","), "1,2,3,4,5");
  Driver->ExpectMessageBox("Удалить 2 выбранных записей?", "", mrOk);
  DBGridEhDeleteSelection(GridA, false);
  EXPECT_EQ(Rows(Goods(), "id").join(","), "1,3,5");
  EXPECT_EQ(GridA->Selection()->SelectionType(), gstNon);
  // One record: the framework's question; cut copies it first.
  GotoId(5);
  GridA->SelectedRows()->SetCurrentRowSelected(true);
  Driver->ExpectMessageBox("Delete record?", "", mrOk);
  DBGridEhCutToClipboard(GridA, false);
  EXPECT_EQ(Rows(Goods(), "id").join(","), "1,3");
  EXPECT_TRUE(Clipboard()->HasFormat(Word(CF_VCLDBIF())));
  // A rectangle clears its cells (read-only and memo columns stay); a column selection asks nothing.
  GridA->Selection()->Rect()->Select(1, (GotoId(1), TableA->GetBookmark()), false);
  GridA->Selection()->Rect()->Select(3, (GotoId(3), TableA->GetBookmark()), true);
  Driver->ExpectMessageBox("Очистить выделенные ячейки?", "", mrOk);
  DBGridEhDeleteSelection(GridA, false);
  if (TableA->State() != dsBrowse) TableA->Post();
  EXPECT_EQ(Rows(Goods(), "id, name, note, big, amount").join(";"), "1|~|первая|~|12.3400;3|~|~|~|~");
  GridA->Selection()->Columns()->Select(GridA->Columns()->Items(4), false);
  DBGridEhDeleteSelection(GridA, false);
  if (TableA->State() != dsBrowse) TableA->Post();
  EXPECT_EQ(Sql("select count(amount) from " + Goods()), "0");
  EXPECT_TRUE(Driver->AllExpectationsMet());
}
