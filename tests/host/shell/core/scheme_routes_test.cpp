/*
 * Checks how a URI of the app's scheme is sorted into asset, command, byte reply, drop or
 * not-found requests, and how the index of a dropped file is read. Both functions are called
 * directly with literal texts and need no set-up. The classifier's result is compared field by
 * field, according to its kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "scheme_routes.h"

namespace {

using shell::classify_scheme_request;
using shell::parse_drop_index;
using Kind = shell::SchemeRoute::Kind;

// Reserved paths match as whole segments: `/drop` lists the drop, but `/dropped` and `/ipc/more`
// fall through to assets. A path below `/drop/` that is not exactly an id and a decimal index is
// not found instead of becoming an asset.
TEST(SchemeRoutes, ClassifiesEachRequestOfTheAppOrigin) {
  struct Case {
    const char* uri;
    Kind kind;
    const char* path_or_id;
    std::size_t index;
  };
  const Case cases[] = {
      {"tevarion://localhost/index.html", Kind::Asset, "/index.html", 0},
      {"tevarion://localhost", Kind::Asset, "", 0},
      {"tevarion://localhost?_rsc=1", Kind::Asset, "?_rsc=1", 0},
      {"tevarion://localhost/kanban.txt?_rsc=x#f", Kind::Asset, "/kanban.txt?_rsc=x#f", 0},
      {"tevarion://localhost/__tevarion/ipc", Kind::Command, "", 0},
      {"tevarion://localhost/__tevarion/ipc?x=1", Kind::Command, "", 0},
      {"tevarion://localhost/__tevarion/ipc/more", Kind::Asset, "/__tevarion/ipc/more", 0},
      {"tevarion://localhost/__tevarion/reply/ab12", Kind::ByteReply, "ab12", 0},
      {"tevarion://localhost/__tevarion/reply/", Kind::ByteReply, "", 0},
      {"tevarion://localhost/__tevarion/reply", Kind::Asset, "/__tevarion/reply", 0},
      {"tevarion://localhost/__tevarion/drop", Kind::DropList, "", 0},
      {"tevarion://localhost/__tevarion/drop?t=1", Kind::DropList, "", 0},
      {"tevarion://localhost/__tevarion/drop/d1/0", Kind::DroppedFile, "d1", 0},
      {"tevarion://localhost/__tevarion/drop/d1/12", Kind::DroppedFile, "d1", 12},
      {"tevarion://localhost/__tevarion/dropped", Kind::Asset, "/__tevarion/dropped", 0},
      {"tevarion://localhost/__tevarion/drop/d1", Kind::NotFound, "", 0},
      {"tevarion://localhost/__tevarion/drop/d1/", Kind::NotFound, "", 0},
      {"tevarion://localhost/__tevarion/drop/d1/x", Kind::NotFound, "", 0},
      {"tevarion://localhost/__tevarion/drop/d1/0/1", Kind::NotFound, "", 0},
      {"tevarion://localhost.evil/index.html", Kind::NotFound, "", 0},
      {"tevarion://localhost:1/index.html", Kind::NotFound, "", 0},
      {"tevarion://other/__tevarion/ipc", Kind::NotFound, "", 0},
  };
  for (const auto& c : cases) {
    auto route = classify_scheme_request(c.uri);
    EXPECT_EQ(route.kind, c.kind) << c.uri;
    // `path`, `id` and `index` are compared just for the kinds that use them; for other kinds the
    // column is a filler.
    if (c.kind == Kind::Asset) {
      EXPECT_EQ(route.path, c.path_or_id) << c.uri;
    }
    if (c.kind == Kind::ByteReply || c.kind == Kind::DroppedFile) {
      EXPECT_EQ(route.id, c.path_or_id) << c.uri;
    }
    if (c.kind == Kind::DroppedFile) {
      EXPECT_EQ(route.index, c.index) << c.uri;
    }
  }
}

// Leading zeros are accepted, so "007" reads as 7. The largest accepted value is 2^64 - 1, the top
// of a 64-bit index; signs, spaces, hex and trailing characters give no value.
TEST(SchemeRoutes, DropIndexIsPlainDecimalThatFits) {
  EXPECT_EQ(parse_drop_index("0"), 0U);
  EXPECT_EQ(parse_drop_index("007"), 7U);
  EXPECT_EQ(parse_drop_index("18446744073709551615"), 18446744073709551615U);
  // One past the largest index would otherwise wrap round to a real file.
  for (const char* bad : {"", "18446744073709551616", "99999999999999999999999", "-1", "+1", " 1",
                          "1 ", "1a", "0x1", "1.0"})
    EXPECT_EQ(parse_drop_index(bad), std::nullopt) << bad;
}

} // namespace
