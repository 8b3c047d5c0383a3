// The built-in expression functions. Each checks the number and kinds of its arguments itself and answers
// a mismatch with the error value; the accumulating ones keep a running state that grows while their
// expression aggregates and that Reset clears.
#include <cmath>

#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QREvaluator.h"

namespace {

using R = TQREvResult;

// Supplies the elements behind the built-in function names and the table that registers them. The
// inherited Value collects the arguments into ArgList, calls Aggregate when the queue is in its
// aggregating pass, and then lets Calculate turn ArgList or the running state into the result.
// COUNT replaces Value to do its own counting. Failures travel as error values through the
// enclosing expression. The aggregating functions set FIsAggreg, through which an evaluator
// recognises them.
String WrongArgs(const char* Name) { return QStringLiteral("Wrong arguments for %1").arg(QString::fromLatin1(Name)); }
bool IsNumber(const R& V) { return V.Kind == resInt || V.Kind == resDouble; }
// Call it only after IsNumber: for other kinds it would read a field that the result does not use.
double AsDouble(const R& V) { return V.Kind == resInt ? double(V.intResult) : V.dblResult; }

class TQREvIfFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() == 3 && ArgList[0].Kind == resBool)
      Result = ArgList[0].booResult ? ArgList[1] : ArgList[2];
    else
      Result = R::Error(WrongArgs("IF"));
  }
};

class TQREvStrFunction : public TQREvElementFunction {
 public:
  // Booleans are accepted too: STR(TRUE) gives "True". A string argument is an error, not passed
  // through.
  void Calculate(R& Result) override {
    if (ArgList.size() == 1 && (IsNumber(ArgList[0]) || ArgList[0].Kind == resBool))
      Result = R::Str(QRResultToText(ArgList[0]));
    else
      Result = R::Error(QStringLiteral("Conversion error"));
  }
};

// UPPER, LOWER and PRETTY share their argument rule.
class TQREvCaseFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() != 1) {
      Result = R::Error(QStringLiteral("Missing argument for %1").arg(QString::fromLatin1(Name())));
    } else if (ArgList[0].Kind != resString) {
      // An argument that already failed keeps its own message, so the cause stays visible; other
      // wrong kinds give an error without text.
      Result = R::Error(ArgList[0].Kind == resError ? ArgList[0].StringVal : String());
    } else {
      Result = R::Str(Convert(ArgList[0].StringVal));
    }
  }

 protected:
  virtual const char* Name() const = 0;
  virtual String Convert(const String& S) const = 0;
};

class TQREvUpperFunction : public TQREvCaseFunction {
  const char* Name() const override { return "UPPER"; }
  String Convert(const String& S) const override { return S.toUpper(); }
};
class TQREvLowerFunction : public TQREvCaseFunction {
  const char* Name() const override { return "LOWER"; }
  String Convert(const String& S) const override { return S.toLower(); }
};
class TQREvPrettyFunction : public TQREvCaseFunction {
  const char* Name() const override { return "PRETTY"; }
  // "hELLO" becomes "Hello": the head is upper-cased and everything after it lower-cased, later
  // words included.
  String Convert(const String& S) const override {
    if (S.isEmpty()) return S;
    // A character outside the basic plane counts as one: both halves go upper-case.
    const int Head = S[0].isHighSurrogate() && S.size() > 1 ? 2 : 1;
    return S.left(Head).toUpper() + S.mid(Head).toLower();
  }
};

class TQREvTimeFunction : public TQREvElementFunction {
 public:
  // The clock is read at each evaluation, so a long report can show different times. The result is
  // text and compares as text.
  void Calculate(R& Result) override { Result = ArgList.empty() ? R::Str(TimeToStr(Now())) : R::Error(String()); }
};
class TQREvDateFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override { Result = ArgList.empty() ? R::Str(DateToStr(Now())) : R::Error(String()); }
};

class TQREvCopyFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() != 3 || ArgList[0].Kind != resString || ArgList[1].Kind != resInt || ArgList[2].Kind != resInt) {
      Result = R::Error(String());
      return;
    }
    const String& X = ArgList[0].StringVal;
    // Positions count from 1, and 0 is taken as 1: COPY('Hello', 0, 2) gives "He". A negative
    // start is left as it is and gives an empty string below.
    const Int64 St = ArgList[1].intResult == 0 ? 1 : ArgList[1].intResult;
    Int64 S = St, L = ArgList[2].intResult;
    // Positions outside the string answer a null character, which is no surrogate, so the two
    // tests below need no range checks.
    auto At = [&](Int64 Pos) { return Pos >= 1 && Pos <= X.size() ? X[int(Pos - 1)] : QChar(); };
    // Never cut a character outside the basic plane in half.
    if (At(S).isLowSurrogate() && L > 0) ++S, --L;
    // The end is worked out from the original start and length, because S and L may just have
    // moved. If the last character is the first half of a pair, the copy ends before it.
    if (At(St + ArgList[2].intResult - 1).isHighSurrogate() && L > 0) --L;
    if (S < 1 || S > X.size() || L <= 0) {
      Result = R::Str(String());
      return;
    }
    // The length is capped before it is narrowed to int, and mid stops at the end of the string:
    // COPY('ab', 2, 10) gives "b".
    Result = R::Str(X.mid(int(S - 1), int(std::min<Int64>(L, X.size()))));
  }
};

// Adds its argument to the running sum during an aggregating pass; at other times Calculate only
// answers the sum so far. Without any value the sum is the integer 0.
class TQREvSumFunction : public TQREvElementFunction {
 public:
  TQREvSumFunction() {
    FIsAggreg = true;
    SumResult = R::Int(0);
  }
  void Aggregate() override {
    if (ArgList.size() != 1) return;
    const R& A = ArgList[0];
    if (!ResAssigned) {
      ResAssigned = true;
      // The first value decides the start: a number is taken over with its kind, anything else
      // makes the sum an error, which stays until Reset.
      SumResult = IsNumber(A) ? A : R::Error(String());
      return;
    }
    if (SumResult.Kind == resError) return;
    if (A.Kind == resString) {
      SumResult = R::Error(String());
    } else if (A.Kind == resInt) {
      if (SumResult.Kind == resInt)
        SumResult.intResult = Int64(quint64(SumResult.intResult) + quint64(A.intResult));
      else
        SumResult.dblResult += double(A.intResult);
    } else if (A.Kind == resDouble) {
      // The running value keeps the kind of its first value; a floating value joins an integer sum as float.
      if (SumResult.Kind == resInt) SumResult = R::Double(double(SumResult.intResult));
      SumResult.dblResult += A.dblResult;
    }
  }
  void Calculate(R& Result) override { Result = SumResult; }
  void Reset() override {
    ResAssigned = false;
    SumResult = R::Int(0);
  }

 protected:
  R SumResult;
  bool ResAssigned = false;
};

// Builds on the running sum and divides it by the number of passes each time, so Calculate has
// nothing left to do.
class TQREvAverageFunction : public TQREvSumFunction {
 public:
  TQREvAverageFunction() { aResult = R::Double(0); }
  void Aggregate() override {
    TQREvSumFunction::Aggregate();
    ++Count;
    // The division is done in floating point even for an integer sum: 2 and 3 give 2.5. Once the
    // sum is an error the average is one too.
    aResult = IsNumber(SumResult) ? R::Double(AsDouble(SumResult) / Count) : R::Error(String());
  }
  void Calculate(R& Result) override { Result = aResult; }
  void Reset() override {
    TQREvSumFunction::Reset();
    Count = 0;
    aResult = R::Double(0);
  }

 private:
  Int64 Count = 0;
  R aResult;
};

class TQREvCountFunction : public TQREvElementFunction {
 public:
  TQREvCountFunction() { FIsAggreg = true; }
  R Value(TQRFiFo* FiFo) override {
    // COUNT takes no arguments, but the queue must still be read up to the end marker, or the next
    // element of the enclosing expression would start there.
    CollectArguments(FiFo);
    const bool Extra = !ArgList.empty();
    ArgList.clear();
    if (Extra) return R::Error(QStringLiteral("COUNT - Too many arguments"));
    // Only the aggregating pass counts; reading the value in between leaves it unchanged.
    if (FiFo->Aggreg()) ++FCount;
    return R::Int(FCount);
  }
  void Reset() override { FCount = 0; }

 private:
  Int64 FCount = 0;
};

