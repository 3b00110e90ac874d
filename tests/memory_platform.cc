#include "memory_platform.h"

#include <cstring>

#include "strings/string_routines.h"
#include "strings/utf8.h"

namespace kx::test {
namespace {

// What every file of the platform answers, for the interface `File` of
// its use.
template <typename File>
class MemoryHandle : public File {
 public:
  MemoryHandle(MemoryPlatform& platform, std::string name)
      : platform_(platform), name_(std::move(name)) {}

  Done Close() override {
    return platform_.Operation(name_, "close") ? IoError() : Done{};
  }

  std::optional<FileIdentity> Identity() const override {
    return platform_.IdentityOf(name_);
  }

  // Every failure made here is an input/output error.
  static Done IoError() { return Done::Failed(kIoError); }
  static constexpr char kIoError[] = "Input/output error";

 protected:
  MemoryPlatform& platform_;
  const std::string name_;
};

class MemoryFile : public MemoryHandle<UpdatableFile> {
 public:
  using MemoryHandle::MemoryHandle;

  // Files here have no mode.
  std::optional<FileAttributes> Attributes() const override {
    return std::nullopt;
  }

  ReadResult ReadAt(std::int64_t offset, void* buffer,
                    std::size_t size) override {
    if (platform_.Operation(name_, "read " + std::to_string(size) + " at " +
                                       std::to_string(offset)) ||
        offset < 0) {
      return {0, true, kIoError};
    }
    if (platform_.beforeRead) platform_.beforeRead(name_, offset);
    const std::string& bytes = platform_.files[name_];
    const auto at = static_cast<std::size_t>(offset);
    if (at >= bytes.size()) return {};
    const std::size_t n = std::min(size, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, n);
    return {n, false, ""};
  }

  Done WriteAt(std::int64_t offset, const void* data,
               std::size_t size) override {
    if (platform_.Operation(name_, "write " + std::to_string(size) + " at " +
                                       std::to_string(offset)) ||
        offset < 0) {
      return IoError();
    }
    std::string& bytes = platform_.files[name_];
    const auto at = static_cast<std::size_t>(offset);
    if (bytes.size() < at + size) bytes.resize(at + size);
    bytes.replace(at, size, static_cast<const char*>(data), size);
    return {};
  }

  LockResult Lock(bool wait) override {
    platform_.locks.push_back((wait ? "wait " : "try ") + name_);
    if (platform_.lockRefused) return {LockState::kRefused, kIoError};
    if (platform_.lockHeld && !wait) return {LockState::kHeld, ""};
    if (wait && !platform_.interruptWhileWaiting.empty() &&
        platform_.notingInterrupts) {
      platform_.interruption = platform_.interruptWhileWaiting;
      return {LockState::kInterrupted, ""};
    }
    return {LockState::kLocked, ""};
  }

  Done Sync() override {
    return platform_.Operation(name_, "sync") ? IoError() : Done{};
  }
};

class MemoryStream : public MemoryHandle<ByteStream> {
 public:
  using MemoryHandle::MemoryHandle;

  ReadResult Read(void* buffer, std::size_t size) override {
    if (platform_.Operation(name_, "read " + std::to_string(size))) {
      return {0, true, kIoError};
    }
    const std::string& bytes = platform_.files[name_];
    if (position_ >= bytes.size()) return {};
    std::size_t n = std::min(size, bytes.size() - position_);
    if (!platform_.readSizes.empty()) {
      n = std::min(n, platform_.readSizes[reads_++ % platform_.readSizes.size()]);
    }
    std::memcpy(buffer, bytes.data() + position_, n);
    position_ += n;
    return {n, false, ""};
  }

 private:
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
};

class MemoryReplacement : public ReplacementFile {
 public:
  MemoryReplacement(MemoryPlatform& platform, std::string name)
      : platform_(platform), name_(std::move(name)) {}

  // A failure made here is a full disk.
  Done Write(const void* data, std::size_t size) override {
    if (platform_.replacementFails ||
        platform_.Operation(name_, "write " + std::to_string(size))) {
      return Done::Failed("No space left on device");
    }
    bytes_.append(static_cast<const char*>(data), size);
    return {};
  }

  Done Commit() override {
    if (platform_.replacementFails || platform_.Operation(name_, "commit")) {
      return Done::Failed("No space left on device");
    }
    platform_.files[name_] = bytes_;
    return {};
  }

