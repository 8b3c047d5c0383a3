// The data set's Filter text: the blank-text test, compilation once per text (TCompiledFilterText) and the
// stored-value terms a column store runs directly. Declared with the expression parser in DBCommon.h.
#pragma once

#include "framework/db/DBCommon.h"
