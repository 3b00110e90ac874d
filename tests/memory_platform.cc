/*
 * Backs a platform whose files, folders, links and streams are plain containers that a test fills
 * and inspects. An open hands out a small handle that keeps a reference to the platform and a
 * name, so the platform must outlive it; file, stream and append handles look up the bytes anew at
 * each transfer and see changes made since the open. Reads, writes, syncs, closes and commits pass
 * through Operation, which logs them for the watched name and decides whether they fail. Folders
 * are a separate set of names, and what lies inside one is worked out from the names alone.
 */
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

  Status Close() override {
    return platform_.Operation(name_, "close") ? IoError() : Status();
  }

  // The identity is looked up by name at each call, so a file that was removed or moved after the
  // open has none.
  std::optional<FileIdentity> Identity() const override {
    return platform_.IdentityOf(name_);
  }

  // Every failure made here is an input/output error.
  static Status IoError() { return Status::IoError(kIoError); }
  static constexpr char kIoError[] = "Input/output error";

 protected:
  MemoryPlatform& platform_;
  const std::string name_;
};

// One class serves both Open and OpenForUpdate; whether writing is allowed is settled at the open,
// not here.
class MemoryFile : public MemoryHandle<UpdatableFile> {
 public:
  using MemoryHandle::MemoryHandle;

  // Files here have no mode.
  std::optional<FileAttributes> Attributes() const override {
    return std::nullopt;
  }

  Result<std::size_t> ReadAt(std::int64_t offset, void* buffer,
                             std::size_t size) override {
    // Operation stands before the offset test, so a read at a negative offset is still logged and
    // numbered.
    if (platform_.Operation(name_, "read " + std::to_string(size) + " at " +
                                       std::to_string(offset)) ||
        offset < 0) {
      return IoError();
    }
    // The hook runs before the bytes are looked up, so this very read already sees what the hook
    // changed. A read that fails above does not reach it.
    if (platform_.beforeRead) platform_.beforeRead(name_, offset);
    const std::string& bytes = platform_.files[name_];
    const auto at = static_cast<std::size_t>(offset);
    if (at >= bytes.size()) return std::size_t{0};
    // A read across the end is cut short: 724 bytes asked for at 1448 of a 2000-byte file give
    // 552.
    const std::size_t n = std::min(size, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, n);
    return n;
  }

  Status WriteAt(std::int64_t offset, const void* data,
               std::size_t size) override {
    if (platform_.Operation(name_, "write " + std::to_string(size) + " at " +
                                       std::to_string(offset)) ||
        offset < 0) {
      return IoError();
    }
    std::string& bytes = platform_.files[name_];
    const auto at = static_cast<std::size_t>(offset);
    // Writing past the end fills the gap with zero bytes: 4 bytes at 20 of a 10-byte file make it
    // 24 long, with 10 to 19 zero. Without this, the replace below would throw for an offset
    // beyond the end.
    if (bytes.size() < at + size) bytes.resize(at + size);
    bytes.replace(at, size, static_cast<const char*>(data), size);
    return {};
  }

  // The order of the tests matters: a refusal wins over a held lock, and a held lock stops only a
  // request that does not wait. A waiting request is granted at once, unless an interrupt is set
  // for it and interrupts are being noted. Requests go to `locks` and not to `operations`, so they
  // do not shift the number that `failAt` counts.
  Status Lock(bool wait) override {
    platform_.locks.push_back((wait ? "wait " : "try ") + name_);
    if (platform_.lockRefused) return Status::Unsupported(kIoError);
    if (platform_.lockHeld && !wait) return Status::Busy("held");
    if (wait && !platform_.interruptWhileWaiting.empty() &&
        platform_.notingInterrupts) {
      // Recorded on the platform too, so that Interruption() names the same interrupt afterwards.
      platform_.interruption = platform_.interruptWhileWaiting;
      return Status::Interrupted("interrupted");
    }
    return {};
  }

  Status Sync() override {
    return platform_.Operation(name_, "sync") ? IoError() : Status();
  }
};

