#include "grid/base/GridLibLangConsts.h"

#include "framework/rtl/Filer.h"
#include "framework/rtl/ResStrings.h"
#include "framework/rtl/TypInfo.h"
#include "grid/base/LanguageResManEh.h"

IMPLEMENT_CLASS(TGridLibLanguageConsts, TComponent)

PUBLISHED_BEGIN(TGridLibLanguageConsts)
#define GRIDLIB_LANG_CONST_PUBLISH(Name) \
  P.Property(#Name, &TGridLibLanguageConsts::Name, &TGridLibLanguageConsts::Set##Name);
  GRIDLIB_LANGUAGE_CONSTS(GRIDLIB_LANG_CONST_PUBLISH)
#undef GRIDLIB_LANG_CONST_PUBLISH
PUBLISHED_END

TGridLibLanguageConsts::TGridLibLanguageConsts(TComponent* AOwner) : TComponent(AOwner) {
  // The texts come from the class's own layout resource, as a form reads its layout.
  InitComponentRes(ClassName(), this);
  // The program's language chosen at its start (framework/rtl/ResStrings.h) brings its table of the texts that
  // the built-in resource gives in English: the embedded resource "<class>_<language>".
  const String Language = ResStringLanguage();
  if (!Language.isEmpty())
    LanguageResourceManagerEh()->ReadComponentResource(this, ClassName() + u'_' + Language.toUpper());
}

namespace {
// Unit shutdown: the constants leave the manager's list before they go.
struct TLangConstsHolder {
  TGridLibLanguageConsts* Consts;
  ~TLangConstsHolder() {
    LanguageResourceManagerEh()->DeleteLocalizableObject(Consts);
    delete Consts;
  }
};
}  // namespace

TGridLibLanguageConsts* GridLibLanguageConsts() {
  static const TLangConstsHolder Holder{[] {
    auto* Consts = new TGridLibLanguageConsts(nullptr);
    LanguageResourceManagerEh()->AddLocalizableObject(Consts, Consts->ClassName(), QStringLiteral("GridLibLangConsts"),
                                                      QStringLiteral("ENU"));
    return Consts;
  }()};
  return Holder.Consts;
}
