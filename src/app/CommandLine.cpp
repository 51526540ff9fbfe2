/*
 * Turns the player's arguments into one StartupRequest. ReadCommandLine walks them left to right,
 * collects show names and fills the play choices. It stops at the first help, version or refusal.
 * Refuse builds the kRefuse answer; the helpers return nullopt for a bad option value and an empty
 * reason for a playable name. The collected names are judged only after every argument is read, so
 * an option's error is reported before a bad show name.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "base/Files.h"
#include "base/StrUtils.h"

namespace quillo {

namespace {

constexpr int kMaxDisplay = 63;
// One day in seconds, the longest --delay; as milliseconds (86,400,000) it still fits a uint32_t.
constexpr double kMaxDelaySeconds = 24 * 60 * 60;

StartupRequest Refuse(std::string error) {
  return {.action = StartupRequest::Action::kRefuse, .error = std::move(error)};
}

// Why a name given as the show cannot be played; empty when it can.
std::string WhyNotAShow(const std::string& name) {
  // A folder is accepted too; it is played as a folder of pictures.
  if (FileExists(name) || DirectoryExists(name)) return {};
  if (PathExists(name)) return name + ": is not a regular file, not a show file";
  return name + ": no such file";
}

// Seconds (fractions allowed) as whole milliseconds, at least one.
std::optional<uint32_t> DelayMilliseconds(const std::string& text) {
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must parse: with "2.5x" end stops short and the text is refused. The test
  // !(seconds > 0) also refuses NaN, zero and negatives.
  if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
      seconds > kMaxDelaySeconds)
    return std::nullopt;
  // Rounds to the nearest millisecond: 2.5 gives 2500, while 0.0004 gives 0.9, cut to 0 and lifted
  // to 1.
  return std::max<uint32_t>(1, static_cast<uint32_t>(seconds * 1000 + 0.5));
}

std::optional<int> DisplayNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxDisplay)
    return std::nullopt;
  return value;
}

}  // namespace

StartupRequest ReadCommandLine(const std::vector<std::string>& arguments,
                               const std::string& executablePath) {
  // Starts as a play request for the executable itself, which holds the show when no name is
  // given.
  StartupRequest request{.showFile = executablePath};
  std::vector<std::string> names;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A file named like an option is still a show file.
    if (!argument.starts_with('-') || FileExists(argument)) {
      names.push_back(argument);
    } else if (argument == "--help" || argument == "-h") {
      // Help and version win only over what is not yet read: "--help --bogus" shows the usage, but
      // "--bogus --help" is refused at --bogus.
      return {.action = StartupRequest::Action::kHelp};
    } else if (argument == "--version") {
      return {.action = StartupRequest::Action::kVersion};
    } else if (argument == "--loop") {
      request.play.loop = true;
    } else if (argument == "--shuffle") {
      request.play.shuffle = true;
    } else if (argument == "--delay") {
      // The value is the next argument whatever it looks like, so "--delay --loop" is refused
      // rather than read as two options.
      const std::optional<uint32_t> delay =
          i + 1 < arguments.size() ? DelayMilliseconds(arguments[i + 1]) : std::nullopt;
      if (!delay) return Refuse("--delay wants the seconds each picture shows, such as 2.5");
      request.play.slideMilliseconds = delay;
      ++i;
    } else if (argument == "--transitions") {
      const std::string effect = i + 1 < arguments.size() ? arguments[i + 1] : std::string();
      if (effect == "random") {
        request.play.transitions = Transitions::Random;
      } else if (effect == "fade") {
        request.play.transitions = Transitions::Fade;
      } else if (effect == "none") {
        request.play.transitions = Transitions::None;
      } else {
        return Refuse("--transitions wants random, fade or none");
      }
      // Steps over the consumed value, as --delay and --display also do.
      ++i;
    } else if (argument == "--display") {
      const std::optional<int> display =
          i + 1 < arguments.size() ? DisplayNumber(arguments[i + 1]) : std::nullopt;
      if (!display) return Refuse("--display wants a monitor number from 0 (see --help)");
      request.display = *display;
      ++i;
    } else {
      return Refuse(argument + ": unknown option (see --help)");
    }
  }
  // Two names are a mistake (often a path with blanks left unquoted): which to play is a guess.
  if (names.size() > 1)
    return Refuse("too many arguments: give one show file or none (see --help)");
  if (names.size() == 1) {
    // A refused name ends the request even when every option was valid.
    if (std::string why = WhyNotAShow(names[0]); !why.empty()) return Refuse(std::move(why));
    // The name is tested as given; double quotes around it are dropped after.
    request.showFile = UnquoteStr(names[0], '"');
    // Tested on the name as given, as WhyNotAShow tested it.
    request.folder = DirectoryExists(names[0]);
  }
  return request;
}

}  // namespace quillo
