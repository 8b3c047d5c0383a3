// The component writer: binary layouts of component trees, properties compared with their defaults or
// with an ancestor layout.
#include <QtEndian>
#include <climits>
#include <cstring>

#include "framework/rtl/Filer.h"
#include "framework/rtl/FilerImpl.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Variants.h"

using namespace filer_detail;

// Serialises a component tree into the binary layout format, leaving out whatever matches a
// default or the corresponding object of an ancestor layout. WriteDescendent sets the root and
// ancestor, and WriteComponent then picks the ancestor for one component and calls its WriteState,
// which leads to WriteData. WriteData emits the header and properties and calls WriteComponent
// again for each child. The value methods append a type tag and little-endian data to FData, which
// reaches the stream only through FlushBuffer. FAncestor, FPropPath, the roots and the ancestor
// list describe the current level, so code that descends saves them and puts them back.
IMPLEMENT_CLASS(TWriter, TFiler)

namespace {
// Puts a variable back to its value at construction when the scope ends, also when an exception
// leaves it. It holds a full copy, and the variable must outlive it.
template <class T>
class TRestore {
 public:
  TRestore(T& Ref) : FRef(Ref), FSaved(Ref) {}
  ~TRestore() { FRef = FSaved; }

 private:
  T& FRef;
  T FSaved;
};

// Counts one level of nesting for the lifetime of the object. Components, variant arrays,
// collections and sub-objects share the counter, so with MaxNesting at 200 the 201st level raises
// EWriteError, whatever the mix.
class TWriteNesting {
 public:
  explicit TWriteNesting(int& Depth) : FDepth(Depth) {
    if (++FDepth > MaxNesting) {
      // A destructor does not run for an object whose constructor throws, so the increment is
      // undone here.
      --FDepth;
      throw EWriteError(QString::fromLatin1(SWriteError));
    }
  }
  ~TWriteNesting() { --FDepth; }

 private:
  int& FDepth;
};

// True for an empty string as well, which WriteString therefore stores as a vaString of length 0.
bool IsAscii(const String& S) {
  for (QChar c : S)
    if (c.unicode() >= 0x80) return false;
  return true;
}
}  // namespace

TWriter::TWriter(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize) {
  // Starting from the stream's own position makes Position() an absolute offset, even when the
  // layout follows other data.
  FFlushedPos = Stream ? Stream->Position() : 0;
}

// An exception escaping a destructor would end the program, so a failed flush is swallowed here.
// Callers that need to know about write errors must call FlushBuffer themselves beforehand.
TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
  }
}

void TWriter::FlushBuffer() {
  if (FData.isEmpty() || !FStream) return;
  FStream->WriteBuffer(FData.constData(), FData.size());
  // Runs only after WriteBuffer has returned. If that throws, the data stays buffered and
  // Position() is unchanged.
  FFlushedPos += FData.size();
  FData.clear();
}

Int64 TWriter::Position() { return FFlushedPos + FData.size(); }

void TWriter::Write(const void* Buf, Integer Count) {
  if (Count > 0) FData.append(static_cast<const char*>(Buf), Count);
}

void TWriter::WriteValue(TValueType Value) { FData.append(char(Value)); }
void TWriter::WriteListBegin() { WriteValue(vaList); }
// The end marker is vaNull, a zero byte. In a property list it stands where the length byte of the
// next name would be, so an empty name reads as the end of the list.
void TWriter::WriteListEnd() { WriteValue(vaNull); }
void TWriter::WriteSignature() { FData.append("TPF0", 4); }

