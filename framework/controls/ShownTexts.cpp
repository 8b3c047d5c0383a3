// The texts a user can read on each window, written as the window is shown and again as it goes (its texts may
// have changed meanwhile), to the file that KEZ_TEXT_LOG names: a seam for the end-to-end tests, which read the
// program only through the screen and this file. Without the variable nothing is watched.
//
// A line of the file: the window's title, a tab, one text. The program's windows give the captions and hints of
// the controls a user sees (not what boxes hold: that is the user's data), their menus' items and the texts of
// their controls' collections (status panels, column titles); the system's own windows (message boxes, file and
// input dialogs, drop-down menus) give their labels, buttons and file kinds.
#include "framework/controls/ShownTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QWidget>

#include "framework/controls/ComCtrls.h"
#include "framework/controls/Controls.h"
#include "framework/controls/DBCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/TypInfo.h"

namespace {
const char* const ShownTextsLogVariable = "KEZ_TEXT_LOG";

// Names of the published texts a user reads on a collection item or a persistent part of a control.
bool IsShownTextProp(const String& Name) {
  return Name == u"Caption" || Name == u"Text" || Name == u"DisplayLabel" || Name == u"Hint";
}

void AddShownText(QStringList& Texts, const String& Text) {
  const String T = Text.trimmed();
  if (!T.isEmpty() && T != u"-" && !Texts.contains(T)) Texts << T;
}

// The texts of the published parts of Obj (a column's title, a status bar's panels), a few levels down.
void AddShownPartTexts(QStringList& Texts, TObject* Obj, int Depth) {
  if (!Obj || Depth > 3) return;
  for (PPropInfo P : GetPropList(Obj, TypeKindBit(tkClass))) {
    TObject* Part = GetObjectProp(Obj, P);
    if (!Part || dynamic_cast<TComponent*>(Part)) continue;  // a component is listed on its own
    if (auto* C = dynamic_cast<TCollection*>(Part)) {
      for (Integer I = 0; I < C->Count(); ++I) {
        TCollectionItem* Item = C->Items(I);
        if (IsPublishedProp(Item, QStringLiteral("Visible")) && GetOrdProp(Item, QStringLiteral("Visible")) == 0)
          continue;
        for (PPropInfo T : GetPropList(Item, TypeKindBit(tkUString)))
          if (IsShownTextProp(T->Name)) AddShownText(Texts, GetStrProp(Item, T));
        AddShownPartTexts(Texts, Item, Depth + 1);
      }
      continue;
    }
    if (Depth == 0) continue;  // a control's own parts (fonts, borders) hold no texts; a column's title does
    for (PPropInfo T : GetPropList(Part, TypeKindBit(tkUString)))
      if (IsShownTextProp(T->Name)) AddShownText(Texts, GetStrProp(Part, T));
    AddShownPartTexts(Texts, Part, Depth + 1);
  }
}

std::vector<std::pair<TClass, TShownTextsOf>>& ShownTextsOf() {
  static std::vector<std::pair<TClass, TShownTextsOf>> Registered;
  return Registered;
}

bool ControlShown(TControl* C) {
  for (; C; C = C->Parent()) {
    if (!C->Visible()) return false;
    if (auto* Tab = dynamic_cast<TTabSheet*>(C); Tab && !Tab->TabVisible()) return false;
  }
  return true;
}

bool ShownMenuItem(TMenuItem* M) {
  for (; M; M = M->Parent())
    if (!M->Visible()) return false;
  return true;
}

QStringList ShownFormTexts(TCustomForm* F, QWidget* W) {
  QStringList Texts;
  // A window without a title bar (a drop-down) shows no caption.
  if (!(W->windowFlags() & (Qt::Popup | Qt::FramelessWindowHint))) AddShownText(Texts, F->Caption());
  for (Integer I = 0; I < F->ComponentCount(); ++I) {
    TComponent* C = F->Components(I);
    if (auto* M = dynamic_cast<TMenuItem*>(C)) {
      if (ShownMenuItem(M)) AddShownText(Texts, M->Caption());
      continue;
    }
    auto* Control = dynamic_cast<TControl*>(C);
    if (!Control || !ControlShown(Control)) continue;
    // What a box, list or memo holds is the user's data; its hint is the program's.
    const bool Holds = dynamic_cast<TCustomEdit*>(C) || dynamic_cast<TCustomComboBox*>(C) ||
                       dynamic_cast<TCustomMemo*>(C) || dynamic_cast<TCustomListBox*>(C) || dynamic_cast<TDBText*>(C);
    if (!Holds) AddShownText(Texts, Control->Caption());
    if (Control->ShowHint() || F->ShowHint()) AddShownText(Texts, Control->Hint());
    AddShownPartTexts(Texts, Control, 0);
    for (const auto& [Class, TextsOf] : ShownTextsOf())
      if (Control->InheritsFrom(Class)) {
        QStringList Drawn;
        TextsOf(Control, Drawn);
        for (const String& T : Drawn) AddShownText(Texts, T);
      }
  }
  return Texts;
}

QStringList ShownSystemWindowTexts(QWidget* W) {
  QStringList Texts;
  // A drop-down (a list, a menu) shows no title.
  if (!(W->windowFlags() & Qt::Popup)) AddShownText(Texts, W->windowTitle());
  if (auto* Menu = qobject_cast<QMenu*>(W))
    for (QAction* A : Menu->actions())
      if (A->isVisible() && !A->isSeparator()) AddShownText(Texts, A->text());
  for (QWidget* Child : W->findChildren<QWidget*>()) {
    if (!Child->isVisibleTo(W)) continue;
    if (auto* L = qobject_cast<QLabel*>(Child)) AddShownText(Texts, L->text());
    if (auto* B = qobject_cast<QAbstractButton*>(Child)) AddShownText(Texts, B->text());
    if (auto* G = qobject_cast<QGroupBox*>(Child)) AddShownText(Texts, G->title());
    if (auto* T = qobject_cast<QTabBar*>(Child))
      for (int I = 0; I < T->count(); ++I) AddShownText(Texts, T->tabText(I));
    // A file dialog's kinds of file are the program's texts; other lists hold the user's data.
    if (auto* Box = qobject_cast<QComboBox*>(Child); Box && qobject_cast<QFileDialog*>(W))
      for (int I = 0; I < Box->count(); ++I) AddShownText(Texts, Box->itemText(I));
  }
  return Texts;
}

class TShownTextsLog : public QObject {
 public:
  explicit TShownTextsLog(const String& FileName) : QObject(qApp), FFile(FileName) {
    FFile.open(QIODevice::WriteOnly | QIODevice::Append);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Show && Event->type() != QEvent::Hide) return false;
    auto* W = qobject_cast<QWidget*>(Watched);
    if (!W || !W->isWindow() || !FFile.isOpen()) return false;
    try {
      QStringList Texts;
      String Title = W->windowTitle();
      TWinControl* Control = FindControlOfWidget(W);
      if (auto* F = dynamic_cast<TCustomForm*>(Control)) {
        Texts = ShownFormTexts(F, W);
        Title = F->Caption();
      } else if (Control) {
        return false;  // a control dropped down on its own (a lookup's list): it shows the user's data, no title
      } else {
        Texts = ShownSystemWindowTexts(W);
      }
      // A drop-down menu: named for the file's reader.
      if (Title.isEmpty())
        Title = W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : W->objectName();
      QByteArray Lines;
      for (const String& T : Texts)
        Lines += (Title + u'\t' + String(T).replace(u'\n', u' ').replace(u'\t', u' ') + u'\n').toUtf8();
      FFile.write(Lines);
      FFile.flush();
    } catch (...) {
      // The log is the tests' view; it never disturbs the program.
    }
    return false;
  }

 private:
  QFile FFile;
};
}  // namespace

void RegisterShownTexts(TClass ControlClass, TShownTextsOf Texts) {
  ShownTextsOf().emplace_back(ControlClass, std::move(Texts));
}

void WatchShownTexts() {
  static bool Watching = false;
  if (Watching || !qApp || !qEnvironmentVariableIsSet(ShownTextsLogVariable)) return;
  Watching = true;
  qApp->installEventFilter(new TShownTextsLog(qEnvironmentVariable(ShownTextsLogVariable)));
}
