#include "app/shared/RefDataForms.h"

#include <cmath>
#include <map>
#include <set>
#include <memory>

#include "app/shared/MainDataModule.h"
#include "framework/db/DBCommon.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/TypInfo.h"

namespace RefData {

void ShowError(const String& Text) { Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR); }

void RefuseBox(TWinControl* Box, const String& Text) {
  ShowError(Text);
  if (Box && Box->CanFocus()) Box->SetFocus();
}

bool Ask(const String& Text, const String& Caption) {
  return Application->MessageBox(Text, Caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool HasRows(TDataSet* DataSet) { return DataSet && DataSet->Active() && !DataSet->IsEmpty(); }

void RestoreRecNo(TDataSet* DataSet, Integer RecNo) {
  if (HasRows(DataSet) && RecNo > 0) DataSet->SetRecNo(std::min(RecNo, DataSet->RecordCount()));
}

TListPlace PlaceOf(TDataSet* DataSet) {
  TListPlace place;
  if (!HasRows(DataSet)) return place;
  place.RecNo = DataSet->RecNo();
  if (TField* key = DataSet->FindField(QStringLiteral("id")); key && !key->IsNull()) place.Key = key->AsVariant();
  return place;
}

void GoToPlace(TDataSet* DataSet, const TListPlace& Place) {
  if (!HasRows(DataSet)) return;
  if (!Place.Key.IsNull() && !Place.Key.IsEmpty() && DataSet->FindField(QStringLiteral("id")) &&
      DataSet->Locate(QStringLiteral("id"), Place.Key, TLocateOptions()))
    return;
  RestoreRecNo(DataSet, Place.RecNo);
}

void Reopen(TDataSet* DataSet) {
  // Closing a list forgets its cursor: without this the first row would be current after every re-read, and the
  // next action on "the current row" would take somebody else's record.
  const TListPlace place = PlaceOf(DataSet);
  DataSet->Close();
  DataSet->Open();
  GoToPlace(DataSet, place);
}

void ReopenAt(TDataSet* DataSet, const Variant& Key) {
  TListPlace place = PlaceOf(DataSet);
  place.Key = Key;
  DataSet->Close();
  DataSet->Open();
  GoToPlace(DataSet, place);
}

void ShowModalWith(TCustomForm* Form, std::initializer_list<TDataSet*> DataSets) {
  std::vector<TDataSet*> opened;
  auto closeAll = ScopeGuard([&opened] {
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->Close();
  });
  for (TDataSet* d : DataSets) {
    d->Open();
    opened.push_back(d);
  }
  Form->ShowModal();
}

Integer CountOf(TADOQuery* Query, std::initializer_list<std::pair<String, Variant>> Params, const String& Field) {
  for (const auto& [name, value] : Params) Query->Parameters()->ParamByName(name)->SetValue(value);
  Query->Open();
  auto close = ScopeGuard([Query] { Query->Close(); });
  return Query->FieldByName(Field)->AsInteger();
}

Integer IntField(TDataSet* DataSet, const String& FieldName) {
  if (!HasRows(DataSet)) return 0;
  TField* f = DataSet->FieldByName(FieldName);
  return f->IsNull() ? 0 : f->AsInteger();
}

String TrimmedField(TDataSet* DataSet, const String& FieldName) {
  if (!HasRows(DataSet)) return String();
  return Trim(DataSet->FieldByName(FieldName)->AsString());
}

void ApplyTypedFilter(TDataSet* DataSet, const String& FieldName, const String& Typed, bool Contains) {
  if (Typed.isEmpty()) {
    DataSet->SetFiltered(false);
    DataSet->SetOnFilterRecord(nullptr);
    return;
  }
  // The typed text is matched as text, letter case aside, never read as a pattern: a filter text would take "%"
  // and "*" at its edges as wildcards, and has no way to quote them. The typed filter stands in for any filter
  // text the data set had; should other code set one later, that one rules and this one lets every row pass.
  const TLikePattern::TMode Mode = Contains ? TLikePattern::Contains : TLikePattern::Prefix;
  DataSet->SetOnFilterRecord([FieldName, Typed, Mode](TDataSet* Data, bool& Accept) {
    if (!Data->Filter().isEmpty()) return;
    Accept = LikeLiteralMatch(Data->FieldByName(FieldName)->AsString(), Mode, Typed, true);
  });
  DataSet->SetFilter(String());
  DataSet->SetFiltered(true);
}

void FilterEditKeyDown(TDataSet* DataSet, Word& Key, bool ConsumeAll) {
  if (DataSet && DataSet->Active()) {
    if (Key == VK_UP)
      DataSet->Prior();
    else if (Key == VK_DOWN)
      DataSet->Next();
  }
  if (ConsumeAll) Key = 0;
}

TRowAsRead RowAsRead(TDataSet* List) {
  TRowAsRead row;
  if (!HasRows(List)) return row;
  TField* version = List->FindField(QStringLiteral("row_version"));
  if (!version || version->IsNull() || version->AsString().isEmpty())
    DatabaseError(QStringLiteral("Список «%1» не читает версию строк: запись нельзя изменить.").arg(List->Name()));
  row.Id = IntField(List, QStringLiteral("id"));
  row.Version = version->AsString();
  return row;
}

namespace {
// The table a statement of ours writes: "update <table> set …", "delete from <table> where …".
String StatementTable(const String& Statement) {
  const QStringList words = Statement.simplified().split(u' ');
  const bool update = words.size() > 1 && words[0].compare(QStringLiteral("update"), Qt::CaseInsensitive) == 0;
  const bool remove = words.size() > 2 && words[0].compare(QStringLiteral("delete"), Qt::CaseInsensitive) == 0 &&
                      words[1].compare(QStringLiteral("from"), Qt::CaseInsensitive) == 0;
  if (!update && !remove) DatabaseError(QStringLiteral("Не видно, какую таблицу меняет «%1».").arg(Statement.left(60)));
  return words[update ? 1 : 2];
}
}  // namespace

TRowWrite WriteRowAsRead(const String& Statement, const TRowAsRead& Row, String* NewVersion, TADOCommand* Command) {
  const String table = StatementTable(Statement);
  // One statement: the row is locked and its version compared in the same step; a session that changed it first
  // and committed while this one waited leaves a new version, which does not match.
  const _Recordset written =
      ExecuteChange(Statement + IntToStr(Row.Id) + QStringLiteral(" and xmin = ") + QuotedSqlStr(Row.Version) +
                        QStringLiteral("::xid returning xmin::text as row_version"),
                    Command);
  if (written && written->RecordCount() > 0) {
    if (NewVersion) *NewVersion = written->Value(0, QStringLiteral("row_version")).AsString();
    return TRowWrite::Done;
  }
  const _Recordset still = ExecuteChange(
      QStringLiteral("select count(*) as n from ") + table + QStringLiteral(" where id=") + IntToStr(Row.Id), Command);
  return still && still->RecordCount() > 0 && still->Value(0, QStringLiteral("n")).AsInteger() > 0 ? TRowWrite::Changed
                                                                                                   : TRowWrite::Deleted;
}

bool AskReloadChangedRow(TRowWrite Why) {
  if (Why == TRowWrite::Deleted) {
    Application->MessageBox(
        QStringLiteral("Запись удалил другой пользователь после того, как открылось это окно. Ваши изменения не "
                       "записаны."),
        QStringLiteral("Запись удалена"), MB_OK | MB_ICONWARNING);
    return false;
  }
  return Application->MessageBox(
             QStringLiteral("Запись изменил другой пользователь после того, как открылось это окно. Ваши изменения не "
                            "записаны.\n\nПоказать запись такой, какой она сохранена сейчас? Введённое в окне будет "
                            "заменено; «Нет» оставит его в окне."),
             QStringLiteral("Запись изменена"), MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool ReloadRow(TDataSet* List, Integer Id) {
  List->Close();
  List->Open();
  return HasRows(List) && List->Locate(QStringLiteral("id"), Variant(Id), TLocateOptions());
}

bool DeleteCurrentRow(TDataSet* List, const String& DeleteText, const String& Question, TADOCommand* Command) {
  if (!HasRows(List)) return false;
  const TRowAsRead row = RowAsRead(List);
  if (!Ask(Question, QStringLiteral("Удаление"))) return false;
  const TRowWrite done = WriteRowAsRead(DeleteText, row, nullptr, Command);
  Reopen(List);
  if (done == TRowWrite::Done) return true;
  // A row that is still there stays current: the user sees it as it is now and may delete it again.
  if (done == TRowWrite::Changed) List->Locate(QStringLiteral("id"), Variant(row.Id), TLocateOptions());
  TellRowNotDeleted(done);
  return false;
}

void TellRowNotDeleted(TRowWrite Why) {
  if (Why == TRowWrite::Changed)
    Application->MessageBox(QStringLiteral("Запись изменил другой пользователь после того, как был прочитан список. "
                                           "Она не удалена; список прочитан заново."),
                            QStringLiteral("Запись изменена"), MB_OK | MB_ICONWARNING);
  else if (Why == TRowWrite::Deleted)
    Application->MessageBox(QStringLiteral("Запись уже удалил другой пользователь; список прочитан заново."),
                            QStringLiteral("Запись удалена"), MB_OK | MB_ICONWARNING);
}

bool RequireFilled(std::initializer_list<String> Texts) {
  for (const String& t : Texts)
    if (Trim(t).isEmpty()) {
      ShowError(QStringLiteral("Все поля должны быть заполнены!"));
      return false;
    }
  return true;
}

Integer LookupKey(TDBLookupComboboxEh* Lookup) {
  // A key that names no record of the list (Null, or a value set for "nothing chosen") counts as none.
  const Variant Key = Lookup->KeyValue();
  if (Key.IsNull() || Key.IsEmpty()) return 0;
  TDataSet* List = Lookup->ListDataSet();
  if (!List || !List->Active() || List->Lookup(Lookup->KeyField(), Key, Lookup->KeyField()).IsNull()) return 0;
  return Key.AsInteger();
}

void SetLookupKey(TDBLookupComboboxEh* Lookup, Integer Key) { Lookup->SetKeyValue(Variant(Key)); }

Integer LookupKey(TDBLookupComboBox* Lookup) {
  if (Lookup->ItemIndex() < 0) return 0;
  const Variant Key = Lookup->KeyValue();
  return Key.IsNull() || Key.IsEmpty() ? 0 : Key.AsInteger();
}

void SetLookupKey(TDBLookupComboBox* Lookup, Integer Key) { Lookup->SetKeyValue(Variant(Key)); }

bool EditDate(TDBDateTimeEditEh* Edit, TDateTime& Day) {
  const Variant v = Edit->Value();
  if (v.IsNull() || v.IsEmpty()) return false;
  Day = TDateTime(std::floor(VarToDateTime(v).Val));
  return true;
}

void SetEditDate(TDBDateTimeEditEh* Edit, TDateTime Day) { Edit->SetValue(Variant(TDateTime(std::floor(Day.Val)))); }

namespace {
// One element of a date text: its digits with the blanks left out; Value -1 when it has none, Bad when it holds
// anything but digits and blanks.
struct TDatePart {
  int Value = -1;
  int Digits = 0;
  bool Bad = false;
};

TDatePart DatePartOf(const String& Text, const TElementMaskPosEh& Place) {
  TDatePart part;
  if (!Place.Present) return part;
  for (Integer i = Place.Pos - 1; i < Place.Pos - 1 + Place.Length; ++i) {
    const QChar c = i < Text.size() ? Text.at(i) : QChar(u' ');
    if (c == u' ') continue;
    if (c < u'0' || c > u'9') {
      part.Bad = true;
      continue;
    }
    part.Value = (part.Value < 0 ? 0 : part.Value * 10) + (c.unicode() - u'0');
    ++part.Digits;
  }
  return part;
}
}  // namespace

TTypedDate ReadTypedDate(TDBDateTimeEditEh* Edit, const String& Text, bool Complete, TDateTime& Day) {
  const TDateTimeElementsMaskPosEh& places = Edit->DateTimeMaskPos();
  const TDatePart d = DatePartOf(Text, places.Day), m = DatePartOf(Text, places.Month),
                  y = DatePartOf(Text, places.Year);
  if (d.Bad || m.Bad || y.Bad) return TTypedDate::NoSuchDay;
  if (d.Digits == 0 && m.Digits == 0 && y.Digits == 0) return TTypedDate::Empty;
  Word ty, tm, td;
  DecodeDate(Date(), ty, tm, td);
  int day = d.Value, month = m.Value, year = y.Value;
  if (d.Digits > 0 && (day < 1 || day > 31)) return TTypedDate::NoSuchDay;
  if (m.Digits > 0 && (month < 1 || month > 12)) return TTypedDate::NoSuchDay;
  if (y.Digits == 2) {
    // The hundred years from 60 years ago.
    const int from = int(ty) - 60;
    year += from / 100 * 100;
    if (year < from) year += 100;
  } else if (y.Digits == 4) {
    if (year < 100) return TTypedDate::NoSuchDay;
  } else if (y.Digits != 0) {
    return TTypedDate::NoSuchDay;
  }
  if (d.Digits == 0 || m.Digits == 0 || y.Digits == 0) {
    if (!Complete) return TTypedDate::Incomplete;
    if (d.Digits == 0) day = td;
    if (m.Digits == 0) month = tm;
    if (y.Digits == 0) year = ty;
  }
  TDateTime value;
  if (!TryEncodeDate(Word(year), Word(month), Word(day), value)) return TTypedDate::NoSuchDay;
  Day = value;
  return TTypedDate::Day;
}

namespace {
// Edit keeps the text it had when the focus left it, for as long as it shows it, unless ShowsTyped(Typed) says that
// what the box shows once left (its own reading of the text) says the same as what was typed.
void KeepTypedText(TCustomDBEditEh* Edit, std::function<bool(const String& Typed)> ShowsTyped) {
  // The text kept as typed, while the box still shows it.
  auto kept = std::make_shared<String>();
  Edit->WindowProc = [Edit, kept, ShowsTyped = std::move(ShowsTyped), previous = Edit->WindowProc](TMessage& Message) {
    if (Message.Msg == CM_ENTER) {
      // Entering shows the box's value again; a text kept stays (unless the program has shown another since).
      const bool keep = !kept->isEmpty() && Edit->EditText() == *kept;
      if (!keep) kept->clear();
      previous(Message);
      if (keep && Edit->EditText() != *kept) Edit->SetEditText(*kept);
      return;
    }
    if (Message.Msg != CM_EXIT) {
      previous(Message);
      return;
    }
    const String typed = Edit->EditText();
    previous(Message);  // the box reads its text and shows its value
    kept->clear();
    if (ShowsTyped(typed)) return;
    *kept = typed;
    if (Edit->EditText() != typed) Edit->SetEditText(typed);
  };
}
}  // namespace

void KeepTypedDates(std::initializer_list<TDBDateTimeEditEh*> Edits) {
  for (TDBDateTimeEditEh* edit : Edits)
    KeepTypedText(edit, [edit](const String& Typed) {
      // The box completes a date partly typed and takes it as its value.
      TDateTime meant, shown;
      const TTypedDate reading = ReadTypedDate(edit, Typed, true, meant);
      return reading == TTypedDate::Empty ||
             (reading == TTypedDate::Day && ReadTypedDate(edit, edit->EditText(), false, shown) == TTypedDate::Day &&
              shown.Val == meant.Val);
    });
}

bool TypedDates(std::initializer_list<TDateBox> Boxes) {
  for (const TDateBox& box : Boxes) {
    const String text = box.Edit->EditText();
    TDateTime day;
    switch (ReadTypedDate(box.Edit, text, false, day)) {
      case TTypedDate::Day:
        *box.Day = day;
        continue;
      case TTypedDate::Empty:
        RefuseBox(box.Edit, QStringLiteral("Все поля должны быть заполнены!"));
        return false;
      case TTypedDate::Incomplete:
        // Left, the box would complete it from today; a date that completion cannot make is none at all.
        if (ReadTypedDate(box.Edit, text, true, day) == TTypedDate::Day) {
          RefuseBox(box.Edit, QStringLiteral("«%1»: «%2» — дата не полная (день, месяц и год).")
                                  .arg(QString::fromUtf16(box.Caption), TrimRight(text)));
          return false;
        }
        [[fallthrough]];
      case TTypedDate::NoSuchDay:
        RefuseBox(box.Edit, QStringLiteral("«%1»: «%2» — такой даты нет.")
                                .arg(QString::fromUtf16(box.Caption), TrimRight(text)));
        return false;
    }
  }
  return true;
}

void WheelStepsFocused(const std::vector<TWinControl*>& Lookups, bool Down) {
  for (TWinControl* l : Lookups)
    if (l && l->Focused()) {
      l->Perform(WM_KEYDOWN, Down ? VK_DOWN : VK_UP, 0);
      return;
    }
}

void NumberKeyPress(Char&) {}

bool ReadTypedNumber(const String& Text, String& Plain, Integer& Decimals, bool& Negative) {
  const String t = Trim(Text);
  qsizetype i = 0;
  Negative = i < t.size() && t.at(i) == u'-';
  if (Negative) ++i;
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  auto isGroupMark = [](QChar c) {
    return c == u' ' || c == QChar(0xA0) || c == QChar(0x202F) ||
           (c == FormatSettings.ThousandSeparator && c != u',' && c != u'.');
  };
  // The whole part: digits, or groups of three after a first group of one to three, split by single blanks.
  String whole;
  qsizetype run = 0;
  bool grouped = false;
  for (; i < t.size() && (isDigit(t.at(i)) || isGroupMark(t.at(i))); ++i) {
    if (isDigit(t.at(i))) {
      whole += t.at(i);
      ++run;
      continue;
    }
    if (run == 0 || run > 3 || (grouped && run != 3)) return false;
    grouped = true;
    run = 0;
  }
  if (grouped && run != 3) return false;
  String fraction;
  if (i < t.size() && (t.at(i) == u',' || t.at(i) == u'.'))
    for (++i; i < t.size() && isDigit(t.at(i)); ++i) fraction += t.at(i);
  if (i != t.size() || (whole.isEmpty() && fraction.isEmpty())) return false;
  while (whole.size() > 1 && whole.at(0) == u'0') whole.remove(0, 1);
  if (whole.isEmpty()) whole = QStringLiteral("0");
  while (fraction.endsWith(u'0')) fraction.chop(1);
  Plain = fraction.isEmpty() ? whole : whole + u'.' + fraction;
  Decimals = Integer(fraction.size());
  return true;
}

namespace {
// A box showing a stored value (SetEditNumber of a field): the value as the server keeps it, as SQL text, and the
// number the box showed for it (ReadTypedNumber's plain form). The box shows at most 15 significant digits and
// its own decimals, so a value stored with more would be written back as another number by a save that never
// touched the box. Forgotten as soon as the box's text means another number (typed over, or set by the program).
struct TStoredNumber {
  String Sql;
  String Shown;
};
std::map<const TDBNumberEditEh*, TStoredNumber>& StoredNumbers() {
  static std::map<const TDBNumberEditEh*, TStoredNumber> numbers;
  return numbers;
}

// The number the box's text means (ReadTypedNumber's plain form, "-" before it when negative); the text itself, in
// brackets, when it is none (the box shows a tiny stored value as "1E-5"); empty for an empty box.
String ShownNumber(TDBNumberEditEh* Edit) {
  const String text = Trim(Edit->EditText());
  if (text.isEmpty()) return String();
  String plain;
  Integer decimals = 0;
  bool negative = false;
  if (!ReadTypedNumber(text, plain, decimals, negative)) return u'[' + text + u']';
  return negative && plain != QStringLiteral("0") ? u'-' + plain : plain;
}

// The box still shows the number it showed for the stored value: the stored value, digit for digit, as SQL text;
// empty otherwise.
String StoredNumberShown(TDBNumberEditEh* Edit) {
  const auto it = StoredNumbers().find(Edit);
  if (it == StoredNumbers().end() || ShownNumber(Edit) != it->second.Shown) return String();
  return it->second.Sql;
}

// The field's value as SQL text, every digit the server sent.
String FieldSqlNumber(TField* Field) {
  switch (Field->DataType()) {
    case ftBCD:
    case ftFMTBcd:
      return BcdToStr(Field->AsBCD(), TFormatSettings::Invariant());
    case ftFloat:
      return QString::number(Field->AsFloat(), 'g', 17);
    default:
      return Field->AsString();
  }
}

void RememberStoredNumber(TDBNumberEditEh* Edit, TField* Field) {
  if (!Field || Field->IsNull()) {
    StoredNumbers().erase(Edit);
    return;
  }
  static std::set<const TDBNumberEditEh*> watched;
  if (watched.insert(Edit).second)
    Edit->OnChange = [Edit, previous = Edit->OnChange](TObject* Sender) {
      const auto it = StoredNumbers().find(Edit);
      if (it != StoredNumbers().end() && ShownNumber(Edit) != it->second.Shown) StoredNumbers().erase(it);
      if (previous) previous(Sender);
    };
  const String shown = ShownNumber(Edit);
  if (shown.isEmpty()) {
    StoredNumbers().erase(Edit);
    return;
  }
  StoredNumbers()[Edit] = TStoredNumber{FieldSqlNumber(Field), shown};
}

// Why the box's text is no number the box holds; empty when it is one (or nothing is typed).
String NumberFault(TDBNumberEditEh* Box, const String& Typed) {
  if (Trim(Typed).isEmpty()) return String();
  String plain;
  Integer decimals = 0;
  bool negative = false;
  const bool number = ReadTypedNumber(Typed, plain, decimals, negative);
  if (Box->DecimalPlaces() == 0 && (decimals > 0 || Typed.contains(u',') || Typed.contains(u'.')))
    return QStringLiteral("нужно целое число");
  if (!number) return QStringLiteral("это не число (дробную часть отделяют запятой, тысячи — пробелом)");
  if (decimals > Integer(Box->DecimalPlaces()))
    return QStringLiteral("не больше %1 знаков после запятой").arg(Box->DecimalPlaces());
  if (negative && !(Box->MinValue() < 0)) return QStringLiteral("число не может быть отрицательным");
  const double value = (negative ? -1 : 1) * plain.toDouble();
  if (Box->MinValue() < Box->MaxValue() && (value < Box->MinValue() || value > Box->MaxValue()))
    return QStringLiteral("число вне допустимых пределов");
  // The box shows a number it holds with 15 significant digits: one with more would be shown, and stored again by
  // the next save, as another number.
  const String whole = plain.section(u'.', 0, 0);
  if ((whole == QStringLiteral("0") ? 0 : whole.size()) + decimals > 15)
    return QStringLiteral("не больше 15 значащих цифр");
  if (Box->TextRefused()) return QStringLiteral("число вне допустимых пределов");
  return String();
}
}  // namespace

bool RequireNumbers(std::initializer_list<std::pair<TDBNumberEditEh*, const char16_t*>> Boxes) {
  for (const auto& [box, caption] : Boxes) {
    // A stored value the user left as it is goes back as it is, whatever the box shows of it.
    if (!StoredNumberShown(box).isEmpty()) continue;
    // What the box shows, whatever value it took from it (a lone ",", a number past its range, more digits than
    // its display keeps).
    const String typed = box->EditText();
    const String why = NumberFault(box, typed);
    if (why.isEmpty()) continue;
    RefuseBox(box, QStringLiteral("«%1»: «%2» — %3.").arg(QString::fromUtf16(caption), typed, why));
    return false;
  }
  return true;
}

void KeepTypedNumbers(TComponent* Owner) {
  for (Integer i = 0; i < Owner->ComponentCount(); ++i)
    if (auto* edit = dynamic_cast<TDBNumberEditEh*>(Owner->Components(i)))
      KeepTypedText(edit, [edit](const String& Typed) {
        // The box shows its value in its display format: the same number, or another.
        if (Trim(Typed).isEmpty()) return Trim(edit->EditText()).isEmpty();
        String meant, shown;
        Integer decimals = 0;
        bool meantNegative = false, shownNegative = false;
        return ReadTypedNumber(Typed, meant, decimals, meantNegative) &&
               ReadTypedNumber(edit->EditText(), shown, decimals, shownNegative) && meant == shown &&
               (meantNegative == shownNegative || meant == QStringLiteral("0"));
      });
}

double EditNumber(TDBNumberEditEh* Edit) {
  const Variant v = Edit->Value();
  return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble();
}

void SetEditNumber(TDBNumberEditEh* Edit, double Value) {
  StoredNumbers().erase(Edit);
  Edit->SetValue(Variant(Value));
}

void SetEditNumber(TDBNumberEditEh* Edit, TDataSet* DataSet, const String& FieldName) {
  TField* f = HasRows(DataSet) ? DataSet->FieldByName(FieldName) : nullptr;
  StoredNumbers().erase(Edit);
  Edit->SetValue(f && !f->IsNull() ? Variant(f->AsFloat()) : Null());
  RememberStoredNumber(Edit, f);
}

String NumberSql(TDBNumberEditEh* Edit) {
  // A stored value that the box still shows as it showed it: as stored.
  const String stored = StoredNumberShown(Edit);
  if (!stored.isEmpty()) return stored;
  // The number the box shows, digit for digit: a double of 17 digits, or the box's rounding of it, is another one.
  String plain;
  Integer decimals = 0;
  bool negative = false;
  if (!Edit->TextRefused() && ReadTypedNumber(Edit->EditText(), plain, decimals, negative) &&
      decimals <= Integer(Edit->DecimalPlaces()))
    return negative && plain != QStringLiteral("0") ? u'-' + plain : plain;
  return SqlNumber(EditNumber(Edit), Integer(Edit->DecimalPlaces()));
}

String SqlNumber(double Value, int Decimals) {
  String s = QString::number(Value, 'f', Decimals);
  if (s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

_Recordset ExecuteChange(const String& Statement, TADOCommand* Command) {
  TADOCommand* Cmd = Command ? Command : DataModule6->cmd_all;
  Cmd->SetCommandText(Statement);
  return Cmd->Execute();
}

void SaveDialogRow(TRefDialogForm* Dialog, TDataSet* List, const String& Insert, const String& Update) {
  if (Dialog->Tag() == 1) {
    // The new record's key, so that the list shows it as current.
    const _Recordset added = ExecuteChange(Insert + QStringLiteral(" returning id"));
    ReopenAt(List, added && added->RecordCount() > 0 ? added->Value(0, QStringLiteral("id")) : Null());
  } else {
    if (Dialog->Row.Id == 0) return;
    const TRowWrite done = WriteRowAsRead(Update, Dialog->Row, &Dialog->Row.Version);
    if (done != TRowWrite::Done) {
      RefusedRowSave(Dialog, List, done);
      return;
    }
    ReopenAt(List, Variant(Dialog->Row.Id));
  }
  Dialog->Close();
}

void RefusedRowSave(TRefDialogForm* Dialog, TDataSet* List, TRowWrite Why) {
  if (!AskReloadChangedRow(Why)) return;
  if (ReloadRow(List, Dialog->Row.Id) && Dialog->FillRow)
    Dialog->FillRow();
  else
    AskReloadChangedRow(TRowWrite::Deleted);
}

void ShowRowDialog(TRefDialogForm* Dialog, TDataSet* List, const std::function<void()>& Fill) {
  Dialog->FillRow = [Dialog, List, Fill] {
    Dialog->Row = RowAsRead(List);
    Fill();
  };
  auto forget = ScopeGuard([Dialog] {
    Dialog->FillRow = nullptr;
    Dialog->Row = TRowAsRead();
  });
  Dialog->FillRow();
  Dialog->ShowModal();
}

namespace {
TComponent* OpenerForm(const String& FormName) { return Application ? Application->FindComponent(FormName) : nullptr; }
}  // namespace

void SetOpenerText(const String& FormName, const String& ControlName, const String& Text) {
  if (TComponent* f = OpenerForm(FormName))
    if (auto* c = dynamic_cast<TControl*>(f->FindComponent(ControlName))) c->SetText(Text);
}

void SetOpenerInt(const String& FormName, const String& MemberName, Integer Value) {
  if (TComponent* f = OpenerForm(FormName))
    if (IsPublishedProp(f, MemberName)) SetOrdProp(f, MemberName, Value);
}

Integer ColumnLength(const String& Table, const String& Column) {
  static std::map<String, std::map<String, Integer>> Known;
  auto It = Known.find(Table);
  if (It == Known.end()) {
    const qsizetype Dot = Table.indexOf(u'.');
    std::map<String, Integer> Lengths;
    try {
      TADOQuery Q(nullptr);
      Q.SetConnection(DataModule6->ADO_DB);
      Q.SQL()->SetText(QStringLiteral(
          "select column_name::text as c, coalesce(character_maximum_length, 0) as n from information_schema.columns "
          "where table_schema = :s and table_name = :t"));
      Q.Parameters()->ParamByName(QStringLiteral("s"))->SetValue(Dot < 0 ? QStringLiteral("public") : Table.left(Dot));
      Q.Parameters()->ParamByName(QStringLiteral("t"))->SetValue(Dot < 0 ? Table : Table.mid(Dot + 1));
      Q.Open();
      for (; !Q.Eof(); Q.Next())
        Lengths[Q.FieldByName(QStringLiteral("c"))->AsString()] = Q.FieldByName(QStringLiteral("n"))->AsInteger();
    } catch (const Exception&) {
      return 0;  // asked again next time
    }
    if (Lengths.empty()) return 0;
    It = Known.emplace(Table, std::move(Lengths)).first;
  }
  const auto C = It->second.find(Column);
  return C == It->second.end() ? 0 : C->second;
}

void LimitToColumns(const std::vector<TColumnEdit>& Edits) {
  for (const TColumnEdit& E : Edits)
    if (E.Edit) E.Edit->SetMaxLength(ColumnLength(QString::fromUtf16(E.Table), QString::fromUtf16(E.Column)));
}

}  // namespace RefData

// ---- the list form ------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TRefListForm, TForm)
PUBLISHED_BEGIN(TRefListForm)
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Edit1Change);
  PUBLISH_METHOD(Edit1KeyDown);
PUBLISHED_END

void TRefListForm::ShowPickerButtons(bool Picking) {
  Button1->SetVisible(!Picking);
  Button3->SetVisible(!Picking);
  Button2->SetCaption(Picking ? QStringLiteral("Выбрать") : QStringLiteral("Изменить"));
  Button2->SetDefault(Picking);
}

TDataSet* TRefListForm::List() const { return DataSource1 ? DataSource1->DataSet() : nullptr; }

void PrepareAppWindow(TCustomForm* Form) {
  TResourceStream icon(HInstance, QStringLiteral("Icon_1"), QStringLiteral("ico"));
  Form->Icon()->LoadFromStream(&icon);
  Form->SetBorderStyle(bsSingle);
  TBorderIcons icons = Form->BorderIcons();
  icons >> biMinimize >> biMaximize;
  Form->SetBorderIcons(icons);
  RefData::ShowMoneyFields(Form);
  RefData::KeepTypedNumbers(Form);
}

void TRefListForm::FormCreate(TObject*) { PrepareAppWindow(this); }

void TRefListForm::FormActivate(TObject*) {
  if (Edit1 && Edit1->Visible()) Edit1->SetFocus();
}

void TRefListForm::Button1Click(TObject*) {}

void TRefListForm::Button2Click(TObject*) {}

void TRefListForm::Button3Click(TObject*) {
  if (!DeleteText.isEmpty()) RefData::DeleteCurrentRow(List(), DeleteText);
}

void TRefListForm::Edit1Change(TObject*) {
  RefData::ApplyTypedFilter(List(), FilterField, Edit1->Text(), FilterContains);
}

void TRefListForm::Edit1KeyDown(TObject*, Word& Key, TShiftState) {
  RefData::FilterEditKeyDown(List(), Key, ConsumeFilterKeys);
}

// ---- the dialog form -------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TRefDialogForm, TForm)
PUBLISHED_BEGIN(TRefDialogForm)
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormMouseWheelDown);
  PUBLISH_METHOD(FormMouseWheelUp);
PUBLISHED_END

void TRefDialogForm::FormCreate(TObject*) { PrepareAppWindow(this); }

void TRefDialogForm::DoShow() {
  RefData::LimitToColumns(ColumnEdits());
  // Typing goes into the first box, whichever control had the focus when the dialog was left.
  SetActiveControl(FindNextControl(nullptr, true, true, false));
  TForm::DoShow();
}

void TRefDialogForm::FormMouseWheelDown(TObject*, TShiftState, const TPoint&, bool&) {
  const auto lookups = WheelLookups();
  RefData::WheelStepsFocused({lookups.begin(), lookups.end()}, true);
}

void TRefDialogForm::FormMouseWheelUp(TObject*, TShiftState, const TPoint&, bool&) {
  const auto lookups = WheelLookups();
  RefData::WheelStepsFocused({lookups.begin(), lookups.end()}, false);
}
