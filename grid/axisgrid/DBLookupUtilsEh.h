// Lookup of display values for an axis bar: key fields of the grid's data set matched against key fields of
// a lookup data set, with an optional sorted cache of every key/display pair.
#pragma once

#include <memory>
#include <vector>

#include "framework/db/DB.h"
#include "grid/base/GridLibVCL.h"
#include "grid/base/ToolCtrlsEh.h"

class TDBLookupDataEh;

class TLookupPairEh : public TObject {
  DECLARE_CLASS(TLookupPairEh, TObject)
 public:
  Variant KeyValue;
  Variant DisplayValue;
};

// Pairs sorted by key (Null first); a key that cannot be compared with the cached keys is not found.
class TLookupListEh : public TObject {
  DECLARE_CLASS(TLookupListEh, TObject)
 public:
  TLookupListEh();
  ~TLookupListEh() override;
  void Add(const Variant& AKeyValue, const Variant& ADisplayValue);
  void Clear();
  void SortData();
  // Unassigned when the key is not cached.
  Variant ValueOfKey(const Variant& AKeyValue);
  // Index: the first of equal keys, or the insertion point. False also when the key is not comparable.
  bool FindKeyIndex(const Variant& AKeyValue, Integer& Index);
  Integer Count() const { return FList.Count(); }
  TLookupPairEh* Items(Integer Index) const { return static_cast<TLookupPairEh*>(FList.Items(Index)); }

 private:
  TObjectListEh FList{true};
};

// Watches the grid's data set for the lookup.
class TDataSourceLinkEh : public TDataLink {
  DECLARE_CLASS(TDataSourceLinkEh, TDataLink)
 public:
  explicit TDataSourceLinkEh(TDBLookupDataEh* Owner) : FLookupData(Owner) {}

 protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override { TDataLink::RecordChanged(Field); }

 private:
  TDBLookupDataEh* FLookupData;
};

// Watches the lookup data set; its data changes refresh the cache.
class TListSourceLinkEh : public TDataLink {
  DECLARE_CLASS(TListSourceLinkEh, TDataLink)
 public:
  explicit TListSourceLinkEh(TDBLookupDataEh* Owner) : FLookupData(Owner) {}

 protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void DataSetChanged() override;

 private:
  TDBLookupDataEh* FLookupData;
};

class TDBLookupDataEh : public TPersistent {
  DECLARE_CLASS(TDBLookupDataEh, TPersistent)
  PUBLISHED_ACCESS(TDBLookupDataEh);

 public:
  explicit TDBLookupDataEh(TCollectionItem* AColumn);
  ~TDBLookupDataEh() override;
  void Assign(TPersistent* Source) override;

  void UpdateLookupState();
  Variant GetLookupValue();
  void RefreshLookupListCache();
  bool LookupDataIsStored() const { return !FLookupInDataField; }

  virtual void GetLookupValueForRow(Integer RowNum, Variant& Value);
  virtual void DataFieldsChanged() { UpdateDataFields(); }
  virtual void LookupDataChanged() {}
  // The lookup data set's data changed: the cache no longer holds.
  virtual void ListDataSetChanged();
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  virtual void LookupDataSetChanged();

  TCollectionItem* AxisBar() const { return FAxisBar; }
  TDataSource* DataSource() const;
  TDataSource* LookupListSource() const { return FInternalLookupSource.get(); }
  String KeyFieldNames() const;
  void SetKeyFieldNames(const String& Value);
  String LookupKeyFieldNames() const;
  void SetLookupKeyFieldNames(const String& Value);
  String LookupDisplayFieldName() const;
  void SetLookupDisplayFieldName(const String& Value);
  TDataSet* LookupDataSet() const;
  void SetLookupDataSet(TDataSet* Value);
  bool LookupCache() const { return FLookupCache; }
  void SetLookupCache(bool Value);
  bool LookupInDataField() const { return FLookupInDataField; }
  TFieldsArrEh KeyFields() const { return FKeyFields; }
  TFieldsArrEh LookupKeyFields() const { return FLookupKeyFields; }
  TField* LookupDisplayField() const { return FLookupDisplayField; }
  bool LookupActive() const { return FLookupActive; }
  bool LookupIsSetUp() const { return FLookupIsSetUp; }
  bool KeyFieldsIsNull() const;
  TLookupListEh* LookupListCache() const { return FLookupList.get(); }

 protected:
  TPersistent* GetOwner() const override { return FAxisBar; }

 private:
  TField* BarField() const;
  TDataSource* GridDataSource() const;
  void CheckDefinitionChange();
  void CheckCircular();
  void SetLookupInDataField(bool Value);
  void UpdateStates();

  TCollectionItem* FAxisBar;
  std::unique_ptr<TDataSourceLinkEh> FDataLink;
  std::unique_ptr<TDataSource> FInternalLookupSource;
  std::unique_ptr<TListSourceLinkEh> FLookupLink;
  String FKeyFieldNames;
  String FLookupKeyFieldNames;
  String FLookupDisplayFieldName;
  TDataSet* FLookupDataSet = nullptr;
  bool FLookupCache = true;
  bool FLookupInDataField = false;
  TFieldsArrEh FKeyFields;
  TFieldsArrEh FLookupKeyFields;
  TField* FLookupDisplayField = nullptr;
  std::unique_ptr<TLookupListEh> FLookupList;
  bool FDataFieldsUpdating = false;
  bool FRefreshingCache = false;
  bool FDestroying = false;
  bool FLookupListActive = false;
  bool FLookupActive = false;
  bool FLookupIsSetUp = false;
  TDataSet* FNotedListDataSet = nullptr;
};
