#ifndef KX_APP_AREAS_EXPORT_H_
#define KX_APP_AREAS_EXPORT_H_

#include <string>
#include <vector>

#include "app/console.h"
#include "platform/platform.h"
#include "suite/area_files.h"

// kx_areas --export: the suite's areas as a list that kx_desc reads back.
namespace kx {

// The suite's areas as a list that kx_desc reads: an area line for each
// entry whose record can be read, a comment for one that a list cannot give
// back as it is stored, up to the first bad offset, where a run stops.
// With `to`, in that character set (the heading says so); the areas that
// its run would rewrite all the same are named. False when a record could
// not be read (the system's error), having said so.
[[nodiscard]] bool ExportAreas(Platform& platform, Console& console,
                               const std::string& directory,
                               const std::string& recordsName,
                               const std::string& to,
                               const std::vector<AreaIndexEntry>& areas,
                               RandomAccessFile& records);

}  // namespace kx

#endif  // KX_APP_AREAS_EXPORT_H_
