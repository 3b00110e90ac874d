// Arbitrary list bytes through the list reader. Checked: every entry holds
// at most 59 characters and does not end in a space; the invalid-line
// numbers rise; entries and messages are those of the word routines.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/console.h"
#include "app/messages.h"
#include "fuzz_platform.h"
#include "list/backbone_list.h"
#include "list/bytes_stream.h"
#include "list/text_list.h"
#include "reference_list.h"

namespace {

// Aborts on a false condition, which the fuzzer records as a crash; unlike assert, it still works
// when NDEBUG is defined.
void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  kx::fuzz::CapturingPlatform platform("");
  kx::Console console(platform, kx::LineEnds::kLf);
  kx::BytesStream file(list);
  // Each invalid line is printed as the reader reports it, so platform.out holds the messages in
  // the order of the reports.
  struct Printed : kx::ListReporter {
    explicit Printed(kx::Console& console) : console(console) {}
    void InvalidLine(long number, const char* text) override {
      console.Out(kx::kInvalidLine, number, text);
    }
    kx::Console& console;
  } printed(console);
  const kx::Result<kx::BackboneList> read =
      kx::ReadBackboneList(file, printed);
  Check(read.ok());
  const kx::TextList* const entries = &read->entries;
  // The flush comes before platform.out is read below, so that no message is still waiting in the
  // console.
  Check(console.Flush().ok());

  const kx::test::ListReading reference = kx::test::ReferenceRead(list);
  Check(entries->size() == static_cast<std::int32_t>(reference.entries.size()));
  for (std::int32_t n = 1; n <= entries->size(); ++n) {
    const std::string entry = entries->Text(n);
    Check(entry.size() <= 59);
    Check(entry.empty() || entry.back() != ' ');
    // Entries count from 1, the reference's vector from 0: entry 1 is compared with element 0.
    Check(entry == reference.entries[static_cast<std::size_t>(n) - 1]);
  }
  Check(platform.out == reference.output);

  const std::string mark = "\n! Invalid line #";
  long last = 0;
  for (std::size_t at = platform.out.find(mark); at != std::string::npos;
       at = platform.out.find(mark, at + 1)) {
    // strtol stops at the first character after the digits. With last starting at 0, 3 then 7
    // passes, while 7 then 7 aborts.
    const long number = std::strtol(platform.out.c_str() + at + mark.size(), nullptr, 10);
    Check(number > last);
    last = number;
  }
  return 0;
}
