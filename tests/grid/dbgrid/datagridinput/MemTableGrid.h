// A data grid filling a form over an in-memory table of the test's own, shown with the focus in the grid.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/grid/GridFormTest.h"

class TMemTableGridTest : public TGridFormTest<> {
 protected:
  // The table with these fields (name, type; strings 40 wide), Rows records from Fill (called with the record's
  // index), standing on its first record; the grid has one column per field.
  void MakeGrid(std::initializer_list<std::pair<const char*, TFieldType>> Fields, Integer Rows,
                const std::function<std::vector<Variant>(Integer)>& Fill, Integer Width, Integer Height,
                const std::function<void()>& BeforeShow = {}) {
    std::vector<TMemFieldSpec> Specs;
    for (const auto& F : Fields) Specs.push_back({F.first, F.second, F.second == ftWideString ? 40 : 0});
    std::vector<std::vector<Variant>> Values;
    for (Integer I = 0; I < Rows; ++I) Values.push_back(Fill(I));
    MakeMemTable(Specs, Values);
    MakeGridForm(Width, Height);
    for (const auto& F : Fields) Grid->Columns()->Add()->SetFieldName(F.first);
    if (BeforeShow) BeforeShow();
    ShowGrid(20);
    FocusGrid(5);
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(5);
  }
};
