// The style manager, the 39 style palettes and the style services that draw themed elements.
#include "framework/graphics/Themes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QThread>
#include <atomic>
#include <map>

#include "framework/graphics/GraphicsInternal.h"

using namespace graphics_detail;

namespace {

// 0xRRGGBB as a TColor ($00BBGGRR).
constexpr TColor Rgb(unsigned Hex) { return TColor(((Hex >> 16) & 0xFF) | (Hex & 0xFF00) | ((Hex & 0xFF) << 16)); }

// Blends each channel separately, so T = 0 gives A and T = 1 gives B. A channel going from 58 to 0
// with T = 0.6 becomes 23.2 and rounds to 23. Only the low three bytes are read, so a flag in the
// high byte of a system colour would be lost; pass plain colours.
TColor Mix(TColor A, TColor B, double T) {
  auto ch = [&](int shift) {
    const int a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF;
    return TColor(std::clamp(int(std::lround(a + (b - a) * T)), 0, 255)) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

// The weights 77, 150 and 29 add up to 256, so the shift by 8 brings the result back to 0..255.
// Red is the low byte of a TColor, which is why it comes first.
int Luminance(TColor C) { return ((C & 0xFF) * 77 + ((C >> 8) & 0xFF) * 150 + ((C >> 16) & 0xFF) * 29) >> 8; }

// Picks white or black text for a filled background. Accent 0x0078D7 has luminance 94 and gets
// white; accent 0xD4A62A has 165 and gets black.
TColor Contrast(TColor C) { return Luminance(C) < 150 ? Rgb(0xFFFFFF) : Rgb(0x000000); }

// The system style is written out as literals instead of being derived, and the same table answers
// GetSysColor while that style is active.
TStylePalette WindowsPalette() {
  TStylePalette p{};
  // Entries stand in the order of the COLOR_ indices, so a value must not be inserted or moved;
  // index 13, for example, is the highlight 0x0078D7.
  const unsigned sys[] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                          0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
                          0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                          0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
  // The bound is inclusive, so the table needs COLOR_ENDCOLORS + 1 entries. Raising that constant
  // without extending the table would read past its end.
  for (int i = 0; i <= COLOR_ENDCOLORS; ++i) p.SysColors[i] = Rgb(sys[i]);
  p.Border = Rgb(0xADADAD);
  p.CellFill = Rgb(0xFFFFFF);
  p.CellText = Rgb(0x000000);
  p.SelectedFill = Rgb(0x0078D7);
  p.SelectedText = Rgb(0xFFFFFF);
  p.FixedFill = Rgb(0xF0F0F0);
  p.FixedText = Rgb(0x000000);
  p.FixedHotFill = Rgb(0xE5F3FF);
  p.FixedPressedFill = Rgb(0xCCE8FF);
  p.FixedBorder = Rgb(0xA0A0A0);
  p.GridLine = Rgb(0xC0C0C0);
  p.Gradient1 = Rgb(0xFFFFFF);
  p.Gradient2 = Rgb(0xF0F0F0);
  p.Dark = false;
  return p;
}

// A whole palette from a style's window, text, face and accent colours.
TStylePalette DerivedPalette(bool Dark, unsigned WindowHex, unsigned TextHex, unsigned FaceHex, unsigned AccentHex) {
  // The arguments are 0xRRGGBB and must be converted before any mixing, because Mix and Contrast
  // expect red in the low byte.
  const TColor window = Rgb(WindowHex), text = Rgb(TextHex), face = Rgb(FaceHex), accent = Rgb(AccentHex);
  const TColor white = Rgb(0xFFFFFF), black = Rgb(0x000000);
  TStylePalette p{};
  TColor* s = p.SysColors;
  // Disabled text lies halfway between text and face. For the style "Light", 0x1E and 0xF3 average
  // to 136.5, which rounds to 137, giving 0x898989.
  const TColor gray = Mix(text, face, 0.5);
  s[COLOR_SCROLLBAR] = Mix(face, window, 0.5);
  // Dark styles get a black desktop colour, while light ones reuse the accent.
  s[COLOR_BACKGROUND] = Dark ? black : accent;
  s[COLOR_ACTIVECAPTION] = accent;
  s[COLOR_INACTIVECAPTION] = face;
  s[COLOR_MENU] = face;
  s[COLOR_WINDOW] = window;
  s[COLOR_WINDOWFRAME] = Mix(face, black, 0.6);
  s[COLOR_MENUTEXT] = text;
  s[COLOR_WINDOWTEXT] = text;
  // Text on an accent fill is chosen by luminance and not taken from the style's text colour, so a
  // bright accent in a dark style still gets readable black text.
  s[COLOR_CAPTIONTEXT] = Contrast(accent);
  s[COLOR_ACTIVEBORDER] = face;
  s[COLOR_INACTIVEBORDER] = face;
  s[COLOR_APPWORKSPACE] = Mix(face, black, 0.15);
  s[COLOR_HIGHLIGHT] = accent;
  s[COLOR_HIGHLIGHTTEXT] = Contrast(accent);
  s[COLOR_BTNFACE] = face;
  // A dark face has less room to get darker, so it moves further towards black to keep the bevel
  // visible: 0x2D (45) becomes 25, while a light 0xF3 (243) becomes 163.
  s[COLOR_BTNSHADOW] = Dark ? Mix(face, black, 0.45) : Mix(face, black, 0.33);
  s[COLOR_GRAYTEXT] = gray;
  s[COLOR_BTNTEXT] = text;
  s[COLOR_INACTIVECAPTIONTEXT] = gray;
  // The highlight works the other way round: a dark face needs only a small step towards white
  // before the edge stands out, a light face a large one.
  s[COLOR_BTNHIGHLIGHT] = Dark ? Mix(face, white, 0.2) : Mix(face, white, 0.7);
  s[COLOR_3DDKSHADOW] = Mix(face, black, 0.6);
  s[COLOR_3DLIGHT] = Dark ? Mix(face, white, 0.1) : Mix(face, white, 0.4);
  s[COLOR_INFOTEXT] = text;
  s[COLOR_INFOBK] = Mix(window, accent, 0.12);
  // Index 25 is addressed by number, between COLOR_INFOBK and COLOR_HOTLIGHT. Left out, it would
  // keep the zero from the initialiser and read as black.
  s[25] = Mix(face, black, 0.25);
  // Links are lightened in dark styles so that the accent stays legible on a dark window.
  s[COLOR_HOTLIGHT] = Dark ? Mix(accent, white, 0.3) : accent;
  s[COLOR_GRADIENTACTIVECAPTION] = Mix(accent, white, 0.3);
  s[COLOR_GRADIENTINACTIVECAPTION] = face;
  s[COLOR_MENUHILIGHT] = accent;
  s[COLOR_MENUBAR] = face;
  p.Border = Mix(face, text, 0.35);
  p.CellFill = window;
  p.CellText = text;
  p.SelectedFill = accent;
  p.SelectedText = Contrast(accent);
  p.FixedFill = face;
  p.FixedText = text;
  // Hot and pressed are two strengths of the same accent tint, so pressing a hot cell deepens its
  // colour instead of changing its hue.
  p.FixedHotFill = Mix(face, accent, 0.2);
  p.FixedPressedFill = Mix(face, accent, 0.4);
  p.FixedBorder = Mix(face, text, 0.3);
  p.GridLine = Mix(window, text, 0.2);
  // The gradient runs from a lightened face down to the plain face; dark styles use a much weaker
  // lightening to avoid a glaring top edge.
  p.Gradient1 = Dark ? Mix(face, white, 0.12) : Mix(face, white, 0.6);
  p.Gradient2 = face;
  p.Dark = Dark;
  return p;
}

// One row holds what DerivedPalette needs to build a full palette, plus the two names. Adding a
// style takes only a new row, and the row order is the order that StyleNames reports after the
// system style.
struct TStyleDef {
  const char* Name;
  const char* Resource;
  bool Dark;
  // Colours are written as 0xRRGGBB, not as TColor, and are passed to DerivedPalette in this same
  // order.
  unsigned Window, Text, Face, Accent;
};

// The program's styles with their display names; "Windows" is the system style.
const TStyleDef StyleDefs[] = {
    {"Amakrits", "AMAKRITS", true, 0x2B2B2B, 0xE0E0E0, 0x3A3A3A, 0xC08A2D},
    {"Amethyst Kamri", "AMETHYSTKAMRI", false, 0xF3EEF7, 0x2A1F33, 0xDCCFE6, 0x8E5BB5},
    {"Aqua Graphite", "AQUAGRAPHITE", true, 0x2F3436, 0xE6ECEE, 0x40484B, 0x2AA9C9},
    {"Aqua Light Slate", "AQUALIGHTSLATE", false, 0xF2F6F7, 0x1E2A2E, 0xD5E0E3, 0x2A9DB8},
    {"Auric", "AURIC", true, 0x2A2720, 0xEFE6CF, 0x3B362B, 0xD4A62A},
    {"Carbon", "CARBON", true, 0x1E1E1E, 0xD8D8D8, 0x2D2D2D, 0x3C7FB1},
    {"Charcoal Dark Slate", "CHARCOALDARKSLATE", true, 0x2C3035, 0xDDE2E7, 0x3A4047, 0x5E8CB8},
    {"Cobalt XEMedia", "COBALTXEMEDIA", true, 0x1F2A3A, 0xDCE6F2, 0x2B3A50, 0x3D8BE0},
    {"Cyan Dusk", "CYANDUSK", true, 0x233038, 0xDDEFF3, 0x2F4049, 0x1FB7C9},
    {"Cyan Night", "CYANNIGHT", true, 0x151E24, 0xCFE9EE, 0x20303A, 0x13A7BD},
    {"Emerald Light Slate", "EMERALDLIGHTSLATE", false, 0xF1F6F3, 0x1D2B23, 0xD2E2D8, 0x2E9A5E},
    {"Glossy", "GLOSSY", true, 0x242424, 0xEAEAEA, 0x353535, 0x5A9BE6},
    {"Glow", "GLOW", true, 0x1B1F24, 0xE3E8EE, 0x262C33, 0x2FA8F0},
    {"Golden Graphite", "GOLDENGRAPHITE", true, 0x2E2D2A, 0xEDE7D8, 0x3E3C37, 0xC9A43B},
    {"Iceberg Classico", "ICEBERGCLASSICO", false, 0xFFFFFF, 0x1C2733, 0xDDE6EE, 0x4C86C6},
    {"Lavender Classico", "LAVENDERCLASSICO", false, 0xFFFFFF, 0x2A2338, 0xE2DCEB, 0x7A62B0},
    {"Light", "LIGHT", false, 0xFFFFFF, 0x1E1E1E, 0xF3F3F3, 0x3399FF},
    {"Luna", "LUNA", false, 0xFFFFFF, 0x000000, 0xECE9D8, 0x316AC5},
    {"Metropolis UI Black", "METROPOLISUIBLACK", true, 0x000000, 0xFFFFFF, 0x1D1D1D, 0x1BA1E2},
    {"Metropolis UI Blue", "METROPOLISUIBLUE", true, 0x1B3A66, 0xFFFFFF, 0x20467A, 0x3C8DDE},
    {"Metropolis UI Dark", "METROPOLISUIDARK", true, 0x252526, 0xF1F1F1, 0x333337, 0x007ACC},
    {"Metropolis UI Green", "METROPOLISUIGREEN", true, 0x1E3B2A, 0xF0F7F2, 0x244A34, 0x34B26A},
    {"Obsidian", "OBSIDIAN", true, 0x1C1C1F, 0xD9D9DE, 0x2A2A2F, 0x6E7BD6},
    {"Onyx Blue", "ONYXBLUE", true, 0x2B3440, 0xE4EAF1, 0x38434F, 0x4A90D9},
    {"Ruby Graphite", "RUBYGRAPHITE", true, 0x2D2A2B, 0xEEE4E6, 0x3C3738, 0xC0394B},
    {"Sapphire Kamri", "SAPPHIREKAMRI", false, 0xEEF2F9, 0x1A2336, 0xCCD6E8, 0x2F5FB3},
    {"Silver", "SILVER", false, 0xFFFFFF, 0x202020, 0xE4E4E4, 0x5B7FA8},
    {"Sky", "SKY", false, 0xFFFFFF, 0x1A2A3A, 0xDCEBF7, 0x2E8BD6},
    {"Slate Classico", "SLATECLASSICO", false, 0xFFFFFF, 0x22272C, 0xD9DEE3, 0x56708A},
    {"Smokey Quartz Kamri", "SMOKEYQUARTZKAMRI", false, 0xEFECEA, 0x2B2623, 0xD3CCC7, 0x8A6E5A},
    {"Tablet Dark", "TABLETDARK", true, 0x1F1F1F, 0xF0F0F0, 0x2B2B2B, 0xE0761D},
    {"Tablet Light", "TABLETLIGHT", false, 0xFFFFFF, 0x1F1F1F, 0xEDEDED, 0xE0761D},
    {"Turquoise Gray", "TURQUOISEGRAY", false, 0xF4F6F6, 0x242B2B, 0xD6DDDD, 0x1F9E96},
    {"Windows Blue", "WINDOWSBLUE", false, 0xFFFFFF, 0x000000, 0xE6EEF8, 0x0078D7},
    {"Windows Dark", "WINDOWSDARK", true, 0x2B2B2B, 0xFFFFFF, 0x202020, 0x0078D7},
    {"Windows Green", "WINDOWSGREEN", false, 0xFFFFFF, 0x000000, 0xE4F2E6, 0x10893E},
    {"Windows Purple", "WINDOWSPURPLE", false, 0xFFFFFF, 0x000000, 0xEEE6F5, 0x744DA9},
    {"Windows SlateGray", "WINDOWSSLATEGRAY", false, 0xFFFFFF, 0x000000, 0xE4E8EC, 0x515C6B},
};

// Owns all the style objects and the change handlers. Styles is filled in the constructor and not
// altered afterwards, so it is read without the lock, and raw pointers to its elements stay valid
// for as long as the registry lives.
struct TStyleRegistry {
  std::vector<std::unique_ptr<TCustomStyleServices>> Styles;  // the system style first
  // Atomic so that the current style can be read without taking Lock. It is not null once the
  // constructor has finished, because it starts at the system style and is replaced only by styles
  // that were found.
  std::atomic<TCustomStyleServices*> Active{nullptr};
  // Guards Handlers and NextHandler only.
  QMutex Lock;
  // The map is ordered by id and ids grow, so handlers are called in the order they were
  // registered.
  std::map<Integer, std::function<void()>> Handlers;
  // Ids begin at 1 and an id is not handed out again after its handler is removed.
  Integer NextHandler = 1;

  TStyleRegistry() {
    // The system style has to be pushed first, since SystemStyle and the initial Active value both
    // take the front element.
    Styles.push_back(std::make_unique<TCustomStyleServices>(QString::fromLatin1(TStyleManager::SystemStyleName),
                                                            QStringLiteral("WINDOWS"), WindowsPalette(), true));
    // Every palette is built once here and then kept, so switching styles later only swaps a
    // pointer. The 38 rows and the system style make 39 styles.
    for (const TStyleDef& d : StyleDefs)
      Styles.push_back(
          std::make_unique<TCustomStyleServices>(QString::fromUtf8(d.Name), QString::fromLatin1(d.Resource),
                                                 DerivedPalette(d.Dark, d.Window, d.Text, d.Face, d.Accent), false));
    // Active is set directly and not through ActivateStyle, which calls Registry() and would
    // re-enter the initialisation of the static that is being constructed. As a result, Qt's
    // palette is left alone until a style is set.
    Active = Styles.front().get();
  }
};

// A function-local static is built on first use, with thread-safe initialisation, so code running
// during the start-up of other files can already ask for a style.
TStyleRegistry& Registry() {
  static TStyleRegistry r;
  return r;
}

// Translates the Windows-style colour slots to Qt roles, so that Qt's own drawing takes on the
// style. It serves both the application palette and the options that DrawElement passes to QStyle.
QPalette MakeQPalette(const TStylePalette& P) {
  const TColor* s = P.SysColors;
  // Red sits in the low byte of a TColor, so the channels are unpacked from low to high.
  auto c = [](TColor v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); };
  QPalette pal;
  // Qt's Window role is the background of forms and panels, which corresponds to the button face;
  // the window colour belongs to Base, the background of entry fields and lists.
  pal.setColor(QPalette::Window, c(s[COLOR_BTNFACE]));
  pal.setColor(QPalette::WindowText, c(s[COLOR_BTNTEXT]));
  pal.setColor(QPalette::Base, c(s[COLOR_WINDOW]));
  // Alternate rows lie halfway between the window and the face, so they remain visible in both
  // light and dark styles.
  pal.setColor(QPalette::AlternateBase, c(Mix(s[COLOR_WINDOW], s[COLOR_BTNFACE], 0.5)));
  pal.setColor(QPalette::Text, c(s[COLOR_WINDOWTEXT]));
  pal.setColor(QPalette::Button, c(s[COLOR_BTNFACE]));
  pal.setColor(QPalette::ButtonText, c(s[COLOR_BTNTEXT]));
  pal.setColor(QPalette::BrightText, c(s[COLOR_HIGHLIGHTTEXT]));
  pal.setColor(QPalette::Highlight, c(s[COLOR_HIGHLIGHT]));
  pal.setColor(QPalette::HighlightedText, c(s[COLOR_HIGHLIGHTTEXT]));
  pal.setColor(QPalette::ToolTipBase, c(s[COLOR_INFOBK]));
  pal.setColor(QPalette::ToolTipText, c(s[COLOR_INFOTEXT]));
  pal.setColor(QPalette::PlaceholderText, c(s[COLOR_GRAYTEXT]));
  pal.setColor(QPalette::Light, c(s[COLOR_BTNHIGHLIGHT]));
  pal.setColor(QPalette::Midlight, c(s[COLOR_3DLIGHT]));
  pal.setColor(QPalette::Mid, c(Mix(s[COLOR_BTNFACE], s[COLOR_BTNSHADOW], 0.5)));
  pal.setColor(QPalette::Dark, c(s[COLOR_BTNSHADOW]));
  pal.setColor(QPalette::Shadow, c(s[COLOR_3DDKSHADOW]));
  pal.setColor(QPalette::Link, c(s[COLOR_HOTLIGHT]));
  pal.setColor(QPalette::LinkVisited, c(Mix(s[COLOR_HOTLIGHT], s[COLOR_WINDOWTEXT], 0.3)));
  // This must come after the assignments above: setColor without a group writes all colour groups
  // and would overwrite the disabled ones.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, c(s[COLOR_GRAYTEXT]));
  return pal;
}

// Style must not be null.
void ApplyToApplication(const TCustomStyleServices* Style) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // The palette may be changed only from the thread that owns the GUI application. From another
  // thread, or with no application or a console one, the call does nothing, although the active
  // style has still been switched.
  if (!app || QThread::currentThread() != app->thread()) return;
  QGuiApplication::setPalette(MakeQPalette(Style->Palette()));
}

// Ignores case and outer spaces in the requested name, so " luna" finds "Luna". Returns null when
// nothing matches; the registry keeps ownership of the result.
TCustomStyleServices* FindStyle(const String& Name) {
  for (auto& s : Registry().Styles)
    if (s->Name().compare(Name.trimmed(), Qt::CaseInsensitive) == 0) return s.get();
  return nullptr;
}

// Starts switched on. Of the styles, only the system style consults it, through Enabled().
std::atomic<bool> GSystemThemesEnabled{true};

// Works on a copy of the handler list, so that no handler runs while the lock is held.
void NotifyStyleChanged() {
  TStyleRegistry& r = Registry();
  std::vector<std::function<void()>> handlers;
  {
    // The lock ends with this block. QMutex is not recursive by default, so a handler that adds or
    // removes a handler would deadlock if it were called in here.
    QMutexLocker g(&r.Lock);
    for (auto& [id, h] : r.Handlers) handlers.push_back(h);
  }
  // An empty std::function can be registered, and calling one would throw bad_function_call, so it
  // is skipped.
  for (auto& h : handlers)
    if (h) h();
}

// The order matters: handlers may ask for StyleServices() or repaint, so the new style and the Qt
// palette must both be in place before they are told. Setting the style that is already active
// goes through all the steps again and notifies too.
void ActivateStyle(TCustomStyleServices* Style) {
  Registry().Active = Style;
  ApplyToApplication(Style);
  NotifyStyleChanged();
}

}  // namespace

