// The report library's print dialog.
#include "report/core/QRPrnSu.h"

#include "framework/controls/Dialogs.h"
#include "framework/printers/PrintTexts.h"
#include "framework/rtl/SysUtils.h"

// Shows the print dialog as an ordinary modal form and carries the user's choices to the printer
// object and back into the dialog's fields. Execute turns the options into flag bits, builds the
// controls from them, runs the form through RunModal and, after OK, passes a device mode to the
// printer and reads the result back. The fields shared by these steps serve both as the initial
// values shown and as the outcome, so a second Execute starts from the previous choices.
// Cancelling returns before the range, copies or file name are changed.
IMPLEMENT_CLASS(TQRCommonDialog, TComponent)
IMPLEMENT_CLASS(TQRBasePrintDialog, TQRCommonDialog)
IMPLEMENT_CLASS(TQRPrintDialog, TQRBasePrintDialog)

namespace {
constexpr Cardinal PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8,
                   PD_COLLATE = 0x10, PD_PRINTTOFILE = 0x20, PD_NOWARNING = 0x80, PD_SHOWHELP = 0x800,
                   PD_ENABLEHOOKS = 0x3000, PD_DISABLEPRINTTOFILE = 0x80000, PD_HIDEPRINTTOFILE = 0x100000;
String S(const char* Utf8) { return QString::fromUtf8(Utf8); }
// The most copies one job takes.
constexpr Integer MaxCopies = 9999;

// Builds one control with the form as owner, which frees it, and Parent as the container its
// coordinates refer to. Edits and combo boxes pass a null Caption and so keep their own text. The
// SetCaption call is still compiled for them, so T must have that method.
template <class T>
T* Add(TCustomForm* Form, TWinControl* Parent, const char* Name, const char* Caption, Integer L, Integer T_, Integer W,
       Integer H) {
  auto* C = new T(Form);
  C->SetName(S(Name));
  C->SetParent(Parent);
  C->SetBounds(L, T_, W, H);
  if (Caption) C->SetCaption(PrintText(Caption));
  return C;
}
}  // namespace

// FHandle points at the form only while it is running, and it is cleared before OnClose on both
// the normal and the exception path, so an OnClose handler never finds it set by this run. The
// form sits centred across the screen with a third of the spare height above it: on a 1080 high
// screen a 390 high form gets top 230.
TModalResult TQRCommonDialog::RunModal(TCustomForm* Form) {
  FHandle = Form;
  Form->SetPosition(poDesigned);
  if (Screen)
    Form->SetBounds((Screen->Width() - Form->Width()) / 2, (Screen->Height() - Form->Height()) / 3, Form->Width(),
                    Form->Height());
  if (OnShow) OnShow(this);
  TModalResult R = mrCancel;
  try {
    R = Form->ShowModal();
  } catch (...) {
    FHandle = nullptr;
    if (OnClose) OnClose(this);
    throw;
  }
  FHandle = nullptr;
  if (OnClose) OnClose(this);
  return R;
}

TQRBasePrintDialog::TQRBasePrintDialog(TComponent* AOwner) : TQRCommonDialog(AOwner), FPrinter(::Printer()) {}

// Zero or a negative count is stored but not passed to the printer; Execute then shows it as 1.
void TQRPrintDialog::SetCopies(Integer Value) {
  FCopies = Value;
  if (FPrinter && Value > 0) FPrinter->SetCopies(Value);
}

// The option set says what is allowed, while several flags say what is forbidden, hence the
// negated tests: an option set without poPageNums yields PD_NOPAGENUMS. Printing all pages has no
// bit of its own and leaves both range bits clear.
Cardinal TQRPrintDialog::DialogFlags() const {
  Cardinal F = (FPrintRange == prSelection ? PD_SELECTION : FPrintRange == prPageNums ? PD_PAGENUMS : 0) |
               PD_ENABLEHOOKS;
  if (FCollate != 0) F |= PD_COLLATE;
  if (!FOptions.Contains(poPrintToFile)) F |= PD_HIDEPRINTTOFILE;
  if (!FOptions.Contains(poPageNums)) F |= PD_NOPAGENUMS;
  if (!FOptions.Contains(poSelection)) F |= PD_NOSELECTION;
  if (FOptions.Contains(poDisablePrintToFile)) F |= PD_DISABLEPRINTTOFILE;
  if (FPrintToFile) F |= PD_PRINTTOFILE;
  if (FOptions.Contains(poHelp)) F |= PD_SHOWHELP;
  if (!FOptions.Contains(poWarning)) F |= PD_NOWARNING;
  return F;
}

void TQRPrintDialog::ReadDeviceMode(const TDeviceMode& D) {
  FdmFields = D.dmFields;
  FOutputBin = D.dmDefaultSource;
  FPaperSize = D.dmPaperSize;
  FPaperwidth = D.dmPaperWidth;
  FPaperlength = D.dmPaperLength;
  FOrientation = D.dmOrientation;
  FPrintQuality = D.dmPrintQuality;
  FColorOption = D.dmColor;
  FDuplexCode = D.dmDuplex;
  // Any duplex code other than 1 counts as duplex here; FDuplexCode keeps the exact value.
  FDuplex = D.dmDuplex != 1;
  FCollate = D.dmCollate;
}

