// Message boxes, input boxes and the common dialogs on Qt's dialogs, each in the framework's modal loop.
#include "framework/controls/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/ResStrings.h"

using namespace controls_detail;

// Builds each dialog as a Qt dialog on the stack, sets it up from its arguments or properties and
// hands it to RunModalLoop, which pumps events until a callback reports an answer. The callback
// reads a done flag that signal handlers set, and the answer travels in a captured result or
// accepted variable. Message boxes store the code to return as a property on their buttons, so
// Qt's own button values don't reach the caller. The component dialogs go through RunDialog, which
// adds the OnShow and OnClose events, and copy the user's choice into their fields only after
// acceptance.
IMPLEMENT_CLASS(TCommonDialog, TComponent)
IMPLEMENT_CLASS(TOpenDialog, TCommonDialog)
IMPLEMENT_CLASS(TSaveDialog, TOpenDialog)
IMPLEMENT_CLASS(TFontDialog, TCommonDialog)
IMPLEMENT_CLASS(TColorDialog, TCommonDialog)

namespace {
// Picks the parent by falling through: the top-level window of a valid handle, then the active
// window, then the main form if its handle already exists. A null result leaves the dialog without
// a parent.
QWidget* OwnerWidget(HWND Wnd) {
  if (Wnd && IsWindow(Wnd)) return static_cast<QWidget*>(Wnd)->window();
  if (QWidget* a = QApplication::activeWindow()) return a;
  if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
    return Application->MainForm()->Widget();
  return nullptr;
}

// Reduces line ends to a single "\n". The pair has to go first: replacing lone "\r" first would
// turn "a\r\nb" into "a\n\nb", a blank line too many.
String PlainText(const String& Text) {
  String t = Text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

// Ties the return code to the button itself, so the click handler can read it back without knowing
// which kind of box it serves.
QAbstractButton* AddButton(QMessageBox& Box, QMessageBox::StandardButton Button, Integer Result) {
  QAbstractButton* b = Box.addButton(Button);
  b->setProperty(MessageBoxResultProperty, Result);
  return b;
}
}  // namespace

namespace {
// Nesting depth of RunModalLoop. It counts input boxes and the common dialogs as well as message
// boxes.
Integer GOpenBoxes = 0;

// Ctrl+C in a message box copies the whole box as text, as the system's message boxes do: the caption, the text
// and the buttons between dashed lines, so that a user can paste the message into a mail to the administrator.
void CopyBoxOnCtrlC(QMessageBox& Box) {
  auto* copy = new QShortcut(QKeySequence::Copy, &Box);
  // Window context lets the shortcut fire whichever child of the box has the focus.
  copy->setContext(Qt::WindowShortcut);
  QObject::connect(copy, &QShortcut::activated, &Box, [&Box] {
    const QString line = QStringLiteral("---------------------------\n");
    QString buttons;
    // Strips the accelerator marks, so "&Yes" is copied as "Yes".
    for (QAbstractButton* b : Box.buttons()) buttons += QString(b->text()).remove(u'&') + QStringLiteral("   ");
    QString text = line + Box.windowTitle() + u'\n' + line + Box.text() + u'\n' + line + buttons + u'\n' + line;
    if (!Box.detailedText().isEmpty()) text += Box.detailedText() + u'\n' + line;
    QGuiApplication::clipboard()->setText(text);
  });
}
}  // namespace

Integer OpenBoxCount() { return GOpenBoxes; }

// Shows Window modally and blocks until Done() holds, the window is hidden or destroyed, or the
// program is ending. Only the last case returns false; a window that vanished without an answer
// still gives true, so callers must start with a sensible default result. Calls may nest, since a
// handler run from the loop can open another dialog.
bool RunModalLoop(QWidget* Window, const std::function<bool()>& Done) {
  if (Application) Application->Initialize();
  ++GOpenBoxes;
  // Lowers the count through a destructor, so it stays right even when an exception thrown by a
  // handler or by Done leaves the function.
  struct TCountGuard {
    ~TCountGuard() { --GOpenBoxes; }
  } countGuard;
  // Event handlers may delete either window while the loop runs; the QPointers then turn null
  // instead of dangling.
  QPointer<QWidget> guard(Window);
  // Must be read before Window is shown and activated, otherwise the focus would be handed back to
  // the dialog itself.
  QPointer<QWidget> previous = QApplication::activeWindow();
  // Qt applies a change of modality only to a hidden window, so this comes before show().
  Window->setWindowModality(Qt::ApplicationModal);
  PushModalWindow(Window);
  if (Application) Application->ModalStarted();
  Window->show();
  RaiseWindow(Window);
  QApplication::setActiveWindow(Window);
  if (Application) Application->NotifyModal(Window);
  bool terminated = false;
  while (guard && !Done()) {
    // Tested before each wait, so a quit request made while handling the last event ends the loop,
    // and nested loops unwind one after another.
    if ((Application && Application->Terminated()) || QuitPending()) {
      terminated = true;
      break;
    }
    // Covers a window hidden without its Done condition being met; without this the loop would
    // wait on for an answer that can't come.
    if (!guard->isVisible()) break;
    // Sleeps until something happens rather than spinning; Done() is evaluated again after each
    // batch of events.
    if (auto* d = QAbstractEventDispatcher::instance()) d->processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (guard) {
    PopModalWindow(guard);
    if (guard->isVisible()) guard->hide();
  }
  if (Application) Application->ModalFinished();
  // Gives the activation back only to a window that still exists, is visible and can take the
  // focus.
  if (previous && previous->isVisible() && !(previous->windowFlags() & Qt::WindowDoesNotAcceptFocus))
    QApplication::setActiveWindow(previous);
  return !terminated;
}

Integer MessageBox(HWND Wnd, const String& Text, const String& Caption, UINT Type) {
  return MessageBoxWithDetails(Wnd, Text, Caption, Type, String());
}

// Returns the ID of the button pressed, or 0 when there is no QApplication or the program ended
// while the box was open. Type is a set of bit fields, taken apart by mask: icon, button set,
// default button and the help flag.
Integer MessageBoxWithDetails(HWND Wnd, const String& Text, const String& Caption, UINT Type, const String& Details) {
  if (!qApp) return 0;
  QMessageBox box(OwnerWidget(Wnd));
  box.setObjectName(QStringLiteral("MessageBox"));
  // Only a null caption is replaced by the "Error" resource; an empty but non-null one is kept as
  // it is.
  box.setWindowTitle(Caption.isNull() ? LoadResString(u"Error") : Caption);
  // The framework's messages reach the user in the program's language here.
  box.setText(PlainText(TranslateMessage(Text)));
  // Qt would otherwise guess the format and could render a message containing tags as rich text.
  box.setTextFormat(Qt::PlainText);
  if (!Details.isEmpty()) box.setDetailedText(Details);
  switch (Type & MB_ICONMASK) {
    case MB_ICONHAND:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONASTERISK:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  // Kept in the order of the Type's name, because the default button is chosen by its index here
  // and not by its place on screen.
  std::vector<QAbstractButton*> buttons;
  QAbstractButton* escape = nullptr;
  switch (Type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons = {AddButton(box, QMessageBox::Ok, IDOK), AddButton(box, QMessageBox::Cancel, IDCANCEL)};
      escape = buttons[1];
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {AddButton(box, QMessageBox::Abort, IDABORT), AddButton(box, QMessageBox::Retry, IDRETRY),
                 AddButton(box, QMessageBox::Ignore, IDIGNORE)};
      break;
    case MB_YESNOCANCEL:
      buttons = {AddButton(box, QMessageBox::Yes, IDYES), AddButton(box, QMessageBox::No, IDNO),
                 AddButton(box, QMessageBox::Cancel, IDCANCEL)};
      escape = buttons[2];
      break;
    case MB_YESNO:
      buttons = {AddButton(box, QMessageBox::Yes, IDYES), AddButton(box, QMessageBox::No, IDNO)};
      break;
    case MB_RETRYCANCEL:
      buttons = {AddButton(box, QMessageBox::Retry, IDRETRY), AddButton(box, QMessageBox::Cancel, IDCANCEL)};
      escape = buttons[1];
      break;
    // The second and third buttons are custom ones with Qt's translated captions, since they must
    // return IDTRYAGAIN and IDCONTINUE rather than IDRETRY and IDIGNORE.
    case MB_CANCELTRYCONTINUE: {
      buttons.push_back(AddButton(box, QMessageBox::Cancel, IDCANCEL));
      QPushButton* t = box.addButton(QMessageBox::tr("Retry"), QMessageBox::AcceptRole);
      t->setProperty(MessageBoxResultProperty, IDTRYAGAIN);
      buttons.push_back(t);
      QPushButton* c = box.addButton(QMessageBox::tr("Ignore"), QMessageBox::AcceptRole);
      c->setProperty(MessageBoxResultProperty, IDCONTINUE);
      buttons.push_back(c);
      escape = buttons[0];
      break;
    }
    // MB_OK and unknown button sets both end here with a single OK button.
    default:
      buttons = {AddButton(box, QMessageBox::Ok, IDOK)};
      escape = buttons[0];
      break;
  }
  // Left out of the buttons vector, so the default index can't select it. Pressing it ends the
  // call with IDHELP.
  if (Type & MB_HELP) AddButton(box, QMessageBox::Help, IDHELP);
  CopyBoxOnCtrlC(box);
  // Turns the default-button bits into an index: MB_DEFBUTTON2 is 0x100, which gives 1, the No
  // button of a Yes/No box. An index past the end, such as 2 in a Yes/No box, is ignored and the
  // choice is left to Qt.
  const size_t def = (Type & MB_DEFMASK) >> 8;
  if (def < buttons.size()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons[def]));
  box.setEscapeButton(escape);
  Integer result = 0;
  bool done = false;
  QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&](QAbstractButton* b) {
    result = b->property(MessageBoxResultProperty).toInt();
    // A button without the property reads as 0, which is reserved for "no answer", so it is
    // reported as a cancel.
    if (result == 0) result = IDCANCEL;
    done = true;
  });
  // Handles a box closed without a button click. The done flag keeps it from overwriting the
  // result of a click, and the escape button's code is used, or IDCANCEL where the button set
  // named none.
  QObject::connect(&box, &QDialog::finished, &box, [&](int) {
    if (!done) {
      result = escape ? escape->property(MessageBoxResultProperty).toInt() : IDCANCEL;
      done = true;
    }
  });
  if (!RunModalLoop(&box, [&] { return done; })) return 0;
  return result;
}

