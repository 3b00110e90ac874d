// Writes the example suite's AREAFILE.KXX and AREAFILE.KX into a directory.
#include <cstdio>
#include <fstream>
#include <string>

#include "example_suite.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_example DIRECTORY\n");
    return 2;
  }
  const kx::test::Suite suite = kx::test::ExampleSuite();
  const std::string directory = argv[1];
  for (const auto& [name, bytes] :
       {std::pair{"/AREAFILE.KXX", &suite.index},
        std::pair{"/AREAFILE.KX", &suite.records}}) {
    // Each name brings its own "/", so "out" gives "out/AREAFILE.KXX". The open makes no
    // directory, so DIRECTORY must exist. Truncation drops the tail of a longer old file, and
    // binary mode keeps line-end bytes from being translated.
    std::ofstream out(directory + name, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s%s\n", directory.c_str(), name);
      return 1;
    }
  }
  return 0;
}
