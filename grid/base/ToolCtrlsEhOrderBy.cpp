// The sort-order list parser.
#include "grid/base/ToolCtrlsEh.h"

// Turns a text such as "Name DESC, [Order Date]" into sort items, each a field index with a
// direction. ParseOrderByStr pulls tokens from GetToken through a shared 1-based position, builds
// the items in a temporary list and swaps them in once the whole text has been accepted.
IMPLEMENT_CLASS(TOrderByItemEh, TObject)
IMPLEMENT_CLASS(TOrderByList, TObjectListEh)

String TOrderByList::GetToken(const String& Exp, Integer& FromIndex) {
  const Integer Len = Integer(Exp.size());
  if (FromIndex < 1) FromIndex = 1;
  while (FromIndex <= Len && Exp[FromIndex - 1] == u' ') ++FromIndex;
  if (FromIndex > Len) return String();
  const QChar C = Exp[FromIndex - 1];
  // A separator is a token of its own, which lets the parser tell the end of an item from a stray
  // word.
  if (C == u',' || C == u';') {
    ++FromIndex;
    return String(C);
  }
  Integer Start;
  // Brackets let a name contain spaces and separators. In "[Order Date]" Start is 2 and the scan
  // stops at 12, so ten characters are taken and the position moves on to 13.
  if (C == u'[') {
    Start = ++FromIndex;
    while (FromIndex <= Len && Exp[FromIndex - 1] != u']') ++FromIndex;
  } else {
    Start = FromIndex;
    while (FromIndex <= Len && Exp[FromIndex - 1] != u' ' && Exp[FromIndex - 1] != u',' && Exp[FromIndex - 1] != u';')
      ++FromIndex;
  }
  const String Result = Exp.mid(Start - 1, FromIndex - Start);
  if (FromIndex <= Len && Exp[FromIndex - 1] == u']') ++FromIndex;
  return Result;
}

void TOrderByList::ClearFreeItems() {
  Pointer* Slots = List();
  for (Integer I = 0; I < Count(); ++I) {
    auto* Item = static_cast<TObject*>(Slots[I]);
    // The slot is emptied before the delete, so the list holds no pointer to a freed item.
    Slots[I] = nullptr;
    delete Item;
  }
  Clear();
}

void TOrderByList::ParseOrderByStr(const String& OrderByStr) {
  auto FieldIndexChecked = [this](const String& Name) {
    const Integer Index = FieldIndexOf(Name);
    if (Index == -1) throw Exception(QStringLiteral(" Field - \"%1\" not found.").arg(Name));
    return Index;
  };
  Integer P = 1;
  String Token = GetToken(OrderByStr, P);
  // An empty or all-blank text means no sorting and clears the list.
  if (Token.isEmpty()) {
    ClearFreeItems();
    return;
  }
  // The new items collect here; on an error they are freed and the list keeps its items.
  TOrderByList Parsed(false);
  try {
    Integer FieldIndex = FieldIndexChecked(Token);
    bool Desc = false;
    for (;;) {
      Token = GetToken(OrderByStr, P);
      for (;;) {
        const String Upper = Token.toUpper();
        if (Upper == QLatin1String("ASC")) {
          Token = GetToken(OrderByStr, P);
        } else if (Upper == QLatin1String("DESC")) {
          Desc = true;
          Token = GetToken(OrderByStr, P);
        } else {
          break;
        }
      }
      if (!(Token == QLatin1String(";") || Token == QLatin1String(",") || Token.isEmpty()))
        throw Exception(QStringLiteral(" Invalid token - \"%1\"").arg(Token));
      TOrderByItemEh* Item = CreateItem();
      // Added before InitItem runs, so the catch block frees the item if that call throws.
      Parsed.Add(Item);
      InitItem(Item, FieldIndex);
      Item->Desc = Desc;
      Token = GetToken(OrderByStr, P);
      // Reached after a separator too, so a trailing comma is accepted.
      if (Token.isEmpty()) break;
      FieldIndex = FieldIndexChecked(Token);
      Desc = false;
    }
  } catch (...) {
    Parsed.ClearFreeItems();
    throw;
  }
  // The old items are freed here, after the last step that can reject the text.
  ClearFreeItems();
  for (Integer I = 0; I < Parsed.Count(); ++I) Add(Parsed.Items(I));
  Parsed.Clear();
}
