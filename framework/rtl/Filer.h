// Layout streaming: the binary component stream ("TPF0"), its text form ("object Name: TClass ... end"),
// the reader that builds component trees from it and the writer that produces it.
//
//   Loading a form's own layout:  InitInheritedComponent(this, TForm::StaticClass())
//     (reads the layout of every class between the root ancestor and the instance's class, ancestors
//      first: ":/layouts/<ClassName>.dfm", embedded from resources/layouts/, or one registered in code).
//   Converting:  ObjectTextToBinary(text, bin); ObjectBinaryToText(bin, text);
//   Writing:     Stream->WriteComponent(Form);  Reading: Stream->ReadComponent(Form) (binary form).
//
// Reading creates owned components by class name (the root's published component fields' classes, then
// the class registry), names them, sets the root's component fields, calls SetParentComponent(Reader
// parent) for components that HasParent, binds events to the root's published methods and resolves
// component references after the whole root is read; Loaded() runs on every read component at the end
// (csLoading is set while reading).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Sets.h"
#include "framework/rtl/TypInfo.h"

class Variant;

enum TValueType : Byte {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble
};

enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag, 8>;

enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText, sofUTF8Text };

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

// Common part of readers and writers.
class TFiler : public TObject {
  DECLARE_CLASS(TFiler, TObject)
 public:
  TFiler(TStream* Stream, Integer BufSize);
  ~TFiler() override;

  // Extra data of a persistent object (TPersistent::DefineProperties): a reader calls ReadData when the
  // stream holds the named property, a writer calls WriteData when HasData.
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                    bool HasData) = 0;
  virtual void FlushBuffer() = 0;

  TStream* Stream() const { return FStream; }
  TComponent* Root() const { return FRoot; }
  virtual void SetRoot(TComponent* Value) { FRoot = Value; }
  TComponent* LookupRoot() const { return FLookupRoot; }
  // The object of the ancestor layout that corresponds to the one being written (nullptr when none).
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* Value) { FAncestor = Value; }
  bool IgnoreChildren() const { return FIgnoreChildren; }
  void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

 protected:
  TStream* FStream;
  Integer FBufSize;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
  bool FIgnoreChildren = false;
};

// Handler hooks of the reader.
using TReaderError = std::function<void(TReader* Reader, const String& Message, bool& Handled)>;
// Method: set it to the event's std::function (wrapped in std::any) to bind something else; Error starts
// true when the root has no such published method, set it false to leave the event unassigned silently.
using TFindMethodEvent = std::function<void(TReader* Reader, const String& MethodName, std::any& Method, bool& Error)>;
using TSetNameEvent = std::function<void(TReader* Reader, TComponent* Component, String& Name)>;
using TReferenceNameEvent = std::function<void(TReader* Reader, String& Name)>;
using TAncestorNotFoundEvent =
    std::function<void(TReader* Reader, const String& ComponentName, TClass ComponentClass, TComponent*& Component)>;
using TCreateComponentEvent = std::function<void(TReader* Reader, TClass ComponentClass, TComponent*& Component)>;
using TFindComponentClassEvent = std::function<void(TReader* Reader, const String& ClassName, TClass& ComponentClass)>;

class TReader : public TFiler {
  DECLARE_CLASS(TReader, TFiler)
 public:
  explicit TReader(TStream* Stream, Integer BufSize = 4096);
  // Leaves the stream positioned right after what was read.
  ~TReader() override;

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  void FlushBuffer() override;

  // Values. Read* raise EReadError "Invalid property value" when the next value has another type.
  bool EndOfList();
  TValueType NextValue();
  TValueType ReadValue();
  void CheckValue(TValueType Value);
  void ReadListBegin();
  void ReadListEnd();
  void ReadSignature();  // EReadError "Invalid stream format"
  void ReadPrefix(TFilerFlags& Flags, Integer& AChildPos);
  bool ReadBoolean();
  Char ReadChar();
  WideChar ReadWideChar();
  Integer ReadInteger();
  Int64 ReadInt64();
  Extended ReadFloat();
  Single ReadSingle();
  Double ReadDouble();
  Currency ReadCurrency();
  TDateTime ReadDate();
  String ReadString();
  String ReadWideString();
  String ReadIdent();  // also False/True/nil/Null
  String ReadStr();    // a raw short string (names)
  Variant ReadVariant();
  QByteArray ReadBinary();              // a vaBinary value
  Int64 ReadSet(PTypeInfo SetType);     // a vaSet value as a bit mask
  void Read(void* Buf, Integer Count);  // raw bytes; EReadError "Stream read error" at the end
  void SkipValue();

  // Components.
  TComponent* ReadRootComponent(TComponent* Root);
  TComponent* ReadComponent(TComponent* Component);
  void ReadComponents(TComponent* AOwner, TComponent* AParent, const std::function<void(TComponent*)>& Proc);
  void ReadCollection(TCollection* Collection);
  void ReadData(TComponent* Instance);  // properties and children of Instance (TComponent::ReadState)
  // The same, with only the children whose names Keep accepts: the others are passed over unread (a root that
  // reads its layout in parts, its later part into the same instance).
  void ReadData(TComponent* Instance, const std::function<bool(const String& Name)>& Keep);
  void ReadProperty(TPersistent* Instance);
  void FixupReferences();

