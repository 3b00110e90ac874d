#ifndef KX_PLATFORM_PLATFORM_SYSTEM_TEST_H_
#define KX_PLATFORM_PLATFORM_SYSTEM_TEST_H_

#include <string>

// What the tests that both systems share ask of the system they run on;
// each system's test file gives it.
namespace kx::test {

// A file that opens and cannot be read at its start; "" when this system
// has none.
[[nodiscard]] std::string UnreadableFile();

}  // namespace kx::test

#endif  // KX_PLATFORM_PLATFORM_SYSTEM_TEST_H_
