// What the logged-in user may do, by the login name: the windows switch their changing buttons by it, as the
// server refuses the same changes to the same logins.
#pragma once

#include <functional>

#include "framework/rtl/SysUtils.h"

// What a login name may do.
struct TUserRights {
  bool ChangeRecords;  // add, change and delete shift records
  bool AcceptRecords;  // accept shift records (one or all)
  bool Menus;          // reference data, time sheet by hours, reports
};
TUserRights UserRightsOf(const String& LoginName);

// The name of the login the program works under, "" before any login. The production window keeps it (it is the
// first to get it from the login dialog) and registers here how it is read.
void SetLoginNameSource(std::function<String()> Source);
String LoginName();

namespace Warehouse {
// The logged-in user may enter and change warehouse and request records (receipts, acceptance, requests,
// reserve, issue): everybody whose shift-record buttons the login leaves enabled. The accept-only logins and
// the viewer "econom" only look; the server refuses them the same changes. True before any login.
bool MayChangeRecords();
}  // namespace Warehouse
