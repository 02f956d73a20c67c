/*
 * Plain value types that describe one application: its configuration, embedded front end, icons,
 * package data and capability table, gathered in a single aggregate that is moved into
 * `Builder::build` and later read by plug-ins through `App::context`. Configuration text and JSON
 * are owned here, while assets and images are views over bytes stored elsewhere. Two parsers turn
 * version and URL text into their structs and report failure through `Result`.
 */
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/capability.h"
#include "shell/result.h"

namespace shell {

// Equality compares all five fields, so 1.2.0+a and 1.2.0+b are unequal although they differ only
// in build metadata. No ordering is defined.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;
  std::string build;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};
Result<SemVer> parse_semver(std::string_view text);

struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;
  std::string text;
};
// Absolute URLs only ("scheme://host[:port][/path]").
Result<Url> parse_absolute_url(std::string_view text);

struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  // An empty coordinate means no position was given, which differs from 0, a real position.
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool prevent_overflow = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool use_https_scheme = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;
  std::optional<std::string> theme;
  std::optional<std::string> background_color;
  std::optional<std::string> user_agent;
  std::optional<std::string> data_directory;
};

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
};

struct BuildConfig {
  Url dev_url;
  std::string frontend_dist;
};

struct BundleConfig {
  std::vector<std::string> icons;
};

struct Config {
  Identity identity;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BuildConfig build;
  BundleConfig bundle;
  // The transparent comparator lets a `string_view` find an entry without building a `std::string`
  // first.
  std::map<std::string, nlohmann::json, std::less<>> plugins;
};

// Raw RGBA, 8 bits per channel, rows top to bottom.
struct Image {
  // Not owned: the pixels must outlive every copy of the image. At four bytes per pixel, 32 by 32
  // needs 4096 bytes; compute the product in `size_t`, since 32768 by 32768 already wraps 32 bits.
  std::span<const unsigned char> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
};

// Everything the shell needs to know about the application, built once.
struct AppContext {
  Config config;
  AssetTable assets;
  Image default_window_icon;
  std::optional<Image> app_icon;
  std::optional<Image> tray_icon;
  PackageInfo package_info;
  CapabilityTable capabilities;
};

} // namespace shell
