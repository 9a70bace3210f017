/*
 * Table-driven checks of what the interface may do: which plugin calls pass for which window,
 * which addresses may be opened, how glob patterns match, and which file paths are admitted. The
 * call and address checks are plain functions returning a verdict, while the file scope is an
 * object that starts empty and grows with admit(). Refusals are compared by their full text, so
 * rewording a message breaks these tests.
 */
#include <gtest/gtest.h>

#include "context/permissions.h"

namespace nuvel::context {
namespace {

// The origin that passes: window label `main` and a true flag. The last two rows of the first
// table each change one of the two, and either change alone refuses a granted name.
const CallOrigin kMain{"main", true};

TEST(PermissionSet, AdmitsOnlyGrantedNamesFromTheInterfaceInWindowMain) {
  struct Case {
    const char* name;
    CallOrigin origin;
    bool allowed;
  } cases[] = {
      {"plugin:dialog|save", kMain, true},
      {"plugin:fs|write_text_file", kMain, true},
      {"plugin:fs|read_text_file", kMain, true},  // granted twice, behaves as once
      {"plugin:fs|scope-app-index", kMain, true},
      {"plugin:notification|notify", kMain, true},
      {"plugin:opener|open_url", kMain, true},
      {"plugin:window|request_user_attention", kMain, true},
      {"plugin:os|platform", kMain, true},
      {"plugin:fs|remove", kMain, false},
      {"plugin:window|set_title", kMain, false},
      {"plugin:window|close", kMain, false},
      {"plugin:shell|execute", kMain, false},
      {"plugin:dialog|Save", kMain, false},  // byte for byte
      {"plugin:dialog|save ", kMain, false},
      {"plugin:dialog", kMain, false},
      {"plugin:dialog|save", {"settings", true}, false},  // another window
      {"plugin:dialog|save", {"main", false}, false},     // a page not served from the embedded files
  };
  for (const auto& c : cases) {
    auto verdict = check_plugin_call(c.name, c.origin);
    EXPECT_EQ(verdict.ok(), c.allowed) << c.name << " from " << c.origin.window_label;
    if (!c.allowed) {
      // The refusal quotes the name exactly as sent, trailing space included, and leaves out the
      // origin, so a wrong window and an ungranted name read the same.
      EXPECT_EQ(verdict.error().text(), std::string("Command ") + c.name + " not allowed by ACL");
    }
  }
}

TEST(PermissionSet, TellsPluginCallsFromOwnCommands) {
  EXPECT_TRUE(is_plugin_call("plugin:fs|read_text_file"));
  // The prefix with its colon decides: a bare `plugin:` already counts, although it names no
  // plugin and no command.
  EXPECT_TRUE(is_plugin_call("plugin:"));
  EXPECT_FALSE(is_plugin_call("get_setting"));
  EXPECT_FALSE(is_plugin_call("Plugin:fs|read_text_file"));
}

TEST(OpenerScope, OpensMailTelephoneAndWebAddressesOnly) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.org/a?b#c", true},
      {"http://example.org", true},
      {"mailto:a@b.c", true},
      {"tel:+34600000000", true},
      {"http://", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"HTTPS://example.org", false},
      {" https://example.org", false},
      {"nuvel://app/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto verdict = check_open_url(c.url);
    EXPECT_EQ(verdict.ok(), c.allowed) << c.url;
    if (!c.allowed) {
      EXPECT_EQ(verdict.error().text(), std::string("Not allowed to open url ") + c.url);
    }
  }
}

TEST(GlobMatch, StarMatchesAnyRunIncludingNone) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_FALSE(glob_match("main", "mai"));
  EXPECT_TRUE(glob_match("*", ""));
  // The text after the last star must close the match: `c` ends `a-b-b-c`, while `a-b-b-` has no
  // `c` left for it.
  EXPECT_TRUE(glob_match("a*b*c", "a-b-b-c"));
  EXPECT_FALSE(glob_match("a*b*c", "a-b-b-"));
  // Many stars against a long miss stay fast (no exponential backtracking).
  EXPECT_FALSE(glob_match("*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

TEST(FsScope, AdmitsExactlyThePickedPaths) {
  FsScope scope;
  EXPECT_EQ(scope.check("/home/u/export.json").error().text(), "forbidden path: /home/u/export.json");
  scope.admit("/home/u/export.json");
  EXPECT_TRUE(scope.check("/home/u/export.json"));
  // Paths are compared as text and not resolved: `/home/u/x/../export.json` leads to the admitted
  // file and is still refused, as is its parent folder.
  for (const char* other : {"/home/u/export.json2", "/home/u/./export.json", "/home/u/x/../export.json", "/home/u/",
                            "home/u/export.json", "/home/u/.local/share/com.kestu.nuvel/vuro.db", ""}) {
    auto verdict = scope.check(other);
    ASSERT_FALSE(verdict) << other;
    EXPECT_EQ(verdict.error().text(), std::string("forbidden path: ") + other);
  }
}

}  // namespace
}  // namespace nuvel::context