// MAX and MIN: the running extreme, compared by the running value's kind.
class TQREvExtremeFunction : public TQREvElementFunction {
 public:
  TQREvExtremeFunction() {
    FIsAggreg = true;
    Running = R::Int(0);
  }
  void Aggregate() override {
    if (ArgList.size() != 1) return;
    const R& A = ArgList[0];
    if (!ResAssigned) {
      ResAssigned = true;
      // The first value sets the kind to compare by. If it is an error, it stays the result until
      // Reset.
      Running = A;
      return;
    }
    if (Running.Kind == resError) return;
    int C = 0;
    switch (Running.Kind) {
      case resInt:
      case resDouble:
        // Numbers of both kinds compare with each other; a value of another kind is passed over.
        if (!IsNumber(A)) return;
        // Two integers are compared as integers, because a double cannot tell neighbouring values
        // beyond 2^53 apart.
        if (Running.Kind == resInt && A.Kind == resInt)
          C = A.intResult < Running.intResult ? -1 : (A.intResult > Running.intResult ? 1 : 0);
        else
          C = AsDouble(A) < AsDouble(Running) ? -1 : (AsDouble(A) > AsDouble(Running) ? 1 : 0);
        break;
      case resString:
        if (A.Kind != resString) return;
        // The comparison is case-sensitive and goes by character code, so 'a' ranks above 'B'.
        C = QString::compare(A.StringVal, Running.StringVal, Qt::CaseSensitive);
        break;
      case resBool:
        if (A.Kind != resBool) return;
        C = int(A.booResult) - int(Running.booResult);
        break;
      default:
        return;
    }
    // Equal values keep the earlier one. The new value is taken with its kind: 3 followed by 3.5
    // makes MAX a float.
    if ((Greater() && C > 0) || (!Greater() && C < 0)) Running = A;
  }
  void Calculate(R& Result) override { Result = Running; }
  void Reset() override {
    ResAssigned = false;
    Running = R::Int(0);
  }

 protected:
  virtual bool Greater() const = 0;

 private:
  R Running;
  bool ResAssigned = false;
};
class TQREvMaxFunction : public TQREvExtremeFunction {
  bool Greater() const override { return true; }
};
class TQREvMinFunction : public TQREvExtremeFunction {
  bool Greater() const override { return false; }
};

// The parser has no boolean literals. TRUE and FALSE are functions without arguments, found
// through the library like the others.
class TQREvTrue : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    Result = ArgList.empty() ? R::Bool(true) : R::Error(QStringLiteral("Too many arguments"));
  }
};
class TQREvFalse : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    Result = ArgList.empty() ? R::Bool(false) : R::Error(QStringLiteral("Too many arguments"));
  }
};

class TQREvIntFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() != 1 || !IsNumber(ArgList[0]))
      Result = R::Error(WrongArgs("INT"));
    else if (ArgList[0].Kind == resInt)
      Result = ArgList[0];
    else
      Result = R::Int(Int64(std::trunc(ArgList[0].dblResult)));
  }
};

class TQREvFracFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() != 1 || !IsNumber(ArgList[0]))
      Result = R::Error(String());
    else if (ArgList[0].Kind == resInt)
      Result = R::Double(0);
    else
      Result = R::Double(ArgList[0].dblResult - std::trunc(ArgList[0].dblResult));
  }
};

class TQREvSQRTFunction : public TQREvElementFunction {
 public:
  // Negative numbers are turned away before std::sqrt could answer NaN. The result is floating
  // even for whole roots: SQRT(16) is 4.0.
  void Calculate(R& Result) override {
    if (ArgList.size() != 1 || !IsNumber(ArgList[0]) || AsDouble(ArgList[0]) < 0)
      Result = R::Error(QStringLiteral("Invalid argument to SQRT function"));
    else
      Result = R::Double(std::sqrt(AsDouble(ArgList[0])));
  }
};

class TQREvDivFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() != 2 || !IsNumber(ArgList[0]) || !IsNumber(ArgList[1])) {
      Result = R::Error(WrongArgs("DIV"));
      return;
    }
    auto Whole = [](const R& V) { return V.Kind == resInt ? V.intResult : Round(Extended(V.dblResult)); };
    // Floating operands are rounded before dividing, so DIV(7.6, 2) is 8 / 2 = 4. The zero test
    // must come after the rounding, since 0.4 becomes 0.
    const Int64 A = Whole(ArgList[0]), B = Whole(ArgList[1]);
    if (B == 0) {
      Result = R::Error(QStringLiteral("Division by Zero"));
      return;
    }
    // The one quotient that does not fit wraps like the other integer operations.
    Result = R::Int(B == -1 ? Int64(0 - quint64(A)) : A / B);
  }
};

class TQREvTypeOfFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() != 1) {
      Result = R::Error(WrongArgs("TypeOf"));
      return;
    }
    // The table is indexed by the result kind, so its order must follow that of the kind
    // enumeration. An argument that failed answers "ERROR" as a normal string.
    static const char* const Names[] = {"INTEGER", "FLOAT", "STRING", "BOOLEAN", "ERROR"};
    Result = R::Str(QString::fromLatin1(Names[ArgList[0].Kind]));
  }
};

