#include "platform/platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "strings/string_routines.h"
#include "strings/utf8.h"

namespace kx {
namespace {

// The system's text for an error, without the full stop and line end that
// Windows puts after it.
std::string ErrorText(DWORD error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result;
  if (length > 0 && text != nullptr) result.assign(text, length);
  if (text != nullptr) (void)::LocalFree(text);
  while (!result.empty() &&
         (result.back() == '\r' || result.back() == '\n' ||
          result.back() == '.' || result.back() == ' ')) {
    result.pop_back();
  }
  if (result.empty()) result = "Error " + std::to_string(error);
  return result;
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(
        std::min<std::size_t>(size, std::numeric_limits<DWORD>::max() / 2));
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Whether `handle` is a console, which takes characters rather than bytes.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

// Text shown on any console as the characters it is in `codePage`: the
// console's code page 437 for the messages and the suite's texts, whatever
// the console's own code page is; the ANSI code page for the names the
// system gives. A C1 control is shown as "?".
bool WriteConsoleText(HANDLE console, std::string_view bytes,
                      UINT codePage = 437) {
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  std::vector<wchar_t> wide(bytes.size());
  const int converted = ::MultiByteToWideChar(codePage, 0, bytes.data(), size,
                                              wide.data(), size);
  if (converted <= 0) return false;
  for (int i = 0; i < converted; ++i) {
    if (wide[i] >= 0x80 && wide[i] < 0xA0) wide[i] = L'?';
  }
  DWORD written = 0;
  return ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(converted),
                         &written, nullptr) != 0;
}

// The lock is taken on one byte far past the end of any suite's file: a
// Windows lock keeps other programs from reading and writing the bytes it
// covers, and kx_areas or the suite's own tools must still read the records
// while a run holds it.
constexpr DWORD kLockOffsetHigh = 0x40000000;

// Waits for the lock of `handle`; a console event noted ends the wait.
Status WaitForLock(HANDLE handle);

Status LockHandle(HANDLE handle, bool wait) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  const DWORD flags =
      LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (::LockFileEx(handle, flags, 0, 1, 0, &at)) return {};
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
    return Status::Busy(ErrorText(error));
  }
  return Status::Unsupported(ErrorText(error));
}

// The year, month, day, hour, minute and second of `time`, in that order,
// as `format` places them.
std::string TimeText(const SYSTEMTIME& time, const char* format) {
  char text[32];
  (void)std::snprintf(text, sizeof text, format, time.wYear, time.wMonth,
                      time.wDay, time.wHour, time.wMinute, time.wSecond);
  return text;
}

// The system's text for the failure `error`, of the kind that the callers
// tell apart.
Status Failure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Status::NotFound(ErrorText(error));
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
      return Status::Exists(ErrorText(error));
    default:
      return Status::IoError(ErrorText(error));
  }
}
Status Failure() { return Failure(::GetLastError()); }

// The volume and the file index: what tells one file from another, under
// any of its names.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE ||
      !::GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 |
                          info.nFileIndexLow};
}

// An open handle, closed with the object: what every open file of this
// system answers, for the interface `File` of its use.
template <typename File>
class WindowsHandle : public File {
 public:
  explicit WindowsHandle(HANDLE handle) : handle_(handle) {}
  ~WindowsHandle() override {
    if (handle_ != INVALID_HANDLE_VALUE) (void)::CloseHandle(handle_);
  }
  WindowsHandle(const WindowsHandle&) = delete;
  WindowsHandle& operator=(const WindowsHandle&) = delete;

  std::optional<FileIdentity> Identity() const override {
    return IdentityOfHandle(handle_);
  }

  Status Close() override {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0 ? Status() : Failure();
  }

 protected:
  HANDLE handle_;
};

// A disk file read and written at the offsets each call names, one call per
// transfer, with no position kept between calls; locked with LockFileEx.
class WindowsFile : public WindowsHandle<UpdatableFile> {
 public:
  using WindowsHandle::WindowsHandle;

  // Files here have access lists, which a new file takes from its folder.
  std::optional<FileAttributes> Attributes() const override {
    return std::nullopt;
  }

