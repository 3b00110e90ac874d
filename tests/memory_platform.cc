#include "memory_platform.h"

#include <cstring>

#include "strings/string_routines.h"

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

  ReadResult Read(void* buffer, std::size_t size) override {
    if (platform_.Operation(name_, "read " + std::to_string(size)) ||
        (name_ == platform_.watched && size > platform_.largestRead)) {
      return {0, true};
    }
    const std::string& bytes = platform_.files[name_];
    if (position_ >= bytes.size()) return {};
    const std::size_t n = std::min(size, bytes.size() - position_);
    std::memcpy(buffer, bytes.data() + position_, n);
    position_ += n;
    return {n, false};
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

  LockResult Lock(bool wait) override {
    platform_.locks.push_back((wait ? "wait " : "try ") + name_);
    if (platform_.lockRefused) return LockResult::kRefused;
    if (platform_.lockHeld && !wait) return LockResult::kHeld;
    return LockResult::kLocked;
  }

  bool Close() override { return !platform_.Operation(name_, "close"); }

 private:
  MemoryPlatform& platform_;
  const std::string name_;
  std::size_t position_ = 0;
};

}  // namespace

std::string MemoryPlatform::Environment(std::string_view name) {
  for (const auto& [entryName, value] : environment) {
    if (EqualIgnoringCase(entryName, name)) return value;
  }
  return "";
}

OpenResult MemoryPlatform::Open(const std::string& name, OpenMode mode) {
  opened.push_back(name);
  OpenResult result;
  result.name = "/host/" + name;
  if (files.count(name) == 0) {
    result.reason = "No such file or directory";
  } else if (mode == OpenMode::kReadWrite && readOnly.count(name) != 0) {
    result.reason = "Permission denied";
  } else {
    result.file = std::make_unique<MemoryFile>(*this, name);
  }
  return result;
}

void MemoryPlatform::WriteStandardOutput(std::string_view bytes) {
  if (!standardOutputFails) standardOutput.append(bytes);
}

void MemoryPlatform::WriteStandardError(std::string_view bytes) {
  standardError.append(bytes);
}

void MemoryPlatform::WriteTerminal(char c) {
  terminal += c;
  dotsSinceLineEnd_ = true;
}

void MemoryPlatform::EndTerminalLine() {
  if (dotsSinceLineEnd_) terminal += "\r\n";
  dotsSinceLineEnd_ = false;
}

bool MemoryPlatform::Operation(const std::string& name, std::string what) {
  if (name != watched) return false;
  operations.push_back(std::move(what));
  const int number = static_cast<int>(operations.size());
  return failAt > 0 && (number == failAt || (failOnward && number > failAt));
}

}  // namespace kx::test
