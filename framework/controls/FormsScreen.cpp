// TScreen and TMonitor: the forms of the program, the active form and control, cursors, fonts, monitors.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <map>

#include "framework/controls/AppExit.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"

using namespace controls_detail;

// Keeps the program-wide lists of forms and data modules, the active form and control, the cursor,
// the system fonts and the monitors. Forms enter through AddForm, move to the front of the list
// through MoveToFront and must leave through RemoveForm, which also clears the references to them.
// Monitors and font names are gathered when first asked for, and the monitor list is compared with
// the toolkit's screens at each query. The single TScreen is made during static initialization,
// before any application object exists, so code that needs the toolkit checks for one first.
IMPLEMENT_CLASS(TScreen, TComponent)
IMPLEMENT_CLASS(TMonitor, TObject)

namespace {
// The screen's cursors by index. The handles belong to the windowing layer, which frees them with the application
// object; the table forgets them then.
std::map<Integer, HCURSOR>& CursorTable() {
  // A function-local static is built at its first use, so the table is ready whatever the order in
  // which the program's globals are initialized.
  static std::map<Integer, HCURSOR> t;
  return t;
}
void ForgetCursors() { CursorTable().clear(); }

// Null means that the index is not a standard one, and callers choose their own fallback. crNone
// is not such a case: it yields a real, blank cursor.
HCURSOR StandardCursorFor(Integer Index) {
  switch (Index) {
    case crDefault:
    case crArrow:
      return LoadCursor(0, IDC_ARROW);
    case crNone:
      return ShapeCursor(Qt::BlankCursor);
    case crCross:
      return LoadCursor(0, IDC_CROSS);
    case crIBeam:
      return LoadCursor(0, IDC_IBEAM);
    case crSizeNESW:
      return LoadCursor(0, IDC_SIZENESW);
    case crSizeNS:
      return LoadCursor(0, IDC_SIZENS);
    case crSizeNWSE:
      return LoadCursor(0, IDC_SIZENWSE);
    case crSizeWE:
      return LoadCursor(0, IDC_SIZEWE);
    case crUpArrow:
      return LoadCursor(0, IDC_UPARROW);
    case crHourGlass:
      return LoadCursor(0, IDC_WAIT);
    case crDrag:
      return ShapeCursor(Qt::DragMoveCursor);
    case crNoDrop:
    case crNo:
      return LoadCursor(0, IDC_NO);
    case crHSplit:
      return ShapeCursor(Qt::SplitHCursor);
    case crVSplit:
      return ShapeCursor(Qt::SplitVCursor);
    case crMultiDrag:
      return ShapeCursor(Qt::DragCopyCursor);
    case crSQLWait:
    case crAppStart:
      return LoadCursor(0, IDC_APPSTARTING);
    case crHelp:
      return LoadCursor(0, IDC_HELP);
    case crHandPoint:
      return LoadCursor(0, IDC_HAND);
    case crSizeAll:
      return LoadCursor(0, IDC_SIZEALL);
    default:
      return nullptr;
  }
}

// Number of override cursors SetCursor has pushed on the toolkit's stack. It pushes only at 0, so
// the count is 0 or 1.
int GOverrideCount = 0;
}  // namespace

// Works without a Screen too, by going straight to the standard shapes; a null handle ends as the
// arrow.
QCursor controls_detail::CursorFor(TCursor Cursor) {
  HCURSOR h = Screen ? Screen->Cursors(Cursor) : StandardCursorFor(Cursor);
  return h ? h->Cursor : QCursor(Qt::ArrowCursor);
}

// ---- TMonitor ----------------------------------------------------------------------------------------------------
TRect TMonitor::BoundsRect() const {
  MONITORINFO mi;
  // Asked anew at each call, so a changed resolution shows here even though UpdateMonitors keeps
  // the same TMonitor. If the query fails, the answer is a default rectangle.
  return GetMonitorInfo(FHandle, &mi) ? mi.rcMonitor : TRect();
}

TRect TMonitor::WorkareaRect() const {
  MONITORINFO mi;
  return GetMonitorInfo(FHandle, &mi) ? mi.rcWork : TRect();
}

