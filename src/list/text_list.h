#ifndef KX_LIST_TEXT_LIST_H_
#define KX_LIST_TEXT_LIST_H_

#include <cstddef>
#include <cstdint>

// The program's one text list: short terminated texts held in the order in
// which they were appended, reached by position (counted from 1). Call
// ListCreate first, then ListAppend for every entry, then ListGet as often as
// needed, and ListFree last; a ListCreate after ListFree starts anew.
namespace kx {

// The longest text an entry holds; longer texts keep their first 75.
inline constexpr int kListTextMax = 75;

// Starts an empty list.
void ListCreate();

// Stores a copy of `text` as the next entry.
void ListAppend(const char* text);

// The same for a text whose length is known: `length` characters at `text`,
// which hold no zero byte.
void ListAppend(const char* text, std::size_t length);

// Copies entry `n` into `buffer` (at least kListTextMax + 1 bytes) and returns
// `buffer`; a position outside 1 to ListCount() gives the empty text.
//   ListCreate(); ListAppend("TOOLS Disk tools");
//   ListGet(buffer, 1);  // buffer == "TOOLS Disk tools"
//   ListGet(buffer, 2);  // buffer == ""
char* ListGet(char* buffer, std::int32_t n);

// Entry `n` itself, valid until ListFree; "" for a position outside 1 to
// ListCount().
[[nodiscard]] const char* ListText(std::int32_t n);

// The number of entries stored.
[[nodiscard]] std::int32_t ListCount();

// Releases every entry; the list is then empty.
void ListFree();

}  // namespace kx

#endif  // KX_LIST_TEXT_LIST_H_
