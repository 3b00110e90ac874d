#include "list/text_list.h"

#include <cstring>

namespace kx {
namespace {

struct TextNode {
  char text[kListTextMax + 1];
  TextNode* next;
};

// The chain always ends in one node without an entry: the node that the next
// ListAppend fills, allocated as soon as the entry before it is stored.
struct TextList {
  TextNode* first = nullptr;
  TextNode* current = nullptr;
  std::int32_t count = 0;
};

TextList list;

TextNode* NewNode() {
  TextNode* node = new TextNode;
  node->text[0] = '\0';
  node->next = nullptr;
  return node;
}

}  // namespace

void ListCreate() {
  ListFree();
  list.first = NewNode();
  list.current = list.first;
  list.count = 0;
}

void ListAppend(const char* text) {
  // The next node is allocated before the entry is stored, so a failed
  // allocation leaves the list as it was.
  TextNode* next = NewNode();
  std::size_t length = std::strlen(text);
  if (length > kListTextMax) length = kListTextMax;
  std::memcpy(list.current->text, text, length);
  list.current->text[length] = '\0';
  list.current->next = next;
  list.current = next;
  ++list.count;
}

char* ListGet(char* buffer, std::int32_t n) {
  TextNode* node = list.first;
  std::int32_t pos = 1;
  while (node != nullptr && pos < n && node->next != nullptr) {
    node = node->next;
    ++pos;
  }
  if (node == nullptr || n < 1 || n > list.count) {
    buffer[0] = '\0';
  } else {
    std::memcpy(buffer, node->text, std::strlen(node->text) + 1);
  }
  if (node != nullptr) list.current = node;
  return buffer;
}

std::int32_t ListCount() { return list.count; }

void ListFree() {
  TextNode* node = list.first;
  while (node != nullptr) {
    TextNode* next = node->next;
    delete node;
    node = next;
  }
  list.first = nullptr;
  list.current = nullptr;
  list.count = 0;
}

}  // namespace kx
