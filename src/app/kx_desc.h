#ifndef KX_APP_KX_DESC_H_
#define KX_APP_KX_DESC_H_

#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "platform/platform.h"

// kx_desc, the program proper: a run that brings the suite's area
// descriptions into line with a backbone list, a dry run of it, and a
// restore from a backup.
namespace kx {

// Runs kx_desc: opens AREAFILE.KXX and AREAFILE.KX in the suite directory
// named by KESTRIX and the list file (the operand, or FILEBONE.NA), loads the
// index, reads the list and rewrites the description of every area the list
// names; with -n, says what it would rewrite and writes nothing. `args` are
// the command-line words after the program's name. A run that an
// interrupt stopped returns too, its output written: the caller then ends
// the process by it (Platform::EndByInterruption).
[[nodiscard]] ExitCode RunKxDesc(const std::vector<std::string>& args,
                                 Platform& platform);

}  // namespace kx

#endif  // KX_APP_KX_DESC_H_
