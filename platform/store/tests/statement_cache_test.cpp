// Statements kept prepared between uses: each use starts from the first row
// of a fresh read with nothing bound, and only on its own connection.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/store/database.h"
#include "testing/temp_home.h"

namespace {

using platform::store::Connection;
using platform::store::Statement;

constexpr char kCount[] = "SELECT count(*) FROM settings";
constexpr char kByName[] = "SELECT value FROM settings WHERE name=?1";
constexpr char kAll[] = "SELECT name FROM settings ORDER BY name";

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(a_.ok()) << a_.problem();
    ASSERT_TRUE(b_.ok()) << b_.problem();
    Put(b_, "a", "1");
    Put(b_, "b", "2");
  }
  static void Put(Connection& c, const std::string& name, const std::string& value) {
    Statement s(c.handle(), "INSERT OR REPLACE INTO settings(name, value) VALUES(?1, ?2)");
    ASSERT_TRUE(s.Bind(1, name).Bind(2, value).Run());
  }
  static std::int64_t Count(Connection& c) {
    Statement s(c.handle(), kCount);
    return s.Step() ? s.Int(0) : -1;
  }

  testing_support::TempHome home_;
  Connection a_{home_.path()}, b_{home_.path()};
};

// A statement left part-way through its rows holds no read of the file: a
// later use sees what another connection wrote since, from the first row.
TEST_F(StatementCacheTest, AReusedStatementStartsAFreshRead) {
  {
    Statement s(a_.handle(), kAll);
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Text(0), "a");
  }  // left on its first row
  Put(b_, "c", "3");
  Statement again(a_.handle(), kAll);
  std::string names;
  while (again.Step()) names += again.Text(0);
  EXPECT_EQ(names, "abc");
  EXPECT_EQ(Count(a_), 3);
}

// Nothing bound by an earlier use carries over to the next.
TEST_F(StatementCacheTest, BindingsDoNotCarryOver) {
  {
    Statement s(a_.handle(), kByName);
    ASSERT_TRUE(s.Bind(1, "a").Step());
    EXPECT_EQ(s.Text(0), "1");
  }
  Statement unbound(a_.handle(), kByName);
  EXPECT_FALSE(unbound.Step());  // name = NULL matches nothing
  EXPECT_FALSE(unbound.failed());
}

// Two uses of the same text at once get two statements; a statement that
// outlives its connection still finishes cleanly.
TEST_F(StatementCacheTest, StatementsInUseAreNeverShared) {
  Statement outer(a_.handle(), kAll), inner(a_.handle(), kAll);
  ASSERT_TRUE(outer.Step());
  ASSERT_TRUE(inner.Step());
  ASSERT_TRUE(inner.Step());
  EXPECT_EQ(outer.Text(0), "a");
  EXPECT_EQ(inner.Text(0), "b");
  ASSERT_TRUE(outer.Step());
  EXPECT_EQ(outer.Text(0), "b");

  auto gone = std::make_unique<Connection>(home_.path());
  auto left = std::make_unique<Statement>(gone->handle(), kCount);
  gone.reset();
  ASSERT_TRUE(left->Step());
  EXPECT_EQ(left->Int(0), 2);
  left.reset();
  EXPECT_EQ(Count(a_), 2);
}

}  // namespace
