/*
 * Lets a substitute object stand in for a target while its properties are stored and read back. A
 * registry maps target classes to interceptor classes, and CreateFor looks up the target's class,
 * builds the interceptor and hands it the target. For forms, the setters only collect the values
 * read; Readed then scales them to the current screen density and applies them to the form. Readed
 * must therefore follow the setters, once per reading, since it scales the fields in place.
 */
#include "grid/base/PropFilerEh.h"

#include <memory>

#include "framework/rtl/TypInfo.h"
#include "framework/rtl/WinApi.h"

IMPLEMENT_CLASS(TStoragePropertyInterceptor, TPersistent)
IMPLEMENT_CLASS(TFormStoragePropertyInterceptor, TStoragePropertyInterceptor)

PUBLISHED_BEGIN(TStoragePropertyInterceptor)
  P.ReadOnly("Target", &TStoragePropertyInterceptor::Target);
PUBLISHED_END

PUBLISHED_BEGIN(TFormStoragePropertyInterceptor)
  P.Property("ActiveControl", &TFormStoragePropertyInterceptor::ActiveControl,
             &TFormStoragePropertyInterceptor::SetActiveControl);
  P.Property("Height", &TFormStoragePropertyInterceptor::Height, &TFormStoragePropertyInterceptor::SetHeight);
  P.Property("Left", &TFormStoragePropertyInterceptor::Left, &TFormStoragePropertyInterceptor::SetLeft);
  P.Property("PixelsPerInch", &TFormStoragePropertyInterceptor::PixelsPerInch,
             &TFormStoragePropertyInterceptor::SetPixelsPerInch);
  P.Property("Top", &TFormStoragePropertyInterceptor::Top, &TFormStoragePropertyInterceptor::SetTop);
  P.Property("Width", &TFormStoragePropertyInterceptor::Width, &TFormStoragePropertyInterceptor::SetWidth);
  P.Property("WindowState", &TFormStoragePropertyInterceptor::WindowState,
             &TFormStoragePropertyInterceptor::SetWindowState);
PUBLISHED_END

namespace {
// Parallel lists: Targets[I] is served by Interceptors[I], so entries are added and erased in both
// at the same index.
struct TInterceptorRegistry {
  std::vector<TClass> Targets;
  std::vector<TClass> Interceptors;
};

// The function-local static is built on the first call, so registering from a static initialiser
// works whatever order the units start in.
std::unique_ptr<TInterceptorRegistry>& RegistrySlot() {
  static std::unique_ptr<TInterceptorRegistry> Slot;
  return Slot;
}

// Unit start-up: forms keep their window placement through the form interceptor.
struct TPropFilerUnit {
  TPropFilerUnit() {
    RegisterStoragePropertyInterceptor(TCustomForm::StaticClass(), TFormStoragePropertyInterceptor::StaticClass());
  }
};
const TPropFilerUnit PropFilerUnit;
}  // namespace

// ---- registry ------------------------------------------------------------------------------------------

void RegisterStoragePropertyInterceptor(TClass TargetClass, TClass InterceptorClass) {
  auto& Slot = RegistrySlot();
  if (!Slot) Slot = std::make_unique<TInterceptorRegistry>();
  // Going from the end keeps the index valid while the call erases from these same lists: removing
  // entry 2 leaves 0 and 1 in place.
  for (size_t I = Slot->Targets.size(); I-- > 0;)
    if (Slot->Targets[I] == TargetClass) UnregisterStoragePropertyInterceptor(TargetClass, Slot->Interceptors[I]);
  Slot->Targets.push_back(TargetClass);
  Slot->Interceptors.push_back(InterceptorClass);
}

void UnregisterStoragePropertyInterceptor(TClass TargetClass, TClass InterceptorClass) {
  auto& Slot = RegistrySlot();
  if (!Slot) return;
  for (size_t I = Slot->Targets.size(); I-- > 0;)
    if (Slot->Targets[I] == TargetClass && Slot->Interceptors[I] == InterceptorClass) {
      Slot->Targets.erase(Slot->Targets.begin() + std::ptrdiff_t(I));
      Slot->Interceptors.erase(Slot->Interceptors.begin() + std::ptrdiff_t(I));
    }
}

TClass FindStoragePropertyInterceptorClass(TClass AClass) {
  auto& Slot = RegistrySlot();
  if (!Slot) return nullptr;
  // Ancestors are the outer loop, so the nearest class wins whatever the registration order.
  for (TClass C = AClass; C; C = C->ClassParent())
    for (size_t I = 0; I < Slot->Targets.size(); ++I)
      if (Slot->Targets[I] == C) return Slot->Interceptors[I];
  return nullptr;
}

