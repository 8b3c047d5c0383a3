// The language resource manager: replaces the texts of registered localizable components with
// another language's, read from external text-layout files in a folder or from further built-in
// resources, and tells interested windows that the language changed.
#pragma once

#include "framework/rtl/Classes.h"
#include "grid/base/GridLibVCL.h"

enum TLanguageResourcePlacementEh { lrpExternalEh, lrpEmbeddedEh };
using TAutoselectResourceLanguageEh = std::function<void(TObject* Sender, String& LanguageAbbr)>;

// Windows that re-read their texts after a language change.
struct ILanguageResourceLoadNotificationConsumer : public virtual IInterface {
  DECLARE_IID("{D0726CDE-269E-4E3C-8295-1FB9BDCE327A}")
  virtual void ResourceLanguageChanged() = 0;
};

// One registered localizable component.
class TResObjectEh : public TObject {
  DECLARE_CLASS(TResObjectEh, TObject)
 public:
  TComponent* RefResObject = nullptr;  // not owned
  String ResourceName;
  String ExtResourceFileName;
  String DefaultResourceLanguage;
};

// One entry of the system's locale list: the three-letter abbreviation (ENU, RUS ...), the locale id and
// the language's native name.
struct TInstalledLocaleEh {
  String Abbr;
  Integer LCID = 0;
  String NativeName;
};
const std::vector<TInstalledLocaleEh>& InstalledLocalesEh();
// The abbreviation of a locale id ("" when the locale is not listed); a neutral id (primary language
// only) stands for the language's default sub-language.
String LocaleAbbrEh(Integer LCID);
// Folder of external language files when none is set: "Res" under the user's data folder.
String DefaultLanguageResourceFolderEh();

class TLanguageResourceManagerEh : public TPersistent {
  DECLARE_CLASS(TLanguageResourceManagerEh, TPersistent)
 public:
  TLanguageResourceManagerEh();
  ~TLanguageResourceManagerEh() override;

  // Raises "Language "%s" is not supported" for a language the list does not hold (case-insensitive).
  void SetActiveLanguageAbbr(const String& Value);
  const String& ActiveLanguageAbbr() const { return FActiveLanguageAbbr; }

  void AddLocalizableObject(TComponent* Component, const String& ResourceName, const String& ExtResourceFileName,
                            const String& DefaultResourceLanguage);
  void DeleteLocalizableObject(TComponent* Component);
  void AddChangeNotifyConsumer(TComponent* Component, const String& DefaultResourceLanguage);
  void DeleteChangeNotifyConsumer(TComponent* Component);
  void NotifyConsumerChange(TObject* Component);
  void NotifyAllConsumersChange();

  void ReadObjectResource(TResObjectEh* ObjectRes);
  void ReadComponentEmbeddedResource(TComponent* Component);
  void ReadComponentResource(TComponent* Component, const String& ResourceName);
  // <ResourceFolderPath>/<ResourceName>.<ActiveLanguageAbbr>.dfm; a missing file is skipped.
  void ReadComponentExternalResource(TComponent* Component, const String& ResourceName);
  // Binary or text layout; "Invalid stream format." for anything else.
  void ReadComponentFromStream(TComponent* Component, TStream* Stream);

  void LoadListOfAvailableLanguages(const String& BaseFileName);
  // Exact, case-sensitive position in LanguageList; -1 when absent.
  Integer IndexOfLanguage(const String& LangID) const;
  String GetNativeLanguageName(const String& LanguageAbbr) const;
  String GetSuffixForLocale(Integer LCID) const;
  String AutoselectLanguage(Integer LCID) const;
  String AutoselectLanguage();

  TStringList* LanguageList() const { return FLanguageList.get(); }
  Integer ResObjectCount() const { return FLocObjects->Count(); }
  TResObjectEh* ResObject(Integer Index) const { return GetResObject(Index); }
  const String& ResourceFolderPath() const { return FResourceFolderPath; }
  void SetResourceFolderPath(const String& Value) { FResourceFolderPath = Value; }
  TLanguageResourcePlacementEh ResourcePlacement() const { return FResourcePlacement; }
  void SetResourcePlacement(TLanguageResourcePlacementEh Value) { FResourcePlacement = Value; }

  TAutoselectResourceLanguageEh OnAutoselectLanguage;

 protected:
  virtual void ActiveLanguageChanged();
  TResObjectEh* GetResObject(Integer Index) const { return static_cast<TResObjectEh*>(FLocObjects->Items(Index)); }

 private:
  std::unique_ptr<TStringList> FLanguageList;
  std::unique_ptr<TObjectListEh> FLocObjects;
  std::unique_ptr<TObjectListEh> FChangeNotifyConsumers;
  String FActiveLanguageAbbr;
  String FResourceFolderPath;
  TLanguageResourcePlacementEh FResourcePlacement = lrpExternalEh;
};

// The one manager, created on the first call and freed at shutdown.
TLanguageResourceManagerEh* LanguageResourceManagerEh();
