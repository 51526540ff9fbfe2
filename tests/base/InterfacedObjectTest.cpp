/*
 * Tests reference-counted interface objects. An InterfacedObject starts at count zero, each
 * InterfacePtr adds one, and the last release destroys it. Free destroys an object nobody
 * references but raises while references remain. Supports asks an interface pointer for another
 * interface. The InterfaceCall helpers carry an exception across a call boundary as an HResult
 * plus a stored message, then raise it again as a plain Exception.
 */
#include "base/InterfacedObject.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/InterfaceCall.h"

#include <stdexcept>

namespace quillo {
namespace {

class IGreeter : public virtual IInterface {
 public:
  virtual std::string Greet() = 0;
};
class IOther : public virtual IInterface {};

// Counts its destructions so tests can see when it dies.
class Greeter : public InterfacedObject, public IGreeter {
 public:
  explicit Greeter(int& destroyed) : destroyed_(destroyed) {}
  std::string Greet() override { return "hello"; }

 protected:
  // The destructor is protected, so the object cannot be deleted directly; it ends through the
  // last release or through Free.
  ~Greeter() override { ++destroyed_; }

 private:
  int& destroyed_;
};

TEST(InterfacedObjectTest, LastReleaseDestroys) {
  int destroyed = 0;
  auto* object = new Greeter(destroyed);
  // A new object is not counted until an InterfacePtr takes it.
  EXPECT_EQ(object->RefCount(), 0);
  {
    InterfacePtr<IGreeter> first(object);
    InterfacePtr<IGreeter> second = first;
    EXPECT_EQ(object->RefCount(), 2);
    // Dropping one of two references leaves the object alive for the other.
    first.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(second->Greet(), "hello");
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(InterfacedObjectTest, FreeRefusesWhileReferenced) {
  int destroyed = 0;
  auto* object = new Greeter(destroyed);
  InterfacePtr<IGreeter> reference(object);
  try {
    // Free must not destroy the object while `reference` holds it; the object lives on until
    // reset.
    object->Free();
    FAIL() << "Free of a referenced object must raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TxInterfacedObject Invalid Pointer");
  }
  EXPECT_EQ(destroyed, 0);
  reference.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(InterfacedObjectTest, FreeDestroysAnObjectUsedAsObject) {
  int destroyed = 0;
  (new Greeter(destroyed))->Free();
  EXPECT_EQ(destroyed, 1);
}

TEST(InterfacedObjectTest, SupportsAnswersFromTheClassInterfaces) {
  int destroyed = 0;
  InterfacePtr<IGreeter> greeter(new Greeter(destroyed));
  EXPECT_TRUE(Supports<IGreeter>(greeter));
  EXPECT_FALSE(Supports<IOther>(greeter));
  // Converting to the base interface keeps the same object, so Supports can get back down to
  // IGreeter.
  InterfacePtr<IInterface> base = greeter;
  EXPECT_EQ(Supports<IGreeter>(base)->Greet(), "hello");
}

class EOwn : public Exception {
 public:
  using Exception::Exception;
};

TEST(InterfaceCallTest, FailureCrossesAsResultAndIsRaisedAgain) {
  EXPECT_EQ(GuardCall([] {}), S_OK);
  // GuardCall catches the exception, returns E_UNEXPECTED and keeps the message for LastCallError.
  const HResult result = GuardCall([] { throw EOwn("Open key before writing"); });
  EXPECT_EQ(result, E_UNEXPECTED);
  EXPECT_EQ(LastCallError(), "Open key before writing");
  try {
    // For a failing result, CheckCall raises again with the stored message.
    CheckCall(result);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Open key before writing");
    EXPECT_EQ(dynamic_cast<const EOwn*>(&e), nullptr);  // the caller sees a plain Exception
  }
}

TEST(InterfaceCallTest, SafeCallPassesValuesAndAnyExceptionsMessage) {
  EXPECT_EQ(SafeCall([] { return 42; }), 42);
  // SafeCall returns the callable's value and turns any exception into an Exception: a standard
  // exception keeps its what() text, and anything else gets "Unknown exception".
  EXPECT_THROW(SafeCall([] { throw EOwn("x"); }), Exception);
  try {
    SafeCall([]() -> int { throw std::out_of_range("index 7"); });
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "index 7");
  }
  try {
    SafeCall([] { throw 3; });
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unknown exception");
  }
}

}  // namespace
}  // namespace quillo
