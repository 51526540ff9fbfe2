/*
 * Tests ownership in TComponent. An owner keeps a list of the components created with it and
 * destroys them newest first, either when it is destroyed or when asked to. A component deleted on
 * its own removes itself from its owner's list. Logged appends its name when destroyed, so the
 * order becomes visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Component.h"

namespace quillo {
namespace {

// Writes its name to a log when destroyed.
class Logged : public TComponent {
 public:
  Logged(TComponent* owner, const std::string& name, std::string& log)
      : TComponent(owner), log_(log) {
    SetName(name);
  }
  ~Logged() override { log_ += Name() + ";"; }

 private:
  std::string& log_;
};

TEST(ComponentTest, OwnersDestroyTheirComponentsLastFirst) {
  std::string log;
  {
    Logged form(nullptr, "form", log);
    new Logged(&form, "a", log);
    auto* b = new Logged(&form, "b", log);
    new Logged(b, "b1", log);
    new Logged(&form, "c", log);
    ASSERT_EQ(form.Components().size(), 3u);
    EXPECT_EQ(b->Owner(), &form);
  }
  // The owner's own destructor body runs first, then c, then b (which takes b1 with it), then a.
  EXPECT_EQ(log, "form;c;b;b1;a;");
}

TEST(ComponentTest, AComponentDestroyedAloneLeavesItsOwner) {
  std::string log;
  TComponent form;
  auto* a = new Logged(&form, "a", log);
  auto* b = new Logged(&form, "b", log);
  delete a;
  ASSERT_EQ(form.Components().size(), 1u);
  EXPECT_EQ(form.Components()[0], b);
  form.DestroyComponents();
  EXPECT_TRUE(form.Components().empty());
  EXPECT_EQ(log, "a;b;");
}

}  // namespace
}  // namespace quillo
