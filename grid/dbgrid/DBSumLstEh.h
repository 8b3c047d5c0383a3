// Running totals over a data set: sums, averages and counts kept up to date on edit, insert, post and delete
// by taking over the data set's events, recalculated in full on open, on filter changes and on master
// scrolls; optionally the bookmarks of all records, so that a data set without record numbers can be
// addressed by position. Amounts are Currency: 64-bit integers scaled by 10000.
#pragma once

#include <memory>

#include "framework/db/DB.h"
#include "grid/base/ToolCtrlsEh.h"

class TDBSumListProducer;

enum TGroupOperation { goSum, goAvg, goCount };
ENUM_TYPEINFO(TGroupOperation, goSum, goAvg, goCount)

// One aggregate: a sum, an average or a count over a field (a count without a field counts every record).
class TDBSum : public TCollectionItem {
  DECLARE_CLASS(TDBSum, TCollectionItem)
  PUBLISHED_ACCESS(TDBSum);

 public:
  explicit TDBSum(TCollection* Collection = nullptr);
  void Assign(TPersistent* Source) override;
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TGroupOperation GroupOperation() const { return FGroupOperation; }
  void SetGroupOperation(TGroupOperation Value);
  // Whether the sum takes part in the computation: a count, or a named field.
  bool TakesPart() const { return FGroupOperation == goCount || !FFieldName.isEmpty(); }

  Int64 Value = 0;              // the edited or inserted record's contribution when the change started
  Integer FNotNullRecordCount = 0;
  Int64 FSumValueAsSum = 0;     // the running sum behind an average
  Variant VarValue;             // the field's value when the edit started
  Int64 SumValue = 0;           // the result, scaled by 10000

 private:
  String FFieldName;
  TGroupOperation FGroupOperation = goSum;
};

class TDBSumCollection : public TCollection {
  DECLARE_CLASS(TDBSumCollection, TCollection)
 public:
  TDBSumCollection(TDBSumListProducer* AOwner, TClass ItemClass);
  TDBSum* Items(Integer Index) const { return static_cast<TDBSum*>(GetItem(Index)); }
  TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
  // The first sum of that operation whose field name equals AFieldName ignoring case, or nullptr.
  TDBSum* GetSumByOpAndFName(TGroupOperation AGroupOperation, const String& AFieldName) const;

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* Item) override;

 private:
  TDBSumListProducer* FOwner;
};

// The bookmarks of all records in data-set order.
class TSLBookmarkListEh : public TBMListEh {
  DECLARE_CLASS(TSLBookmarkListEh, TBMListEh)
 public:
  explicit TSLBookmarkListEh(TDBSumListProducer* AOwner) : FOwner(AOwner) {}
  TDataSet* GetDataSet() override;

 private:
  TDBSumListProducer* FOwner;
};

class TDBSumListProducer : public TPersistent {
  DECLARE_CLASS(TDBSumListProducer, TPersistent)
  PUBLISHED_ACCESS(TDBSumListProducer);

 public:
  explicit TDBSumListProducer(TComponent* AOwner);
  ~TDBSumListProducer() override;
  void Assign(TPersistent* Source) override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool ExternalRecalc() const { return FExternalRecalc; }
  void SetExternalRecalc(bool Value);
  bool VirtualRecords() const { return FVirtualRecords; }
  void SetVirtualRecords(bool Value);
  TDBSumCollection* SumCollection() const { return FSumCollection.get(); }
  void SetSumCollection(TDBSumCollection* Value) { FSumCollection->Assign(Value); }
  TComponent* Owner() const { return FOwner; }
  bool Changing() const { return FChanging; }
  bool EventsOverloaded() const { return FEventsOverloaded; }
  TSLBookmarkListEh* VirtualRecList() const { return FVirtualRecList.get(); }
  Integer RecNo() { return GetRecNo(); }

  void Activate(bool ARecalcAll);
  void Deactivate(bool AClearSumValues);
  bool BookmarkInVisibleView(const TBookmark& Bookmark);
  void RefreshActivation();
  void SilentRecalcAll();
  void SumCollectionChanged();

  virtual Integer GetRecNo();
  virtual Integer IndexOfVirtualRecord(const TBookmark& Bookmark);
  virtual void SetRecNo(Integer Value);
  virtual bool IsSequenced();
  virtual Integer RecordCount();
  virtual void ClearSumValues();
  virtual void RecalcAll();
  virtual void RecalcAllForIntMemTable();

  TNotifyEvent SumListChanged;
  TNotifyEvent OnAfterRecalcAll;
  TNotifyEvent OnRecalcAll;

 protected:
  virtual void DataSetAfterCancel(TDataSet* DataSet);
  virtual void DataSetAfterClose(TDataSet* DataSet);
  virtual void DataSetAfterEdit(TDataSet* DataSet);
  virtual void DataSetAfterInsert(TDataSet* DataSet);
  virtual void DataSetAfterOpen(TDataSet* DataSet);
  virtual void DataSetAfterPost(TDataSet* DataSet);
  virtual void DataSetAfterScroll(TDataSet* DataSet);
  virtual void DataSetBeforeDelete(TDataSet* DataSet);
  // Totals leave only after the delete went through: a delete the server refuses keeps them.
  virtual void DataSetAfterDelete(TDataSet* DataSet);
  virtual void ReturnEvents();
  virtual void SetDataSetEvents();
  void MasterDataSetAfterScroll(TDataSet* DataSet);
  void DoSumListChanged();
  // Whether the owner is being loaded or designed (the grid's sum list works only at run time).
  bool OwnerLoading() const;
  bool OwnerDesigning() const;

  bool FDesignTimeWork = false;
  bool FEventsOverloaded = false;

 private:
  // The field of a sum; nullptr when it names none (such a sum counts as 0 and never fails the data set).
  TField* SumField(TDBSum* Sum);
  void RememberFilter();
  bool FVirtualRecords = false;
  bool FChanging = false;
  bool FActive = true;
  TDataSet* FDataSet = nullptr;
  bool FExternalRecalc = false;
  String FFilter;
  bool FFiltered = false;
  TDataSet* FMasterDataset = nullptr;
  Integer FOldRecNo = -1;
  TComponent* FOwner;
  bool FRecalcAllSilently = false;
  std::unique_ptr<TDBSumCollection> FSumCollection;
  bool FTryedInsert = false;
  std::unique_ptr<TSLBookmarkListEh> FVirtualRecList;
  bool FDataSetChanging = false;
  // Contributions of the record about to be deleted, taken before the delete, one per sum.
  std::vector<std::pair<Int64, bool>> FDeleting;
  bool FDeletePending = false;
  TDataSetNotifyEvent OldAfterCancel, OldAfterClose, OldAfterEdit, OldAfterInsert, OldAfterOpen, OldAfterPost,
      OldAfterScroll, OldBeforeDelete, OldAfterDelete, OldMasterAfterScroll;
};