// Each stream has its own position, while the bytes are shared through the platform.
class MemoryStream : public MemoryHandle<ByteStream> {
 public:
  using MemoryHandle::MemoryHandle;

  Result<std::size_t> Read(void* buffer, std::size_t size) override {
    if (platform_.Operation(name_, "read " + std::to_string(size))) {
      return IoError();
    }
    const std::string& bytes = platform_.files[name_];
    if (position_ >= bytes.size()) return std::size_t{0};
    std::size_t n = std::min(size, bytes.size() - position_);
    if (!platform_.readSizes.empty()) {
      // With sizes 1 and 3, an 8-byte file arrives as 1, 3, 1, 3 and then 0 for the end. A size of
      // 0 in the list would look like the end to the caller.
      n = std::min(n, platform_.readSizes[reads_++ % platform_.readSizes.size()]);
    }
    std::memcpy(buffer, bytes.data() + position_, n);
    position_ += n;
    return n;
  }

 private:
  std::size_t position_ = 0;
  // Counts only the reads that took a size from `readSizes`; failed reads and reads at the end do
  // not use one up.
  std::size_t reads_ = 0;
};

class MemoryReplacement : public ReplacementFile {
 public:
  MemoryReplacement(MemoryPlatform& platform, std::string name)
      : platform_(platform), name_(std::move(name)) {}

  // Files here have no mode.
  Status TakeAttributes(const std::optional<FileAttributes>& /*like*/) override {
    return {};
  }

  // A failure made here is a full disk.
  Status Write(const void* data, std::size_t size) override {
    // When `replacementFails` is set, Operation is not called, so the failed write is not logged.
    if (platform_.replacementFails ||
        platform_.Operation(name_, "write " + std::to_string(size))) {
      return Status::IoError("No space left on device");
    }
    bytes_.append(static_cast<const char*>(data), size);
    return {};
  }

  Status Commit() override {
    if (platform_.replacementFails || platform_.Operation(name_, "commit")) {
      return Status::IoError("No space left on device");
    }
    // The old contents stay readable until this line, which replaces them whole. A replacement
    // dropped without a commit leaves the file as it was.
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
      // The cast keeps bytes from 0x80 up positive; where char is signed, 0xE9 would otherwise
      // become 0xFFFFFFE9. Each byte stands alone, so nothing is carried over between calls.
      out.push_back(static_cast<unsigned char>(data[i]));
    }
  }
};

// UTF-8, written here.
class Utf8Writer : public TextEncoder {
 public:
  // Writes one to three bytes: U+20AC becomes E2 82 AC. From 0x10000 up it returns false and
  // leaves `out` untouched.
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

  // The bytes go to the current end of the file, so several handles on one name do not overwrite
  // each other. No line end is added.
  Status Append(std::string_view line) override {
    if (platform_.Operation(name_, "append " + std::to_string(line.size()))) {
      return IoError();
    }
    platform_.files[name_].append(line);
    return {};
  }
};

}  // namespace

Result<std::unique_ptr<AppendFile>> MemoryPlatform::OpenAppend(
    const std::string& name) {
  // The test for an empty prefix is needed because every name begins with the empty string. A
  // refused log is not entered in `opened`.
  if (!logRefused.empty() && name.rfind(logRefused, 0) == 0) {
    return Status::IoError("Permission denied").About(SystemName(name));
  }
  // The lookup below creates the log empty when it is new and keeps what an existing one holds.
  opened.push_back(name);
  (void)files[name];
  return std::unique_ptr<AppendFile>(
      std::make_unique<MemoryAppend>(*this, name));
}

Result<std::unique_ptr<ReplacementFile>> MemoryPlatform::CreateReplacement(
    const std::string& name) {
  if (!replacementDirectoryMissing.empty() &&
      name.rfind(replacementDirectoryMissing, 0) == 0) {
    return Status::NotFound("No such file or directory")
        .About(SystemName(name));
  }
  return std::unique_ptr<ReplacementFile>(
      std::make_unique<MemoryReplacement>(*this, name));
}

