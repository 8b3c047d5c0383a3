// The group row texts a grid draws in one repaint, in drawing order (shared by the grouping and row-panel tests).
#pragma once

#include <QStringList>

#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

inline QStringList DrawnGroupRowTexts(TCustomDBGridEh* Grid) {
  QStringList Texts;
  Grid->OnDataGroupGetRowParams = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh*, TGroupRowParamsEh* P) {
    Texts << P->GroupRowText();
  };
  Grid->Invalidate();
  Grid->Repaint();
  Grid->OnDataGroupGetRowParams = nullptr;
  return Texts;
}
