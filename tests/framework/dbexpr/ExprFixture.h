// A few records with a field of each kind the expressions deal with, and helpers that compile a text
// against them and run it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "framework/db/DBCommon.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Variants.h"

namespace exprtest {

struct TFieldDef {
  const char* Name;
  TFieldType Type;
};

// Field numbers are positions + 1.
inline const TFieldDef Fields[] = {
    {"id", ftInteger},     {"s_caption", ftString}, {"code", ftString}, {"d", ftDateTime}, {"qty", ftFloat},
    {"active", ftBoolean}, {"memo", ftMemo},        {"pic", ftBlob},    {"day", ftDate},
};

inline TDateTime DT(int Y, int M, int D, int H = 0, int N = 0, int S = 0, int MS = 0) {
  return TDateTime(EncodeDate(Word(Y), Word(M), Word(D)).Val + EncodeTime(Word(H), Word(N), Word(S), Word(MS)).Val);
}

using TRow = std::vector<Variant>;

inline std::vector<TRow> Rows() {
  return {
      {1, String("Иванов Иван"), String("a"), DT(2024, 3, 15, 10, 20, 30, 456), 2.5, true, String("длинный текст"),
       Null(), DT(2024, 3, 15)},
      {5, String("Петров Пётр"), String("B"), Null(), 10.0, false, Null(), Null(), Null()},
      {7, String("иван_сын"), String(""), DT(2023, 12, 31), Null(), Null(), String(""), Null(), DT(2023, 12, 31)},
  };
}

inline bool Resolve(const String& Name, TExprFieldInfo& Info) {
  for (int i = 0; i < int(std::size(Fields)); ++i)
    if (Name.compare(QLatin1String(Fields[i].Name), Qt::CaseInsensitive) == 0) {
      Info.FieldNo = i + 1;
      Info.DataType = Fields[i].Type;
      Info.FieldName = QLatin1String(Fields[i].Name);
      return true;
    }
  return false;
}

inline TExprData Compile(const String& Text, TFilterOptions Options = {},
                         TParserOptions ParserOptions = TParserOptions{poExtSyntax}) {
  TExprParser Parser(Resolve, Text, Options, ParserOptions, String(), nullptr);
  return Parser.FilterData();
}

// Reads field values from Rows[Row] (Single >= 0: that row only, outside aggregates).
inline TExprEvalContext Context(const std::vector<TRow>& Data, int Single, bool CaseInsensitive = false) {
  TExprEvalContext C;
  C.CaseInsensitive = CaseInsensitive;
  C.RowCount = Single >= 0 ? -1 : int(Data.size());
  C.FieldValue = [&Data, Single](Integer FieldNo, const String& Name, Integer Row) -> Variant {
    const TRow& R = Data.at(size_t(Single >= 0 ? Single : Row));
    if (FieldNo < 1 || FieldNo > int(R.size())) throw Exception("no field " + Name);
    return R[size_t(FieldNo - 1)];
  };
  return C;
}

// The rows a filter accepts, as "0,2".
inline std::string Matching(const String& Text, TFilterOptions Options = {}) {
  const std::vector<TRow> Data = Rows();
  const TExprEvaluator Eval(Compile(Text, Options));
  std::string Result;
  for (int i = 0; i < int(Data.size()); ++i)
    if (Eval.IsTrue(Context(Data, i, Options.Contains(foCaseInsensitive)))) {
      if (!Result.empty()) Result += ",";
      Result += std::to_string(i);
    }
  return Result;
}

// The value of an expression for one row (a default-value style text: any result type).
inline Variant ValueOf(const String& Text, int Row = 0) {
  const std::vector<TRow> Data = Rows();
  const TExprEvaluator Eval(Compile(Text, {}, TParserOptions{poExtSyntax, poDefaultExpr}));
  return Eval.Evaluate(Context(Data, Row));
}

inline std::string Hex(const QByteArray& B) { return B.toHex(' ').toStdString(); }

}  // namespace exprtest
