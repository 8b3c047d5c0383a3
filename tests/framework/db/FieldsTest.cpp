// Field conversions, texts in the Russian format, range and type checks with the platform's messages.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "framework/db/DB.h"
#include "tests/common/TestDataSet.h"

namespace {

String ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return QString::fromLatin1(E.ClassName()) + ": " + E.Message();
  }
  return String();
}

class FieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DS = new TTestDataSet(nullptr);
    TFieldDefs* D = DS->FieldDefs();
    D->Add("i", ftInteger);
    D->Add("s", ftSmallint);
    D->Add("w", ftWord);
    D->Add("l", ftLargeint);
    D->Add("f", ftFloat);
    D->Add("c", ftCurrency);
    D->Add("b", ftBCD, 2);
    D->Items(D->Count() - 1)->SetPrecision(10);
    D->Add("fb", ftFMTBcd, 4);
    D->Items(D->Count() - 1)->SetPrecision(12);
    D->Add("bo", ftBoolean);
    D->Add("d", ftDate);
    D->Add("t", ftTime);
    D->Add("dt", ftDateTime);
    D->Add("str", ftString, 5);
    D->Add("ws", ftWideString, 10);
    D->Add("m", ftMemo);
    D->Add("bl", ftBlob);
    D->Add("by", ftBytes, 4);
    DS->AddRow({});
    DS->Open();
    DS->Edit();
  }
  void TearDown() override { delete DS; }
  TField* F(const char* Name) { return DS->FieldByName(Name); }
  TTestDataSet* DS = nullptr;
};

}  // namespace

TEST_F(FieldsTest, DefaultFieldsFollowTheDefinitions) {
  EXPECT_TRUE(DS->DefaultFields());
  EXPECT_EQ(F("i")->ClassName(), "TIntegerField");
  EXPECT_EQ(F("s")->ClassName(), "TSmallintField");
  EXPECT_EQ(F("b")->ClassName(), "TBCDField");
  EXPECT_EQ(static_cast<TBCDField*>(F("b"))->Precision(), 10);
  EXPECT_EQ(F("b")->Size(), 2);
  EXPECT_EQ(F("fb")->ClassName(), "TFMTBCDField");
  EXPECT_EQ(F("d")->ClassName(), "TDateField");
  EXPECT_EQ(F("ws")->ClassName(), "TWideStringField");
  EXPECT_EQ(F("ws")->Size(), 10);
  EXPECT_EQ(F("m")->ClassName(), "TMemoField");
  EXPECT_EQ(F("bl")->ClassName(), "TBlobField");
  EXPECT_EQ(F("i")->FieldNo(), 1);
  EXPECT_EQ(F("bl")->Index(), 15);
  EXPECT_EQ(F("f")->Alignment(), taRightJustify);
  EXPECT_EQ(F("str")->Alignment(), taLeftJustify);
  EXPECT_EQ(FieldTypeNames[ftFMTBcd], "FMTBcd");
  EXPECT_EQ(DefaultFieldClasses[ftCursor], nullptr);
  EXPECT_EQ(DefaultFieldClasses[ftMemo], TMemoField::StaticClass());
  EXPECT_EQ(FieldTypeVarMap[ftLargeint], varInt64);
}

TEST_F(FieldsTest, TextInputConvertsOrNamesTheProblem) {
  struct Case {
    const char* Field;
    const char* Input;
    const char* Result;  // AsString afterwards, or the error
  };
  const Case Cases[] = {
      {"i", "42", "42"},
      {"i", " -7", "-7"},
      {"i", "", ""},
      {"i", "abc", "EDatabaseError: 'abc' is not a valid integer value for field 'i'"},
      {"i", "3000000000",
       "EDatabaseError: 3000000000 is not a valid value for field 'i'. The allowed range is -2147483648 to 2147483647"},
      {"s", "40000", "EDatabaseError: 40000 is not a valid value for field 's'. The allowed range is -32768 to 32767"},
      {"w", "-1", "EDatabaseError: -1 is not a valid value for field 'w'. The allowed range is 0 to 65535"},
      // each end of a type's range is a value of it
      {"i", "-2147483648", "-2147483648"},
      {"i", "2147483647", "2147483647"},
      {"s", "-32768", "-32768"},
      {"s", "32767", "32767"},
      {"s", "-32769", "EDatabaseError: -32769 is not a valid value for field 's'. The allowed range is -32768 to 32767"},
      {"w", "0", "0"},
      {"w", "65535", "65535"},
      {"w", "65536", "EDatabaseError: 65536 is not a valid value for field 'w'. The allowed range is 0 to 65535"},
      {"l", "9000000000", "9000000000"},
      {"f", "12,5", "12,5"},
      {"f", "12.5", "EDatabaseError: '12.5' is not a valid floating point value for field 'f'"},
      {"b", "12,34", "12,34"},
      {"fb", "123,45678", "123,4568"},
      {"fb", "123456789,5", "EBcdOverflowException: BCD overflow"},
      {"bo", "true", "True"},
      {"bo", "f", "False"},
      {"bo", "да", "EDatabaseError: 'да' is not a valid boolean value for field 'bo'"},
      {"d", "05.03.2024", "05.03.2024"},
      {"dt", "05.03.2024 14:30:00", "05.03.2024 14:30:00"},
      {"dt", "05.03.2024", "05.03.2024"},
      {"str", "abcdefgh", "abcde"},
      {"ws", "Съешь же ещё", "Съешь же е"},
      {"m", "Длинный\r\nтекст", "Длинный\r\nтекст"},
  };
  for (const Case& C : Cases) {
    F(C.Field)->Clear();
    String Got = ErrorOf([&] { F(C.Field)->SetAsString(String(C.Input)); });
    if (Got.isEmpty()) Got = F(C.Field)->AsString();
    EXPECT_EQ(Got, String(C.Result)) << C.Field << " <- " << C.Input;
  }
  EXPECT_TRUE(ErrorOf([&] { F("d")->SetAsString("31.02.2024"); }).startsWith("EConvertError"));
}

