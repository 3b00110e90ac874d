/*
 * Keeps one static buffer, zeroed at startup, which every LineBuffer call returns.
 */
#include "app/line_buffer.h"

namespace kx {
namespace {

char lineBuffer[kLineBufferSize];

}  // namespace

char* LineBuffer() { return lineBuffer; }

}  // namespace kx
