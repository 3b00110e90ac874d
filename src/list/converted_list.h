#ifndef KX_LIST_CONVERTED_LIST_H_
#define KX_LIST_CONVERTED_LIST_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// A list written in another character set, read as the suite's own: code
// page 437.
namespace kx {

// The code page 437 byte of the Unicode character `code`, or -1 when the
// code page has none. The bytes below 0x80 are ASCII.
//   EXPECT_EQ(CodePage437Byte(U'\u00E9'), 0x82);
//   EXPECT_EQ(CodePage437Byte(U'\u20AC'), -1);
[[nodiscard]] int CodePage437Byte(char32_t code);

// The Unicode character of the code page 437 byte `byte`; a byte below
// 0x80 is its ASCII character.
//   EXPECT_EQ(CodePage437Character(0x82), U'\u00E9');
[[nodiscard]] char32_t CodePage437Character(unsigned char byte);

// `text`, characters of code page 437, as UTF-8, each control byte (0x00
// to 0x1F, 0x7F) as "?", as a UTF-8 terminal is shown them.
//   EXPECT_EQ(CodePage437ToUtf8("Caf\x82\x1b"), "Caf\xC3\xA9?");
[[nodiscard]] std::string CodePage437ToUtf8(std::string_view text);

// A stream of the bytes of `source` decoded by `decoder` and written in code
// page 437: a character the code page lacks becomes "?", and so does a byte
// sequence that is not valid, whose place in the stream is kept; a
// byte-order mark at the start is dropped.
class ConvertedList : public ByteStream {
 public:
  ConvertedList(ByteStream& source, std::unique_ptr<TextDecoder> decoder);

  // A list in UTF-8, decoded here: runs of ASCII pass as they are, and each
  // sequence beyond it is decoded once, as `decoder` would decode it (a
  // sequence that is not the well-formed form of a character is invalid,
  // one byte at a time).
  struct FromUtf8 {};
  ConvertedList(ByteStream& source, FromUtf8);

  Result<std::size_t> Read(void* buffer, std::size_t size) override;
  Status Close() override { return source_.Close(); }
  [[nodiscard]] std::optional<FileIdentity> Identity() const override {
    return source_.Identity();
  }

  // Whether a "?" that stands for a sequence not valid in the character
  // set lies before the position `end` of the stream, and not before an
  // earlier `end` asked for: the reader of the lines asks at each line's
  // end, and so hears of each line that holds one once, in its order.
  [[nodiscard]] bool InvalidBefore(std::int64_t end);

 private:
  // Reads and converts the next block of the source into `ready_`.
  void Fill();
  // Decodes the UTF-8 of `bytes` to `out`, the stream's position readyAt_,
  // all but a sequence that the next block completes; how many bytes it
  // decoded, and in `produced` how many it wrote.
  std::size_t DecodeUtf8(std::string_view bytes, char* out, std::size_t& produced);
  // The same for the next `block` of the source, after what the last one
  // left undecoded.
  std::size_t DecodeInput(std::string_view block, char* out, std::size_t& produced);
  // Reads the next converted bytes of a list in UTF-8 straight into
  // `buffer`, of `size` bytes (at least 4), when nothing converted waits.
  Result<std::size_t> ReadUtf8(char* buffer, std::size_t size);
  // Room for `size` more bytes in ready_.
  void Reserve(std::size_t size);
  // Writes one decoded character at `out`, the stream's position `at`;
  // past what it wrote (a byte-order mark at the start writes nothing).
  char* Put(char32_t code, char* out, std::int64_t at);

  ByteStream& source_;
  std::unique_ptr<TextDecoder> decoder_;  // null: UTF-8, decoded here
  std::vector<char> block_;    // the source's bytes last read
  std::string pending_;        // UTF-8 bytes not yet decoded
  // Converted bytes not yet delivered: the first readySize_ of ready_,
  // which only grows, so that its bytes are not cleared block by block.
  std::vector<char> ready_;
  std::size_t readySize_ = 0;
  std::int64_t readyAt_ = 0;   // the stream's bytes before ready_
  std::deque<std::int64_t> invalidAt_;  // not yet asked about, in order
  std::size_t delivered_ = 0;  // of ready_
  std::u32string decoded_;
  bool ended_ = false;
  Status failure_;  // of the source's read that failed: every read after
                    // it fails so
  bool started_ = false;  // the first character has been seen
};

}  // namespace kx

#endif  // KX_LIST_CONVERTED_LIST_H_
