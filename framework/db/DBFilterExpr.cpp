// The data set's Filter text: compiled once per text, with its fields resolved once, and reduced to tests of
// stored values where it is a plain AND of field-against-constant tests.
#include "framework/db/DBFilterExpr.h"

bool FilterTextIsBlank(const String& Text) {
  for (QChar C : Text)
    if (!C.isSpace()) return false;
  return true;
}

TCompiledFilterText::TCompiledFilterText(TDataSet* DataSet, const String& Text, TFilterOptions Options,
                                         const TFilterTextRules& Rules) {
  TExprParser Parser(DataSet, Text, Options, TParserOptions{poExtSyntax}, String(), nullptr);
  FEvaluator = std::make_unique<TExprEvaluator>(Parser.FilterData());
  FFields = Parser.Fields();
  for (const TExprFieldInfo& F : FFields) {
    TField* Field = DataSet->FindField(F.FieldName);
    if (!Field && F.FieldNo > 0) Field = DataSet->FieldByNumber(F.FieldNo);
    FFieldByIndex.push_back(Field);
  }
  // A compare node carries the option it was compiled with; the rest follow the options of this text.
  FContext.CaseInsensitive = Rules.AlwaysCaseInsensitive || Options.Contains(foCaseInsensitive);
  FContext.StarWildcard = Rules.StarWildcard;
  FContext.UnderscoreIsLiteral = Rules.UnderscoreIsLiteral;
  FContext.EdgeWildcardsOnly = Rules.EdgeWildcardsOnly;
  FHasTerms = ExprStoredTerms(FEvaluator->Data(), FContext, FTerms);
  FContext.FieldValue = [this, DataSet](Integer FieldNo, const String& FieldName, Integer) -> Variant {
    // Names as the parser resolved them: the tree's 8-bit copy may have lost characters.
    for (size_t I = 0; I < FFields.size(); ++I) {
      const TExprFieldInfo& F = FFields[I];
      if (F.FieldNo == FieldNo && (FieldNo > 0 || AnsiString(F.FieldName) == AnsiString(FieldName))) {
        if (TField* Field = FFieldByIndex[I]) return Field->Value();
        DatabaseErrorFmt(SFieldNotFound, {F.FieldName}, DataSet);
      }
    }
    TField* Field = DataSet->FindField(FieldName);
    if (!Field && FieldNo > 0) Field = DataSet->FieldByNumber(FieldNo);
    if (!Field) DatabaseErrorFmt(SFieldNotFound, {FieldName}, DataSet);
    return Field->Value();
  };
}

// The record is the data set's filter buffer: the fields read it.
bool TCompiledFilterText::Evaluate(TDataSet*) { return FEvaluator->IsTrue(FContext); }

std::unique_ptr<TRecordFilter> CreateExprFilter(TDataSet* DataSet, const String& Text, TFilterOptions Options,
                                                const TFilterTextRules& Rules) {
  if (FilterTextIsBlank(Text)) return nullptr;
  return std::make_unique<TCompiledFilterText>(DataSet, Text, Options, Rules);
}
