/*
 * Switches registered components to another language by reading a layout resource over each live
 * component, then tells the windows about it. LoadListOfAvailableLanguages has to run before
 * SetActiveLanguageAbbr, which refuses a language that is not in the list; placement and folder
 * are set before both, as they decide where either one looks. A change of language runs through
 * ActiveLanguageChanged, which re-reads the registered components first and notifies the consumers
 * and forms after that. The static locale table supplies abbreviations and native names and does
 * not depend on which resources exist.
 */
#include "grid/base/LanguageResManEh.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/IOUtils.h"

IMPLEMENT_CLASS(TResObjectEh, TObject)
IMPLEMENT_CLASS(TLanguageResourceManagerEh, TPersistent)

namespace {
const char* const SInvalidStreamFormat = "Invalid stream format.";
const char* const SActiveLanguageNotDefined = "ActiveLanguage is not defined";

// The locale of the program's threads: the pinned Russian one.
constexpr Integer ThreadLocaleId = 0x0419;

struct TLocaleRow {
  const char* Abbr;
  Integer LCID;
  const char* QtName;
};

// The locales the system offers, with the platform's abbreviations and locale ids.
const TLocaleRow LocaleRows[] = {
    {"ARA", 0x0401, "ar_SA"}, {"BGR", 0x0402, "bg_BG"}, {"CAT", 0x0403, "ca_ES"}, {"CHT", 0x0404, "zh_TW"},
    {"CSY", 0x0405, "cs_CZ"}, {"DAN", 0x0406, "da_DK"}, {"DEU", 0x0407, "de_DE"}, {"ELL", 0x0408, "el_GR"},
    {"ENU", 0x0409, "en_US"}, {"ESP", 0x040A, "es_ES"}, {"FIN", 0x040B, "fi_FI"}, {"FRA", 0x040C, "fr_FR"},
    {"HEB", 0x040D, "he_IL"}, {"HUN", 0x040E, "hu_HU"}, {"ISL", 0x040F, "is_IS"}, {"ITA", 0x0410, "it_IT"},
    {"JPN", 0x0411, "ja_JP"}, {"KOR", 0x0412, "ko_KR"}, {"NLD", 0x0413, "nl_NL"}, {"NOR", 0x0414, "nb_NO"},
    {"PLK", 0x0415, "pl_PL"}, {"PTB", 0x0416, "pt_BR"}, {"ROM", 0x0418, "ro_RO"}, {"RUS", 0x0419, "ru_RU"},
    {"HRV", 0x041A, "hr_HR"}, {"SKY", 0x041B, "sk_SK"}, {"SQI", 0x041C, "sq_AL"}, {"SVE", 0x041D, "sv_SE"},
    {"THA", 0x041E, "th_TH"}, {"TRK", 0x041F, "tr_TR"}, {"IND", 0x0421, "id_ID"}, {"UKR", 0x0422, "uk_UA"},
    {"BEL", 0x0423, "be_BY"}, {"SLV", 0x0424, "sl_SI"}, {"ETI", 0x0425, "et_EE"}, {"LVI", 0x0426, "lv_LV"},
    {"LTH", 0x0427, "lt_LT"}, {"VIT", 0x042A, "vi_VN"}, {"KKZ", 0x043F, "kk_KZ"}, {"CHS", 0x0804, "zh_CN"},
    {"DES", 0x0807, "de_CH"}, {"ENG", 0x0809, "en_GB"}, {"FRB", 0x080C, "fr_BE"}, {"PTG", 0x0816, "pt_PT"},
    {"ENA", 0x0C09, "en_AU"}, {"ESN", 0x0C0A, "es_ES"}, {"ENC", 0x1009, "en_CA"}, {"FRC", 0x0C0C, "fr_CA"},
};

// The pointer leads into the static list and stays valid until shutdown; nullptr means the id is
// not in the table.
const TInstalledLocaleEh* FindLocale(Integer LCID) {
  for (const TInstalledLocaleEh& L : InstalledLocalesEh())
    if (L.LCID == LCID) return &L;
  return nullptr;
}

// The comparison is case-sensitive and the table is in capitals, so the caller converts to upper
// case first.
bool IsInstalledAbbr(const String& Abbr) {
  for (const TInstalledLocaleEh& L : InstalledLocalesEh())
    if (L.Abbr == Abbr) return true;
  return false;
}

// Forms first, then what they own, each component before the components it owns.
void SendSettingChange(TComponent* Component) {
  // A child that is no control gets no message, but the components it owns are still visited.
  for (TComponent* Child : Component->ComponentList()) {
    if (auto* Control = dynamic_cast<TControl*>(Child)) Control->Perform(WM_SETTINGCHANGE, 0, 0);
    SendSettingChange(Child);
  }
}

// An existing file of that name; on a case-sensitive file system a file whose name differs only in
// letter case is taken too, as the language suffix may be given in either case.
String ExistingFileIgnoringCase(const String& Path) {
  // The exact name wins, so the folder is scanned only when that file is absent.
  if (TFile::Exists(Path)) return Path;
  const String Dir = TPath::GetDirectoryName(Path);
  if (!TDirectory::Exists(Dir)) return String();
  const String Name = TPath::GetFileName(Path);
  for (const String& File : TDirectory::GetFiles(Dir))
    if (TPath::GetFileName(File).compare(Name, Qt::CaseInsensitive) == 0) return File;
  return String();
}

// A static inside a function is built on first use, so the manager can be asked for during the
// start-up of other static objects.
std::unique_ptr<TLanguageResourceManagerEh>& ManagerSlot() {
  static std::unique_ptr<TLanguageResourceManagerEh> Slot;
  return Slot;
}
}  // namespace

