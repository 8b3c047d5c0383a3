// The registry of data-set handlers, one per data-set class, through which a data-set class may supply its own
// filtering, sorting, value lists, text search and storage fields to the grids and the in-memory structure. The
// library registers none itself; callers fall back to the library's standard behaviour when FindDataSetHandler
// answers nil. It lives with the data grid, whose classes its operations name; the in-memory structure
// (grid/memtable/) reaches BuildDataFieldForField through MTDataFieldForFieldProcEh, which this folder sets.
#pragma once

#include "framework/db/DB.h"
#include "framework/rtl/Classes.h"

class TCustomDBGridEh;
class TColumnEh;
class TMTDataStructEh;
class TMTDataFieldEh;

class TDataSetHandlerEh : public TObject {
  DECLARE_CLASS(TDataSetHandlerEh, TObject)
 public:
  // DataSetClass: the class whose data sets (and its descendants') this handler serves.
  explicit TDataSetHandlerEh(TClass ADataSetClass) : FDataSetClass(ADataSetClass) {}
  TDataSetHandlerEh() = default;
  TClass DataSetClass() const { return FDataSetClass; }

  // What the grid's centre asks of a handler; the defaults do nothing and answer False.
  virtual void ApplyFilter(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen);
  virtual void ApplySorting(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen);
  virtual void FillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  virtual void FillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  virtual bool LocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text, Integer Options,
                          Integer Direction, Integer Matching, Integer TimeOut);
  virtual bool MoveRecords(TCustomDBGridEh* Grid, TObject* BookmarkList, Integer ToRecNo, Integer TreeLevel,
                           bool CheckOnly);
  // A question a program puts to its data sets through the grid's centre; 0 for one it does not know.
  virtual Integer DataSetQuery(TCustomDBGridEh* Grid, TDataSet* DataSet, const Variant& Query, const Variant& Param1,
                               const Variant& Param2);
  // The grid's find dialog for Text; the default opens the library's one (ExecuteDBGridEhFindDialogProc).
  virtual void TextQuery(TCustomDBGridEh* Grid, TDataSet* DataSet, const String& Text, const String& ColumnFieldName,
                         bool Modal);
  virtual bool ApplySearchPanelFilter(TCustomDBGridEh* Grid, TDataSet* DataSet);
  // The wildcard for "any run of characters" in this data set's filter texts.
  virtual String GetLikeWildcardForSeveralCharacters() { return "*"; }
  // The storage field for a framework field, built into Struct; nullptr leaves the building to the structure.
  virtual TMTDataFieldEh* BuildDataFieldForField(TMTDataStructEh* Struct, TField* Field);

 private:
  TClass FDataSetClass = nullptr;
};

// Registers a handler for its data-set class; the registry owns it from then on. A second handler for a
// class name already registered (names compared without case) raises and is freed.
void RegisterDataSetHandler(TDataSetHandlerEh* Handler);
// The handler registered for the data set's class or its nearest ancestor; nil for none or a nil data set.
TDataSetHandlerEh* FindDataSetHandler(TDataSet* DataSet);
// Among the handlers whose class name (without case) names Class or one of its ancestors, the nearest.
TDataSetHandlerEh* FindHandlerForClass(TClass Class);
// Frees every handler, first to last, and empties the registry.
void FreeDataSetHandlers();
// What a grid asks when no handler takes the text request over. The data grid (grid/dbgrid/) points it at the
// library's find dialog at start-up; a program may point it elsewhere.
extern void (*DefaultDataSetTextQueryProcEh)(TCustomDBGridEh* Grid, const String& Text,
                                             const String& ColumnFieldName, bool Modal);
