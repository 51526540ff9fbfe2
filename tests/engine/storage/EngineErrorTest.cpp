/*
 * Checks that BTblException builds its message from a per-code template, an optional "component: "
 * prefix and the code padded to at least five digits, and that it reports the code back; 123456
 * keeps all six digits.
 */
#include <gtest/gtest.h>

#include "engine/storage/EngineError.h"

namespace quillo {
namespace {

TEST(EngineErrorTest, MessagesCarryTheTemplateTheComponentAndTheCode) {
  struct Case {
    int32_t code;
    std::string component;
    std::vector<std::string> arguments;
    std::string text;
  } cases[] = {
      {1072, "", {"x"}, "Invalid session name 'x' - Native error: 01072"},
      {1085, "tb", {}, "tb: Dataset not in edit or insert mode - Native error: 01085"},
      {9999, "", {}, "Unknown error - Native error: 09999"},
      {7, "", {}, "Unknown error - Native error: 00007"},
      {123456, "", {}, "Unknown error - Native error: 123456"},
  };
  for (const Case& c : cases) {
    const BTblException error(c.code, c.component, c.arguments);
    EXPECT_EQ(error.Message(), c.text);
    EXPECT_EQ(error.NativeError(), c.code);
    // MessageNumber is zero exactly when the code has no template, which are the cases whose text
    // starts with "Unknown", such as 9999 and 7.
    EXPECT_EQ(error.MessageNumber() == 0, c.text.find("Unknown") == 0);
  }
}

}  // namespace
}  // namespace quillo
