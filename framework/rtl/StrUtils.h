// String helpers of the runtime's StrUtils unit. Positions count from 1.
#pragma once

#include <QStringList>

#include "framework/rtl/System.h"

String LeftStr(const String& AText, Integer ACount);
String RightStr(const String& AText, Integer ACount);
String MidStr(const String& AText, Integer AStart, Integer ACount);  // AStart 1-based

// Case-sensitive forms compare exactly; the Text forms ignore case in every alphabet.
bool AnsiStartsStr(const String& ASubText, const String& AText);
bool AnsiEndsStr(const String& ASubText, const String& AText);
bool AnsiStartsText(const String& ASubText, const String& AText);
bool AnsiEndsText(const String& ASubText, const String& AText);
bool StartsStr(const String& ASubText, const String& AText);
bool EndsStr(const String& ASubText, const String& AText);
bool StartsText(const String& ASubText, const String& AText);
bool EndsText(const String& ASubText, const String& AText);
bool AnsiContainsStr(const String& AText, const String& ASubText);
bool AnsiContainsText(const String& AText, const String& ASubText);
bool ContainsStr(const String& AText, const String& ASubText);
bool ContainsText(const String& AText, const String& ASubText);

String ReplaceStr(const String& AText, const String& AFromText, const String& AToText);
String ReplaceText(const String& AText, const String& AFromText, const String& AToText);
String AnsiReplaceStr(const String& AText, const String& AFromText, const String& AToText);
String AnsiReplaceText(const String& AText, const String& AFromText, const String& AToText);
String DupeString(const String& AText, Integer ACount);
String ReverseString(const String& AText);
String AnsiReverseString(const String& AText);
String StuffString(const String& AText, Integer AStart, Integer ALength, const String& ASubText);
Integer PosEx(const String& SubStr, const String& S, Integer Offset = 1);
// Splits at any of the Delimiters characters; empty pieces are kept.
QStringList SplitString(const String& S, const String& Delimiters);

String IfThen(bool AValue, const String& ATrue, const String& AFalse = String());
// Index of AText in AValues (0-based) or -1; Str compares exactly, Text without case.
Integer IndexStr(const String& AText, const QStringList& AValues);
Integer IndexText(const String& AText, const QStringList& AValues);
Integer AnsiIndexStr(const String& AText, const QStringList& AValues);
Integer AnsiIndexText(const String& AText, const QStringList& AValues);
bool MatchStr(const String& AText, const QStringList& AValues);
bool MatchText(const String& AText, const QStringList& AValues);
bool AnsiMatchStr(const String& AText, const QStringList& AValues);
bool AnsiMatchText(const String& AText, const QStringList& AValues);