const std::vector<TInstalledLocaleEh>& InstalledLocalesEh() {
  // Built once, on the first call, and const from then on, which lets FindLocale hand out pointers
  // to its entries.
  static const std::vector<TInstalledLocaleEh> List = [] {
    std::vector<TInstalledLocaleEh> L;
    for (const TLocaleRow& R : LocaleRows) {
      TInstalledLocaleEh E;
      E.Abbr = QString::fromLatin1(R.Abbr);
      E.LCID = R.LCID;
      E.NativeName = LocaleNativeLanguageName(QString::fromLatin1(R.QtName));
      L.push_back(E);
    }
    return L;
  }();
  return List;
}

// An exact match goes first. The bare language id 0x0007 becomes 0x0407 and gives DEU, while
// 0x0C07 carries a sub-language that is not in the table and gives an empty string.
String LocaleAbbrEh(Integer LCID) {
  if (const TInstalledLocaleEh* L = FindLocale(LCID)) return L->Abbr;
  // A neutral locale (the primary language alone) answers for its default sub-language.
  if ((LCID & ~0x3FF) == 0)
    if (const TInstalledLocaleEh* L = FindLocale(0x0400 | LCID)) return L->Abbr;
  return String();
}

String DefaultLanguageResourceFolderEh() { return TPath::Combine(TPath::GetAppDataPath(), QStringLiteral("Res")); }

// ---- TLanguageResourceManagerEh ----------------------------------------------------------------------------

TLanguageResourceManagerEh::TLanguageResourceManagerEh()
    : FLanguageList(std::make_unique<TStringList>()),
      FLocObjects(std::make_unique<TObjectListEh>()),
      FChangeNotifyConsumers(std::make_unique<TObjectListEh>()) {}

// The components still registered are not freed; the manager's own entries for them are.
TLanguageResourceManagerEh::~TLanguageResourceManagerEh() {
  // The list does not free its entries; they are deleted by hand, here and in
  // DeleteLocalizableObject.
  for (Integer I = 0; I < FLocObjects->Count(); ++I) delete GetResObject(I);
}

void TLanguageResourceManagerEh::SetActiveLanguageAbbr(const String& Value) {
  if (Value == FActiveLanguageAbbr) return;
  // An unlisted language raises before anything is changed, so the old one stays active.
  if (FLanguageList->IndexOf(Value) < 0) throw Exception(QStringLiteral("Language \"%1\" is not supported").arg(Value));
  // Stored as given, in the caller's letter case, and before the call below, which builds the
  // resource names from it.
  FActiveLanguageAbbr = Value;
  ActiveLanguageChanged();
}

void TLanguageResourceManagerEh::AddLocalizableObject(TComponent* Component, const String& ResourceName,
                                                      const String& ExtResourceFileName,
                                                      const String& DefaultResourceLanguage) {
  auto* Res = new TResObjectEh;
  Res->RefResObject = Component;
  Res->ResourceName = ResourceName;
  Res->ExtResourceFileName = ExtResourceFileName;
  Res->DefaultResourceLanguage = DefaultResourceLanguage;
  // Added before the read, so the component stays registered even if reading its resource raises.
  FLocObjects->Add(Res);
  // A component is taken to hold its default language's texts already, so nothing is read while
  // that language is active.
  if (!FActiveLanguageAbbr.isEmpty() && FActiveLanguageAbbr != DefaultResourceLanguage) ReadObjectResource(Res);
}

// Must be called before Component is destroyed, since the entry holds a bare pointer that the next
// language change would follow. All entries for the component go, and the loop runs backwards so
// that a deletion does not shift the ones still to be checked.
void TLanguageResourceManagerEh::DeleteLocalizableObject(TComponent* Component) {
  for (Integer I = FLocObjects->Count() - 1; I >= 0; --I) {
    TResObjectEh* Res = GetResObject(I);
    if (Res->RefResObject == Component) {
      FLocObjects->Delete(I);
      delete Res;
    }
  }
}