// ---- MessageDlg -------------------------------------------------------------------------------------------------
namespace {
struct TDlgButtonInfo {
  TMsgDlgBtn Btn;
  QMessageBox::StandardButton Std;
  Integer Result;
};
// Maps the framework's buttons to Qt's and to the modal results. The order of the rows is the
// order in which buttons are added. NoButton marks a button Qt has no standard for, which
// DoMessageDlg then creates with its own caption.
const TDlgButtonInfo DlgButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::NoButton, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrHelp},
    {mbClose, QMessageBox::Close, mrClose},
};

// Types without a caption of their own, such as mtCustom, show the application's title.
String DlgCaption(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning:
      return LoadResString(u"Warning");
    case mtError:
      return LoadResString(u"Error");
    case mtInformation:
      return LoadResString(u"Information");
    case mtConfirmation:
      return LoadResString(u"Confirm");
    default:
      return Application ? Application->Title() : String();
  }
}

// Common body of the MessageDlg and ShowMessage functions. DefaultButton counts only when
// HasDefault is true; the callers without one pass mbOK merely as a filler. Returns mrCancel when
// no box can be shown or the program ends meanwhile.
Integer DoMessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton,
                     bool HasDefault, Integer X, Integer Y) {
  if (!qApp) return mrCancel;
  QMessageBox box(OwnerWidget(nullptr));
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(DlgCaption(DlgType));
  box.setText(PlainText(TranslateMessage(Msg)));
  box.setTextFormat(Qt::PlainText);
  switch (DlgType) {
    case mtWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case mtError:
      box.setIcon(QMessageBox::Critical);
      break;
    case mtInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case mtConfirmation:
      box.setIcon(QMessageBox::Question);
      break;
    default:
      break;
  }
  // An empty set would give a box with none of the mapped buttons, so it becomes a plain OK box.
  if (Buttons.Empty()) Buttons << mbOK;
  // Holds the buttons really created, so the default and escape choices below pick only from those
  // present.
  std::map<TMsgDlgBtn, QAbstractButton*> made;
  for (const auto& b : DlgButtons) {
    if (!Buttons.Contains(b.Btn)) continue;
    QAbstractButton* w = nullptr;
    if (b.Std == QMessageBox::NoButton)
      w = box.addButton(QStringLiteral("&Все"), QMessageBox::AcceptRole);
    else
      w = box.addButton(b.Std);
    w->setProperty(MessageBoxResultProperty, b.Result);
    made[b.Btn] = w;
  }
  // The default is the requested button if it is in the box, else OK, else Yes, else Retry. For
  // {mbYes, mbNo} without a request it is Yes; for {mbAbort, mbIgnore} nothing matches and Qt
  // decides.
  TMsgDlgBtn def = mbRetry;
  if (HasDefault && made.count(DefaultButton))
    def = DefaultButton;
  else if (made.count(mbOK))
    def = mbOK;
  else if (made.count(mbYes))
    def = mbYes;
  if (made.count(def)) box.setDefaultButton(qobject_cast<QPushButton*>(made[def]));
  // Closing the box counts as Cancel, else No, else OK. With {mbYes, mbNo} it therefore returns
  // mrNo, and with none of the three mrCancel.
  QAbstractButton* cancel = made.count(mbCancel) ? made[mbCancel]
                            : made.count(mbNo)   ? made[mbNo]
                            : made.count(mbOK)   ? made[mbOK]
                                                 : nullptr;
  box.setEscapeButton(cancel);
  // A negative value in either coordinate leaves the placement to Qt; callers without a position
  // pass -1, -1.
  if (X >= 0 && Y >= 0) box.move(X, Y);
  Integer result = mrCancel;
  bool done = false;
  QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&](QAbstractButton* b) {
    result = b->property(MessageBoxResultProperty).toInt();
    done = true;
  });
  QObject::connect(&box, &QDialog::finished, &box, [&](int) {
    if (!done) {
      result = cancel ? cancel->property(MessageBoxResultProperty).toInt() : mrCancel;
      done = true;
    }
  });
  if (!RunModalLoop(&box, [&] { return done; })) return mrCancel;
  return result;
}
}  // namespace

