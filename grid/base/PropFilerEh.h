// Property-storage interceptors: classes that stand in for an object of a given class while its
// properties are stored and read back, and adjust the values once they have been read.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Types.h"

class TStoragePropertyInterceptor : public TPersistent {
  DECLARE_CLASS(TStoragePropertyInterceptor, TPersistent)
 public:
  explicit TStoragePropertyInterceptor(TObject* ATarget = nullptr) : FTarget(ATarget) {}
  // An interceptor of the registered class for Target (nullptr when none is registered).
  static TStoragePropertyInterceptor* CreateFor(TObject* Target);

  virtual bool NeedIntercept() { return true; }
  // Applies the values read into the interceptor to the target.
  virtual void Readed() {}
  TObject* Target() const { return FTarget; }

 protected:
  // Interceptors made through their metaclass get their target here.
  virtual void SetTarget(TObject* ATarget) { FTarget = ATarget; }

 private:
  TObject* FTarget;
};

// Window placement of a form, stored at the screen density of the time and scaled back on reading.
class TFormStoragePropertyInterceptor : public TStoragePropertyInterceptor {
  DECLARE_CLASS(TFormStoragePropertyInterceptor, TStoragePropertyInterceptor)
  PUBLISHED_ACCESS(TFormStoragePropertyInterceptor);

 public:
  explicit TFormStoragePropertyInterceptor(TObject* ATarget = nullptr);
  void Readed() override;
  // Kept for the platform's interface; the placement comes from the target itself.
  TRect GetNotmalFormPlacement() const { return TRect(); }

  // Read from the target's current normal placement; written into the interceptor.
  Integer Left() const;
  void SetLeft(Integer Value);
  Integer Top() const;
  void SetTop(Integer Value);
  Integer Width() const;
  void SetWidth(Integer Value) { FWidth = Value; }
  Integer Height() const;
  void SetHeight(Integer Value) { FHeight = Value; }
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value) { FWindowState = Value; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value) { FActiveControl = Value; }

 protected:
  void SetTarget(TObject* ATarget) override;

 private:
  void TakePlacement();
  TRect NormalPlacement() const;

  TWinControl* FActiveControl = nullptr;
  Integer FHeight = 0;
  Integer FLeft = 0;
  Integer FPixelsPerInch = 96;
  bool FPosPresent = false;
  Integer FTop = 0;
  Integer FWidth = 0;
  TWindowState FWindowState = wsNormal;
};

// Each target class has at most one interceptor class, the last registered.
void RegisterStoragePropertyInterceptor(TClass TargetClass, TClass InterceptorClass);
void UnregisterStoragePropertyInterceptor(TClass TargetClass, TClass InterceptorClass);
// The interceptor class registered for AClass or its nearest registered ancestor (nullptr when none).
TClass FindStoragePropertyInterceptorClass(TClass AClass);