// Nothing here keeps the new object, so freeing it falls to the caller.
TStoragePropertyInterceptor* TStoragePropertyInterceptor::CreateFor(TObject* Target) {
  if (!Target) return nullptr;
  TClass C = FindStoragePropertyInterceptorClass(Target->ClassType());
  if (!C || !C->CanCreate()) return nullptr;
  TObject* Obj = C->CreateInstance(nullptr);
  auto* Interceptor = dynamic_cast<TStoragePropertyInterceptor*>(Obj);
  if (!Interceptor) {
    delete Obj;
    return nullptr;
  }
  // A virtual call: this is where a form interceptor made through its metaclass takes the form's
  // placement.
  Interceptor->SetTarget(Target);
  return Interceptor;
}

// ---- TFormStoragePropertyInterceptor --------------------------------------------------------------------

TFormStoragePropertyInterceptor::TFormStoragePropertyInterceptor(TObject* ATarget)
    : TStoragePropertyInterceptor(ATarget) {
  TakePlacement();
}

void TFormStoragePropertyInterceptor::SetTarget(TObject* ATarget) {
  TStoragePropertyInterceptor::SetTarget(ATarget);
  TakePlacement();
}

TRect TFormStoragePropertyInterceptor::NormalPlacement() const {
  auto* Form = dynamic_cast<TCustomForm*>(Target());
  return Form ? Form->NormalBounds() : TRect();
}

// Fills the fields from the form, so a property that is not read back starts from the form's
// present value rather than a default.
void TFormStoragePropertyInterceptor::TakePlacement() {
  auto* Form = dynamic_cast<TCustomForm*>(Target());
  if (!Form) return;
  const TRect R = NormalPlacement();
  FLeft = R.Left;
  FTop = R.Top;
  FWidth = R.Right - R.Left;
  FHeight = R.Bottom - R.Top;
  FPixelsPerInch = Screen ? Screen->PixelsPerInch() : 96;
  FWindowState = Form->WindowState();
  FActiveControl = Form->ActiveControl();
}

// Answers from the form as it is now, not from FLeft: a value given to SetLeft can show here only
// once Readed has passed it on.
Integer TFormStoragePropertyInterceptor::Left() const { return NormalPlacement().Left; }

void TFormStoragePropertyInterceptor::SetLeft(Integer Value) {
  FLeft = Value;
  FPosPresent = true;
}

Integer TFormStoragePropertyInterceptor::Top() const { return NormalPlacement().Top; }

void TFormStoragePropertyInterceptor::SetTop(Integer Value) {
  FTop = Value;
  FPosPresent = true;
}

Integer TFormStoragePropertyInterceptor::Width() const {
  const TRect R = NormalPlacement();
  return R.Right - R.Left;
}

Integer TFormStoragePropertyInterceptor::Height() const {
  const TRect R = NormalPlacement();
  return R.Bottom - R.Top;
}

void TFormStoragePropertyInterceptor::Readed() {
  const Integer ScreenPPI = Screen ? Screen->PixelsPerInch() : 96;
  // The test for a positive density keeps zero out of the divisor. Stored at 96 and read at 144, a
  // width of 800 becomes 800 * 144 / 96 = 1200.
  if (FPixelsPerInch > 0 && FPixelsPerInch != ScreenPPI) {
    FHeight = MulDiv(FHeight, ScreenPPI, FPixelsPerInch);
    FLeft = MulDiv(FLeft, ScreenPPI, FPixelsPerInch);
    FTop = MulDiv(FTop, ScreenPPI, FPixelsPerInch);
    FWidth = MulDiv(FWidth, ScreenPPI, FPixelsPerInch);
  }
  auto* Form = dynamic_cast<TCustomForm*>(Target());
  if (!Form) return;
  // The state goes first, because the test below asks the form for it to choose how the bounds are
  // set.
  Form->SetWindowState(FWindowState);
  Form->SetActiveControl(FActiveControl);
  if (Form->WindowState() != wsNormal && Form->HandleAllocated()) {
    // The stored rectangle becomes the restored-state one; the form stays minimised or maximised.
    const TWindowState State = Form->WindowState();
    Form->SetWindowState(wsNormal);
    Form->SetBounds(FLeft, FTop, FWidth, FHeight);
    Form->SetWindowState(State);
  } else {
    Form->SetBounds(FLeft, FTop, FWidth, FHeight);
  }
  // A form that centres itself could override the position just read, so it is switched to
  // poDesigned; if neither Left nor Top was read, or at design time, centring stays.
  if ((Form->Position() == poScreenCenter || Form->Position() == poDesktopCenter) &&
      !Form->ComponentState().Contains(csDesigning) && FPosPresent)
    Form->SetPosition(poDesigned);
}
