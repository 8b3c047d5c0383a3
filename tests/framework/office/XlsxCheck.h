// Reading a written workbook back with an independent reader (python3-openpyxl): every cell with its value,
// type, number format and boldness, and the column widths.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStringList>

namespace xlsx_check {

// One cell as the script in Read reports it. Read fills it by position, so the member order has to
// match the order of the script's list: value, data type, number format, bold.
struct TCellInfo {
  QString Value;   // numbers as written by Python ("5", "12.5"), dates as "YYYY-MM-DD"
  QString Type;    // openpyxl's data type: "n", "s", "d", "f"
  QString Format;  // number format
  bool Bold = false;
};

// Everything Read learns about one workbook. Cells that are empty, not bold and in the General
// format are left out of Cells, and Widths holds just the columns with a custom width.
struct TBook {
  bool Ok = false;
  QString Error;
  QStringList Sheets;
  QMap<QString, TCellInfo> Cells;  // "Лист1!A1"
  QMap<QString, double> Widths;    // "Лист1!A"
  // A cell that was not reported comes back as one shared blank, so a wrong reference looks like
  // an empty plain cell. The result otherwise points into Cells and lasts no longer than the book.
  const TCellInfo& At(const QString& Ref) const {
    static const TCellInfo none;
    const auto it = Cells.find(Ref);
    return it == Cells.end() ? none : *it;
  }
};

// Debian's interpreter: the one that has the python3-openpyxl package.
inline QString Python() { return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"); }

inline bool HaveOpenpyxl() {
  QProcess p;
  p.start(Python(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
  // A program that cannot be started also ends here as false, since waitForFinished then fails.
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline TBook Read(const QString& File) {
  // Whole floats lose their fraction (5.0 becomes "5"), other non-text values go through repr, and
  // dates drop the time of day. The workbook is loaded without data_only, so a formula would show
  // up as its text with type "f", not as a result.
  static const char* const Script = R"PY(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": [], "cells": {}, "widths": {}}
for ws in wb.worksheets:
    out["sheets"].append(ws.title)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.font.b and c.number_format == "General":
                continue
            v = c.value
            if isinstance(v, (datetime.datetime, datetime.date)):
                v = v.strftime("%Y-%m-%d")
            elif isinstance(v, float) and v.is_integer():
                v = str(int(v))
            elif v is not None and not isinstance(v, str):
                v = repr(v)
            out["cells"][ws.title + "!" + c.coordinate] = [v, c.data_type, c.number_format, bool(c.font.b)]
    for k, d in ws.column_dimensions.items():
        if d.customWidth:
            out["widths"][ws.title + "!" + k] = d.width
print(json.dumps(out))
)PY";
  TBook b;
  QProcess p;
  // After -c, the file name arrives in the script as sys.argv[1].
  p.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(Script), File});
  if (!p.waitForFinished(300000) || p.exitCode() != 0) {
    // Ok is still false here; a Python traceback, if there was one, becomes the message tests
    // print.
    b.Error = QString::fromUtf8(p.readAllStandardError());
    return b;
  }
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  for (const auto& s : o.value(QStringLiteral("sheets")).toArray()) b.Sheets << s.toString();
  const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    const QJsonArray a = it.value().toArray();
    // A bold or formatted cell without a value has null in the JSON, which toString turns into an
    // empty string.
    b.Cells.insert(it.key(), {a.at(0).toString(), a.at(1).toString(), a.at(2).toString(), a.at(3).toBool()});
  }
  const QJsonObject widths = o.value(QStringLiteral("widths")).toObject();
  for (auto it = widths.begin(); it != widths.end(); ++it) b.Widths.insert(it.key(), it.value().toDouble());
  b.Ok = true;
  return b;
}

}  // namespace xlsx_check
