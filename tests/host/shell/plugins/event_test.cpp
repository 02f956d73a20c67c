/*
 * Checks how the event plug-in registers page callbacks, picks the ones an event is for and hands
 * them over as scripts. A test listens through `ask`, triggers an event by command or by a window
 * change sent through the fake app, then reads the recorded scripts with `delivered`. Listeners
 * are state inside the plug-in and last until they are unlistened or the page loads anew, so the
 * order of steps matters within a test. The fixture gives each test a fresh plug-in.
 */
#include <gtest/gtest.h>

#include "fake_app.h"
#include "shell/plugins.h"

namespace {

using shell::WindowEvent;
using test_support::failure;
using test_support::value_of;

class EventPlugin : public ::testing::Test {
protected:
  void SetUp() override {
    // The window is registered as a plain pointer to a fixture member, and before `initialize`, so
    // the plug-in finds it from the start.
    app.windows["main"] = &window;
    ASSERT_TRUE(plugin->initialize(app).ok());
  }
  nlohmann::json ask(std::string_view command, const nlohmann::json& args) {
    return value_of(test_support::call(*plugin, app, command, args));
  }
  // What each page callback received, in order.
  std::vector<std::string> delivered() {
    // Empties the record as it reads, so each call returns what has arrived since the last one.
    // Two checks in a row on the same delivery need a local copy.
    std::vector<std::string> scripts;
    for (auto& [label, script] : app.scripts)
      scripts.push_back(std::string(label).append(": ").append(script));
    app.scripts.clear();
    return scripts;
  }

