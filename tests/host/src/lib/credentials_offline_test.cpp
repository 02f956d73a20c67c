// The credential commands without a Secret Service: main() points the session
// bus at a socket that does not exist before anything can connect.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app_call.h"
#include "tevarion/credentials.h"
#include "tevarion/host.h"

namespace {

using nlohmann::json;
using shell::CommandCall;
using shell::Reply;
using shell::ReplyOutcome;

// Connecting to a path with no socket behind it fails at once with ENOENT, which is where "No such
// file or directory" in the expected texts comes from.
constexpr const char* k_no_bus = "unix:path=/nonexistent/tevarion-test-bus";

// The failure text the page would see, or "" for a value.
std::string failure_of(std::string name, std::string args_json) {
  // Goes through the same dispatch_command entry point for every case. A call that isn't taken is
  // recorded as a test failure, but the helper still goes on to wait for the reply.
  auto [call, future] = test_support::awaited_app_call(std::move(name), std::move(args_json));
  EXPECT_TRUE(tevarion::dispatch_command(std::move(call)).was_taken());
  // The time limit turns a lost reply into a text that matches no expected message, so the
  // comparison fails instead of the run hanging.
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    return "no answer within 30 s";
  ReplyOutcome outcome = future.get();
  // Every expected text is non-empty, so a command that unexpectedly succeeds yields "" and fails
  // the comparison.
  return outcome.kind == ReplyOutcome::Kind::Failure ? outcome.payload : "";
}

TEST(CredentialsOffline, EachCommandFailsWithTheServiceErrorWhenNoServiceIsReachable) {
  const std::string reason =
      "no keyring is available (Could not connect: No such file or directory)";
  EXPECT_EQ(failure_of("credential_read", R"({"entry":"u/a/b"})"),
            "Couldn't read the credential u/a/b: " + reason);
  EXPECT_EQ(failure_of("credential_write", R"({"entry":"u/a/b","secret":"s"})"),
            "Couldn't write the credential u/a/b: " + reason);
  EXPECT_EQ(failure_of("credential_delete", R"({"entry":"u/a/b"})"),
            "Couldn't delete the credential u/a/b: " + reason);
}

TEST(CredentialsOffline, BadArgumentsAreRefusedBeforeTheServiceIsAsked) {
  // Sits exactly on the limit, so adding one "e" gives the shortest name that is too long. The
  // expected message spells out 512, so it has to change together with the constant.
  const std::string longest(tevarion::k_max_credential_entry_size, 'e');
  struct Case {
    const char* command;
    // A list of key and value pairs becomes a JSON object: {{"entry", 7}} is sent as {"entry":7}.
    json args;
    std::string expected;
  };
  // The explicit length 3 in the NUL case keeps all of "a\0b"; built from the bare literal, the
  // string would end at "a" and pass as a valid name. A missing key and a null value are separate
  // cases because they give different messages.
  const Case cases[] = {
      {"credential_read", json::object(),
       "invalid args `entry` for command `credential_read`: command credential_read missing "
       "required key entry"},
      {"credential_read",
       {{"entry", ""}},
       "invalid args `entry` for command `credential_read`: the entry name is empty"},
      {"credential_delete",
       {{"entry", longest + "e"}},
       "invalid args `entry` for command `credential_delete`: the entry name is longer than 512 "
       "bytes"},
      // The longest name allowed gets as far as the service.
      {"credential_delete",
       {{"entry", longest}},
       "Couldn't delete the credential " + longest +
           ": no keyring is available (Could not connect: No such file or directory)"},
      {"credential_write",
       {{"entry", std::string("a\0b", 3)}, {"secret", "s"}},
       "invalid args `entry` for command `credential_write`: the entry name contains a NUL "
       "character"},
      {"credential_write",
       {{"entry", "u/a/b"}},
       "invalid args `secret` for command `credential_write`: command credential_write missing "
       "required key secret"},
      {"credential_write",
       {{"entry", "u/a/b"}, {"secret", nullptr}},
       "invalid args `secret` for command `credential_write`: [json.exception.type_error.302] "
       "type must be string, but is null"},
      {"credential_read",
       {{"entry", 7}},
       "invalid args `entry` for command `credential_read`: [json.exception.type_error.302] type "
       "must be string, but is number"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of(c.command, c.args.dump()), c.expected) << c.args.dump();
}

} // namespace

int main(int argc, char** argv) {
  // The final 1 replaces an address inherited from the desktop session. With 0 that address would
  // stay, and the write and delete cases could reach a real keyring.
  setenv("DBUS_SESSION_BUS_ADDRESS", k_no_bus, 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
