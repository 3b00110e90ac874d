#ifndef KX_TESTS_EXAMPLE_SUITE_H_
#define KX_TESTS_EXAMPLE_SUITE_H_

#include "fixture.h"

namespace kx::test {

// The example suite shipped in examples/suite: a dozen invented areas.
[[nodiscard]] Suite ExampleSuite();

}  // namespace kx::test

#endif  // KX_TESTS_EXAMPLE_SUITE_H_
