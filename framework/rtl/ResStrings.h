// Resource strings: the texts the framework and the libraries show a user (captions, hints, message formats).
// The English text written in the code is the default and the key of each text. A unit that owns texts ships
// the Russian table of them (RegisterResStrings at start-up, as a localised build ships its resource tables);
// the program chooses the table once at its start from its language (SetResStringLanguage), so that nothing
// else asks which language is in force. Without that choice every text stays English.
//
// Messages built from a format ("Field 'x' not found") are put into the chosen language where they reach the
// user (the message boxes): TranslateMessage finds the English format the message was built from, the Russian
// one takes the same arguments. Placeholders are those of Format (%s, %d, %g, %.2f ...) and of QString::arg
// (%1 .. %9); a Russian format keeps the English one's placeholders, the unnumbered ones in the same order.
#pragma once

#include <QStringList>

#include <initializer_list>

#include "framework/rtl/System.h"

struct TResStringPair {
  const char16_t* English;
  const char16_t* Translated;
};

// Adds a language's texts ("ru") to its table; returns the number of texts, so that a unit registers with
// `static const int X = RegisterResStrings(...)`. A key registered twice with another text is kept with its
// first text and listed by ResStringClashes.
int RegisterResStrings(const char* Language, std::initializer_list<TResStringPair> Pairs);
// Keys registered twice with different texts ("English -> first | second"), for the tests.
QStringList ResStringClashes();

// Chooses the table from a locale name ("ru", "ru_RU", "ru-RU": Russian; anything else: English).
void SetResStringLanguage(const String& LocaleName);
// Chooses the table from the program's locale (the default one, which the application makes Russian at its start).
void SetResStringLanguageFromLocale();
// The chosen table's language: "ru", or "" for English.
String ResStringLanguage();

// The text keyed English in the chosen language; a key without a text in the table comes back as it is.
String LoadResString(const char16_t* English);
String LoadResString(const String& English);
// A message (several lines too) in the chosen language: each line that is a registered text or a message built
// from a registered format, its arguments put into the language too where they are texts of the table.
String TranslateMessage(const String& Message);