TEST_F(FieldsTest, ErasedNumberTextStoresNullNotZero) {
  // A user who erases a number box leaves the value empty: the record keeps Null (the server's "not given"), not a
  // zero that nobody typed. Each number type, from a value, and after the record is posted.
  const char* Numbers[] = {"i", "s", "w", "l", "f", "c", "b", "fb"};
  for (const char* N : Numbers) {
    F(N)->SetText("5");
    ASSERT_FALSE(F(N)->IsNull()) << N;
    F(N)->SetText("");
    EXPECT_TRUE(F(N)->IsNull()) << N << " holds " << F(N)->AsString().toStdString();
    EXPECT_EQ(F(N)->DisplayText(), String()) << N;
  }
  DS->Post();
  for (const char* N : Numbers) EXPECT_TRUE(DS->FieldByName(N)->IsNull()) << N << " after Post";
}

TEST_F(FieldsTest, TypedAccessConvertsAndChecksRanges) {
  F("i")->SetAsFloat(2.5);
  EXPECT_EQ(F("i")->AsInteger(), 2);  // halves go to the even neighbour
  F("i")->SetAsFloat(3.5);
  EXPECT_EQ(F("i")->AsInteger(), 4);
  EXPECT_DOUBLE_EQ(F("i")->AsFloat(), 4.0);
  EXPECT_TRUE(F("i")->AsBoolean());

  auto* I = static_cast<TIntegerField*>(F("i"));
  I->SetMinValue(1);
  I->SetMaxValue(10);
  EXPECT_EQ(ErrorOf([&] { I->SetAsInteger(11); }),
            "EDatabaseError: 11 is not a valid value for field 'i'. The allowed range is 1 to 10");
  EXPECT_EQ(ErrorOf([&] { I->SetAsInteger(0); }),
            "EDatabaseError: 0 is not a valid value for field 'i'. The allowed range is 1 to 10");
  for (Integer Edge : {1, 10}) {
    I->SetAsInteger(Edge);
    EXPECT_EQ(I->AsInteger(), Edge);
  }
  auto* Fl = static_cast<TFloatField*>(F("f"));
  Fl->SetMinValue(0.5);
  Fl->SetMaxValue(2.5);
  EXPECT_EQ(ErrorOf([&] { Fl->SetAsFloat(3); }),
            "EDatabaseError: 3 is not a valid value for field 'f'. The allowed range is 0,5 to 2,5");

  F("c")->SetAsCurrency(Currency::FromRaw(123456));  // 12.3456
  EXPECT_DOUBLE_EQ(F("c")->AsFloat(), 12.3456);
  F("b")->SetAsFloat(1.5);
  EXPECT_EQ(F("b")->AsCurrency(), Currency::FromRaw(15000));
  EXPECT_EQ(F("b")->Value().VarType(), varCurrency);
  F("fb")->SetAsCurrency(Currency(7));
  EXPECT_EQ(F("fb")->AsString(), "7");
  EXPECT_EQ(F("fb")->AsInteger(), 7);

  F("bo")->SetAsBoolean(true);
  EXPECT_EQ(F("bo")->AsInteger(), 1);
  EXPECT_EQ(ErrorOf([&] { (void)F("bo")->AsDateTime(); }), "EDatabaseError: Cannot access field 'bo' as type DateTime");

  F("d")->SetAsDateTime(EncodeDate(2024, 3, 5) + 0.75);  // a date field keeps the date part only
  EXPECT_DOUBLE_EQ(F("d")->AsDateTime().Val, EncodeDate(2024, 3, 5).Val);
  F("t")->SetAsDateTime(EncodeDate(2024, 3, 5) + 0.5);
  EXPECT_DOUBLE_EQ(F("t")->AsDateTime().Val, 0.5);
  F("dt")->SetAsSQLTimeStamp(TSQLTimeStamp{2024, 3, 5, 14, 30, 15, 250});
  EXPECT_EQ(F("dt")->AsSQLTimeStamp().Fractions, 250u);

  F("str")->SetAsInteger(123456);
  EXPECT_EQ(F("str")->AsString(), "12345");
  EXPECT_EQ(F("str")->AsInteger(), 12345);

  F("l")->SetAsVariant(Variant((long long)5000000000LL));
  EXPECT_EQ(F("l")->AsLargeInt(), 5000000000LL);
  F("l")->SetAsVariant(Null());
  EXPECT_TRUE(F("l")->IsNull());
}

