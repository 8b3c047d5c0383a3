// A row as a list read it, and how a write of it ended. Many users change the same rows: every list that a window
// writes back to, or deletes from, reads with each row the server's version of it (the column "row_version": the
// row's xmin as text, which every change of the row replaces), and a save or a delete names the row by its id and
// that version in one statement (RefData::WriteRowAsRead). A row another user changed or deleted since it was read
// is left as that user stored it, and this user is told so.
//
// The version covers the whole row, also the columns a window does not show: a record accepted meanwhile is not
// edited as if it were not, and a row changed and changed back is another version all the same.
#pragma once

#include "framework/rtl/SysUtils.h"

namespace RefData {

// A row as a list read it: its id and version (Id 0: no row).
struct TRowAsRead {
  Integer Id = 0;
  String Version;
};

// How a write of a row as read ended.
enum class TRowWrite {
  Done,     // written (a change: the row's new version is known to the caller)
  Changed,  // another user changed the row since it was read: nothing written
  Deleted,  // another user deleted it: nothing written
};

}  // namespace RefData
