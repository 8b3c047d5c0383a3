// TDataModule: a root component that holds data sets and reads its layout like a form.
#include <algorithm>

#include "framework/db/DB.h"
#include "framework/rtl/Filer.h"

// Keeps a list of live data modules so that a name in another root's layout can be resolved to one
// of them. Constructing a module registers the lookup and lists the module; AfterConstruction then
// reads the layout of a descendant class and runs OnCreate last, so the handler sees loaded
// components. The destructor unlists the module, runs OnDestroy while its components still exist,
// and destroys them afterwards.
void RegisterDBClasses();

namespace {
std::vector<TDataModule*>& LiveModules() {
  static std::vector<TDataModule*> List;
  return List;
}

// Layouts of other roots refer to a data module's components as "DataModule6.workers".
void RegisterModuleFinder() {
  // The static initialiser runs once, so later modules do not register the procedure again.
  static const int Handle = RegisterFindGlobalComponentProc(
      [](const String& Name) -> TComponent* { return TDataModule::FindDataModule(Name); });
  (void)Handle;
}
}  // namespace

IMPLEMENT_CLASS(TDataModule, TComponent)

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {
  RegisterDBClasses();
  RegisterModuleFinder();
  LiveModules().push_back(this);
}

TDataModule::TDataModule(TComponent* AOwner, Integer Dummy) : TDataModule(AOwner) {
  (void)Dummy;
  // AfterConstruction tests this flag later, so clearing it here skips the layout but still runs
  // OnCreate.
  FReadLayout = false;
}

TDataModule::~TDataModule() {
  auto& L = LiveModules();
  // Unlisted first, so FindDataModule cannot return this module while OnDestroy runs.
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
  Destroying();
  try {
    DoDestroy();
  } catch (...) {
    // A failing OnDestroy must not keep the module's components alive.
  }
  DestroyComponents();
}

void TDataModule::AfterConstruction() {
  TComponent::AfterConstruction();
  if (FReadLayout && ClassType() != TDataModule::StaticClass()) {
    if (!InitInheritedComponent(this, TDataModule::StaticClass()))
      throw EResNotFound(Format(QStringLiteral("Resource %s not found"), {ClassName()}));
  }
  DoCreate();
}

void TDataModule::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TDataModule::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

TDataModule* TDataModule::FindDataModule(const String& Name) {
  // Unnamed modules never match; of two modules with equal names the one constructed first wins.
  for (TDataModule* M : LiveModules())
    if (!M->Name().isEmpty() && M->Name().compare(Name, Qt::CaseInsensitive) == 0) return M;
  return nullptr;
}

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  if (Root != this) return;
  // Loops over a copy, so a Proc that changes the component list does not upset the iteration.
  for (TComponent* C : std::vector<TComponent*>(ComponentList()))
    if (!C->HasParent()) Proc(C);
}

PUBLISHED_BEGIN(TDataModule)
PUBLISH_PROPERTY(OldCreateOrder, &TDataModule::OldCreateOrder, &TDataModule::SetOldCreateOrder).Default(false);
PUBLISH_FIELD(HorizontalOffset, &TDataModule::DesignOffsetX).Default(0);
PUBLISH_FIELD(VerticalOffset, &TDataModule::DesignOffsetY).Default(0);
PUBLISH_FIELD(Height, &TDataModule::DesignHeight).NoDefault();
PUBLISH_FIELD(Width, &TDataModule::DesignWidth).NoDefault();
PUBLISH_FIELD(PixelsPerInch, &TDataModule::DesignPixelsPerInch).Default(96);
PUBLISH_EVENT(OnCreate);
PUBLISH_EVENT(OnDestroy);
PUBLISHED_END