TEST_F(FieldsTest, DisplayAndEditTextsUseFormats) {
  auto* Fl = static_cast<TFloatField*>(F("f"));
  Fl->SetAsFloat(1234.5);
  EXPECT_EQ(Fl->DisplayText(), "1234,5");
  Fl->SetDisplayFormat("#,##0.00");
  Fl->SetEditFormat("0.0");
  EXPECT_EQ(Fl->DisplayText(), QString::fromUtf8("1\u00A0234,50"));
  EXPECT_EQ(Fl->Text(), "1234,5");

  auto* I = static_cast<TIntegerField*>(F("i"));
  I->SetAsInteger(7);
  I->SetDisplayFormat("000");
  EXPECT_EQ(I->DisplayText(), "007");
  EXPECT_EQ(I->Text(), "007");  // no edit format: the display format serves

  F("c")->SetAsFloat(10);
  EXPECT_EQ(F("c")->DisplayText(), FloatToStrF(10, ffCurrency, 15, FormatSettings.CurrencyDecimals));
  EXPECT_EQ(F("c")->Text(), "10,00");

  F("dt")->SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(F("dt")->DisplayText(), "05.03.2024 14:30:00");
  static_cast<TDateTimeField*>(F("dt"))->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(F("dt")->DisplayText(), "2024-03-05");
  EXPECT_EQ(F("dt")->Text(), "05.03.2024 14:30:00");

  auto* Bo = static_cast<TBooleanField*>(F("bo"));
  Bo->SetDisplayValues("Да;Нет");
  Bo->SetAsString("н");
  EXPECT_EQ(Bo->DisplayText(), "Нет");
  EXPECT_FALSE(Bo->AsBoolean());

  EXPECT_EQ(F("m")->DisplayText(), "(Memo)");
  F("m")->SetAsString("Привет");
  EXPECT_EQ(F("m")->DisplayText(), "(MEMO)");
  EXPECT_EQ(F("m")->AsString(), "Привет");

  F("ws")->OnGetText = [](TField* Sender, String& Text, bool DisplayText) {
    Text = (DisplayText ? "[" : "<") + Sender->AsString() + (DisplayText ? "]" : ">");
  };
  F("ws")->OnSetText = [](TField* Sender, const String& Text) { Sender->SetAsString(Text.toUpper()); };
  F("ws")->SetText("abc");
  EXPECT_EQ(F("ws")->DisplayText(), "[ABC]");
  EXPECT_EQ(F("ws")->Text(), "<ABC>");
}

TEST_F(FieldsTest, ValidationRequiredAndReadOnly) {
  F("i")->SetAsInteger(5);
  String Seen;
  F("i")->OnValidate = [&Seen](TField* Sender) {
    Seen = Sender->AsString();  // the new value while validating
    if (Sender->AsInteger() < 0) throw EDatabaseError("negative");
  };
  F("i")->SetAsInteger(9);
  EXPECT_EQ(Seen, "9");
  EXPECT_EQ(ErrorOf([&] { F("i")->SetAsInteger(-1); }), "EDatabaseError: negative");
  EXPECT_EQ(F("i")->AsInteger(), 9);

  F("s")->SetRequired(true);
  F("s")->Clear();
  EXPECT_EQ(ErrorOf([&] { DS->Post(); }), "EDatabaseError: Field 's' must have a value");
  EXPECT_EQ(DS->State(), dsEdit);
  F("s")->SetAsInteger(1);
  DS->Post();

  DS->Edit();
  F("w")->SetReadOnly(true);
  EXPECT_EQ(ErrorOf([&] { F("w")->SetAsInteger(1); }), "EDatabaseError: Field 'w' cannot be modified");
  EXPECT_FALSE(F("w")->CanModify());
  EXPECT_TRUE(F("l")->CanModify());
  DS->Cancel();
  EXPECT_EQ(ErrorOf([&] { F("l")->SetAsInteger(1); }), "EDatabaseError: Dataset not in edit or insert mode");
}