// A link is resolved one step, so it shares the identity of its target. A name that does not exist
// has no identity, even if `identityOf` lists it.
std::optional<FileIdentity> MemoryPlatform::IdentityOf(
    const std::string& name) {
  const auto link = links.find(name);
  const std::string& file = link == links.end() ? name : link->second;
  if (files.count(file) == 0 && folders.count(file) == 0) return std::nullopt;
  const auto given = identityOf.find(file);
  if (given != identityOf.end()) return given->second;
  // The first name asked for gets 1, the next new one 2; emplace leaves a known name its number.
  // Entries are not erased, so a file removed and made again under its name keeps its identity.
  const auto known = identities_.emplace(file, identities_.size() + 1).first;
  return FileIdentity{1, known->second};
}

namespace {

Status NoSuchFolder() { return Status::NotFound("No such file or directory"); }

// Whether `name` stands in the folder `folder`, at any depth.
bool Within(const std::string& name, const std::string& folder) {
  // The separator test keeps "/ab/c" out of "/a", and the length test keeps out "/a" and "/a/", so
  // at least one character follows the separator.
  return name.size() > folder.size() + 1 && name.rfind(folder, 0) == 0 &&
         (name[folder.size()] == '/' || name[folder.size()] == '\\');
}

}  // namespace

// Links are looked up first and, when followed, through a chain of them; a link whose target is
// absent then gives kNone.
FileKind MemoryPlatform::KindOf(const std::string& name, bool followLink) {
  const auto link = links.find(name);
  if (link != links.end()) {
    return followLink ? KindOf(link->second, true) : FileKind::kLink;
  }
  if (files.count(name) != 0) return FileKind::kRegular;
  if (folders.count(name) != 0) return FileKind::kFolder;
  return FileKind::kNone;
}

Status MemoryPlatform::MakeFolder(const std::string& name) {
  // Links are not followed here, so a link with no target also blocks the name.
  if (KindOf(name, false) != FileKind::kNone) {
    return Status::Exists("File exists").About(SystemName(name));
  }
  folders.insert(name);
  return {};
}

Status MemoryPlatform::RenameFolder(const std::string& from,
                                    const std::string& to) {
  if (folders.count(from) == 0) return NoSuchFolder().About(SystemName(from));
  if (KindOf(to, false) != FileKind::kNone) {
    return Status::Exists("File exists").About(SystemName(to));
  }
  folders.erase(from);
  folders.insert(to);
  // Moved files are collected apart, because a new name may itself lie within `from` and would be
  // met again by the loop: "/a" renamed to "/a/b" gives "/a/b/x".
  std::map<std::string, std::string> moved;
  for (auto it = files.begin(); it != files.end();) {
    if (Within(it->first, from)) {
      // The tail keeps its separator: from "/log" to "/log.old", "/log/day/1" becomes
      // "/log.old/day/1".
      moved[to + it->first.substr(from.size())] = std::move(it->second);
      it = files.erase(it);
    } else {
      ++it;
    }
  }
  files.merge(moved);
  return {};
}

Result<std::vector<std::string>> MemoryPlatform::FolderNames(
    const std::string& name) {
  if (folders.count(name) == 0) return NoSuchFolder().About(SystemName(name));
  if (const auto found = unlistableFolders.find(name);
      found != unlistableFolders.end()) {
    return Status::IoError(found->second).About(SystemName(name));
  }
  // The set sorts the names and drops repeats, since many paths can share a first part.
  std::set<std::string> names;
  auto add = [&](const std::string& path) {
    if (!Within(path, name)) return;
    const std::string rest = path.substr(name.size() + 1);
    // Only the part up to the next separator counts: for "/a", the file "/a/b/c" gives "b", even
    // when "/a/b" is not in `folders`.
    names.insert(rest.substr(0, rest.find_first_of("/\\")));
  };
  for (const auto& [path, bytes] : files) add(path);
  for (const std::string& path : folders) add(path);
  for (const auto& [path, target] : links) add(path);
  return std::vector<std::string>(names.begin(), names.end());
}