// The unnamed argument is ignored, here and in the two functions below.
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer) {
  return DoMessageDlg(Msg, DlgType, Buttons, mbOK, false, -1, -1);
}

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer, TMsgDlgBtn DefaultButton) {
  return DoMessageDlg(Msg, DlgType, Buttons, DefaultButton, true, -1, -1);
}

Integer MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer, Integer X, Integer Y) {
  return DoMessageDlg(Msg, DlgType, Buttons, mbOK, false, X, Y);
}

void ShowMessage(const String& Msg) { ShowMessagePos(Msg, -1, -1); }

void ShowMessageFmt(const String& Msg, std::initializer_list<TVarRec> Params) { ShowMessage(Format(Msg, Params)); }

// mtCustom gives a box without an icon, titled with the application's title.
void ShowMessagePos(const String& Msg, Integer X, Integer Y) {
  DoMessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}, mbOK, false, X, Y);
}

// Value supplies the initial text and is written only when the user accepts; on cancel or program
// end it keeps its content and the result is false.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
  if (!qApp) return false;
  QInputDialog dlg(OwnerWidget(nullptr));
  dlg.setObjectName(QStringLiteral("InputQuery"));
  dlg.setWindowTitle(ACaption);
  dlg.setLabelText(APrompt);
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setTextValue(Value);
  bool done = false, accepted = false;
  QObject::connect(&dlg, &QDialog::finished, &dlg, [&](int r) {
    accepted = r == QDialog::Accepted;
    done = true;
  });
  if (!RunModalLoop(&dlg, [&] { return done; }) || !accepted) return false;
  Value = dlg.textValue();
  return true;
}

