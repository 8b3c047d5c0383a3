// What the expression tests share: a result's kind and value as text, and the tables of cases in
// tests/data/report.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "report/core/QREvaluator.h"
#include "tests/common/TestEnv.h"

// "INT", "FLOAT", "STRING", "BOOL" or "ERROR".
inline const char* KindName(TQREvResultType K) {
  static const char* const Names[] = {"INT", "FLOAT", "STRING", "BOOL", "ERROR"};
  return Names[K];
}

// Integers as they are, floats with 15 significant digits, "True"/"False", strings (and error texts) as they stand.
inline String ValueText(const TQREvResult& V) {
  switch (V.Kind) {
    case resInt:
      return QString::number(V.intResult);
    case resDouble:
      return QString::number(V.dblResult, 'g', 15);
    case resBool:
      return V.booResult ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return V.StringVal;
  }
}

// One line of a table of cases: the expression, the kind and the value it gives.
struct TExprCase {
  int Line;
  QString Expr, Kind, Value;
};

// The cases of the table Name in tests/data/report, one a line as "expression<TAB>kind<TAB>value"; empty lines
// and lines that start with "#" are left out. A missing file or a line of another shape fails the test.
inline std::vector<TExprCase> ReadExprCases(const QString& Name) {
  std::vector<TExprCase> Cases;
  QFile File(TestEnv::DataDir() + QStringLiteral("/report/") + Name);
  if (!File.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << File.fileName().toStdString();
    return Cases;
  }
  const QStringList Lines = QString::fromUtf8(File.readAll()).split(u'\n');
  for (int N = 0; N < Lines.size(); ++N) {
    const QString& Line = Lines[N];
    if (Line.isEmpty() || Line.startsWith(u'#')) continue;
    const QStringList Cols = Line.split(u'\t');
    if (Cols.size() != 3) {
      ADD_FAILURE() << Name.toStdString() << " line " << N + 1 << ": " << Line.toStdString();
      continue;
    }
    Cases.push_back({N + 1, Cols[0], Cols[1], Cols[2]});
  }
  return Cases;
}
