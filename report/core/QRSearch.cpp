// Text search in page metafiles, data-set lists and class registration.
#include "report/core/QRSearch.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "report/core/QRImage.h"
#include "report/core/QRLabels.h"
#include "report/core/QRRichText.h"
#include "report/core/VadidOro.h"
#include "report/core/grimgctrl.h"

namespace {
std::atomic<bool> SearchBusy{false};

// The bounds a text record gives its text (rclBounds, the record's first field), in page units.
struct TextBox {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Valid = false;
};

TextBox BoxOf(const TEnhMetaRecord& R) {
  TextBox B;
  if (R.Size < 24) return B;
  auto I32 = [&](int Offset) {
    const Byte* p = R.Data + Offset;
    return Integer(std::int32_t(DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24));
  };
  B.Left = I32(8);
  B.Top = I32(12);
  B.Right = I32(16);
  B.Bottom = I32(20);
  B.Valid = B.Bottom > B.Top;
  return B;
}

// Line follows Above as the next line of one text: directly below it (at most half a line apart) and sharing
// its left edge, its right edge or its centre (the three alignments).
bool Continues(const TextBox& Above, const TextBox& Line) {
  if (!Above.Valid || !Line.Valid) return false;
  const Integer H = Above.Bottom - Above.Top;
  const Integer Gap = Line.Top - Above.Bottom;
  if (Gap > H / 2 || Gap < -H / 2) return false;
  const Integer Tol = std::max<Integer>(2, H / 8);
  return std::abs(Line.Left - Above.Left) <= Tol || std::abs(Line.Right - Above.Right) <= Tol ||
         std::abs((Line.Left + Line.Right) - (Above.Left + Above.Right)) <= 2 * Tol;
}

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
    Expected = false;
    if (Application) Application->ProcessMessages();
  }
  struct Release {
    ~Release() { SearchBusy = false; }
  } Guard;
  if (!Metafile || Metafile->Empty()) return false;
  const String Wanted = MatchCase ? Text : Text.toUpper();
  bool Found = false;
  // A text that wrapped prints as lines one under another, each its own record: the lines of one run are
  // searched joined as they were before the wrap (a blank between words, none after a hyphen) and joined
  // without a blank (a word broken anywhere).
  TextBox Previous;
  String Joined, Tight;
  EnumEnhMetaFile(Metafile->Data(), [&](const TEnhMetaRecord& R) {
    if (R.Type != EMR_EXTTEXTOUTA && R.Type != EMR_EXTTEXTOUTW) return true;
    TMetafileText T;
    if (!MetafileRecordText(R, T)) return true;
    const TextBox Box = BoxOf(R);
    const String S = MatchCase ? T.Text : T.Text.toUpper();
    if (Continues(Previous, Box) && !Joined.isEmpty()) {
      Joined = TrimRight(Joined);
      Joined += Joined.endsWith(u'-') ? S.trimmed() : u' ' + S.trimmed();
      Tight += S;
    } else {
      Joined = Tight = S;
    }
    Previous = Box;
    if (Joined.contains(Wanted) || Tight.contains(Wanted)) {
      Found = true;
      return false;
    }
    return true;
  });
  return Found;
}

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

void RegisterReportClasses() {
  RegisterClasses({TVadidOro::StaticClass(), TQRBand::StaticClass(), TQRGroup::StaticClass(),
                   TQRSubDetail::StaticClass(), TQRExpr::StaticClass(), TQRShape::StaticClass(),
                   TQRChildBand::StaticClass(), TQRLabel::StaticClass(), TQRMemo::StaticClass(),
                   TQRDBText::StaticClass(), TQRSysData::StaticClass(), TQRFrameline::StaticClass(),
                   TQRImage::StaticClass(), TQRDBImage::StaticClass(), TQRHTMLImage::StaticClass(),
                   TQRRichText::StaticClass(), TQRHRule::StaticClass(), TQRPDFShape::StaticClass(),
                   TQRCompositeReport::StaticClass()});
}