  Result<std::size_t> ReadAt(std::int64_t offset, void* buffer,
                             std::size_t size) override {
    if (offset < 0) return Status::IoError("Invalid argument");
    char* at = static_cast<char*>(buffer);
    std::size_t read = 0;
    while (read < size) {
      OVERLAPPED where = At(static_cast<std::uint64_t>(offset) + read);
      DWORD got = 0;
      const DWORD chunk =
          static_cast<DWORD>(std::min<std::size_t>(size - read, 1u << 30));
      if (!::ReadFile(handle_, at + read, chunk, &got, &where)) {
        // Reading at or past the end is the end, not an error.
        const DWORD error = ::GetLastError();
        if (error != ERROR_HANDLE_EOF) return Failure(error);
        break;
      }
      if (got == 0) break;
      read += got;
    }
    return read;
  }

  Status Sync() override {
    return ::FlushFileBuffers(handle_) != 0 ? Status() : Failure();
  }

  Status WriteAt(std::int64_t offset, const void* data,
                 std::size_t size) override {
    if (offset < 0) return Status::IoError("Invalid argument");
    const char* at = static_cast<const char*>(data);
    std::uint64_t position = static_cast<std::uint64_t>(offset);
    while (size > 0) {
      OVERLAPPED where = At(position);
      DWORD written = 0;
      const DWORD chunk =
          static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      if (!::WriteFile(handle_, at, chunk, &written, &where) || written == 0) {
        return Failure();
      }
      at += written;
      size -= written;
      position += written;
    }
    return {};
  }

  Status Lock(bool wait) override {
    return wait ? WaitForLock(handle_) : LockHandle(handle_, false);
  }

 private:
  static OVERLAPPED At(std::uint64_t position) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    return where;
  }
};

// Anything read once from start to end: a pipe, a device, or a disk file
// taken the same way. A pipe whose writer has gone is at its end.
class WindowsStream : public WindowsHandle<ByteStream> {
 public:
  using WindowsHandle::WindowsHandle;

  Result<std::size_t> Read(void* buffer, std::size_t size) override {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handle_, buffer, chunk, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        return std::size_t{0};
      }
      return Failure(error);
    }
    return static_cast<std::size_t>(got);
  }
};

// The longest path the wide file calls take with the \\?\ prefix.
constexpr std::size_t kLongestPath = 32767;

// `name` (in the ANSI code page, as the system gives names) in the wide
// form the file calls take. A name too long for the plain calls is made
// whole and given the \\?\ prefix, which lifts their limit of MAX_PATH.
std::wstring WideName(const std::string& name) {
  std::wstring wide;
  if (!name.empty()) {
    const int size = static_cast<int>(name.size());
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    if (length > 0) {
      (void)::MultiByteToWideChar(CP_ACP, 0, name.data(), size, &wide[0], length);
    }
  }
  // A directory name must leave room for a file name of 8.3 in it.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// A name the system gives in wide form, in the ANSI code page.
std::string NarrowName(const wchar_t* wide) {
  const int length = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0,
                                           nullptr, nullptr);
  if (length <= 1) return "";
  std::string name(static_cast<std::size_t>(length), '\0');
  (void)::WideCharToMultiByte(CP_ACP, 0, wide, -1, &name[0], length, nullptr,
                              nullptr);
  name.resize(static_cast<std::size_t>(length - 1));
  return name;
}

// The failure `error` on `name`, naming it; for a name too long even for
// the long form, what its limit is.
Status NameFailure(DWORD error, const std::string& name) {
  if (error == ERROR_FILENAME_EXCED_RANGE) {
    return Status::IoError("The path is too long: " +
                           std::to_string(name.size()) +
                           " characters, where Windows takes at most " +
                           std::to_string(kLongestPath))
        .About(name);
  }
  return Failure(error).About(name);
}

// The temporary file of the replacement being written, for the console's
// Ctrl-C and Ctrl-Break, which the system hands to a thread of its own.
// It is opened with FILE_SHARE_DELETE, so that deleting it while it is
// still open takes effect as the process ends.
CRITICAL_SECTION temporaryGuard;
const std::wstring* interruptedTemporary = nullptr;

