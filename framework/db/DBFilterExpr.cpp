// Bridge from TDataSet's Filter text to the framework's filter-expression parser and evaluator.
#include "framework/db/DBFilterExpr.h"

#include "framework/db/DBCommon.h"

std::unique_ptr<TDataSetFilterExpr> CreateDataSetFilterExpr(TDataSet* DataSet, const String& Text,
                                                            TFilterOptions Options) {
  if (Trim(Text).isEmpty()) return nullptr;
  return CreateExprFilter(DataSet, Text, Options);
}
