#ifndef KX_APP_KX_AREAS_H_
#define KX_APP_KX_AREAS_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/exit_codes.h"
#include "platform/platform.h"

// kx_areas, the read-only companion: the suite's areas as a table, the
// gate a nightly run asks before it writes, the suite as a list to edit,
// and what differs from a backup.
namespace kx {

// Runs kx_areas: prints the areas of the suite named by KESTRIX as a table
// of entry number, tag, record offset, status and description, in index
// order. With a list, the table is a report of what kx_desc would do with
// it, followed by the list's areas that the suite lacks and a summary; with
// --tsv, the same rows as tab-separated values; with --check, whether a run
// with the list is safe to make; with --export, the suite's areas as a list.
// Every file is read, none written: --check opens the area files for
// writing only to see that a run could, and closes them at once. `args` are
// the command-line words after the program's name.
[[nodiscard]] ExitCode RunKxAreas(const std::vector<std::string>& args,
                                  Platform& platform);

// Appends `field` to `out` as a field of the tab-separated form: a tab, a
// line feed and a backslash as \t, \n and \\, any other control byte as
// \xHH.
//   AppendTsvField(out = "", "a\tb\\c\x1b");  // out == "a\\tb\\\\c\\x1B"
void AppendTsvField(std::string& out, std::string_view field);

}  // namespace kx

#endif  // KX_APP_KX_AREAS_H_
