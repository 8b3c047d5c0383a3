#include "app/main/KezErp.h"

#include "app/shared/ShopDay.h"
#include "app/shared/ServerWaitWindow.h"
#include "app/main/MainForm.h"
#include "app/refdata/RoutingOperationDialog.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/reports/WorkersSummaryForm.h"
#include "app/reports/ProductKindsSummaryForm.h"
#include "app/refdata/ContractorDialog.h"
#include "app/timesheet/TimeSheetReport.h"
#include "app/reports/WorkersReport.h"
#include "app/reports/ProductsReport.h"
#include "app/reports/ReportsForm.h"
#include "app/timesheet/TimeSheetForm.h"
#include "app/refdata/WorkerDialog.h"
#include "app/reports/WorkersDetailReport.h"
#include "app/reports/ProductsDetailReport.h"
#include "app/refdata/NormsForm.h"
#include "app/production/MaterialDialog.h"
#include "app/reports/RequestsDetailReport.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/PositionDialog.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/NomenclatureDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/DepartmentDialog.h"
#include "app/refdata/RolesForm.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/refdata/ContractorsForm.h"
#include "app/refdata/AdministrationRolesForm.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/ReceiptOrderDialog.h"
#include "app/refdata/RoutingsForm.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/requests/RequestsForm.h"
#include "app/requests/RequestLinesForm.h"
#include "app/requests/RequestDialog.h"
#include "app/requests/RequestLineDialog.h"
#include "app/production/ProductionForm.h"
#include "app/production/CurrentProductionForm.h"
#include "app/warehouse/IssueForm.h"
#include "app/production/ReserveForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/ItemDialog.h"
#include "app/refdata/OperationsForm.h"
#include "app/refdata/OperationDialog.h"
#include "framework/ado/ADODB.h"
#include "framework/ado/OdbcDriver.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/IOUtils.h"
#include "framework/rtl/ResStrings.h"
#include "framework/rtl/ScopeGuard.h"

namespace {
const String StyleFileBaseName = QStringLiteral("t_style.txt");
const String DefaultStyle = QString::fromLatin1(TStyleManager::SystemStyleName);

// A style file that cannot be written (a folder in its place, a settings folder not ours, a full disk) is said
// once a run, and the program goes on with the style in use: the style is a convenience, never a reason to stop.
bool& StyleFileProblemTold() {
  static bool told = false;
  return told;
}

void TellStyleFileProblem(const Exception& E) {
  if (StyleFileProblemTold()) return;
  StyleFileProblemTold() = true;
  Application->MessageBox(
      QStringLiteral("Не удаётся сохранить оформление программы в файле «%1»: файл или его папка недоступны для "
                     "записи. Программа работает с выбранным оформлением, но при следующем запуске оно не "
                     "сохранится.")
          .arg(StyleFileName()),
      QStringLiteral("Предупреждение"), MB_OK | MB_ICONWARNING, TranslateMessage(E.Message()));
}

void WriteStyleLines(TStringList& Lines) {
  const String name = StyleFileName();
  try {
    ForceDirectories(ExtractFilePath(name));
    Lines.SaveToFile(name);
  } catch (const Exception& E) {
    TellStyleFileProblem(E);
  }
}

template <class T>
TAppForm FormEntry(const char* Name, T*& Global) {
  return {QString::fromLatin1(Name), [&Global] { Application->CreateForm(Global); }};
}
}  // namespace

String StyleFileName() { return TPath::GetConfigPath() + QStringLiteral("/kez-erp/") + StyleFileBaseName; }

