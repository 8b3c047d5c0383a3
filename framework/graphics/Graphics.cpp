// Colours, fonts (with the Windows face-name mapping and GDI-style metrics), pens and brushes.
#include "framework/graphics/Graphics.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontInfo>
#include <cmath>

#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"

// ---- colours ---------------------------------------------------------------------------------------
namespace {
struct TColorName {
  TColor Value;
  const char* Name;
};
// In the platform's order: the first name of a value is the one ColorToIdent answers.
const TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Aliases accepted when reading.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};
// Counts the rows before the aliases, so a colour inserted among the standard names must raise it
// too. Otherwise the last standard name drops out of ColorToIdent and GetColorValues.
constexpr int StandardColorCount = 52;  // the aliases after them are never written

struct TCharsetName {
  Integer Value;
  const char* Name;
};
const TCharsetName CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

// Ident is written only on a match, so a caller sees its own value unchanged when the result is
// false.
bool CharsetToIdent(Integer Charset, String& Ident) {
  for (const auto& c : CharsetNames)
    if (c.Value == Charset) {
      Ident = QString::fromLatin1(c.Name);
      return true;
    }
  return false;
}

// Ignores case, unlike a plain string comparison, and leaves Charset untouched when no name
// matches.
bool IdentToCharset(const String& Ident, Integer& Charset) {
  for (const auto& c : CharsetNames)
    if (Ident.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
      Charset = c.Value;
      return true;
    }
  return false;
}

// "clWebLightSlateGray" -> the CSS colour "lightslategray".
bool WebColorToColor(const String& Ident, Integer& Color) {
  // The length test rejects a bare "clWeb", which would leave an empty colour name.
  if (!Ident.startsWith(QLatin1String("clWeb"), Qt::CaseInsensitive) || Ident.size() <= 5) return false;
  const QString css = Ident.mid(5).toLower();
  if (!QColor::isValidColor(css)) return false;
  const QColor c = QColor::fromString(css);
  // Qt's separate components are repacked with red in the low byte: lightslategray, #778899 in
  // CSS, becomes the TColor $00998877.
  Color = Integer(RGB(Byte(c.red()), Byte(c.green()), Byte(c.blue())));
  return true;
}

// Initialising this constant runs both registrations during static initialisation, so the colour
// and charset names are known without waiting for a property to ask for its type. Its value
// carries no information.
const bool ColorTypesRegistered = [] {
  TColorTypeInfo();
  TFontCharsetTypeInfo();
  return true;
}();
}  // namespace

TColor ColorToRGB(TColor Color) {
  // System colours have the top byte $FF, which makes the signed value negative; the low byte is
  // the index for GetSysColor. clNone ($1FFFFFFF) and clDefault ($20000000) are positive and
  // therefore pass through.
  if (Color < 0) return TColor(GetSysColor(Color & 0xFF));
  return Color;
}

// Searches only the standard rows, so a value shared with an alias gets its standard name: $808080
// answers "clGray" even if it was read as "clDkGray".
bool ColorToIdent(Integer Color, String& Ident) {
  for (int i = 0; i < StandardColorCount; ++i)
    if (ColorNames[i].Value == Color) {
      Ident = QString::fromLatin1(ColorNames[i].Name);
      return true;
    }
  return false;
}

// Searches the whole table, aliases included, and tries the web colours only when nothing there
// matches. Color is left alone on failure.
bool IdentToColor(const String& Ident, Integer& Color) {
  for (const auto& c : ColorNames)
    if (Ident.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
      Color = c.Value;
      return true;
    }
  return WebColorToColor(Ident, Color);
}

String ColorToString(TColor Color) {
  String s;
  if (ColorToIdent(Color, s)) return s;
  // The unsigned cast keeps a negative value from being written with a minus sign. Padding to
  // eight digits gives "$00123456" for $123456.
  return QStringLiteral("$%1").arg(quint32(Color), 8, 16, QLatin1Char('0')).toUpper();
}