 private:
  MemoryPlatform& platform_;
  const std::string name_;
  std::string bytes_;
};

// ISO-8859-1: each byte is the code point of its value.
class Latin1Text : public TextDecoder {
 public:
  void Decode(const char* data, std::size_t size, bool /*last*/,
              std::u32string& out) override {
    for (std::size_t i = 0; i < size; ++i) {
      out.push_back(static_cast<unsigned char>(data[i]));
    }
  }
};

// UTF-8, written here.
class Utf8Writer : public TextEncoder {
 public:
  bool Encode(char32_t code, std::string& out) override {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      return false;
    }
    return true;
  }
};

// ISO-8859-1: each code point below 256 is its byte; none other is there.
class Latin1Writer : public TextEncoder {
 public:
  bool Encode(char32_t code, std::string& out) override {
    if (code > 0xFF) return false;
    out += static_cast<char>(code);
    return true;
  }
};

}  // namespace

std::unique_ptr<TextEncoder> MemoryPlatform::OpenEncoder(
    const std::string& charset) {
  if (EqualIgnoringCase(charset, "UTF-8")) return std::make_unique<Utf8Writer>();
  if (EqualIgnoringCase(charset, "ISO-8859-1")) return std::make_unique<Latin1Writer>();
  return nullptr;
}

std::unique_ptr<TextDecoder> MemoryPlatform::OpenDecoder(
    const std::string& charset) {
  if (EqualIgnoringCase(charset, "UTF-8")) return std::make_unique<Utf8Decoder>();
  if (EqualIgnoringCase(charset, "ISO-8859-1")) return std::make_unique<Latin1Text>();
  return nullptr;
}

namespace {

class MemoryAppend : public MemoryHandle<AppendFile> {
 public:
  using MemoryHandle::MemoryHandle;

  Done Append(std::string_view line) override {
    if (platform_.Operation(name_, "append " + std::to_string(line.size()))) {
      return IoError();
    }
    platform_.files[name_].append(line);
    return {};
  }
};

}  // namespace

AppendResult MemoryPlatform::OpenAppend(const std::string& name) {
  AppendResult result;
  result.name = "/host/" + name;
  if (!logRefused.empty() && name.rfind(logRefused, 0) == 0) {
    result.reason = "Permission denied";
    return result;
  }
  opened.push_back(name);
  (void)files[name];
  result.file = std::make_unique<MemoryAppend>(*this, name);
  return result;
}

ReplacementResult MemoryPlatform::CreateReplacement(
    const std::string& name, const std::optional<FileAttributes>& /*like*/) {
  ReplacementResult result;
  result.name = "/host/" + name;
  if (!replacementDirectoryMissing.empty() &&
      name.rfind(replacementDirectoryMissing, 0) == 0) {
    result.reason = "No such file or directory";
    return result;
  }
  result.file = std::make_unique<MemoryReplacement>(*this, name);
  return result;
}

std::optional<FileIdentity> MemoryPlatform::IdentityOf(
    const std::string& name) {
  const auto link = links.find(name);
  const std::string& file = link == links.end() ? name : link->second;
  if (files.count(file) == 0 && folders.count(file) == 0) return std::nullopt;
  const auto given = identityOf.find(file);
  if (given != identityOf.end()) return given->second;
  const auto known = identities_.emplace(file, identities_.size() + 1).first;
  return FileIdentity{1, known->second};
}

namespace {

FolderResult Failed(bool taken, const char* reason) {
  FolderResult result;
  result.taken = taken;
  result.reason = reason;
  return result;
}

FolderResult FolderDone() {
  FolderResult result;
  result.done = true;
  return result;
}

// Whether `name` stands in the folder `folder`, at any depth.
bool Within(const std::string& name, const std::string& folder) {
  return name.size() > folder.size() + 1 && name.rfind(folder, 0) == 0 &&
         (name[folder.size()] == '/' || name[folder.size()] == '\\');
}

}  // namespace

FileKind MemoryPlatform::KindOf(const std::string& name, bool followLink) {
  const auto link = links.find(name);
  if (link != links.end()) {
    return followLink ? KindOf(link->second, true) : FileKind::kLink;
  }
  if (files.count(name) != 0) return FileKind::kRegular;
  if (folders.count(name) != 0) return FileKind::kFolder;
  return FileKind::kNone;
}

FolderResult MemoryPlatform::MakeFolder(const std::string& name) {
  if (KindOf(name, false) != FileKind::kNone) return Failed(true, "File exists");
  folders.insert(name);
  return FolderDone();
}

