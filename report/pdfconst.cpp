// The dictionary of per-font overrides and the glyph names of the PDF font encodings.
#include "report/pdfconst.h"

#include <unordered_map>

// Two independent helpers serve the PDF export here: a string dictionary kept as two parallel
// lists, and a function that turns one UTF-16 code unit into a glyph name. Dictionary lookups and
// removals share one linear search, and the index it finds is used in both lists, so a change to
// one list has to be made to the other as well. The name function narrows the character down by
// range: empty results first, then two directly indexed tables, arithmetic for the Russian
// letters, a hash map of single characters, and last a name built from the hexadecimal code. Its
// tables never change, so calls do not depend on each other.
IMPLEMENT_CLASS(TDictionary, TObject)

TDictionary::TDictionary() : FKeys(new TStringList()), FValues(new TStringList()) {}

// The dictionary owns both lists, so the pointers handed out by Keys() and Values() end with it.
// Clear must come before the deletes because it works on the lists.
TDictionary::~TDictionary() {
  Clear();
  delete FKeys;
  delete FValues;
}

// Does not look for an existing key: a repeated key adds a second pair at the end, hidden from
// lookups by the first. Adding "Arial" with "x" and then "ARIAL" with "y" gives a Count of 2,
// while Value("arial") still returns "x". Both appends land on the same index as long as nobody
// sorts or edits one list alone through Keys() or Values().
void TDictionary::Add(const String& Key, const String& Value) {
  FKeys->Add(Key);
  FValues->Add(Value);
}

