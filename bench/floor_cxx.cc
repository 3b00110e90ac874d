// The floor of bench/floor.c built as C++ and linked to the C++ runtime, as
// kx_desc is: what loading libstdc++, libm and libgcc_s adds to a process
// that makes the run's system calls.
#include "floor.c"  // NOLINT: the same program, in the other language