FolderResult MemoryPlatform::RenameFolder(const std::string& from,
                                          const std::string& to) {
  if (folders.count(from) == 0) return Failed(false, "No such file or directory");
  if (KindOf(to, false) != FileKind::kNone) return Failed(true, "File exists");
  folders.erase(from);
  folders.insert(to);
  std::map<std::string, std::string> moved;
  for (auto it = files.begin(); it != files.end();) {
    if (Within(it->first, from)) {
      moved[to + it->first.substr(from.size())] = std::move(it->second);
      it = files.erase(it);
    } else {
      ++it;
    }
  }
  files.merge(moved);
  return FolderDone();
}

FolderListing MemoryPlatform::FolderNames(const std::string& name) {
  if (folders.count(name) == 0) {
    return {std::nullopt, "No such file or directory"};
  }
  if (const auto found = unlistableFolders.find(name);
      found != unlistableFolders.end()) {
    return {std::nullopt, found->second};
  }
  std::set<std::string> names;
  auto add = [&](const std::string& path) {
    if (!Within(path, name)) return;
    const std::string rest = path.substr(name.size() + 1);
    names.insert(rest.substr(0, rest.find_first_of("/\\")));
  };
  for (const auto& [path, bytes] : files) add(path);
  for (const std::string& path : folders) add(path);
  for (const auto& [path, target] : links) add(path);
  return {std::vector<std::string>(names.begin(), names.end()), ""};
}

FolderResult MemoryPlatform::Remove(const std::string& name) {
  if (files.erase(name) != 0 || links.erase(name) != 0) return FolderDone();
  if (folders.count(name) == 0) return Failed(false, "No such file or directory");
  const FolderListing listing = FolderNames(name);
  if (!listing.names) return Failed(false, listing.reason.c_str());
  if (!listing.names->empty()) return Failed(true, "Directory not empty");
  folders.erase(name);
  return FolderDone();
}

std::string MemoryPlatform::Environment(std::string_view name) {
  for (const auto& [entryName, value] : environment) {
    if (EqualIgnoringCase(entryName, name)) return value;
  }
  return "";
}

namespace {

// The open of `name` as a `File` of `platform`: refused when there is no
// such file, or when it is to be written and is read-only.
template <typename File, typename Interface>
Opened<Interface> OpenMemoryFile(MemoryPlatform& platform,
                                 const std::string& name, bool writing) {
  platform.opened.push_back(name);
  Opened<Interface> result;
  result.name = "/host/" + name;
  result.relative = name.empty() || name[0] != '/';
  if (platform.files.count(name) == 0) {
    result.reason = "No such file or directory";
    result.notFound = true;
  } else if (writing && platform.readOnly.count(name) != 0) {
    result.reason = "Permission denied";
  } else {
    result.file = std::make_unique<File>(platform, name);
  }
  return result;
}

}  // namespace

OpenResult MemoryPlatform::Open(const std::string& name) {
  return OpenMemoryFile<MemoryFile, RandomAccessFile>(*this, name, false);
}

UpdateResult MemoryPlatform::OpenForUpdate(const std::string& name) {
  return OpenMemoryFile<MemoryFile, UpdatableFile>(*this, name, true);
}

StreamResult MemoryPlatform::OpenStream(const std::string& name) {
  return OpenMemoryFile<MemoryStream, ByteStream>(*this, name, false);
}

Done MemoryPlatform::Write(Stream stream, std::string_view bytes,
                           TextKind kind) {
  std::string shown(bytes);
  if (markSystemText && kind == TextKind::kSystem) shown = "{" + shown + "}";
  if (stream == Stream::kErr) {
    standardError.append(shown);
    return {};
  }
  // A failing standard output says it is full.
  if (standardOutputFails || ++standardOutputWrites == standardOutputFailsAt) {
    return Done::Failed("No space left on device");
  }
  standardOutput.append(shown);
  return {};
}

StreamResult MemoryPlatform::OpenStandardInput() {
  opened.push_back(kStandardInput);
  StreamResult result;
  result.name = "standard input";
  if (files.count(kStandardInput) == 0) {
    result.reason = "Bad file descriptor";
  } else {
    result.file = std::make_unique<MemoryStream>(*this, kStandardInput);
  }
  return result;
}

bool MemoryPlatform::WriteTerminal(std::string_view bytes) {
  terminal.append(bytes);
  return true;
}

bool MemoryPlatform::Operation(const std::string& name, std::string what) {
  if (name != watched) return false;
  operations.push_back(std::move(what));
  const int number = static_cast<int>(operations.size());
  return failAt > 0 && (number == failAt || (failOnward && number > failAt));
}

}  // namespace kx::test