  Int64 Position();
  void SetPosition(Int64 Value);
  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }
  // Name of the property being read (for DefineProperties).
  const String& PropName() const { return FPropName; }

  TReaderError OnError;
  TFindMethodEvent OnFindMethod;
  TSetNameEvent OnSetName;
  TReferenceNameEvent OnReferenceName;
  TAncestorNotFoundEvent OnAncestorNotFound;
  TCreateComponentEvent OnCreateComponent;
  TFindComponentClassEvent OnFindComponentClass;
  // Called by an OnCreateComponent handler that hands over a component which already exists (one its owner keeps):
  // the reader fills it but never frees it when the read fails.
  void HandedExisting() { FHandedExisting = true; }

 protected:
  // Offers an error to OnError; true when the handler took it.
  virtual bool Error(const String& Message);
  virtual TClass FindComponentClass(const String& ClassName);
  virtual TComponent* FindAncestorComponent(const String& Name, TClass ComponentClass);
  void ReadPropValue(TPersistent* Instance, PPropInfo PropInfo);

 private:
  struct TFixup;
  struct TState;
  void ReadBytes(void* Buf, Int64 Count);
  Byte ReadByte();
  Int64 Remaining();
  Int64 ReadCount();  // a 32-bit length checked against the data left
  String ReadShortString();
  void SkipShortString();
  void SkipSetBody();
  void SkipBytes(Int64 Count);
  void SkipProperty();
  void SkipComponent(bool SkipHeader);
  void PropertyError(const String& Name);
  void AddFixup(TPersistent* Instance, PPropInfo Prop, const String& Name);
  void FinishRead(bool CallLoaded);
  void EnterNesting();
  void LeaveNesting() { --FDepth; }
  void ReadEventValue(TPersistent* Instance, PPropInfo PropInfo);
  void BindComponentField(TComponent* Component);

  std::vector<Byte> FBuffer;
  Integer FBufPos = 0;
  Integer FBufEnd = 0;
  Int64 FStreamSize = 0;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  String FPropName;
  bool FErrorOffered = false;
  int FDepth = 0;
  std::unique_ptr<TState> FState;  // fixups and components to call Loaded on
  TComponent* FCurrent = nullptr;  // component whose properties are being read
  bool FHandedExisting = false;
};

using TFindAncestorEvent = std::function<void(TWriter* Writer, TComponent* Component, const String& Name,
                                              TComponent*& Ancestor, TComponent*& RootAncestor)>;

class TWriter : public TFiler {
  DECLARE_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TStream* Stream, Integer BufSize = 4096);
  ~TWriter() override;  // flushes

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  void FlushBuffer() override;

  void Write(const void* Buf, Integer Count);
  void WriteValue(TValueType Value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteSignature();
  void WritePrefix(TFilerFlags Flags, Integer AChildPos);
  void WriteBoolean(bool Value);
  void WriteChar(Char Value);
  void WriteWideChar(WideChar Value);
  void WriteInteger(Int64 Value);  // the smallest of vaInt8/16/32/64
  void WriteFloat(Extended Value);
  void WriteSingle(Single Value);
  void WriteDouble(Double Value);
  void WriteCurrency(Currency Value);
  void WriteDate(TDateTime Value);
  // ASCII as vaString/vaLString, other text as vaUTF8String or vaWString, whichever is shorter.
  void WriteString(const String& Value);
  void WriteWideString(const String& Value);
  void WriteUTF8Str(const String& Value);
  void WriteIdent(const String& Ident);  // False/True/nil/Null become their own value types
  void WriteStr(const String& Value);    // raw short string (names); EWriteError when over 255 bytes
  void WriteVariant(const Variant& Value);
  void WriteBinary(const QByteArray& Data);
  void WriteSet(PTypeInfo SetType, Int64 Value);
  void WriteCollection(TCollection* Value);
  void WriteComponent(TComponent* Component);
  void WriteRootComponent(TComponent* Root);
  void WriteDescendent(TComponent* Root, TComponent* AAncestor);
  void WriteData(TComponent* Instance);  // TComponent::WriteState
  void WriteProperties(TPersistent* Instance);
  void WriteProperty(TPersistent* Instance, PPropInfo PropInfo);

  Int64 Position();
  TComponent* RootAncestor() const { return FRootAncestor; }
  void SetRootAncestor(TComponent* Value) { FRootAncestor = Value; }
  const String& PropPath() const { return FPropPath; }

  TFindAncestorEvent OnFindAncestor;

 private:
  void WritePropName(const String& Name);
  String ComponentReferenceName(TComponent* Component) const;
  void AddAncestor(TComponent* Component);

  QByteArray FData;  // everything written since the last flush
  Int64 FFlushedPos = 0;
  TComponent* FRootAncestor = nullptr;
  String FPropPath;
  std::vector<TComponent*> FAncestorList;
  bool FHaveAncestorList = false;
  Integer FAncestorPos = 0;
  Integer FChildPos = 0;
  int FDepth = 0;
};

