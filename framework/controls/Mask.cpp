// The edit-mask engine and the masked edit.
#include "framework/controls/Mask.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <algorithm>

#include "framework/controls/StdCtrlsInternal.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"

// Under a mask, FText holds the edit text: one character per cell of FMask, with literals and
// blanks included. GetText and SetTextValue convert between that and the program's text. FText can
// be shorter than the mask, which InputChar and DeleteKeys make up for before they index into it.
IMPLEMENT_CLASS(TCustomMaskEdit, TCustomEdit)
IMPLEMENT_CLASS(TMaskEdit, TCustomMaskEdit)

const char* const SMaskEditErr = "Invalid input value. Use escape key to abandon changes";

PUBLISHED_BEGIN(TCustomMaskEdit)
PUBLISH_PROPERTY(EditMask, &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
PUBLISHED_END

namespace {
const bool MaskRegistered = [] {
  RegisterClass(TMaskEdit::StaticClass());
  return true;
}();

bool IsRequiredMaskChar(QChar C) {
  const char16_t c = C.unicode();
  return c == mMskAlpha || c == mMskAlphaNum || c == mMskAscii || c == mMskNumeric;
}
// The kind that takes digits and signs exists only as an optional one, so it has no partner in the
// required list.
bool IsOptionalMaskChar(QChar C) {
  const char16_t c = C.unicode();
  return c == mMskAlphaOpt || c == mMskAlphaNumOpt || c == mMskAsciiOpt || c == mMskNumericOpt || c == mMskNumSymOpt;
}
}  // namespace

// ---- mask routines -------------------------------------------------------------------------------------------
Integer MaskGetFldSeparator(const String& EditMask) {
  // The result is the 1-based position of the first separator, or -1. The character after a
  // literal directive is skipped, so an escaped separator does not end the mask.
  for (Integer i = 0; i < EditMask.size(); ++i) {
    const QChar c = EditMask.at(i);
    if (c == QChar(mDirLiteral)) {
      ++i;
      continue;
    }
    if (c == QChar(MaskFieldSeparator)) return i + 1;
  }
  return -1;
}

namespace {
// The second and third fields after the mask field.
String MaskField(const String& EditMask, int Which) {
  const Integer sep = MaskGetFldSeparator(EditMask);
  if (sep < 0) return String();
  // sep is 1-based, so used as a 0-based index it already points behind the separator.
  const QStringList rest = EditMask.mid(sep).split(QChar(MaskFieldSeparator));
  return Which < rest.size() ? rest.at(Which) : String();
}
}  // namespace

bool MaskGetMaskSave(const String& EditMask) {
  // Literals are saved unless this field begins with MaskNoSave; a missing or empty field means
  // they are saved.
  const String f = MaskField(EditMask, 0);
  return f.isEmpty() || f.at(0) != QChar(MaskNoSave);
}

QChar MaskGetMaskBlank(const String& EditMask) {
  const String f = MaskField(EditMask, 1);
  return f.isEmpty() ? QChar(DefaultBlank) : f.at(0);
}

QChar MaskIntlLiteralToChar(QChar IChar) {
  if (IChar == QChar(mMskTimeSeparator)) return FormatSettings.TimeSeparator;
  if (IChar == QChar(mMskDateSeparator)) return FormatSettings.DateSeparator;
  return IChar;
}

TMaskCharType MaskGetCharType(const String& EditMask, Integer MaskOffset) {
  if (MaskOffset < 1 || MaskOffset > EditMask.size()) return mcNone;
  const Integer sep = MaskGetFldSeparator(EditMask);
  if (sep > 0 && MaskOffset == sep) return mcFieldSeparator;
  // Behind the separator everything belongs to the fields, even characters that have a meaning in
  // the mask part.
  if (sep > 0 && MaskOffset > sep) return mcField;
  bool escaped = false;
  // Walks from the start, because being escaped depends on what came before: of two literal
  // directives in a row, the second is itself a literal and does not escape the third character.
  for (Integer i = 0; i < MaskOffset - 1; ++i) escaped = !escaped && EditMask.at(i) == QChar(mDirLiteral);
  if (escaped) return mcLiteral;
  const QChar c = EditMask.at(MaskOffset - 1);
  const char16_t u = c.unicode();
  if (u == mDirLiteral || u == mDirReverse || u == mDirUpperCase || u == mDirLowerCase) return mcDirective;
  if (u == mMskTimeSeparator || u == mMskDateSeparator) return mcIntlLiteral;
  if (IsRequiredMaskChar(c)) return mcMask;
  if (IsOptionalMaskChar(c)) return mcMaskOpt;
  return mcLiteral;
}

// The reverse directive counts wherever it stands in the mask part, while case directives count
// only when they come before MaskOffset.
TMaskDirectives MaskGetCurrentDirectives(const String& EditMask, Integer MaskOffset) {
  TMaskDirectives d;
  const Integer sep = MaskGetFldSeparator(EditMask);
  const Integer body = sep > 0 ? sep - 1 : Integer(EditMask.size());
  bool escaped = false;
  int casing = 0;
  for (Integer i = 0; i < body; ++i) {
    const QChar c = EditMask.at(i);
    if (i == MaskOffset - 1 && escaped) d << mdLiteralChar;
    if (escaped) {
      escaped = false;
      continue;
    }
    if (c == QChar(mDirLiteral)) {
      escaped = true;
      continue;
    }
    if (c == QChar(mDirReverse)) d << mdReverseDir;
    if (i < MaskOffset - 1) {
      if (c == QChar(mDirUpperCase)) {
        // An upper and a lower case directive side by side end the casing in force. The extra step
        // keeps the second one from being read as a directive of its own.
        if (i + 1 < body && EditMask.at(i + 1) == QChar(mDirLowerCase)) {
          casing = 0;
          ++i;
        } else {
          casing = 1;
        }
      } else if (c == QChar(mDirLowerCase)) {
        if (i + 1 < body && EditMask.at(i + 1) == QChar(mDirUpperCase)) {
          casing = 0;
          ++i;
        } else {
          casing = 2;
        }
      }
    }
  }
  if (casing == 1) d << mdUpperCase;
  if (casing == 2) d << mdLowerCase;
  return d;
}

namespace mask_detail {
// Turns the mask part into cells. Directives yield no cell: case directives affect the input cells
// after them, the reverse directive the whole mask. An upper case directive followed by two alpha
// characters gives two input cells with Case 1.
TParsedMask ParseMask(const String& EditMask) {
  TParsedMask m;
  const Integer sep = MaskGetFldSeparator(EditMask);
  const Integer body = sep > 0 ? sep - 1 : Integer(EditMask.size());
  int casing = 0;
  for (Integer i = 0; i < body; ++i) {
    const QChar c = EditMask.at(i);
    const char16_t u = c.unicode();
    TMaskCell cell;
    if (u == mDirLiteral) {
      // A literal directive at the very end has nothing to escape and is dropped.
      if (i + 1 >= body) break;
      // The escaped character is taken as it stands, so an escaped date or time separator is not
      // replaced by the one from FormatSettings.
      cell.Literal = EditMask.at(++i);
      m.Cells.push_back(cell);
      continue;
    }
    if (u == mDirReverse) {
      m.Reverse = true;
      continue;
    }
    if (u == mDirUpperCase || u == mDirLowerCase) {
      const char16_t other = u == mDirUpperCase ? mDirLowerCase : mDirUpperCase;
      if (i + 1 < body && EditMask.at(i + 1).unicode() == other) {
        casing = 0;
        ++i;
      } else {
        casing = u == mDirUpperCase ? 1 : 2;
      }
      continue;
    }
    if (IsRequiredMaskChar(c) || IsOptionalMaskChar(c)) {
      cell.Input = true;
      cell.Kind = u;
      cell.Case = casing;
      cell.Required = IsRequiredMaskChar(c);
    } else {
      // The separators of FormatSettings are read at parsing time, so a later change there does
      // not reach a mask already parsed.
      cell.Literal = MaskIntlLiteralToChar(c);
    }
    m.Cells.push_back(cell);
  }
  m.SaveLiterals = MaskGetMaskSave(EditMask);
  m.Blank = MaskGetMaskBlank(EditMask);
  return m;
}

// For an input cell, Ch is converted to the cell's case before the test, and the caller gets the
// converted character back even when the result is false.
bool AcceptChar(const TMaskCell& Cell, QChar& Ch) {
  if (!Cell.Input) return Ch == Cell.Literal;
  if (Cell.Case == 1) Ch = Ch.toUpper();
  else if (Cell.Case == 2) Ch = Ch.toLower();
  switch (Cell.Kind) {
    case mMskNumeric:
    case mMskNumericOpt:
      return Ch.isDigit();
    case mMskNumSymOpt:
      return Ch.isDigit() || Ch == QLatin1Char('+') || Ch == QLatin1Char('-');
    case mMskAlpha:
    case mMskAlphaOpt:
      return Ch.isLetter();
    case mMskAlphaNum:
    case mMskAlphaNumOpt:
      return Ch.isLetterOrNumber();
    default:
      // The remaining kinds take whatever is not a control character below 32, spaces included.
      return Ch.unicode() >= 32;
  }
}

namespace {
// Lays out a Value that may contain the literals. With two inputs, a literal '-', two more inputs
// and the blank '_', "1-23" gives "1_-23" and "1234" gives "12-34". In a reversed mask "1-23"
// gives "_1-23".
String PadInputs(const TParsedMask& M, const String& Value, QChar Blank) {
  String out;
  const Integer n = Integer(M.Cells.size());
  Integer v = 0;
  for (Integer i = 0; i < n;) {
    const TMaskCell& cell = M.Cells[size_t(i)];
    if (!cell.Input) {
      out += cell.Literal;
      // The literal is written either way but consumed from Value only when it is there, so values
      // with and without literals both fit.
      if (v < Value.size() && Value.at(v) == cell.Literal) ++v;
      ++i;
      continue;
    }
    Integer j = i;
    while (j < n && M.Cells[size_t(j)].Input) ++j;
    const Integer len = j - i;
    Integer stop = Integer(Value.size());
    if (j < n) {
      // The run ends at the literal that follows it, or after as many characters as it has.
      const qsizetype t = Value.indexOf(M.Cells[size_t(j)].Literal, v);
      stop = t >= 0 ? Integer(t) : std::min<Integer>(Integer(Value.size()), v + len);
    }
    String seg = Value.mid(v, stop - v);
    v = stop;
    // Characters beyond the run's length are lost, not carried into the next run, because v
    // already stands at stop. A reversed mask keeps the last ones, otherwise the first are kept.
    if (seg.size() > len) seg = M.Reverse ? seg.right(len) : seg.left(len);
    if (M.Reverse) seg = seg.rightJustified(len, QLatin1Char(' '));
    else seg = seg.leftJustified(len, QLatin1Char(' '));
    // Spaces stand for unfilled positions, whether they come from the padding or from Value.
    seg.replace(QLatin1Char(' '), Blank);
    out += seg;
    i = j;
  }
  return out;
}

// Puts Value into the input cells alone, without looking for literals, so a literal in Value would
// take up an input cell. Surplus characters are dropped, at the front in a reversed mask and
// otherwise at the end.
String FillInputs(const TParsedMask& M, const String& Value, QChar Blank) {
  const Integer n = Integer(M.Cells.size());
  String out(n, QChar());
  std::vector<Integer> inputs;
  for (Integer i = 0; i < n; ++i) {
    if (M.Cells[size_t(i)].Input) inputs.push_back(i);
    else out[i] = M.Cells[size_t(i)].Literal;
  }
  for (Integer k : inputs) out[k] = Blank;
  // In a reversed mask with four inputs, the value "12" gives cnt 2, and its characters go to the
  // third and fourth input.
  const Integer cnt = std::min<Integer>(Integer(inputs.size()), Integer(Value.size()));
  for (Integer k = 0; k < cnt; ++k) {
    // With "!" the value fills the last positions.
    const Integer cellPos = M.Reverse ? inputs[inputs.size() - size_t(cnt) + size_t(k)] : inputs[size_t(k)];
    const QChar c = M.Reverse ? Value.at(Value.size() - cnt + k) : Value.at(k);
    out[cellPos] = c == QLatin1Char(' ') ? Blank : c;
  }
  return out;
}
}  // namespace

// Takes the blanks out of each run of inputs and pads the run with spaces to its full width, so
// later runs keep their place: without saved literals "1_-23" gives "1 23", which FillInputs turns
// back into "1_-23". A gap inside a run closes up, so "_2-34" gives "2 34" when the mask is not
// reversed.
String TextFromEditText(const TParsedMask& M, const String& EditText) {
  String out;
  String seg;
  Integer segLen = 0;
  auto flush = [&] {
    if (segLen == 0) return;
    if (M.Reverse) out += seg.rightJustified(segLen, QLatin1Char(' '));
    else out += seg.leftJustified(segLen, QLatin1Char(' '));
    seg.clear();
    segLen = 0;
  };
  for (Integer i = 0; i < Integer(M.Cells.size()); ++i) {
    const TMaskCell& cell = M.Cells[size_t(i)];
    if (cell.Input) {
      ++segLen;
      const QChar c = i < EditText.size() ? EditText.at(i) : M.Blank;
      if (c != M.Blank) seg += c;
    } else {
      flush();
      if (M.SaveLiterals) out += cell.Literal;
    }
  }
  flush();
  return out;
}

String EditTextFromText(const TParsedMask& M, const String& Text) {
  // Must match what TextFromEditText produced: text with literals is aligned by them, text without
  // them by counting input cells.
  return M.SaveLiterals ? PadInputs(M, Text, M.Blank) : FillInputs(M, Text, M.Blank);
}

// Returns the 0-based position of the first input cell whose character does not fit, or -1.
// Positions past the end of EditText count as blank.
Integer FindInvalid(const TParsedMask& M, const String& EditText) {
  for (Integer i = 0; i < Integer(M.Cells.size()); ++i) {
    const TMaskCell& cell = M.Cells[size_t(i)];
    if (!cell.Input) continue;
    // A copy, so the case conversion in AcceptChar does not reach EditText.
    QChar c = i < EditText.size() ? EditText.at(i) : M.Blank;
    const bool blank = c == M.Blank;
    const bool space = c == QLatin1Char(' ');
    // A required cell must be filled, and a typed space satisfies only the kind mMskAscii.
    // Optional cells may hold a blank or a space.
    if (cell.Required && (blank || (space && cell.Kind != mMskAscii))) return i;
    if (!blank && !space && !AcceptChar(cell, c)) return i;
  }
  return -1;
}
}  // namespace mask_detail

using namespace mask_detail;

Integer MaskOffsetToOffset(const String& EditMask, Integer MaskOffset) {
  // Cells before the mask character at MaskOffset.
  const Integer sep = MaskGetFldSeparator(EditMask);
  // The clamp keeps the fields out of the prefix that is parsed. With an upper case directive
  // followed by two alpha characters, MaskOffset 3 gives 1, because the directive has no cell.
  const Integer body = sep > 0 ? sep - 1 : Integer(EditMask.size());
  return Integer(ParseMask(EditMask.left(std::clamp(MaskOffset - 1, 0, body))).Cells.size());
}

String PadInputLiterals(const String& EditMask, const String& Value, QChar Blank) {
  return mask_detail::PadInputs(ParseMask(EditMask), Value, Blank);
}

String MaskDoFormatText(const String& EditMask, const String& Value, QChar Blank) {
  return mask_detail::FillInputs(ParseMask(EditMask), Value, Blank);
}

// Shows unfilled positions as spaces instead of the mask's own blank. A mask without cells returns
// the value unchanged.
String FormatMaskText(const String& EditMask, const String& Value) {
  const TParsedMask m = ParseMask(EditMask);
  if (m.Empty()) return Value;
  return m.SaveLiterals ? mask_detail::PadInputs(m, Value, QLatin1Char(' '))
                        : mask_detail::FillInputs(m, Value, QLatin1Char(' '));
}

// ---- TCustomMaskEdit -----------------------------------------------------------------------------------------
TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

String TCustomMaskEdit::GetText() const {
  if (!IsMasked()) return TCustomEdit::GetText();
  return TextFromEditText(FMask, FText);
}

// Value is edit text, with literals and blanks in place. While FRawText is set, SetTextValue
// passes it on unformatted instead of running it through the mask a second time.
void TCustomMaskEdit::SetEditText(const String& Value) {
  if (FText == Value) return;
  FRawText = true;
  auto Cleanup = ScopeGuard([&] { FRawText = false; });
  SetTextBuf(Value);
}

void TCustomMaskEdit::SetTextValue(const String& Value) {
  // During loading the text is kept as it comes, because Loaded puts it through the mask once the
  // properties are there.
  if (FRawText || !IsMasked() || ComponentState().Contains(csLoading)) {
    TCustomEdit::SetTextValue(Value);
    return;
  }
  TCustomEdit::SetTextValue(EditTextFromText(FMask, Value));
}

void TCustomMaskEdit::Loaded() {
  TCustomEdit::Loaded();
  if (IsMasked()) {
    // The layout's Text is the program's text: show it through the mask.
    TCustomEdit::SetMaxLength(MaskLength());
    ShowText(FText = EditTextFromText(FMask, FText));
  }
}

void TCustomMaskEdit::SetEditMask(const String& Value) {
  if (Value == FEditMask) return;
  // Only the mask is recorded here; Loaded then sets the length and formats the text, whichever of
  // the two properties came first.
  if (ComponentState().Contains(csLoading)) {
    FEditMask = Value;
    FMask = ParseMask(Value);
    return;
  }
  // The typed characters stay; the new mask's literals come in.
  String inputs;
  if (IsMasked()) {
    for (Integer i = 0; i < MaskLength(); ++i)
      if (FMask.Cells[size_t(i)].Input) {
        const QChar c = i < FText.size() ? FText.at(i) : FMask.Blank;
        // Blanks are carried as spaces, which FillInputs turns into the new mask's blank, so gaps
        // survive a change of blank character.
        inputs += c == FMask.Blank ? QChar(QLatin1Char(' ')) : c;
      }
  } else {
    inputs = FText;
  }
  FEditMask = Value;
  FMask = ParseMask(Value);
  String edit;
  if (IsMasked()) {
    edit = FillInputs(FMask, inputs, FMask.Blank);
    TCustomEdit::SetMaxLength(MaskLength());
  } else {
    // When the mask is removed, the input characters stay without the literals; if they are
    // nothing but spaces, the text becomes empty.
    edit = inputs.trimmed().isEmpty() ? String() : inputs;
  }
  SetEditText(edit);
}

void TCustomMaskEdit::SetMaxLength(Integer Value) {
  // Under a mask the length is fixed at one character per cell, so Value is ignored.
  TCustomEdit::SetMaxLength(IsMasked() ? MaskLength() : Value);
}

// The cell at Pos itself counts. MaskLength() means that no input cell follows, and it also serves
// as the cursor position behind the last cell.
Integer TCustomMaskEdit::NextInput(Integer Pos) const {
  for (Integer i = std::max(0, Pos); i < MaskLength(); ++i)
    if (FMask.Cells[size_t(i)].Input) return i;
  return MaskLength();
}

// Looks strictly before Pos, unlike NextInput, and returns -1 when there is no input cell there.
Integer TCustomMaskEdit::PrevInput(Integer Pos) const {
  for (Integer i = std::min(Pos, MaskLength()) - 1; i >= 0; --i)
    if (FMask.Cells[size_t(i)].Input) return i;
  return -1;
}

// To is exclusive. Input characters are blanked rather than removed and literals stay, so each
// position keeps matching its cell.
void TCustomMaskEdit::ClearRange(String& S, Integer From, Integer To) const {
  for (Integer i = std::max(0, From); i < std::min<Integer>(To, Integer(S.size())); ++i)
    if (i < MaskLength() && FMask.Cells[size_t(i)].Input) S[i] = FMask.Blank;
}

void TCustomMaskEdit::PutEditText(const String& Value, Integer Cursor, bool ByUser) {
  if (FEdit) {
    ++FSyncing;
    FEdit->setText(Value);
    FEdit->setCursorPosition(std::clamp(Cursor, 0, Integer(Value.size())));
    // setText resets the line edit's modified flag, so for user input it has to be set again
    // afterwards.
    if (ByUser) FEdit->setModified(true);
    --FSyncing;
  } else {
    FSelStartNoHandle = std::clamp(Cursor, 0, Integer(Value.size()));
    FSelLengthNoHandle = 0;
    if (ByUser) FModifiedNoHandle = true;
  }
  const bool changed = FText != Value;
  FText = Value;
  // Comes last, so that a handler finds FText and the cursor already up to date.
  if (changed && ByUser) Change();
}

void TCustomMaskEdit::SetCursorPos(Integer Pos) {
  Pos = std::clamp(Pos, 0, Integer(FText.size()));
  if (FEdit) {
    FEdit->deselect();
    FEdit->setCursorPosition(Pos);
  } else {
    FSelStartNoHandle = Pos;
    FSelLengthNoHandle = 0;
  }
}

bool TCustomMaskEdit::IsValidChar(QChar& Ch, Integer Pos) {
  if (Pos < 0 || Pos >= MaskLength()) return false;
  return AcceptChar(FMask.Cells[size_t(Pos)], Ch);
}

bool TCustomMaskEdit::InputChar(QChar Ch) {
  String s = FText;
  // A text shorter than the mask is completed with the mask's literals and blanks.
  if (s.size() < MaskLength()) s = PadInputs(FMask, s, FMask.Blank);
  Integer start = SelStart();
  const Integer len = SelLength();
  Integer pos = NextInput(start);
  // Typing over a literal that is the character typed just steps over it.
  if (len == 0 && start < MaskLength() && !FMask.Cells[size_t(start)].Input &&
      FMask.Cells[size_t(start)].Literal == Ch) {
    SetCursorPos(NextInput(start + 1));
    return true;
  }
  if (pos >= MaskLength()) return false;
  QChar c = Ch;
  // Checked before the selection is cleared, so a refused character leaves text and selection as
  // they were.
  if (!IsValidChar(c, pos)) return false;
  if (len > 0) {
    ClearRange(s, start, start + len);
    pos = NextInput(start);
  }
  // The character replaces the one in its cell and nothing shifts. The cursor then goes to the
  // next input cell, past the literals in between.
  s[pos] = c;
  PutEditText(s, NextInput(pos + 1), true);
  return true;
}

// Blanks cells without shifting the rest. With a literal at position 2 and inputs around it,
// Backspace at 3 skips the literal, blanks position 1 and leaves the cursor there. Delete takes
// the first input cell at or after the cursor.
void TCustomMaskEdit::DeleteKeys(Word Key) {
  String s = FText;
  if (s.size() < MaskLength()) s = PadInputs(FMask, s, FMask.Blank);
  const Integer start = SelStart(), len = SelLength();
  Integer cursor = start;
  if (len > 0) {
    ClearRange(s, start, start + len);
  } else if (Key == VK_BACK) {
    const Integer p = PrevInput(start);
    if (p < 0) return;
    s[p] = FMask.Blank;
    cursor = p;
  } else {
    const Integer p = NextInput(start);
    if (p >= MaskLength()) return;
    s[p] = FMask.Blank;
    cursor = p;
  }
  PutEditText(s, cursor, true);
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (!IsMasked() || Key == 0) return;
  if (Key == VK_ESCAPE && Shift.Empty() && Modified()) {
    Reset();
    Key = 0;
    return;
  }
  if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
  const bool shift = Shift.Contains(ssShift);
  switch (Key) {
    case VK_BACK:
    case VK_DELETE:
      if (shift && Key == VK_DELETE) return;  // Shift+Del cuts
      if (!ReadOnly() && EditCanModify()) DeleteKeys(Key);
      // The key is used up even when the text may not be changed; otherwise the line edit could
      // delete characters itself and put the text out of step with the cells.
      Key = 0;
      return;
    case VK_LEFT:
      if (shift) return;
      {
        const Integer p = PrevInput(SelStart());
        SetCursorPos(p >= 0 ? p : NextInput(0));
      }
      Key = 0;
      return;
    case VK_RIGHT:
      if (shift) return;
      {
        // With a selection the search begins at its end: start 1 and length 3 give from 3, so it
        // looks from position 4 on.
        const Integer from = SelLength() > 0 ? SelStart() + SelLength() - 1 : SelStart();
        SetCursorPos(std::min(NextInput(from + 1), MaskLength()));
      }
      Key = 0;
      return;
    case VK_HOME:
      if (shift) return;
      SetCursorPos(NextInput(0));
      Key = 0;
      return;
    case VK_END:
      if (shift) return;
      SetCursorPos(MaskLength());
      Key = 0;
      return;
    default:
      return;
  }
}

void TCustomMaskEdit::KeyPress(Char& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key.isNull()) return;
  const char16_t ch = Key.unicode();
  if (ch == 8) {
    Key = QChar();  // Backspace was done on the key itself
    return;
  }
  if (ch < 32 || ch == 127) return;
  if (ReadOnly() || !EditCanModify() || !InputChar(Key)) MessageBeep(0);
  // InputChar has already entered or refused the character, so Key is cleared to keep it from
  // being entered a second time.
  Key = QChar();
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !Modified()) return;
  const Integer pos = FindInvalid(FMask, FText);
  if (pos < 0) return;
  if (!ComponentState().Contains(csDesigning)) {
    // Tells CMEnter that the focus returns after a failed check, so it keeps FOldValue and Escape
    // can still bring back the text from before the change.
    FReEnter = true;
    if (CanFocus() && !Focused()) SetFocus();
  }
  // The cursor is placed first because ValidateError throws.
  SetCursorPos(pos);
  ValidateError();
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  throw EDBEditError(SMaskEditErr);
}

