/*
 * Checks how text typed into the address bar becomes a URL, and whether it counts as a web
 * address. One table drives both functions, and each row is checked against them separately,
 * because the answers can differ: a.b gets an https URL yet is not taken for an address. A second
 * test pins the shape of the search address that the table's search rows are built on.
 */
#include "web/address_input.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

struct AddressCase {
  const char* typed;
  QString url;  // what normalizeUrlInput gives; a "?" prefix stands for the search address
  bool address;
};

// Swaps a leading "?" for the build's search address, so "?localhost+test" becomes that address
// followed by localhost+test. The table thus holds for whichever search address the build carries.
QString expected(const QString& url) {
  return url.startsWith(QLatin1Char('?')) ? webSearchAddress() + url.mid(1) : url;
}

TEST(AddressInputTest, EachTypedTextLoadsItsUrlAndOnlyRealAddressesAreOfferedAsSuch) {
  const AddressCase cases[] = {
      {"  ", "", false},
      {"localhost:3000", "http://localhost:3000", true},
      {"192.0.2.20:8080/admin", "http://192.0.2.20:8080/admin", true},
      {"999.1.1.1", "http://999.1.1.1", true},
      {"myapp.test", "http://myapp.test", true},
      {"printer.local", "http://printer.local", true},
      {"api.localhost", "http://api.localhost", true},
      {"0.0.0.0:5000", "http://0.0.0.0:5000", true},
      {"example.com/docs?x=1", "https://example.com/docs?x=1", true},
      {"a.b", "https://a.b", false},
      {"foo.c1", "https://foo.c1", false},
      {"1.2.3", "https://1.2.3", false},
      {"FTP://host/file", "FTP://host/file", false},
      {"file:///tmp/x", "file:///tmp/x", false},
      {"HTTPS://Example.com", "HTTPS://Example.com", true},
      {"how to bake bread", "?how+to+bake+bread", false},
      {"localhost test", "?localhost+test", false},
      {"mailto:someone", "?mailto%3Asomeone", false},
      {"about:blank", "about:blank", false},
      {"data:text/plain,hi", "data:text/plain,hi", false},
      {"javascript:void(0)", "javascript:void(0)", false},
      {"About:blank", "?About%3Ablank", false},
      {"LOCALHOST:3000", "?LOCALHOST%3A3000", false},
      {"bücher.de", "?b%C3%BCcher.de", false},
      {"c++ & rust?", "?c%2B%2B+%26+rust%3F", false},
      {"  example.org  ", "https://example.org", true},
      {"example.com.", "https://example.com.", false},
  };
  for (const AddressCase& c : cases) {
    // The rows are read as UTF-8, which bücher.de depends on: its ü has to arrive as one character
    // to come out as %C3%BC.
    const QString typed = QString::fromUtf8(c.typed);
    EXPECT_EQ(normalizeUrlInput(typed), expected(c.url)) << c.typed;
    EXPECT_EQ(looksLikeWebAddress(typed), c.address) << c.typed;
  }
}

TEST(AddressInputTest, TheSearchAddressIsAnHttpsQueryOfTheBuild) {
  EXPECT_TRUE(webSearchAddress().startsWith(QLatin1String("https://")));
  EXPECT_TRUE(webSearchAddress().endsWith(QLatin1String("/?q=")));
}

}  // namespace
}  // namespace quorindal
