#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>
#include <random>

#include "framework/rtl/Classes.h"
#include "tests/common/TestTools.h"

namespace {

template <class E>
String ErrorText(const std::function<void()>& F) {
  return TestTools::MessageOf<E>(F, QStringLiteral("<no error>"));
}

// Records the notifications it gets; by default it does not pass them on to the base class, as careless
// descendants do.
class TWatcher : public TComponent {
  DECLARE_CLASS(TWatcher, TComponent)
 public:
  explicit TWatcher(TComponent* AOwner) : TComponent(AOwner) {}
  std::vector<std::pair<TComponent*, TOperation>> Seen;
  bool CallInherited = false;
  TComponent* Ref = nullptr;
  bool OwnerWasDestroying = false;
  ~TWatcher() override {
    if (Owner()) OwnerWasDestroying = Owner()->ComponentState().Contains(csDestroying);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Seen.emplace_back(AComponent, Operation);
    if (Operation == opRemove && AComponent == Ref) Ref = nullptr;
    if (CallInherited) TComponent::Notification(AComponent, Operation);
  }
};
IMPLEMENT_CLASS(TWatcher, TComponent)

class TSource : public TPersistent {
  DECLARE_CLASS(TSource, TPersistent)
};
IMPLEMENT_CLASS(TSource, TPersistent)

class TTarget : public TPersistent {
  DECLARE_CLASS(TTarget, TPersistent)
};
IMPLEMENT_CLASS(TTarget, TPersistent)

}  // namespace

TEST(TComponentTest, OwnerFreesChildrenAndChildrenLeaveTheirOwner) {
  auto* Owner = new TComponent(nullptr);
  auto* A = new TComponent(Owner);
  auto* B = new TWatcher(Owner);
  auto* C = new TComponent(Owner);
  EXPECT_EQ(Owner->ComponentCount(), 3);
  EXPECT_EQ(C->ComponentIndex(), 2);
  delete A;
  EXPECT_EQ(Owner->ComponentCount(), 2);
  EXPECT_EQ(Owner->Components(0), B);
  C->SetComponentIndex(0);
  EXPECT_EQ(Owner->Components(0), C);
  EXPECT_THROW(Owner->Components(2), EListError);

  // Moving to another owner takes it out of the first one's list.
  TComponent Other(nullptr);
  Other.InsertComponent(C);
  EXPECT_EQ(Owner->ComponentCount(), 1);
  EXPECT_EQ(C->Owner(), &Other);
  EXPECT_THROW(C->InsertComponent(&Other), EComponentError);  // would own its owner
  delete Owner;                                               // frees B exactly once
}

TEST(TComponentTest, OwnedComponentsSeeTheOwnerDestroying) {
  auto* Owner = new TComponent(nullptr);
  auto* W = new TWatcher(Owner);
  bool Seen = false;
  struct TProbe : TComponent {
    using TComponent::TComponent;
    bool* Out = nullptr;
    ~TProbe() override { *Out = ComponentState().Contains(csDestroying); }
  };
  auto* P = new TProbe(W);
  P->Out = &Seen;
  delete Owner;
  EXPECT_TRUE(Seen);
}

TEST(TComponentTest, NamesAreValidatedAndUniqueWithinOwner) {
  TComponent Owner(nullptr);
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  A->SetName(QStringLiteral("Button1"));
  for (const char* Bad : {"1abc", "a b", "a.b", "Кнопка", "x-y"})
    EXPECT_EQ(ErrorText<EComponentError>([&] { B->SetName(QString::fromUtf8(Bad)); }),
              QStringLiteral("'%1' is not a valid component name").arg(QString::fromUtf8(Bad)));
  EXPECT_EQ(ErrorText<EComponentError>([&] { B->SetName(QStringLiteral("BUTTON1")); }),
            QStringLiteral("A component named BUTTON1 already exists"));
  EXPECT_EQ(B->Name(), QString());
  A->SetName(QStringLiteral("BUTTON1"));  // a change of case only is no clash
  B->SetName(QStringLiteral("_Edit2"));
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("button1")), A);
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("edit2")), nullptr);
  EXPECT_EQ(Owner.FindComponent(QString()), nullptr);
  B->SetName(QString());
  auto* C = new TComponent(&Owner);
  C->SetName(QStringLiteral("Twin"));
  TComponent Loose(nullptr);
  Loose.SetName(QStringLiteral("Twin"));  // unowned components need not be unique
  EXPECT_THROW(Owner.InsertComponent(&Loose), EComponentError);
  EXPECT_EQ(Loose.Owner(), nullptr);
  EXPECT_EQ(A->GetNamePath(), QStringLiteral("BUTTON1"));
}