void TCustomMaskEdit::Reset() {
  if (!Modified()) return;
  // FOldValue is edit text saved by CMEnter, so it goes back through SetEditText and not through
  // the mask.
  SetEditText(FOldValue);
  SetModified(false);
}

void TCustomMaskEdit::CMEnter(TCMEnter& Message) {
  if (!IsMasked() || ComponentState().Contains(csDesigning)) {
    TCustomEdit::Dispatch(&Message);
    return;
  }
  if (!FReEnter) FOldValue = FText;
  FReEnter = false;
  TCustomEdit::Dispatch(&Message);
  // Without a selection the cursor moves to the next input cell or, when none follows, back to the
  // first one.
  if (SelLength() == 0) SetCursorPos(NextInput(SelStart()) < MaskLength() ? NextInput(SelStart()) : NextInput(0));
}

void TCustomMaskEdit::CMExit(TCMExit& Message) {
  // When the text does not fit the mask this throws, and the inherited handling of the exit is not
  // reached.
  if (IsMasked() && !ComponentState().Contains(csDesigning)) ValidateEdit();
  TCustomEdit::Dispatch(&Message);
}

void TCustomMaskEdit::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  if (m.Msg == CM_WANTSPECIALKEY) {
    // Escape resets a changed masked text instead of closing the dialog.
    m.Result = (LoWord(m.WParam) == VK_ESCAPE && IsMasked() && Modified()) ? 1 : 0;
    return;
  }
  if (IsMasked() && !stdctrls_detail::IsNativeMessage(this, m)) {
    switch (m.Msg) {
      case WM_CUT:
      case WM_CLEAR: {
        if (m.Msg == WM_CUT && SelLength() > 0) QApplication::clipboard()->setText(SelText());
        if (ReadOnly() || !EditCanModify() || SelLength() == 0) return;
        String s = FText;
        // The selected inputs are blanked in place and the literals stay, as with the Delete key.
        ClearRange(s, SelStart(), SelStart() + SelLength());
        PutEditText(s, SelStart(), true);
        return;
      }
      case WM_PASTE:
      case EM_REPLACESEL: {
        if (ReadOnly() || !EditCanModify()) return;
        const String t = m.Msg == WM_PASTE ? QApplication::clipboard()->text()
                                           : (m.LParam ? *reinterpret_cast<const String*>(m.LParam) : String());
        // Each character takes the same path as a typed one, and those that do not fit are
        // skipped. Pasting "12-34" into digit cells around a literal '-' works: after the 2 the
        // cursor is already behind the literal, so '-' is refused and 3 and 4 fill the next cells.
        for (QChar c : t) InputChar(c);
        return;
      }
      default:
        break;
    }
  }
  TCustomEdit::DefaultHandler(MessagePtr);
}
