// A whole run on arbitrary index, record and list bytes, in a temporary
// directory. Checked: the index and the list are unchanged, the record file
// keeps its length, and the exit code is 0, 1 or 255.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/kx_desc.h"
#include "fuzz_platform.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The directory of the run's three files, removed when the fuzzer exits.
struct RunDirectory {
  RunDirectory() {
    char pattern[] = "/tmp/kx_fuzz_XXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    path = pattern;
  }
  ~RunDirectory() {
    for (const char* name : {"/AREAFILE.KXX", "/AREAFILE.KX", "/FILEBONE.NA"}) {
      (void)unlink((path + name).c_str());
    }
    (void)rmdir(path.c_str());
  }
  std::string path;
};

const std::string& Directory() {
  static const RunDirectory directory;
  return directory.path;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out));
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The input is: two bytes giving the index's length, two giving the record
// file's, then the index, the records and the list, each cut to what is left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t at = 4;
  auto take = [&](std::size_t n) {
    n = std::min(n, size - at);
    std::string part(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return part;
  };
  const std::string index = take(data[0] | data[1] << 8);
  const std::string records = take(data[2] | data[3] << 8);
  const std::string list = take(size);

  const std::string& dir = Directory();
  Write(dir + "/AREAFILE.KXX", index);
  Write(dir + "/AREAFILE.KX", records);
  Write(dir + "/FILEBONE.NA", list);

  // The list is named by its full path, so no working directory is needed.
  kx::fuzz::CapturingPlatform platform(dir);
  const kx::ExitCode code = kx::RunKxDesc({dir + "/FILEBONE.NA"}, platform);
  const int value = static_cast<int>(code);
  Check(value == 0 || value == 1 || value == 255);
  Check(Read(dir + "/AREAFILE.KXX") == index);
  Check(Read(dir + "/FILEBONE.NA") == list);
  Check(Read(dir + "/AREAFILE.KX").size() == records.size());
  return 0;
}