// The console event noted once the work notes them (NoteInterrupts), plus
// one; 0 for none.
volatile LONG notedEvent = 0;
volatile LONG notingEvents = 0;

// Notes the event, and keeps the process from ending by it: the handler's
// thread waits here until the work has stopped and the main thread ends
// the process.
BOOL WINAPI NoteConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  (void)::InterlockedCompareExchange(&notedEvent, static_cast<LONG>(event) + 1,
                                     0);
  ::Sleep(INFINITE);
  return TRUE;
}

// Once the events are noted, the wait looks for the lock every 50 ms, so
// that an event ends it: the handler's thread waits for the main thread,
// which a blocked LockFileEx would hold for as long as the other run.
Status WaitForLock(HANDLE handle) {
  if (notingEvents == 0) return LockHandle(handle, true);
  for (;;) {
    if (notedEvent != 0) return Status::Interrupted("interrupted");
    Status lock = LockHandle(handle, false);
    if (lock.code() != StatusCode::kBusy) return lock;
    ::Sleep(50);
  }
}

BOOL WINAPI RemoveTemporaryOnInterrupt(DWORD /*event*/) {
  // An event that the work only notes ends nothing: the replacement is
  // finished, not removed.
  if (notingEvents != 0) return FALSE;
  ::EnterCriticalSection(&temporaryGuard);
  if (interruptedTemporary != nullptr) {
    (void)::DeleteFileW(interruptedTemporary->c_str());
  }
  ::LeaveCriticalSection(&temporaryGuard);
  return FALSE;  // the system's own handler then ends the process
}

void SetInterruptedTemporary(const std::wstring* temporary) {
  static const bool ready = (::InitializeCriticalSection(&temporaryGuard),
                             ::SetConsoleCtrlHandler(RemoveTemporaryOnInterrupt,
                                                     TRUE),
                             true);
  (void)ready;
  ::EnterCriticalSection(&temporaryGuard);
  interruptedTemporary = temporary;
  ::LeaveCriticalSection(&temporaryGuard);
}

// A log opened for appending: the system puts each write at the end.
class WindowsAppend : public WindowsHandle<AppendFile> {
 public:
  using WindowsHandle::WindowsHandle;

  Status Append(std::string_view line) override {
    return WriteAll(handle_, line.data(), line.size()) ? Status() : Failure();
  }
};

Result<std::unique_ptr<AppendFile>> OpenAppendFile(const std::string& name) {
  const HANDLE handle = ::CreateFileW(
      WideName(name).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return NameFailure(::GetLastError(), name);
  }
  return std::unique_ptr<AppendFile>(std::make_unique<WindowsAppend>(handle));
}

// A new file beside the name it replaces, moved over it once it is whole
// and on the disk.
class WindowsReplacement : public ReplacementFile {
 public:
  WindowsReplacement(HANDLE handle, std::string temporary, std::string name)
      : handle_(handle),
        temporary_(std::move(temporary)),
        wideTemporary_(WideName(temporary_)),
        name_(std::move(name)) {
    SetInterruptedTemporary(&wideTemporary_);
  }
  ~WindowsReplacement() override {
    SetInterruptedTemporary(nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) (void)::CloseHandle(handle_);
    if (!committed_) (void)::DeleteFileW(wideTemporary_.c_str());
  }
  WindowsReplacement(const WindowsReplacement&) = delete;
  WindowsReplacement& operator=(const WindowsReplacement&) = delete;

  // The new file has the access list that its folder gives every new file.
  Status TakeAttributes(const std::optional<FileAttributes>& /*like*/) override {
    return {};
  }

  Status Write(const void* data, std::size_t size) override {
    return WriteAll(handle_, static_cast<const char*>(data), size) ? Status()
                                                                    : Failure();
  }