const std::vector<TAppForm>& AppForms() {
  static const std::vector<TAppForm> forms = {
      FormEntry("Form1", Form1),   FormEntry("Form2", Form2),   FormEntry("Form3", Form3),
      FormEntry("Form4", Form4),   FormEntry("Form5", Form5),   FormEntry("Form7", Form7),
      FormEntry("Form8", Form8),   FormEntry("Form9", Form9),   FormEntry("Form10", Form10),
      FormEntry("Form11", Form11),
      // The report layouts, before the windows that run them.
      FormEntry("Form15", Form15), FormEntry("Form16", Form16), FormEntry("Form17", Form17),
      FormEntry("Form20", Form20), FormEntry("Form21", Form21), FormEntry("Form25", Form25),
      FormEntry("Form12", Form12), FormEntry("Form13", Form13), FormEntry("Form18", Form18),
      FormEntry("Form22", Form22), FormEntry("Form14", Form14), FormEntry("Form24", Form24),
      FormEntry("Form26", Form26),
      FormEntry("Form27", Form27), FormEntry("Form28", Form28), FormEntry("Form29", Form29),
      FormEntry("Form30", Form30), FormEntry("Form31", Form31), FormEntry("Form32", Form32),
      FormEntry("Form33", Form33), FormEntry("Form34", Form34), FormEntry("Form35", Form35),
      FormEntry("Form36", Form36), FormEntry("Form37", Form37), FormEntry("Form38", Form38),
      FormEntry("Form39", Form39), FormEntry("Form40", Form40), FormEntry("Form41", Form41),
      FormEntry("Form42", Form42), FormEntry("Form43", Form43), FormEntry("Form44", Form44),
      FormEntry("Form45", Form45), FormEntry("Form46", Form46), FormEntry("Form47", Form47),
      FormEntry("Form48", Form48),
      FormEntry("Form19", Form19),
  };
  return forms;
}

void CreateAppForms(const std::function<bool(const String& Name)>& Include) {
  for (const TAppForm& f : AppForms())
    if (!Include || Include(f.Name)) f.Create();
}

namespace {
const String MainFormName = QStringLiteral("Form1");
}  // namespace

void CreateFormsAfterLogin() {
  // The data module's data sets first: the windows' layouts refer to them.
  if (DataModule6) DataModule6->ReadRestOfLayout();
  if (!WindowsWaitForLogin()) return;
  SetWindowsWaitForLogin(false);
  CreateAppForms([](const String& Name) { return Name != MainFormName; });
}

// The data module opens the start-up connection while the first window is made; a setting that cannot be
// used is left for it to report.
void ConnectAhead(const QStringList& Args) {
  try {
    const auto arg = [&Args](int I) { return I < Args.size() ? Args.at(I) : String(); };
    const TStartupSettings where = ReadStartupSettings(arg(0), arg(1));
    TOdbcConnection::OpenAhead(ComposeConnectionString(where.Server, where.Database, where.User, where.Password));
  } catch (...) {
  }
}

String ReadStyleFile() {
  const String name = StyleFileName();
  TStringList lines;
  bool readable = true;
  try {
    TFileStream probe(name, fmOpenRead);
  } catch (const EStreamError&) {
    readable = false;
  }
  if (!readable) {
    lines.Add(DefaultStyle);
    WriteStyleLines(lines);
    return DefaultStyle;
  }
  try {
    lines.LoadFromFile(name);
  } catch (const Exception& E) {
    TellStyleFileProblem(E);
    return DefaultStyle;
  }
  if (lines.Count() == 0 || lines.Strings(0).isEmpty()) {
    lines.Add(DefaultStyle);
    WriteStyleLines(lines);
    return DefaultStyle;
  }
  return lines.Strings(0);
}

void SaveStyleFile(const String& Style) {
  TStringList lines;
  lines.Add(Style);
  WriteStyleLines(lines);
}


int WinMain(const QStringList& Args) {
  // A session that ends without a login leaves nothing waiting for one.
  auto noneWaiting = ScopeGuard([] { SetWindowsWaitForLogin(false); });
  SetProgramArguments(Args);
  StyleFileProblemTold() = false;
  ConnectAhead(Args);
  InstallAppExceptionDisplay();
  if (!TStyleManager::OnErrorDisplay)
    TStyleManager::OnErrorDisplay = [](const String& Message) {
      Application->MessageBox(Message, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    };
  try {
    Application->Initialize();
    // The framework's and the libraries' own texts in the program's language (Initialize made it Russian).
    SetResStringLanguageFromLocale();
    Application->SetMainFormOnTaskBar(true);
    TStyleManager::TrySetStyle(ReadStyleFile(), true);
    // Up to the login only the main window (with the data module and the login dialog it makes) is needed: the
    // other windows, half of the start's work and a quarter of its memory, wait for a login that is accepted.
    SetWindowsWaitForLogin(true);
    CreateAppForms([](const String& Name) { return Name == MainFormName; });
    Application->Run();
  } catch (const Exception& E) {
    Application->ShowException(E);
  } catch (...) {
    // Not one of the program's own errors: the application's handler says what it was.
    Application->HandleException(Application);
  }
  return 0;
}