class TQREvFormatNumericFunction : public TQREvElementFunction {
 public:
  void Calculate(R& Result) override {
    if (ArgList.size() != 2 || ArgList[0].Kind != resString || !IsNumber(ArgList[1])) {
      Result = R::Error(String());
      return;
    }
    try {
      // A mask that FormatFloat rejects raises an exception; it is turned into an error value here
      // so that evaluation goes on.
      Result = R::Str(FormatFloat(ArgList[0].StringVal, Extended(AsDouble(ArgList[1]))));
    } catch (const Exception&) {
      Result = R::Error(QStringLiteral("Invalid format or value specified"));
    }
  }
};

}  // namespace

// Runs inside the first call of GlobalFunctionLibrary. It adds without looking for duplicates, so
// a second run would list the functions twice.
void RegisterBuiltInExprFunctions() {
  const String Vendor = QStringLiteral("KEZ report engine");
  struct Entry {
    TQRLibraryItemClass Item;
    const char* Name;
    const char* Usage;
    const char* Description;
    const char* Data;
  };
  static const Entry Entries[] = {
      {&NewQREvElement<TQREvIfFunction>, "IF", "IF(<Exp>, <X>, <Y>)|",
       "Returns <X> or <Y> depending on the boolean expression <Exp>", "5BVV"},
      {&NewQREvElement<TQREvStrFunction>, "STR", "STR(<X>)|", "Convert a numeric <X> to a string", "7N"},
      {&NewQREvElement<TQREvUpperFunction>, "UPPER", "UPPER(<X>)|", "Converts a string to upper case letters", "7S"},
      {&NewQREvElement<TQREvLowerFunction>, "LOWER", "LOWER(<X>)|", "Converts a string to lower case letters", "7S"},
      {&NewQREvElement<TQREvPrettyFunction>, "PRETTY", "PRETTY(<X>)|",
       "Makes the first character upper case and the rest lower case", "7S"},
      {&NewQREvElement<TQREvTimeFunction>, "TIME", "TIME|", "Return current time as a string", "1"},
      {&NewQREvElement<TQREvDateFunction>, "DATE", "DATE|", "Return current date as a string", "1"},
      {&NewQREvElement<TQREvCopyFunction>, "COPY", "COPY(<X>, <St>,<Len>)|", "Returns a substring of string X", "7SNN"},
      {&NewQREvElement<TQREvSumFunction>, "SUM", "SUM(<X>)|", "Sums the numeric <X>", "3N"},
      {&NewQREvElement<TQREvCountFunction>, "COUNT", "COUNT|", "Increments for each iteration", "3"},
      {&NewQREvElement<TQREvMaxFunction>, "MAX", "MAX(<X>)|", "Returns the highest <X>", "3V"},
      {&NewQREvElement<TQREvMinFunction>, "MIN", "MIN(<X>)|", "Returns the lowest <X>", "3V"},
      {&NewQREvElement<TQREvAverageFunction>, "AVERAGE", "AVERAGE(<X>)|", "Returns the average of numeric <X>", "3N"},
      {&NewQREvElement<TQREvTrue>, "TRUE", "TRUE|", "boolean value", "5"},
      {&NewQREvElement<TQREvFalse>, "FALSE", "FALSE|", "boolean value", "5"},
      {&NewQREvElement<TQREvIntFunction>, "INT", "INT(<X>)|", "Returns the integer part of <X>", "2N"},
      {&NewQREvElement<TQREvFracFunction>, "FRAC", "FRAC(<X>)|", "Returns the fractional part of <X>", "2N"},
      {&NewQREvElement<TQREvSQRTFunction>, "SQRT", "SQRT(<X>)|", "Returns square root of <X>", "2N"},
      {&NewQREvElement<TQREvDivFunction>, "DIV", "DIV(<X>, <Y>) | ", "Integer division of <X> by <Y>", "2NN"},
      {&NewQREvElement<TQREvTypeOfFunction>, "TYPEOF", "TYPEOF(<Exp>)|", "Returns the data type of <Exp>", "6N"},
      {&NewQREvElement<TQREvFormatNumericFunction>, "FORMATNUMERIC", "FORMATNUMERIC(<F>,<N>)|",
       "Formats numeric <N> using the mask in <F>", "7SN"},
  };
  // The usage text ends with a bar that separates it from the description; both are stored joined
  // as the entry's description.
  for (const Entry& E : Entries)
    RegisterExprFunction(E.Item, QString::fromLatin1(E.Name),
                         QString::fromLatin1(E.Usage) + QString::fromLatin1(E.Description), QString::fromLatin1(E.Data),
                         Vendor);
}
