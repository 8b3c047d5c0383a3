// What the grid import targets share: a grid over an in-memory table with an integer, a text and a float
// column, fed through an importer that answers "All" to conversion errors (no box can be shown here).
#pragma once

#include <QApplication>
#include <cstddef>
#include <cstdint>

#include "grid/exchange/DBGridEhImpExp.h"
#include "grid/memtable/MemTableEh.h"

template <class Importer>
class TSilentImporter : public Importer {
 protected:
  void ReadPrefix() override {
    this->FIgnoreAll = true;
    Importer::ReadPrefix();
  }
};

// The grid and its table are made once (making a grid costs far more than reading an input); every input
// starts from an empty table.
struct TFuzzGrid {
  TComponent Owner{nullptr};
  TMemTableEh* T;
  TDBGridEh* Grid;
  TFuzzGrid() {
    T = new TMemTableEh(&Owner);
    T->FieldDefs()->Add("id", ftInteger);
    T->FieldDefs()->Add("name", ftWideString, 20);
    T->FieldDefs()->Add("qty", ftFloat);
    T->CreateDataSet();
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(T);
    Grid = new TDBGridEh(&Owner);
    for (const char* F : {"id", "name", "qty"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Source);
  }
};

inline void FuzzGridImport(TDBGridEhImport* Importer, const uint8_t* Data, size_t Size) {
  static TFuzzGrid* G = new TFuzzGrid();
  if (G->T->State() == dsEdit || G->T->State() == dsInsert) G->T->Cancel();
  G->T->EmptyTable();
  TMemoryStream In;
  if (Size) In.WriteBuffer(Data, Int64(Size));
  In.SetPosition(0);
  Importer->SetDBGridEh(G->Grid);
  try {
    Importer->ImportFromStream(&In, true);
  } catch (const Exception&) {
  }
  if (G->T->State() == dsEdit || G->T->State() == dsInsert) G->T->Cancel();
}
