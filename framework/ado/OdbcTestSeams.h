// Test seams of the ODBC layer: hooks that only tests set, to make the driver fail where the real one cannot be made
// to. The program never sets them; unset, each costs its place one test of a pointer.
#pragma once

class TOdbcStatement;

namespace OdbcTestSeams {
// Called after the driver closed a statement's open cursor; an EOdbcError it throws is that close's failure, as the
// driver would report one.
extern void (*CloseCursor)(const TOdbcStatement&);
}  // namespace OdbcTestSeams
