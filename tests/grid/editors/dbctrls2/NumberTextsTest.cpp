// Generated number texts typed key by key (or pasted) into a number box bound to an in-memory table: spaces in and out
// of groups of three digits, decimals up to the box's DecimalPlaces and one past, MinValue and MaxValue themselves and
// one step past them. What reads as a number the box holds is taken exactly; anything else is refused and not stored.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <iostream>
#include <optional>
#include <random>

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TypedKeys.h"

namespace {

struct TBoxRule {
  int Decimals;
  double Min, Max;
};

// The number a text says by the test's own rule, or none: an optional minus, the whole part (digits, or groups of
// three after a first group of one to three, split by single spaces), a decimal comma and its digits; nothing else
// but blanks around it. No more decimals than the box keeps (zeros at the end say nothing),
// no decimal comma at all in a whole-number box, no minus where Min is not below 0, within Min .. Max.
std::optional<double> MeantNumber(QString Text, const TBoxRule& Rule) {
  Text = Text.trimmed();
  qsizetype I = 0;
  const bool Minus = I < Text.size() && Text.at(I) == u'-';
  if (Minus) ++I;
  QString Whole;
  int Run = 0;
  bool Grouped = false;
  for (; I < Text.size() && (Text.at(I).isDigit() || Text.at(I) == u' '); ++I) {
    if (Text.at(I) == u' ') {
      if (Run == 0 || Run > 3 || (Grouped && Run != 3)) return std::nullopt;
      Grouped = true;
      Run = 0;
      continue;
    }
    Whole += Text.at(I);
    ++Run;
  }
  if (Whole.isEmpty() || (Grouped && Run != 3)) return std::nullopt;
  QString Fraction;
  const bool Mark = I < Text.size() && Text.at(I) == u',';
  if (Mark)
    for (++I; I < Text.size() && Text.at(I).isDigit(); ++I) Fraction += Text.at(I);
  if (I != Text.size()) return std::nullopt;
  if (Rule.Decimals == 0 && Mark) return std::nullopt;
  QString Counted = Fraction;
  while (Counted.endsWith(u'0')) Counted.chop(1);
  if (Counted.size() > Rule.Decimals) return std::nullopt;
  const double V = (Minus ? -1 : 1) * (Whole + u'.' + (Fraction.isEmpty() ? QStringLiteral("0") : Fraction)).toDouble();
  if (V < Rule.Min || V > Rule.Max || (Minus && Rule.Min >= 0)) return std::nullopt;
  return V == 0 ? 0.0 : V;
}

class NumberTexts : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(100, 100, 420, 200);
    Table = new TMemTableEh(Form);
    Table->FieldDefs()->Add("N", ftFloat);
    Table->CreateDataSet();
    Table->AppendRecord({Variant(7.0)});
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Box = Place<TDBNumberEditEh>(10, 10, 220);
    Box->SetDataSource(Source);
    Box->SetDataField("N");
    Other = Place<TButton>(10, 100, 80);
    Show();
  }
  TMemTableEh* Table = nullptr;
  TDBNumberEditEh* Box = nullptr;
  TButton* Other = nullptr;
};

// A text for the rule: a value near a bound (the bound itself or one step past) or anywhere between, written with
// its groups split as they should be, not split, or split elsewhere, and with decimals up to one past the box's.
QString NumberText(std::mt19937_64& R, const TBoxRule& Rule) {
  auto Below = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(R); };
  const double Step = std::pow(10.0, -Rule.Decimals);
  double V = 0;
  switch (Below(5)) {
    case 0:
      V = Rule.Min - (Below(2) ? Step : 0);
      break;
    case 1:
      V = Rule.Max + (Below(2) ? Step : 0);
      break;
    default:
      V = Rule.Min + (Rule.Max - Rule.Min) * std::uniform_real_distribution<double>(0, 1)(R);
      break;
  }
  const int Decimals = Below(2) ? Rule.Decimals : Below(Rule.Decimals + 2);
  QString Plain = QString::number(std::fabs(V), 'f', Decimals);
  QString Whole = Plain.section(u'.', 0, 0), Fraction = Plain.section(u'.', 1);
  QString Grouped;
  switch (Below(4)) {
    case 0:
      Grouped = Whole;
      break;
    case 3: {  // a space where no group ends
      Grouped = Whole;
      if (Whole.size() > 1) Grouped.insert(1 + Below(int(Whole.size()) - 1), u' ');
      break;
    }
    default:
      for (qsizetype I = 0; I < Whole.size(); ++I) {
        if (I > 0 && (Whole.size() - I) % 3 == 0) Grouped += u' ';
        Grouped += Whole.at(I);
      }
  }
  QString T = (V < 0 && QString::number(V, 'f', Decimals).startsWith(u'-') ? QStringLiteral("-") : QString()) + Grouped;
  if (!Fraction.isEmpty()) T += u',' + Fraction;
  if (Below(12) == 0) T += u' ';
  return T;
}

