// Input as the window system delivers it: a click or a key enters the platform's event queue for a top-level
// window and reaches the control under the pointer (or the window's focused control) only if no modal window
// blocks that window, as it does for the user. The GUI test driver hands its events straight to the widget and
// so passes over modality; these helpers do not.
//
// And a report preview driven this way: paging, "Find", "Save" as PDF and closing, each checked on the preview.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Metafile.h"
#include "framework/printers/Printers.h"
#include "report/preview/QRPrev.h"
#include "tests/support/TestDriver.h"

// QtGui's entry points into its window-system event queue (what QtTest's mouse and key functions call).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString& text,
                                    bool autorep, ushort count);

// The entry through which the platform hands over a window manager's close request (the title bar's close
// button); QtGui exports it, its header is not installed. QWindow::close would be a program's own close, which
// no modal window blocks.
class QWindowSystemInterface {
 public:
  struct SynchronousDelivery {};
  template <typename Delivery>
  static bool handleCloseEvent(QWindow* Window);
};

namespace UserInput {

// Far apart, so that no two clicks make a double click.
inline int NextTime() {
  static int t = 0;
  return t += 2000;
}

// A left click at a point of the top-level window Top (in its coordinates): the pointer moves there, presses
// and releases.
inline void ClickWindowAt(QWidget* Top, const QPoint& Local) {
  QWindow* w = Top ? Top->windowHandle() : nullptr;
  ASSERT_NE(w, nullptr) << "no window to click";
  const QPointF global(Top->mapToGlobal(Local));
  qt_handleMouseEvent(w, Local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, NextTime());
  qt_handleMouseEvent(w, Local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                      NextTime());
  // The press may have closed or freed the window (a button that closes it).
  if (QWindow* again = Top->windowHandle(); again == w)
    qt_handleMouseEvent(w, Local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                        NextTime());
}

// A left click in the middle of Control, through its top-level window.
inline void Click(TControl* Control) {
  ASSERT_NE(Control, nullptr);
  TPoint p(Control->Width() / 2, Control->Height() / 2);
  TControl* c = Control;
  while (c && !dynamic_cast<TWinControl*>(c)) {
    p.Offset(c->Left(), c->Top());
    c = c->Parent();
  }
  auto* wc = dynamic_cast<TWinControl*>(c);
  ASSERT_NE(wc, nullptr) << Control->Name().toStdString() << " has no window";
  wc->HandleNeeded();
  QWidget* h = wc->Widget();
  const TPoint origin = wc->ClientOrigin();
  const QPoint widgetOrigin = h->mapToGlobal(QPoint(0, 0));
  const QPoint global = h->mapToGlobal(QPoint(p.X + origin.X - widgetOrigin.x(), p.Y + origin.Y - widgetOrigin.y()));
  QWidget* top = h->window();
  ClickWindowAt(top, top->mapFromGlobal(global));
}

// A key pressed and released in the top-level window of Control (it goes to that window's focused control).
inline void Key(TControl* InWindowOf, int QtKey, const QString& Text = QString(),
                Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  auto* wc = dynamic_cast<TWinControl*>(InWindowOf);
  if (!wc) wc = InWindowOf ? InWindowOf->Parent() : nullptr;
  ASSERT_NE(wc, nullptr);
  wc->HandleNeeded();
  QWindow* w = wc->Widget()->window()->windowHandle();
  ASSERT_NE(w, nullptr);
  qt_handleKeyEvent(w, QEvent::KeyPress, QtKey, Mods, Text, false, 1);
  qt_handleKeyEvent(w, QEvent::KeyRelease, QtKey, Mods, Text, false, 1);
}

// Text typed into the focused control of Control's window, a key per character.
inline void Type(TControl* InWindowOf, const QString& Text) {
  for (QChar c : Text) {
    const char16_t u = c.unicode();
    int key = 0;
    Qt::KeyboardModifiers mods;
    if (u >= 'a' && u <= 'z') {
      key = Qt::Key_A + (u - 'a');
    } else if (u >= 'A' && u <= 'Z') {
      key = Qt::Key_A + (u - 'A');
      mods = Qt::ShiftModifier;
    } else if (u >= '0' && u <= '9') {
      key = Qt::Key_0 + (u - '0');
    } else if (u == ' ') {
      key = Qt::Key_Space;
    } else {
      key = c.toUpper().unicode();
      if (c.isUpper()) mods = Qt::ShiftModifier;
    }
    Key(InWindowOf, key, QString(c), mods);
  }
}

// The title bar's close button of Form's window.
inline void CloseByTitleBar(TCustomForm* Form) {
  ASSERT_TRUE(Form && Form->HandleAllocated());
  QWindow* w = Form->Widget()->windowHandle();
  ASSERT_NE(w, nullptr);
  QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(w);
}

// Chooses Item of the main-menu entry Top of Form with the mouse: a click on the menu bar opens the entry's menu,
// a click on the item runs it (and returns when what it opened has closed). Without Item, the click on the menu
// bar runs the entry itself.
inline void ChooseMenu(TCustomForm* Form, const QString& Top, const QString& Item = QString()) {
  auto* bar = Form->Widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr) << "no menu bar";
  auto plain = [](QString S) { return S.remove(u'&'); };
  QAction* entry = nullptr;
  for (QAction* a : bar->actions())
    if (plain(a->text()) == Top) entry = a;
  ASSERT_NE(entry, nullptr) << Top.toStdString();
  ClickWindowAt(bar->window(), bar->mapTo(bar->window(), bar->actionGeometry(entry).center()));
  if (Item.isEmpty()) return;
  QMenu* menu = entry->menu();
  ASSERT_TRUE(menu && menu->isVisible()) << "the menu " << Top.toStdString() << " did not open";
  QAction* item = nullptr;
  for (QAction* a : menu->actions())
    if (plain(a->text()) == Item) item = a;
  ASSERT_NE(item, nullptr) << Item.toStdString();
  ClickWindowAt(menu, menu->actionGeometry(item).center());
}

