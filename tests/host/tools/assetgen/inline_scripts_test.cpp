/*
 * A table of small HTML snippets pins down which script elements count as inline and exactly which
 * text they yield, and fixed digests pin down the hash format. Exact text matters because a
 * browser hashes a script's content byte for byte when it checks a content security policy; one
 * lost space would block the script.
 */
#include "assetgen.h"

#include <gtest/gtest.h>

#include <array>

#include <string>
#include <vector>

namespace assetgen {
namespace {

TEST(InlineScripts, FindsScriptElementsWithoutSrc) {
  struct Case {
    const char* description;
    std::string_view html;
    // Expected texts in document order. An empty list means no inline script, while a list holding
    // "" means one script without text.
    std::vector<std::string_view> scripts;
  };
  const auto cases = std::to_array<Case>({
      {"plain and with attributes",
       "<script>a()</script><script id=\"_R_\" async>b()</script>",
       {"a()", "b()"}},
      {"the exact text, whitespace kept", "<script>\n  c();\n</script >", {"\n  c();\n"}},
      {"empty", "<script></script>", {""}},
      {"external scripts are left out",
       "<script src=\"/a.js\"></script><script SRC=x></script><script async src>x</script>",
       {}},
      {"a data-src attribute is not src", "<script data-src=\"/a.js\">d()</script>", {"d()"}},
      {"upper-case tags", "<SCRIPT>e()</SCRIPT>", {"e()"}},
      {"a > inside a quoted attribute", "<script data-x='a>b' id=\"c>d\">f()</script>", {"f()"}},
      {"text up to the first real end tag",
       "<script>x = \"</scripts>\"; y = 1</script>",
       {"x = \"</scripts>\"; y = 1"}},
      {"self-closing syntax still opens the element", "<script/>g()</script>", {"g()"}},
      {"not a script element", "<scripts>h()</scripts><script-x>i()</script-x>", {}},
      {"commented out", "<!-- <script>j()</script> --><script>k()</script>", {"k()"}},
      {"inside an attribute value", "<div title=\"<script>l()</script>\"></div>", {}},
      {"inside raw text", "<style>a::after{content:'<script>'}</style><title><script></title>", {}},
      {"unterminated runs to the end", "<script>m()", {"m()"}},
      {"no markup", "just text < and > signs", {}},
  });
  for (const Case& c : cases) {
    // Names the failing case in the output, since all cases share one EXPECT line.
    SCOPED_TRACE(c.description);
    EXPECT_EQ(inline_scripts(c.html), c.scripts);
  }
}

TEST(CspSha256, WritesTheHashSourceForm) {
  // Reference digests from `printf %s TEXT | openssl dgst -sha256 -binary | base64`.
  EXPECT_EQ(csp_sha256(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(csp_sha256("self.__boot=[]"), "'sha256-BrnPhleDWjgxsFzdcr6Lg/tFuWUaW5PhJAtUQfKa3GI='");
  // A 32-byte digest takes 44 base64 characters; with "sha256-" (7) and two quotes that makes 53.
  EXPECT_EQ(csp_sha256("self.__boot=[]").size(), 53u);
}

} // namespace
} // namespace assetgen