// Tries the names first, then a number with an optional sign in front of its prefix, so "-$10" is
// read as -16. Text that starts with anything else leaves ok false and ends in the exception.
TColor StringToColor(const String& S) {
  Integer c = 0;
  if (IdentToColor(S, c)) return c;
  const QString t = S.trimmed();
  bool ok = false;
  qint64 v = 0;
  QString digits = t;
  bool negative = false;
  if (digits.startsWith(QLatin1Char('-'))) {
    negative = true;
    digits = digits.mid(1);
  } else if (digits.startsWith(QLatin1Char('+'))) {
    digits = digits.mid(1);
  }
  if (digits.startsWith(QLatin1Char('$')))
    v = digits.mid(1).toLongLong(&ok, 16);
  else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = digits.mid(2).toLongLong(&ok, 16);
  else if (!digits.isEmpty() && digits[0].isDigit())
    v = digits.toLongLong(&ok, 10);
  // The magnitude may use all 32 bits, since system colours are written that way: "$FF000005" is
  // 4278190085 here and wraps to the negative TColor of clWindow. A second sign after the prefix,
  // as in "$-5", parses to a negative magnitude and is refused.
  if (ok && v >= 0 && v <= 0xFFFFFFFFLL) {
    if (negative) v = -v;
    // Bounds the negative side at the smallest 32-bit value; without it "-4294967295" would wrap
    // round to 1.
    if (v >= INT32_MIN) return TColor(quint32(qint64(v)));
  }
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
}

// An empty Proc is ignored. The aliases are left out, so no colour value is offered under two
// names.
void GetColorValues(const std::function<void(const String&)>& Proc) {
  if (!Proc) return;
  for (int i = 0; i < StandardColorCount; ++i) Proc(QString::fromLatin1(ColorNames[i].Name));
}

