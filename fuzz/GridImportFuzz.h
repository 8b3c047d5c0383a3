// What the grid import targets share: a grid over an in-memory table with an integer, a text and a float
// column, fed through an importer that answers "All" to conversion errors (no box can be shown here).
#pragma once

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

#include "grid/DBGridEhImpExp.h"
#include "grid/MemTableEh.h"

template <class Importer>
class TSilentImporter : public Importer {
 protected:
  void ReadPrefix() override {
    this->FIgnoreAll = true;
    Importer::ReadPrefix();
  }
};

inline void FuzzGridImport(TDBGridEhImport* Importer, const uint8_t* Data, size_t Size) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 20);
  T->FieldDefs()->Add("qty", ftFloat);
  T->CreateDataSet();
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(T);
  auto* Grid = new TDBGridEh(&Owner);
  for (const char* F : {"id", "name", "qty"}) Grid->Columns()->Add()->SetFieldName(F);
  Grid->SetDataSource(Source);
  TMemoryStream In;
  if (Size) In.WriteBuffer(Data, Int64(Size));
  In.SetPosition(0);
  Importer->SetDBGridEh(Grid);
  try {
    Importer->ImportFromStream(&In, true);
  } catch (const Exception&) {
  }
  if (T->State() == dsEdit || T->State() == dsInsert) T->Cancel();
}