bool TMonitor::Primary() const {
  MONITORINFO mi;
  return GetMonitorInfo(FHandle, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

// ---- TScreen -----------------------------------------------------------------------------------------------------
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  FHintFont = std::make_unique<TFont>();
  FIconFont = std::make_unique<TFont>();
  FMenuFont = std::make_unique<TFont>();
  FMessageFont = std::make_unique<TFont>();
  FCaptionFont = std::make_unique<TFont>();
  // The five fonts must exist by now, because ResetFonts dereferences each of them.
  ResetFonts();
}

TScreen::~TScreen() = default;

void TScreen::ResetFonts() {
  for (TFont* f : {FHintFont.get(), FIconFont.get(), FMenuFont.get(), FMessageFont.get(), FCaptionFont.get()}) {
    f->SetName(QStringLiteral("Tahoma"));
    f->SetSize(8);
  }
  FHintFont->SetColor(clInfoText);
  FMenuFont->SetColor(clMenuText);
  FCaptionFont->SetStyle(TFontStyles{fsBold});
}

Integer TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
Integer TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::DesktopRect() const {
  // The origin is not always 0, 0: a monitor placed left of the primary one makes the left edge
  // negative.
  return Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TRect TScreen::WorkAreaRect() const {
  TRect r;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// Refreshes the cached list, but keeps the existing objects while the screens are unchanged, so
// pointers given out earlier stay valid. A rebuild frees the old objects, so callers must not hold
// a TMonitor across a change of screens.
void TScreen::UpdateMonitors() const {
  const auto screens = QGuiApplication::screens();
  // Equal counts make the index into screens valid for each cached monitor. Order matters as well:
  // if A, B becomes B, A, the list is rebuilt and the monitors are renumbered.
  if (Integer(FMonitors.size()) == Integer(screens.size())) {
    bool same = true;
    for (size_t i = 0; i < FMonitors.size(); ++i) same = same && FMonitors[i]->FHandle == screens[int(i)];
    if (same) return;
  }
  FMonitors.clear();
  for (int i = 0; i < screens.size(); ++i) {
    auto m = std::make_unique<TMonitor>();
    m->FHandle = screens[i];
    m->FMonitorNum = i;
    FMonitors.push_back(std::move(m));
  }
}

Integer TScreen::MonitorCount() const {
  UpdateMonitors();
  return Integer(FMonitors.size());
}

TMonitor* TScreen::Monitors(Integer Index) const {
  UpdateMonitors();
  if (Index < 0 || Index >= Integer(FMonitors.size())) return nullptr;
  return FMonitors[size_t(Index)].get();
}

TMonitor* TScreen::PrimaryMonitor() const {
  UpdateMonitors();
  for (const auto& m : FMonitors)
    if (m->Primary()) return m.get();
  // When no monitor reports itself as primary the first one stands in; null is returned only with
  // no screens at all.
  return FMonitors.empty() ? nullptr : FMonitors.front().get();
}

namespace {
DWORD DefaultFlags(TMonitorDefaultTo D) {
  switch (D) {
    case mdNull:
      return MONITOR_DEFAULTTONULL;
    case mdPrimary:
      return MONITOR_DEFAULTTOPRIMARY;
    default:
      return MONITOR_DEFAULTTONEAREST;
  }
}
}  // namespace

TMonitor* TScreen::MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo MonitorDefault) const {
  HMONITOR h = ::MonitorFromPoint(Point, DefaultFlags(MonitorDefault));
  // The list is refreshed before the search, so a newly attached screen is found. With mdNull and
  // a point outside every monitor the handle is null, matches no entry, and the result is null.
  UpdateMonitors();
  for (const auto& m : FMonitors)
    if (m->FHandle == h) return m.get();
  return nullptr;
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo MonitorDefault) const {
  HMONITOR h = ::MonitorFromRect(&Rect, DefaultFlags(MonitorDefault));
  UpdateMonitors();
  for (const auto& m : FMonitors)
    if (m->FHandle == h) return m.get();
  return nullptr;
}

TMonitor* TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo MonitorDefault) const {
  HMONITOR h = ::MonitorFromWindow(Handle, DefaultFlags(MonitorDefault));
  UpdateMonitors();
  for (const auto& m : FMonitors)
    if (m->FHandle == h) return m.get();
  return nullptr;
}

TForm* TScreen::Forms(Integer Index) const {
  if (Index < 0 || Index >= Integer(FForms.size())) return nullptr;
  // Null also comes back for a valid index whose form is a TCustomForm but not a TForm, so null
  // does not mark the end of the list.
  return dynamic_cast<TForm*>(FForms[size_t(Index)]);
}

TCustomForm* TScreen::CustomForms(Integer Index) const {
  if (Index < 0 || Index >= Integer(FForms.size())) return nullptr;
  return FForms[size_t(Index)];
}

TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(FActiveCustomForm); }