// ---- system colours -------------------------------------------------------------------------------------
DWORD GetSysColor(Integer Index) {
  // An index out of range yields 0, which the caller can't tell apart from a real black entry.
  if (Index < 0 || Index > COLOR_ENDCOLORS) return 0;
  // The colour comes from whichever style is active at the moment of the call, so results
  // shouldn't be kept across a style change.
  return DWORD(StyleServices()->Palette().SysColors[Index]);
}

// ---- TStyleManager --------------------------------------------------------------------------------------
std::function<void(const String&)> TStyleManager::OnErrorDisplay;

namespace {
// The user reads this when a style file names a style the program does not have.
String StyleNotFoundText(const String& Name) { return QStringLiteral("Стиль «%1» не найден").arg(Name); }
}  // namespace

// Safe to call without the lock because the pointer is atomic; the object it points to belongs to
// the registry and must not be deleted.
TCustomStyleServices* TStyleManager::ActiveStyle() { return Registry().Active.load(); }

// Relies on the constructor having put the system style at the front, whatever style is active
// now.
TCustomStyleServices* TStyleManager::SystemStyle() { return Registry().Styles.front().get(); }

// Null means that no style has this name; nothing is activated.
TCustomStyleServices* TStyleManager::Style(const String& Name) { return FindStyle(Name); }

