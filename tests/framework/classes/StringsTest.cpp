/*
 * Checks the string list through its public calls: ordering and duplicates, name and value lines,
 * delimited and plain text, encodings, streams and files, change events and object ownership.
 * Table-driven tests build a new list for each row, so settings do not carry over, and set the
 * parsing or formatting rules before the text is read or built. Whole contents are compared as
 * string arrays, refusals by the message of the list's own exception. The closing part derives a
 * small list from the abstract base to test the inherited line replacement by itself.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "framework/rtl/Classes.h"
#include "tests/common/TestTools.h"

namespace {

QStringList Lines(const TStrings& L) { return L.ToStringArray(); }

String ErrorOf(const std::function<void()>& F) {
  return TestTools::MessageOf<EStringListError>(F, QStringLiteral("<no error>"));
}

// Static, hence shared between tests: a test has to zero it before creating objects.
struct TCounted : TObject {
  static inline int Alive = 0;
  TCounted() { ++Alive; }
  ~TCounted() override { --Alive; }
};

}  // namespace

TEST(TStringListTest, SortedDuplicatesPolicies) {
  struct Case {
    TDuplicates Dup;
    Integer Count;
  } cases[] = {{dupIgnore, 3}, {dupAccept, 4}};
  for (const auto& c : cases) {
    TStringList L;
    L.SetSorted(true);
    L.SetDuplicates(c.Dup);
    L.Add(QStringLiteral("b"));
    L.Add(QStringLiteral("c"));
    L.Add(QStringLiteral("a"));
    // Index 1 is right under both policies: dupIgnore reports the "b" already there, while
    // dupAccept puts the new line in front of it, giving a B b c.
    const Integer I = L.Add(QStringLiteral("B"));  // case-insensitive duplicate of "b"
    EXPECT_EQ(I, 1);
    EXPECT_EQ(L.Count(), c.Count);
    EXPECT_EQ(L[0], QStringLiteral("a"));
  }
  TStringList L;
  L.SetSorted(true);
  L.SetDuplicates(dupError);
  L.Add(QStringLiteral("x"));
  EXPECT_EQ(ErrorOf([&] { L.Add(QStringLiteral("X")); }), QStringLiteral("String list does not allow duplicates"));
  EXPECT_EQ(L.Count(), 1);
}

TEST(TStringListTest, CaseRulesForIndexOfFindAndSort) {
  TStringList L;
  // Indexes here are 0 to 5 in the order given; "Ель" at 3 and "ель" at 4 differ in case alone,
  // which the lookups below use to tell the two case rules apart.
  L.AddStrings(QStringList{"яблоко", "Ёлка", "арбуз", "Ель", "ель", "Банан"});
  EXPECT_EQ(L.IndexOf(QStringLiteral("АРБУЗ")), 2);  // case-insensitive by default
  EXPECT_EQ(L.IndexOf(QStringLiteral("ЕЛЬ")), 3) << "the first of the equal ones";
  EXPECT_EQ(L.IndexOf(QStringLiteral("ёлка")), 1);
  EXPECT_EQ(L.IndexOf(QStringLiteral("елка")), -1) << "ё is no е here";
  EXPECT_EQ(L.IndexOf(QStringLiteral("банан ")), -1);
  L.SetCaseSensitive(true);
  EXPECT_EQ(L.IndexOf(QStringLiteral("АРБУЗ")), -1);
  EXPECT_EQ(L.IndexOf(QStringLiteral("ель")), 4);
  EXPECT_EQ(L.IndexOf(QStringLiteral("Банан")), 5);
  L.SetCaseSensitive(false);

  // Turning sorting on reorders the lines already present, so the indexes above no longer hold.
  L.SetSorted(true);
  // Russian collation, letters without case.
  const QStringList Sorted = Lines(L);
  EXPECT_EQ(Sorted.mid(0, 2), (QStringList{"арбуз", "Банан"}));
  EXPECT_EQ(Sorted.last(), QStringLiteral("яблоко"));
  // Ё (U+0401) sorts among the letters, not before А as its code point would put it.
  EXPECT_GT(Sorted.indexOf("Ёлка"), 1);
  for (Integer i = 0; i + 1 < L.Count(); ++i) EXPECT_LE(AnsiCompareText(L[i], L[i + 1]), 0);

  Integer Index = -1;
  EXPECT_TRUE(L.Find(QStringLiteral("БАНАН"), Index));
  EXPECT_EQ(Index, 1);
  // A failed Find still sets Index: "вишня" belongs after "арбуз" and "Банан", hence 2.
  EXPECT_FALSE(L.Find(QStringLiteral("вишня"), Index));
  EXPECT_EQ(Index, 2);  // insertion point

  // Switching the case rule re-sorts and keeps the list sorted, so binary search stays right and new lines
  // still go to their places.
  L.SetCaseSensitive(true);
  EXPECT_TRUE(L.Sorted());
  // Lookup must now tell "Ель" from "ель", so each line has to come back exactly as it was, not
  // merely as an equal one.
  for (const String& S : Sorted) EXPECT_EQ(L[L.IndexOf(S)], S);
  EXPECT_EQ(L.Add(QStringLiteral("вишня")), 2);
  // The check uses the case-sensitive comparison because the list's order follows the rule now in
  // force.
  for (Integer i = 0; i + 1 < L.Count(); ++i) EXPECT_LE(AnsiCompareStr(L[i], L[i + 1]), 0) << i;
}

TEST(TStringListTest, FindReturnsFirstOfEqualRunWhenAcceptingDuplicates) {
  // The arguments are the duplicates policy, sorted, and case-sensitive; the last is off, so "B"
  // matches the three "b" lines.
  TStringList L(dupAccept, true, false);
  for (const char* s : {"a", "b", "b", "b", "c"}) L.Add(QString::fromLatin1(s));
  Integer Index = -1;
  EXPECT_TRUE(L.Find(QStringLiteral("B"), Index));
  // The middle of the five lines is index 2, already a match. A binary search that stopped at its
  // first hit would return 2, so it has to go on to the left.
  EXPECT_EQ(Index, 1);
}

TEST(TStringListTest, SortedListRefusesPositionalEditsWithoutLosingLines) {
  TStringList L;
  L.AddStrings(QStringList{"c", "a", "b"});
  L.SetSorted(true);
  // Insert, SetStrings and Move would each let the caller choose a position and so break the order
  // that binary search depends on.
  const String Msg = QStringLiteral("Operation not allowed on sorted list");
  EXPECT_EQ(ErrorOf([&] { L.Insert(0, "z"); }), Msg);
  EXPECT_EQ(ErrorOf([&] { L.SetStrings(0, "z"); }), Msg);
  EXPECT_EQ(ErrorOf([&] { L.Move(0, 2); }), Msg);
  EXPECT_EQ(Lines(L), (QStringList{"a", "b", "c"}));
  // Delete cannot disturb the order, so it is allowed on a sorted list and fails here only because
  // 3 is past the last line.
  EXPECT_EQ(ErrorOf([&] { L.Delete(3); }), QStringLiteral("List index out of bounds (3)"));
  EXPECT_EQ(ErrorOf([&] { L.Objects(-1); }), QStringLiteral("List index out of bounds (-1)"));
}

TEST(TStringListTest, MoveExchangeAndBadTargetsLoseNothing) {
  TStringList L;
  L.AddStrings(QStringList{"0", "1", "2", "3"});
  L.Move(0, 3);
  EXPECT_EQ(Lines(L), (QStringList{"1", "2", "3", "0"}));
  // Continues from 1 2 3 0: the move gives 1 0 2 3, the exchange of both ends 3 0 2 1.
  L.Move(3, 1);
  L.Exchange(0, 3);
  EXPECT_EQ(Lines(L), (QStringList{"3", "0", "2", "1"}));
  // The target is one past the last line. It has to be checked before the line is taken out, or
  // the line would be lost; the count below confirms it is not.
  EXPECT_THROW(L.Move(1, 4), EStringListError);
  EXPECT_EQ(L.Count(), 4);
}

TEST(TStringListTest, NamesAndValues) {
  TStringList L;
  // Only the first separator splits a line, so "Path=a=b" has the value "a=b". "flag" has no name
  // at all, and "=empty" has an empty name with a value.
  L.SetText(QStringLiteral("Server=db1\r\nflag\r\nPath=a=b\r\n=empty"));
  EXPECT_EQ(L.Values(QStringLiteral("SERVER")), QStringLiteral("db1"));
  EXPECT_EQ(L.Values(QStringLiteral("Path")), QStringLiteral("a=b"));
  EXPECT_EQ(L.Names(1), QString());
  EXPECT_EQ(L.ValueFromIndex(1), QString());  // a line without separator has no value
  EXPECT_EQ(L.Names(3), QString());
  EXPECT_EQ(L.ValueFromIndex(3), QStringLiteral("empty"));
  EXPECT_EQ(L.IndexOfName(QStringLiteral("path")), 2);

  // Step by step: Server is changed in place, Port is appended, flag stays, and Path goes, leaving
  // Server=db2, flag, =empty, Port=5432. Setting the value at index 1 then rewrites "flag" with
  // its empty name, which gives "=on".
  L.SetValues(QStringLiteral("Server"), QStringLiteral("db2"));
  L.SetValues(QStringLiteral("Port"), QStringLiteral("5432"));
  L.SetValues(QStringLiteral("flag"), QString());  // not a name: nothing to delete
  L.SetValues(QStringLiteral("Path"), QString());  // empty value deletes the line
  L.SetValueFromIndex(1, QStringLiteral("on"));
  EXPECT_EQ(Lines(L), (QStringList{"Server=db2", "=on", "=empty", "Port=5432"}));

  L.SetNameValueSeparator(u':');
  L.Clear();
  L.AddPair(QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(L[0], QStringLiteral("k:v"));
  EXPECT_EQ(L.Values(QStringLiteral("K")), QStringLiteral("v"));
}

TEST(TStringListTest, DelimitedTextBuilds) {
  // Quotes go around an item only where reading it back would otherwise go wrong, and a quote
  // inside is doubled. A list with one empty line gives a pair of quotes, since an empty text
  // already means no lines. In strict mode a blank is ordinary text, so "c d" stays bare.
  struct Case {
    QStringList Items;
    QChar Delimiter;
    bool Strict;
    const char* Expected;
  } cases[] = {
      {{"a", "b c", "q\"x", ""}, u',', false, "a,\"b c\",\"q\"\"x\","},
      {{""}, u',', false, "\"\""},
      {{}, u',', false, ""},
      {{"a;b", "c d"}, u';', true, "\"a;b\";c d"},
      {{"tab\there", "x,y"}, u',', false, "\"tab\there\",\"x,y\""},
  };
  for (const auto& c : cases) {
    TStringList L;
    L.SetDelimiter(c.Delimiter);
    L.SetStrictDelimiter(c.Strict);
    L.AddStrings(c.Items);
    EXPECT_EQ(L.DelimitedText(), QString::fromUtf8(c.Expected)) << c.Items.join('|').toStdString();
  }
}

TEST(TStringListTest, DelimitedTextParses) {
  // A delimiter at the end stands for one more empty item, so "," gives two, whereas an empty text
  // gives none. Outside strict mode, blanks around an item are dropped, and a closing quote ends
  // the item even with no delimiter after it: "a"b,c reads as a, b and c.
  struct Case {
    const char* Text;
    QChar Delimiter;
    bool Strict;
    QStringList Expected;
  } cases[] = {
      {"a, b ,\"c d\",,", u',', false, {"a", "b", "c d", "", ""}},
      {"a b", u',', false, {"a", "b"}},  // blanks separate too unless strict
      {" a b;c ", u';', true, {" a b", "c "}},
      {"\"a\"b,c", u',', false, {"a", "b", "c"}},
      {"\"say \"\"hi\"\"\",x", u',', false, {"say \"hi\"", "x"}},
      {"\"unterminated text", u',', false, {"unterminated text"}},  // nothing of it is lost
      {"", u',', false, {}},
      {",", u',', false, {"", ""}},
  };
  for (const auto& c : cases) {
    TStringList L;
    L.SetDelimiter(c.Delimiter);
    L.SetStrictDelimiter(c.Strict);
    L.SetDelimitedText(QString::fromUtf8(c.Text));
    EXPECT_EQ(Lines(L), c.Expected) << c.Text;
  }
}

TEST(TStringListTest, DelimitedAndCommaTextRoundTrip) {
  // Holds what is easily lost: empty items in the middle and at the end, a leading blank, a quote,
  // and the delimiters themselves.
  const QStringList Items{"plain", "", "with space", " lead", "q\"uote", "comma,in", "semi;colon", "кириллица", ""};
  // Both lists need the same delimiter and strictness, because the text does not record the rules
  // it was written with.
  for (bool Strict : {false, true})
    for (QChar Delim : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
      TStringList A, B;
      A.SetDelimiter(Delim);
      A.SetStrictDelimiter(Strict);
      B.SetDelimiter(Delim);
      B.SetStrictDelimiter(Strict);
      A.AddStrings(Items);
      B.SetDelimitedText(A.DelimitedText());
      EXPECT_EQ(Lines(B), Items) << A.DelimitedText().toStdString();
    }
  TStringList A, B;
  A.AddStrings(Items);
  A.SetDelimiter(u';');  // CommaText ignores the list's own delimiter settings
  B.SetCommaText(A.CommaText());
  EXPECT_EQ(Lines(B), Items);
  // Seven characters cover "plain" and two commas: the empty second item is written as nothing
  // between them, even though the list's own delimiter is a semicolon.
  EXPECT_EQ(A.CommaText().left(7), QStringLiteral("plain,,"));
}

TEST(TStringListTest, TextLineBreaks) {
  // CR LF, a lone CR and a lone LF each end one line. A break at the very end closes the last line
  // instead of opening an empty one, so "a\r\n" is one line and "a\r\n\r\n" two. LF followed by CR
  // is no pair and counts as two breaks.
  struct Case {
    const char* In;
    QStringList Lines;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"", {}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TStringList L;
    L.SetText(QString::fromLatin1(c.In));
    EXPECT_EQ(Lines(L), c.Lines) << c.In;
  }
  TStringList L;
  // The length is passed because conversion from a plain C string would stop at the NUL: x, NUL,
  // y, LF and z make 5.
  L.SetText(QString::fromUtf8("x\0y\nz", 5));
  EXPECT_EQ(L[0], QString::fromUtf8("x\0y", 3));  // an embedded NUL does not end the text
  L.SetText(QStringLiteral("a\nb"));
  EXPECT_EQ(L.Text(), QStringLiteral("a\r\nb\r\n"));
  L.SetTrailingLineBreak(false);
  EXPECT_EQ(L.Text(), QStringLiteral("a\r\nb"));
  L.SetLineBreak(QStringLiteral("||"));
  EXPECT_EQ(L.Text(), QStringLiteral("a||b"));
  // With a line break of its own the list splits at that alone, so LF stays inside the second
  // line; the final "||" adds no empty line.
  L.SetText(QStringLiteral("1||2\n3||"));
  EXPECT_EQ(Lines(L), (QStringList{"1", "2\n3"}));
}

TEST(TStringListTest, LoadDetectsBomAndDefaultsToCp1251) {
  const QByteArray Cp1251("\xcf\xf0\xe8\xe2\xe5\xf2\r\n\xec\xe8\xf0");  // "Привет", "мир"
  const QByteArray Utf8 = QStringLiteral("Привет\r\nмир").toUtf8();
  QByteArray Utf16Le("\xff\xfe"), Utf16Be("\xfe\xff");
  // Builds both byte orders by hand, independently of the encoder under test. These texts break
  // lines with LF and the others with CR LF, yet all must load as the same two lines.
  for (QChar c : QStringLiteral("Привет\nмир")) {
    Utf16Le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    Utf16Be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
  }
  struct Case {
    QByteArray Bytes;
    Integer CodePage;
  } cases[] = {{Cp1251, 1251}, {"\xef\xbb\xbf" + Utf8, 65001}, {Utf16Le, 1200}, {Utf16Be, 1201}};
  for (const auto& c : cases) {
    TBytesStream S(c.Bytes);
    TStringList L;
    L.LoadFromStream(&S);
    EXPECT_EQ(Lines(L), (QStringList{"Привет", "мир"})) << c.CodePage;
    // ASSERT rather than EXPECT, since the next line dereferences the pointer.
    ASSERT_NE(L.Encoding(), nullptr);
    EXPECT_EQ(L.Encoding()->CodePage(), c.CodePage);
  }
}

TEST(TStringListTest, SaveKeepsLoadedEncodingAndHonoursWriteBom) {
  TStringList L;
  L.Add(QStringLiteral("Щука"));
  TBytesStream Ansi;
  L.SaveToStream(&Ansi);
  EXPECT_EQ(Ansi.Bytes(), QByteArray("\xd9\xf3\xea\xe0\r\n"));  // default: ANSI, no BOM

  TBytesStream In(QByteArray("\xef\xbb\xbf") + QStringLiteral("Ёж").toUtf8());
  L.LoadFromStream(&In);
  TBytesStream Out;
  L.SaveToStream(&Out);  // the encoding found on load is kept, BOM included
  EXPECT_EQ(Out.Bytes(), QByteArray("\xef\xbb\xbf") + QStringLiteral("Ёж\r\n").toUtf8());
  L.SetWriteBOM(false);
  TBytesStream NoBom;
  // The encoding passed in wins over the UTF-8 kept from loading. Four UTF-16 units make 8 bytes;
  // a BOM would make it 10.
  L.SaveToStream(&NoBom, TEncoding::Unicode());
  EXPECT_EQ(NoBom.Bytes().size(), 8);  // two characters and CR LF in UTF-16, no BOM
}

TEST(TStringListTest, FileRoundTripUnderCyrillicName) {
  QTemporaryDir Dir;
  const String Name = Dir.filePath(QStringLiteral("список.txt"));
  TStringList A, B;
  A.AddStrings(QStringList{"первая", "second", ""});
  A.SaveToFile(Name, TEncoding::UTF8());
  // No encoding is passed, so the one used for saving has to be recognised from the file itself.
  // The empty last line survives because it is saved with a line break of its own.
  B.LoadFromFile(Name);
  EXPECT_TRUE(B.Equals(&A));
  // A file that cannot be opened must fail before the old lines are cleared, which the comparison
  // after it verifies.
  EXPECT_THROW(B.LoadFromFile(Dir.filePath("missing.txt")), EFOpenError);
  EXPECT_TRUE(B.Equals(&A));
}

TEST(TStringListTest, UpdateBlocksFireChangeEventsOnce) {
  TStringList L;
  int Changing = 0, Changed = 0;
  L.OnChanging = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &L);
    ++Changing;
  };
  L.OnChange = [&](TObject*) { ++Changed; };
  L.Add(QStringLiteral("x"));
  EXPECT_EQ(Changed, 1);
  Changing = Changed = 0;
  // Only the outermost pair counts: OnChanging fires at the first BeginUpdate, OnChange at the
  // EndUpdate that matches it, however many edits lie between.
  L.BeginUpdate();
  L.BeginUpdate();
  L.Add(QStringLiteral("a"));
  L.Delete(0);
  L.EndUpdate();
  EXPECT_EQ(Changed, 0);
  L.EndUpdate();
  L.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(Changing, 1);
  EXPECT_EQ(Changed, 1);
  Changing = Changed = 0;
  // Each of these touches several lines but must report itself as a single change, so three calls
  // give three of each event.
  L.SetText(QStringLiteral("1\n2\n3"));
  L.SetCommaText(QStringLiteral("a,b"));
  L.Sort();
  EXPECT_EQ(Changing, 3);
  EXPECT_EQ(Changed, 3);
}

TEST(TStringListTest, OwnedObjectsAreFreedButNotWhenMoved) {
  TCounted::Alive = 0;
  {
    // The argument makes the list own its objects and free them along with their lines.
    TStringList L(true);
    L.AddObject(QStringLiteral("a"), new TCounted);
    L.AddObject(QStringLiteral("b"), new TCounted);
    L.AddObject(QStringLiteral("c"), new TCounted);
    TObject* B = L.Objects(1);
    // Moving takes a line out and puts it back elsewhere, so its object must not be freed on the
    // way; the order becomes b a c.
    L.Move(1, 0);
    EXPECT_EQ(L.Objects(0), B);
    EXPECT_EQ(TCounted::Alive, 3);
    L.Delete(2);
    EXPECT_EQ(TCounted::Alive, 2);
  }
  EXPECT_EQ(TCounted::Alive, 0);
}

// An owned object may tidy its owner up as it goes (an update block around removing itself); the list being freed
// tells no one of that, since its handlers' owners may be gone already.
TEST(TStringListTest, FreeingTheListFiresNoChangeEvents) {
  // Its destructor calls back into the list, so the list has to stay usable while it frees its
  // objects. The line may already be gone by then, hence the check for a negative index.
  struct TSelfRemoving : TObject {
    TStringList* Owner = nullptr;
    ~TSelfRemoving() override {
      Owner->BeginUpdate();
      const Integer I = Owner->IndexOfObject(this);
      if (I >= 0) Owner->Delete(I);
      Owner->EndUpdate();
    }
  };
  // Declared outside the block so that it outlives the list whose handlers refer to it.
  int Events = 0;
  {
    TStringList L(true);
    L.OnChanging = [&](TObject*) { ++Events; };
    L.OnChange = [&](TObject*) { ++Events; };
    for (const char* s : {"a", "b"}) {
      auto* O = new TSelfRemoving;
      // Has to be set before the object can be freed, since the destructor uses Owner without a
      // null check.
      O->Owner = &L;
      L.AddObject(QString::fromLatin1(s), O);
    }
    // Discards the events fired by the additions, so only those from freeing the list would be
    // counted.
    Events = 0;
  }
  EXPECT_EQ(Events, 0);
}

TEST(TStringListTest, AssignCopiesLinesAndRules) {
  TStringList Src;
  Src.AddStrings(QStringList{"b", "a", "A"});
  Src.SetDelimiter(u';');
  TStringList Dst(dupIgnore, true, false);
  Dst.Add(QStringLiteral("old"));
  Dst.Assign(&Src);  // the source's unsorted rules come along: no line is dropped as a duplicate
  EXPECT_EQ(Lines(Dst), (QStringList{"b", "a", "A"}));
  EXPECT_FALSE(Dst.Sorted());
  EXPECT_EQ(Dst.Delimiter(), QChar(u';'));
  Dst.Assign(&Dst);
  EXPECT_EQ(Dst.Count(), 3);
  // Adding a list to itself must take just the three lines present at the start, not chase its own
  // growing end.
  Dst.AddStrings(&Dst);
  EXPECT_EQ(Dst.Count(), 6);
  TStringList Other;
  Other.AddStrings(QStringList{"b", "a", "a"});
  EXPECT_FALSE(Other.Equals(&Src));  // case matters
  EXPECT_THROW(Dst.Assign(static_cast<TPersistent*>(nullptr)), EConvertError);
}

TEST(TStringListTest, SortMatchesReferenceAndCustomSortUsesIndexes) {
  std::mt19937 rng(11);
  const QString Alphabet = QStringLiteral("абвгдеёжАБВЁЖabcXYZ 1");
  TStringList L;
  QStringList Ref;
  for (int i = 0; i < 3000; ++i) {
    QString S;
    // k runs from at most 5 down to 0, so a string has 1 to 6 characters and many differ only in
    // case.
    for (int k = int(rng() % 6); k >= 0; --k) S += Alphabet[int(rng() % Alphabet.size())];
    L.Add(S);
    Ref << S;
  }
  L.Sort();
  std::stable_sort(Ref.begin(), Ref.end(),
                   [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
  // Lines that differ only in case compare as equal and may come out in another order than in the
  // reference, so the comparison must give 0 but the texts need not match.
  for (Integer i = 0; i < L.Count(); ++i) ASSERT_EQ(AnsiCompareText(L[i], Ref[i]), 0) << i;

  // The callback receives positions, not strings, and has to read the lines through the list.
  // Subtracting A's length from B's is negative when A is longer, which puts A first.
  L.CustomSort([](TStringList* List, Integer A, Integer B) {
    return Integer(List->Strings(B).size() - List->Strings(A).size());  // longest first
  });
  for (Integer i = 0; i + 1 < L.Count(); ++i) ASSERT_GE(L[i].size(), L[i + 1].size());
}

// A line written over through the base class keeps its object, also in a list that frees the object of a line it
// deletes (as a list that owns its objects does): the object is taken off the line before the line goes.
namespace {
// Has no override for replacing a line's text, so SetStrings runs the base class's version on top
// of the methods below. Indexes are not checked here; callers must pass valid ones.
class TOwningLines : public TStrings {
 public:
  // The base destructor could no longer reach this Clear, and the remaining objects would leak.
  ~TOwningLines() override { Clear(); }
  void Clear() override {
    while (!FLines.empty()) Delete(Integer(FLines.size()) - 1);
  }
  void Delete(Integer Index) override {
    // Deleting null is harmless, so lines without an object need no special case.
    delete FLines[size_t(Index)].second;
    FLines.erase(FLines.begin() + Index);
  }
  void Insert(Integer Index, const String& S) override { InsertObject(Index, S, nullptr); }
  void InsertObject(Integer Index, const String& S, TObject* AObject) override {
    FLines.insert(FLines.begin() + Index, {S, AObject});
  }

 protected:
  String Get(Integer Index) const override { return FLines[size_t(Index)].first; }
  Integer GetCount() const override { return Integer(FLines.size()); }
  TObject* GetObject(Integer Index) const override { return FLines[size_t(Index)].second; }
  // Replaces the pointer without freeing the old object, which lets the base class detach an
  // object by storing null before it deletes the line.
  void PutObject(Integer Index, TObject* AObject) override { FLines[size_t(Index)].second = AObject; }

 private:
  std::vector<std::pair<String, TObject*>> FLines;
};
// Counts through a reference to the test's own variable, which therefore has to outlive every
// object made with it.
struct TCountedObject : TObject {
  explicit TCountedObject(int& Alive) : FAlive(Alive) { ++FAlive; }
  ~TCountedObject() override { --FAlive; }
  int& FAlive;
};
}  // namespace

TEST(TStringsTest, LineWrittenOverKeepsItsObject) {
  int Alive = 0;
  {
    TOwningLines L;
    auto* A = new TCountedObject(Alive);
    L.AddObject("Иванов", A);
    L.Add("Петров");
    // A count of 0 below would mean that the object was freed with the old line, and L.Objects(0)
    // would then be a dangling pointer.
    L.SetStrings(0, "Сидоров");
    EXPECT_EQ(Alive, 1);
    EXPECT_EQ(L.Strings(0), QStringLiteral("Сидоров"));
    EXPECT_EQ(L.Objects(0), A);
    EXPECT_EQ(L.Strings(1), QStringLiteral("Петров"));
  }
  EXPECT_EQ(Alive, 0);
}
