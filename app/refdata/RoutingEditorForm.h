// The routing editor: the header of one routing (product, source material, name) and its ordered operations,
// which the operation dialog TForm10 adds and changes at once; the header is written by "Сохранить" or on
// leaving with a yes to "Сохранить изменения?".
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm33 : public TForm {
  DECLARE_CLASS(TForm33, TForm)
 public:
  explicit TForm33(TComponent* AOwner) : TForm(AOwner) {}

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button5 = nullptr;
  TEdit* Edit4 = nullptr;
  TButton* Button7 = nullptr;
  TEdit* Edit3 = nullptr;
  TDBText* DBText1 = nullptr;
  TButton* Button6 = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TADOQuery* full_price = nullptr;
  TADOQuery* max_id_pt = nullptr;

  // The routing's product item, source material item and key (0 while the routing is not saved).
  int ProductId = 0;
  int MaterialId = 0;
  int RoutingId = 0;

  void FormCreate(TObject* Sender);
  // "..." of the product and of the material: the item picker.
  void Button5Click(TObject* Sender);
  void Button7Click(TObject* Sender);
  // "Сохранить" and "Выход": writes the header when it changed and the user agrees.
  void Button4Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);

  // Shows a routing's header (empty texts for a new one) and keeps the texts to detect changes.
  void LoadHeader(const String& Product, const String& Name, const String& Material);
  // The routings list's current routing as read: its keys, its header and its row version (Row).
  void LoadRoutingRow(TDataSet* List);
  // The routing as read (Id 0 while it is not saved).
  RefData::TRowAsRead Row;

 protected:
  void DoShow() override;

 private:
  // Shows the operations of RoutingId (none while it is 0).
  void ShowOperations();
  // The operations list stands on an operation of this routing.
  bool OnOwnOperation() const;
  friend class TForm4;
  void PickItem(Integer Mode, const String& Where);
  void ReopenFullPrice();
  String FSavedProduct, FSavedName, FSavedMaterial;
};

extern TForm33* Form33;
