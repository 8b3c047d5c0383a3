/*
 * Stateless helpers that cut, compare, search, replace and split text, mostly thin layers over
 * QString and the SysUtils routines. Among the comparing and replacing functions, names ending in
 * Str heed case and names ending in Text ignore it. The Ansi names give the same results as their
 * plain twins, so a change to one has to be carried to the other where it does not simply forward.
 * Character positions count from 1, while the list lookups return an index from 0, or -1 for no
 * match.
 */
#include "framework/rtl/StrUtils.h"

#include "framework/rtl/SysUtils.h"

// The guard is needed because QString::left returns the whole text for a negative count: -1 on
// "abc" would give "abc" instead of nothing.
String LeftStr(const String& AText, Integer ACount) { return ACount > 0 ? AText.left(ACount) : String(); }

String RightStr(const String& AText, Integer ACount) { return ACount > 0 ? AText.right(ACount) : String(); }

String MidStr(const String& AText, Integer AStart, Integer ACount) { return Copy(AText, AStart, ACount); }

bool AnsiStartsStr(const String& ASubText, const String& AText) { return AText.startsWith(ASubText); }
bool AnsiEndsStr(const String& ASubText, const String& AText) { return AText.endsWith(ASubText); }
bool AnsiStartsText(const String& ASubText, const String& AText) {
  return AText.startsWith(ASubText, Qt::CaseInsensitive);
}
bool AnsiEndsText(const String& ASubText, const String& AText) { return AText.endsWith(ASubText, Qt::CaseInsensitive); }
bool StartsStr(const String& ASubText, const String& AText) { return AText.startsWith(ASubText); }
bool EndsStr(const String& ASubText, const String& AText) { return AText.endsWith(ASubText); }
bool StartsText(const String& ASubText, const String& AText) { return AText.startsWith(ASubText, Qt::CaseInsensitive); }
bool EndsText(const String& ASubText, const String& AText) { return AText.endsWith(ASubText, Qt::CaseInsensitive); }
bool AnsiContainsStr(const String& AText, const String& ASubText) { return AText.contains(ASubText); }
bool AnsiContainsText(const String& AText, const String& ASubText) {
  return AText.contains(ASubText, Qt::CaseInsensitive);
}
bool ContainsStr(const String& AText, const String& ASubText) { return AText.contains(ASubText); }
bool ContainsText(const String& AText, const String& ASubText) { return AText.contains(ASubText, Qt::CaseInsensitive); }

String ReplaceStr(const String& AText, const String& AFromText, const String& AToText) {
  return StringReplace(AText, AFromText, AToText, {rfReplaceAll});
}
String ReplaceText(const String& AText, const String& AFromText, const String& AToText) {
  return StringReplace(AText, AFromText, AToText, {rfReplaceAll, rfIgnoreCase});
}
String AnsiReplaceStr(const String& AText, const String& AFromText, const String& AToText) {
  return ReplaceStr(AText, AFromText, AToText);
}
String AnsiReplaceText(const String& AText, const String& AFromText, const String& AToText) {
  return ReplaceText(AText, AFromText, AToText);
}

String DupeString(const String& AText, Integer ACount) { return ACount > 0 ? AText.repeated(ACount) : String(); }

String ReverseString(const String& AText) {
  String r(AText.size(), Qt::Uninitialized);
  for (qsizetype i = 0, n = AText.size(); i < n; ++i) r[i] = AText.at(n - 1 - i);
  // Surrogate pairs stay in their order so that the characters survive.
  for (qsizetype i = 0; i + 1 < r.size(); ++i)
    if (r.at(i).isLowSurrogate() && r.at(i + 1).isHighSurrogate()) {
      // Plain reversal turns the pair D83D DE00 into DE00 D83D, which is no character; the swap
      // restores it.
      std::swap(r[i], r[i + 1]);
      // Steps past the mended pair, so that its low half is not swapped again with a lone high
      // half behind it.
      ++i;
    }
  return r;
}

String AnsiReverseString(const String& AText) { return ReverseString(AText); }

// StuffString("abcdef", 2, 3, "X") keeps "a", adds "X" and resumes at index 2 - 1 + 3 = 4, giving
// "aXef". The sum is made in qsizetype so that a huge ALength, meaning "to the end", does not
// overflow Integer.
String StuffString(const String& AText, Integer AStart, Integer ALength, const String& ASubText) {
  if (AStart < 1) AStart = 1;
  if (ALength < 0) ALength = 0;
  return Copy(AText, 1, AStart - 1) + ASubText + AText.mid(qsizetype(AStart) - 1 + ALength);
}

Integer PosEx(const String& SubStr, const String& S, Integer Offset) { return Pos(SubStr, S, Offset); }

// Each character of Delimiters separates on its own, and neighbouring ones leave an empty piece:
// "a,;b" split by ",;" gives "a", "", "b". An empty text gives an empty list, not one empty piece.
QStringList SplitString(const String& S, const String& Delimiters) {
  QStringList r;
  if (S.isEmpty()) return r;
  qsizetype start = 0;
  for (qsizetype i = 0; i < S.size(); ++i)
    if (Delimiters.contains(S.at(i))) {
      r << S.mid(start, i - start);
      start = i + 1;
    }
  // Added even when empty, so "a," gives "a" and "".
  r << S.mid(start);
  return r;
}

// Both texts are evaluated before the call, unlike with ?:, so neither argument may rely on AValue
// having been tested.
String IfThen(bool AValue, const String& ATrue, const String& AFalse) { return AValue ? ATrue : AFalse; }

Integer IndexStr(const String& AText, const QStringList& AValues) { return Integer(AValues.indexOf(AText)); }

Integer IndexText(const String& AText, const QStringList& AValues) {
  for (qsizetype i = 0; i < AValues.size(); ++i)
    if (AText.compare(AValues.at(i), Qt::CaseInsensitive) == 0) return Integer(i);
  return -1;
}

Integer AnsiIndexStr(const String& AText, const QStringList& AValues) { return IndexStr(AText, AValues); }
Integer AnsiIndexText(const String& AText, const QStringList& AValues) { return IndexText(AText, AValues); }
bool MatchStr(const String& AText, const QStringList& AValues) { return IndexStr(AText, AValues) >= 0; }
bool MatchText(const String& AText, const QStringList& AValues) { return IndexText(AText, AValues) >= 0; }
bool AnsiMatchStr(const String& AText, const QStringList& AValues) { return MatchStr(AText, AValues); }
bool AnsiMatchText(const String& AText, const QStringList& AValues) { return MatchText(AText, AValues); }
