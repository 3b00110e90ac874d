#ifndef KX_LIST_UTF8_WATCH_H_
#define KX_LIST_UTF8_WATCH_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// A list's bytes as they are read, watched for the signs of a list saved
// as UTF-8, which a list read without --from takes as code page 437, of a
// list saved as UTF-16.
namespace kx {

// Passes `source` through unchanged, whatever pieces its reads deliver.
//   "\xEF\xBB\xBF..." starts with a byte-order mark
//   "R\xC3\xA9seau" reads as UTF-8; "R\xE9seau" does not
//   "\xFF\xFEA\0..." starts with a UTF-16 byte-order mark
// Without `judgeUtf8` (a list converted from a set named), its UTF-8 is
// not judged.
class Utf8Watch : public ByteStream {
 public:
  explicit Utf8Watch(ByteStream& source, bool judgeUtf8 = true)
      : source_(source), judgeUtf8_(judgeUtf8) {}

  Result<std::size_t> Read(void* buffer, std::size_t size) override;
  Status Close() override { return source_.Close(); }
  [[nodiscard]] std::optional<FileIdentity> Identity() const override {
    return source_.Identity();
  }

  // Whether the bytes read so far begin with the UTF-8 byte-order mark.
  [[nodiscard]] bool StartsWithByteOrderMark() const;

  // Whether the bytes read so far hold UTF-8 sequences of two bytes or
  // more, and every byte from 0x80 on is part of one.
  [[nodiscard]] bool ReadsAsUtf8() const;

  // Whether the bytes read so far begin with a UTF-16 byte-order mark, in
  // either byte order.
  [[nodiscard]] bool StartsWithUtf16Mark() const;

 private:
  // The part of `bytes` that belongs to the list: up to a Ctrl-Z that
  // opens a line, which ends it.
  std::string_view ListPart(std::string_view bytes);

  ByteStream& source_;
  const bool judgeUtf8_;
  char previous_ = '\n';  // the byte before the next one; a line opens first
  bool ended_ = false;    // the list's end was seen
  std::string head_;     // the first three bytes
  std::string pending_;  // a sequence begun and not yet whole
  std::size_t sequences_ = 0;
  bool invalid_ = false;
};

}  // namespace kx

#endif  // KX_LIST_UTF8_WATCH_H_
