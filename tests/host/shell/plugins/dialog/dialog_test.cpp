/*
 * Checks that a path picked in a dialog becomes writable through the `fs` plug-in, and that
 * nothing beside it does. Environment variables take the place of the user's choice, which works
 * only in builds with `TEVARION_TEST_HOOKS`; other builds compile one skipped test. The dialog and
 * `fs` plug-ins are separate objects that share the app's config folder, and the picks pass
 * between them there.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../fs/plugin_test_support.h"
#include "shell/plugins.h"

namespace {

using namespace shell;
using namespace plugin_test;
namespace stdfs = std::filesystem;

#ifdef TEVARION_TEST_HOOKS

// Grants the path "**", so a refused write in these tests is not due to a narrow grant: the target
// itself has not been picked.
MatchedGrants everything() {
  return {{Scope{{nlohmann::json{{"path", "**"}}}, {}}}, std::nullopt};
}

// The dialog answers through the test hooks; the fs plug-in then admits the
// picks, also after a "restart" (new plug-ins on the same config folder).
class DialogTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running on plug-ins that are not initialised.
  // The folder is created because the tests write straight into it.
  void SetUp() override {
    ASSERT_TRUE(dialog->initialize(app).ok());
    ASSERT_TRUE(fs->initialize(app).ok());
    stdfs::create_directories(outside());
  }

  [[nodiscard]] stdfs::path outside() const { return root.path() / "outside"; }

  ReplyOutcome write_text(Plugin& plugin, const stdfs::path& path) {
    return invoke(plugin, app, "write_text_file",
                  Call{.args_json = nlohmann::json{{"path", path}, {"data", "{}"}}.dump(),
                       .grants = everything()});
  }

  // Declared first because `app` builds its paths from it. Members are destroyed in reverse order,
  // so the folder also outlives the app and both plug-ins.
  TempFolder root;
  FakeApp app{root.path() / "config", root.path() / "data"};
  std::unique_ptr<Plugin> dialog = plugins::dialog();
  std::unique_ptr<Plugin> fs = plugins::fs();
};

TEST_F(DialogTest, ASavePickAdmitsThatFileOnly) {
  const auto picked = outside() / "suite.xlsx";
  ScopedEnv env("TEVARION_TEST_SAVE_PATH", picked.string());
  auto saved = invoke(*dialog, app, "save", Call{.args_json = R"({"defaultPath":"suite.xlsx",
                           "filters":[{"name":"XLSX","extensions":["xlsx"]}]})"});
  // The payload is JSON text, so the expected path is dumped too, which adds the quotes and any
  // escapes.
  EXPECT_EQ(saved.payload, nlohmann::json(picked.string()).dump());

  EXPECT_EQ(write_text(*fs, picked).kind, ReplyOutcome::Kind::Value);
  EXPECT_TRUE(stdfs::exists(picked));
  // The sibling lies in the same folder as the pick, so this fails if a saved file were to admit
  // its parent folder.
  EXPECT_EQ(failure_of(write_text(*fs, outside() / "sibling.xlsx")),
            "Access to " + (outside() / "sibling.xlsx").string() + " is not allowed");
}

TEST_F(DialogTest, AFolderPickAdmitsWhatLiesBelowItAfterARestart) {
  const auto folder = outside() / "backups";
  stdfs::create_directories(folder);
  ScopedEnv env("TEVARION_TEST_OPEN_PATH", folder.string());
  auto opened = invoke(*dialog, app, "open",
                       Call{.args_json = R"({"options":{"directory":true,"multiple":false}})"});
  EXPECT_EQ(opened.payload, nlohmann::json(folder.string()).dump());

  // This `fs` plug-in did not exist when the folder was picked, so it can know of the pick only
  // from what was stored in the config folder.
  auto after_restart = plugins::fs();
  ASSERT_TRUE(after_restart->initialize(app).ok());
  EXPECT_EQ(write_text(*after_restart, folder / "tevarion-auto-backup.json").kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(failure_of(write_text(*after_restart, outside() / "next-to-backups.json")),
            "Access to " + (outside() / "next-to-backups.json").string() + " is not allowed");
}

// The value "cancel" acts as a closed dialog, not as a path. The absent file shows that cancelling
// records no pick.
TEST_F(DialogTest, CancellingAnswersNullAndAdmitsNothing) {
  ScopedEnv save("TEVARION_TEST_SAVE_PATH", "cancel");
  ScopedEnv open("TEVARION_TEST_OPEN_PATH", "cancel");
  EXPECT_EQ(invoke(*dialog, app, "save", Call{}).payload, "null");
  EXPECT_EQ(invoke(*dialog, app, "open", Call{.args_json = R"({"directory":true})"}).payload,
            "null");
  EXPECT_FALSE(stdfs::exists(root.path() / "config" / "picked-paths.json"));
}

// With `multiple` set, even a single pick is answered as a list of one, so the page can treat the
// result alike for one file or many.
TEST_F(DialogTest, MultipleAnswersAList) {
  const auto file = outside() / "a.json";
  ScopedEnv env("TEVARION_TEST_OPEN_PATH", file.string());
  auto opened = invoke(*dialog, app, "open", Call{.args_json = R"({"multiple":true})"});
  EXPECT_EQ(opened.payload, nlohmann::json::array({file.string()}).dump());
}

// The filter lacks `extensions`. A path is set all the same, so the failure stems from the options
// and not from a missing answer. `rfind(text, 0)` returning 0 means "starts with"; the detail
// after the prefix is left open.
TEST_F(DialogTest, MalformedOptionsAreRefused) {
  ScopedEnv env("TEVARION_TEST_SAVE_PATH", (outside() / "x").string());
  auto saved = invoke(*dialog, app, "save", Call{.args_json = R"({"filters":[{"name":"PDF"}]})"});
  EXPECT_EQ(failure_of(saved).rfind("invalid args `options` for command `plugin:dialog|save`: ", 0),
            0U)
      << failure_of(saved);
}

#else

// Shows up as skipped, so a build without the hooks does not look as if the dialog had been
// tested.
TEST(Dialog, NeedsTheTestHooks) {
  GTEST_SKIP() << "configure with -DTEVARION_TEST_HOOKS=ON";
}

#endif

} // namespace