// Works on a copy, and a cancel returns ADefault, so the caller can't tell it from accepting the
// default unchanged. InputQuery makes that difference visible.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
  String v = ADefault;
  return InputQuery(ACaption, APrompt, v) ? v : ADefault;
}

// Names the face matching the font's weight and slant, trying the names in order because families
// differ: a bold italic font takes "Bold Italic" if its family has it, else "Bold Oblique".
// Weights from DemiBold up count as bold. If the family has none of the names, the font is
// returned unchanged.
QFont controls_detail::WithFaceStyleName(QFont Font) {
  const bool bold = Font.weight() >= QFont::DemiBold, italic = Font.italic();
  const QStringList wanted =
      bold && italic ? QStringList{QStringLiteral("Bold Italic"), QStringLiteral("Bold Oblique")}
      : bold         ? QStringList{QStringLiteral("Bold")}
      : italic       ? QStringList{QStringLiteral("Italic"), QStringLiteral("Oblique")}
                     : QStringList{QStringLiteral("Regular"), QStringLiteral("Book"), QStringLiteral("Normal")};
  const QStringList styles = QFontDatabase::styles(Font.family());
  for (const QString& w : wanted)
    if (styles.contains(w)) {
      Font.setStyleName(w);
      break;
    }
  return Font;
}

