// The footer defaults of a grid's column defaults (published as ColumnDefValues.Footer): kept beside the
// defaults object, made on first use and freed with it.
#pragma once

#include "grid/axisgrid/DBAxisGridsEh.h"

TColumnFooterDefValuesEh* ColumnFooterDefValuesEh(TAxisBarDefValuesEh* Defaults);
void SetColumnFooterDefValuesEh(TAxisBarDefValuesEh* Defaults, TColumnFooterDefValuesEh* Value);