// The system style comes first, followed by the others in table order; the list is not sorted
// here.
QStringList TStyleManager::StyleNames() {
  QStringList names;
  for (auto& s : Registry().Styles) names << s->Name();
  return names;
}

// The variant that doesn't throw for an unknown name: it returns false and leaves the active
// style, the palette and the handlers untouched.
bool TStyleManager::TrySetStyle(const String& Name, bool ShowErrorDialog) {
  TCustomStyleServices* s = FindStyle(Name);
  if (!s) {
    // The message is shown through a hook, so nothing appears if no one has assigned
    // OnErrorDisplay, even when a dialog is asked for.
    if (ShowErrorDialog && OnErrorDisplay) OnErrorDisplay(StyleNotFoundText(Name));
    return false;
  }
  ActivateStyle(s);
  return true;
}

void TStyleManager::SetStyle(const String& Name) {
  TCustomStyleServices* s = FindStyle(Name);
  // Thrown before anything changes, so the previous style stays active when the caller catches it.
  if (!s) throw ECustomStyleException(StyleNotFoundText(Name));
  ActivateStyle(s);
}

// The returned id is the only means of removing the handler later, so the owner must keep it. The
// handler is not called on registration, only at the next change.
Integer TStyleManager::AddStyleChangedHandler(std::function<void()> Handler) {
  TStyleRegistry& r = Registry();
  QMutexLocker g(&r.Lock);
  const Integer id = r.NextHandler++;
  r.Handlers[id] = std::move(Handler);
  return id;
}