  Status Commit() override {
    if (::FlushFileBuffers(handle_) == 0) return Failure();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (::CloseHandle(handle) == 0) return Failure();
    if (::MoveFileExW(wideTemporary_.c_str(), WideName(name_).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      return Failure();
    }
    committed_ = true;
    SetInterruptedTemporary(nullptr);
    return {};
  }

 private:
  HANDLE handle_;
  const std::string temporary_;
  const std::wstring wideTemporary_;
  const std::string name_;
  bool committed_ = false;
};

// The backup gets the permissions that the directory it is made in gives
// new files, as any file made there would: a Windows file's access is its
// directory's to give, and AREAFILE.KX is never read-only here.
Result<std::unique_ptr<ReplacementFile>> CreateReplacementFile(
    const std::string& name) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = name + ".new" +
                                  std::to_string(::GetCurrentProcessId()) +
                                  "-" + std::to_string(attempt);
    const HANDLE handle = ::CreateFileW(
        WideName(temporary).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      return std::unique_ptr<ReplacementFile>(
          std::make_unique<WindowsReplacement>(handle, temporary, name));
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return NameFailure(::GetLastError(), name);
}

// A code page of one byte a character, decoded through a table that the
// system fills: a byte the code page leaves undefined is invalid.
class SingleByteDecoder : public TextDecoder {
 public:
  explicit SingleByteDecoder(UINT codePage) {
    for (int byte = 0; byte < 256; ++byte) {
      const char in = static_cast<char>(byte);
      wchar_t wide = 0;
      table_[byte] = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in,
                                           1, &wide, 1) == 1
                         ? static_cast<char32_t>(wide)
                         : kInvalid;
    }
  }

  void Decode(const char* data, std::size_t size, bool /*last*/,
              std::u32string& out) override {
    for (std::size_t i = 0; i < size; ++i) {
      out.push_back(table_[static_cast<unsigned char>(data[i])]);
    }
  }

 private:
  char32_t table_[256];
};

// The code page that `charset` names: "UTF-8", the usual names of the
// ISO-8859 and Windows code pages, "CPnnn" or a number; 0 for none.
UINT CodePageNamed(const std::string& charset) {
  const std::string name = UpperCased(charset);
  static const struct {
    const char* name;
    UINT codePage;
  } kNames[] = {
      {"UTF-8", CP_UTF8},        {"UTF8", CP_UTF8},
      {"ISO-8859-1", 28591},     {"ISO8859-1", 28591},   {"LATIN1", 28591},
      {"ISO-8859-2", 28592},     {"ISO-8859-15", 28605}, {"LATIN-9", 28605},
      {"WINDOWS-1250", 1250},    {"WINDOWS-1251", 1251}, {"WINDOWS-1252", 1252},
      {"IBM437", 437},           {"IBM850", 850},        {"ASCII", 20127},
      {"US-ASCII", 20127},
  };
  for (const auto& entry : kNames) {
    if (name == entry.name) return entry.codePage;
  }
  std::string digits = name;
  if (digits.rfind("CP", 0) == 0) digits = digits.substr(2);
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return static_cast<UINT>(std::stoul(digits));
}