// Identifiers, with and without dotted parts, for every short text over letters, digits, '_', '.', a Cyrillic letter
// and a dash, against the rule written as a regular expression.
TEST(TComponentTest, IdentifiersAsTheRuleReadsThem) {
  const QRegularExpression Plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  const QRegularExpression Dotted(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
  const String Alphabet = QStringLiteral("aZ_09.Я-");
  std::mt19937 Rng(20261216);
  for (int Step = 0; Step < 20000; ++Step) {
    String Text;
    for (int N = int(Rng() % 7); N > 0; --N) Text += Alphabet[qsizetype(Rng() % Alphabet.size())];
    EXPECT_EQ(IsValidIdent(Text), Plain.match(Text).hasMatch()) << Text.toStdString();
    EXPECT_EQ(IsValidIdent(Text, true), Dotted.match(Text).hasMatch()) << Text.toStdString();
  }
}

// Should an owner that lets two components share a name (its own rename check) hold many, each is still found as its
// list would find it: the first of the two, then the other once the first is gone.
TEST(TComponentTest, TwinNamesAreFoundInListOrder) {
  class TLenient : public TComponent {
   public:
    using TComponent::TComponent;
    void ValidateRename(TComponent*, const String&, const String&) override {}
  };
  TLenient Owner(nullptr);
  for (int I = 0; I < 40; ++I) (new TComponent(&Owner))->SetName(QStringLiteral("Comp%1").arg(I));
  TComponent* First = Owner.Components(5);
  TComponent* Second = Owner.Components(30);
  TComponent* Later = Owner.Components(31);
  First->SetName(QStringLiteral("Twin"));
  Second->SetName(QStringLiteral("TWIN"));
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("twin")), First);
  delete First;
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("twin")), Second);
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("Comp31")), Later);
}

// An owner finds its components by name whatever their number (it indexes the names once it holds many): seeded
// steps of inserting, renaming, moving, freeing and handing components to another owner, each followed by lookups of
// every name in mixed case (and of names that are gone), against a search of the owner's list written here.
TEST(TComponentTest, FindComponentFollowsEveryChangeOfTheOwnedNames) {
  std::mt19937 Rng(20261215);
  auto Pick = [&](size_t N) { return size_t(std::uniform_int_distribution<size_t>(0, N - 1)(Rng)); };
  auto Reference = [](const TComponent& O, const String& Name) -> TComponent* {
    if (Name.isEmpty()) return nullptr;
    for (TComponent* C : O.ComponentList())
      if (C->Name().compare(Name, Qt::CaseInsensitive) == 0) return C;
    return nullptr;
  };
  auto MixCase = [&](String Name) {
    for (QChar& Ch : Name)
      if (Pick(2)) Ch = Ch.isUpper() ? Ch.toLower() : Ch.toUpper();
    return Name;
  };
  TComponent Owner(nullptr), Other(nullptr);
  std::vector<std::unique_ptr<TComponent>> Orphans;
  std::vector<String> Names;  // every name used so far, to look up those that are gone too
  int Next = 0, Crossings = 0;
  for (int Step = 0; Step < 6000; ++Step) {
    const size_t Count = Owner.ComponentList().size();
    // The number of components swings around the size where the names are indexed.
    const size_t Action = Count < 28 ? Pick(3) : Count > 36 ? 2 + Pick(5) : Pick(7);
    try {
      if (Action <= 1) {
        auto* C = new TComponent(Pick(4) ? &Owner : nullptr);
        const String Name = QStringLiteral("Comp%1").arg(Next++);
        Names.push_back(Name);
        if (Pick(5)) C->SetName(Pick(2) ? Name : MixCase(Name));
        if (!C->Owner()) Owner.InsertComponent(C);
      } else if (Action == 2 && Count) {
        // A taken name (any case) is refused and changes nothing.
        TComponent* C = Owner.ComponentList()[Pick(Count)];
        const String Taken = Owner.ComponentList()[Pick(Count)]->Name();
        const String Fresh = QStringLiteral("Renamed%1").arg(Next++);
        Names.push_back(Fresh);
        const String Name = Pick(3) == 0 && !Taken.isEmpty() ? MixCase(Taken) : Pick(8) == 0 ? String() : Fresh;
        C->SetName(Name);
      } else if (Action == 3 && Count) {
        Owner.ComponentList()[Pick(Count)]->SetComponentIndex(Integer(Pick(Count)));
      } else if ((Action == 4 || Action == 5) && Count) {
        delete Owner.ComponentList()[Pick(Count)];
      } else if (Action == 6 && Count) {
        TComponent* C = Owner.ComponentList()[Pick(Count)];
        if (Pick(2)) {
          Other.InsertComponent(C);
          EXPECT_EQ(C->Owner(), &Other);
        } else {
          // Taken out by hand: it has no owner until it is given one.
          Owner.RemoveComponent(C);
          EXPECT_EQ(C->Owner(), nullptr);
          if (Pick(2))
            Other.InsertComponent(C);
          else
            Orphans.emplace_back(C);
        }
        if (Pick(2) && C->Owner() == &Other) Owner.InsertComponent(C);
      }
    } catch (const EComponentError&) {
    }
    std::vector<String> Asked;
    for (TComponent* C : Owner.ComponentList()) Asked.push_back(MixCase(C->Name()));
    for (int I = 0; I < 16; ++I) Asked.push_back(MixCase(Names[Pick(Names.size())]));
    Crossings += (Owner.ComponentList().size() >= 32) != (Count >= 32);
    for (const String& Name : Asked) {
      ASSERT_EQ(Owner.FindComponent(Name), Reference(Owner, Name))
          << "step " << Step << ", name " << Name.toStdString();
      ASSERT_EQ(Other.FindComponent(Name), Reference(Other, Name)) << "step " << Step;
    }
    ASSERT_EQ(Owner.FindComponent(String()), nullptr);
  }
  EXPECT_GT(Crossings, 20);  // the owner went past the size where names are indexed and back, again and again
}