TEST_F(NumberTexts, GeneratedTextsAreTakenExactlyOrRefused) {
  const TBoxRule Rules[] = {{2, -1000, 1000000}, {0, 10, 5000}, {4, 0, 9999999}};
  const int N = TypedKeys::Sequences(1500);
  std::cout << "seed " << TypedKeys::Seed() << ", " << N << " number texts\n";
  std::mt19937_64 R(TypedKeys::Seed());
  int Refused = 0;
  for (int I = 0; I < N; ++I) {
    const TBoxRule& Rule = Rules[I % 3];
    if (I < 3 || Box->DecimalPlaces() != Cardinal(Rule.Decimals)) {
      Box->SetDecimalPlaces(Cardinal(Rule.Decimals));
      Box->SetMinValue(Rule.Min);
      Box->SetMaxValue(Rule.Max);
    }
    const QString Text = NumberText(R, Rule);
    const bool Pasted = I % 4 == 3;
    const std::string Where = QStringLiteral("seed %1, text %2 «%3» %4 into a box of %5 decimals, %6 .. %7")
                                  .arg(TypedKeys::Seed())
                                  .arg(I)
                                  .arg(Text, Pasted ? "pasted" : "typed")
                                  .arg(Rule.Decimals)
                                  .arg(Rule.Min)
                                  .arg(Rule.Max)
                                  .toStdString();
    Driver->Focus(Box);
    Box->SelectAll();
    const unsigned Beeps = BeepsSounded();
    if (Pasted) {
      QGuiApplication::clipboard()->setText(Text);
      Driver->KeyClick(Box, 'V', TShiftState() << ssCtrl);
    } else {
      Driver->Type(Box, Text);
    }
    const std::optional<double> Meant = MeantNumber(Text, Rule);
    if (Meant) {
      if (Box->TextRefused() || VarIsNull(Box->Value()) || Box->Value().AsDouble() != *Meant) {
        ADD_FAILURE() << Where << ": shows «" << Box->EditText().toStdString() << "», holds "
                      << Box->Value().AsString().toStdString() << ", not " << *Meant;
        return;
      }
      // Typed without spaces and with no more decimals than the box keeps, no key of a number the box takes is
      // refused on its way (with groups, "1 23" on its way to "1 234" is refused until its group is whole).
      const qsizetype Mark = Text.indexOf(u',');
      const bool LiteralDecimals = Mark < 0 || Text.size() - Mark - 1 <= Rule.Decimals;
      if (!Pasted && !Text.contains(u' ') && LiteralDecimals && BeepsSounded() != Beeps) {
        ADD_FAILURE() << Where << ": a key of it was refused with a beep";
        return;
      }
      Driver->Click(Other);
      if (Table->FieldByName("N")->AsFloat() != *Meant) {
        ADD_FAILURE() << Where << ": stored " << Table->FieldByName("N")->AsFloat();
        return;
      }
      continue;
    }
    ++Refused;
    const double Stored = Table->FieldByName("N")->AsFloat();
    const QString Shown = Box->EditText();
    if (!VarIsNull(Box->Value()) || Shown != (Pasted ? Text.trimmed() : Text)) {
      ADD_FAILURE() << Where << ": shows «" << Shown.toStdString() << "», holds "
                    << Box->Value().AsString().toStdString();
      return;
    }
    Driver->ExpectMessageBox(QStringLiteral("'%1' is not a valid floating point value.").arg(Shown), "", IDOK);
    Driver->Click(Other);
    if (!Box->TextRefused() || Box->EditText() != Shown || Table->FieldByName("N")->AsFloat() != Stored ||
        !Driver->AllExpectationsMet()) {
      ADD_FAILURE() << Where << ": not refused when left: shows «" << Box->EditText().toStdString() << "», stored "
                    << Table->FieldByName("N")->AsFloat();
      return;
    }
    Driver->KeyClick(Box, VK_ESCAPE);
  }
  std::cout << N << " texts, " << Refused << " refused\n";
}

}  // namespace
