#ifndef KX_APP_MESSAGE_H_
#define KX_APP_MESSAGE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// A message of the programs: a printf-style format that knows, at compile
// time, what its conversions take. A format whose conversions are not the
// kinds it is declared with is no constant, so it does not build; nor does
// a message written with the wrong count or kind of arguments.
namespace kx {

// What a conversion of a message takes: %s a text, %d, %ld, %u or %lu a
// whole number.
struct Text {};
struct Number {};

// A name as the system gives it (a directory, a file name), an argument of
// a message for a text: on a terminal it is shown as the system's own text,
// not as characters of the console's code page.
struct SystemText {
  std::string_view text;
};

namespace message_rules {

// The conversions the messages use: %s, %d and %u, with the "l" length, a
// width and the "-" flag, and %% for "%". Returns the conversion that the
// `at`th one of `format` is ('s' or 'd'), 0 when it has fewer, or '?' for
// one that is none of those.
constexpr char ConversionAt(const char* format, std::size_t at) {
  std::size_t seen = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    if (*p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == 'l') ++p;
    char kind = '?';
    if (*p == 's') kind = 's';
    if (*p == 'd' || *p == 'u') kind = 'd';
    if (kind == '?' || seen == at) return kind;
    ++seen;
  }
  return 0;
}

template <typename Kind>
constexpr char kConversion = std::is_same_v<Kind, Text> ? 's' : 'd';

// Whether `format` has exactly the conversions `Kinds`, in order.
template <typename... Kinds>
constexpr bool Matches(const char* format) {
  std::size_t at = 0;
  const bool each = ((ConversionAt(format, at++) == kConversion<Kinds>) && ...);
  return each && ConversionAt(format, sizeof...(Kinds)) == 0;
}

// Whether an argument of type `Given` is one for a conversion of `Kind`.
template <typename Kind, typename Given>
constexpr bool kTakes =
    std::is_same_v<Kind, Text>
        ? std::is_same_v<Given, SystemText> ||
              std::is_convertible_v<const Given&, std::string_view>
        : std::is_integral_v<Given> && !std::is_same_v<Given, bool>;

}  // namespace message_rules

template <typename... Kinds>
class Message {
  static_assert(((std::is_same_v<Kinds, Text> ||
                  std::is_same_v<Kinds, Number>) && ...),
                "a message's conversions are texts and numbers");

 public:
  // Only a format with the conversions `Kinds` is a constant: any other
  // reaches the throw while the compiler evaluates it, and does not build.
  constexpr Message(const char* format) : format_(format) {  // NOLINT
    if (!message_rules::Matches<Kinds...>(format)) {
      throw "the format's conversions are not the message's";
    }
  }

  [[nodiscard]] constexpr const char* Format() const { return format_; }

  // Stops the build of a message written with arguments `Given` that its
  // conversions do not take.
  template <typename... Given>
  static constexpr void CheckArguments() {
    static_assert(sizeof...(Given) == sizeof...(Kinds),
                  "a message takes one argument for each conversion");
    if constexpr (sizeof...(Given) == sizeof...(Kinds)) {
      static_assert((message_rules::kTakes<Kinds, Given> && ...),
                    "each argument is of its conversion's kind: a text for "
                    "%s, a whole number for %d and %u");
    }
  }

 private:
  const char* format_;
};

}  // namespace kx

#endif  // KX_APP_MESSAGE_H_
