/*
 * Starts the desktop program and keeps the per-user choice of visual style. WinMain first stores
 * the arguments, which ParamStr and ParamCount then read from one shared list, so window code can
 * ask for them while the windows are being created. The style is read and applied next, then the
 * windows are created and the message loop runs. Both reading and saving the style go through the
 * same path and the same writer.
 */
#include "app/KezErp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/Unit1.h"
#include "app/Unit10.h"
#include "app/Unit14.h"
#include "app/Unit2.h"
#include "app/Unit22.h"
#include "app/Unit26.h"
#include "app/Unit27.h"
#include "app/Unit28.h"
#include "app/Unit29.h"
#include "app/Unit3.h"
#include "app/Unit30.h"
#include "app/Unit31.h"
#include "app/Unit32.h"
#include "app/Unit33.h"
#include "app/Unit34.h"
#include "app/Unit35.h"
#include "app/Unit4.h"
#include "app/Unit45.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "app/Unit9.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Themes.h"

namespace {
// A function-local static is built on first use, so the list exists whichever caller comes first.
// The reference lets SetProgramArguments replace the contents that ParamStr and ParamCount read.
QStringList& Arguments() {
  static QStringList a;
  return a;
}

const String StyleFileBaseName = QStringLiteral("t_style.txt");
const String DefaultStyle = QString::fromLatin1(TStyleManager::SystemStyleName);

void WriteStyleLines(TStringList& Lines) {
  const String name = StyleFileName();
  // Saving does not create missing folders, so on a user's first start the path has to be made
  // first; mkpath accepts one that already exists.
  QDir().mkpath(QFileInfo(name).absolutePath());
  Lines.SaveToFile(name);
}

// The long-lived windows, created once in this order; the main window creates the data module and the
// login dialog while it is being created.
void CreateAppForms() {
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Application->CreateForm(Form3);
  Application->CreateForm(Form4);
  Application->CreateForm(Form5);
  Application->CreateForm(Form7);
  Application->CreateForm(Form8);
  Application->CreateForm(Form9);
  Application->CreateForm(Form10);
  Application->CreateForm(Form22);
  Application->CreateForm(Form14);
  Application->CreateForm(Form26);
  Application->CreateForm(Form27);
  Application->CreateForm(Form28);
  Application->CreateForm(Form29);
  Application->CreateForm(Form30);
  Application->CreateForm(Form31);
  Application->CreateForm(Form32);
  Application->CreateForm(Form33);
  Application->CreateForm(Form34);
  Application->CreateForm(Form35);
  Application->CreateForm(Form45);
}
}  // namespace

void SetProgramArguments(const QStringList& Args) { Arguments() = Args; }

String ParamStr(Integer Index) {
  // Indexes count from 1: with two arguments, ParamStr(2) reads element 1, while 0 and 3 give an
  // empty string instead of reaching at() out of range.
  if (Index < 1 || Index > Arguments().size()) return String();
  return Arguments().at(Index - 1);
}

Integer ParamCount() { return Integer(Arguments().size()); }

String StyleFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kez-erp/") +
         StyleFileBaseName;
}

String ReadStyleFile() {
  const String name = StyleFileName();
  TStringList lines;
  // Opened only to learn whether the file can be read; probe closes at the end of this if
  // statement, before LoadFromFile opens the file again.
  if (QFile probe(name); !probe.open(QIODevice::ReadOnly)) {
    lines.Add(DefaultStyle);
    WriteStyleLines(lines);
    return DefaultStyle;
  }
  lines.LoadFromFile(name);
  // The count is tested first so that Strings(0) is not asked of an empty list.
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

void PrepareAppWindow(TCustomForm* Form) {
  TResourceStream icon(HInstance, QStringLiteral("Icon_1"), QStringLiteral("ico"));
  Form->Icon()->LoadFromStream(&icon);
  Form->SetBorderStyle(bsSingle);
  // The set is read, reduced and written back, so border icons other than these two stay as the
  // form had them.
  TBorderIcons icons = Form->BorderIcons();
  icons >> biMinimize >> biMaximize;
  Form->SetBorderIcons(icons);
}

int WinMain(const QStringList& Args) {
  SetProgramArguments(Args);
  // An error display installed earlier is kept; otherwise this one must be in place before the
  // style is applied below.
  if (!TStyleManager::OnErrorDisplay)
    TStyleManager::OnErrorDisplay = [](const String& Message) {
      Application->MessageBox(Message, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    };
  try {
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    TStyleManager::TrySetStyle(ReadStyleFile(), true);
    CreateAppForms();
    Application->Run();
  } catch (const Exception& E) {
    Application->ShowException(E);
  } catch (...) {
    // Nothing is known about a non-Exception object, so an empty message stands in for it.
    Application->ShowException(Exception(String()));
  }
  return 0;
}
