#include "app/update_pass.h"

#include <cstring>

#include "app/area_files.h"
#include "app/line_buffer.h"
#include "app/messages.h"
#include "list/text_list.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

void UpperCase(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

}  // namespace

bool FindAreaDescription(char* tag) {
  const std::int32_t count = ListCount();
  if (count == 0) return false;
  UpperCase(tag);
  char entry[kLineBufferSize];
  char upper[kLineBufferSize];
  char firstWord[kLineBufferSize];
  for (std::int32_t n = 1; n <= count; ++n) {
    (void)ListGet(entry, n);
    std::memcpy(upper, entry, std::strlen(entry) + 1);
    UpperCase(upper);
    if (std::strcmp(ExtractWords(firstWord, 1, 1, upper), tag) != 0) continue;
    const int words = WordCount(entry);
    (void)ExtractWords(LineBuffer(), 2, static_cast<std::uint8_t>(words - 1),
                       entry);
    return true;
  }
  return false;
}

UpdateResult RunUpdatePass(BinaryFile& records, Console& console) {
  std::uint8_t record[kRecordSize];
  std::int32_t found = 0;
  const std::uint16_t entries = IndexEntryCount();
  for (std::uint16_t i = 1; i <= entries; ++i) {
    std::uint8_t* entry = IndexEntry(i);
    CountedToText(entry + kTagAt, kTagMax);
    char* tag = reinterpret_cast<char*>(entry + kTagAt);
    const std::int32_t offset = RecordOffset(entry);

    if (!records.Seek(offset)) return {UpdateStatus::kSeekFailed, found};
    // A record cut short by the end of the file is never written back: the
    // write would come from bytes that were not read.
    if (records.Read(record, kRecordSize) != kRecordSize) {
      console.Err(kRecordUnreadable, tag, static_cast<long>(offset));
      continue;
    }
    if (!FindAreaDescription(tag)) continue;

    console.Terminal(kProgressDot);
    char* description = LineBuffer();
    if (std::strlen(description) > kDescriptionMax) {
      description[kDescriptionMax] = '\0';
    }
    std::uint8_t* field = record + kDescriptionAt;
    std::memcpy(field, description, std::strlen(description) + 1);
    TextToCounted(field, kDescriptionMax);
    // The record is written through at once, so a failure is known here,
    // before the next area is touched, and never counted as a change.
    if (!records.Seek(offset) || !records.Write(record, kRecordSize)) {
      return {UpdateStatus::kWriteFailed, found};
    }
    ++found;
  }
  return {UpdateStatus::kDone, found};
}

}  // namespace kx