// An unknown or already removed id is ignored. A notification under way works on its own copy of
// the list, so a handler can still be called once after its removal; what it captures has to
// outlive that call.
void TStyleManager::RemoveStyleChangedHandler(Integer Id) {
  TStyleRegistry& r = Registry();
  QMutexLocker g(&r.Lock);
  r.Handlers.erase(Id);
}

// Looks up the active style afresh on each call, so a pointer obtained earlier keeps naming the
// old style after a switch.
TCustomStyleServices* StyleServices() { return TStyleManager::ActiveStyle(); }

void TStyleManager::SetSystemThemesEnabled(bool Value) {
  // exchange stores the new value and returns the old one in a single step, so setting the same
  // value twice notifies only once, even from two threads.
  if (GSystemThemesEnabled.exchange(Value) == Value) return;
  NotifyStyleChanged();
}

bool TStyleManager::SystemThemesEnabled() { return GSystemThemesEnabled.load(); }

// The program's own styles are always enabled; the global switch affects only the system style.
bool TCustomStyleServices::Enabled() const { return !FSystem || GSystemThemesEnabled.load(); }

// ---- TCustomStyleServices: colours -----------------------------------------------------------------------
TCustomStyleServices::TCustomStyleServices(const String& AName, const String& AResourceName,
                                           const TStylePalette& APalette, bool ASystem)
    : FName(AName), FResourceName(AResourceName), FPalette(APalette), FSystem(ASystem) {}

// Replaces a system colour constant with this style's own value and lets everything else pass.
TColor TCustomStyleServices::GetSystemColor(TColor Color) const {
  // System colour constants have the top bit set and are therefore negative, while plain RGB
  // values are not. The system style returns its input as it is, so a constant stays a constant
  // and is not resolved here.
  if (FSystem || Color >= 0) return Color;
  // The low byte is the index: a negative colour ending in 0x08 yields SysColors[8]. An index
  // beyond COLOR_ENDCOLORS returns the colour unchanged.
  const Integer idx = Color & 0xFF;
  return idx <= COLOR_ENDCOLORS ? FPalette.SysColors[idx] : Color;
}

// Maps a style colour to the nearest palette entry. It makes no exception for the system style,
// which answers from its own palette as well.
TColor TCustomStyleServices::GetStyleColor(TStyleColor Color) const {
  const TColor* s = FPalette.SysColors;
  switch (Color) {
    case scBorder:
      return FPalette.Border;
    case scButtonDisabled:
      return s[COLOR_BTNFACE];
    // A focused button shares the hot fill, so the two states look alike.
    case scButtonFocused:
    case scButtonHot:
      return FPalette.FixedHotFill;
    case scButtonPressed:
      return FPalette.FixedPressedFill;
    case scButtonNormal:
      return s[COLOR_BTNFACE];
    // This is the background of the grid; the colour of its lines is available from
    // GetElementColor as the border of a normal cell.
    case scGrid:
      return FPalette.CellFill;
    case scGenericGradientBase:
    case scToolBarGradientBase:
    case scHintGradientBase:
      return FPalette.Gradient1;
    case scGenericGradientEnd:
    case scToolBarGradientEnd:
    case scHintGradientEnd:
      return FPalette.Gradient2;
    // Disabled input controls take on the face colour and so blend into the form instead of
    // looking editable.
    case scComboBoxDisabled:
    case scEditDisabled:
    case scListBoxDisabled:
    case scPanelDisabled:
      return s[COLOR_BTNFACE];
    case scPanel:
    case scSplitter:
    case scGenericBackground:
    case scWindow:
      return s[COLOR_BTNFACE];
    // Colours not listed above fall back to the window background, so a new enumerator gives a
    // usable answer without being added here.
    default:
      return s[COLOR_WINDOW];
  }
}

// Chooses text by the background it is drawn on: face, window, caption, selection or fixed cell.
// Each pair must come from the same palette group, or the text may lose its contrast.
TColor TCustomStyleServices::GetStyleFontColor(TStyleFont Font) const {
  const TColor* s = FPalette.SysColors;
  switch (Font) {
    case sfButtonTextDisabled:
    case sfCheckBoxTextDisabled:
    case sfComboBoxItemDisabled:
    case sfEditBoxTextDisabled:
    case sfHeaderSectionTextDisabled:
    case sfListItemTextDisabled:
    case sfPanelTextDisabled:
    case sfTreeItemTextDisabled:
    case sfWindowTextDisabled:
      return s[COLOR_GRAYTEXT];
    case sfCaptionTextNormal:
      return s[COLOR_CAPTIONTEXT];
    case sfCaptionTextInactive:
      return s[COLOR_INACTIVECAPTIONTEXT];
    // These lie on SelectedFill and need the text colour that was computed to contrast with it.
    case sfComboBoxItemSelected:
    case sfEditBoxTextSelected:
    case sfListItemTextSelected:
    case sfTreeItemTextSelected:
    case sfGridItemSelected:
      return FPalette.SelectedText;
    case sfGridItemFixedHot:
    case sfGridItemFixedNormal:
    case sfGridItemFixedPressed:
    case sfHeaderSectionTextHot:
    case sfHeaderSectionTextNormal:
    case sfHeaderSectionTextPressed:
      return FPalette.FixedText;
    case sfGridItemNormal:
      return FPalette.CellText;
    // These controls stand on the button face, so they use its text colour and not the window's.
    case sfButtonTextFocused:
    case sfButtonTextHot:
    case sfButtonTextNormal:
    case sfButtonTextPressed:
    case sfCheckBoxTextNormal:
    case sfPanelTextNormal:
    case sfWindowTextNormal:
      return s[COLOR_BTNTEXT];
    default:
      return s[COLOR_WINDOWTEXT];
  }
}