void TLanguageResourceManagerEh::AddChangeNotifyConsumer(TComponent* Component, const String& DefaultResourceLanguage) {
  FChangeNotifyConsumers->Add(Component);
  // A consumer that registers late catches up at once when the active language is not the one it
  // was built with.
  if (!FActiveLanguageAbbr.isEmpty() && FActiveLanguageAbbr != DefaultResourceLanguage) NotifyConsumerChange(Component);
}

void TLanguageResourceManagerEh::DeleteChangeNotifyConsumer(TComponent* Component) {
  FChangeNotifyConsumers->Remove(Component);
}

void TLanguageResourceManagerEh::NotifyConsumerChange(TObject* Component) {
  TInterfacePtr<ILanguageResourceLoadNotificationConsumer> Consumer;
  // An object without the interface is passed over silently.
  if (Supports(Component, Consumer)) Consumer->ResourceLanguageChanged();
}

void TLanguageResourceManagerEh::NotifyAllConsumersChange() {
  // Consumers should not deregister from within ResourceLanguageChanged: the items behind would
  // move down and the next one would be missed.
  for (Integer I = 0; I < FChangeNotifyConsumers->Count(); ++I) NotifyConsumerChange(FChangeNotifyConsumers->Items(I));
  if (!Screen) return;
  for (Integer I = 0; I < Screen->FormCount(); ++I) {
    TForm* Form = Screen->Forms(I);
    // SendSettingChange reaches only what the form owns, so the form itself gets the message here.
    Form->Perform(WM_SETTINGCHANGE, 0, 0);
    SendSettingChange(Form);
  }
}

// The placement also decides the name: an embedded resource is found by the component's class, an
// external one by the file name given at registration.
void TLanguageResourceManagerEh::ReadObjectResource(TResObjectEh* ObjectRes) {
  if (FResourcePlacement == lrpEmbeddedEh)
    ReadComponentEmbeddedResource(ObjectRes->RefResObject);
  else
    ReadComponentExternalResource(ObjectRes->RefResObject, ObjectRes->ExtResourceFileName);
}

void TLanguageResourceManagerEh::ReadComponentEmbeddedResource(TComponent* Component) {
  ReadComponentResource(Component, Component->ClassName() + u'_' + FActiveLanguageAbbr);
}

void TLanguageResourceManagerEh::ReadComponentResource(TComponent* Component, const String& ResourceName) {
  // Without a resource for this language the component keeps its present texts and is not
  // notified.
  if (!ResourceExists(ResourceName)) return;
  TResourceStream Stream(HInstance, ResourceName, RT_RCDATA);
  ReadComponentFromStream(Component, &Stream);
  NotifyConsumerChange(Component);
}

void TLanguageResourceManagerEh::ReadComponentExternalResource(TComponent* Component, const String& ResourceName) {
  // The abbreviation is part of the file name, so there is nothing to look for without one. With
  // DEU active, a resource name of Main leads to Main.DEU.dfm.
  if (FActiveLanguageAbbr.isEmpty()) throw Exception(SActiveLanguageNotDefined);
  // No folder set: the user's language folder, never the root of the file system.
  const String Folder = FResourceFolderPath.isEmpty() ? DefaultLanguageResourceFolderEh() : FResourceFolderPath;
  const String FileName = ExistingFileIgnoringCase(
      TPath::Combine(Folder, ResourceName + u'.' + FActiveLanguageAbbr + QStringLiteral(".dfm")));
  // The component keeps the texts it has.
  if (FileName.isEmpty()) return;
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  ReadComponentFromStream(Component, &Stream);
}

void TLanguageResourceManagerEh::ReadComponentFromStream(TComponent* Component, TStream* Stream) {
  switch (TestStreamFormat(Stream)) {
    case sofBinary:
      Stream->ReadComponent(Component);
      return;
    case sofText:
    case sofUTF8Text: {
      TMemoryStream Binary;
      // ReadComponent takes the binary layout, so text is converted in memory first. Errors in the
      // text's syntax arise here, outside the try, and reach the caller.
      ObjectTextToBinary(Stream, &Binary);
      // The conversion leaves the position at the end of what it wrote; reading has to start from
      // the beginning.
      Binary.SetPosition(0);
      try {
        Binary.ReadComponent(Component);
      } catch (const EReadError&) {
        // A property the component does not have: reported, and the texts read so far stay.
        if (Application) Application->HandleException(this);
      }
      return;
    }
    default:
      throw Exception(SInvalidStreamFormat);
  }
}

