#ifndef KX_APP_AREA_LISTING_H_
#define KX_APP_AREA_LISTING_H_

#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "platform/platform.h"

namespace kx {

// Runs kx_areas: prints the areas of the suite named by KESTRIX as a table of
// entry number, tag, record offset and description, in index order. Both
// area files are opened read-only; nothing is written. `args` are ignored.
[[nodiscard]] ExitCode RunKxAreas(const std::vector<std::string>& args,
                                  Platform& platform);

}  // namespace kx

#endif  // KX_APP_AREA_LISTING_H_
