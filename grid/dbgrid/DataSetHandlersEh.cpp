// The data-set handler registry.
#include "grid/dbgrid/DataSetHandlersEh.h"

#include <memory>

// Maps data-set classes to handler objects, keyed by class name in one process-wide list.
// Registration hands a handler to that list, and a lookup climbs from a data set's class through
// its ancestors until a name matches. The base handler's methods are neutral answers, so a derived
// handler overrides just the operations it supports.
IMPLEMENT_CLASS(TDataSetHandlerEh, TObject)

void (*DefaultDataSetTextQueryProcEh)(TCustomDBGridEh*, const String&, const String&, bool) = nullptr;

void TDataSetHandlerEh::ApplyFilter(TCustomDBGridEh*, TDataSet*, bool) {}
void TDataSetHandlerEh::ApplySorting(TCustomDBGridEh*, TDataSet*, bool) {}
void TDataSetHandlerEh::FillSTFilterListCommandValues(TCustomDBGridEh*, TColumnEh*, TStrings*) {}
void TDataSetHandlerEh::FillSTFilterListDataValues(TCustomDBGridEh*, TColumnEh*, TStrings*) {}
bool TDataSetHandlerEh::LocateText(TCustomDBGridEh*, const String&, const String&, Integer, Integer, Integer, Integer) {
  return false;
}
bool TDataSetHandlerEh::MoveRecords(TCustomDBGridEh*, TObject*, Integer, Integer, bool) { return false; }
Integer TDataSetHandlerEh::DataSetQuery(TCustomDBGridEh*, TDataSet*, const Variant&, const Variant&, const Variant&) {
  return 0;
}
void TDataSetHandlerEh::TextQuery(TCustomDBGridEh* Grid, TDataSet*, const String& Text, const String& ColumnFieldName,
                                  bool Modal) {
  if (DefaultDataSetTextQueryProcEh) DefaultDataSetTextQueryProcEh(Grid, Text, ColumnFieldName, Modal);
}
bool TDataSetHandlerEh::ApplySearchPanelFilter(TCustomDBGridEh*, TDataSet*) { return false; }
TMTDataFieldEh* TDataSetHandlerEh::BuildDataFieldForField(TMTDataStructEh*, TField*) { return nullptr; }

namespace {
// Class names, without case and without duplicates, each with the handler that serves it. The registry
// frees its handlers when the program ends.
struct THandlerRegistry {
  // Sorting is required twice over: Find does a binary search, and dupError takes effect only in a
  // sorted list.
  TStringList Names{dupError, /*Sorted=*/true, /*CaseSensitive=*/false};
  ~THandlerRegistry() { Free(); }
  void Free() {
    for (Integer I = 0; I < Names.Count(); ++I) delete Names.Objects(I);
    // Clearing after the deletes leaves no dangling pointers, so the destructor can run after an
    // explicit Free without deleting twice.
    Names.Clear();
  }
};
THandlerRegistry& Registry() {
  // Built on first call, so handlers may be registered from other static initialisers.
  static THandlerRegistry R;
  return R;
}
}  // namespace

void RegisterDataSetHandler(TDataSetHandlerEh* Handler) {
  if (!Handler) return;
  // Holds the handler while either the class check or a duplicate name in AddObject can throw;
  // release comes only once the list has it.
  std::unique_ptr<TDataSetHandlerEh> Owned(Handler);
  if (!Handler->DataSetClass()) throw Exception("The data-set handler serves no class");
  Registry().Names.AddObject(Handler->DataSetClass()->ClassName(), Handler);
  Owned.release();
}

TDataSetHandlerEh* FindHandlerForClass(TClass Class) {
  TStringList& Names = Registry().Names;
  if (!Class || Names.Count() == 0) return nullptr;
  // The first ancestor (the class itself first) whose name is registered is the nearest.
  for (TClass C = Class; C; C = C->ClassParent()) {
    Integer I = -1;
    // With only a parent class registered, a child misses on the first pass and matches on the
    // second.
    if (Names.Find(C->ClassName(), I)) return static_cast<TDataSetHandlerEh*>(Names.Objects(I));
  }
  return nullptr;
}

TDataSetHandlerEh* FindDataSetHandler(TDataSet* DataSet) {
  return DataSet ? FindHandlerForClass(DataSet->ClassType()) : nullptr;
}

// Pointers obtained from earlier lookups dangle after this; new handlers can still be registered.
void FreeDataSetHandlers() { Registry().Free(); }
