#include "framework/rtl/ResStrings.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <vector>

namespace {
// One placeholder of a format: %N of QString::arg, or the Nth unnumbered one of Format (%s, %d, %.2f ...).
struct TResStringHolder {
  bool Numbered = false;
  int Index = 0;
};

// A format cut into its literal runs and placeholders: Parts[i] is literal text when Holders[i] is absent.
struct TResStringPiece {
  String Literal;
  bool IsHolder = false;
  TResStringHolder Holder;
};

std::vector<TResStringPiece> SplitResStringFormat(const String& Format) {
  std::vector<TResStringPiece> Pieces;
  String Run;
  int Unnumbered = 0;
  auto Flush = [&] {
    if (!Run.isEmpty()) Pieces.push_back({Run, false, {}});
    Run.clear();
  };
  static const QRegularExpression FormatSpec(QStringLiteral("\\G-?\\d*(?:\\.\\d+)?[sdgfenmuxpSDGFENMUXP]"));
  for (qsizetype I = 0; I < Format.size(); ++I) {
    const QChar C = Format.at(I);
    if (C != u'%' || I + 1 == Format.size()) {
      Run += C;
      continue;
    }
    const QChar Next = Format.at(I + 1);
    if (Next == u'%') {
      Run += u'%';
      ++I;
      continue;
    }
    if (Next >= u'1' && Next <= u'9') {
      qsizetype End = I + 2;
      if (End < Format.size() && Format.at(End).isDigit()) ++End;
      Flush();
      Pieces.push_back({String(), true, {true, Format.mid(I + 1, End - I - 1).toInt()}});
      I = End - 1;
      continue;
    }
    const QRegularExpressionMatch M = FormatSpec.match(Format, I + 1);
    if (!M.hasMatch()) {
      Run += C;
      continue;
    }
    Flush();
    Pieces.push_back({String(), true, {false, ++Unnumbered}});
    I += M.capturedLength();
  }
  Flush();
  return Pieces;
}

// A registered format that holds placeholders, made into a pattern that finds its arguments in a message.
struct TResStringPattern {
  String English;
  QRegularExpression Pattern;
  std::vector<TResStringHolder> Holders;  // one per capture, in the pattern's order
  qsizetype LiteralLength = 0;            // how much of a message the format fixes: the longest match wins
};

struct TResStringTable {
  QHash<String, String> Texts;
  std::vector<TResStringPattern> Patterns;
  qsizetype PatternsOf = -1;  // Texts.size() when Patterns were made
};

struct TResStringRegistry {
  QMutex Lock;
  QHash<QString, TResStringTable> Tables;
  QStringList Clashes;
};

TResStringRegistry& ResStringRegistry() {
  static TResStringRegistry R;
  return R;
}

// The chosen table: the only translated language is Russian; false is English (no table).
std::atomic<bool> RussianChosen{false};
const char* const RussianLanguage = "ru";

void MakeResStringPatterns(TResStringTable& T) {
  if (T.PatternsOf == T.Texts.size()) return;
  T.Patterns.clear();
  for (auto It = T.Texts.cbegin(); It != T.Texts.cend(); ++It) {
    TResStringPattern P;
    P.English = It.key();
    String Regex = QStringLiteral("\\A");
    for (const TResStringPiece& Piece : SplitResStringFormat(It.key())) {
      if (Piece.IsHolder) {
        Regex += QStringLiteral("(.*?)");
        P.Holders.push_back(Piece.Holder);
      } else {
        Regex += QRegularExpression::escape(Piece.Literal);
        P.LiteralLength += Piece.Literal.trimmed().size();
      }
    }
    // A format of placeholders alone would take any message for its own.
    if (P.Holders.empty() || P.LiteralLength == 0) continue;
    P.Pattern = QRegularExpression(Regex + QStringLiteral("\\z"), QRegularExpression::DotMatchesEverythingOption);
    T.Patterns.push_back(std::move(P));
  }
  T.PatternsOf = T.Texts.size();
}

String TranslateResStringLine(TResStringTable& T, const String& Line, int Depth);

// The translated format with the message's arguments put in its placeholders.
String FillResStringFormat(TResStringTable& T, const String& Translated, const TResStringPattern& P,
                           const QRegularExpressionMatch& M, int Depth) {
  auto Argument = [&](const TResStringHolder& H) -> String {
    for (size_t I = 0; I < P.Holders.size(); ++I)
      if (P.Holders[I].Numbered == H.Numbered && P.Holders[I].Index == H.Index)
        return TranslateResStringLine(T, M.captured(int(I) + 1), Depth + 1);
    return String();
  };
  String Out;
  for (const TResStringPiece& Piece : SplitResStringFormat(Translated))
    Out += Piece.IsHolder ? Argument(Piece.Holder) : Piece.Literal;
  return Out;
}

String TranslateResStringLine(TResStringTable& T, const String& Line, int Depth) {
  if (Line.isEmpty()) return Line;
  // An argument is a file name, a value typed, or the system's words (a reason): only words of the table that are
  // a phrase are put into the language, so that a file named as a caption of the table keeps its name.
  if (Depth > 0 && !Line.trimmed().contains(u' ')) return Line;
  const auto Exact = T.Texts.constFind(Line);
  if (Exact != T.Texts.cend()) return *Exact;
  if (Depth > 1) return Line;
  MakeResStringPatterns(T);
  const TResStringPattern* Best = nullptr;
  QRegularExpressionMatch BestMatch;
  for (const TResStringPattern& P : T.Patterns) {
    if (Best && P.LiteralLength <= Best->LiteralLength) continue;
    QRegularExpressionMatch M = P.Pattern.match(Line);
    if (!M.hasMatch()) continue;
    Best = &P;
    BestMatch = M;
  }
  if (!Best) {
    // The full stop that a box adds to a sentence (TApplication::ShowException) is no part of the text.
    if (Line.endsWith(u'.') && !Line.endsWith(QStringLiteral(".."))) {
      const String Bare = Line.chopped(1);
      const String Translated = TranslateResStringLine(T, Bare, Depth);
      if (Translated != Bare) return Translated.endsWith(u'.') ? Translated : Translated + u'.';
    }
    return Line;
  }
  return FillResStringFormat(T, T.Texts.value(Best->English), *Best, BestMatch, Depth);
}
}  // namespace