  test_support::FakeApp app;
  test_support::FakeWindow window{"main"};
  // Declared last and therefore destroyed first, while the app it was initialised with and the
  // window still exist.
  std::unique_ptr<shell::Plugin> plugin = shell::plugins::event();
};

// `handler` is the callback number the page chose, `id` the number the plug-in gave the listener.
// The script carries both: the first as the argument of `__dispatch`, the second inside the event.
// Listeners are served in the order they were added.
TEST_F(EventPlugin, EmitReachesEveryListenerOfTheEventUntilUnlistened) {
  auto first = ask("listen", {{"event", "saved"}, {"handler", 7}});
  auto second = ask("listen", {{"event", "saved"}, {"handler", 8}});
  auto other = ask("listen", {{"event", "other"}, {"handler", 9}});
  ASSERT_TRUE(first.is_number() && second.is_number() && other.is_number());
  // Two listeners of the same event need different ids, or unlistening one would take the other
  // with it.
  EXPECT_NE(first, second);

  EXPECT_EQ(ask("emit", {{"event", "saved"}, {"payload", {{"n", 1}}}}), nullptr);
  EXPECT_EQ(delivered(),
            (std::vector<std::string>{"main: window.__TEVARION__.__dispatch(7, "
                                      "{\"event\":\"saved\",\"id\":" +
                                          first.dump() + ",\"payload\":{\"n\":1}})",
                                      "main: window.__TEVARION__.__dispatch(8, "
                                      "{\"event\":\"saved\",\"id\":" +
                                          second.dump() + ",\"payload\":{\"n\":1}})"}));

  EXPECT_EQ(ask("unlisten", {{"event", "saved"}, {"eventId", first}}), nullptr);
  // Unlistening again, or under another event's name, changes nothing.
  EXPECT_EQ(ask("unlisten", {{"event", "saved"}, {"eventId", first}}), nullptr);
  // `second` belongs to "saved", so naming "other" must leave it in place. The next emit proves it
  // by still reaching handler 8.
  EXPECT_EQ(ask("unlisten", {{"event", "other"}, {"eventId", second}}), nullptr);
  // An emit without a payload is delivered with `payload` null, so the key is present either way.
  EXPECT_EQ(ask("emit", {{"event", "saved"}}), nullptr);
  EXPECT_EQ(delivered(), (std::vector<std::string>{"main: window.__TEVARION__.__dispatch(8, "
                                                   "{\"event\":\"saved\",\"id\":" +
                                                   second.dump() + ",\"payload\":null})"}));
}

// The four listeners cover the forms a target can take here: an object with kind and label, a bare
// label, kind "Any", and none at all. The last two hear every `emit_to` below.
TEST_F(EventPlugin, EmitToReachesTheTargetAndListenersOfEverything) {
  ask("listen",
      {{"event", "e"}, {"handler", 1}, {"target", {{"kind", "Window"}, {"label", "main"}}}});
  ask("listen", {{"event", "e"}, {"handler", 2}, {"target", "settings"}});
  ask("listen", {{"event", "e"}, {"handler", 3}, {"target", {{"kind", "Any"}}}});
  ask("listen", {{"event", "e"}, {"handler", 4}});

  // Reads the character after "__dispatch(", which is 11 characters long, and turns it into a
  // number: "__dispatch(3, " gives 3. It takes one digit, so handlers in this test must stay below
  // 10.
  auto handlers = [&] {
    std::vector<int> seen;
    for (const auto& line : delivered())
      seen.push_back(line[line.find("__dispatch(") + 11] - '0');
    return seen;
  };
  // The listener was added with kind "Window" and is reached through kind "WebviewWindow": the
  // shared label "main" decides, not the kind.
  ask("emit_to", {{"event", "e"}, {"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}});
  EXPECT_EQ(handlers(), (std::vector<int>{1, 3, 4}));
  ask("emit_to", {{"event", "e"}, {"target", "settings"}});
  EXPECT_EQ(handlers(), (std::vector<int>{2, 3, 4}));
  // Sending to "Any" reaches listeners with a label as well, the same set as a plain `emit`.
  ask("emit_to", {{"event", "e"}, {"target", {{"kind", "Any"}}}});
  EXPECT_EQ(handlers(), (std::vector<int>{1, 2, 3, 4}));
  ask("emit", {{"event", "e"}});
  EXPECT_EQ(handlers(), (std::vector<int>{1, 2, 3, 4}));

  EXPECT_EQ(ask("emit_to", {{"event", "e"}}),
            failure("invalid args `target` for command `plugin:event|emit_to`: command "
                    "plugin:event|emit_to missing required key target"));
  // A kind that names a window is useless without a label, so it is refused instead of being taken
  // as "Any".
  EXPECT_EQ(ask("emit_to", {{"event", "e"}, {"target", {{"kind", "Window"}}}}),
            failure("invalid args `target` for command `plugin:event|emit_to`: target kind "
                    "Window needs a `label`"));
}

// Bad input is refused when the command is called, before a listener is stored or a script is
// sent. The looser checks look just for a failure and leave its wording open.
TEST_F(EventPlugin, RefusesBadNamesAndHandlers) {
  EXPECT_EQ(ask("listen", {{"event", "has space"}, {"handler", 1}}),
            failure("invalid args `event` for command `plugin:event|listen`: event name \"has "
                    "space\" may hold only letters, digits, \"-\", \"/\", \":\" and \"_\""));
  EXPECT_EQ(ask("emit", {{"event", ""}}).contains("failure"), true);
  EXPECT_EQ(ask("listen", {{"event", "ok"}, {"handler", "x"}}).contains("failure"), true);
  EXPECT_EQ(ask("listen", {{"event", "ok"}}),
            failure("invalid args `handler` for command `plugin:event|listen`: command "
                    "plugin:event|listen missing required key handler"));
}

TEST_F(EventPlugin, WindowChangesReachListenersAndAPageLoadDropsThem) {
  ask("listen", {{"event", "tevarion://resize"},
                 {"handler", 5},
                 {"target", {{"kind", "Window"}, {"label", "main"}}}});
  ask("listen", {{"event", "tevarion://move"}, {"handler", 6}});
  ask("listen", {{"event", "tevarion://focus"}, {"handler", 7}});
  ask("listen", {{"event", "tevarion://blur"}, {"handler", 8}});
  // This is the size the window itself reports. It differs from the 640 by 480 sent below, so the
  // test can tell a payload taken from the event from one read off the window.
  window.current.inner_size = {1280, 760};

  app.send({"main", WindowEvent::Kind::Resized, {{"width", 640}, {"height", 480}}});
  app.send({"main", WindowEvent::Kind::Moved, {{"x", 3}, {"y", 4}}});
  app.send({"main", WindowEvent::Kind::Focused, nullptr});
  app.send({"main", WindowEvent::Kind::Blurred, nullptr});
  // Maximizing need not change the size the page saw last; it hears of it anyway.
  app.send({"main", WindowEvent::Kind::StateChanged, {{"maximized", true}}});
  auto lines = delivered();
  // Five changes give five scripts, one each. Handler 5 is called twice, for the resize and for
  // the state change, and the lines keep the order of sending.
  ASSERT_EQ(lines.size(), 5U);
  // The JSON library sorts object keys, so "height" precedes "width" although the event was built
  // the other way round. The id is 1 because this was the first listener of a fresh plug-in.
  EXPECT_NE(lines[0].find("__dispatch(5, {\"event\":\"tevarion://resize\",\"id\":1,"
                          "\"payload\":{\"height\":480,\"width\":640}})"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("__dispatch(6, {\"event\":\"tevarion://move\",\"id\":2,"
                          "\"payload\":{\"x\":3,\"y\":4}})"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("__dispatch(7, {\"event\":\"tevarion://focus\""), std::string::npos);
  EXPECT_NE(lines[3].find("__dispatch(8, {\"event\":\"tevarion://blur\""), std::string::npos);
  // The state change carried no size, so the payload is the window's own 1280 by 760 and not the
  // 640 by 480 sent earlier.
  EXPECT_NE(lines[4].find("__dispatch(5, {\"event\":\"tevarion://resize\",\"id\":1,"
                          "\"payload\":{\"height\":760,\"width\":1280}})"),
            std::string::npos)
      << lines[4];

  // Another window's change is not for listeners that target "main".
  app.send({"settings", WindowEvent::Kind::Resized, {{"width", 1}, {"height", 1}}});
  EXPECT_TRUE(delivered().empty());

  // A page load drops the listeners, as their callbacks belonged to the page that went. Neither
  // the resize nor the emitted move that follows may then produce a script.
  app.send({"main", WindowEvent::Kind::PageLoaded, {{"uri", "tevarion://localhost/"}}});
  app.send({"main", WindowEvent::Kind::Resized, {{"width", 10}, {"height", 10}}});
  ask("emit", {{"event", "tevarion://move"}});
  EXPECT_TRUE(delivered().empty());
}

// The close waits for a page only when one listens, and only until that page goes.
TEST_F(EventPlugin, AClosingWindowWaitsOnlyForAPageThatListens) {
  app.send({"main", WindowEvent::Kind::CloseRequested, nullptr});
  // With nobody listening the window is not asked to hold its close, as no page would ever answer.
  EXPECT_TRUE(window.calls.empty());

  ask("listen", {{"event", "tevarion://close-requested"}, {"handler", 4}});
  app.send({"main", WindowEvent::Kind::CloseRequested, nullptr});
  // The close is held and the page is told about it; both are needed, since a held close waits for
  // the page to act.
  EXPECT_EQ(window.calls, std::vector<std::string>{"hold_close_for_page"});
  auto lines = delivered();
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NE(lines[0].find("__dispatch(4, {\"event\":\"tevarion://close-requested\""),
            std::string::npos)
      << lines[0];

  // Cleared so that the last check sees just the calls made after the page load.
  window.calls.clear();
  app.send({"main", WindowEvent::Kind::PageLoaded, {{"uri", "tevarion://localhost/"}}});
  app.send({"main", WindowEvent::Kind::CloseRequested, nullptr});
  // The load removed the listener, so a new close request is no longer held for it.
  EXPECT_TRUE(window.calls.empty());
}

} // namespace