// ---- common dialogs
// --------------------------------------------------------------------------------------------------
bool TCommonDialog::RunDialog(QDialog* Dialog) {
  // The finished signal carries the outcome, while OnShow runs before the window appears and
  // OnClose after the loop, also when the dialog was cancelled. The result is true only if the
  // user accepted and the program isn't ending.
  bool done = false, accepted = false;
  QObject::connect(Dialog, &QDialog::finished, Dialog, [&](int r) {
    accepted = r == QDialog::Accepted;
    done = true;
  });
  if (OnShow) OnShow(this);
  const bool ok = RunModalLoop(Dialog, [&] { return done; });
  if (OnClose) OnClose(this);
  return ok && accepted;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) { FFiles = std::make_unique<TStringList>(); }

TOpenDialog::~TOpenDialog() = default;

// Turns "Text|*.txt;*.log|All (*.*)|*.*" into "Text (*.txt *.log)" and "All (*.*)". Masks, if
// given, receives one list per filter in the same order, so an index into the result fits both.
QStringList TOpenDialog::FilterToNameFilters(const String& Filter, std::vector<QStringList>* Masks) {
  QStringList result;
  const QStringList parts = Filter.split(u'|');
  // Steps over description and mask pairs; a last part without a partner is dropped, so an empty
  // Filter gives an empty list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const String desc = parts[i].trimmed();
    QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (auto& m : masks) m = m.trimmed();
    const String joined = masks.join(u' ');
    // Qt reads the patterns from the last parentheses of the text.
    if (desc.endsWith(u')') && desc.contains(u'(') && desc.mid(desc.lastIndexOf(u'(') + 1).contains(u'*'))
      result << desc;
    else
      result << QStringLiteral("%1 (%2)").arg(desc, joined);
    if (Masks) Masks->push_back(masks);
  }
  return result;
}

// Adds an extension to a name that has none. ChosenFilter is zero-based, with -1 for no filter.
// The first mask of the chosen filter wins over FDefaultExt: "report" with "*.txt;*.log" becomes
// "report.txt".
String TOpenDialog::ApplyDefaultExt(const String& Name, Integer ChosenFilter) const {
  if (Name.isEmpty()) return Name;
  const QFileInfo fi(Name);
  // Whatever follows the last dot counts as an extension, so "report.v2" stays as typed.
  if (!fi.suffix().isEmpty()) return Name;
  String ext = FDefaultExt;
  std::vector<QStringList> masks;
  FilterToNameFilters(FFilter, &masks);
  if (ChosenFilter >= 0 && ChosenFilter < Integer(masks.size()) && !masks[size_t(ChosenFilter)].isEmpty()) {
    const String m = masks[size_t(ChosenFilter)].first();
    // Only a mask with a definite extension is used. "*.*" or "*.do?" names none, so FDefaultExt
    // stays in force.
    if (m.startsWith(QStringLiteral("*.")) && !m.mid(2).contains(u'*') && !m.contains(u'?')) ext = m.mid(2);
  }
  if (ext.isEmpty()) return Name;
  // Accepts the default with or without its dot; ".txt" and "txt" give the same name.
  if (ext.startsWith(u'.')) ext = ext.mid(1);
  return Name + u'.' + ext;
}

// Shared by the open and save dialogs. FFiles, FFileName and FFilterIndex change only after
// acceptance with at least one file, so a cancelled dialog leaves the previous choice in place.
bool TOpenDialog::DoExecute(bool Save) {
  if (!qApp) return false;
  QFileDialog dlg(nullptr);
  dlg.setObjectName(Save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
  // RunModalLoop shows the dialog, raises it and watches its visibility as a widget, so Qt's own
  // dialog is used and not the platform's.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (Save) {
    dlg.setFileMode(QFileDialog::AnyFile);
    // The option is the negative of the framework's: Qt asks before overwriting unless told not
    // to.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !FOptions.Contains(ofOverwritePrompt));
  } else {
    // Multiple selection takes precedence over ofFileMustExist, and Qt's ExistingFiles mode
    // requires existing files anyway.
    dlg.setFileMode(FOptions.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                    : FOptions.Contains(ofFileMustExist)  ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
  }
  if (!FTitle.isEmpty()) dlg.setWindowTitle(FTitle);
  const QStringList filters = FilterToNameFilters(FFilter);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // FFilterIndex counts from 1, the list from 0; an index out of range leaves Qt's initial
    // filter.
    if (FFilterIndex >= 1 && FFilterIndex <= filters.size()) dlg.selectNameFilter(filters[FFilterIndex - 1]);
  }
  String dir = FInitialDir;
  // Without an initial directory the dialog opens where the last file was; a relative FFileName is
  // resolved against the current directory.
  if (dir.isEmpty() && !FFileName.isEmpty()) dir = QFileInfo(FFileName).absolutePath();
  if (!dir.isEmpty()) dlg.setDirectory(dir);
  if (!FFileName.isEmpty()) dlg.selectFile(QFileInfo(FFileName).fileName());
  if (!FDefaultExt.isEmpty()) dlg.setDefaultSuffix(FDefaultExt.startsWith(u'.') ? FDefaultExt.mid(1) : FDefaultExt);
  if (!RunDialog(&dlg)) return false;
  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) return false;
  // Gives -1 if the selected filter isn't in the list, as when FFilter is empty; ApplyDefaultExt
  // then falls back to FDefaultExt, and FFilterIndex keeps its value below.
  const Integer chosen = Integer(filters.indexOf(dlg.selectedNameFilter()));
  FFiles->Clear();
  for (const QString& f : files) FFiles->Add(Save ? ApplyDefaultExt(f, chosen) : f);
  FFileName = FFiles->Strings(0);
  if (chosen >= 0) FFilterIndex = chosen + 1;
  return true;
}

