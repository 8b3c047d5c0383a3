// Report expressions. TQREvaluator parses the text of an expression once (Prepare) into a queue of
// elements in prefix order and computes its value from the current data as often as asked (Value). A
// failing expression never raises: its value is the error value, whose text says what went wrong. Names
// resolve to functions of the global function library first, then to data-set fields, then to named
// expressions of the report's environment and of the global environment.
//
// Integer values are 64-bit throughout, so sums and counts over large tables never wrap.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Variants.h"

class TDataSet;
class TField;
class TQRFiFo;
class TQREvEnvironment;

enum TQREvResultType { resInt, resDouble, resString, resBool, resError };

struct TQREvResult {
  Word CodePage = 1200;
  String StringVal;
  TQREvResultType Kind = resError;
  Int64 intResult = 0;
  double dblResult = 0;
  bool booResult = false;

  static TQREvResult Int(Int64 Value);
  static TQREvResult Double(double Value);
  static TQREvResult Str(const String& Value);
  static TQREvResult Bool(bool Value);
  static TQREvResult Error(const String& Message);
};

// Scoped: the variant operators of the runtime use some of the same names.
enum class TQREvOperator {
  opLess,
  opLessOrEqual,
  opGreater,
  opGreaterOrEqual,
  opEqual,
  opUnequal,
  opPlus,
  opMinus,
  opOr,
  opMul,
  opDiv,
  opAnd
};

// ---- elements ----------------------------------------------------------------------------------------------------
class TQREvElement : public TObject {
  DECLARE_CLASS(TQREvElement, TObject)
 public:
  TQREvElement() = default;
  // Computes the element's value, taking its operands from the queue.
  virtual TQREvResult Value(TQRFiFo* FiFo);
  virtual void Reset() {}
  bool IsAggreg() const { return FIsAggreg; }

 protected:
  bool FIsAggreg = false;
};

// Builds a new element of a class (the function library keeps one per entry).
using TQRLibraryItemClass = TQREvElement* (*)();
template <class T>
TQREvElement* NewQREvElement() {
  return new T();
}

class TQREvElementOperator : public TQREvElement {
 public:
  explicit TQREvElementOperator(TQREvOperator OpCode) : FOpCode(OpCode) {}
  TQREvResult Value(TQRFiFo* FiFo) override;
  TQREvOperator OpCode() const { return FOpCode; }

 private:
  TQREvOperator FOpCode;
};

// "not" applied to the element that follows it.
class TQREvElementNot : public TQREvElement {
 public:
  TQREvResult Value(TQRFiFo* FiFo) override;
};

class TQREvElementConstant : public TQREvElement {
 public:
  explicit TQREvElementConstant(const TQREvResult& Value) : FValue(Value) {}
  TQREvResult Value(TQRFiFo*) override { return FValue; }
  TQREvResult FValue;
};

class TQREvElementString : public TQREvElement {
 public:
  explicit TQREvElementString(const String& Value) : FValue(Value) {}
  TQREvResult Value(TQRFiFo*) override { return TQREvResult::Str(FValue); }
  String FValue;
};

class TQREvElementDataField : public TQREvElement {
 public:
  explicit TQREvElementDataField(TField* AField);
  TQREvResult Value(TQRFiFo* FiFo) override;

 private:
  TDataSet* FDataSet;
  Integer FFieldNo;
  TField* FField;
};

class TQREvElementError : public TQREvElement {
 public:
  explicit TQREvElementError(const String& ErrorMessage) : FErrorMessage(ErrorMessage) {}
  TQREvResult Value(TQRFiFo*) override { return TQREvResult::Error(FErrorMessage); }
  const String& ErrorMessage() const { return FErrorMessage; }

 private:
  String FErrorMessage;
};

class TQREvElementArgumentEnd : public TQREvElement {};