void TLanguageResourceManagerEh::LoadListOfAvailableLanguages(const String& BaseFileName) {
  FLanguageList->Clear();
  if (FResourcePlacement == lrpEmbeddedEh) {
    const String Prefix = BaseFileName.toUpper() + u'_';
    // The embedded resources are the files below ":/".
    TStringDynArray Names;
    for (const String& Path : TDirectory::GetFiles(QStringLiteral(":/"), soAllDirectories))
      Names << TPath::GetFileNameWithoutExtension(Path).toUpper();
    // Sorting makes the order of the languages independent of the order in which the resources are
    // listed.
    Names.sort();
    for (const String& Name : Names)
      if (Name.contains(Prefix) && Name.size() == Prefix.size() + 3 && FLanguageList->IndexOf(Name.right(3)) < 0)
        FLanguageList->Add(Name.right(3));
    return;
  }
  // The default is stored in the field, so ResourceFolderPath returns it from now on.
  if (FResourceFolderPath.isEmpty()) FResourceFolderPath = DefaultLanguageResourceFolderEh();
  // The list was cleared above, so without the folder it stays empty and no new language can be
  // activated.
  if (!TDirectory::Exists(FResourceFolderPath)) return;
  for (const String& Path : TDirectory::GetFiles(FResourceFolderPath, BaseFileName + QStringLiteral(".???.dfm"))) {
    const String File = TPath::GetFileName(Path);
    const String Stem = File.left(File.size() - 4);  // without ".dfm"
    // For the base name Main, the file Main.deu.dfm has the stem Main.deu; skipping the four
    // letters and the dot leaves deu, which becomes DEU.
    const String Abbr = Stem.mid(BaseFileName.size() + 1).toUpper();
    // The locale table keeps out files that merely fit the pattern, such as Main.old.dfm.
    if (Abbr.size() == 3 && IsInstalledAbbr(Abbr)) FLanguageList->Add(Abbr);
  }
}

Integer TLanguageResourceManagerEh::IndexOfLanguage(const String& LangID) const {
  for (Integer I = 0; I < FLanguageList->Count(); ++I)
    if (FLanguageList->Strings(I) == LangID) return I;
  return -1;
}

// Looks in the locale table and not in LanguageList, so a known language has a name even when no
// resource for it exists.
String TLanguageResourceManagerEh::GetNativeLanguageName(const String& LanguageAbbr) const {
  for (const TInstalledLocaleEh& L : InstalledLocalesEh())
    if (L.Abbr == LanguageAbbr) return L.LCID == 0 ? String() : L.NativeName;
  return String();
}

String TLanguageResourceManagerEh::GetSuffixForLocale(Integer LCID) const {
  // Takes the id exactly as it is: 0x0007 gives an empty string here, where LocaleAbbrEh answers
  // DEU.
  const TInstalledLocaleEh* L = FindLocale(LCID);
  return L ? L->Abbr : String();
}

String TLanguageResourceManagerEh::AutoselectLanguage(Integer LCID) const {
  String Abbr = LocaleAbbrEh(LCID);
  if (!Abbr.isEmpty() && FLanguageList->IndexOf(Abbr) >= 0) return Abbr;
  // Dropping the sub-language falls back to the main form of the language: 0x0807 asks for DES
  // first, then 0x0007 leads to DEU. After that ENU is tried, and an empty string means that none
  // of them is listed.
  Abbr = LocaleAbbrEh(LCID & 0x3FF);
  if (!Abbr.isEmpty() && FLanguageList->IndexOf(Abbr) >= 0) return Abbr;
  if (FLanguageList->Count() > 0 && FLanguageList->IndexOf(QStringLiteral("ENU")) >= 0) return QStringLiteral("ENU");
  return String();
}

String TLanguageResourceManagerEh::AutoselectLanguage() {
  String Result = AutoselectLanguage(ThreadLocaleId);
  // The handler gets the proposal, possibly empty, and may replace it. Its answer is returned
  // without a check against the list and activates nothing by itself.
  if (OnAutoselectLanguage) OnAutoselectLanguage(this, Result);
  return Result;
}

void TLanguageResourceManagerEh::ActiveLanguageChanged() {
  // The default language is not skipped here as it is at registration: a component may hold
  // another language's texts by now, so its own have to be read back from a resource too.
  for (Integer I = 0; I < FLocObjects->Count() && !FActiveLanguageAbbr.isEmpty(); ++I)
    ReadObjectResource(GetResObject(I));
  // Comes after the reading, so that consumers and forms find the new texts in place.
  NotifyAllConsumersChange();
}

TLanguageResourceManagerEh* LanguageResourceManagerEh() {
  auto& Slot = ManagerSlot();
  if (!Slot) Slot = std::make_unique<TLanguageResourceManagerEh>();
  // The slot keeps ownership; callers must not delete the manager.
  return Slot.get();
}