bool TOpenDialog::Execute() { return DoExecute(false); }
bool TSaveDialog::Execute() { return DoExecute(true); }

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner) { FFont = std::make_unique<TFont>(); }
TFontDialog::~TFontDialog() = default;

// Edits FFont in place, and only after acceptance.
bool TFontDialog::Execute() {
  if (!qApp) return false;
  QFontDialog dlg(WithFaceStyleName(FFont->QtFont()), nullptr);
  dlg.setObjectName(QStringLiteral("FontDialog"));
  dlg.setOption(QFontDialog::DontUseNativeDialog, true);
  if (!RunDialog(&dlg)) return false;
  const QFont f = dlg.selectedFont();
  FFont->SetName(f.family());
  // A font sized in pixels reports a point size of -1; the old size is kept then.
  if (f.pointSize() > 0) FFont->SetSize(f.pointSize());
  // Starts from an empty set, so styles the user switched off are removed and not merged with the
  // old ones.
  TFontStyles st;
  if (f.bold()) st << fsBold;
  if (f.italic()) st << fsItalic;
  if (f.underline()) st << fsUnderline;
  if (f.strikeOut()) st << fsStrikeOut;
  FFont->SetStyle(st);
  return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {
  FCustomColors = std::make_unique<TStringList>();
}
TColorDialog::~TColorDialog() = default;

// FColor and the list of custom colours are updated only on acceptance. Qt keeps the custom
// colours for the whole process, so slots the list doesn't set still show what an earlier dialog
// left there.
bool TColorDialog::Execute() {
  if (!qApp) return false;
  QColorDialog dlg(ColorToQColor(FColor), nullptr);
  dlg.setObjectName(QStringLiteral("ColorDialog"));
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  // "ColorA" .. "ColorP" name the sixteen custom colours; a value is the colour in hexadecimal.
  for (Integer i = 0; i < FCustomColors->Count(); ++i) {
    const String name = FCustomColors->Names(i).trimmed().toUpper();
    // The length test also makes the access to the sixth character below valid.
    if (name.size() != 6 || !name.startsWith(QStringLiteral("COLOR"))) continue;
    // "ColorC" gives slot 2. Characters outside A to P fall outside 0 to 15 and are filtered by
    // the range test.
    const int slot = name.at(5).unicode() - u'A';
    bool ok = false;
    const uint bgr = FCustomColors->ValueFromIndex(i).trimmed().toUInt(&ok, 16);
    if (ok && slot >= 0 && slot < 16 && bgr <= 0xFFFFFF) QColorDialog::setCustomColor(slot, ColorToQColor(TColor(bgr)));
  }
  if (!RunDialog(&dlg)) return false;
  // Taken over before the list is rewritten. That loop then fills all sixteen entries with six
  // upper-case hexadecimal digits, the form read above.
  FColor = QColorToColor(dlg.selectedColor());
  // The custom colours come back as the user left them.
  for (int slot = 0; slot < 16; ++slot)
    FCustomColors->SetValues(QStringLiteral("Color") + QChar(char16_t(u'A' + slot)),
                             QStringLiteral("%1")
                                 .arg(uint(QColorToColor(QColorDialog::customColor(slot))), 6, 16, QLatin1Char('0'))
                                 .toUpper());
  return true;
}