// Base of every function: its arguments are evaluated first, then Aggregate (while aggregating) and
// Calculate run on their values.
class TQREvElementFunction : public TQREvElement {
  DECLARE_CLASS(TQREvElementFunction, TQREvElement)
 public:
  TQREvResult Value(TQRFiFo* FiFo) override;
  virtual void Aggregate() {}
  virtual void Calculate(TQREvResult& Result);

 protected:
  void CollectArguments(TQRFiFo* FiFo);
  void ArgumentValue(size_t Index, TQREvResult& Target) const;
  std::vector<TQREvResult> ArgList;
};

// ---- the queue ------------------------------------------------------------------------------------------------------
class TQRFiFo : public TObject {
  DECLARE_CLASS(TQRFiFo, TObject)
 public:
  TQRFiFo() = default;
  ~TQRFiFo() override;
  void Put(TQREvElement* Value) { FiFo.push_back(Value); }
  void Start() { FNextItem = 0; }
  TQREvElement* Get() { return FNextItem < FiFo.size() ? FiFo[FNextItem++] : nullptr; }
  TQREvElement* Peek(size_t Index) const { return Index < FiFo.size() ? FiFo[Index] : nullptr; }
  TQREvElement* GetAndFree();
  size_t Count() const { return FiFo.size(); }
  bool Aggreg() const { return FAggreg; }
  void SetAggreg(bool Value) { FAggreg = Value; }

 private:
  bool FAggreg = false;
  std::vector<TQREvElement*> FiFo;
  size_t FNextItem = 0;
};

// ---- the evaluator ---------------------------------------------------------------------------------------------
class TQREvaluator : public TObject {
  DECLARE_CLASS(TQREvaluator, TObject)
 public:
  TQREvaluator();
  ~TQREvaluator() override;

  // The data sets whose fields names may refer to; reading creates an own empty list when none is set.
  TList* DataSets();
  void SetDataSets(TList* Value);
  TQREvEnvironment* Environment() const { return FEnvironment; }
  void SetEnvironment(TQREvEnvironment* Value) { FEnvironment = Value; }

  void Prepare(const String& StrExpr);
  void UnPrepare();
  // Raises "Evaluator not prepared" when not prepared.
  TQREvResult Value();
  TQREvResult Calculate(const String& StrExpr);
  void Reset();
  void DoAggregate();
  bool Aggregate() const;
  void SetAggregate(bool Value);
  bool IsAggreg() const;
  bool Prepared() const { return FPrepared; }
  TQRFiFo* FiFo() const { return FFiFo.get(); }

  String AsString();
  Int64 AsInteger();
  double AsFloat();
  bool AsBoolean();
  Variant AsVariant();

 protected:
  virtual void ResolveFunction(const String& Name, const String& Args, bool HasArgs);
  virtual void ResolveVariable(const String& Name);
  void ResolveEnvironmentName(const String& Name);

 private:
  void ParseRelation(const String& S);
  void ParseSum(const String& S);
  void ParseTerm(const String& S);
  void ParseFactor(const String& S);
  void ParseNumber(const String& S);
  void ParseName(const String& S);
  void Error(const String& Message);

  std::unique_ptr<TList> OwnDataSets;
  TList* FDataSets = nullptr;
  std::unique_ptr<TQRFiFo> FFiFo;
  bool FPrepared = false;
  TQREvEnvironment* FEnvironment = nullptr;
};

// Text of a value as operators and STR see it.
String QRResultToText(const TQREvResult& Value);

// ---- the function library ----------------------------------------------------------------------------------------
class TQRLibraryEntry : public TObject {
  DECLARE_CLASS(TQRLibraryEntry, TObject)
 public:
  String Description;
  String Data;
  TQRLibraryItemClass Item = nullptr;
  String Name;
  String Vendor;
};

