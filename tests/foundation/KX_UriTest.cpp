// Names cut into their eight parts and joined again.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/KX_Uri.h"
#include "support/LiveBlockGuard.h"

namespace {

struct Parts {
  KX_String scheme, user, password, host, path, query, fragment;
  int port = -1;
  int result = -1;

  explicit Parts(const char* text) {
    result = parseUri(text, scheme, user, password, host, port, path, query, fragment);
  }
  std::string compose() const {
    return composeUri(scheme, user, password, host, port, path, query, fragment).getText();
  }
};

class UriTest : public LiveBlockTest {};

TEST_F(UriTest, AllEightPartsParseAndComposeBack) {
  const char* text = "http://me:secret@example.org:8080/maps/level1.dat?mode=fast&x=1#top";
  Parts parts(text);
  ASSERT_EQ(parts.result, 0);
  EXPECT_STREQ(parts.scheme.getText(), "http");
  EXPECT_STREQ(parts.user.getText(), "me");
  EXPECT_STREQ(parts.password.getText(), "secret");
  EXPECT_STREQ(parts.host.getText(), "example.org");
  EXPECT_EQ(parts.port, 8080);
  EXPECT_STREQ(parts.path.getText(), "/maps/level1.dat");
  EXPECT_STREQ(parts.query.getText(), "mode=fast&x=1");
  EXPECT_STREQ(parts.fragment.getText(), "top");
  EXPECT_EQ(parts.compose(), text);
}

TEST_F(UriTest, SchemeCandidatesHostsAndPorts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* user;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"ftp://server/dir/f", "ftp", "", "server", 0, "/dir/f"},
      {"c:\\maps\\a.dat", "", "", "", 0, "c:/maps/a.dat"},  // a drive letter without two slashes is no scheme
      {"1a:b", "", "", "", 0, "1a:b"},
      {"//host/x", "", "", "host", 0, "/x"},
      {"//", "", "", "", 0, "//"},  // two slashes need a third character to start an authority
      {"s://me@h:0042", "s", "me", "h", 42, ""},
  };
  for (const Case& c : cases) {
    Parts parts(c.text);
    EXPECT_EQ(parts.result, 0) << c.text;
    EXPECT_STREQ(parts.scheme.getText(), c.scheme) << c.text;
    EXPECT_STREQ(parts.user.getText(), c.user) << c.text;
    EXPECT_STREQ(parts.host.getText(), c.host) << c.text;
    EXPECT_EQ(parts.port, c.port) << c.text;
    EXPECT_STREQ(parts.path.getText(), c.path) << c.text;
  }
  Parts marks("a?b?c#d#e");  // the last "#" cuts first, then the last "?"
  EXPECT_STREQ(marks.fragment.getText(), "e");
  EXPECT_STREQ(marks.query.getText(), "c#d");
  EXPECT_STREQ(marks.path.getText(), "a?b");
  EXPECT_NE(Parts("http://host:ab/x").result, 0);
  EXPECT_NE(Parts("http://host:/x").result, 0);  // an empty port isn't a number either
}

TEST_F(UriTest, ComposeWritesEachMarkOnce) {
  const KX_String none;
  EXPECT_STREQ(composeUri(none, none, none, none, 0, none, KX_String("a=b"), none).getText(), "a=b");
  EXPECT_STREQ(composeUri(none, none, none, none, 0, KX_String("p"), KX_String("?a"), KX_String("#f")).getText(),
               "p?a#f");
  // A user closing in "@" and a scheme in ":" get no second one; a host's
  // closing "/" goes, and a relative path gets one; a port of 0 is left out.
  EXPECT_STREQ(
      composeUri(KX_String("s:"), KX_String("me@"), KX_String("pw"), KX_String("h/"), 0, KX_String("x"), none, none)
          .getText(),
      "s://me:pw@h/x");
  EXPECT_STREQ(composeUri(none, KX_String("me"), none, KX_String("h"), 7, none, none, none).getText(), "//me@h:7");
}

// Random parts that the text can carry (a host, so that the scheme stays one;
// a path from "/"; query and fragment without their own marks) come back.
TEST_F(UriTest, RandomPartsSurviveTheRoundTrip) {
  std::mt19937 random(17);
  auto word = [&](const std::string& alphabet, int minimum) {
    std::string result;
    for (int n = minimum + static_cast<int>(random() % 6); n > 0; --n) result += alphabet[random() % alphabet.size()];
    return result;
  };
  for (int round = 0; round < 300; ++round) {
    const std::string user = word("abc.-", 0);
    const std::string texts[] = {random() % 2 ? word("abz", 1) + word("az09+-.", 0) : "",
                                 user,
                                 user.empty() ? "" : word("xyz1", 0),
                                 word("hqst.", 1),
                                 random() % 4 ? "/" + word("ab./", 0) : "",
                                 word("k=v&", 0),
                                 word("f?g", 0)};
    const int port = random() % 2 ? static_cast<int>(random() % 70000) : 0;
    KX_String in[7];
    for (int i = 0; i < 7; ++i) in[i] = KX_String(texts[i].c_str());
    const KX_String composed = composeUri(in[0], in[1], in[2], in[3], port, in[4], in[5], in[6]);
    Parts parts(composed.getText());
    const KX_String* out[] = {&parts.scheme, &parts.user,  &parts.password, &parts.host,
                              &parts.path,   &parts.query, &parts.fragment};
    ASSERT_EQ(parts.result, 0) << composed.getText();
    EXPECT_EQ(parts.port, port) << composed.getText();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i]->getText(), texts[i]) << composed.getText();
  }
}

}  // namespace
