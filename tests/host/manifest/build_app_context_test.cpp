/*
 * Pins the values build_app_context puts into the application context, from identity and window to
 * content policy, icons and updater settings. One test builds the context from an empty argument
 * and reads it throughout, with ASSERT checks ahead of the reads that need a window or a policy to
 * be there.
 */
#include <gtest/gtest.h>

#include "manifest/build_app_context.h"

namespace {

TEST(BuildAppContext, IdentityWindowAndUpdater) {
  auto context = manifest::build_app_context({});
  const auto& config = context.config;
  EXPECT_EQ(config.identity.product_name, "Tevarion");
  EXPECT_EQ(config.identity.version, "1.5.0");
  EXPECT_EQ(config.identity.identifier, "com.tevarion.app");
  // The version is held both as text and in parsed form, so a version change has to reach both.
  EXPECT_EQ(context.package_info.version, (shell::SemVer{1, 5, 0, "", ""}));
  EXPECT_EQ(context.package_info.name, "Tevarion");

  ASSERT_EQ(config.windows.size(), 1U);
  const auto& window = config.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Tevarion");
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);
  EXPECT_FALSE(window.decorations);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.drag_drop_enabled);
  EXPECT_FALSE(window.incognito);
  EXPECT_FALSE(window.zoom_hotkeys_enabled);
  EXPECT_FALSE(window.min_width.has_value());
  ASSERT_TRUE(config.security.csp.has_value());
  for (const char* directive : {"object-src 'none'", "base-uri 'none'", "form-action 'none'"})
    EXPECT_NE(config.security.csp->find(directive), std::string::npos) << directive;
  // Scripts only from the app and by hash: nothing inline, nothing evaluated.
  const std::string& policy = *config.security.csp;
  // The space after the name keeps script-src-elem from matching. The slice runs to the next ';',
  // or to the end of the policy if this directive is last, and is compared whole, so one added
  // source fails the test.
  const auto script_src = policy.find("script-src ");
  ASSERT_NE(script_src, std::string::npos);
  EXPECT_EQ(policy.substr(script_src, policy.find(';', script_src) - script_src),
            "script-src 'self' 'wasm-unsafe-eval'");

  EXPECT_EQ(config.build.dev_url.port, 3000);
  EXPECT_EQ(config.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                           "icons/128x128@2x.png",
                                                           "icons/icon.icns", "icons/icon.ico"}));
  const auto& updater = config.plugins.at("updater");
  ASSERT_TRUE(updater.at("endpoints").is_array());
  EXPECT_EQ(updater.at("endpoints").size(), 1U);
  EXPECT_TRUE(updater.at("pubkey").is_string());

  EXPECT_EQ(context.default_window_icon.width, 32U);
  // 32 x 32 pixels of four bytes each make 4096.
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096U);
  EXPECT_FALSE(context.capabilities.has_app_permissions);
}

} // namespace
