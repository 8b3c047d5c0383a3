// Compiles a data set's Filter text for the filtering the base class does (through the framework's
// filter-expression parser and evaluator).
#pragma once

#include <memory>

#include "framework/db/DB.h"

// The compiled filter (nullptr for an empty text); raises the parser's errors for bad text.
std::unique_ptr<TDataSetFilterExpr> CreateDataSetFilterExpr(TDataSet* DataSet, const String& Text,
                                                            TFilterOptions Options);
