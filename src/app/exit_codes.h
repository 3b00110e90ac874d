#ifndef KX_APP_EXIT_CODES_H_
#define KX_APP_EXIT_CODES_H_

namespace kx {

enum class ExitCode : int {
  kSuccess = 0,
  // AREAFILE.KX could not be positioned, written or closed, or memory ran
  // out; whatever was rewritten before stays rewritten.
  kFailure = 1,
  // One of the three files could not be opened; nothing was read.
  kCannotOpen = 255,
};

}  // namespace kx

#endif  // KX_APP_EXIT_CODES_H_
