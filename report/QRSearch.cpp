// Text search in page metafiles, data-set lists and class registration.
#include "report/QRSearch.h"

#include <atomic>

#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "report/QRImage.h"
#include "report/QRLabels.h"
#include "report/QRRichText.h"
#include "report/VadidOro.h"
#include "report/grimgctrl.h"

namespace {
// Held by one search at a time across the process; a second caller of FindTextInMetafile waits for
// it.
std::atomic<bool> SearchBusy{false};

// Descends only into window controls, so data sets owned by other kinds of component are not
// reached.
void AddDataSets(TComponent* Holder, TStringList* List) {
  for (TComponent* C : Holder->ComponentList()) {
    if (auto* D = dynamic_cast<TDataSet*>(C)) List->AddObject(D->Name(), D);
    if (dynamic_cast<TWinControl*>(C)) AddDataSets(C, List);
  }
}
}  // namespace

bool FindTextInMetafile(const String& Text, TMetafile* Metafile, bool MatchCase) {
  bool Expected = false;
  while (!SearchBusy.compare_exchange_weak(Expected, true)) {
    // A failed exchange stores the current value in Expected; left at true, the next try would
    // succeed while another search still holds the flag.
    Expected = false;
    if (Application) Application->ProcessMessages();
  }
  // Declared only once the flag is taken, so every way out, an exception included, releases it.
  struct Release {
    ~Release() { SearchBusy = false; }
  } Guard;
  if (!Metafile || Metafile->Empty()) return false;
  const String Wanted = MatchCase ? Text : Text.toUpper();
  bool Found = false;
  // Returning true goes on to the next record, false stops. Each record is tested alone, so a
  // phrase split over two records is not found.
  EnumEnhMetaFile(Metafile->Data(), [&](const TEnhMetaRecord& R) {
    if (R.Type != EMR_EXTTEXTOUTA && R.Type != EMR_EXTTEXTOUTW) return true;
    TMetafileText T;
    if (!MetafileRecordText(R, T)) return true;
    const String S = MatchCase ? T.Text : T.Text.toUpper();
    if (S.contains(Wanted)) {
      Found = true;
      return false;
    }
    return true;
  });
  return Found;
}

// The caller owns the list, which is empty, not null, when nothing is found. Data modules add only
// their direct components.
TStringList* GetDataSetList(TCustomForm* Form, bool IncludeDataModules) {
  auto* List = new TStringList();
  if (Form) AddDataSets(Form, List);
  if (IncludeDataModules && Screen) {
    for (Integer I = 0; I < Screen->DataModuleCount(); ++I) {
      TComponent* M = Screen->DataModules(I);
      for (TComponent* C : M->ComponentList())
        if (auto* D = dynamic_cast<TDataSet*>(C)) List->AddObject(D->Name(), D);
    }
  }
  return List;
}

// Component streaming finds classes by their registered names.
void RegisterReportClasses() {
  RegisterClasses({TVadidOro::StaticClass(), TQRBand::StaticClass(), TQRGroup::StaticClass(),
                   TQRSubDetail::StaticClass(), TQRExpr::StaticClass(), TQRShape::StaticClass(),
                   TQRChildBand::StaticClass(), TQRLabel::StaticClass(), TQRMemo::StaticClass(),
                   TQRDBText::StaticClass(), TQRSysData::StaticClass(), TQRFrameline::StaticClass(),
                   TQRImage::StaticClass(), TQRDBImage::StaticClass(), TQRHTMLImage::StaticClass(),
                   TQRRichText::StaticClass(), TQRHRule::StaticClass(), TQRPDFShape::StaticClass(),
                   TQRCompositeReport::StaticClass()});
}