// Without flags nothing is written, and the record starts directly with the class name. Otherwise
// the high four bits are set and the low four carry the flags: ffChildPos alone gives 0xF2,
// followed by the position as an ordinary integer value.
void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos) {
  if (Flags.Empty()) return;
  FData.append(char(0xF0 | Byte(Flags.ToInt() & 0x0F)));
  if (Flags.Contains(ffChildPos)) WriteInteger(AChildPos);
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
void TWriter::WriteChar(Char Value) { WriteString(String(Value)); }
void TWriter::WriteWideChar(WideChar Value) { WriteString(String(Value)); }

// Picks the narrowest signed type that holds the value: 127 takes one data byte as vaInt8, while
// 200 is past that range and becomes vaInt16 with the bytes C8 00.
void TWriter::WriteInteger(Int64 Value) {
  if (Value >= -128 && Value <= 127) {
    WriteValue(vaInt8);
    FData.append(char(int8_t(Value)));
  } else if (Value >= -32768 && Value <= 32767) {
    WriteValue(vaInt16);
    const qint16 v = qToLittleEndian<qint16>(qint16(Value));
    Write(&v, 2);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    const qint32 v = qToLittleEndian<qint32>(qint32(Value));
    Write(&v, 4);
  } else {
    WriteValue(vaInt64);
    const qint64 v = qToLittleEndian<qint64>(Value);
    Write(&v, 8);
  }
}

void TWriter::WriteFloat(Extended Value) {
  WriteValue(vaExtended);
  Byte b[10];
  ExtendedToBytes(Value, b);
  Write(b, 10);
}

void TWriter::WriteSingle(Single Value) {
  WriteValue(vaSingle);
  quint32 bits;
  // Copying the bits into an integer lets the byte order be swapped without ever treating the
  // swapped pattern as a floating-point number.
  std::memcpy(&bits, &Value, 4);
  bits = qToLittleEndian(bits);
  Write(&bits, 4);
}

void TWriter::WriteDouble(Double Value) {
  WriteValue(vaDouble);
  quint64 bits;
  std::memcpy(&bits, &Value, 8);
  bits = qToLittleEndian(bits);
  Write(&bits, 8);
}

void TWriter::WriteCurrency(Currency Value) {
  WriteValue(vaCurrency);
  // The underlying 64-bit integer is stored, so no rounding through floating point takes place.
  const qint64 v = qToLittleEndian<qint64>(Value.Val);
  Write(&v, 8);
}

void TWriter::WriteDate(TDateTime Value) {
  WriteValue(vaDate);
  quint64 bits;
  const double d = Value.Val;
  std::memcpy(&bits, &d, 8);
  bits = qToLittleEndian(bits);
  Write(&bits, 8);
}

void TWriter::WriteString(const String& Value) {
  if (IsAscii(Value)) {
    const QByteArray b = Value.toLatin1();
    if (b.size() <= 255) {
      WriteValue(vaString);
      FData.append(char(b.size()));
    } else {
      WriteValue(vaLString);
      const qint32 n = qToLittleEndian<qint32>(qint32(b.size()));
      Write(&n, 4);
    }
    FData.append(b);
    return;
  }
  const QByteArray u = Value.toUtf8();
  // Compares byte counts, two per UTF-16 unit for the wide form; a tie goes to vaWString. "aé"
  // takes 3 bytes against 4 and is stored as UTF-8, while six Cyrillic letters take 12 against 12
  // and are stored wide.
  if (u.size() < Value.size() * 2) {
    WriteValue(vaUTF8String);
    const qint32 n = qToLittleEndian<qint32>(qint32(u.size()));
    Write(&n, 4);
    FData.append(u);
  } else {
    WriteWideString(Value);
  }
}

void TWriter::WriteWideString(const String& Value) {
  WriteValue(vaWString);
  // The length counts UTF-16 units, not bytes, so a character outside the basic plane counts as
  // two.
  const qint32 n = qToLittleEndian<qint32>(qint32(Value.size()));
  Write(&n, 4);
  for (QChar c : Value) {
    const quint16 u = qToLittleEndian<quint16>(c.unicode());
    Write(&u, 2);
  }
}

void TWriter::WriteUTF8Str(const String& Value) {
  const QByteArray u = Value.toUtf8();
  WriteValue(vaUTF8String);
  const qint32 n = qToLittleEndian<qint32>(qint32(u.size()));
  Write(&n, 4);
  FData.append(u);
}

// The four reserved words are matched without regard to case and become a bare tag with no text,
// so "TRUE" is written as vaTrue.
void TWriter::WriteIdent(const String& Ident) {
  if (Ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    WriteValue(vaFalse);
  else if (Ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    WriteValue(vaTrue);
  else if (Ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNull);
  else if (Ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteStr(const String& Value) {
  const QByteArray u = Value.toUtf8();
  // The length must fit one byte and is measured after UTF-8 encoding, so 128 two-byte letters
  // (256 bytes) are already too long.
  if (u.size() > 255) throw EWriteError(QString::fromLatin1(SStringTooLong));
  FData.append(char(u.size()));
  FData.append(u);
}

void TWriter::WriteBinary(const QByteArray& Data) {
  WriteValue(vaBinary);
  const qint32 n = qToLittleEndian<qint32>(qint32(Data.size()));
  Write(&n, 4);
  FData.append(Data);
}

// Writes the name of each set bit, lowest first, and closes with an empty short string. The value
// 5 gives the names of elements 0 and 2, then a zero byte. SetType may be the set type or its
// element type.
void TWriter::WriteSet(PTypeInfo SetType, Int64 Value) {
  PTypeInfo comp = SetType && SetType->Kind == tkSet ? SetType->CompType : SetType;
  WriteValue(vaSet);
  for (int bit = 0; bit < 64; ++bit) {
    if (!(UInt64(Value) & (UInt64(1) << bit))) continue;
    const String name = GetEnumName(comp, bit);
    // An empty name would be taken for the end of the set, so a bit without a name is an error.
    if (name.isEmpty()) throw EWriteError(QString::fromLatin1(SInvalidPropertyValue));
    WriteStr(name);
  }
  FData.append(char(0));
}

void TWriter::WriteVariant(const Variant& Value) {
  const TVarType t = VarType(Value);
  if (t & varArray) {
    // A list value has no place for further dimensions, so only one-dimensional arrays are
    // accepted; byte arrays go out as one binary block instead of a list.
    if (VarArrayDimCount(Value) != 1) throw EWriteError(QString::fromLatin1(SWriteError));
    if ((t & varTypeMask) == varByte) {
      WriteBinary(VarArrayToBytes(Value));
      return;
    }
    TWriteNesting n(FDepth);
    WriteListBegin();
    for (Integer i = VarArrayLowBound(Value, 1), hi = VarArrayHighBound(Value, 1); i <= hi; ++i) {
      const Variant item = VarArrayGet(Value, {i});
      // Null's tag is the list's end marker: written, it would cut the list short and garble the rest.
      if (VarIsNull(item)) throw EWriteError(QString::fromLatin1(SWriteError));
      WriteVariant(item);
    }
    WriteListEnd();
    return;
  }
  switch (t & varTypeMask) {
    case varEmpty:
      WriteValue(vaNil);
      break;
    case varNull:
      WriteValue(vaNull);
      break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
      WriteInteger(Value.AsInt64());
      break;
    case varUInt64: {
      const UInt64 u = Value.AsUInt64();
      // Stream integers are signed, so a larger value would come back negative.
      if (u > UInt64(INT64_MAX)) throw EWriteError(QString::fromLatin1(SWriteError));
      WriteInteger(Int64(u));
      break;
    }
    case varSingle:
      WriteSingle(Single(Value.AsDouble()));
      break;
    case varDouble:
      WriteFloat(Value.AsDouble());
      break;
    case varCurrency:
      WriteCurrency(Value.AsCurrency());
      break;
    case varDate:
      WriteDate(Value.AsDateTime());
      break;
    case varBoolean:
      WriteBoolean(Value.AsBoolean());
      break;
    case varOleStr:
    case varString:
    case varUString:
      WriteString(Value.AsString());
      break;
    default:
      throw EWriteError(QString::fromLatin1(SWriteError));
  }
}

void TWriter::WritePropName(const String& Name) { WriteStr(FPropPath + Name); }

// The reading callback is ignored when writing. The name goes out first, so WriteData has to
// follow with the property's value.
void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  if (HasData && WriteData) {
    WritePropName(Name);
    WriteData(this);
  }
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData, bool HasData) {
  if (HasData && WriteData) {
    WritePropName(Name);
    // The block's length precedes its bytes, so the data is collected in memory before any of it
    // is written.
    TMemoryStream ms;
    WriteData(&ms);
    WriteBinary(QByteArray(static_cast<const char*>(ms.Memory()), qsizetype(ms.Size())));
  }
}

void TWriter::WriteCollection(TCollection* Value) {
  TWriteNesting n(FDepth);
  TRestore<TPersistent*> ra(FAncestor);
  TRestore<String> rp(FPropPath);
  // Items are not paired with ancestor items: a collection that is written at all is written
  // whole, its items compared with defaults only. Their property names also start afresh, without
  // the path of the enclosing object.
  FAncestor = nullptr;
  FPropPath.clear();
  WriteValue(vaCollection);
  if (Value)
    for (Integer i = 0; i < Value->Count(); ++i) {
      WriteListBegin();
      WriteProperties(Value->Items(i));
      WriteListEnd();
    }
  // Closes the list that the vaCollection tag opened. A null collection thus comes out as an empty
  // one.
  WriteListEnd();
}

namespace {
// Two collections are equal when they stream to the same bytes.
bool CollectionsEqual(TCollection* A, TCollection* B, TComponent* Root) {
  if (!A || !B) return A == B;
  if (A->ClassType() != B->ClassType() || A->Count() != B->Count()) return false;
  auto bytes = [&](TCollection* C) {
    TMemoryStream ms;
    {
      // The inner block matters: the writer's destructor flushes into ms, which must happen before
      // ms is read below.
      TWriter w(&ms, 4096);
      w.SetRoot(Root);
      w.WriteCollection(C);
    }
    return QByteArray(static_cast<const char*>(ms.Memory()), qsizetype(ms.Size()));
  };
  return bytes(A) == bytes(B);
}

// Gives an empty name for an unassigned event. For an assigned one the accessor is asked first,
// then the component's own record of event names.
String BoundName(PPropInfo P, TObject* Instance) {
  if (!P->Access->IsMethodAssigned(Instance)) return String();
  String name = P->Access->BoundMethodName(Instance, nullptr);
  if (name.isEmpty())
    if (auto* c = dynamic_cast<TComponent*>(Instance)) name = c->EventMethodName(P->Name);
  return name;
}
}  // namespace

// Builds the text by which a reference is stored: "Edit1" for a component owned by the lookup
// root, "Owner" for that root itself, "Data1.Query1" for a component of another named owner, and
// "Form2.Owner" for another named component. An empty result makes WriteProperty skip the
// reference.
String TWriter::ComponentReferenceName(TComponent* Component) const {
  if (!Component) return String();
  if (Component->Owner() && Component->Owner() == FLookupRoot) return Component->Name();
  if (Component == FLookupRoot) return QStringLiteral("Owner");
  if (Component->Owner() && !Component->Owner()->Name().isEmpty() && !Component->Name().isEmpty())
    return Component->Owner()->Name() + u'.' + Component->Name();
  if (!Component->Name().isEmpty()) return Component->Name() + QStringLiteral(".Owner");
  return String();
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo PropInfo) {
  PTypeInfo t = PropInfo->PropType;
  // Read-only properties are skipped, except objects, whose own properties can still be set
  // through the existing instance.
  if (!PropInfo->Writable() && t->Kind != tkClass) return;
  const TPropAccessor& a = *PropInfo->Access;
  TPersistent* anc = FAncestor;
  // The accessor may read the ancestor only if it has this very property. An ancestor of another
  // class qualifies when looking up the name there yields the same property record; otherwise
  // defaults are used.
  const bool ancValid =
      anc && (anc->ClassType() == Instance->ClassType() || GetPropInfo(anc, PropInfo->Name) == PropInfo);
  switch (t->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64: {
      const Int64 v = a.GetOrd(Instance);
      // The ancestor's value takes precedence over the declared default: with default 8 and
      // ancestor 10, a value of 8 is written. With neither, the value is written even when it is
      // 0, except for a tkInt64 property.
      bool isDefault;
      if (ancValid)
        isDefault = v == a.GetOrd(anc);
      else if (PropInfo->HasDefault)
        isDefault = v == PropInfo->Default;
      else
        isDefault = t->Kind == tkInt64 && v == 0;
      if (isDefault) return;
      // Checked before the property name is appended, so a value without a name does not leave
      // half a property in the buffer. Booleans have their own tags and need no name.
      if (t->Kind == tkEnumeration && t != BooleanTypeInfo() && GetEnumName(t, v).isEmpty())
        throw EWriteError(QString::fromLatin1(SInvalidPropertyValue));
      WritePropName(PropInfo->Name);
      switch (t->Kind) {
        case tkInteger: {
          if (TIntToIdent f = FindIntToIdent(t)) {
            String ident;
            // The conversion takes a 32-bit Integer, hence the range check. If it declines the
            // value, the plain number is written below.
            if (v >= INT32_MIN && v <= INT32_MAX && f(Integer(v), ident)) {
              WriteIdent(ident);
              break;
            }
          }
          WriteInteger(v);
          break;
        }
        case tkChar:
        case tkWChar:
          WriteString(String(QChar(char16_t(v))));
          break;
        case tkEnumeration:
          if (t == BooleanTypeInfo())
            WriteBoolean(v != 0);
          else
            WriteIdent(GetEnumName(t, v));
          break;
        case tkSet:
          WriteSet(t, v);
          break;
        default:
          WriteInteger(v);
          break;
      }
      break;
    }
    case tkFloat: {
      const Extended v = a.GetFloat(Instance);
      // A declared default is not consulted for floats; without a usable ancestor the comparison
      // is with 0. NaN equals nothing, so it is always written.
      const Extended def = ancValid ? a.GetFloat(anc) : 0;
      if (v == def) return;
      WritePropName(PropInfo->Name);
      switch (t->FloatType) {
        case TFloatType::ftSingle:
          WriteSingle(Single(v));
          break;
        case TFloatType::ftCurr:
          WriteCurrency(Currency::FromRaw(typinfo_detail::CurrencyRawFromFloat(v)));
          break;
        case TFloatType::ftDateTime:
          WriteDate(TDateTime(double(v)));
          break;
        default:
          WriteFloat(v);
          break;
      }
      break;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
      const String v = a.GetStr(Instance);
      // An empty string is still written when the ancestor's is not empty, since otherwise the
      // inherited text would remain.
      if (v == (ancValid ? a.GetStr(anc) : String())) return;
      WritePropName(PropInfo->Name);
      WriteString(v);
      break;
    }
    case tkVariant: {
      Variant v;
      a.GetVar(Instance, v);
      if (ancValid) {
        Variant av;
        a.GetVar(anc, av);
        // The types must match too, so that replacing an integer 1 by a double 1 still counts as a
        // change.
        if (VarType(v) == VarType(av) && VarSameValue(v, av)) return;
      } else if (VarIsClear(v)) {
        return;
      }
      WritePropName(PropInfo->Name);
      WriteVariant(v);
      break;
    }
    case tkMethod: {
      const String name = BoundName(PropInfo, Instance);
      const String ancName = ancValid ? BoundName(PropInfo, anc) : String();
      if (name == ancName) return;
      WritePropName(PropInfo->Name);
      // Reached with an empty name only when the ancestor has a handler; nil then clears the
      // inherited binding.
      if (name.isEmpty())
        WriteValue(vaNil);
      else
        WriteIdent(name);
      break;
    }
    case tkClass: {
      TObject* obj = a.GetObj(Instance);
      TObject* ancObj = ancValid ? a.GetObj(anc) : nullptr;
      auto* comp = dynamic_cast<TComponent*>(obj);
      if (comp && !comp->ComponentStyle().Contains(csSubComponent)) {
        // A reference to another component: written as its name.
        if (!PropInfo->Writable()) return;
        const String name = ComponentReferenceName(comp);
        // The ancestor layout refers to its own component objects, so the names are compared and
        // not the pointers.
        if (auto* ancComp = dynamic_cast<TComponent*>(ancObj); ancComp && ancComp->Name() == comp->Name()) return;
        if (name.isEmpty()) return;
        WritePropName(PropInfo->Name);
        WriteIdent(name);
      } else if (!obj) {
        // A null object needs writing only to override one that the ancestor has.
        if (PropInfo->Writable() && ancObj) {
          WritePropName(PropInfo->Name);
          WriteValue(vaNil);
        }
      } else if (auto* coll = dynamic_cast<TCollection*>(obj)) {
        if (ancValid && CollectionsEqual(coll, dynamic_cast<TCollection*>(ancObj), FRoot)) return;
        WritePropName(PropInfo->Name);
        WriteCollection(coll);
      } else if (auto* sub = dynamic_cast<TPersistent*>(obj)) {
        // A sub-object: its properties with the property's name as prefix ("Font.Name").
        TWriteNesting n(FDepth);
        TRestore<String> rp(FPropPath);
        TRestore<TPersistent*> ra(FAncestor);
        // The path grows with each level: "Title." plus "Font" gives "Title.Font.", and its Name
        // property is then written as "Title.Font.Name".
        FPropPath = FPropPath + PropInfo->Name + u'.';
        // Moving to the ancestor's matching sub-object lets each nested property be compared
        // separately. If there is none, defaults apply.
        FAncestor = dynamic_cast<TPersistent*>(ancObj);
        WriteProperties(sub);
      }
      break;
    }
    default:
      break;
  }
}

void TWriter::WriteProperties(TPersistent* Instance) {
  for (PPropInfo p : GetPropList(Instance))
    if (IsStoredProp(Instance, p)) WriteProperty(Instance, p);
  Instance->DefineProperties(this);
}

void TWriter::AddAncestor(TComponent* Component) { FAncestorList.push_back(Component); }

// Writes one component record: optional prefix, class name, name, properties, end marker,
// children, end marker. FAncestor must already be the counterpart of Instance, or null for a new
// component.
void TWriter::WriteData(TComponent* Instance) {
  TWriteNesting n(FDepth);
  const qsizetype start = FData.size();
  TFilerFlags flags;
  if (FAncestor) flags << ffInherited;
  if (Instance->ComponentState().Contains(csInline)) flags << ffInline;
  Integer childPos = 0;
  // A position is needed when a component is new or out of order while ancestor children are still
  // to come. With ancestor children A, B, C and the order A, New, B, C, New is written at position
  // 1 and the others need none. A new component after C needs none either.
  if (FHaveAncestorList && FAncestorPos < Integer(FAncestorList.size()) &&
      (!FAncestor || FAncestorList[size_t(FAncestorPos)] != FAncestor)) {
    flags << ffChildPos;
    childPos = FChildPos;
  }
  WritePrefix(flags, childPos);
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  // Marks where the properties begin. If only the two end markers follow, nothing differed.
  // Truncating back to the start relies on the record still being in FData, so nothing may flush
  // while a component is being written.
  const qsizetype propsStart = FData.size();
  WriteProperties(Instance);
  WriteListEnd();
  {
    // The list and both counters belong to one level of siblings. The children get fresh ones, and
    // this component's level gets its own back before its position is advanced below.
    TRestore<std::vector<TComponent*>> rl(FAncestorList);
    TRestore<bool> rh(FHaveAncestorList);
    TRestore<Integer> rap(FAncestorPos);
    TRestore<Integer> rcp(FChildPos);
    TRestore<TComponent*> rlr(FLookupRoot);
    TRestore<TComponent*> rr(FRoot);
    FAncestorList.clear();
    FHaveAncestorList = false;
    FAncestorPos = 0;
    FChildPos = 0;
    if (auto* ac = dynamic_cast<TComponent*>(FAncestor)) {
      FHaveAncestorList = true;
      ac->GetChildren([this](TComponent* C) { AddAncestor(C); }, FRootAncestor ? FRootAncestor : ac);
    }
    if (Instance != FRoot && Instance->ComponentState().Contains(csInline)) {
      // An embedded inline component becomes the root for its own children, so references among
      // them are stored as plain names.
      FRoot = Instance;
      FLookupRoot = Instance;
    }
    if (!FIgnoreChildren) Instance->GetChildren([this](TComponent* C) { WriteComponent(C); }, FRoot);
  }
  WriteListEnd();
  // An inherited component that differs in nothing from its ancestor is left out.
  if (flags.Contains(ffInherited) && !flags.Contains(ffChildPos) && Instance != FRoot && FData.size() == propsStart + 2)
    FData.truncate(start);
  if (FAncestor && FHaveAncestorList)
    for (Integer i = FAncestorPos; i < Integer(FAncestorList.size()); ++i)
      if (FAncestorList[size_t(i)] == FAncestor) {
        FAncestorPos = i + 1;
        break;
      }
  // Counts a component even if its record was dropped, because it still occupies a place among its
  // siblings.
  ++FChildPos;
}

void TWriter::WriteComponent(TComponent* Component) {
  TRestore<TPersistent*> ra(FAncestor);
  TRestore<TComponent*> rra(FRootAncestor);
  // The root has no list yet and keeps the ancestor set by WriteDescendent. Further down, the
  // counterpart is the ancestor child of the same name, ignoring case, or null for a new
  // component.
  if (FHaveAncestorList) {
    FAncestor = nullptr;
    for (TComponent* c : FAncestorList)
      if (c->Name().compare(Component->Name(), Qt::CaseInsensitive) == 0) {
        FAncestor = c;
        break;
      }
  }
  if (OnFindAncestor && (!FAncestor || dynamic_cast<TComponent*>(FAncestor))) {
    TComponent* ac = dynamic_cast<TComponent*>(FAncestor);
    // The handler may supply or replace both the ancestor and the root ancestor; the change lasts
    // for this component and its children only.
    OnFindAncestor(this, Component, Component->Name(), ac, FRootAncestor);
    FAncestor = ac;
  }
  // Sub-components are written as part of their owner and not through WriteComponent, so their
  // writing state is set here. Keeping the list ensures that the same ones are reset afterwards,
  // even if WriteState throws.
  std::vector<TComponent*> subs;
  for (TComponent* c : Component->ComponentList())
    if (c->ComponentStyle().Contains(csSubComponent)) subs.push_back(c);
  Component->SetWriting(true);
  for (TComponent* c : subs) c->SetWriting(true);
  auto Cleanup = ScopeGuard([&] {
    Component->SetWriting(false);
    for (TComponent* c : subs) c->SetWriting(false);
  });
  Component->WriteState(this);
}

void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
  FRootAncestor = AAncestor;
  FAncestor = AAncestor;
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
  // Flushing here, and not leaving it to the destructor, lets a stream error reach the caller.
  FlushBuffer();
}

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }
