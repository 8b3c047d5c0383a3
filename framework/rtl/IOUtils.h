// Path, file and directory helpers (TPath, TFile, TDirectory) and the temporary-file service.
// Paths use '/' as the only separator.
#pragma once

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"

enum TSearchOption { soTopDirectoryOnly, soAllDirectories };

class TPath {
 public:
  static constexpr char16_t DirectorySeparatorChar = u'/';
  static constexpr char16_t PathSeparator = u':';
  static constexpr char16_t ExtensionSeparatorChar = u'.';

  // The user's temporary folder, with a trailing separator.
  static String GetTempPath();
  // Creates a new empty file with a unique name in the temporary folder and returns its full name.
  static String GetTempFileName();
  // A random name of the form "xxxxxxxx.yyy" (no file is created).
  static String GetRandomFileName();
  static String GetHomePath();
  static String GetDocumentsPath();
  // The program's own per-user data folder (under the XDG data home); it may not exist yet.
  static String GetAppDataPath();
  // The user's folder for per-user configuration files ($XDG_CONFIG_HOME, else ~/.config).
  static String GetConfigPath();
  // Path2 when it is absolute or Path1 is empty; otherwise Path1 + separator + Path2.
  static String Combine(const String& Path1, const String& Path2);
  static String Combine(const String& Path1, const String& Path2, const String& Path3);
  static String GetFileName(const String& Path);
  static String GetFileNameWithoutExtension(const String& Path);
  // The extension with its dot ("" when none).
  static String GetExtension(const String& Path);
  static String ChangeExtension(const String& Path, const String& Extension);
  static bool HasExtension(const String& Path);
  // The folder part without the trailing separator.
  static String GetDirectoryName(const String& Path);
  static String GetFullPath(const String& Path);
  static bool IsPathRooted(const String& Path);
};

class TFile {
 public:
  // True for an existing file (not a directory).
  static bool Exists(const String& Path);
  // Text with a byte-order mark is decoded by it; without one, valid UTF-8 is UTF-8 and anything else
  // the ANSI code page. With an Encoding: that encoding, its preamble skipped when present.
  static String ReadAllText(const String& Path);
  static String ReadAllText(const String& Path, TEncoding* Encoding);
  // Without an Encoding: UTF-8 without a preamble. With one: its preamble, then the text.
  static void WriteAllText(const String& Path, const String& Contents);
  static void WriteAllText(const String& Path, const String& Contents, TEncoding* Encoding);
  static void AppendAllText(const String& Path, const String& Contents);
  static void AppendAllText(const String& Path, const String& Contents, TEncoding* Encoding);
  static TStringDynArray ReadAllLines(const String& Path);
  static TStringDynArray ReadAllLines(const String& Path, TEncoding* Encoding);
  // Lines end with the platform's CR LF, as text files for other programs expect.
  static void WriteAllLines(const String& Path, const TStringDynArray& Contents);
  static void WriteAllLines(const String& Path, const TStringDynArray& Contents, TEncoding* Encoding);
  static TBytes ReadAllBytes(const String& Path);
  static void WriteAllBytes(const String& Path, const TBytes& Bytes);
  // Deleting a missing file does nothing; failing to delete an existing one raises EInOutError.
  static void Delete(const String& Path);
  static void Copy(const String& SourceFileName, const String& DestFileName, bool Overwrite = false);
  static void Move(const String& SourceFileName, const String& DestFileName);
  static Int64 GetSize(const String& Path);
};

class TDirectory {
 public:
  static bool Exists(const String& Path);
  // Creates the folder and any missing parents; EInOutError when it cannot.
  static void CreateDirectory(const String& Path);
  // Full names of the files matching SearchPattern (wildcards * and ?, letters in any case), sorted.
  // A missing folder raises EDirectoryNotFoundException.
  static TStringDynArray GetFiles(const String& Path, const String& SearchPattern = QStringLiteral("*"),
                                  TSearchOption SearchOption = soTopDirectoryOnly);
  static TStringDynArray GetFiles(const String& Path, TSearchOption SearchOption);
  static TStringDynArray GetDirectories(const String& Path, const String& SearchPattern = QStringLiteral("*"),
                                        TSearchOption SearchOption = soTopDirectoryOnly);
  static bool IsEmpty(const String& Path);
  // Without Recursive only an empty folder can be deleted.
  static void Delete(const String& Path, bool Recursive = false);
  static String GetCurrentDirectory();
};

// The temporary folder with a trailing separator.
String GetTempPath();
// Creates a new empty file "<first 3 characters of Prefix><hex digits>.tmp" in PathName (the temporary
// folder when empty) and returns its full name. EInOutError when the folder cannot take it.
String GetTempFileName(const String& PathName, const String& Prefix);

// Decodes the bytes of a text file: a byte-order mark decides; without one, valid UTF-8 is UTF-8 and
// anything else is the ANSI code page. Found receives the shared encoding instance used, HasPreamble
// whether a byte-order mark was there.
String DecodeText(const TBytes& Bytes, TEncoding** Found = nullptr, bool* HasPreamble = nullptr);
