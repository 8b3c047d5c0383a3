// Masked edits and the edit-mask routines.
//
// An edit mask has up to three fields separated by ";": the mask itself, a flag whether the literal
// characters are kept in the text ("0": no; anything else or nothing: yes) and the blank character shown
// for positions not yet typed ("_" when not given). "!90/90/0000;1;_" is a date in the pinned locale's
// format ("__.__.____" while empty).
//
// Mask characters: 0 digit (required), 9 digit (optional), # digit or sign (optional), L letter
// (required), l letter (optional), A letter or digit (required), a letter or digit (optional), C any
// character (required), c any character (optional); > upper case for what follows, < lower case, <> no
// conversion; \ the next character is a literal; ! optional characters show as leading blanks in Text
// (trailing without it); : and / are the locale's time and date separators. Anything else is a literal.
//
// EditText is what the window shows (literals and blank characters); Text is what the program reads: the
// typed characters with spaces for the untyped ones, the literals only when the mask keeps them.
#pragma once

#include "framework/controls/StdCtrls.h"

DECLARE_EXCEPTION(EDBEditError, Exception)

enum TMaskCharType { mcNone, mcLiteral, mcIntlLiteral, mcDirective, mcMask, mcMaskOpt, mcFieldSeparator, mcField };
enum TMaskDirective { mdReverseDir, mdUpperCase, mdLowerCase, mdLiteralChar };
using TMaskDirectives = TSet<TMaskDirective, 8>;
using TEditMask = String;
using TMaskedText = String;

inline constexpr char16_t mDirReverse = u'!';
inline constexpr char16_t mDirUpperCase = u'>';
inline constexpr char16_t mDirLowerCase = u'<';
inline constexpr char16_t mDirLiteral = u'\\';
inline constexpr char16_t mMskAlpha = u'L';
inline constexpr char16_t mMskAlphaOpt = u'l';
inline constexpr char16_t mMskAlphaNum = u'A';
inline constexpr char16_t mMskAlphaNumOpt = u'a';
inline constexpr char16_t mMskAscii = u'C';
inline constexpr char16_t mMskAsciiOpt = u'c';
inline constexpr char16_t mMskNumeric = u'0';
inline constexpr char16_t mMskNumericOpt = u'9';
inline constexpr char16_t mMskNumSymOpt = u'#';
inline constexpr char16_t mMskTimeSeparator = u':';
inline constexpr char16_t mMskDateSeparator = u'/';
inline constexpr char16_t MaskFieldSeparator = u';';
inline constexpr char16_t MaskNoSave = u'0';
inline constexpr char16_t DefaultBlank = u'_';

// "Invalid input value. Use escape key to abandon changes"
extern const char* const SMaskEditErr;

// The kind of the character at MaskOffset (from 1) of the whole mask text.
TMaskCharType MaskGetCharType(const String& EditMask, Integer MaskOffset);
// The directives in force at MaskOffset (from 1).
TMaskDirectives MaskGetCurrentDirectives(const String& EditMask, Integer MaskOffset);
// ':' and '/' as the locale's separators; other characters unchanged.
QChar MaskIntlLiteralToChar(QChar IChar);
// Whether the text keeps the mask's literals (the second field is not "0").
bool MaskGetMaskSave(const String& EditMask);
// The blank character (the third field, "_" when absent).
QChar MaskGetMaskBlank(const String& EditMask);
// Position (from 1) of the ";" that ends the mask field; -1 when the mask has no other fields.
Integer MaskGetFldSeparator(const String& EditMask);
// The position in the edit text (from 0) of the character at MaskOffset (from 1) of the mask.
Integer MaskOffsetToOffset(const String& EditMask, Integer MaskOffset);
// Value (with literals) spread over the mask's input positions: each run of input positions takes the
// characters of Value up to the literal that follows it, padded with Blank (on the left with "!").
String PadInputLiterals(const String& EditMask, const String& Value, QChar Blank);
// Value (without literals) put into the mask's input positions in order (from the end with "!"), the
// literals added and missing characters shown as Blank.
String MaskDoFormatText(const String& EditMask, const String& Value, QChar Blank);
// The text a masked edit shows for Value, with spaces for blanks.
String FormatMaskText(const String& EditMask, const String& Value);

namespace mask_detail {
struct TMaskCell {
  bool Input = false;
  QChar Literal;        // literal cells: the character shown
  char16_t Kind = 0;    // input cells: the mask character (0 9 # L l A a C c)
  int Case = 0;         // 0 none, 1 upper, 2 lower
  bool Required = false;
};
struct TParsedMask {
  std::vector<TMaskCell> Cells;
  bool Reverse = false;
  bool SaveLiterals = true;
  QChar Blank = QChar(DefaultBlank);
  bool Empty() const { return Cells.empty(); }
};
TParsedMask ParseMask(const String& EditMask);
// Whether Ch may go into Cell; Ch is case-converted by the cell's directive.
bool AcceptChar(const TMaskCell& Cell, QChar& Ch);
// The program's text from an edit text, and an edit text from the program's text.
String TextFromEditText(const TParsedMask& Mask, const String& EditText);
String EditTextFromText(const TParsedMask& Mask, const String& Text);
// Position (from 0) of the first required input left blank or holding a character its cell refuses;
// -1 when the edit text is complete.
Integer FindInvalid(const TParsedMask& Mask, const String& EditText);
}  // namespace mask_detail

class TCustomMaskEdit : public TCustomEdit {
  DECLARE_CLASS(TCustomMaskEdit, TCustomEdit)
  PUBLISHED_ACCESS(TCustomMaskEdit);

 public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  const String& EditMask() const { return FEditMask; }
  virtual void SetEditMask(const String& Value);
  bool IsMasked() const { return !FMask.Empty(); }
  // The window's text: literals and blank characters included.
  String EditText() const { return FText; }
  void SetEditText(const String& Value);
  String GetText() const override;
  // Raises EDBEditError with SMaskEditErr (and puts the caret on the first bad position) when a masked,
  // modified text misses a required character.
  virtual void ValidateEdit();
  // Back to the text the edit had when it got the focus.
  void Reset();
  virtual bool EditCanModify() { return true; }
  void SetMaxLength(Integer Value) override;
  void DefaultHandler(void* Message) override;
  void Loaded() override;

 protected:
  void SetTextValue(const String& Value) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  virtual void ValidateError();
  // Whether the character is accepted at the edit-text position Pos (the cell there).
  virtual bool IsValidChar(QChar& Ch, Integer Pos);
  Integer MaskLength() const { return Integer(FMask.Cells.size()); }

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_ENTER, TCMEnter, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TCMExit, CMExit)
  END_MESSAGE_MAP(TCustomEdit)
  void CMEnter(TCMEnter& Message);
  void CMExit(TCMExit& Message);

 private:
  Integer NextInput(Integer Pos) const;  // first input cell at or after Pos (MaskLength when none)
  Integer PrevInput(Integer Pos) const;  // last input cell before Pos (-1 when none)
  void PutEditText(const String& Value, Integer Cursor, bool ByUser);
  void ClearRange(String& S, Integer From, Integer To) const;
  bool InputChar(QChar Ch);
  void DeleteKeys(Word Key);
  void SetCursorPos(Integer Pos);
  mask_detail::TParsedMask FMask;
  String FEditMask;
  String FOldValue;
  bool FRawText = false;
  bool FReEnter = false;
};

class TMaskEdit : public TCustomMaskEdit {
  DECLARE_CLASS(TMaskEdit, TCustomMaskEdit)
 public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};