// Works in two steps: the element and part select a set of fill, text, border and gradient
// colours, then EC picks one of them. On false, Color is left unwritten; DrawText relies on that
// result to choose its own default.
bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& D, TElementColor EC, TColor& Color) const {
  // The system style reports no element colours, so callers fall back to their own defaults.
  if (FSystem) return false;
  const TColor* s = FPalette.SysColors;
  // These button-like defaults remain in force for elements that have no case below, such as
  // buttons and scroll bars.
  TColor fill = s[COLOR_BTNFACE], text = s[COLOR_BTNTEXT], border = FPalette.Border;
  TColor g1 = FPalette.Gradient1, g2 = FPalette.Gradient2;
  switch (D.Element) {
    case teGrid:
      switch (TThemedGrid(D.Part)) {
        case tgCellNormal:
        case tgClassicCellNormal:
        case tgGradientCellNormal:
          fill = FPalette.CellFill;
          text = FPalette.CellText;
          border = FPalette.GridLine;
          break;
        case tgCellSelected:
        case tgClassicCellSelected:
        case tgGradientCellSelected:
        case tgCellRowSelectedLeft:
        case tgCellRowSelectedCenter:
        case tgCellRowSelectedRight:
          fill = FPalette.SelectedFill;
          text = FPalette.SelectedText;
          border = FPalette.GridLine;
          break;
        case tgFixedCellHot:
        case tgClassicFixedCellHot:
        case tgGradientFixedCellHot:
          fill = FPalette.FixedHotFill;
          text = FPalette.FixedText;
          border = FPalette.FixedBorder;
          // The same 0.15 tint is applied when DrawElement paints a hot gradient cell; the two
          // must be changed together, or the reported colour would differ from the painted one.
          g1 = Mix(g1, FPalette.SelectedFill, 0.15);
          g2 = Mix(g2, FPalette.SelectedFill, 0.15);
          break;
        case tgFixedCellPressed:
        case tgClassicFixedCellPressed:
        case tgGradientFixedCellPressed:
          fill = FPalette.FixedPressedFill;
          text = FPalette.FixedText;
          border = FPalette.FixedBorder;
          // Pressed cells use twice the tint of hot ones, again matching DrawElement.
          g1 = Mix(g1, FPalette.SelectedFill, 0.3);
          g2 = Mix(g2, FPalette.SelectedFill, 0.3);
          break;
        case tgFixedCellNormal:
        case tgClassicFixedCellNormal:
        case tgGradientFixedCellNormal:
          fill = FPalette.FixedFill;
          text = FPalette.FixedText;
          border = FPalette.FixedBorder;
          break;
        default:
          // An unknown grid part is refused outright instead of getting the button-like defaults.
          return false;
      }
      break;
    case teHeader:
      fill = D.Part == thHeaderItemHot       ? FPalette.FixedHotFill
             : D.Part == thHeaderItemPressed ? FPalette.FixedPressedFill
                                             : FPalette.FixedFill;
      text = FPalette.FixedText;
      border = FPalette.FixedBorder;
      break;
    case teEdit:
    case teListView:
    case teTreeview:
    case teComboBox:
      fill = s[COLOR_WINDOW];
      text = s[COLOR_WINDOWTEXT];
      if ((D.Element == teListView && (D.Part == tlListItemSelected || D.Part >= tlGroupHeaderCloseSelected)) ||
          (D.Element == teTreeview && D.Part == ttItemSelected)) {
        fill = FPalette.SelectedFill;
        text = FPalette.SelectedText;
      }
      break;
    case teWindow:
      fill = s[COLOR_ACTIVECAPTION];
      text = s[COLOR_CAPTIONTEXT];
      break;
    case teMenu:
      // Menu parts and states are raw numbers with no enumeration here, and State matters, so
      // callers fill the details themselves. States 2 and 4 are the two highlighted ones, the same
      // test that DrawElement uses.
      fill = D.Part == 14 && (D.State == 2 || D.State == 4) ? FPalette.SelectedFill : s[COLOR_MENU];
      text = D.Part == 14 && (D.State == 2 || D.State == 4) ? FPalette.SelectedText : s[COLOR_MENUTEXT];
      break;
    case teToolTip:
    case teHint:
      fill = s[COLOR_INFOBK];
      text = s[COLOR_INFOTEXT];
      break;
    default:
      break;
  }
  // The fill, text, border and gradient depend on the element chosen above; the edge and shadow
  // colours come from the palette and are the same for every element that gets this far.
  switch (EC) {
    case ecFillColor:
    case ecEdgeFillColor:
      Color = fill;
      return true;
    case ecTextColor:
    case ecGlyphColor:
      Color = text;
      return true;
    case ecBorderColor:
      Color = border;
      return true;
    case ecGradientColor1:
      Color = g1;
      return true;
    case ecGradientColor2:
      Color = g2;
      return true;
    case ecEdgeLightColor:
      Color = s[COLOR_3DLIGHT];
      return true;
    case ecEdgeHighlightColor:
      Color = s[COLOR_BTNHIGHLIGHT];
      return true;
    case ecEdgeShadowColor:
      Color = s[COLOR_BTNSHADOW];
      return true;
    case ecEdgeDkShadowColor:
      Color = s[COLOR_3DDKSHADOW];
      return true;
    case ecShadowColor:
      Color = s[COLOR_3DDKSHADOW];
      return true;
    default:
      return false;
  }
}