TEST(TComponentTest, FreeNotificationReachesClientsThatIgnoreTheBase) {
  TComponent FormA(nullptr), FormB(nullptr);
  auto* Client = new TWatcher(&FormA);
  auto* Server = new TComponent(&FormB);
  Client->Ref = Server;
  Client->FreeNotification(Server);
  EXPECT_TRUE(Server->ComponentState().Contains(csFreeNotification));
  delete Server;  // the client's override never reaches the base class: still no endless loop
  EXPECT_EQ(Client->Ref, nullptr);
  ASSERT_FALSE(Client->Seen.empty());

  // Freeing the client first takes it off the server's list: the server's end tells nobody stale.
  auto* Server2 = new TComponent(&FormB);
  auto* Client2 = new TWatcher(&FormA);
  Client2->FreeNotification(Server2);
  delete Client2;
  delete Server2;

  // A removed registration is not called.
  auto* Server3 = new TComponent(&FormB);
  Client->Seen.clear();
  Client->FreeNotification(Server3);
  Client->RemoveFreeNotification(Server3);
  delete Server3;
  EXPECT_TRUE(Client->Seen.empty());

  // Nothing is registered for no component, nor for the component itself.
  TComponent Lone(nullptr);
  Lone.FreeNotification(nullptr);
  Lone.FreeNotification(&Lone);
  EXPECT_FALSE(Lone.ComponentState().Contains(csFreeNotification));
}

TEST(TComponentTest, OwnerBroadcastsInsertAndRemoveToItsComponents) {
  TComponent Owner(nullptr);
  auto* W = new TWatcher(&Owner);
  auto* X = new TComponent(&Owner);
  delete X;
  using N = std::pair<TComponent*, TOperation>;
  EXPECT_EQ(W->Seen, (std::vector<N>{{X, opInsert}, {X, opRemove}}));

  // An owner asked to give up a component it does not own leaves it with its owner and tells nobody.
  TComponent Other(nullptr);
  auto* Y = new TComponent(&Other);
  Owner.RemoveComponent(Y);
  EXPECT_EQ(Y->Owner(), &Other);
  EXPECT_EQ(Other.ComponentCount(), 1);
  EXPECT_EQ(W->Seen.size(), 2u);
}

TEST(TComponentTest, StateFlagsAndEventBindings) {
  TComponent Root(nullptr);
  Root.SetDesigning(true);
  auto* Child = new TComponent(&Root);
  EXPECT_TRUE(Child->ComponentState().Contains(csDesigning));  // inherited on insert
  Root.Loading();
  EXPECT_TRUE(Root.ComponentState().Contains(csLoading));
  Root.Loaded();
  EXPECT_FALSE(Root.ComponentState().Contains(csLoading));
  Root.SetDesigning(false);
  EXPECT_FALSE(Child->ComponentState().Contains(csDesigning));

  Child->SetEventMethodName(QStringLiteral("OnClick"), QStringLiteral("Button1Click"));
  Child->SetEventMethodName(QStringLiteral("onclick"), QStringLiteral("OtherClick"));
  EXPECT_EQ(Child->EventMethodName(QStringLiteral("ONCLICK")), QStringLiteral("OtherClick"));
  EXPECT_EQ(Child->EventMethodNames().size(), 1u);
  Child->SetEventMethodName(QStringLiteral("OnClick"), QString());
  EXPECT_EQ(Child->EventMethodName(QStringLiteral("OnClick")), QString());
}

TEST(TPersistentTest, AssignErrorsNameBothClasses) {
  TSource S;
  TTarget T;
  EXPECT_EQ(ErrorText<EConvertError>([&] { T.Assign(&S); }), QStringLiteral("Cannot assign a TSource to a TTarget"));
  EXPECT_EQ(ErrorText<EConvertError>([&] { T.Assign(nullptr); }), QStringLiteral("Cannot assign a nil to a TTarget"));
  EXPECT_EQ(T.GetNamePath(), QStringLiteral("TTarget"));
}
