/*
 * Decides from the login name alone which actions the windows offer. The name is not stored here:
 * it is fetched through a registered function at each call.
 */
#include "app/shared/UserRights.h"

namespace {
std::function<String()>& LoginNameSource() {
  static std::function<String()> source;
  return source;
}
}  // namespace

TUserRights UserRightsOf(const String& LoginName) {
  if (LoginName == u"morvel" || LoginName == u"zinkova" || LoginName == u"delbrun") return {false, true, false};
  if (LoginName == u"sys" || LoginName == u"orsina") return {true, true, true};
  return {true, false, true};
}

void SetLoginNameSource(std::function<String()> Source) { LoginNameSource() = std::move(Source); }

// With no source registered the name is empty, which MayChangeRecords takes as no login.
String LoginName() { return LoginNameSource() ? LoginNameSource()() : String(); }

namespace Warehouse {
bool MayChangeRecords() {
  const String login = LoginName();
  if (login.isEmpty()) return true;
  return login != u"econom" && UserRightsOf(login).ChangeRecords;
}
}  // namespace Warehouse