// Scans from the front, so the oldest of several equal keys wins and the cost grows with the
// number of pairs. Returns -1 for an unknown key and for an empty dictionary; the callers test for
// a negative index before using it.
Integer TDictionary::Find(const String& Key) const {
  for (Integer i = 0; i < FKeys->Count(); ++i)
    if (FKeys->Strings(i).compare(Key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// An unknown key and a key stored with an empty value both give an empty string; only KeyExists
// tells the two apart.
String TDictionary::Value(const String& Key) const {
  const Integer i = Find(Key);
  return i < 0 ? String() : FValues->Strings(i);
}

bool TDictionary::KeyExists(const String& Key) const { return Find(Key) >= 0; }

// Removes just the first matching pair. If the key was added twice, the later pair then becomes
// the one that lookups find.
void TDictionary::RemoveKey(const String& Key) {
  const Integer i = Find(Key);
  if (i < 0) return;
  // One index serves both lists, so the pairs behind it move down together. Deleting from one list
  // alone would give each later key its neighbour's value.
  FKeys->Delete(i);
  FValues->Delete(i);
}

// The index is passed on unchecked and runs from 0 to Count() - 1. RemoveKey shifts the positions
// behind the removed pair, so an index kept across a removal may name another key.
String TDictionary::Key(Integer Index) const { return FKeys->Strings(Index); }
// The key list answers for both, since they have equal length; repeated keys count separately.
Integer TDictionary::Count() const { return FKeys->Count(); }

// Both lists are emptied together to keep them in step; the list objects stay, so the dictionary
// can be filled again.
void TDictionary::Clear() {
  FKeys->Clear();
  FValues->Clear();
}

namespace {
// Names of the printable characters of the single-byte Western and Cyrillic code pages.
const char* const Ascii[95] = {"space",       "exclam",
                               "quotedbl",    "numbersign",
                               "dollar",      "percent",
                               "ampersand",   "quotesingle",
                               "parenleft",   "parenright",
                               "asterisk",    "plus",
                               "comma",       "hyphen",
                               "period",      "slash",
                               "zero",        "one",
                               "two",         "three",
                               "four",        "five",
                               "six",         "seven",
                               "eight",       "nine",
                               "colon",       "semicolon",
                               "less",        "equal",
                               "greater",     "question",
                               "at",          "A",
                               "B",           "C",
                               "D",           "E",
                               "F",           "G",
                               "H",           "I",
                               "J",           "K",
                               "L",           "M",
                               "N",           "O",
                               "P",           "Q",
                               "R",           "S",
                               "T",           "U",
                               "V",           "W",
                               "X",           "Y",
                               "Z",           "bracketleft",
                               "backslash",   "bracketright",
                               "asciicircum", "underscore",
                               "grave",       "a",
                               "b",           "c",
                               "d",           "e",
                               "f",           "g",
                               "h",           "i",
                               "j",           "k",
                               "l",           "m",
                               "n",           "o",
                               "p",           "q",
                               "r",           "s",
                               "t",           "u",
                               "v",           "w",
                               "x",           "y",
                               "z",           "braceleft",
                               "bar",         "braceright",
                               "asciitilde"};
// Indexed by code minus 0xA0, so position is meaning: inserting or dropping an entry would misname
// all characters after it. U+00E9, for example, is entry 0x49 = 73, "eacute". U+00A0 shares the
// name "space" with U+0020, and U+00AD carries the same "uni" form that the fallback in
// PDFGlyphName would build.
const char* const Latin1[96] = {
    "space",       "exclamdown",  "cent",           "sterling",     "currency",      "yen",           "brokenbar",
    "section",     "dieresis",    "copyright",      "ordfeminine",  "guillemotleft", "logicalnot",    "uni00AD",
    "registered",  "macron",      "degree",         "plusminus",    "twosuperior",   "threesuperior", "acute",
    "mu",          "paragraph",   "periodcentered", "cedilla",      "onesuperior",   "ordmasculine",  "guillemotright",
    "onequarter",  "onehalf",     "threequarters",  "questiondown", "Agrave",        "Aacute",        "Acircumflex",
    "Atilde",      "Adieresis",   "Aring",          "AE",           "Ccedilla",      "Egrave",        "Eacute",
    "Ecircumflex", "Edieresis",   "Igrave",         "Iacute",       "Icircumflex",   "Idieresis",     "Eth",
    "Ntilde",      "Ograve",      "Oacute",         "Ocircumflex",  "Otilde",        "Odieresis",     "multiply",
    "Oslash",      "Ugrave",      "Uacute",         "Ucircumflex",  "Udieresis",     "Yacute",        "Thorn",
    "germandbls",  "agrave",      "aacute",         "acircumflex",  "atilde",        "adieresis",     "aring",
    "ae",          "ccedilla",    "egrave",         "eacute",       "ecircumflex",   "edieresis",     "igrave",
    "iacute",      "icircumflex", "idieresis",      "eth",          "ntilde",        "ograve",        "oacute",
    "ocircumflex", "otilde",      "odieresis",      "divide",       "oslash",        "ugrave",        "uacute",
    "ucircumflex", "udieresis",   "yacute",         "thorn",        "ydieresis"};
// Characters that neither table nor the alphabet arithmetic covers: typographic signs, a few Latin
// letters, and the Cyrillic letters outside the run from А to я, among them Ё and ё. The map is
// built on the first call and then shared; its values are string literals, so the pointers stay
// valid for the whole run.
const std::unordered_map<char16_t, const char*>& Others() {
  static const std::unordered_map<char16_t, const char*> M = {{0x0152, "OE"},
                                                              {0x0153, "oe"},
                                                              {0x0160, "Scaron"},
                                                              {0x0161, "scaron"},
                                                              {0x0178, "Ydieresis"},
                                                              {0x017D, "Zcaron"},
                                                              {0x017E, "zcaron"},
                                                              {0x0192, "florin"},
                                                              {0x02C6, "circumflex"},
                                                              {0x02DC, "tilde"},
                                                              {0x2013, "endash"},
                                                              {0x2014, "emdash"},
                                                              {0x2018, "quoteleft"},
                                                              {0x2019, "quoteright"},
                                                              {0x201A, "quotesinglbase"},
                                                              {0x201C, "quotedblleft"},
                                                              {0x201D, "quotedblright"},
                                                              {0x201E, "quotedblbase"},
                                                              {0x2020, "dagger"},
                                                              {0x2021, "daggerdbl"},
                                                              {0x2022, "bullet"},
                                                              {0x2026, "ellipsis"},
                                                              {0x2030, "perthousand"},
                                                              {0x2039, "guilsinglleft"},
                                                              {0x203A, "guilsinglright"},
                                                              {0x20AC, "Euro"},
                                                              {0x2122, "trademark"},
                                                              {0x2116, "afii61352"},
                                                              {0x0401, "afii10023"},
                                                              {0x0402, "afii10051"},
                                                              {0x0403, "afii10052"},
                                                              {0x0404, "afii10053"},
                                                              {0x0405, "afii10054"},
                                                              {0x0406, "afii10055"},
                                                              {0x0407, "afii10056"},
                                                              {0x0408, "afii10057"},
                                                              {0x0409, "afii10058"},
                                                              {0x040A, "afii10059"},
                                                              {0x040B, "afii10060"},
                                                              {0x040C, "afii10061"},
                                                              {0x040E, "afii10062"},
                                                              {0x040F, "afii10145"},
                                                              {0x0451, "afii10071"},
                                                              {0x0452, "afii10099"},
                                                              {0x0453, "afii10100"},
                                                              {0x0454, "afii10101"},
                                                              {0x0455, "afii10102"},
                                                              {0x0456, "afii10103"},
                                                              {0x0457, "afii10104"},
                                                              {0x0458, "afii10105"},
                                                              {0x0459, "afii10106"},
                                                              {0x045A, "afii10107"},
                                                              {0x045B, "afii10108"},
                                                              {0x045C, "afii10109"},
                                                              {0x045E, "afii10110"},
                                                              {0x045F, "afii10193"},
                                                              {0x0490, "afii10050"},
                                                              {0x0491, "afii10098"}};
  return M;
}
}  // namespace

// Takes a single code unit, so a character beyond U+FFFF cannot be named: each of its two
// surrogate halves yields an empty string.
String PDFGlyphName(char16_t Ch) {
  // These tests also protect the table lookups below: a code under 0x20, or one from 0x7F to 0x9F,
  // would otherwise give a negative index into Ascii or Latin1.
  if (Ch < 0x20 || (Ch >= 0x7F && Ch < 0xA0) || (Ch >= 0xD800 && Ch < 0xE000) || Ch == 0xFFFD) return String();
  // The 95 entries run from 0x20 to 0x7E: "A" is 0x41 - 0x20 = 33, and the tilde, 0x7E, is the
  // last one at 94.
  if (Ch < 0x7F) return QString::fromLatin1(Ascii[Ch - 0x20]);
  if (Ch <= 0xFF) return QString::fromLatin1(Latin1[Ch - 0xA0]);
  // The Russian alphabet: А..Я with Ё after Е, then а..я with ё after е.
  if (Ch >= 0x0410 && Ch <= 0x042F) return QStringLiteral("afii%1").arg(10017 + (Ch - 0x0410) + (Ch > 0x0415 ? 1 : 0));
  // The afii numbers keep a place for ё right after е, whereas Unicode has it outside the run at
  // U+0451. So letters after е are moved on by one: е gives 10065 + 5 = 10070, ж gives 10065 + 6 +
  // 1 = 10072, and the free 10071 belongs to ё in the map. The capitals follow the same scheme
  // from 10017.
  if (Ch >= 0x0430 && Ch <= 0x044F) return QStringLiteral("afii%1").arg(10065 + (Ch - 0x0430) + (Ch > 0x0435 ? 1 : 0));
  const auto& M = Others();
  if (auto it = M.find(Ch); it != M.end()) return QString::fromLatin1(it->second);
  // The code is padded to four hexadecimal digits. toUpper is there for the digits but changes the
  // prefix too, so the prefix is put back in lower case: U+03C0 goes from "uni03c0" over "UNI03C0"
  // to "uni03C0".
  return QStringLiteral("uni%1")
      .arg(unsigned(Ch), 4, 16, QLatin1Char('0'))
      .toUpper()
      .replace(0, 3, QStringLiteral("uni"));
}
