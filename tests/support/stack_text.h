#pragma once

#include <string>

namespace tavelon::test {

// The calling thread's stack as "#n function at file:line" lines, the innermost `skip` frames
// (this function's own the first) left out: where a toolkit's complaint in a test came from.
std::string stackText(int skip);

} // namespace tavelon::test