bool TQRPrintDialog::Execute() {
  const Cardinal Flags = DialogFlags();
  THandle Mode = 0;
  FPrinter->GetPrinter(Device, Driver, Port, Mode);
  // A working copy: the changes below reach the printer only through SetPrinter, after OK.
  TDeviceMode Work = FPrinter->DeviceMode();

  TForm F(nullptr, 0);
  F.SetName(QStringLiteral("QRPrintDialog"));
  F.SetBorderStyle(bsDialog);
  F.SetCaption(PrintText("Print"));
  F.SetClientWidth(420);
  F.SetClientHeight(358);
  auto* PrinterBox = Add<TGroupBox>(&F, &F, "PrinterBox", "Printer", 8, 6, 404, 86);
  Add<TLabel>(&F, PrinterBox, "NameLabel", "Name:", 10, 24, 60, 20);
  auto* Printers = Add<TComboBox>(&F, PrinterBox, "PrinterCombo", nullptr, 74, 20, 320, 24);
  Printers->SetStyle(csDropDownList);
  Printers->Items()->Assign(FPrinter->Printers());
  Printers->SetItemIndex(FPrinter->PrinterIndex());
  auto* ToFile = Add<TCheckBox>(&F, PrinterBox, "PrintToFileBox", "Print to file", 74, 54, 150, 20);
  // With no printers installed, a file is the only target left, so the box is ticked and shown
  // even when the options hide it.
  ToFile->SetChecked(FPrintToFile || Printers->Items()->Count() == 0);
  ToFile->SetVisible(!(Flags & PD_HIDEPRINTTOFILE) || Printers->Items()->Count() == 0);
  ToFile->SetEnabled(!(Flags & PD_DISABLEPRINTTOFILE));
  auto* FileEdit = Add<TEdit>(&F, PrinterBox, "FileEdit", nullptr, 228, 52, 166, 24);
  FileEdit->SetText(FPrinter->FileName());
  FileEdit->SetVisible(ToFile->Visible());

  auto* RangeBox = Add<TGroupBox>(&F, &F, "RangeBox", "Print range", 8, 98, 220, 150);
  auto* All = Add<TRadioButton>(&F, RangeBox, "AllPages", "All", 10, 22, 200, 20);
  auto* Pages = Add<TRadioButton>(&F, RangeBox, "PageNums", "Pages", 10, 50, 70, 20);
  Add<TLabel>(&F, RangeBox, "FromLabel", "from:", 82, 52, 36, 20);
  auto* FromEdit = Add<TEdit>(&F, RangeBox, "FromEdit", nullptr, 118, 48, 40, 24);
  Add<TLabel>(&F, RangeBox, "ToLabel", "to:", 162, 52, 20, 20);
  auto* ToEdit = Add<TEdit>(&F, RangeBox, "ToEdit", nullptr, 178, 48, 36, 24);
  auto* Selection = Add<TRadioButton>(&F, RangeBox, "Selection", "Selection", 10, 80, 200, 20);
  // A page set earlier wins, then the document's limit, and at least 1: with FFromPage 0 and
  // FMinPage 0 the box shows 1.
  FromEdit->SetText(IntToStr(FFromPage > 0 ? FFromPage : std::max<Integer>(1, FMinPage)));
  ToEdit->SetText(IntToStr(FToPage > 0 ? FToPage : std::max<Integer>(1, FMaxPage)));
  Pages->SetEnabled(!(Flags & PD_NOPAGENUMS));
  FromEdit->SetEnabled(Pages->Enabled());
  ToEdit->SetEnabled(Pages->Enabled());
  Selection->SetEnabled(!(Flags & PD_NOSELECTION));
  (FPrintRange == prPageNums ? Pages : FPrintRange == prSelection ? Selection : All)->SetChecked(true);

  auto* CopiesBox = Add<TGroupBox>(&F, &F, "CopiesBox", "Copies", 236, 98, 176, 150);
  Add<TLabel>(&F, CopiesBox, "CopiesLabel", "Number of copies:", 10, 26, 110, 20);
  auto* CopiesEdit = Add<TEdit>(&F, CopiesBox, "CopiesEdit", nullptr, 124, 22, 42, 24);
  CopiesEdit->SetText(IntToStr(std::max<Integer>(1, FCopies)));
  auto* CollateBox = Add<TCheckBox>(&F, CopiesBox, "CollateBox", "Collate", 10, 60, 150, 20);
  CollateBox->SetChecked(Flags & PD_COLLATE);

  // The sheet's orientation, as the printer's properties offer it.
  auto* OrientationBox = Add<TGroupBox>(&F, &F, "OrientationBox", "Orientation", 8, 254, 404, 56);
  auto* Portrait = Add<TRadioButton>(&F, OrientationBox, "PortraitButton", "Portrait", 10, 24, 150, 20);
  auto* Landscape = Add<TRadioButton>(&F, OrientationBox, "LandscapeButton", "Landscape", 170, 24, 150, 20);
  (Work.dmOrientation == DMORIENT_LANDSCAPE ? Landscape : Portrait)->SetChecked(true);

  auto* Ok = Add<TButton>(&F, &F, "OKButton", "OK", 246, 320, 80, 28);
  Ok->SetDefault(true);
  auto* Cancel = Add<TButton>(&F, &F, "CancelButton", "Cancel", 332, 320, 80, 28);
  Cancel->SetModalResult(mrCancel);
  Cancel->SetCancel(true);

  // What the user typed is checked before the dialog closes: a range that prints nothing or copies that are no
  // number are said at once, and the dialog stays open with everything as typed.
  Integer ChosenFrom = 0, ChosenTo = 0, ChosenCopies = 1;
  // Selecting the whole text lets the next keystroke replace the refused entry.
  auto Refuse = [&](TEdit* Edit, const String& Text) {
    if (Edit->CanFocus()) F.SetActiveControl(Edit);
    Edit->SelectAll();
    // Captioned as the dialog, as the system's print dialog says what it refuses.
    if (Application) Application->MessageBox(Text, PrintText("Print"), MB_OK | MB_ICONEXCLAMATION);
  };
  // The OK button has no modal result of its own, so the form closes with mrOk only when this
  // handler reaches its last line. The captured locals outlive it because RunModal returns before
  // Execute does.
  Ok->OnClick = [&](TObject*) {
    Integer N = 0;
    // N is compared only after a successful parse. " 3 " passes, "0", "abc" and "10000" are
    // refused, and the upper limit also keeps the count within the 16-bit dmCopies.
    if (!TryStrToInt(CopiesEdit->Text().trimmed(), N) || N < 1 || N > MaxCopies) {
      Refuse(CopiesEdit, PrintText("The number of copies must be a whole number from 1 to %1.").arg(MaxCopies));
      return;
    }
    ChosenCopies = N;
    if (Pages->Checked()) {
      // The pages there are: those of the finished document, or any page while it is not known yet.
      const Integer Low = std::max<Integer>(1, FMinPage), High = FMaxPage > 0 ? FMaxPage : 9999;
      // With pages 1 to 12, typing 15 is refused here. Equal ends such as 4 to 4 pass the order
      // check below and select a single page.
      for (TEdit* Edit : {FromEdit, ToEdit}) {
        const String Typed = Edit->Text().trimmed();
        if (!TryStrToInt(Typed, N)) {
          Refuse(Edit, PrintText("Enter a page number from %1 to %2.").arg(Low).arg(High));
          return;
        }
        if (N < Low || N > High) {
          Refuse(Edit, PrintText("There is no page %1: enter a page number from %2 to %3.").arg(N).arg(Low).arg(High));
          return;
        }
        (Edit == FromEdit ? ChosenFrom : ChosenTo) = N;
      }
      if (ChosenFrom > ChosenTo) {
        Refuse(FromEdit, PrintText("The first page of the range (%1) comes after its last page (%2).")
                             .arg(ChosenFrom)
                             .arg(ChosenTo));
        return;
      }
    }
    F.SetModalResult(mrOk);
  };

  if (RunModal(&F) != mrOk) return false;

  // Hand the chosen printer and device mode to the platform printer.
  const Integer Index = Printers->ItemIndex();
  // With nothing selected in the list, the device name reported by GetPrinter is kept.
  const String Chosen = Index >= 0 ? Printers->Items()->Strings(Index) : Device;
  Work.dmCollate = CollateBox->Checked() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  // The copies go with the device mode, as the platform's dialog hands them to a printer that makes its copies
  // itself: a 1 typed is one copy, not the count the printer had before.
  Work.dmCopies = SmallInt(ChosenCopies);
  // The bit marks dmCopies as a filled member of the device mode.
  Work.dmFields |= DM_COPIES;
  Work.dmOrientation = Landscape->Checked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  FPrinter->SetPrinter(Chosen, Driver, Port, THandle(&Work));
  FPrintToFile = ToFile->Checked();
  FFileName = FPrintToFile ? FileEdit->Text().trimmed() : String();
  FPrinter->SetFileName(FFileName);
  FPrintRange = Pages->Checked() ? prPageNums : Selection->Checked() ? prSelection : prAllPages;
  if (FPrintRange == prPageNums) {
    FFromPage = ChosenFrom;
    FToPage = ChosenTo;
  } else {
    // Outside a page range the boxes were not validated, so unreadable text falls back to the
    // document's limits.
    FFromPage = StrToIntDef(FromEdit->Text().trimmed(), FMinPage);
    FToPage = StrToIntDef(ToEdit->Text().trimmed(), FMaxPage);
  }
  // Must follow SetPrinter: for a typed 1 the field takes the count the printer now reports, while
  // larger counts are kept as typed.
  FCopies = ChosenCopies == 1 ? FPrinter->Copies() : ChosenCopies;
  // Reads the printer's mode rather than Work, so the fields show what the printer holds after the
  // change. FCollate set here decides the collate tick next time.
  ReadDeviceMode(FPrinter->DeviceMode());
  return true;
}
