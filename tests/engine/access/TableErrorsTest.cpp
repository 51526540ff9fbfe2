/*
 * Checks how BTblException turns a native error code into its message. The message is the code's
 * template filled with the given arguments, with an optional prefix of the component's name and a
 * colon, and a trailing native error number. The cases also pin down how FormatTblTemplate handles
 * %s, %d, %% and specifiers that have no argument.
 */
#include <gtest/gtest.h>

#include "engine/access/TableErrors.h"
#include "platform/classes/Component.h"

namespace quillo {
namespace {

TEST(TableErrorsTest, EveryCodeReadsItsTemplate) {
  struct Case {
    int32_t code;
    const char* text;
  };
  // The native number is zero-padded to five digits, so 0 reads 00000, while 123456 prints in
  // full. Codes without a template, 0 among them, read Unknown error.
  const Case cases[] = {
      {1067, "Cannot add index. Field 'Name' not found - Native error: 01067"},
      {1072, "Invalid session name 'Name' - Native error: 01072"},
      {1073, "Cannot perform this operation on an active session - Native error: 01073"},
      {1074, "Cannot modify SessionName while AutoSessionName is enabled - Native error: 01074"},
      {1075, "Duplicate session name 'Name' - Native error: 01075"},
      {1076, "Session name missing - Native error: 01076"},
      {1078,
       "Cannot enable AutoSessionName property with more than one session on a form or "
       "data-module - Native error: 01078"},
      {1079,
       "Cannot add a session to the form or data-module while session 'Name' has "
       "AutoSessionName enabled - Native error: 01079"},
      {1080, "Cannot perform this operation on an open database - Native error: 01080"},
      {1081, "Database name missing - Native error: 01081"},
      {1085, "Dataset not in edit or insert mode - Native error: 01085"},
      {1089, "Internal engine error. Cannot create visible records list - Native error: 01089"},
      {9999, "Unknown error - Native error: 09999"},
      {0, "Unknown error - Native error: 00000"},
      {123456, "Unknown error - Native error: 123456"},
  };
  for (const Case& c : cases) {
    // Every case gets the argument Name; templates without %s leave it unused.
    const BTblException e(c.code, nullptr, {std::string("Name")});
    EXPECT_EQ(e.Message(), c.text) << c.code;
    EXPECT_EQ(e.NativeError(), c.code);
    // MessageNumber is 0 for exactly the codes that fall back to Unknown error.
    EXPECT_EQ(e.MessageNumber() == 0, std::string(c.text).starts_with("Unknown error")) << c.code;
  }
}

TEST(TableErrorsTest, ComponentNamePrefixesTheText) {
  TComponent tb;
  tb.SetName("tb");
  // A named component adds its name, a colon and a space before the text.
  EXPECT_EQ(BTblException(1085, &tb).Message(),
            "tb: Dataset not in edit or insert mode - Native error: 01085");
  EXPECT_EQ(BTblException(1072, &tb, {std::string("x")}).Message(),
            "tb: Invalid session name 'x' - Native error: 01072");
  // A component without a name adds nothing.
  TComponent unnamed;
  EXPECT_EQ(BTblException(1076, &unnamed).Message(), "Session name missing - Native error: 01076");
}

TEST(TableErrorsTest, TemplatesFormatStringsAndNumbers) {
  // %s takes the string, %d takes 42, and %% prints one percent sign.
  EXPECT_EQ(FormatTblTemplate("a %s b %d c %%", {std::string("x"), int64_t{42}}), "a x b 42 c %");
  // A specifier without an argument prints nothing; unknown ones stay as written.
  EXPECT_EQ(FormatTblTemplate("'%s' %x %", {}), "'' %x %");
  // With no arguments, the %s in this template prints nothing and leaves empty quotes.
  EXPECT_EQ(BTblException(1072).Message(), "Invalid session name '' - Native error: 01072");
}

}  // namespace
}  // namespace quillo