QColor ColorToQColor(TColor Color) {
  // Must come before the component split: the low three bytes of clNone are all $FF and would
  // otherwise give opaque white.
  if (Color == clNone) return QColor(0, 0, 0, 0);
  const TColor c = ColorToRGB(Color);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Only full transparency survives the conversion, as clNone. Partial alpha is dropped, so a
// half-transparent red comes back as plain clRed. An invalid QColor also gives clNone.
TColor QColorToColor(const QColor& Color) {
  if (!Color.isValid() || Color.alpha() == 0) return clNone;
  return TColor(RGB(Byte(Color.red()), Byte(Color.green()), Byte(Color.blue())));
}

PTypeInfo TColorTypeInfo() {
  // A function-local static registers the name converters exactly once, on the first call,
  // whichever static initialiser or property table gets here first.
  static const PTypeInfo ti = [] {
    PTypeInfo t = IntegerTypeInfo("TColor");
    RegisterIntegerConsts(t, IdentToColor, ColorToIdent);
    return t;
  }();
  return ti;
}

PTypeInfo TFontCharsetTypeInfo() {
  static const PTypeInfo ti = [] {
    PTypeInfo t = IntegerTypeInfo("TFontCharset");
    RegisterIntegerConsts(t, IdentToCharset, CharsetToIdent);
    return t;
  }();
  return ti;
}

// Each option adds its own DT_ bit. tfLeft and tfTop have no line because DT_LEFT and DT_TOP are
// zero, the state when no other alignment is set; tfComposited adds nothing either.
UINT TextFormatToFlags(const TTextFormat& F) {
  UINT r = 0;
  if (F.Contains(tfBottom)) r |= DT_BOTTOM;
  if (F.Contains(tfCalcRect)) r |= DT_CALCRECT;
  if (F.Contains(tfCenter)) r |= DT_CENTER;
  if (F.Contains(tfEditControl)) r |= DT_EDITCONTROL;
  if (F.Contains(tfEndEllipsis)) r |= DT_END_ELLIPSIS;
  if (F.Contains(tfPathEllipsis)) r |= DT_PATH_ELLIPSIS;
  if (F.Contains(tfExpandTabs)) r |= DT_EXPANDTABS;
  if (F.Contains(tfExternalLeading)) r |= DT_EXTERNALLEADING;
  if (F.Contains(tfModifyString)) r |= DT_MODIFYSTRING;
  if (F.Contains(tfNoClip)) r |= DT_NOCLIP;
  if (F.Contains(tfNoPrefix)) r |= DT_NOPREFIX;
  if (F.Contains(tfRight)) r |= DT_RIGHT;
  if (F.Contains(tfRtlReading)) r |= DT_RTLREADING;
  if (F.Contains(tfSingleLine)) r |= DT_SINGLELINE;
  if (F.Contains(tfVerticalCenter)) r |= DT_VCENTER;
  if (F.Contains(tfWordBreak)) r |= DT_WORDBREAK;
  if (F.Contains(tfHidePrefix)) r |= DT_HIDEPREFIX;
  if (F.Contains(tfNoFullWidthCharBreak)) r |= DT_NOFULLWIDTHCHARBREAK;
  if (F.Contains(tfPrefixOnly)) r |= DT_PREFIXONLY;
  if (F.Contains(tfTabStop)) r |= DT_TABSTOP;
  if (F.Contains(tfWordEllipsis)) r |= DT_WORD_ELLIPSIS;
  return r;
}

// ---- graphics objects -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TGraphicsObject, TPersistent)
IMPLEMENT_CLASS(TFont, TGraphicsObject)
IMPLEMENT_CLASS(TPen, TGraphicsObject)
IMPLEMENT_CLASS(TBrush, TGraphicsObject)

void TGraphicsObject::Changed() {
  // OnChange is optional. Descendants that keep derived data override Changed, bring that data up
  // to date and then call this one.
  if (OnChange) OnChange(this);
}

// ---- font mapping and metrics ------------------------------------------------------------------------
namespace {
const String SansFamily = QStringLiteral("Liberation Sans");
const String SerifFamily = QStringLiteral("Liberation Serif");
const String MonoFamily = QStringLiteral("Liberation Mono");

// Remembers each answer, negative ones included, because listing all font families is slow. The
// key is lower case to match the case-insensitive search. An answer holds for the life of the
// process, so a font installed later is not noticed once its name has been asked for.
bool FamilyInstalled(const String& Family) {
  static QMutex lock;
  static QHash<QString, bool> known;
  QMutexLocker g(&lock);
  auto it = known.find(Family.toLower());
  if (it != known.end()) return it.value();
  bool found = false;
  for (const QString& f : QFontDatabase::families())
    if (f.compare(Family, Qt::CaseInsensitive) == 0) {
      found = true;
      break;
    }
  known.insert(Family.toLower(), found);
  return found;
}

// The fallback is returned without being looked up, so the result is a family name to request and
// not a promise that it is installed.
String Installed(const String& Preferred, const String& Fallback) {
  return FamilyInstalled(Preferred) ? Preferred : Fallback;
}
}  // namespace

String MapFontFamily(const String& FaceName) {
  static const char* const Sans[] = {
      "Arial",        "Tahoma",         "MS Sans Serif", "Microsoft Sans Serif", "Segoe UI",
      "MS Shell Dlg", "MS Shell Dlg 2", "Helvetica",     "Arial Unicode MS",     "Calibri",
      "System",       "Small Fonts"};
  static const char* const Serif[] = {"Times New Roman", "Times", "MS Serif", "Cambria", "Georgia"};
  static const char* const Mono[] = {"Courier New", "Courier", "Consolas", "Lucida Console", "Fixedsys", "Terminal"};
  // The alias lists are searched before the installed fonts, so "Arial" gives the Liberation
  // family even on a machine that has Arial. Only a name outside the lists can be kept as it is.
  const String name = FaceName.trimmed();
  for (const char* n : Sans)
    if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
      return Installed(SansFamily, QStringLiteral("DejaVu Sans"));
  for (const char* n : Serif)
    if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
      return Installed(SerifFamily, QStringLiteral("DejaVu Serif"));
  for (const char* n : Mono)
    if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
      return Installed(MonoFamily, QStringLiteral("DejaVu Sans Mono"));
  if (name.compare(QLatin1String("Verdana"), Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
  if (!name.isEmpty() && FamilyInstalled(name)) return name;
  return QStringLiteral("DejaVu Sans");
}

namespace graphics_detail {

TFontEngine::TFontEngine(const QFont& AFont, Integer APixelSize, const TFont* Source)
    : Font(AFont), Metrics(AFont), PixelSize(APixelSize) {
  // Whole-pixel ascent and descent rounded up, so a line box always holds the glyphs drawn in it.
  const Integer ascent = CeilPixels(Metrics.ascent() - 0.02);
  // The 0.02 taken off before rounding up absorbs fractional noise: a descent of 3.01 becomes 2.99
  // and takes 3 pixels, not 4.
  const Integer descent = CeilPixels(Metrics.descent() - 0.02);
  Metric.tmAscent = ascent;
  Metric.tmDescent = descent;
  Metric.tmHeight = ascent + descent;
  // What the line box has beyond the character height, never negative: ascent 11 and descent 3
  // with a pixel size of 11 give 3.
  Metric.tmInternalLeading = std::max(0, Metric.tmHeight - PixelSize);
  Metric.tmExternalLeading = std::max(0, Integer(std::lround(Metrics.leading())));
  Metric.tmAveCharWidth = std::max(1, Integer(std::lround(Metrics.averageCharWidth())));
  Metric.tmMaxCharWidth = std::max(1, CeilPixels(Metrics.maxWidth()));
  const TFontStyles st = Source ? Source->Style() : TFontStyles();
  Metric.tmWeight = st.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  Metric.tmItalic = st.Contains(fsItalic) ? 1 : 0;
  Metric.tmUnderlined = st.Contains(fsUnderline) ? 1 : 0;
  Metric.tmStruckOut = st.Contains(fsStrikeOut) ? 1 : 0;
  // In the Windows metrics TMPF_FIXED_PITCH has the reverse of its name's meaning: the bit is set
  // for a variable-pitch font. That is why a fixed font contributes 0 here.
  const bool fixed = QFontInfo(Font).fixedPitch();
  Metric.tmPitchAndFamily =
      Byte(TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH) | (fixed ? FF_MODERN : FF_SWISS));
  Byte cs = Source ? Source->Charset() : DEFAULT_CHARSET;
  // DEFAULT_CHARSET is never reported in the metrics: it is answered as RUSSIAN_CHARSET, also when
  // there is no Source.
  Metric.tmCharSet = cs == DEFAULT_CHARSET ? RUSSIAN_CHARSET : cs;
  UnderlinePos = Metrics.underlinePos();
  LineWidth = std::max(1.0, Metrics.lineWidth());
  // A negative entry means "not measured yet". Zero cannot serve as the mark because it is the
  // genuine width of control characters.
  for (std::atomic<float>& a : FLow) a.store(-1.0f, std::memory_order_relaxed);
}

float TFontEngine::MeasureLow(char16_t U) const {
  // Control characters, U+0000 to U+001F and U+007F to U+009F, take no width and need no lock.
  if (U < 0x20 || (U >= 0x7F && U < 0xA0)) return 0.0f;
  // One engine is shared by threads through the engine cache, so use of Metrics is serialised.
  QMutexLocker g(&FLock);
  return float(Metrics.horizontalAdvance(QChar(U)));
}

// Measures a character once and then reads the table without a lock. Two threads may both find the
// entry empty, but they store the same width, and each entry stands alone, so relaxed ordering is
// enough. The caller must pass a character that lies within FLow. While Verifying() holds, a kept
// width is measured again and a difference reported.
double TFontEngine::LowAdvance(char16_t u) const {
  float a = FLow[u].load(std::memory_order_relaxed);
  if (a < 0) {
    a = MeasureLow(u);
    FLow[u].store(a, std::memory_order_relaxed);
  } else if (Verifying() && a != MeasureLow(u)) {
    VerifyFailed("font advance table",
                 QStringLiteral("U+%1: %2 kept, %3 measured").arg(int(u), 4, 16, QChar(u'0')).arg(a).arg(MeasureLow(u)));
  }
  return a;
}

// Gives the width of one UTF-16 unit of Text. The first half of a surrogate pair carries the width
// of the whole character and the second half gives 0, so adding up all units counts the pair once.
double TFontEngine::HighAdvance(const QChar* Text, int Index, int Length) const {
  const char16_t u = Text[Index].unicode();
  if (QChar::isLowSurrogate(u) && Index > 0 && QChar::isHighSurrogate(Text[Index - 1].unicode())) return 0.0;
  char32_t key = u;
  QString s;
  if (QChar::isHighSurrogate(u) && Index + 1 < Length && QChar::isLowSurrogate(Text[Index + 1].unicode())) {
    // The key is the full code point, since different characters share a first half: U+1F600 and
    // U+1F601 both begin with D83D. An unpaired half is kept under its own unit value.
    key = QChar::surrogateToUcs4(u, Text[Index + 1].unicode());
    s = QString(Text + Index, 2);
  } else {
    s = QString(Text[Index]);
  }
  // The lock covers both the table and the measuring, so a missing width is measured and stored as
  // one step.
  QMutexLocker g(&FLock);
  auto it = FHigh.constFind(key);
  if (it != FHigh.constEnd()) return it.value();
  const float a =
      (u == 0x200B || u == 0xFEFF || u == 0x2028 || u == 0x2029) ? 0.0f : float(Metrics.horizontalAdvance(s));
  FHigh.insert(key, a);
  return a;
}

// Adds the widths unit by unit, which matches the drawn width because engines handed out by
// AcquireFontEngine have kerning switched off. A Length of zero gives 0.
double TFontEngine::TextAdvance(const QChar* Text, int Length) const {
  double w = 0;
  for (int i = 0; i < Length; ++i) w += Advance(Text, i, Length);
  return w;
}

namespace {
// Identifies a shared engine by the mapped family, not the face name. An attribute that changes
// the QFont being built has to be part of this key, in both the comparison and the hash.
struct TEngineKey {
  QString Family;
  Integer Pixels;
  int Flags;
  bool operator==(const TEngineKey& o) const { return Pixels == o.Pixels && Flags == o.Flags && Family == o.Family; }
};
size_t qHash(const TEngineKey& k, size_t seed = 0) { return qHashMulti(seed, k.Family, k.Pixels, k.Flags); }

// Engines of the last few fonts this thread asked for, by the font's own attributes: a report measures every
// cell with a fresh font object, and mapping the family and hashing the key each time cost more than the text.
struct TRecentFont {
  String Name;
  Integer Height = 0, PixelsPerInch = 0;
  // FontFlags gives 0 to 63, so -1 keeps an unused slot from matching any font.
  int Flags = -1;
  std::shared_ptr<TFontEngine> Engine;
};

std::shared_ptr<TFontEngine> AcquireFontEngineUncached(const TFont* F);

// Packs the attributes that affect the Qt font into bits. AcquireFontEngineUncached tests the same
// bits by number, so both must change together: bold italic is 3, a fixed-pitch bold font 33.
int FontFlags(const TFont* F) {
  const TFontStyles st = F->Style();
  int flags = 0;
  if (st.Contains(fsBold)) flags |= 1;
  if (st.Contains(fsItalic)) flags |= 2;
  if (st.Contains(fsUnderline)) flags |= 4;
  if (st.Contains(fsStrikeOut)) flags |= 8;
  if (F->Quality() == fqNonAntialiased) flags |= 16;
  if (F->Pitch() == fpFixed) flags |= 32;
  return flags;
}
}  // namespace

// Looks first in four slots private to the thread, which needs no lock, and goes to the shared
// cache only on a miss. Slots are refilled in turn whether or not they were used lately: a fifth
// distinct font replaces the first.
std::shared_ptr<TFontEngine> AcquireFontEngine(const TFont* F) {
  constexpr int Slots = 4;
  thread_local TRecentFont recent[Slots];
  thread_local int next = 0;
  const int flags = FontFlags(F);
  // The numbers are compared before the name, so most mismatches are settled without a string
  // comparison.
  for (TRecentFont& r : recent)
    if (r.Flags == flags && r.Height == F->Height() && r.PixelsPerInch == F->PixelsPerInch() && r.Name == F->Name())
      return r.Engine;
  auto engine = AcquireFontEngineUncached(F);
  TRecentFont& r = recent[next];
  next = (next + 1) % Slots;
  // The slot holds a share of the engine, which therefore stays alive here even after the shared
  // cache is emptied.
  r = TRecentFont{F->Name(), F->Height(), F->PixelsPerInch(), flags, engine};
  return engine;
}

namespace {
// Turns the font's attributes into a family, a pixel size and flags, and builds an engine only if
// no font has asked for that combination. Arial and Tahoma of the same size and style therefore
// end up with one engine.
std::shared_ptr<TFontEngine> AcquireFontEngineUncached(const TFont* F) {
  static QMutex lock;
  static QHash<TEngineKey, std::shared_ptr<TFontEngine>> cache;
  const String family = MapFontFamily(F->Name());
  // The character height in pixels, within what a glyph cache can hold; the painter bounds it once more
  // against the device's transform.
  double pixels;
  const Integer h = F->Height();
  if (h < 0) {
    // Converted before the sign is changed, because the negative of the smallest Integer does not
    // fit in an Integer.
    pixels = -double(h);
  } else if (h > 0) {
    // A cell height: the character height is what remains after the internal leading.
    QFont probe(family);
    // Measures the family at 100 pixels to learn its ratio of cell to character. If the cell is
    // 115 there, a requested cell height of 23 gives 23 * 100 / 115 = 20 pixels.
    probe.setPixelSize(100);
    QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    pixels = cell > 0 ? std::round(h * 100.0 / cell) : h;
  } else {
    // Height 0 asks for a default size, taken as 8 points: 11 pixels at 96 dpi.
    pixels = MulDiv(8, F->PixelsPerInch(), 72);
  }
  const Integer px = Integer(std::clamp(pixels, 1.0, 16384.0));
  const int flags = FontFlags(F);
  const TEngineKey key{family, px, flags};
  // Held until the engine is inserted, so two threads asking for the same new font cannot build it
  // twice.
  QMutexLocker g(&lock);
  auto it = cache.find(key);
  if (it != cache.end()) return it.value();
  QFont font(family);
  font.setPixelSize(px);
  font.setBold(flags & 1);
  font.setItalic(flags & 2);
  font.setUnderline(flags & 4);
  font.setStrikeOut(flags & 8);
  // The platform does not kern by default; without kerning a line's width is the sum of its characters'.
  font.setKerning(false);
  font.setStyleStrategy((flags & 16) ? QFont::NoAntialias : QFont::PreferDefault);
  if (flags & 32) font.setStyleHint(QFont::Monospace);
  // The whole table is dropped once it has grown past 512 entries. Engines still held by a TFont
  // or a thread's recent slots live on through their shared pointers; a later request builds a new
  // one.
  if (cache.size() > 512) cache.clear();
  auto engine = std::make_shared<TFontEngine>(font, px, F);
  cache.insert(key, engine);
  return engine;
}
}  // namespace

}  // namespace graphics_detail

// ---- TFont -------------------------------------------------------------------------------------------
TFont::TFont() : FName(QStringLiteral("Tahoma")), FHeight(-MulDiv(8, 96, 72)) {}

TFont::~TFont() = default;

void TFont::Assign(TPersistent* Source) {
  // By the class chain rather than dynamic_cast, whose name comparisons showed where reports measure text.
  if (auto* f = Source && Source->InheritsFrom(TFont::StaticClass()) ? static_cast<TFont*>(Source) : nullptr) {
    // Assigning a font to itself does nothing and sends no notification.
    if (f == this) return;
    FName = f->FName;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    FQuality = f->FQuality;
    // At the same resolution the copy measures as its source: it takes the source's engine rather than looking
    // one up again (a report copies a control's font to the canvas and back for every text it measures).
    std::shared_ptr<graphics_detail::TFontEngine> same;
    if (FPixelsPerInch != f->FPixelsPerInch) {
      // Goes through points, and this font keeps its own resolution. A height of -11 at 96 dpi is
      // 8 points, which becomes -67 on a 600 dpi font.
      FHeight = -MulDiv(f->Size(), FPixelsPerInch, 72);
    } else {
      FHeight = f->FHeight;
      // May be null when the source has not been measured yet; Engine() then looks one up on first
      // use.
      same = f->FEngine;
    }
    // Has to precede the next step: Changed drops FEngine, so an engine stored earlier would be
    // lost.
    Changed();
    if (same) FEngine = std::move(same);
    return;
  }
  inherited::Assign(Source);
}

void TFont::Changed() {
  // The engine goes before the notification, so a handler that measures text already gets the
  // changed font.
  FEngine.reset();
  inherited::Changed();
}

void TFont::SetName(const String& Value) {
  // An empty name is ignored and the current face stays.
  if (Value.isEmpty() || Value == FName) return;
  FName = Value;
  Changed();
}

// Rounds to whole points: -11 at 96 dpi is 8.25 and answers 8. A positive cell height answers a
// negative size, 16 giving -12. The divisor cannot be zero, since SetPixelsPerInch refuses values
// below 1.
Integer TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Stores a negative height, meaning character height: 8 points at 96 dpi become -11.
void TFont::SetSize(Integer Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

void TFont::SetStyle(const TFontStyles& Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // The colour is not part of the measured font: keep the engine.
  inherited::Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Changed();
}

void TFont::SetOrientation(Integer Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  // Text is measured along its own baseline, so turning it leaves the engine valid, as with the
  // colour.
  inherited::Changed();
}

void TFont::SetQuality(TFontQuality Value) {
  if (Value == FQuality) return;
  FQuality = Value;
  Changed();
}

// Keeps the pixel height and so changes the point size: -11 is 8 points at 96 dpi but 1 at 600. To
// get a given point size, set the resolution first and the size after it. No change is notified.
void TFont::SetPixelsPerInch(Integer Value) {
  if (Value <= 0 || Value == FPixelsPerInch) return;
  FPixelsPerInch = Value;
}

graphics_detail::TFontEngine* TFont::Engine() const {
  // Looked up on first use after a change. The returned pointer is borrowed: a later change to
  // this font gives up its share, so fetch it again instead of keeping it.
  if (!FEngine) FEngine = graphics_detail::AcquireFontEngine(this);
  return FEngine.get();
}

QFont TFont::QtFont() const { return Engine()->Font; }

// PixelsPerInch is not compared, so fonts with the same height match even where their point sizes
// differ. A null Other is unequal.
bool TFont::IsEqual(const TFont* Other) const {
  return Other && FName == Other->FName && FHeight == Other->FHeight && FStyle == Other->FStyle &&
         FColor == Other->FColor && FCharset == Other->FCharset && FPitch == Other->FPitch &&
         FOrientation == Other->FOrientation && FQuality == Other->FQuality;
}

// ---- TPen / TBrush ----------------------------------------------------------------------------------
void TPen::Assign(TPersistent* Source) {
  // A null Source also fails the cast and goes to the inherited method. The fields are copied
  // directly so that OnChange fires once, with the pen complete, and not once per field.
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(Integer Value) {
  // Zero is accepted as a width; a negative value is ignored without notice.
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  Changed();
}

TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    FColor = b->FColor;
    FStyle = b->FStyle;
    // Only the pointer is copied. Both brushes then refer to the same bitmap, and its owner must
    // keep it alive for as long as either uses it.
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
  // On a clear brush even the same colour counts as a change. A white brush made clear and then
  // given clWhite turns solid, so code that wants a clear brush must set the style after the
  // colour.
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  // Giving a clear brush a colour makes it solid, as on the platform.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

// Takes no ownership and does not touch the style or colour; null removes the pattern.
void TBrush::SetBitmap(TBitmap* Value) {
  if (Value == FBitmap) return;
  FBitmap = Value;
  Changed();
}

// ---- published properties ------------------------------------------------------------------------------
PUBLISHED_BEGIN(TFont)
PUBLISH_PROPERTY(Charset, &TFont::Charset, &TFont::SetCharset).Type(TFontCharsetTypeInfo()).NoDefault();
PUBLISH_PROPERTY(Color, &TFont::Color, &TFont::SetColor).Type(TColorTypeInfo()).NoDefault();
PUBLISH_PROPERTY(Height, &TFont::Height, &TFont::SetHeight).NoDefault();
PUBLISH_PROPERTY(Name, &TFont::Name, &TFont::SetName);
PUBLISH_PROPERTY(Orientation, &TFont::Orientation, &TFont::SetOrientation).Default(0);
PUBLISH_PROPERTY(Pitch, &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
// Size is worked out from Height, which is published itself, so storing it as well would record
// the same value twice, and rounded to points.
PUBLISH_PROPERTY(Size, &TFont::Size, &TFont::SetSize).Stored(false);
PUBLISH_PROPERTY(Style, &TFont::Style, &TFont::SetStyle);
PUBLISH_PROPERTY(Quality, &TFont::Quality, &TFont::SetQuality).Default(fqDefault);
PUBLISHED_END

PUBLISHED_BEGIN(TPen)
PUBLISH_PROPERTY(Color, &TPen::Color, &TPen::SetColor).Type(TColorTypeInfo()).Default(clBlack);
// The defaults repeat the initial values of TPen's fields (pmCopy, psSolid, width 1) and must be
// changed together with them.
PUBLISH_PROPERTY(Mode, &TPen::Mode, &TPen::SetMode).Default(pmCopy);
PUBLISH_PROPERTY(Style, &TPen::Style, &TPen::SetStyle).Default(psSolid);
PUBLISH_PROPERTY(Width, &TPen::Width, &TPen::SetWidth).Default(1);
PUBLISHED_END

PUBLISHED_BEGIN(TBrush)
PUBLISH_PROPERTY(Color, &TBrush::Color, &TBrush::SetColor).Type(TColorTypeInfo()).Default(clWhite);
// Matches the initial FStyle. The pattern bitmap is not published; it is set from code only.
PUBLISH_PROPERTY(Style, &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
PUBLISHED_END
