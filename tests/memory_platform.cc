#include "memory_platform.h"

#include <cstring>

namespace kx::test {
namespace {

class MemoryFile : public BinaryFile {
 public:
  MemoryFile(MemoryPlatform& platform, std::string name)
      : platform_(platform), name_(std::move(name)) {}

  bool Seek(std::int32_t offset) override {
    if (platform_.Operation(name_, "seek " + std::to_string(offset))) {
      return false;
    }
    if (offset < 0) return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
  }

  std::size_t Read(void* buffer, std::size_t size) override {
    if (platform_.Operation(name_, "read " + std::to_string(size))) return 0;
    const std::string& bytes = platform_.files[name_];
    if (position_ >= bytes.size()) return 0;
    const std::size_t n = std::min(size, bytes.size() - position_);
    std::memcpy(buffer, bytes.data() + position_, n);
    position_ += n;
    return n;
  }

  bool Write(const void* data, std::size_t size) override {
    if (platform_.Operation(name_, "write " + std::to_string(size))) {
      return false;
    }
    std::string& bytes = platform_.files[name_];
    if (bytes.size() < position_ + size) bytes.resize(position_ + size);
    bytes.replace(position_, size, static_cast<const char*>(data), size);
    position_ += size;
    return true;
  }

  bool Close() override { return !platform_.Operation(name_, "close"); }

 private:
  MemoryPlatform& platform_;
  const std::string name_;
  std::size_t position_ = 0;
};

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string MemoryPlatform::Environment(std::string_view name) {
  for (const auto& [entryName, value] : environment) {
    if (entryName.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      same = same && Fold(entryName[i]) == Fold(name[i]);
    }
    if (same) return value;
  }
  return "";
}

std::unique_ptr<BinaryFile> MemoryPlatform::OpenReadWrite(
    const std::string& name) {
  opened.push_back(name);
  if (files.count(name) == 0 || readOnly.count(name) != 0) return nullptr;
  return std::make_unique<MemoryFile>(*this, name);
}

std::unique_ptr<BinaryFile> MemoryPlatform::OpenReadOnly(
    const std::string& name) {
  opened.push_back(name);
  if (files.count(name) == 0) return nullptr;
  return std::make_unique<MemoryFile>(*this, name);
}

void MemoryPlatform::WriteStandardOutput(std::string_view bytes) {
  standardOutput.append(bytes);
}

void MemoryPlatform::WriteStandardError(std::string_view bytes) {
  standardError.append(bytes);
}

void MemoryPlatform::WriteTerminal(char c) { terminal += c; }

bool MemoryPlatform::Operation(const std::string& name, std::string what) {
  if (name != watched) return false;
  operations.push_back(std::move(what));
  const int number = static_cast<int>(operations.size());
  return failAt > 0 && (number == failAt || (failOnward && number > failAt));
}

}  // namespace kx::test
