/*
 * Checks which links the opener plugin agrees to open and what it says when it refuses. A link
 * needs an accepted scheme and a match in the global scope, and refusal texts hide sensitive query
 * values. The tests that open or reveal something are compiled only with the test hooks, where a
 * log file named by an environment variable receives each request.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../fs/plugin_test_support.h"
#include "shell/plugins.h"

namespace {

using namespace shell;
using namespace plugin_test;
namespace stdfs = std::filesystem;

// The patterns go into the global scope, not the command's own list as in the file plugin tests.
MatchedGrants opener_scope() {
  MatchedGrants grants;
  grants.global_scope =
      Scope{{nlohmann::json{{"url", "mailto:*"}}, nlohmann::json{{"url", "tel:*"}},
             nlohmann::json{{"url", "http://*"}}, nlohmann::json{{"url", "https://*"}}},
            {}};
  return grants;
}

class OpenerTest : public ::testing::Test {
protected:
  ReplyOutcome open(const nlohmann::json& args, MatchedGrants grants = opener_scope()) {
    return invoke(*plugin, app, "open_url",
                  Call{.args_json = args.dump(), .grants = std::move(grants)});
  }

  TempFolder root;
  FakeApp app{root.path() / "config", root.path() / "data"};
  std::unique_ptr<Plugin> plugin = plugins::opener();
};

TEST_F(OpenerTest, RefusesWhatIsNotAnExternalLinkWithSecretsHidden) {
  // Parameters named key or token lose their value whatever their case, also when the name is
  // escaped: %65 is "e", so k%65y reads as key. A name without a value and the fragment after #
  // stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"file:///etc/passwd", "Not allowed to open URL file:///etc/passwd"},
      {"javascript:alert(1)", "Not allowed to open URL javascript:alert(1)"},
      {"ftp://files.example.com/a", "Not allowed to open URL ftp://files.example.com/a"},
      {"tevarion://localhost/index.html",
       "Not allowed to open URL tevarion://localhost/index.html"},
      {"https://example.com/a b", "Not allowed to open URL https://example.com/a b"},
      {"file:///x?key=abc&q=1&TOKEN=t0k#key=frag",
       "Not allowed to open URL file:///x?key=REDACTED&q=1&TOKEN=REDACTED#key=frag"},
      {"smb://host/share?k%65y=v&token",
       "Not allowed to open URL smb://host/share?k%65y=REDACTED&token"},
      {"no scheme at all", "Not allowed to open URL no scheme at all"},
  };
  for (auto [url, failure] : cases)
    EXPECT_EQ(failure_of(open({{"url", url}})), failure) << url;

  // The scheme list alone is not enough: the global scope must match too.
  EXPECT_EQ(failure_of(open({{"url", "https://example.com/?token=1"}}, MatchedGrants{})),
            "Not allowed to open URL https://example.com/?token=REDACTED");
  // The tel scheme is accepted with the full scope above, so this refusal comes from the narrower
  // scope alone.
  MatchedGrants mail_only;
  mail_only.global_scope = Scope{{nlohmann::json{{"url", "mailto:*"}}}, {}};
  EXPECT_EQ(failure_of(open({{"url", "tel:+100"}}, mail_only)), "Not allowed to open URL tel:+100");
  // Naming a program is refused even for a link that would otherwise open.
  EXPECT_EQ(failure_of(open({{"url", "https://example.com"}, {"with", "xterm"}})),
            "Not allowed to open URL https://example.com with a chosen program");
  EXPECT_EQ(failure_of(open(nlohmann::json::object())),
            "invalid args `url` for command `plugin:opener|open_url`: command "
            "plugin:opener|open_url missing required key url");
}

#ifdef TEVARION_TEST_HOOKS

std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(OpenerTest, OpensExternalLinksThroughTheTestLog) {
  const auto log = root.path() / "opened.log";
  ScopedEnv env("TEVARION_TEST_OPENED_LOG", log.string());
  // The log shows what is really opened: the key value is passed on unhidden, since only messages
  // are redacted, and the scheme HTTP comes out in lower case. Each link adds one line, in order.
  for (const char* url : {"https://example.com/a?key=k", "HTTP://example.com",
                          "mailto:qa@example.com", "tel:+15550100"})
    EXPECT_EQ(open({{"url", url}}).payload, "null") << url;
  EXPECT_EQ(read_text(log), "https://example.com/a?key=k\nhttp://example.com\n"
                            "mailto:qa@example.com\ntel:+15550100\n");
}

TEST_F(OpenerTest, RevealsAnExistingItem) {
  const auto log = root.path() / "opened.log";
  ScopedEnv env("TEVARION_TEST_OPENED_LOG", log.string());
  // The item has to exist, because the plugin reports a missing one, as the second half shows.
  std::ofstream(root.path() / "report.pdf") << "x";
  auto revealed =
      invoke(*plugin, app, "reveal_item_in_dir",
             Call{.args_json = nlohmann::json{{"path", root.path() / "report.pdf"}}.dump()});
  EXPECT_EQ(revealed.payload, "null");
  // The path is logged as a file URL with a "reveal" prefix, which tells it from an opened link.
  EXPECT_EQ(read_text(log), "reveal file://" + (root.path() / "report.pdf").string() + "\n");

  auto missing = invoke(*plugin, app, "reveal_item_in_dir",
                        Call{.args_json = nlohmann::json{{"path", root.path() / "gone"}}.dump()});
  EXPECT_EQ(failure_of(missing),
            "Couldn't reveal " + (root.path() / "gone").string() + ": No such file or directory");
}

#endif

} // namespace