TComponent* TScreen::DataModules(Integer Index) const {
  if (Index < 0 || Index >= Integer(FDataModules.size())) return nullptr;
  return FDataModules[size_t(Index)];
}

void TScreen::AddDataModule(TComponent* DataModule) {
  if (std::find(FDataModules.begin(), FDataModules.end(), DataModule) == FDataModules.end())
    FDataModules.push_back(DataModule);
}

void TScreen::RemoveDataModule(TComponent* DataModule) {
  FDataModules.erase(std::remove(FDataModules.begin(), FDataModules.end(), DataModule), FDataModules.end());
}

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
  // The form leaves the list before the change events below fire, so their handlers no longer find
  // it among the forms.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveCustomForm == Form) SetActiveForm(nullptr);
  if (FFocusedForm == Form) FFocusedForm = nullptr;
  // This walks up from the active control, so that control must still be alive when its form is
  // removed.
  if (FActiveControl && GetParentForm(FActiveControl) == Form) UpdateActiveControl(nullptr);
}

// Index 0 is the front and the others keep their order: moving C in A, B, C gives C, A, B. A form
// that is not in the list is not added.
void TScreen::MoveToFront(TCustomForm* Form) {
  auto it = std::find(FForms.begin(), FForms.end(), Form);
  if (it == FForms.end() || it == FForms.begin()) return;
  FForms.erase(it);
  FForms.insert(FForms.begin(), Form);
}

void TScreen::SetActiveForm(TCustomForm* Form) {
  if (FActiveCustomForm == Form) return;
  // Set before the event, so the handler reads the new form, and a nested call with the same form
  // returns at once.
  FActiveCustomForm = Form;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetFocusedForm(TCustomForm* Form) { FFocusedForm = Form; }

void TScreen::UpdateActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  FActiveControl = Control;
  if (OnActiveControlChange) OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  // Without an application object only the value is remembered, as there is no cursor stack to
  // change.
  if (!QGuiApplication::instance()) return;
  if (Value == crDefault) {
    while (GOverrideCount > 0) {
      QGuiApplication::restoreOverrideCursor();
      --GOverrideCount;
    }
  } else if (GOverrideCount > 0) {
    // Replaces the pushed cursor instead of adding another, so one restore is enough. Going from
    // crDefault to crHourGlass pushes, on to crSizeAll changes, and back to crDefault pops once.
    QGuiApplication::changeOverrideCursor(CursorFor(Value));
  } else {
    QGuiApplication::setOverrideCursor(CursorFor(Value));
    ++GOverrideCount;
  }
}

HCURSOR TScreen::Cursors(Integer Index) const {
  auto& t = CursorTable();
  auto it = t.find(Index);
  // The table is searched first, so a handle given to SetCursors wins over the standard shape of
  // the same index.
  if (it != t.end()) return it->second;
  // Standard shapes are stored at first use. The fallback below calls this method again with
  // crDefault, so it ends only because crDefault has an entry or a standard shape; an unknown
  // index itself is not stored.
  if (HCURSOR h = StandardCursorFor(Index)) {
    AtApplicationExit(ForgetCursors);
    t[Index] = h;
    return h;
  }
  // An index nobody registered answers the default cursor.
  return Cursors(crDefault);
}

void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  auto& t = CursorTable();
  if (!Handle) {
    // The default cursor is what unknown indexes fall back to, so its entry cannot be removed. For
    // another standard index, removal brings the standard shape back at the next lookup.
    if (Index == crDefault) return;
    t.erase(Index);
    return;
  }
  AtApplicationExit(ForgetCursors);
  t[Index] = Handle;
}

TStrings* TScreen::Fonts() const {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    // Duplicates are ignored only in a sorted list, so sorting is switched on before anything is
    // added. An alias below that is also an installed family then appears once.
    FFonts->SetSorted(true);
    FFonts->SetDuplicates(dupIgnore);
    // The font database can be read only while an application object exists.
    if (QGuiApplication::instance())
      for (const QString& f : QFontDatabase::families()) FFonts->Add(f);
    for (const char* alias : {"Arial", "Tahoma", "MS Sans Serif", "Segoe UI", "Times New Roman", "Courier New"})
      FFonts->Add(QString::fromLatin1(alias));
  }
  return FFonts.get();
}
