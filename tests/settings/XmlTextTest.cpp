#include "settings/XmlText.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(XmlTextTest, EncodeEscapesFourCharactersOnly) {
  EXPECT_EQ(EncodeText("a\"&<>'b"), "a&quot;&amp;&lt;&gt;'b");
  EXPECT_EQ(EncodeText("<#0>"), "&lt;#0&gt;");
  EXPECT_EQ(EncodeText("a\r\nb\tc"), "a\r\nb\tc");
  // In an attribute value a line break would read back as a blank.
  EXPECT_EQ(EncodeAttribute("a\r\nb\rc\nd\t\"&\xc5\x81"),
            "a&#13;&#10;b&#13;c&#10;d\t&quot;&amp;\xc5\x81");
}

TEST(XmlTextTest, DecodeStrictOrFallBackToPlainReplacement) {
  struct Case {
    const char* input;
    const char* decoded;
  };
  const Case cases[] = {
      {"a &amp; b", "a & b"},
      {"&lt;#0&gt;", "<#0>"},
      {"&quot;q&quot;", "\"q\""},
      {"&#65;", "A"},
      {"&#321;", "A"},   // only the low 8 bits of the code count
      {"x&gty", "x>y"},  // "&gt" without ";" is accepted
      {"&gt &#66;", "> B"},
      {"&amp;lt;", "&lt;"},  // decoded once, left to right
      // Any other "&" use fails the strict step: only the named references
      // of the original text are replaced, in a fixed order.
      {"x &unknown; y", "x &unknown; y"},
      {"x &unknown; &lt;y&gt; &amp;", "x &unknown; <y> &"},
      {"&gt &x;", "&gt &x;"},  // the "&gt" repair belongs to the strict step only
      {"&#;", "&#;"},
      {"&#65", "&#65"},
      {"&#6a;", "&#6a;"},
      {"&ampx &lt;", "&ampx <"},
      {"&quot &amp;", "&quot &"},
      {"tail &", "tail &"},
      {"&amp;lt; &x", "&lt; &x"},  // "&amp;" comes last, so nothing is decoded twice
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeText(c.input), c.decoded) << c.input;
}

}  // namespace
}  // namespace quillo
