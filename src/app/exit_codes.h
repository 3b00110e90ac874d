#ifndef KX_APP_EXIT_CODES_H_
#define KX_APP_EXIT_CODES_H_

namespace kx {

enum class ExitCode : int {
  kSuccess = 0,
  // kx_desc: the backup named one of the run's own files or could not be
  // made, another run still held the suite after --wait, the index or the
  // list could not be read, AREAFILE.KX could not be positioned, written or
  // closed; whatever was rewritten before stays rewritten. Both programs:
  // memory ran out, or standard output could not be written. kx_areas
  // --check: a run with the list is not safe to make.
  kFailure = 1,
  // The command line was not understood; nothing was opened.
  kUsage = 2,
  // One of the three files could not be opened; nothing was read.
  kCannotOpen = 255,
};

}  // namespace kx

#endif  // KX_APP_EXIT_CODES_H_
