#include "app/update_pass.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "app/area_files.h"
#include "app/line_buffer.h"
#include "app/messages.h"
#include "app/swept_records.h"
#include "app/tag_index.h"
#include "list/text_list.h"
#include "strings/string_routines.h"

namespace kx {

bool FindAreaDescription(char* tag) {
  if (ListCount() == 0) return false;
  UpperCase(tag);
  const std::int32_t n = TagIndexFind(tag);
  if (n == 0) return false;
  const char* entry = ListText(n);
  const int words = WordCount(entry);
  (void)ExtractWords(LineBuffer(), 2, static_cast<std::uint8_t>(words - 1),
                     entry);
  return true;
}

UpdateResult RunUpdatePass(BinaryFile& file, Console& console) {
  // Every tag becomes a terminated text before the walk, so that the list is
  // indexed once, for exactly the tags the walk asks for. The index gets
  // upper-cased copies; a tag in the table is upper-cased only when it is
  // looked up, so a warning about an unreadable record shows it as stored.
  // None of this reaches the index file, which is never written.
  const std::uint16_t entries = IndexEntryCount();
  constexpr std::size_t kTagText = kTagMax + 1;
  std::vector<char> upperTags(entries * kTagText);
  std::vector<std::string_view> tags;
  tags.reserve(entries);
  for (std::uint16_t i = 1; i <= entries; ++i) {
    std::uint8_t* field = IndexEntry(i) + kTagAt;
    CountedToText(field, kTagMax);
    char* upper = &upperTags[(i - 1u) * kTagText];
    std::memcpy(upper, field, std::strlen(reinterpret_cast<char*>(field)) + 1);
    UpperCase(upper);
    tags.emplace_back(upper);
  }
  TagIndexBuild(tags);

  std::vector<std::int32_t> offsets;
  offsets.reserve(entries);
  for (std::uint16_t i = 1; i <= entries; ++i) {
    offsets.push_back(RecordOffset(IndexEntry(i)));
  }
  SweptRecords records(file, offsets, kRecordSize);

  std::uint8_t record[kRecordSize];
  std::int32_t found = 0;
  for (std::uint16_t i = 1; i <= entries; ++i) {
    std::uint8_t* entry = IndexEntry(i);
    char* tag = reinterpret_cast<char*>(entry + kTagAt);
    const std::int32_t offset = RecordOffset(entry);

    if (!records.Seek(offset)) return {UpdateStatus::kSeekFailed, found};
    // A record cut short by the end of the file, or by a read error, is
    // never written back: the write would come from bytes that were not read.
    const ReadResult got = records.Read(record, kRecordSize);
    if (got.failed || got.size != kRecordSize) {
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