class TQRLibrary : public TObject {
  DECLARE_CLASS(TQRLibrary, TObject)
 public:
  TQRLibrary();
  ~TQRLibrary() override;
  void Add(TQRLibraryItemClass aItem, const String& AName, const String& AData, const String& AVendor,
           const String& ADescription);
  TQRLibraryEntry* GetEntry(Integer Index) const;
  TStringList* EntryList() const { return Entries.get(); }

 protected:
  std::unique_ptr<TStringList> Entries;
};

class TQRFunctionLibrary : public TQRLibrary {
  DECLARE_CLASS(TQRFunctionLibrary, TQRLibrary)
 public:
  // A new element for Name (owned by the caller): an error element "Unknown function : Name" when absent.
  TQREvElement* GetFunction(const String& Name) const;
};

TQRFunctionLibrary* GlobalFunctionLibrary();
void RegisterExprFunction(TQRLibraryItemClass aClass, const String& AName, const String& ADescription,
                          const String& AData, const String& AVendor);
void RegisterExprFunctionOnce(TQRLibraryItemClass aClass, const String& AName, const String& ADescription,
                              const String& AData, const String& AVendor);
// Registers the built-in functions (called once when the library is first used).
void RegisterBuiltInExprFunctions();

// ---- environments
// ----------------------------------------------------------------------------------------------------
class TQREvEmbeddedFunction : public TQREvElement {
  DECLARE_CLASS(TQREvEmbeddedFunction, TQREvElement)
 public:
  explicit TQREvEmbeddedFunction(const String& Expression);
  ~TQREvEmbeddedFunction() override;
  TQREvResult Value(TQRFiFo* FiFo) override;
  void Reset() override;
  const String& Expression() const { return FExpression; }
  TQREvElement* Peek(Integer Index) const;
  TQREvaluator* Evaluator() const { return FEvaluator.get(); }

 private:
  std::unique_ptr<TQREvaluator> FEvaluator;
  String FExpression;
  bool FInEvaluate = false;
};

class TQREvElementWrapper : public TQREvElement {
 public:
  explicit TQREvElementWrapper(TQREvEmbeddedFunction* AEmbeddedFunction) : FEmbeddedFunction(AEmbeddedFunction) {}
  TQREvResult Value(TQRFiFo* FiFo) override { return FEmbeddedFunction->Value(FiFo); }

 private:
  TQREvEmbeddedFunction* FEmbeddedFunction;
};

// Named expressions: a string list of upper-case names, each with its TQREvEmbeddedFunction (owned). Streams
// as the list's "Strings" followed by "DATA", the expressions in list order.
class TQREvEnvironment : public TStringList {
  DECLARE_CLASS(TQREvEnvironment, TStringList)
 public:
  TQREvEnvironment();
  ~TQREvEnvironment() override;
  void Clear() override;
  void AddFunction(const String& AName, const String& AExpression);
  void DeleteFunction(const String& AName);
  TQREvElement* Element(const String& Name);
  TQREvResult Value(const String& Name);
  TQREvElement* GetConstant(const String& Name);
  static void SetConstant(TQREvElement* Constant, const TQREvResult& Value);
  static void SetStringConstant(TQREvElement* Constant, const String& Value);
  static void SetIntegerConstant(TQREvElement* Constant, Int64 Value);
  static void SetFloatConstant(TQREvElement* Constant, double Value);
  static void SetBooleanConstant(TQREvElement* Constant, bool Value);
  void UpdateConstant(const String& Name, const TQREvResult& Value);
  void Prepare();
  void Unprepare();
  bool Prepared() const { return PrepareCount > 0; }
  void Update() {}
  TList* Datasets();
  void SetDatasets(TList* Value);
  TQREvEmbeddedFunction* Entry(Integer Index) const;
  void Assign(TPersistent* Source) override;

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  void PrepareEntry(TQREvEmbeddedFunction* F);
  Integer PrepareCount = 0;
  std::unique_ptr<TList> OwnDataSets;
  TList* FDatasets = nullptr;
};

TQREvEnvironment* GetGlobalEnvironment();