// The window that takes the input now: the newest modal window.
inline TCustomForm* ActiveModalForm() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w || !Screen) return nullptr;
  for (Integer i = 0; i < Screen->CustomFormCount(); ++i)
    if (TCustomForm* f = Screen->CustomForms(i); f->HandleAllocated() && f->Widget() == w) return f;
  return nullptr;
}

inline QString RunTool(const QString& Program, const QStringList& Args, bool* Ok = nullptr) {
  QProcess p;
  p.start(Program, Args);
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (Ok) *Ok = ok;
  return ok ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// The shown preview (an earlier one may still wait, hidden, for its release).
inline TQRStandardPreview* ShownPreview() {
  TQRStandardPreview* f = nullptr;
  for (Integer i = 0; Screen && i < Screen->CustomFormCount(); ++i)
    if (auto* c = dynamic_cast<TQRStandardPreview*>(Screen->CustomForms(i)); c && c->Visible()) f = c;
  return f;
}

// How a user closes the preview.
enum class TCloseBy { ExitButton, TitleBar, Escape };

// What a preview run by the user is checked for.
struct TPreviewRun {
  TCustomForm* Caller = nullptr;  // the modal window the preview was opened from
  QString Find;                   // a text that the report prints ("Find" must find it, the PDF must hold it)
  QString Pdf;                    // where "Save" writes the PDF
  TCloseBy CloseBy = TCloseBy::ExitButton;
  int MinPages = 1;                               // the report runs over at least this many pages
  std::function<void(TQRStandardPreview*)> Also;  // more checks on the finished preview
};

// "Печать" of a shown preview into a PDF file, as the user does it: the printer dialog's "print to file" ticked,
// the file named, OK; the printer's file name cleared afterwards.
inline void PrintPreviewToPdf(TTestDriver* Driver, TQRStandardPreview* Preview, const QString& Pdf) {
  Driver->WhileModal([&] {
    TCustomForm* dlg = Driver->FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(dlg, nullptr);
    auto* toFile = Driver->Find<TCheckBox>(dlg, QStringLiteral("PrintToFileBox"));
    if (!toFile->Checked()) Driver->Click(toFile);
    Driver->Find<TEdit>(dlg, QStringLiteral("FileEdit"))->SetText(Pdf);
    Driver->Click(Driver->Find<TButton>(dlg, QStringLiteral("OKButton")));
  });
  Driver->Click(Preview->PrintSetup);
  Driver->Click(Preview->Print);
  Printer()->SetFileName(QString());
}

// Runs Start (a click that opens a preview and returns when the preview has closed). Once the report is
// finished the preview is driven as a user drives it: it must be the modal window of the moment (the caller
// waits below it: a click on the caller's Close does nothing), page forward and back, find Run.Find, save a PDF
// that qpdf accepts and pdftotext reads Find from, and close. A preview that takes no input is closed by the
// test itself, so that a failure does not hang; the caller is the modal window again afterwards.
inline void DrivePreview(TTestDriver* Driver, const TPreviewRun& Run, TControl* CallersClose,
                         const std::function<void()>& Start) {
  bool shown = false, closedByUser = false;
  std::function<void()> poll = [&] {
    TQRStandardPreview* f = ShownPreview();
    if (!f || !f->Print->Enabled()) {
      Driver->Later(20, poll);
      return;
    }
    shown = true;
    QPointer<QWidget> window(f->Widget());
    EXPECT_EQ(ActiveModalForm(), f) << "the preview is not the window that takes the input";
    // The caller waits below the preview.
    if (CallersClose) {
      Click(CallersClose);
      EXPECT_TRUE(Run.Caller->Visible());
      EXPECT_TRUE(f->Visible());
    }
    // Paging.
    TQRPrinter* p = f->QRPrinterOf();
    const int pages = p ? p->PageCount() : 0;
    EXPECT_EQ(f->QRPreview->PageNumber(), 1);
    EXPECT_GE(pages, Run.MinPages);
    if (pages > 1) {
      Click(f->nextPage);
      EXPECT_EQ(f->QRPreview->PageNumber(), 2) << "\"next page\" did not page";
      Click(f->LastPage);
      EXPECT_EQ(f->QRPreview->PageNumber(), pages);
      Click(f->PreviousPage);
      EXPECT_EQ(f->QRPreview->PageNumber(), pages - 1);
      Click(f->FirstPage);
      EXPECT_EQ(f->QRPreview->PageNumber(), 1);
    }
    // "Find": the search dialog, typed into and confirmed by the user; every page it lists holds the text.
    if (!Run.Find.isEmpty()) {
      bool asked = false;
      Driver->WhileModal([&] {
        auto* dlg = Driver->FindForm<TSearchDlg>();
        if (!dlg) return;
        asked = true;
        EXPECT_EQ(ActiveModalForm(), dlg);
        Click(dlg->Edit1);
        Type(dlg->Edit1, Run.Find);
        EXPECT_EQ(dlg->Edit1->Text(), Run.Find);
        Click(dlg->SpeedButton2);
      });
      Click(f->FindButton);
      EXPECT_TRUE(asked) << "\"Find\" did not ask for the text";
      EXPECT_EQ(f->SearchTextLabel->Caption(), Run.Find);
      TStrings* hits = f->SearchResultBox->Items();
      EXPECT_GT(hits->Count(), 0);
      EXPECT_TRUE(f->SearchResultBox->Enabled()) << "nothing found: " << hits->Text().toStdString();
      for (Integer i = 0; p && f->SearchResultBox->Enabled() && i < hits->Count(); ++i) {
        const Integer page = Integer(reinterpret_cast<NativeInt>(hits->Objects(i)));
        std::unique_ptr<TMetafile> m(p->GetPage(page));
        bool holds = false;
        for (const TMetafileText& t : m->Texts()) holds = holds || t.Text.contains(Run.Find);
        EXPECT_TRUE(holds) << "page " << page;
      }
    }
    // "Save" as PDF.
    if (!Run.Pdf.isEmpty()) {
      QFile::remove(Run.Pdf);
      Driver->ExpectFileDialog(Run.Pdf);
      Click(f->SaveReport);
      EXPECT_TRUE(QFile::exists(Run.Pdf)) << "\"Save\" wrote no PDF";
      if (QFile::exists(Run.Pdf)) {
        bool ok = false;
        RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Run.Pdf}, &ok);
        EXPECT_TRUE(ok) << "qpdf --check refuses " << Run.Pdf.toStdString();
        const QString text = RunTool(QStringLiteral("pdftotext"), {Run.Pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(Run.Find)) << text.left(300).toStdString();
      }
    }
    if (Run.Also) Run.Also(f);
    // Closing.
    switch (Run.CloseBy) {
      case TCloseBy::ExitButton:
        Click(f->ExitButton);
        break;
      case TCloseBy::TitleBar:
        CloseByTitleBar(f);
        break;
      case TCloseBy::Escape:
        Key(f, Qt::Key_Escape, QStringLiteral("\x1b"));
        break;
    }
    closedByUser = !f->QRPrinterOf();
    if (!closedByUser) f->ExitClick(f);  // it took no input: end it here, or the test hangs
  };
  Driver->Later(20, poll);
  Start();
  EXPECT_TRUE(shown) << "the preview did not show";
  EXPECT_TRUE(closedByUser) << "the preview did not close on the user's " << int(Run.CloseBy);
  EXPECT_EQ(ActiveModalForm(), Run.Caller) << "the caller is not the modal window again";
}

}  // namespace UserInput
