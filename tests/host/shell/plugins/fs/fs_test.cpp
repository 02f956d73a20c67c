/*
 * Runs the file plugin on real temporary folders and checks both its reply and what is left on
 * disk. Each test has its own root with a config and a data path, and sends a command either as
 * JSON arguments or as a raw body with path and options in headers. Both helpers grant every path
 * in the table, so an access refusal through them comes from the plugin's own limits: the app
 * folders and the recorded picks. Staged writes need an order of calls: start, then any appends,
 * then commit or discard.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "plugin_test_support.h"
#include "shell/plugins.h"
#include "shell_fs/paths.h"
#include "shell_fs/picked_paths.h"

namespace {

using namespace shell;
using namespace plugin_test;
namespace stdfs = std::filesystem;

// One allow pattern that matches any path, no deny pattern and no global scope. With the table
// this open, a test sees the path rules behind it.
MatchedGrants everything() {
  return {{Scope{{nlohmann::json{{"path", "**"}}}, {}}}, std::nullopt};
}

// A file that can't be opened reads as an empty string, so compare with non-empty text to prove
// that a file exists.
std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds NUL, line ends and bytes that are not valid UTF-8, so a transfer that treats the content
// as text or as a C string would change it.
std::string all_byte_values() {
  std::string bytes;
  for (int i = 0; i < 256; ++i)
    bytes.push_back(static_cast<char>(i));
  return bytes;
}

class FsPluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Only the config folder is made here. The data folder is left out, so a test that prepares
    // files there must create it first, and the round trip shows a recursive mkdir creating it.
    stdfs::create_directories(config());
    ASSERT_TRUE(plugin->initialize(app).ok());
  }

  [[nodiscard]] stdfs::path config() const { return root.path() / "config"; }
  [[nodiscard]] stdfs::path data() const { return root.path() / "data"; }

  // Sends everything, file content included, inside the JSON arguments; bytes travel as an array
  // of numbers.
  ReplyOutcome json_call(std::string_view command, const nlohmann::json& args) {
    return invoke(*plugin, app, command, Call{.args_json = args.dump(), .grants = everything()});
  }
  // Sends the content as the raw body and leaves the JSON arguments empty. Null options leave the
  // header out altogether, which is not the same as sending an empty object.
  ReplyOutcome bytes_call(std::string_view command, std::string bytes, const std::string& path,
                          const nlohmann::json& options = nullptr) {
    Headers headers{{"path", path}};
    if (!options.is_null())
      headers.emplace_back("options", options.dump());
    return invoke(*plugin, app, command,
                  Call{.args_json = "{}",
                       .grants = everything(),
                       .body = std::move(bytes),
                       .headers = std::move(headers)});
  }

  // Must stay the first member: the initialiser of `app` calls config() and data(), which read
  // `root`. Members are destroyed in reverse, so the plugin goes before its folder is removed.
  TempFolder root;
  FakeApp app{config(), data()};
  std::unique_ptr<Plugin> plugin = plugins::fs();
};

// Makes a relative path count from data(); without a base directory a relative path is refused.
const nlohmann::json k_app_data = {{"baseDir", "AppData"}};

TEST_F(FsPluginTest, EvidenceRoundTripUnderTheDataFolder) {
  // The question is asked before the data folder itself exists: a missing parent gives "false",
  // not a failure.
  auto folder = json_call("exists", {{"path", "evidence/local-guest"}, {"options", k_app_data}});
  EXPECT_EQ(folder.payload, "false");
  auto made = json_call("mkdir", {{"path", "evidence/local-guest"},
                                  {"options", {{"baseDir", "AppData"}, {"recursive", true}}}});
  EXPECT_EQ(made.kind, ReplyOutcome::Kind::Value) << made.payload;

  auto written =
      bytes_call("write_file", all_byte_values(), "evidence/local-guest/item-1", k_app_data);
  EXPECT_EQ(written.kind, ReplyOutcome::Kind::Value) << written.payload;
  EXPECT_EQ(read_text(data() / "evidence" / "local-guest" / "item-1"), all_byte_values());

  auto read =
      json_call("read_file", {{"path", "evidence/local-guest/item-1"}, {"options", k_app_data}});
  // File content comes back as raw bytes rather than as a JSON value, so the payload can be
  // compared directly.
  EXPECT_EQ(read.kind, ReplyOutcome::Kind::Bytes);
  EXPECT_EQ(read.payload, all_byte_values());
  // The same file is reached by its absolute path without options, which shows that AppData and
  // data() are one folder.
  EXPECT_EQ(
      json_call("exists", {{"path", (data() / "evidence/local-guest/item-1").string()}}).payload,
      "true");

  auto removed =
      json_call("remove", {{"path", "evidence/local-guest/item-1"}, {"options", k_app_data}});
  EXPECT_EQ(removed.kind, ReplyOutcome::Kind::Value);
  EXPECT_FALSE(stdfs::exists(data() / "evidence" / "local-guest" / "item-1"));
}

TEST_F(FsPluginTest, FailuresNameThePathAndTheSystemsReason) {
  stdfs::create_directories(data() / "full");
  // This one file serves several rows: it makes the folder non-empty for the plain remove, and it
  // is the existing target for createNew.
  std::ofstream(data() / "full" / "file") << "x";
  const auto missing = (data() / "evidence" / "never-written").string();
  const auto full = (data() / "full").string();
  // One command with its arguments and the exact text expected back. The path in the text is the
  // resolved absolute one, followed by the system's reason where a system call failed.
  struct Case {
    const char* command;
    nlohmann::json args;
    std::string failure;
  };
  // The rows cover three kinds of failure: system errors, refused access and bad arguments. The
  // picks file is refused although it lies in the config folder, since a page that could write it
  // could grant itself paths. In the byte array 256 is the first number that no longer fits a
  // byte.
  const Case cases[] = {
      {"read_file",
       {{"path", missing}},
       "Couldn't read file " + missing + ": No such file or directory"},
      {"read_file", {{"path", full}}, "Couldn't read file " + full + ": Is a directory"},
      {"mkdir",
       {{"path", missing + "/deeper"}},
       "Couldn't create folder " + missing + "/deeper: No such file or directory"},
      {"mkdir", {{"path", full}}, "Couldn't create folder " + full + ": File exists"},
      {"remove", {{"path", full}}, "Couldn't remove " + full + ": Directory not empty"},
      {"write_text_file",
       {{"path", missing + "/x"}, {"data", "t"}},
       "Couldn't write file " + missing + "/x: No such file or directory"},
      {"write_text_file",
       {{"path", full}, {"data", "t"}},
       "Couldn't write file " + full + ": Is a directory"},
      {"write_text_file",
       {{"path", missing}, {"data", "t"}, {"options", {{"create", false}}}},
       "Couldn't write file " + missing + ": No such file or directory"},
      {"write_text_file",
       {{"path", full + "/file"}, {"data", "t"}, {"options", {{"createNew", true}}}},
       "Couldn't write file " + full + "/file: File exists"},
      {"write_text_file",
       {{"path", "/etc/hostname"}, {"data", "t"}},
       "Access to /etc/hostname is not allowed"},
      {"read_file", {{"path", "evidence/x"}}, "Path evidence/x is not absolute"},
      {"exists",
       {{"path", (config() / "picked-paths.json").string()}},
       "Access to " + (config() / "picked-paths.json").string() + " is not allowed"},
      {"mkdir",
       {{"path", full}, {"options", {{"recursive", "yes"}}}},
       "invalid args `options` for command `plugin:fs|mkdir`: recursive must be a boolean"},
      {"write_file",
       {{"path", full + "/b"}, {"data", {1, 256}}},
       "invalid args `data` for command `plugin:fs|write_file`: expected an array of bytes"},
      {"open",
       {{"path", full + "/file"}},
       "File handles are not supported: use read_file or write_file"},
      {"write", {{"rid", 1}}, "File handles are not supported: use read_file or write_file"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of(json_call(c.command, c.args)), c.failure) << c.command << " " << c.args;
  // Shows that the refused calls changed nothing: had the createNew row gone through, the file
  // would now hold "t".
  EXPECT_EQ(read_text(data() / "full" / "file"), "x");
}

TEST_F(FsPluginTest, RemovingWhatIsAlreadyGoneCountsAsRemoved) {
  // Both modes must agree that a missing target is a success, so a caller can repeat a remove
  // without checking first. Not even the parent folders exist here.
  for (bool recursive : {false, true}) {
    auto removed =
        json_call("remove", {{"path", "evidence/local-guest/gone"},
                             {"options", {{"baseDir", "AppData"}, {"recursive", recursive}}}});
    EXPECT_EQ(removed.kind, ReplyOutcome::Kind::Value) << removed.payload;
  }
}

TEST_F(FsPluginTest, RecursiveRemoveTakesLinksNotWhatTheyPointAt) {
  // Lies outside the app folders, so a remove that followed a link would destroy something the
  // page has no access to.
  TempFolder elsewhere;
  std::ofstream(elsewhere.path() / "keep.txt") << "keep";
  stdfs::create_directories(data() / "tree" / "sub");
  std::ofstream(data() / "tree" / "sub" / "f") << "f";
  // Sits inside the tree that is removed recursively, so the walk meets a link to a folder and
  // must unlink it instead of descending.
  stdfs::create_directory_symlink(elsewhere.path(), data() / "tree" / "out");
  // Covers the other case, where the link itself is the path named in the command.
  stdfs::create_symlink(elsewhere.path() / "keep.txt", data() / "link-to-keep");

  EXPECT_EQ(json_call("remove", {{"path", (data() / "link-to-keep").string()}}).kind,
            ReplyOutcome::Kind::Value);
  auto removed = json_call(
      "remove", {{"path", "tree"}, {"options", {{"baseDir", "AppData"}, {"recursive", true}}}});
  EXPECT_EQ(removed.kind, ReplyOutcome::Kind::Value) << removed.payload;
  EXPECT_FALSE(stdfs::exists(data() / "tree"));
  // symlink_status looks at the link and not at its target, so a link left dangling would also be
  // caught here.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(data() / "link-to-keep")));
  EXPECT_EQ(read_text(elsewhere.path() / "keep.txt"), "keep");
}

TEST_F(FsPluginTest, WritesReplaceWholeFilesOrAppend) {
  stdfs::create_directories(data());
  const auto file = (data() / "backup.json").string();
  // Longer than the new content on purpose: 27 characters against 7, so writing over the start
  // without cutting the rest would leave a visible tail.
  std::ofstream(file) << "an older and longer content";
  // Owner-only access is set before the write and checked after it, because a replacement file
  // created with default permissions could open a private file to others.
  stdfs::permissions(file, stdfs::perms::owner_read | stdfs::perms::owner_write);

  EXPECT_EQ(json_call("write_text_file", {{"path", file}, {"data", "{\"v\":2}"}}).kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(read_text(file), "{\"v\":2}");
  EXPECT_EQ(stdfs::status(file).permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write);
  // Nothing is left behind by the replacement.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(data()), stdfs::directory_iterator()), 1);

  // Append is tried over three routes that must add up in the same file: raw bytes, raw text, and
  // below them a JSON array of numbers.
  EXPECT_EQ(bytes_call("write_file", "+more", file, {{"append", true}}).kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(bytes_call("write_text_file", "+text", file, {{"append", true}}).kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(
      json_call("write_file", {{"path", file}, {"data", {0, 255}}, {"options", {{"append", true}}}})
          .kind,
      ReplyOutcome::Kind::Value);
  // The length is given because the NUL would otherwise end the literal: 7 bytes of JSON, 5 of
  // "+more", 5 of "+text" and the 2 appended bytes make 19.
  EXPECT_EQ(read_text(file), std::string("{\"v\":2}+more+text\0\xff", 19));
}

TEST_F(FsPluginTest, AStagedWriteReplacesTheFileOnlyWhenCommitted) {
  stdfs::create_directories(data());
  const auto file = (data() / "backup.json").string();
  std::ofstream(file) << "the last good backup";
  stdfs::permissions(file, stdfs::perms::owner_read | stdfs::perms::owner_write);
  // Names the final file in every stage; the caller never sees or chooses the path of the staging
  // file.
  auto staged = [&](std::string bytes, const char* stage) {
    return bytes_call("write_file", std::move(bytes), file, {{"stage", stage}});
  };
  // Counts what lies in the data folder. One entry means that only backup.json is there and no
  // staging file remains.
  auto entries = [&] {
    return std::distance(stdfs::directory_iterator(data()), stdfs::directory_iterator());
  };

  // A write cut short and discarded leaves the old file and nothing beside it.
  EXPECT_EQ(staged("{\"half", "start").kind, ReplyOutcome::Kind::Value);
  // The new bytes go to the staging file, so the target keeps its old content until a commit.
  EXPECT_EQ(read_text(file), "the last good backup");
  EXPECT_EQ(staged("", "discard").kind, ReplyOutcome::Kind::Value);
  EXPECT_EQ(entries(), 1);

  // A leftover staging file is started over, not appended to.
  EXPECT_EQ(staged("stale", "start").kind, ReplyOutcome::Kind::Value);
  // A second start without a discard in between drops "stale"; otherwise it would turn up in the
  // committed content.
  EXPECT_EQ(staged("{\"v\":", "start").kind, ReplyOutcome::Kind::Value);
  // The explicit length of 4 keeps the NUL and the byte after it, which proves that appended
  // chunks are binary too.
  EXPECT_EQ(staged(std::string("2,\0\xff", 4), "append").kind, ReplyOutcome::Kind::Value);
  EXPECT_EQ(staged("}", "append").kind, ReplyOutcome::Kind::Value);
  EXPECT_EQ(read_text(file), "the last good backup");
  EXPECT_EQ(staged("", "commit").kind, ReplyOutcome::Kind::Value);
  // The three chunks join in order: 5 bytes from start, 4 and then 1 from the appends, which makes
  // 10.
  EXPECT_EQ(read_text(file), std::string("{\"v\":2,\0\xff}", 10));
  EXPECT_EQ(stdfs::status(file).permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write);
  EXPECT_EQ(entries(), 1);

  // The commit used up the staging file, so append and commit without a new start both fail. The
  // message names the target, not the staging file.
  EXPECT_EQ(failure_of(staged("x", "append")),
            "Couldn't write file " + file + ": No such file or directory");
  EXPECT_EQ(failure_of(staged("", "commit")),
            "Couldn't write file " + file + ": No such file or directory");
  // An unknown stage is an argument error, reported before it can be taken for a plain write.
  EXPECT_EQ(failure_of(staged("x", "later")),
            "invalid args `options` for command `plugin:fs|write_file`: stage must be start, "
            "append, commit or discard");
}

TEST_F(FsPluginTest, AStagedWriteIsHeldToTheTargetsScopeAndNeverFollowsALink) {
  TempFolder elsewhere;
  const stdfs::path picked = elsewhere.path() / "backup.json";
  // Recorded through a separate store object after SetUp has initialised the plugin, so the plugin
  // must notice a pick made while it is running.
  fs::PickedPaths picks(config() / fs::PickedPaths::k_file_name);
  ASSERT_TRUE(picks.record({picked}, fs::PickKind::File).ok());
  // The staging file beside a picked file is the host's own, not the page's.
  EXPECT_EQ(bytes_call("write_file", "{}", picked.string(), {{"stage", "start"}}).kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(bytes_call("write_file", "", picked.string(), {{"stage", "commit"}}).kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(read_text(picked), "{}");
  // A sibling of the picked file. Picking one file opens neither its folder nor other names in it,
  // and a staged write is checked already at start.
  const auto other = (elsewhere.path() / "other.json").string();
  EXPECT_EQ(failure_of(bytes_call("write_file", "x", other, {{"stage", "start"}})),
            "Access to " + other + " is not allowed");

  // A link planted where the staging file goes is replaced, its target untouched.
  std::ofstream(elsewhere.path() / "victim") << "keep";
  stdfs::create_symlink(elsewhere.path() / "victim", fs::staging_path(picked));
  // Append must use the staging file that is there, so it refuses a link with the system's link
  // error instead of writing through it.
  EXPECT_EQ(failure_of(bytes_call("write_file", "x", picked.string(), {{"stage", "append"}})),
            "Couldn't write file " + picked.string() + ": Too many levels of symbolic links");
  // Start makes the staging file afresh, which replaces the link. The check below shows that
  // neither call reached the linked file.
  EXPECT_EQ(bytes_call("write_file", "new", picked.string(), {{"stage", "start"}}).kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(read_text(elsewhere.path() / "victim"), "keep");
}

TEST_F(FsPluginTest, BytesCallsTakeTheirArgumentsFromHeaders) {
  // With a raw body the path is looked up in the headers alone, and the error names the missing
  // header.
  auto no_path = invoke(*plugin, app, "write_file",
                        Call{.args_json = "{}", .grants = everything(), .body = "x"});
  EXPECT_EQ(failure_of(no_path),
            "invalid args `path` for command `plugin:fs|write_file`: missing header path");
  // A lone brace is not complete JSON, so the options are refused before the relative path "a" is
  // looked at.
  auto bad_options = invoke(*plugin, app, "write_file",
                            Call{.args_json = "{}",
                                 .grants = everything(),
                                 .body = "x",
                                 .headers = {{"path", "a"}, {"options", "{"}}});
  EXPECT_EQ(failure_of(bad_options),
            "invalid args `options` for command `plugin:fs|write_file`: the header is not JSON");
  EXPECT_EQ(failure_of(bytes_call("write_file", "x", "/etc/passwd")),
            "Access to /etc/passwd is not allowed");
}

TEST_F(FsPluginTest, TheTablesScopeStillApplies) {
  // The call carries no grants, and the data folder is refused although the plugin's own rules
  // would admit it. Both checks have to agree.
  auto refused = invoke(*plugin, app, "exists",
                        Call{.args_json = nlohmann::json{{"path", data().string()}}.dump()});
  EXPECT_EQ(failure_of(refused), "Access to " + data().string() + " is not allowed");
}

TEST_F(FsPluginTest, ReadTextFileGivesAString) {
  stdfs::create_directories(data());
  std::ofstream(data() / "t.txt") << "héllo";
  auto text = json_call("read_text_file", {{"path", (data() / "t.txt").string()}});
  // The payload is a JSON string, so the quotes belong to it, and the accented letter stays as
  // UTF-8 instead of becoming an escape.
  EXPECT_EQ(text.payload, "\"héllo\"");
}

TEST_F(FsPluginTest, PicksMadeInADialogAreAdmitted) {
  TempFolder elsewhere;
  fs::PickedPaths picks(config() / fs::PickedPaths::k_file_name);
  // The file does not exist yet when it is recorded, as with a save dialog, and the write below
  // creates it.
  ASSERT_TRUE(picks.record({elsewhere.path() / "report.pdf"}, fs::PickKind::File).ok());
  EXPECT_EQ(bytes_call("write_file", "%PDF", (elsewhere.path() / "report.pdf").string()).kind,
            ReplyOutcome::Kind::Value);
  EXPECT_EQ(read_text(elsewhere.path() / "report.pdf"), "%PDF");
  // Same folder and same stem but another extension: a file pick covers exactly the path that was
  // chosen.
  EXPECT_EQ(failure_of(bytes_call("write_file", "x", (elsewhere.path() / "report.txt").string())),
            "Access to " + (elsewhere.path() / "report.txt").string() + " is not allowed");
}

} // namespace
