/*
 * Checks the text and codes of a BTblException built from an error code, a component name and
 * arguments. The text is the code's template with its arguments filled in, prefixed by "component:
 * " when a component is given. It ends with " - Native error: " and the code padded to five
 * digits, so 7 gives 00007 while 123456 stays whole. Codes without a template, such as 9999, give
 * "Unknown error".
 */
#include <gtest/gtest.h>

#include "brisa/tables/EngineError.h"

namespace quillo {
namespace {

TEST(EngineErrorTest, MessagesCarryTheTemplateTheComponentAndTheCode) {
  // An argument the template does not use, as for 1080, is left out, and a missing one, as in the
  // last 1072 case, leaves the quotes empty.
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
      {1067, "", {"Name"}, "Cannot add index. Field 'Name' not found - Native error: 01067"},
      {1073, "", {}, "Cannot perform this operation on an active session - Native error: 01073"},
      {1074,
       "",
       {},
       "Cannot modify SessionName while AutoSessionName is enabled - Native error: 01074"},
      {1075, "", {"Name"}, "Duplicate session name 'Name' - Native error: 01075"},
      {1076, "Session1", {}, "Session1: Session name missing - Native error: 01076"},
      {1078,
       "",
       {},
       "Cannot enable AutoSessionName property with more than one session on a form or "
       "data-module - Native error: 01078"},
      {1079,
       "",
       {"Name"},
       "Cannot add a session to the form or data-module while session 'Name' has "
       "AutoSessionName enabled - Native error: 01079"},
      {1080,
       "db",
       {"Name"},
       "db: Cannot perform this operation on an open database - Native error: 01080"},
      {1081, "", {}, "Database name missing - Native error: 01081"},
      {1089,
       "",
       {},
       "Internal engine error. Cannot create visible records list - Native error: 01089"},
      {1072, "", {}, "Invalid session name '' - Native error: 01072"},
  };
  for (const Case& c : cases) {
    const BTblException error(c.code, c.component, c.arguments);
    EXPECT_EQ(error.Message(), c.text);
    EXPECT_EQ(error.NativeError(), c.code);
    // MessageNumber is zero for exactly the cases whose text starts with "Unknown".
    EXPECT_EQ(error.MessageNumber() == 0, c.text.find("Unknown") == 0);
  }
}

}  // namespace
}  // namespace quillo
