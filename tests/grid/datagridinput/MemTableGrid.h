// A data grid filling a form over an in-memory table of the test's own, shown with the focus in the grid.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "framework/controls/Forms.h"
#include "grid/DBGridEh.h"
#include "grid/MemTableEh.h"
#include "tests/common/FormFixture.h"

class TMemTableGridTest : public TFormTest {
 protected:
  // The table with these fields (name, type; strings 40 wide), Rows records from Fill (called with the record's
  // index), standing on its first record; the grid has one column per field.
  void MakeGrid(std::initializer_list<std::pair<const char*, TFieldType>> Fields, Integer Rows,
                const std::function<std::vector<Variant>(Integer)>& Fill, Integer Width, Integer Height,
                const std::function<void()>& BeforeShow = {}) {
    Table = new TMemTableEh(&Owner);
    for (const auto& F : Fields) Table->FieldDefs()->Add(F.first, F.second, F.second == ftWideString ? 40 : 0);
    Table->CreateDataSet();
    for (Integer I = 0; I < Rows; ++I) {
      const std::vector<Variant> Values = Fill(I);
      Table->Append();
      for (size_t F = 0; F < Values.size(); ++F) Table->Fields()->Fields(Integer(F))->SetAsVariant(Values[F]);
      Table->Post();
    }
    Table->First();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    MakeForm(40, 40, Width, Height);
    Grid = PlaceClient<TDBGridEh>();
    for (const auto& F : Fields) Grid->Columns()->Add()->SetFieldName(F.first);
    if (BeforeShow) BeforeShow();
    Grid->SetDataSource(Source);
    Show(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(5);
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(5);
  }

  TComponent Owner{nullptr};
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};