TEST_F(FieldsTest, BlobStreamsReadAndStoreBytes) {
  const TBytes Data("\x00\x01\x02\xff", 4);
  F("bl")->SetAsBytes(Data);
  EXPECT_EQ(F("bl")->AsBytes(), Data);
  EXPECT_EQ(F("bl")->DisplayText(), "(BLOB)");
  DS->Post();

  std::unique_ptr<TStream> Read(DS->CreateBlobStream(F("bl"), bmRead));
  EXPECT_EQ(Read->Size(), 4);
  char Buf[4];
  EXPECT_EQ(Read->Read(Buf, 4), 4);
  EXPECT_EQ(TBytes(Buf, 4), Data);
  EXPECT_THROW(Read->Write("x", 1), EStreamError);
  Read.reset();

  EXPECT_EQ(ErrorOf([&] { delete DS->CreateBlobStream(F("bl"), bmWrite); }),
            "EDatabaseError: Dataset not in edit or insert mode");
  DS->Edit();
  {
    std::unique_ptr<TStream> Write(DS->CreateBlobStream(F("m"), bmWrite));
    const QByteArray Text = AnsiString(String("Ёж")).Bytes();
    Write->WriteBuffer(Text.constData(), Text.size());
  }
  EXPECT_EQ(F("m")->AsString(), "Ёж");
  DS->Post();
  EXPECT_EQ(F("m")->AsString(), "Ёж");
}

TEST_F(FieldsTest, NativeBuffersKeepThePlatformLayouts) {
  TValueBuffer B;
  F("i")->SetAsInteger(0x01020304);
  ASSERT_TRUE(F("i")->GetData(B));
  ASSERT_EQ(B.size(), 4);
  EXPECT_EQ(std::uint8_t(B[0]), 0x04);

  F("str")->SetAsString("Ёж");
  ASSERT_TRUE(F("str")->GetData(B));
  ASSERT_EQ(B.size(), 6);               // Size + 1
  EXPECT_EQ(std::uint8_t(B[0]), 0xA8);  // CP1251
  EXPECT_EQ(std::uint8_t(B[2]), 0);

  F("d")->SetAsDateTime(EncodeDate(1, 1, 1));
  ASSERT_TRUE(F("d")->GetData(B, true));
  std::int32_t Days = 0;
  std::memcpy(&Days, B.constData(), 4);
  EXPECT_EQ(Days, 1);
  ASSERT_TRUE(F("d")->GetData(B, false));
  EXPECT_EQ(B.size(), 8);

  F("b")->SetAsCurrency(Currency::FromRaw(12345));
  ASSERT_TRUE(F("b")->GetData(B, true));
  ASSERT_EQ(B.size(), qsizetype(sizeof(TBcd)));
  TBcd Bcd;
  std::memcpy(&Bcd, B.constData(), sizeof(TBcd));
  EXPECT_EQ(BcdToStr(Bcd), "1,2345");

  // Round trips through the buffer, also for writing.
  const std::pair<const char*, const char*> Values[] = {
      {"i", "1"},      {"s", "-2"},    {"w", "65535"},      {"l", "3"},        {"f", "1,5"},      {"b", "1,25"},
      {"fb", "1,125"}, {"bo", "True"}, {"d", "05.03.2024"}, {"t", "14:30:00"}, {"dt", "05.03.2024 14:30:00"},
      {"str", "Ёж"},   {"ws", "Ёж"},   {"m", "Ёж"},         {"bl", "xy"}};
  for (const auto& [Name, Text] : Values) {
    TField* Fl = F(Name);
    Fl->SetAsString(String(Text));
    ASSERT_TRUE(Fl->GetData(B)) << Name;
    Fl->Clear();
    Fl->SetData(&B);
    EXPECT_EQ(Fl->AsString(), String(Text)) << Name;
  }
  // Bytes of a fixed size: the buffer holds the field's size, the value's bytes and zeros after them.
  F("by")->SetAsBytes(TBytes("\x01\xFF", 2));
  ASSERT_TRUE(F("by")->GetData(B));
  EXPECT_EQ(QByteArray(B.constData(), B.size()), QByteArray("\x01\xFF\0\0", 4));
  F("by")->Clear();
  F("by")->SetData(&B);
  EXPECT_EQ(F("by")->AsBytes(), TBytes("\x01\xFF\0\0", 4));

  F("i")->SetData(nullptr);
  EXPECT_TRUE(F("i")->IsNull());
  EXPECT_FALSE(F("i")->GetData(B));

  const TValueBuffer Short(2, '\0');
  EXPECT_TRUE(ErrorOf([&] { F("l")->SetData(&Short); }).startsWith("EDatabaseError: Size mismatch for field 'l'"));
}

