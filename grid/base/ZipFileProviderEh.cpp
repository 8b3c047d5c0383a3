/*
 * Writes one ZIP archive at a time into a stream the provider owns, and keeps the process-wide
 * default provider class. InitZipFile sets up the stream and the ZIP writer on top of it, AddFile
 * feeds the writer, and either FinalizeZipFile closes the writer and then drops both, so the
 * provider can start again. The writer holds a raw pointer to the stream and therefore has to go
 * first.
 */
#include "grid/base/ZipFileProviderEh.h"

#include "framework/rtl/ScopeGuard.h"

IMPLEMENT_CLASS(TCustomFileZipingProviderEh, TObject)
IMPLEMENT_CLASS(TSystemZipFileProviderEh, TCustomFileZipingProviderEh)

TCustomFileZipingProviderEh* TCustomFileZipingProviderEh::CreateInstance(TFileZipingProviderClassEh AClass) {
  // The null test must come first, since the later tests call through AClass; InheritsFrom is what
  // makes the cast below valid.
  if (AClass == nullptr || AClass == TCustomFileZipingProviderEh::StaticClass() || !AClass->CanCreate() ||
      !AClass->InheritsFrom(TCustomFileZipingProviderEh::StaticClass()))
    return nullptr;
  return static_cast<TCustomFileZipingProviderEh*>(AClass->CreateInstance());
}

TStream* TCustomFileZipingProviderEh::InitZipFile(const String&) {
  AbstractErrorFor("TCustomFileZipingProviderEh", "InitZipFile");
}
void TCustomFileZipingProviderEh::AddFile(TStream*, const String&) {
  AbstractErrorFor("TCustomFileZipingProviderEh", "AddFile");
}
void TCustomFileZipingProviderEh::FinalizeZipFile() {
  AbstractErrorFor("TCustomFileZipingProviderEh", "FinalizeZipFile");
}
void TCustomFileZipingProviderEh::FinalizeZipFile(TStream*) {
  AbstractErrorFor("TCustomFileZipingProviderEh", "FinalizeZipFile");
}

TSystemZipFileProviderEh::TSystemZipFileProviderEh() : FWriteStreams(std::make_unique<TObjectListEh>()) {}

TSystemZipFileProviderEh::~TSystemZipFileProviderEh() {
  FZipFile.reset();  // closes an unfinished archive into its stream before the stream goes
  FStream.reset();
}

TStream* TSystemZipFileProviderEh::InitZipFile(const String& FileName) {
  if (FStream || FZipFile) throw Exception(QStringLiteral("ZipFile is already Initialized."));
  std::unique_ptr<TStream> stream;
  if (FileName.isEmpty())
    stream = std::make_unique<TMemoryStream>();
  else
    stream = std::make_unique<TFileStream>(FileName, fmCreate);
  // Both objects stay in locals until Open succeeds, so an exception leaves the members empty and
  // InitZipFile can be called again.
  auto zip = std::make_unique<TZipFile>();
  zip->Open(stream.get(), zmWrite);
  FStream = std::move(stream);
  FFileName = FileName;
  FZipFile = std::move(zip);
  // The provider keeps ownership: the pointer dangles once the archive is finalized.
  return FStream.get();
}

void TSystemZipFileProviderEh::AddFile(TStream* Data, const String& FilePathAndName) {
  if (!FZipFile) throw Exception(QStringLiteral("ZipFile is not Initialized."));
  // Rewinds so that the entry gets the whole content, wherever the caller left the position.
  Data->SetPosition(0);
  FZipFile->Add(Data, FilePathAndName, zcDeflate);
}

void TSystemZipFileProviderEh::CloseArchive() {
  // The guard also runs when Close throws, so a failed archive does not block the next
  // InitZipFile.
  auto release = ScopeGuard([this] {
    FZipFile.reset();
    FStream.reset();
  });
  if (FZipFile) FZipFile->Close();
}

void TSystemZipFileProviderEh::FinalizeZipFile() { CloseArchive(); }

void TSystemZipFileProviderEh::FinalizeZipFile(TStream* AStream) {
  // CloseArchive would release FStream before the copy, so the guard here holds it until the
  // function ends.
  auto release = ScopeGuard([this] {
    FZipFile.reset();
    FStream.reset();
  });
  // Close writes the ZIP's central directory, so the copy must follow it.
  if (FZipFile) FZipFile->Close();
  if (FStream && AStream) {
    FStream->SetPosition(0);
    AStream->CopyFrom(FStream.get(), FStream->Size());
  }
}

namespace {

TFileZipingProviderClassEh& DefaultClass() {
  // A local static is ready even if another unit's static initializer asks for it first.
  static TFileZipingProviderClassEh value = nullptr;
  return value;
}

// The unit's start and end: the system's provider is the default one until the program ends.
const bool ZipFileProviderRegistered = [] {
  RegisterDefaultZipFileProviderClassEh(TSystemZipFileProviderEh::StaticClass());
  return true;
}();
struct TZipFileProviderUnitEnd {
  ~TZipFileProviderUnitEnd() { RegisterDefaultZipFileProviderClassEh(nullptr); }
} ZipFileProviderUnitEnd;

}  // namespace

TFileZipingProviderClassEh DefaultZipFileProviderClass() { return DefaultClass(); }

TFileZipingProviderClassEh RegisterDefaultZipFileProviderClassEh(TFileZipingProviderClassEh AClass) {
  TFileZipingProviderClassEh previous = DefaultClass();
  DefaultClass() = AClass;
  return previous;
}
