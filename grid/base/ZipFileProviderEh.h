// Providers through which the grid library writes ZIP archives. One provider goes through one archive at a
// time: InitZipFile, any number of AddFile, then one of the two FinalizeZipFile; after that the next archive
// may start. The library keeps one default provider class, set to the framework's ZIP writer while the
// unit is loaded.
#pragma once

#include "framework/rtl/Classes.h"
#include "framework/rtl/Zip.h"
#include "grid/base/GridLibVCL.h"

#include <memory>

using TFileZipingProviderClassEh = TClass;

class TCustomFileZipingProviderEh : public TObject {
  DECLARE_CLASS(TCustomFileZipingProviderEh, TObject)
 public:
  // A new provider of AClass; nil for the base class and for classes that cannot be created.
  static TCustomFileZipingProviderEh* CreateInstance(TFileZipingProviderClassEh AClass);
  // Starts a new archive in the file FileName, or in memory when FileName is empty; returns its stream.
  virtual TStream* InitZipFile(const String& FileName);
  // Adds the whole content of Data under FilePathAndName ("folder/name").
  virtual void AddFile(TStream* Data, const String& FilePathAndName);
  // Completes the archive.
  virtual void FinalizeZipFile();
  // Completes the archive and copies it into AStream.
  virtual void FinalizeZipFile(TStream* AStream);
};

class TSystemZipFileProviderEh : public TCustomFileZipingProviderEh {
  DECLARE_CLASS(TSystemZipFileProviderEh, TCustomFileZipingProviderEh)
 public:
  TSystemZipFileProviderEh();
  ~TSystemZipFileProviderEh() override;
  TStream* InitZipFile(const String& FileName) override;
  void AddFile(TStream* Data, const String& FilePathAndName) override;
  void FinalizeZipFile() override;
  void FinalizeZipFile(TStream* AStream) override;

 private:
  void CloseArchive();
  std::unique_ptr<TStream> FStream;
  String FFileName;
  std::unique_ptr<TZipFile> FZipFile;
  std::unique_ptr<TObjectListEh> FWriteStreams;
};

// The default provider class (TSystemZipFileProviderEh while the unit is loaded, nil after).
TFileZipingProviderClassEh DefaultZipFileProviderClass();
// Stores AClass as the default provider class and returns the class stored before.
TFileZipingProviderClassEh RegisterDefaultZipFileProviderClassEh(TFileZipingProviderClassEh AClass);