TEST_F(FieldsTest, ErasedBooleanTextFollowsTheBlankText) {
  // Erasing a yes/no text stores the value whose text is blank, or Null when both texts are words.
  struct Case {
    const char* DisplayValues;
    char After;  // N Null, T true, F false
  };
  const Case Cases[] = {{"True;False", 'N'}, {"Да;", 'F'}, {";Нет", 'T'}};
  auto* Bo = static_cast<TBooleanField*>(F("bo"));
  for (const Case& C : Cases) {
    Bo->SetDisplayValues(String(C.DisplayValues));
    for (bool Start : {false, true}) {
      Bo->SetAsBoolean(Start);
      Bo->SetText("");
      const char Got = Bo->IsNull() ? 'N' : Bo->AsBoolean() ? 'T' : 'F';
      EXPECT_EQ(Got, C.After) << C.DisplayValues << " from " << Start;
      EXPECT_EQ(Bo->Text(), String()) << C.DisplayValues << " from " << Start;
    }
  }
}

TEST_F(FieldsTest, RangeBoundsAreValuesAndEitherBoundAloneLimits) {
  // MinValue and MaxValue are checked once either is set (the other then stands at zero); each bound itself is
  // an allowed value.
  struct Case {
    const char* Field;
    double Min, Max;
    double Value;
    bool Allowed;
  };
  const Case Cases[] = {
      {"f", 0.5, 2.5, 0.5, true},    {"f", 0.5, 2.5, 2.5, true},    {"f", 0.5, 2.5, 0.25, false},
      {"f", 0.5, 2.5, 2.75, false},  {"f", 0, 10, -1, false},       {"f", -10, 0, 1, false},
      {"f", 0, 0, -1e9, true},       {"b", 1, 10, 1, true},         {"b", 1, 10, 10, true},
      {"b", 1, 10, 0.99, false},     {"b", 1, 10, 10.01, false},    {"b", 0, 100, 100, true},
      {"b", 0, 100, 100.5, false},   {"b", 0, 100, -0.5, false},    {"b", -5, 0, -5, true},
      {"b", -5, 0, 0.01, false},     {"b", -5, 0, -5.01, false},    {"b", 0, 0, -1e9, true},
  };
  for (const Case& C : Cases) {
    TField* Fl = F(C.Field);
    auto* Fd = dynamic_cast<TFloatField*>(Fl);
    auto* B = dynamic_cast<TBCDField*>(Fl);
    auto SetRange = [&](double Min, double Max) {
      if (Fd) {
        Fd->SetMinValue(Min);
        Fd->SetMaxValue(Max);
      } else {
        B->SetMinValue(Currency(Min));
        B->SetMaxValue(Currency(Max));
      }
    };
    SetRange(0, 0);
    Fl->SetAsInteger(7);
    SetRange(C.Min, C.Max);
    const String Error = ErrorOf([&] { Fl->SetAsFloat(C.Value); });
    const String What =
        String(C.Field) + " " + FloatToStr(C.Value) + " in " + FloatToStr(C.Min) + ".." + FloatToStr(C.Max);
    if (C.Allowed) {
      EXPECT_EQ(Error, String()) << What.toStdString();
      EXPECT_DOUBLE_EQ(Fl->AsFloat(), C.Value) << What.toStdString();
    } else {
      EXPECT_TRUE(Error.contains("is not a valid value for field '" + String(C.Field) + "'"))
          << What.toStdString() << ": " << Error.toStdString();
      EXPECT_EQ(Fl->AsInteger(), 7) << What.toStdString();
    }
  }
}

