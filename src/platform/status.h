#ifndef KX_PLATFORM_STATUS_H_
#define KX_PLATFORM_STATUS_H_

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// How every call that can fail says how it went: a `Status` (done, or a
// failure with its kind and the system's text for it), or a `Result<T>`
// (the value, or the `Status` of why there is none). The text is what the
// messages print after the name ("No such file or directory"); a failure
// of a call that named a file also names it, as the system has it.
namespace kx {

// What kind of failure a `Status` is, for the callers that act on it
// differently from any other failure.
enum class StatusCode : std::uint8_t {
  kOk,
  kNotFound,     // no file or folder of that name
  kExists,       // the name is in use already: nothing was changed
  kBusy,         // another process holds it (the lock)
  kUnsupported,  // the system cannot do this with this file
  kInterrupted,  // an interrupt noted ended the wait
  kIo,           // any other failure the system reports
};

class [[nodiscard]] Status {
 public:
  // Done.
  Status() = default;

  Status(const Status& other)
      : code_(other.code_),
        detail_(other.detail_ ? std::make_unique<Detail>(*other.detail_)
                              : nullptr) {}
  Status& operator=(const Status& other) {
    if (this != &other) *this = Status(other);
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;
  ~Status() = default;

  [[nodiscard]] static Status NotFound(std::string text) {
    return Status(StatusCode::kNotFound, std::move(text));
  }
  [[nodiscard]] static Status Exists(std::string text) {
    return Status(StatusCode::kExists, std::move(text));
  }
  [[nodiscard]] static Status Busy(std::string text) {
    return Status(StatusCode::kBusy, std::move(text));
  }
  [[nodiscard]] static Status Unsupported(std::string text) {
    return Status(StatusCode::kUnsupported, std::move(text));
  }
  [[nodiscard]] static Status Interrupted(std::string text) {
    return Status(StatusCode::kInterrupted, std::move(text));
  }
  [[nodiscard]] static Status IoError(std::string text) {
    return Status(StatusCode::kIo, std::move(text));
  }

  [[nodiscard]] bool ok() const { return code_ == StatusCode::kOk; }
  [[nodiscard]] StatusCode code() const { return code_; }
  [[nodiscard]] bool IsNotFound() const {
    return code_ == StatusCode::kNotFound;
  }
  [[nodiscard]] bool IsExists() const { return code_ == StatusCode::kExists; }

  // The system's text for the failure; "" when done.
  [[nodiscard]] const std::string& text() const {
    return detail_ ? detail_->text : Empty();
  }

  // The file or folder that failed, as the system names it; "" when the
  // call named none.
  [[nodiscard]] const std::string& name() const {
    return detail_ ? detail_->name : Empty();
  }

  // This failure, as one of the file or folder `name`.
  [[nodiscard]] Status About(std::string name) && {
    if (!detail_) detail_ = std::make_unique<Detail>();
    detail_->name = std::move(name);
    return std::move(*this);
  }

 private:
  // A failure's texts stand apart, so that a call that went well, as most
  // do, makes and passes no more than a code and a null pointer.
  struct Detail {
    std::string text;
    std::string name;
  };

  Status(StatusCode code, std::string text)
      : code_(code),
        detail_(std::make_unique<Detail>(Detail{std::move(text), {}})) {}

  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  StatusCode code_ = StatusCode::kOk;
  std::unique_ptr<Detail> detail_;
};

// A value, or the failure that left none: a `Status`, or for a step that
// says more of its failure (which of its files failed), what it says.
template <typename T, typename Failure = Status>
class [[nodiscard]] Result {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): a value is a result
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  // NOLINTNEXTLINE(google-explicit-constructor): a failure is a result
  Result(Failure failure) : held_(std::in_place_index<1>, std::move(failure)) {
    if constexpr (std::is_same_v<Failure, Status>) {
      assert(!std::get<1>(held_).ok());
    }
  }

  [[nodiscard]] bool ok() const { return held_.index() == 0; }

  // Why there is no value; only when !ok().
  [[nodiscard]] const Failure& failure() const { return *Held<1>(); }
  [[nodiscard]] Failure TakeFailure() && { return std::move(*Held<1>()); }

  // For a `Status`: why there is no value, done when there is one.
  [[nodiscard]] Status status() const { return ok() ? Status() : *Held<1>(); }
  [[nodiscard]] Status TakeStatus() && {
    return ok() ? Status() : std::move(*Held<1>());
  }

  // The value; only when ok().
  [[nodiscard]] T& value() & { return *Held<0>(); }
  [[nodiscard]] const T& value() const& { return *Held<0>(); }
  [[nodiscard]] T&& value() && { return std::move(*Held<0>()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  // What the result holds, asked for only where it holds it: no check
  // that throws, as a caller has asked ok() first.
  template <std::size_t kIndex>
  auto* Held() {
    assert(held_.index() == kIndex);
    return std::get_if<kIndex>(&held_);
  }
  template <std::size_t kIndex>
  const auto* Held() const {
    assert(held_.index() == kIndex);
    return std::get_if<kIndex>(&held_);
  }

  std::variant<T, Failure> held_;
};

}  // namespace kx

#endif  // KX_PLATFORM_STATUS_H_
