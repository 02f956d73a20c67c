/*
 * Checks the parsers for semantic versions and absolute URLs: good samples are compared part by
 * part, bad ones must give an error.
 */
#include <gtest/gtest.h>

#include "shell/context.h"

namespace {

TEST(SemVer, ParsesAndRefuses) {
  auto version = shell::parse_semver("1.5.0");
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(version.value(), (shell::SemVer{1, 5, 0, "", ""}));

  auto pre = shell::parse_semver("2.0.1-rc.1+build.7");
  ASSERT_TRUE(pre.ok());
  EXPECT_EQ(pre->pre, "rc.1");
  EXPECT_EQ(pre->build, "build.7");

  // Missing, empty, extra and non-numeric parts all fail, as do a leading zero and a "v" prefix.
  // The message quotes the input unchanged.
  for (const char* bad :
       {"", "1", "1.5", "1.5.x", "01.5.0", "1.5.0-", "1..0", "1.5.0.0", "v1.5.0"}) {
    auto parsed = shell::parse_semver(bad);
    ASSERT_FALSE(parsed.ok()) << bad;
    EXPECT_EQ(parsed.error().message, std::string("invalid version \"") + bad + "\"");
  }
}

TEST(Url, ParsesAbsoluteUrlsOnly) {
  auto url = shell::parse_absolute_url("http://localhost:3000/");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->host, "localhost");
  EXPECT_EQ(url->port, 3000);
  EXPECT_EQ(url->path, "/");
  // Port 99999 is above 65535, the highest a port can be.
  for (const char* bad :
       {"localhost:3000", "/index.html", "http://", "http://host:99999/", "ht tp://x/"})
    EXPECT_FALSE(shell::parse_absolute_url(bad).ok()) << bad;
}

} // namespace
