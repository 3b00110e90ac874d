#ifndef KX_LIST_CONVERTED_LIST_H_
#define KX_LIST_CONVERTED_LIST_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

// A list written in another character set, read as the suite's own: code
// page 437.
namespace kx {

// The code page 437 byte of the Unicode character `code`, or -1 when the
// code page has none. The bytes below 0x80 are ASCII.
//   EXPECT_EQ(CodePage437Byte(U'\u00E9'), 0x82);
//   EXPECT_EQ(CodePage437Byte(U'\u20AC'), -1);
[[nodiscard]] int CodePage437Byte(char32_t code);

// Called with the number of a line (counted from 1, over the line feeds of
// the text) that holds a byte sequence not valid in the list's character
// set; once a line.
using InvalidText = std::function<void(long line)>;

// A stream of the bytes of `source` decoded by `decoder` and written in code
// page 437: a character the code page lacks becomes "?", and so does a byte
// sequence that is not valid, which `invalid` hears of; a byte-order mark
// at the start is dropped.
class ConvertedList : public BinaryFile {
 public:
  ConvertedList(BinaryFile& source, std::unique_ptr<TextDecoder> decoder,
                InvalidText invalid);

  [[nodiscard]] ReadResult Read(void* buffer, std::size_t size) override;
  [[nodiscard]] bool Close() override { return source_.Close(); }

 private:
  // Reads and converts the next block of the source into `ready_`.
  void Fill();

  BinaryFile& source_;
  std::unique_ptr<TextDecoder> decoder_;
  InvalidText invalid_;
  std::string ready_;          // converted bytes not yet delivered
  std::size_t delivered_ = 0;  // of ready_
  std::u32string decoded_;
  bool ended_ = false;
  bool failed_ = false;
  bool started_ = false;  // the first character has been seen
  long line_ = 1;
  long reportedLine_ = 0;
};

}  // namespace kx

#endif  // KX_LIST_CONVERTED_LIST_H_