// In this and the overloads below, the enumerator already combines the part with its state, such
// as hot or pressed, so it goes into Part whole and State stays 0.
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedButton Detail) {
  return {teButton, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedGrid Detail) {
  return {teGrid, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedHeader Detail) {
  return {teHeader, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedScrollBar Detail) {
  return {teScrollBar, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedComboBox Detail) {
  return {teComboBox, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedEdit Detail) {
  return {teEdit, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedTreeview Detail) {
  return {teTreeview, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedListview Detail) {
  return {teListView, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedWindow Detail) {
  return {teWindow, Integer(Detail), 0};
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedToolTip Detail) {
  return {teToolTip, Integer(Detail), 0};
}

// ---- TCustomStyleServices: drawing ----------------------------------------------------------------------
namespace {
// Unpacks $00BBGGRR into an opaque QColor: 0x00D77800 becomes red 0, green 120, blue 215.
QColor Q(TColor C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

// A widget style exists only under QApplication. With a plain QGuiApplication or no application
// this returns null, and DrawElement then paints simple shapes itself.
QStyle* AppStyle() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app ? QApplication::style() : nullptr;
}

void CrossGlyph(QPainter* P, const QRect& R, const QColor& C) {
  // The cross spans about half of the shorter side, but at least 4 pixels: a 16 by 16 button gives
  // 16 / 2 - 1 = 7.
  const int s = std::max(4, std::min(R.width(), R.height()) / 2 - 1);
  const QPoint c = R.center();
  P->setRenderHint(QPainter::Antialiasing, true);
  P->setPen(QPen(C, 1.5));
  P->drawLine(QPointF(c.x() - s / 2.0, c.y() - s / 2.0), QPointF(c.x() + s / 2.0, c.y() + s / 2.0));
  P->drawLine(QPointF(c.x() - s / 2.0, c.y() + s / 2.0), QPointF(c.x() + s / 2.0, c.y() - s / 2.0));
  // Switched off again so that straight lines drawn afterwards stay sharp.
  P->setRenderHint(QPainter::Antialiasing, false);
}

// Draws a filled triangle whose base is twice its height, centred in R.
void ArrowGlyph(QPainter* P, const QRect& R, int Dir, const QColor& C) {
  // Dir: 0 up, 1 down, 2 left, 3 right.
  const int s = std::max(2, std::min(R.width(), R.height()) / 4);
  // QRectF gives the exact middle, 8.5 for a width of 17 starting at 0, whereas QRect::center
  // would round to a whole pixel and shift the arrow.
  const QPointF c = QRectF(R).center();
  QPolygonF tri;
  switch (Dir) {
    case 0:
      tri << QPointF(c.x() - s, c.y() + s / 2.0) << QPointF(c.x() + s, c.y() + s / 2.0)
          << QPointF(c.x(), c.y() - s / 2.0);
      break;
    case 1:
      tri << QPointF(c.x() - s, c.y() - s / 2.0) << QPointF(c.x() + s, c.y() - s / 2.0)
          << QPointF(c.x(), c.y() + s / 2.0);
      break;
    case 2:
      tri << QPointF(c.x() + s / 2.0, c.y() - s) << QPointF(c.x() + s / 2.0, c.y() + s)
          << QPointF(c.x() - s / 2.0, c.y());
      break;
    default:
      tri << QPointF(c.x() - s / 2.0, c.y() - s) << QPointF(c.x() - s / 2.0, c.y() + s)
          << QPointF(c.x() + s / 2.0, c.y());
      break;
  }
  P->setRenderHint(QPainter::Antialiasing, true);
  // Without a pen the triangle keeps its computed size; an outline would widen it.
  P->setPen(Qt::NoPen);
  P->setBrush(C);
  P->drawPolygon(tri);
  P->setRenderHint(QPainter::Antialiasing, false);
}

// Passing the same colour twice gives a plain fill with no visible frame, which the list view code
// makes use of.
void FramedFill(QPainter* P, const QRect& R, const QColor& Fill, const QColor& Border) {
  P->fillRect(R, Fill);
  P->setPen(Border);
  P->setBrush(Qt::NoBrush);
  // The frame is pulled in by half a pixel on each side so that its one-pixel line stays inside R:
  // a width of 10 starting at 0 gives edges at 0.5 and 9.5.
  P->drawRect(QRectF(R).adjusted(0.5, 0.5, -0.5, -0.5));
}

// The first three arguments are the part numbers that stand for each state, and Part is compared
// with them. A part that matches none of them counts as enabled and normal.
QStyle::State ButtonState(int Hot, int Pressed, int Disabled, int Part) {
  QStyle::State st = QStyle::State_Raised;
  if (Part != Disabled) st |= QStyle::State_Enabled;
  if (Part == Hot) st |= QStyle::State_MouseOver;
  if (Part == Pressed) st |= QStyle::State_Sunken;
  return st;
}
}  // namespace

bool TCustomStyleServices::DrawElement(HDC DC, const TThemedElementDetails& D, const TRect& R,
                                       const TRect* ClipRect) const {
  // False tells the caller that nothing was drawn, here for want of a surface and further down for
  // a part that is not known, so it can paint something itself.
  if (!DC) return false;
  QPainter* p = DC->Painter();
  if (!p) return false;
  TRect nr = R;
  // Swapped edges would give a negative width or height, which the isEmpty test would take for
  // nothing to draw.
  nr.NormalizeRect();
  // Built from the size and not from the far edges, so r.right() is the last pixel inside: Left 10
  // with width 20 gives 29. Lines at r.right() and r.bottom() therefore stay within the element.
  const QRect r(nr.Left, nr.Top, nr.Width(), nr.Height());
  // An empty area counts as success, since there is nothing for the caller to make up for.
  if (r.isEmpty()) return true;
  const TColor* s = FPalette.SysColors;
  // Built from this object's palette, so a style that is not the active one still draws in its own
  // colours.
  const QPalette pal = MakeQPalette(FPalette);
  QStyle* style = AppStyle();
  // Pen, brush, clip and render hints are changed freely from here on. There must be no early
  // return before the matching restore at the end.
  p->save();
  if (ClipRect) {
    TRect c = *ClipRect;
    c.NormalizeRect();
    // Intersecting can only narrow the clip that the caller has set, never widen it.
    p->setClipRect(QRect(c.Left, c.Top, c.Width(), c.Height()), Qt::IntersectClip);
  }
  // Each branch clears this for parts it doesn't handle, which leads to the false result.
  bool done = true;
  const int part = D.Part;
  switch (D.Element) {
    case teButton: {
      // The range tests here and below depend on the order of the enumerators; inserting one in
      // the middle changes which parts are matched.
      if (part >= tbPushButtonNormal && part <= tbPushButtonDefaultedAnimating) {
        QStyleOptionButton opt;
        opt.rect = r;
        opt.palette = pal;
        opt.state = ButtonState(tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled, part);
        if (part == tbPushButtonDefaulted || part == tbPushButtonDefaultedAnimating)
          opt.features |= QStyleOptionButton::DefaultButton;
        // Qt draws just the bevel, without a label; the text is left to DrawText.
        if (style)
          style->drawControl(QStyle::CE_PushButtonBevel, &opt, p);
        else
          FramedFill(p, r, Q(part == tbPushButtonPressed ? FPalette.FixedPressedFill : s[COLOR_BTNFACE]),
                     Q(FPalette.Border));
      } else if (part >= tbRadioButtonUncheckedNormal && part <= tbCheckBoxMixedDisabled) {
        // Radio parts precede the check box parts, and each group counts its offset from its own
        // first enumerator.
        const bool radio = part <= tbRadioButtonCheckedDisabled;
        const int base = radio ? tbRadioButtonUncheckedNormal : tbCheckBoxUncheckedNormal;
        // Parts come in groups of four states: normal, hot, pressed, disabled. Offset 6 gives k =
        // 1 and st = 2, checked and pressed; offset 11 in a check box gives k = 2 and st = 3,
        // mixed and disabled.
        const int k = (part - base) / 4, st = (part - base) % 4;  // k: unchecked, checked, mixed
        QStyleOptionButton opt;
        opt.rect = r;
        opt.palette = pal;
        opt.state = QStyle::State_None;
        if (st != 3) opt.state |= QStyle::State_Enabled;
        if (st == 1) opt.state |= QStyle::State_MouseOver;
        if (st == 2) opt.state |= QStyle::State_Sunken;
        opt.state |= k == 0 ? QStyle::State_Off : k == 1 ? QStyle::State_On : QStyle::State_NoChange;
        if (style) {
          style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &opt, p);
        } else {
          FramedFill(p, r, Q(s[COLOR_WINDOW]), Q(FPalette.Border));
          // Without a QStyle the mark is a square set in by 3 pixels, in text colour for checked
          // and grey for mixed.
          if (k > 0) p->fillRect(r.adjusted(3, 3, -3, -3), Q(k == 1 ? s[COLOR_WINDOWTEXT] : s[COLOR_GRAYTEXT]));
        }
      } else if (part == tbGroupBoxNormal || part == tbGroupBoxDisabled) {
        p->setPen(Q(FPalette.Border));
        p->drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
      } else {
        done = false;
      }
      break;
    }
    case teHeader: {
      if (part >= thHeaderItemNormal && part <= thHeaderItemRightPressed) {
        // Header items repeat the three states normal, hot and pressed for each kind of item, so
        // offset 5 leaves 2, pressed.
        const int st = (part - thHeaderItemNormal) % 3;
        QStyleOptionHeader opt;
        opt.rect = r;
        opt.palette = pal;
        opt.state = QStyle::State_Enabled | QStyle::State_Horizontal | QStyle::State_Raised;
        if (st == 1) opt.state |= QStyle::State_MouseOver;
        if (st == 2) opt.state |= QStyle::State_Sunken;
        opt.position = QStyleOptionHeader::Middle;
        if (style) {
          style->drawControl(QStyle::CE_HeaderSection, &opt, p);
        } else {
          p->fillRect(r, Q(st == 0 ? FPalette.FixedFill : st == 1 ? FPalette.FixedHotFill : FPalette.FixedPressedFill));
          p->setPen(Q(FPalette.FixedBorder));
          // Only the right and bottom edges are drawn, so neighbouring sections are separated by
          // one line and not two.
          p->drawLine(r.right(), r.top(), r.right(), r.bottom());
          p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
      } else if (part == thHeaderSortArrowSortedUp || part == thHeaderSortArrowSortedDown) {
        ArrowGlyph(p, r, part == thHeaderSortArrowSortedUp ? 0 : 1, Q(FPalette.FixedText));
      } else {
        done = false;
      }
      break;
    }
    case teGrid: {
      // Data cells below are only filled. Fixed cells replace this value according to their state.
      TColor fill = FPalette.CellFill;
      switch (TThemedGrid(part)) {
        case tgCellNormal:
        case tgClassicCellNormal:
        case tgGradientCellNormal:
          p->fillRect(r, Q(FPalette.CellFill));
          break;
        case tgCellSelected:
        case tgClassicCellSelected:
        case tgGradientCellSelected:
        case tgCellRowSelectedLeft:
        case tgCellRowSelectedCenter:
        case tgCellRowSelectedRight:
          p->fillRect(r, Q(FPalette.SelectedFill));
          break;
        case tgFixedCellNormal:
        case tgFixedCellHot:
        case tgFixedCellPressed:
          fill = part == tgFixedCellHot       ? FPalette.FixedHotFill
                 : part == tgFixedCellPressed ? FPalette.FixedPressedFill
                                              : FPalette.FixedFill;
          p->fillRect(r, Q(fill));
          p->setPen(Q(FPalette.FixedBorder));
          // As with headers, drawing just two edges keeps the line between adjacent fixed cells
          // one pixel wide.
          p->drawLine(r.right(), r.top(), r.right(), r.bottom());
          p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
          break;
        case tgClassicFixedCellNormal:
        case tgClassicFixedCellHot:
        case tgClassicFixedCellPressed: {
          fill = part == tgClassicFixedCellHot       ? FPalette.FixedHotFill
                 : part == tgClassicFixedCellPressed ? FPalette.FixedPressedFill
                                                     : FPalette.FixedFill;
          p->fillRect(r, Q(fill));
          // The bevel gets a light top and left and a dark bottom and right; pressing swaps the
          // two colours, which makes the cell look sunken. The second pair is drawn last and so
          // owns the two shared corners.
          const bool sunken = part == tgClassicFixedCellPressed;
          p->setPen(Q(sunken ? s[COLOR_BTNSHADOW] : s[COLOR_BTNHIGHLIGHT]));
          p->drawLine(r.left(), r.top(), r.right(), r.top());
          p->drawLine(r.left(), r.top(), r.left(), r.bottom());
          p->setPen(Q(sunken ? s[COLOR_BTNHIGHLIGHT] : s[COLOR_BTNSHADOW]));
          p->drawLine(r.right(), r.top(), r.right(), r.bottom());
          p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
          break;
        }
        case tgGradientFixedCellNormal:
        case tgGradientFixedCellHot:
        case tgGradientFixedCellPressed: {
          TColor g1 = FPalette.Gradient1, g2 = FPalette.Gradient2;
          // These factors repeat the ones in GetElementColor; with 0 the mix returns the gradient
          // colours unchanged.
          const double t = part == tgGradientFixedCellHot ? 0.15 : part == tgGradientFixedCellPressed ? 0.3 : 0;
          g1 = Mix(g1, FPalette.SelectedFill, t);
          g2 = Mix(g2, FPalette.SelectedFill, t);
          // Both points share the same x, so the gradient runs straight down.
          QLinearGradient grad(r.topLeft(), r.bottomLeft());
          grad.setColorAt(0, Q(g1));
          grad.setColorAt(1, Q(g2));
          p->fillRect(r, grad);
          p->setPen(Q(FPalette.FixedBorder));
          p->drawLine(r.right(), r.top(), r.right(), r.bottom());
          p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
          break;
        }
        default:
          done = false;
          break;
      }
      break;
    }
    case teScrollBar: {
      if (part >= tsArrowBtnUpNormal && part <= tsArrowBtnRightDisabled) {
        // Offset 9 gives dir = 2 and st = 1, a hot left arrow. dir goes straight to ArrowGlyph, so
        // the parts must keep the order up, down, left, right.
        const int dir = (part - tsArrowBtnUpNormal) / 4, st = (part - tsArrowBtnUpNormal) % 4;
        p->fillRect(r, Q(st == 1 ? FPalette.FixedHotFill : st == 2 ? FPalette.FixedPressedFill : s[COLOR_BTNFACE]));
        ArrowGlyph(p, r, dir, Q(st == 3 ? s[COLOR_GRAYTEXT] : s[COLOR_BTNTEXT]));
      } else if (part >= tsThumbBtnHorzNormal && part <= tsThumbBtnVertDisabled) {
        // Horizontal and vertical thumbs are drawn alike, so only the state is needed. A disabled
        // thumb, state 3, looks like a normal one.
        const int st = (part - tsThumbBtnHorzNormal) % 4;
        const TColor thumb = st == 1   ? Mix(s[COLOR_BTNSHADOW], s[COLOR_HIGHLIGHT], 0.3)
                             : st == 2 ? s[COLOR_HIGHLIGHT]
                                       : s[COLOR_BTNSHADOW];
        // The track is painted first and the thumb is set in by 2 pixels, which leaves a rim of
        // track around it.
        p->fillRect(r, Q(s[COLOR_SCROLLBAR]));
        p->fillRect(r.adjusted(2, 2, -2, -2), Q(thumb));
      } else if (part >= tsLowerTrackHorzNormal && part <= tsUpperTrackVertNormal) {
        p->fillRect(r, Q(s[COLOR_SCROLLBAR]));
      } else if (part >= tsSizeBoxRightAlign && part <= tsSizeBoxTopLeftAlign) {
        p->fillRect(r, Q(s[COLOR_BTNFACE]));
        QStyleOptionSizeGrip opt;
        opt.rect = r;
        opt.palette = pal;
        opt.state = QStyle::State_Enabled;
        opt.corner = part == tsSizeBoxRightAlign      ? Qt::BottomRightCorner
                     : part == tsSizeBoxLeftAlign     ? Qt::BottomLeftCorner
                     : part == tsSizeBoxTopRightAlign ? Qt::TopRightCorner
                                                      : Qt::TopLeftCorner;
        if (style) {
          style->drawControl(QStyle::CE_SizeGrip, &opt, p);
        } else {
          p->setPen(Q(s[COLOR_BTNSHADOW]));
          // The grip lines are four pixels apart: a 17-pixel box gets k = 3, 7, 11 and 15.
          for (int k = 3; k < std::min(r.width(), r.height()); k += 4)
            p->drawLine(r.right() - k, r.bottom(), r.right(), r.bottom() - k);
        }
      } else {
        done = false;
      }
      break;
    }
    case teComboBox: {
      if (part >= tcDropDownButtonNormal && part <= tcDropDownButtonDisabled) {
        // The four button parts follow one another as normal, hot, pressed and disabled, so the
        // offset is the state itself.
        const int st = part - tcDropDownButtonNormal;
        p->fillRect(r, Q(st == 1 ? FPalette.FixedHotFill : st == 2 ? FPalette.FixedPressedFill : s[COLOR_BTNFACE]));
        ArrowGlyph(p, r, 1, Q(st == 3 ? s[COLOR_GRAYTEXT] : s[COLOR_BTNTEXT]));
      } else if (part >= tcBorderNormal && part <= tcBorderDisabled) {
        FramedFill(p, r, Q(part == tcBorderDisabled ? s[COLOR_BTNFACE] : s[COLOR_WINDOW]),
                   Q(part == tcBorderFocused ? s[COLOR_HIGHLIGHT] : FPalette.Border));
      } else {
        done = false;
      }
      break;
    }
    case teEdit:
      // There is no upper limit, so a later part that is not named below is drawn as a normal,
      // enabled edit.
      if (part >= teEditTextNormal) {
        const bool disabled = part == teEditTextDisabled || part == teEditBorderNoScrollDisabled;
        const bool focused = part == teEditTextFocused || part == teEditBorderNoScrollFocused;
        FramedFill(p, r, Q(disabled ? s[COLOR_BTNFACE] : s[COLOR_WINDOW]),
                   Q(focused ? s[COLOR_HIGHLIGHT] : FPalette.Border));
      } else {
        done = false;
      }
      break;
    case teTreeview:
      if (part == ttGlyphClosed || part == ttGlyphOpened || part == ttHotGlyphClosed || part == ttHotGlyphOpened) {
        // A 9-pixel box with a minus (opened) or plus (closed) centred in R.
        const QPoint c = r.center();
        // The odd size gives the box a true middle pixel, on which both strokes can cross.
        const QRect box(c.x() - 4, c.y() - 4, 9, 9);
        const bool hot = part == ttHotGlyphClosed || part == ttHotGlyphOpened;
        FramedFill(p, box, Q(s[COLOR_WINDOW]), Q(hot ? s[COLOR_HIGHLIGHT] : s[COLOR_BTNSHADOW]));
        p->setPen(Q(s[COLOR_WINDOWTEXT]));
        // Two pixels in from each side leaves a stroke five pixels long, from c.x() - 2 to c.x() +
        // 2.
        p->drawLine(box.left() + 2, c.y(), box.right() - 2, c.y());
        if (part == ttGlyphClosed || part == ttHotGlyphClosed)
          p->drawLine(c.x(), box.top() + 2, c.x(), box.bottom() - 2);
      } else if (part >= ttItemNormal && part <= ttItemSelectedNotFocus) {
        // The strength of the selection colour shows the state: full when selected, 30 percent
        // when the tree lacks focus and 15 percent under the mouse.
        const TColor f = part == ttItemSelected           ? FPalette.SelectedFill
                         : part == ttItemSelectedNotFocus ? Mix(s[COLOR_WINDOW], FPalette.SelectedFill, 0.3)
                         : part == ttItemHot              ? Mix(s[COLOR_WINDOW], FPalette.SelectedFill, 0.15)
                                                          : s[COLOR_WINDOW];
        p->fillRect(r, Q(f));
      } else {
        done = false;
      }
      break;
    case teListView:
      if (part >= tlListItemNormal && part <= tlGroupHeaderCloseSelectedNotFocused) {
        const bool selected = part == tlListItemSelected || part == tlGroupHeaderOpenSelected ||
                              part == tlGroupHeaderOpenSelectedHot || part == tlGroupHeaderCloseSelected ||
                              part == tlGroupHeaderCloseSelectedHot;
        const bool unfocused = part == tlListItemSelectedNotFocus || part == tlGroupHeaderOpenSelectedNotFocused ||
                               part == tlGroupHeaderCloseSelectedNotFocused;
        // A selected row is a tint of the window and not the full selection colour. In "Light",
        // white and 0x3399FF at 0.35 give 0xB8DBFF, with the full colour used for the frame.
        const TColor f = selected    ? Mix(s[COLOR_WINDOW], FPalette.SelectedFill, 0.35)
                         : unfocused ? Mix(s[COLOR_WINDOW], s[COLOR_BTNSHADOW], 0.3)
                                     : s[COLOR_WINDOW];
        // For an ordinary row the frame equals the fill, so no border shows.
        FramedFill(p, r, Q(f), Q(selected ? FPalette.SelectedFill : unfocused ? s[COLOR_BTNSHADOW] : f));
      } else {
        done = false;
      }
      break;
    case teWindow:
      if (part == twCaptionActive || part == twSmallCaptionActive) {
        p->fillRect(r, Q(s[COLOR_ACTIVECAPTION]));
      } else if (part == twCaptionInactive || part == twSmallCaptionInactive) {
        p->fillRect(r, Q(s[COLOR_INACTIVECAPTION]));
      } else if (part >= twFrameBottomActive && part <= twSmallFrameBottomInactive) {
        p->fillRect(r, Q(FPalette.Border));
      } else if (part >= twCloseButtonNormal && part <= twSmallCloseButtonDisabled) {
        const int st = (part - twCloseButtonNormal) % 4;
        // Hot and pressed use fixed reds whatever the style; normal and disabled paint no
        // background, so the caption behind the button stays visible.
        if (st == 1 || st == 2) p->fillRect(r, st == 1 ? QColor(0xE8, 0x11, 0x23) : QColor(0xF1, 0x70, 0x7A));
        // The cross is white on the fixed reds, because the style's caption text colour may not
        // stand out against them.
        CrossGlyph(p, r, st == 3 ? Q(s[COLOR_GRAYTEXT]) : st == 0 ? Q(s[COLOR_CAPTIONTEXT]) : QColor(Qt::white));
      } else {
        done = false;
      }
      break;
    case teMenu:
      // The platform's numbers: a popup menu item (part 14; state 2 hot, 3 disabled, 4 disabled hot) and the
      // popup separator (15).
      if (part == 14 || part == 15) {
        // A disabled item under the mouse, state 4, is still highlighted, but it gets no enabled
        // flag below and so is drawn as unavailable.
        const bool hot = part == 14 && (D.State == 2 || D.State == 4);
        if (style) {
          QStyleOptionMenuItem opt;
          opt.rect = r;
          opt.palette = pal;
          opt.menuItemType = part == 15 ? QStyleOptionMenuItem::Separator : QStyleOptionMenuItem::Normal;
          opt.state = D.State == 3 || D.State == 4 ? QStyle::State_None : QStyle::State_Enabled;
          if (hot) opt.state |= QStyle::State_Selected;
          style->drawControl(QStyle::CE_MenuItem, &opt, p);
        } else if (part == 14) {
          p->fillRect(r, Q(hot ? FPalette.SelectedFill : s[COLOR_MENU]));
        } else {
          const int y = r.top() + r.height() / 2;
          p->setPen(Q(s[COLOR_BTNSHADOW]));
          p->drawLine(r.left(), y, r.right(), y);
        }
      } else {
        done = false;
      }
      break;
    case teToolTip:
      if (part >= tttCloseNormal && part <= tttClosePressed) {
        // In its normal state the close button has no fill of its own, so the tooltip shows
        // through.
        if (part != tttCloseNormal)
          p->fillRect(r, Q(part == tttCloseHot ? FPalette.FixedHotFill : FPalette.FixedPressedFill));
        CrossGlyph(p, r, Q(s[COLOR_INFOTEXT]));
      } else if (part == tttStandardNormal || part == tttStandardLink) {
        FramedFill(p, r, Q(s[COLOR_INFOBK]), Q(FPalette.Border));
      } else {
        done = false;
      }
      break;
    default:
      done = false;
      break;
  }
  // Returns the painter to the caller as it was, including its clip, whether or not the part was
  // known.
  p->restore();
  return done;
}

bool TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& D, const String& S, TRect& R,
                                    const TTextFormat& Flags, TColor Color) const {
  if (!DC) return false;
  TColor text = Color;
  // clNone asks for the element's own text colour; any other value is used as given. When the
  // element has no colour, as in the system style, the text falls back to clWindowText.
  if (text == clNone && !GetElementColor(D, ecTextColor, text)) text = clWindowText;
  TCanvasDC& dc = DC->DC();
  // The text colour and background mode belong to the device context that the caller goes on
  // using, so both are kept and put back afterwards.
  const TColor oldText = dc.TextColor;
  const Integer oldMode = dc.BkMode;
  dc.TextColor = text;
  // Keeps the element painted underneath visible between the letters.
  dc.BkMode = TRANSPARENT;
  String copy = S;
  const UINT flags = TextFormatToFlags(Flags);
  DrawTextImpl(DC, copy.constData(), Integer(copy.size()), &R, flags, nullptr, nullptr);
  dc.TextColor = oldText;
  dc.BkMode = oldMode;
  return true;
}

// Sizes are fixed in pixels: the device context and the requested kind of size are ignored, so no
// scaling happens here. On false, Result is left as it was.
bool TCustomStyleServices::GetElementSize(HDC, const TThemedElementDetails& D, TElementSize, TSize& Result) const {
  switch (D.Element) {
    case teButton:
      if (D.Part >= tbRadioButtonUncheckedNormal && D.Part <= tbCheckBoxMixedDisabled) {
        Result = TSize(13, 13);
        return true;
      }
      return false;
    case teScrollBar:
      Result = TSize(17, 17);
      return true;
    case teTreeview:
      // Matches the 9-pixel box that DrawElement paints for the expand glyphs.
      Result = TSize(9, 9);
      return true;
    case teHeader:
      if (D.Part == thHeaderSortArrowSortedUp || D.Part == thHeaderSortArrowSortedDown) {
        Result = TSize(9, 5);
        return true;
      }
      return false;
    case teWindow:
    case teToolTip:
      Result = TSize(16, 16);
      return true;
    default:
      return false;
  }
}

// True means that the element may leave some of its area unpainted, so the background has to be
// drawn first. The tests rely on enumerator order: in the button group, for example, push buttons
// come before the radio buttons and cover their whole area.
bool TCustomStyleServices::HasTransparentParts(const TThemedElementDetails& D) const {
  switch (D.Element) {
    case teButton:
      return D.Part >= tbRadioButtonUncheckedNormal;
    case teTreeview:
      return D.Part >= ttGlyphClosed;
    case teHeader:
      return D.Part >= thHeaderSortArrowSortedUp;
    case teToolTip:
    case teWindow:
      return true;
    default:
      return false;
  }
}

// Returns the area left for content once the border is taken off; the device context is not used.
TRect TCustomStyleServices::ContentRect(HDC, const TThemedElementDetails& D, const TRect& BoundingRect) const {
  TRect r = BoundingRect;
  switch (D.Element) {
    case teButton:
    case teEdit:
    case teComboBox:
    case teHeader:
      // Two pixels come off each side, so a button 20 wide leaves 16 for its content.
      r.Inflate(-2, -2);
      break;
    // Grid cells keep their full rectangle, so any padding is up to the grid.
    case teGrid:
      break;
    default:
      r.Inflate(-1, -1);
      break;
  }
  return r;
}