// Text form parser (the tokenizer of the text layouts). Tokens: toEOF, toSymbol, toString (toWString when
// it holds characters above 255), toInteger, toFloat, or the punctuation character itself.
inline constexpr Char toEOF = Char(0);
inline constexpr Char toSymbol = Char(1);
inline constexpr Char toString = Char(2);
inline constexpr Char toInteger = Char(3);
inline constexpr Char toFloat = Char(4);
inline constexpr Char toWString = Char(5);

class TParser : public TObject {
  DECLARE_CLASS(TParser, TObject)
 public:
  // Reads the text from the stream's position: UTF-8 (with or without a byte-order mark), else CP1251.
  explicit TParser(TStream* Stream);
  explicit TParser(const String& Text);
  TParser(TComponent*) = delete;

  void CheckToken(Char T);  // "Identifier expected", "String expected", "Number expected", "'%s' expected"
  void CheckTokenSymbol(const String& S);          // "%s expected"
  [[noreturn]] void Error(const String& Message);  // EParserError "%s on line %d"
  [[noreturn]] void ErrorStr(const String& Message) { Error(Message); }
  void HexToBinary(TStream* Stream);  // hex digits up to "}"; "Invalid binary value"
  QByteArray HexToBinary();
  Char NextToken();
  Integer SourcePos() const { return Integer(FTokenStart); }
  String TokenComponentIdent();  // Name(.Name)*
  Extended TokenFloat();
  Int64 TokenInt();
  String TokenString() const;
  String TokenWideString() const { return TokenString(); }
  bool TokenSymbolIs(const String& S) const;
  Char Token() const { return FToken; }
  Char FloatType() const { return FFloatType; }
  Integer SourceLine() const { return FSourceLine; }
  Integer LinePos() const { return Integer(FTokenStart - FLineStart); }
  // True when the source carried a UTF-8 byte-order mark.
  bool HadBOM() const { return FBOM; }

 private:
  void SkipBlanks();
  String FText;
  qsizetype FPos = 0;
  qsizetype FTokenStart = 0;
  qsizetype FLineStart = 0;
  Integer FSourceLine = 1;
  Char FToken = toEOF;
  Char FFloatType = Char(0);
  String FTokenString;  // symbol text, number text, or the decoded string
  bool FBOM = false;
};

// ---- conversions and formats ----------------------------------------------------------------------------
void ObjectTextToBinary(TStream* Input, TStream* Output);
void ObjectTextToBinary(TStream* Input, TStream* Output, TStreamOriginalFormat& OriginalFormat);
// sofText writes #nnn for characters above 127; sofUTF8Text writes a byte-order mark and the characters.
void ObjectBinaryToText(TStream* Input, TStream* Output);
void ObjectBinaryToText(TStream* Input, TStream* Output, TStreamOriginalFormat OriginalFormat);
void ObjectResourceToText(TStream* Input, TStream* Output);
void ObjectTextToResource(TStream* Input, TStream* Output);
// Looks at the first bytes without moving the position.
TStreamOriginalFormat TestStreamFormat(TStream* Stream);

// Resource header of a component resource (a 16-bit style RCDATA header before "TPF0").
void WriteResourceHeader(TStream* Stream, const String& ResName, Int64& FixupInfo);
void FixupResourceHeader(TStream* Stream, Int64 FixupInfo);
void ReadResHeader(TStream* Stream);  // EInvalidImage "Invalid stream format" when absent

// ---- layout resources ---------------------------------------------------------------------------------------
// Reads the embedded layouts of Instance's classes below RootAncestor (ancestors first); true when at
// least one existed. Loaded() is called once on every component read, after the last layout.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
// A layout supplied in code (text or binary form), found before the embedded resources of that name.
void RegisterLayoutResource(const String& ResName, const QByteArray& Data);
void UnregisterLayoutResource(const String& ResName);
// Reads the embedded layout named ResName (text or binary) into Instance; false when there is none.
bool InitComponentRes(const String& ResName, TComponent* Instance);
TComponent* ReadComponentRes(const String& ResName, TComponent* Instance);
TComponent* ReadComponentResFile(const String& FileName, TComponent* Instance);
void WriteComponentResFile(const String& FileName, TComponent* Instance);

// ---- global component look-up ------------------------------------------------------------------------------
// Component references of the form "OtherRoot.Comp" resolve through these (forms and data modules register
// a finder); references not yet resolvable stay pending until such a root is read or the referring root goes.
using TFindGlobalComponent = std::function<TComponent*(const String& Name)>;
// Returns a handle for UnregisterFindGlobalComponentProc.
int RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(int Handle);
TComponent* FindGlobalComponent(const String& Name);
// "Comp", "Comp.Sub", "Owner" relative to Root.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath);
void GlobalFixupReferences();
// Names of the references of Root still waiting for their component.
QStringList GetFixupReferenceNames(TComponent* Root);