TEST_F(FieldsTest, NumberFieldsTakeOnlyTheCharactersOfANumber) {
  // The characters an editor lets through into a number box: digits, signs, the decimal separator where the
  // type has decimals, the exponent letter for floating point.
  struct Case {
    const char* Field;
    bool Decimals, Exponent;
  };
  const Case Cases[] = {{"i", false, false}, {"s", false, false}, {"w", false, false}, {"l", false, false},
                        {"f", true, true},   {"c", true, true},   {"b", true, false},  {"fb", true, false}};
  const QChar Sep = FormatSettings.DecimalSeparator;
  for (const Case& C : Cases) {
    TField* Fl = F(C.Field);
    for (QChar Ch : String("+-0123456789")) EXPECT_TRUE(Fl->IsValidChar(Ch)) << C.Field << " " << int(Ch.unicode());
    EXPECT_EQ(Fl->IsValidChar(Sep), C.Decimals) << C.Field;
    EXPECT_EQ(Fl->IsValidChar(u'E'), C.Exponent) << C.Field;
    EXPECT_EQ(Fl->IsValidChar(u'e'), C.Exponent) << C.Field;
    for (QChar Ch : String("aZ $%/Яё")) EXPECT_FALSE(Fl->IsValidChar(Ch)) << C.Field << " " << int(Ch.unicode());
  }
  EXPECT_TRUE(F("str")->IsValidChar(u'Я'));  // a text field takes any character

  // A set of its own: each of the 8-bit characters it names, the last one too; nothing above them.
  String All;
  for (char16_t C = 1; C < 256; ++C) All += QChar(C);
  F("str")->SetValidChars(All);
  for (char16_t C = 1; C < 256; ++C) EXPECT_TRUE(F("str")->IsValidChar(QChar(C))) << int(C);
  EXPECT_FALSE(F("str")->IsValidChar(QChar(0x100)));
  F("str")->SetValidChars(QStringLiteral("ÿ0"));
  EXPECT_TRUE(F("str")->IsValidChar(QChar(0xFF)));
  EXPECT_TRUE(F("str")->IsValidChar(u'0'));
  EXPECT_FALSE(F("str")->IsValidChar(QChar(0xFE)));
}

TEST_F(FieldsTest, CurrencySwitchGivesMoneyTexts) {
  // Each kind of number field shows its value as money once Currency is on (the currency format for display,
  // fixed decimals for editing), and as a plain number again once it is off.
  const String Money = CurrToStrF(Currency(10), ffCurrency, FormatSettings.CurrencyDecimals);
  ASSERT_NE(Money, "10,00");
  const std::pair<const char*, std::function<void(bool)>> Cases[] = {
      {"f", [this](bool On) { static_cast<TFloatField*>(F("f"))->SetCurrency(On); }},
      {"b", [this](bool On) { static_cast<TBCDField*>(F("b"))->SetCurrency(On); }},
      {"fb", [this](bool On) { static_cast<TFMTBCDField*>(F("fb"))->SetCurrency(On); }},
  };
  for (const auto& [Name, SetCurrency] : Cases) {
    TField* Fl = F(Name);
    Fl->SetAsInteger(10);
    EXPECT_EQ(Fl->DisplayText(), "10") << Name;
    SetCurrency(true);
    EXPECT_EQ(Fl->DisplayText(), Money) << Name;
    EXPECT_EQ(Fl->Text(), "10,00") << Name;
    SetCurrency(true);
    EXPECT_EQ(Fl->DisplayText(), Money) << Name << " set twice";
    SetCurrency(false);
    EXPECT_EQ(Fl->DisplayText(), "10") << Name;
    EXPECT_EQ(Fl->Text(), "10") << Name;
  }
}

TEST_F(FieldsTest, OnChangeHearsEachValueOnceItIsInTheRecord) {
  std::vector<String> Heard;
  F("i")->OnChange = [&Heard](TField* Sender) { Heard.push_back(Sender->AsString()); };
  F("i")->SetAsInteger(5);
  F("i")->SetText("6");
  F("i")->Clear();
  EXPECT_EQ(Heard, (std::vector<String>{"5", "6", ""}));
  EXPECT_FALSE(ErrorOf([&] { F("i")->SetText("x"); }).isEmpty());
  EXPECT_EQ(Heard.size(), 3u);  // a value refused changes nothing
}

TEST_F(FieldsTest, BlobFilesAndStreamsKeepTheBytes) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String Path = Dir.filePath("blob.bin");
  const TBytes Data("\x00\x01\xfe\xff", 4);
  auto* Bl = static_cast<TBlobField*>(F("bl"));
  Bl->SetAsBytes(Data);
  Bl->SaveToFile(Path);
  Bl->Clear();
  ASSERT_TRUE(Bl->IsNull());
  Bl->LoadFromFile(Path);
  EXPECT_EQ(Bl->AsBytes(), Data);

  // A stream that writes may cut the value short; one that reads may not.
  F("m")->SetAsString("abcdef");
  {
    TBlobStream RW(F("m"), bmReadWrite);
    RW.SetPosition(3);
    RW.Truncate();
  }
  EXPECT_EQ(F("m")->AsString(), "abc");
  {
    TBlobStream RW(F("m"), bmReadWrite);
    RW.SetSize(1);
  }
  EXPECT_EQ(F("m")->AsString(), "a");
  {
    TBlobStream Read(F("m"), bmRead);
    EXPECT_THROW(Read.SetSize(0), EStreamError);
    EXPECT_THROW(Read.Truncate(), EStreamError);
  }
  EXPECT_EQ(F("m")->AsString(), "a");
}