int RegisterResStrings(const char* Language, std::initializer_list<TResStringPair> Pairs) {
  TResStringRegistry& R = ResStringRegistry();
  QMutexLocker Locker(&R.Lock);
  TResStringTable& T = R.Tables[QString::fromLatin1(Language)];
  for (const TResStringPair& P : Pairs) {
    const String English = QString::fromUtf16(P.English);
    const String Translated = QString::fromUtf16(P.Translated);
    const auto Old = T.Texts.constFind(English);
    if (Old == T.Texts.cend())
      T.Texts.insert(English, Translated);
    else if (*Old != Translated)
      R.Clashes << English + QStringLiteral(" -> ") + *Old + QStringLiteral(" | ") + Translated;
  }
  return int(Pairs.size());
}

QStringList ResStringClashes() {
  TResStringRegistry& R = ResStringRegistry();
  QMutexLocker Locker(&R.Lock);
  return R.Clashes;
}

void SetResStringLanguage(const String& LocaleName) {
  // The one place that tells the languages apart: "ru" alone or with its territory.
  const String Language = LocaleName.section(u'_', 0, 0).section(u'-', 0, 0).toLower();
  RussianChosen = Language == QLatin1String(RussianLanguage);
}

void SetResStringLanguageFromLocale() { SetResStringLanguage(QLocale().name()); }

String ResStringLanguage() { return RussianChosen ? QString::fromLatin1(RussianLanguage) : String(); }

String LoadResString(const String& English) {
  if (!RussianChosen) return English;
  TResStringRegistry& R = ResStringRegistry();
  QMutexLocker Locker(&R.Lock);
  const TResStringTable& T = R.Tables[QString::fromLatin1(RussianLanguage)];
  return T.Texts.value(English, English);
}

String LoadResString(const char16_t* English) { return LoadResString(QString::fromUtf16(English)); }

String TranslateMessage(const String& Message) {
  if (!RussianChosen || Message.isEmpty()) return Message;
  TResStringRegistry& R = ResStringRegistry();
  QMutexLocker Locker(&R.Lock);
  TResStringTable& T = R.Tables[QString::fromLatin1(RussianLanguage)];
  const String Whole = TranslateResStringLine(T, Message, 0);
  if (Whole != Message || !Message.contains(u'\n')) return Whole;
  QStringList Lines = Message.split(u'\n');
  for (String& Line : Lines) Line = TranslateResStringLine(T, Line, 0);
  return Lines.join(u'\n');
}