Status MemoryPlatform::Remove(const std::string& name) {
  // Removing a link takes away the link and leaves its target.
  if (files.erase(name) != 0 || links.erase(name) != 0) return {};
  if (folders.count(name) == 0) return NoSuchFolder().About(SystemName(name));
  // A folder that cannot be listed cannot be removed either, and the caller gets the listing's
  // error.
  auto listing = FolderNames(name);
  if (!listing.ok()) return std::move(listing).TakeStatus();
  if (!listing->empty()) {
    return Status::Exists("Directory not empty").About(SystemName(name));
  }
  folders.erase(name);
  return {};
}

// The first entry that matches wins, whatever its case. An unset name and one set to nothing both
// give "".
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
Result<std::unique_ptr<Interface>> OpenMemoryFile(MemoryPlatform& platform,
                                                  const std::string& name,
                                                  bool writing) {
  // Noted before the checks, so refused opens appear in `opened` as well.
  platform.opened.push_back(name);
  if (platform.files.count(name) == 0) {
    return Status::NotFound("No such file or directory")
        .About(platform.SystemName(name));
  }
  if (writing && platform.readOnly.count(name) != 0) {
    return Status::IoError("Permission denied")
        .About(platform.SystemName(name));
  }
  return std::unique_ptr<Interface>(std::make_unique<File>(platform, name));
}

}  // namespace

Result<std::unique_ptr<RandomAccessFile>> MemoryPlatform::Open(
    const std::string& name) {
  return OpenMemoryFile<MemoryFile, RandomAccessFile>(*this, name, false);
}

Result<std::unique_ptr<UpdatableFile>> MemoryPlatform::OpenForUpdate(
    const std::string& name) {
  return OpenMemoryFile<MemoryFile, UpdatableFile>(*this, name, true);
}

Result<std::unique_ptr<ByteStream>> MemoryPlatform::OpenStream(
    const std::string& name) {
  return OpenMemoryFile<MemoryStream, ByteStream>(*this, name, false);
}

Status MemoryPlatform::Write(Stream stream, std::string_view bytes,
                           TextKind kind) {
  std::string shown(bytes);
  if (markSystemText && kind == TextKind::kSystem) shown = "{" + shown + "}";
  // Standard error returns before the failure test, so its writes neither fail nor count. For
  // standard output the count goes up before it is compared, so the first write is number 1 and a
  // `standardOutputFailsAt` of 0 matches none.
  if (stream == Stream::kErr) {
    standardError.append(shown);
    return {};
  }
  // A failing standard output says it is full.
  if (standardOutputFails || ++standardOutputWrites == standardOutputFailsAt) {
    return Status::IoError("No space left on device");
  }
  standardOutput.append(shown);
  return {};
}

Result<std::unique_ptr<ByteStream>> MemoryPlatform::OpenStandardInput() {
  // Standard input goes by a name like any file, so a test can watch it and make its reads fail.
  opened.push_back(kStandardInput);
  if (files.count(kStandardInput) == 0) {
    return Status::IoError("Bad file descriptor").About("standard input");
  }
  return std::unique_ptr<ByteStream>(
      std::make_unique<MemoryStream>(*this, kStandardInput));
}

bool MemoryPlatform::WriteTerminal(std::string_view bytes) {
  terminal.append(bytes);
  return true;
}

bool MemoryPlatform::Operation(const std::string& name, std::string what) {
  if (name != watched) return false;
  operations.push_back(std::move(what));
  // The number is the length of the log, so a test that clears `operations` starts again from 1.
  // With `failAt` 3, the third operation fails and the fourth succeeds, unless `failOnward` is
  // set. Failed operations are logged too.
  const int number = static_cast<int>(operations.size());
  return failAt > 0 && (number == failAt || (failOnward && number > failAt));
}

}  // namespace kx::test