// A timestamp field without a value reads as no stamp and no text, not as a failed conversion.
TEST(TimeStampFields, NullReadsAsNoStamp) {
  TTestDataSet DS(nullptr);
  DS.FieldDefs()->Add("ts", ftTimeStamp);
  DS.AddRow({Null()});
  DS.AddRow({VarSQLTimeStampCreate(TSQLTimeStamp{2024, 3, 5, 14, 30, 15, 250})});
  DS.Open();
  TField* Ts = DS.FieldByName("ts");
  ASSERT_EQ(Ts->ClassName(), "TSQLTimeStampField");
  ASSERT_TRUE(Ts->IsNull());
  EXPECT_EQ(Ts->AsSQLTimeStamp(), TSQLTimeStamp());
  EXPECT_EQ(Ts->AsString(), String());
  EXPECT_EQ(Ts->AsDateTime().Val, 0.0);
  EXPECT_TRUE(Ts->AsVariant().IsNull());
  DS.Next();
  EXPECT_EQ(Ts->AsSQLTimeStamp(), (TSQLTimeStamp{2024, 3, 5, 14, 30, 15, 250}));
  DS.Edit();
  Ts->Clear();
  EXPECT_EQ(Ts->AsSQLTimeStamp(), TSQLTimeStamp());
}

// A decimal field made in code, before any definition, holds 15 digits, as one made from a definition that
// names no precision does: values are rounded to its decimal places and a 16th digit overflows.
TEST(PersistentFields, DecimalFieldsHoldFifteenDigitsUnlessToldOtherwise) {
  for (bool Persistent : {false, true}) {
    SCOPED_TRACE(Persistent ? "persistent field" : "default field");
    TTestDataSet DS(nullptr);
    if (Persistent) {
      auto* N = new TFMTBCDField(&DS);
      N->SetFieldName("n");
      N->SetSize(2);
      N->SetDataSet(&DS);
      DS.CreateDataSet();
    } else {
      DS.FieldDefs()->Add("n", ftFMTBcd, 2);
      DS.Open();
    }
    DS.Append();
    TField* N = DS.FieldByName("n");
    N->SetAsString("1,23456");
    EXPECT_EQ(N->AsString(), "1,23");
    N->SetAsString("1234567890123,45");
    EXPECT_EQ(N->AsString(), "1234567890123,45");
    EXPECT_EQ(ErrorOf([&] { N->SetAsString("12345678901234,5"); }), "EBcdOverflowException: BCD overflow");
    EXPECT_EQ(N->DisplayWidth(), 17);
  }
}

// A memo or blob field made beforehand reads its size from the definition when the data set opens, as the
// field made by the data set does.
TEST(PersistentFields, BlobsTakeTheSizeOfTheirDefinition) {
  for (bool Persistent : {false, true}) {
    SCOPED_TRACE(Persistent ? "persistent fields" : "default fields");
    TTestDataSet DS(nullptr);
    DS.FieldDefs()->Add("m", ftMemo, 100);
    DS.FieldDefs()->Add("bl", ftBlob, 16);
    if (Persistent) {
      TField* M = new TMemoField(&DS);
      M->SetFieldName("m");
      M->SetDataSet(&DS);
      TField* B = new TBlobField(&DS);
      B->SetFieldName("bl");
      B->SetDataSet(&DS);
    }
    DS.AddRow({String("текст"), Null()});
    DS.Open();
    EXPECT_EQ(DS.DefaultFields(), !Persistent);
    EXPECT_EQ(DS.FieldByName("m")->Size(), 100);
    EXPECT_EQ(DS.FieldByName("bl")->Size(), 16);
    EXPECT_EQ(DS.FieldByName("m")->AsString(), "текст");
  }
}

namespace {
// Writes down what its owner tells it of other components.
class TNoticeLog : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<std::pair<TComponent*, TOperation>> Heard;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    Heard.emplace_back(AComponent, Operation);
  }
};
}  // namespace

