// Marks the definition of a constant that a header declares (extern) and one .cpp defines. A constant a header
// defines itself is constructed anew (behind a guard) by every unit that includes it; defined once, it is built
// once. It is constructed before the program's other static initialisers (init_priority 101, the first a
// program may use), so that any of them may use it.
#pragma once

#define KEZ_EARLY_CONSTANT __attribute__((init_priority(101)))
