// A data grid on a form of the test's own over data the test makes (an in-memory table, or data sets over the test
// database), shared by the grid test folders: the owner of the data and the connection, the form and the driver
// come from the form fixtures; the form, then the data are freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"

// A field of an in-memory table: its name, type and (for strings) size.
struct TMemFieldSpec {
  const char* Name;
  TFieldType Type;
  Integer Size = 0;
};

// An in-memory table owned by Owner with these fields, holding Rows (the values in field order), standing on its
// first record.
inline TMemTableEh* NewMemTable(TComponent* Owner, const std::vector<TMemFieldSpec>& Fields,
                                const std::vector<std::vector<Variant>>& Rows = {}) {
  auto* Table = new TMemTableEh(Owner);
  for (const TMemFieldSpec& F : Fields) Table->FieldDefs()->Add(F.Name, F.Type, F.Size);
  Table->CreateDataSet();
  for (const std::vector<Variant>& R : Rows) {
    Table->Append();
    for (size_t F = 0; F < R.size(); ++F) Table->Fields()->Fields(Integer(F))->SetAsVariant(R[F]);
    Table->Post();
  }
  Table->First();
  return Table;
}

// Shows Table as a tree (key field id, parent field parent, every node open) standing on its first node.
inline void ActivateIdParentTree(TMemTableEh* Table) {
  Table->TreeList()->SetKeyFieldName("id");
  Table->TreeList()->SetRefParentFieldName("parent");
  Table->TreeList()->SetDefaultNodeExpanded(true);
  Table->TreeList()->SetActive(true);
  Table->First();
}

// One column per field on Grid, each Width wide when Width is given.
inline void AddGridColumns(TCustomDBGridEh* Grid, std::initializer_list<const char*> Fields, Integer Width = 0) {
  for (const char* F : Fields) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(F);
    if (Width > 0) C->SetWidth(Width);
  }
}

// One column per field on Grid, each Width wide and on its line of the row panel.
inline void AddRowPanelColumns(TCustomDBGridEh* Grid, std::initializer_list<std::pair<const char*, int>> FieldLines,
                               Integer Width) {
  for (const auto& [F, Line] : FieldLines) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(F);
    C->SetWidth(Width);
    C->SetInRowLinePos(Line);
  }
}

// A grid of class TGrid on the test's form; Table and Source when the test makes them through MakeMemTable (or sets
// them itself).
template <class TGrid = TDBGridEh>
class TGridFormTest : public TDbFormTest {
 protected:
  // The driver, a form Width by Height at (40, 40) of the work area and a grid of class TGrid filling it, with
  // one column per field (each ColWidth wide when that is given); nothing is shown yet.
  void MakeGridForm(Integer Width, Integer Height, std::initializer_list<const char*> Fields = {},
                    Integer ColWidth = 0) {
    MakeForm(40, 40, Width, Height);
    Grid = PlaceClient<TGrid>();
    AddGridColumns(Grid, Fields, ColWidth);
  }
  // The in-memory table Table (see NewMemTable) and Source over it.
  void MakeMemTable(const std::vector<TMemFieldSpec>& Fields, const std::vector<std::vector<Variant>>& Rows = {}) {
    Table = NewMemTable(&Owner, Fields, Rows);
    Source = TestDb::NewSource(&Owner, Table);
  }
  // Links the grid to Source, then shows the form and lets it paint for Ms.
  void ShowGrid(int Ms = 20) {
    Grid->SetDataSource(Source);
    Show(Ms);
  }
  // Gives the grid the focus.
  void FocusGrid(int Ms = 5) {
    Driver->Focus(Grid);
    Driver->ProcessEvents(Ms);
  }

  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TGrid* Grid = nullptr;
};