// A data module of many fields tells its other components of each one inserted or removed, also a component that a
// field owns (the fields pass insertions over only while they own nothing); the fields hear of removals.
TEST(PersistentFields, AnOwnerOfManyFieldsTellsItsOtherComponentsOfEachInsertionAndRemoval) {
  TComponent Module(nullptr);
  auto* Lookup = new TTestDataSet(&Module);
  std::vector<TIntegerField*> Fields;
  for (int I = 0; I < 40; ++I) Fields.push_back(new TIntegerField(&Module));
  auto* Log = new TNoticeLog(&Module);
  auto* FieldsOwn = new TNoticeLog(Fields[7]);
  auto* LookupField = new TWideStringField(&Module);
  LookupField->SetFieldKind(fkLookup);
  LookupField->SetLookupDataSet(Lookup);
  Log->Heard.clear();
  FieldsOwn->Heard.clear();

  auto* Added = new TComponent(&Module);
  const std::vector<std::pair<TComponent*, TOperation>> Inserted = {{Added, opInsert}};
  EXPECT_EQ(Log->Heard, Inserted);
  EXPECT_EQ(FieldsOwn->Heard, Inserted);

  delete Added;
  const std::vector<std::pair<TComponent*, TOperation>> Both = {{Added, opInsert}, {Added, opRemove}};
  EXPECT_EQ(Log->Heard, Both);
  EXPECT_EQ(FieldsOwn->Heard, Both);

  delete Lookup;
  EXPECT_EQ(LookupField->LookupDataSet(), nullptr);
  EXPECT_EQ(Log->Heard.back(), std::make_pair(static_cast<TComponent*>(Lookup), opRemove));
}

// The fields found by their number and listed by name, in their order.
TEST_F(FieldsTest, FieldsFoundByNumberAndListedByName) {
  TFields* All = DS->Fields();
  for (Integer I = 0; I < All->Count(); ++I) EXPECT_EQ(DS->FieldByNumber(I + 1), All->Fields(I)) << I;
  EXPECT_EQ(DS->FieldByNumber(All->Count() + 1), nullptr);
  TStringList Names;
  Names.Add("old");
  DS->GetFieldNames(&Names);
  ASSERT_EQ(Names.Count(), All->Count());
  for (Integer I = 0; I < All->Count(); ++I) EXPECT_EQ(Names.Strings(I), All->Fields(I)->FieldName()) << I;
}

// A field freed, or taken off its data set, leaves it: the data set neither counts nor finds it any more (an
// aggregate field too, which it keeps in a list of its own), the field no longer names the data set, another field
// may take its name, and the data set is made and filled with the fields it has left.
TEST(PersistentFields, AFieldFreedOrTakenOffLeavesItsDataSet) {
  for (const bool Aggregate : {false, true})
    for (const bool Freed : {true, false}) {
      SCOPED_TRACE(std::string(Aggregate ? "aggregate field " : "data field ") + (Freed ? "freed" : "taken off"));
      TTestDataSet DS(nullptr);
      auto* Id = new TIntegerField(&DS);
      Id->SetFieldName("id");
      Id->SetDataSet(&DS);
      TField* Gone = Aggregate ? static_cast<TField*>(new TAggregateField(&DS)) : new TWideStringField(&DS);
      Gone->SetFieldName("name");
      if (!Aggregate) Gone->SetSize(10);
      Gone->SetDataSet(&DS);
      TFields* Own = Aggregate ? DS.AggFields() : DS.Fields();
      const Integer Listed = Own->Count();
      ASSERT_EQ(Listed, Aggregate ? 1 : 2);
      ASSERT_EQ(DS.FindField("name"), Gone);

      std::unique_ptr<TField> Kept;
      if (Freed) {
        delete Gone;
      } else {
        Gone->SetDataSet(nullptr);
        Kept.reset(Gone);
        EXPECT_EQ(Gone->DataSet(), nullptr);
        EXPECT_EQ(Gone->Index(), -1);
      }
      // Counted first: a freed field still listed would be read through a dangling pointer below.
      ASSERT_EQ(Own->Count(), Listed - 1);
      ASSERT_EQ(DS.FieldCount(), 1);
      EXPECT_EQ(DS.FindField("name"), nullptr);
      EXPECT_EQ(ErrorOf([&] { DS.FieldByName("name"); }).left(15), "EDatabaseError:");

      auto* Name = new TWideStringField(&DS);
      Name->SetFieldName("name");
      Name->SetSize(10);
      EXPECT_EQ(ErrorOf([&] { Name->SetDataSet(&DS); }), "");
      DS.CreateDataSet();
      DS.Append();
      Id->SetAsInteger(7);
      Name->SetAsString("гайка");
      DS.Post();
      EXPECT_EQ(DS.RecordCount(), 1);
      EXPECT_EQ(DS.FieldByName("name")->AsString(), "гайка");
      EXPECT_EQ(DS.FieldCount(), 2);
      DS.Close();
      // The field taken off is freed on its own, and its data set is not told again.
      Kept.reset();
      EXPECT_EQ(DS.FieldCount(), 2);
    }
}