// Existing files only, never created or truncated, shared with every other
// program. The attributes are looked at first, so that nothing that could
// block (a FIFO that wine shows as a file, say) is ever opened, and a
// directory is refused by name. The area files must be disk files, since
// they are read at offsets; a stream, the list, may be any readable one.
Result<HANDLE> OpenHandle(const std::string& name, bool forUpdate,
                          bool stream) {
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  const std::wstring wide = WideName(name);
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard,
                              &attributes)) {
    return NameFailure(::GetLastError(), name);
  }
  if ((attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::Unsupported("Is a directory").About(name);
  }
  // A file marked read-only is refused for writing, whoever may write it.
  if (forUpdate &&
      (attributes.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Status::Unsupported("Read-only file").About(name);
  }
  const DWORD access =
      forUpdate ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE handle = ::CreateFileW(
      wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return NameFailure(::GetLastError(), name);
  }
  if (!stream && ::GetFileType(handle) != FILE_TYPE_DISK) {
    (void)::CloseHandle(handle);
    return Status::Unsupported("Not a regular file").About(name);
  }
  return handle;
}

// Opens `name` as a `Made` that is a `File`: an area file (WindowsFile),
// for reading or with `forUpdate` for update, or a stream.
template <typename File, typename Made>
Result<std::unique_ptr<File>> OpenAs(const std::string& name, bool forUpdate,
                                     bool stream) {
  Result<HANDLE> handle = OpenHandle(name, forUpdate, stream);
  if (!handle.ok()) return std::move(handle).TakeStatus();
  return std::unique_ptr<File>(std::make_unique<Made>(*handle));
}

// A code page written by the system, one character a call; a character
// the page has only as a best fit ("a" for "ä") counts as missing.
class CodePageEncoder : public TextEncoder {
 public:
  explicit CodePageEncoder(UINT codePage) : codePage_(codePage) {}

  bool Encode(char32_t code, std::string& out) override {
    wchar_t wide[2];
    int units = 1;
    if (code >= 0x10000) {
      wide[0] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide[1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      units = 2;
    } else {
      wide[0] = static_cast<wchar_t>(code);
    }
    char buffer[16];
    BOOL usedDefault = FALSE;
    const bool utf8 = codePage_ == CP_UTF8;
    const int size = ::WideCharToMultiByte(
        codePage_, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, units, buffer,
        sizeof buffer, nullptr, utf8 ? nullptr : &usedDefault);
    if (size <= 0 || usedDefault) return false;
    out.append(buffer, static_cast<std::size_t>(size));
    return true;
  }

 private:
  const UINT codePage_;
};

class WindowsPlatform : public Platform {
 public:
  WindowsPlatform()
      : out_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        err_(::GetStdHandle(STD_ERROR_HANDLE)),
        outIsConsole_(IsConsole(out_)),
        errIsConsole_(IsConsole(err_)) {}

  std::string Environment(std::string_view name) override {
    char* block = ::GetEnvironmentStringsA();
    if (block == nullptr) return "";
    std::string value;
    for (const char* entry = block; *entry != '\0';
         entry += std::strlen(entry) + 1) {
      // Entries that begin with "=" hold the current directory of a drive.
      const char* equals = std::strchr(entry + 1, '=');
      if (equals == nullptr) continue;
      const std::string_view entryName(entry,
                                       static_cast<std::size_t>(equals - entry));
      if (EqualIgnoringCase(entryName, name)) {
        value = equals + 1;
        break;
      }
    }
    (void)::FreeEnvironmentStringsA(block);
    return value;
  }

  Result<std::unique_ptr<RandomAccessFile>> Open(
      const std::string& name) override {
    return OpenAs<RandomAccessFile, WindowsFile>(name, false, false);
  }

  Result<std::unique_ptr<UpdatableFile>> OpenForUpdate(
      const std::string& name) override {
    return OpenAs<UpdatableFile, WindowsFile>(name, true, false);
  }

  Result<std::unique_ptr<ByteStream>> OpenStream(
      const std::string& name) override {
    return OpenAs<ByteStream, WindowsStream>(name, false, true);
  }

  Result<std::unique_ptr<ReplacementFile>> CreateReplacement(
      const std::string& name) override {
    return CreateReplacementFile(name);
  }

  std::optional<FileIdentity> IdentityOf(const std::string& name) override {
    // The attributes first: a FIFO that wine shows as a file would block
    // the open.
    const std::wstring wide = WideName(name);
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard,
                                &attributes)) {
      return std::nullopt;
    }
    const HANDLE handle = ::CreateFileW(
        wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
    (void)::CloseHandle(handle);
    return identity;
  }

  std::int64_t Milliseconds() override {
    return static_cast<std::int64_t>(::GetTickCount64());
  }

  void Sleep(std::int64_t milliseconds) override {
    ::Sleep(static_cast<DWORD>(milliseconds));
  }

  std::string LocalTime() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return TimeText(now, "%04u-%02u-%02u %02u:%02u:%02u");
  }

  Result<std::unique_ptr<AppendFile>> OpenAppend(
      const std::string& name) override {
    return OpenAppendFile(name);
  }

  std::string LocalTimestamp() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone;
    const DWORD kind = ::GetTimeZoneInformation(&zone);
    long bias = zone.Bias;  // minutes: UTC = local + bias
    if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    const long offset = -bias;
    char offsetText[32];
    (void)std::snprintf(offsetText, sizeof offsetText, "%c%02ld:%02ld",
                        offset < 0 ? '-' : '+',
                        (offset < 0 ? -offset : offset) / 60,
                        (offset < 0 ? -offset : offset) % 60);
    return TimeText(now, "%04u-%02u-%02uT%02u:%02u:%02u") + offsetText;
  }

  std::string UtcStamp() override {
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    return TimeText(now, "%04u%02u%02u-%02u%02u%02uZ");
  }

  FileKind KindOf(const std::string& name, bool followLink) override {
    const DWORD attributes = ::GetFileAttributesW(WideName(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::kNone;
    if (!followLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return FileKind::kLink;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::kFolder;
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::kOther
                                                     : FileKind::kRegular;
  }

  // A Windows folder's access is its ACL's to give, which only a write
  // tells: a folder that is missing or no folder is refused here.
  Status CanMakeFilesIn(const std::string& name) override {
    const DWORD attributes = ::GetFileAttributesW(WideName(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return NameFailure(::GetLastError(), name);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Failure(ERROR_DIRECTORY).About(name);
    }
    return {};
  }

  Status MakeFolder(const std::string& name) override {
    return Done(::CreateDirectoryW(WideName(name).c_str(), nullptr) != 0,
                name);
  }

  Status RenameFolder(const std::string& from, const std::string& to) override {
    // Without MOVEFILE_REPLACE_EXISTING a name in use is never taken.
    return Done(::MoveFileExW(WideName(from).c_str(), WideName(to).c_str(),
                              MOVEFILE_WRITE_THROUGH) != 0,
                to);
  }

  Result<std::vector<std::string>> FolderNames(
      const std::string& name) override {
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileW(WideName(InFolder(name, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return Failure().About(name);
    std::vector<std::string> names;
    do {
      const std::string entry = NarrowName(found.cFileName);
      if (entry != "." && entry != "..") names.push_back(entry);
    } while (::FindNextFileW(search, &found));
    // FindNextFileW ends the listing with ERROR_NO_MORE_FILES; any other
    // error cut it short.
    const DWORD failure = ::GetLastError();
    (void)::FindClose(search);
    if (failure != ERROR_NO_MORE_FILES) return Failure(failure).About(name);
    return names;
  }

  Status Remove(const std::string& name) override {
    const std::wstring wide = WideName(name);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Done(::RemoveDirectoryW(wide.c_str()) != 0, name);
    }
    return Done(::DeleteFileW(wide.c_str()) != 0, name);
  }

  // Windows writes a folder's names through with the files moved into it
  // (MOVEFILE_WRITE_THROUGH).
  Status SyncFolder(const std::string& /*name*/) override { return {}; }

  void NoteInterrupts() override {
    notingEvents = 1;
    (void)::SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
  }

  const char* Interruption() override {
    switch (notedEvent) {
      case CTRL_C_EVENT + 1: return "Ctrl-C";
      case CTRL_BREAK_EVENT + 1: return "Ctrl-Break";
      case CTRL_CLOSE_EVENT + 1: return "the console's close";
      default: return nullptr;
    }
  }

  void EndByInterruption() override {
    // STATUS_CONTROL_C_EXIT: how a console program that Ctrl-C ends ends.
    if (notedEvent != 0) ::ExitProcess(0xC000013A);
  }

  std::unique_ptr<TextDecoder> OpenDecoder(const std::string& charset) override {
    const UINT codePage = CodePageNamed(charset);
    if (codePage == CP_UTF8) return std::make_unique<Utf8Decoder>();
    CPINFO info;
    if (codePage == 0 || !::IsValidCodePage(codePage) ||
        !::GetCPInfo(codePage, &info) || info.MaxCharSize != 1) {
      return nullptr;
    }
    return std::make_unique<SingleByteDecoder>(codePage);
  }

  std::unique_ptr<TextEncoder> OpenEncoder(const std::string& charset) override {
    const UINT codePage = CodePageNamed(charset);
    if (codePage == 0 || !::IsValidCodePage(codePage)) return nullptr;
    return std::make_unique<CodePageEncoder>(codePage);
  }

  Result<std::unique_ptr<ByteStream>> OpenStandardInput() override {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!HasHandle(in)) return Status::IoError("The handle is invalid");
    if (!::DuplicateHandle(::GetCurrentProcess(), in, ::GetCurrentProcess(),
                           &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      return Failure();
    }
    return std::unique_ptr<ByteStream>(std::make_unique<WindowsStream>(copy));
  }

  std::string CurrentDirectory() override {
    const DWORD size = ::GetCurrentDirectoryA(0, nullptr);
    if (size == 0) return "";
    std::string path(size, '\0');
    const DWORD length = ::GetCurrentDirectoryA(size, &path[0]);
    if (length == 0 || length >= size) return "";
    path.resize(length);
    return path;
  }

  bool IsTerminal(Stream stream) override {
    return stream == Stream::kOut ? outIsConsole_ : errIsConsole_;
  }

  std::size_t TerminalWidth() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!outIsConsole_ || !::GetConsoleScreenBufferInfo(out_, &info)) return 0;
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    return width > 0 ? static_cast<std::size_t>(width) : 0;
  }

  Status Write(Stream stream, std::string_view bytes, TextKind kind) override {
    const HANDLE handle = stream == Stream::kOut ? out_ : err_;
    // Output to a stream that the process was started without is lost: for
    // standard output that is a failure to report; standard error has no
    // one to report to.
    if (!HasHandle(handle)) {
      if (stream == Stream::kErr) return {};
      return Status::Unsupported(kClosedAtStart);
    }
    const bool written =
        IsTerminal(stream)
            ? WriteConsoleText(handle, bytes,
                               kind == TextKind::kSystem ? CP_ACP : 437)
            : WriteAll(handle, bytes.data(), bytes.size());
    return written ? Status() : Failure();
  }

  // A console's output has nothing left to report; a file's or a pipe's
  // is flushed through to its end, where a failure would show.
  Status CloseStandardOutput() override {
    if (!HasHandle(out_) || IsTerminal(Stream::kOut)) return {};
    if (::GetFileType(out_) == FILE_TYPE_DISK && !::FlushFileBuffers(out_)) {
      return Failure();
    }
    return {};
  }

  bool WriteTerminal(std::string_view bytes) override {
    if (!terminalTried_) {
      terminalTried_ = true;
      terminal_ = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    }
    // Without a console (a scheduled task, say) the progress is not shown.
    return terminal_ != INVALID_HANDLE_VALUE &&
           WriteConsoleText(terminal_, bytes);
  }

  bool TerminalIsStandardOutput() override { return outIsConsole_; }

 private:
  static bool HasHandle(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
  }

  // Done, or the failure that GetLastError tells, of `name`.
  static Status Done(bool done, const std::string& name) {
    return done ? Status() : Failure().About(name);
  }

  const HANDLE out_;
  const HANDLE err_;
  const bool outIsConsole_;
  const bool errIsConsole_;
  bool terminalTried_ = false;
  HANDLE terminal_ = INVALID_HANDLE_VALUE;
};

}  // namespace

const SystemConventions& Conventions() {
  static const SystemConventions conventions{"Windows", true, true, '\\'};
  return conventions;
}

bool IsRelativeName(const std::string& name) {
  // "C:\x", "\\server\x" and "\x" do not depend on the current
  // directory; "x" and "C:x" do.
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (!name.empty() && separator(name[0])) return false;
  return !(name.size() >= 3 && name[1] == ':' && separator(name[2]));
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '\\' || last == '/' || last == ':' ? folder + name
                                                    : folder + "\\" + name;
}

// Windows gives a process started without a standard stream no handle
// that a file could take, and has no SIGPIPE: nothing to ready.
void PrepareProcess() {}

Platform& SystemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

std::string HostFileName(const std::string& name) {
  // Windows takes both separators and ignores case by itself.
  return name;
}

}  // namespace kx
