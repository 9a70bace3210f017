// The WebDAV client's pure rules: the address rule, the connection record,
// sync file names, the listing scan, the status codes and pin texts.
#include <gtest/gtest.h>

#include "sync/pinning.h"
#include "sync/webdav.h"
#include "transfer/sync_files.h"

using namespace nuvel;
using namespace nuvel::sync;

namespace {

// Gives the normal form or the error code as one text, so one table can hold both kinds of case.
std::string url_answer(std::string_view url) {
  auto r = check_webdav_url(url);
  return r ? *r : r.error().text();
}

}  // namespace

TEST(WebdavAddress, NormalFormOrFirstFailingCheck) {
  struct Case {
    std::string in, out;
  };
  // The first rows give the normal form, which ends in a slash so that a file name can be
  // appended. An escape already present, such as %7E, is kept. Empty credentials ("@host",
  // ":@host") are dropped, but a bare "?" or "#" already counts as parameters.
  const std::vector<Case> cases = {
      {"  HTTPS://Example.COM:443/dav/Nuvel \t", "https://example.com/dav/Nuvel/"},
      {"https://example.com", "https://example.com/"},
      {"https://example.com/dav/", "https://example.com/dav/"},
      {"https://[0:0::1]:8443/x", "https://[::1]:8443/x/"},
      {"https://192.168.1.4:8443/", "https://192.168.1.4:8443/"},
      {"https://host/a/./b/../c", "https://host/a/c/"},
      {"https://host/a b/ä/{x}", "https://host/a%20b/%C3%A4/%7Bx%7D/"},
      {"https://host/%7Euser", "https://host/%7Euser/"},
      {"https://bücher.example/", "https://xn--bcher-kva.example/"},
      {"https:\\\\host\\dav", "https://host/dav/"},
      {"https://@host/", "https://host/"},
      {"https://:@host/", "https://host/"},
      {" \u00a0\u3000 ", "URL_VACIA"},
      {"", "URL_VACIA"},
      {"no scheme here", "URL_INVALIDA"},
      {"https://ho st/", "URL_INVALIDA"},
      {"https://host:99999/", "URL_INVALIDA"},
      {"https://", "URL_INVALIDA"},
      {"http://host/", "URL_NO_HTTPS"},
      {"ftp://host/", "URL_NO_HTTPS"},
      {"mailto:someone@host", "URL_NO_HTTPS"},
      {"https://user@host/", "URL_CON_CREDENCIALES"},
      {"https://:secret@host/", "URL_CON_CREDENCIALES"},
      {"https://user:pw@host/?q=1", "URL_CON_CREDENCIALES"},
      {"https://host/dav?x=1", "URL_CON_PARAMETROS"},
      {"https://host/dav?", "URL_CON_PARAMETROS"},
      {"https://host/dav#", "URL_CON_PARAMETROS"},
  };
  for (const auto& c : cases) EXPECT_EQ(url_answer(c.in), c.out) << c.in;
}

TEST(WebdavConfig, CredentialsAreCheckedBeforeTheAddress) {
  auto no_user = new_config_webdav("", "  ", "pw", std::nullopt);
  EXPECT_EQ(no_user.error().text(), "WEBDAV_SIN_CREDENCIALES");
  // Both the address and the password are wrong here, and the credentials' code wins. The next
  // line has the same address with a password and reaches the address check.
  EXPECT_EQ(new_config_webdav("http://x", "u", "", std::nullopt).error().text(), "WEBDAV_SIN_CREDENCIALES");
  EXPECT_EQ(new_config_webdav("http://x", "u", "pw", std::nullopt).error().text(), "URL_NO_HTTPS");

  // The user is trimmed but the password is not, so a single space is a valid one. The pin is
  // carried over unread: "AA:BB" is far too short, and only `WebdavClient::create` would refuse
  // it.
  auto made = new_config_webdav(" https://Host/dav ", " ana ", " ", std::string("AA:BB"));
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->url, "https://host/dav/");
  EXPECT_EQ(made->usuario, "ana");
  EXPECT_EQ(made->password, " ");
  EXPECT_EQ(made->huella, "AA:BB");
}

TEST(SyncFileNames, RuleAndAddress) {
  const std::string m64(64, 'a');
  struct Case {
    std::string name;
    bool valid;
  };
  // The middle part has 1 to 64 characters: `m64` passes, while none or 65 fail. Letters, digits,
  // "_" and "-" are allowed. Without dots, slashes or percent signs a name cannot lead out of the
  // folder. The prefix and the ending are case-sensitive.
  const std::vector<Case> cases = {
      {"nuvel-sync-a.nuvel_bk", true},
      {"nuvel-sync-" + m64 + ".nuvel_bk", true},
      {"nuvel-sync-Device_01-x.nuvel_bk", true},
      {"nuvel-sync-.nuvel_bk", false},
      {"nuvel-sync-" + m64 + "a.nuvel_bk", false},
      {"nuvel-sync-a.b.nuvel_bk", false},
      {"nuvel-sync-a%2e.nuvel_bk", false},
      {"nuvel-sync-../x.nuvel_bk", false},
      {"NUVEL-SYNC-a.nuvel_bk", false},
      {"nuvel-sync-a.NUVEL_BK", false},
      {"nuvel-sync-a.nuvel_bk.tmp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_sync_file_name(c.name), c.valid) << c.name;

  ConfigWebdav config{"https://h/dav/", "u", "p", std::nullopt};
  EXPECT_EQ(*sync_file_url(config, transfer::own_sync_file_name("0123abcd")),
            "https://h/dav/nuvel-sync-0123abcd.nuvel_bk");
  // `own_sync_file_name` builds a name from the id as it is; the rule is applied when the address
  // is made, so a bad id ends here.
  EXPECT_EQ(sync_file_url(config, transfer::own_sync_file_name("id/with/slashes")).error().text(),
            "WEBDAV_NOMBRE_INVALIDO");
}

TEST(SyncListing, ScanFindsNamesWhereverTheyStand) {
  // The listing is searched as plain text, not by its elements. The folder's own name gives
  // nothing, because "/" ends it before the file ending, and ".nuvel_bk.part" is not a whole name.
  // "nuvel-sync-nuvel-sync-d.nuvel_bk" gives two names, itself and the one starting at its second
  // prefix.
  const std::string listing = R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">
<D:response><D:href>/dav/nuvel-sync-folder/</D:href></D:response>
<D:response><D:href>/dav/nuvel-sync-folder/nuvel-sync-inner.nuvel_bk</D:href></D:response>
<D:response><D:href>https://h/dav/nuvel-sync-b.nuvel_bk</D:href><D:displayname>nuvel-sync-b.nuvel_bk</D:displayname></D:response>
<D:response><D:href>nuvel-sync-a.nuvel_bk</D:href></D:response>
<D:response><D:href>/dav/nuvel-sync-c.nuvel_bk.part</D:href></D:response>
<D:response><D:href>/dav/nuvel-sync-nuvel-sync-d.nuvel_bk</D:href></D:response>
<D:response><D:href>/dav/nuvel-sync-A.nuvel_bk</D:href></D:response>
</D:multistatus>)";
  // Sorted by bytes, so "A" comes before "a", and without duplicates: b stands in both an href and
  // a displayname but is listed once.
  EXPECT_EQ(parse_sync_listing(listing),
            (std::vector<std::string>{"nuvel-sync-A.nuvel_bk", "nuvel-sync-a.nuvel_bk", "nuvel-sync-b.nuvel_bk",
                                      "nuvel-sync-d.nuvel_bk", "nuvel-sync-inner.nuvel_bk",
                                      "nuvel-sync-nuvel-sync-d.nuvel_bk"}));
  EXPECT_TRUE(parse_sync_listing("").empty());
  EXPECT_TRUE(parse_sync_listing("nuvel-sync-").empty());
}

TEST(SyncListing, HostileListingsStayCheap) {
  // The prefix alone, repeated to the listing limit, and as many distinct
  // names as fit: both would be quadratic with a naive scan or duplicate test.
  std::string prefixes;
  while (prefixes.size() < kListingLimit) prefixes += "nuvel-sync-";
  // Each repeat starts a candidate, and none reaches the file ending, so the result is empty.
  EXPECT_TRUE(parse_sync_listing(prefixes).empty());

  std::string names;
  int n = 0;
  while (names.size() < kListingLimit) names += "<a>nuvel-sync-" + std::to_string(n++) + ".nuvel_bk</a>";
  // The loop checks the size before it appends, so the text can end slightly past the limit. The
  // last name is still expected: the scan itself does not cut at `kListingLimit`.
  EXPECT_EQ(parse_sync_listing(names).size(), static_cast<std::size_t>(n));
}

TEST(WebdavStatus, CodesByStatus) {
  // 300 and 399 are the two ends of the range that counts as a redirection. Statuses without a
  // code of their own carry their number, as 418 gives WEBDAV_HTTP_418.
  const std::vector<std::pair<long, std::string>> cases = {
      {401, "WEBDAV_CREDENCIALES"}, {403, "WEBDAV_CREDENCIALES"}, {404, "WEBDAV_NO_ENCONTRADO"},
      {507, "WEBDAV_SIN_ESPACIO"},  {300, "WEBDAV_REDIRECCION"},  {399, "WEBDAV_REDIRECCION"},
      {418, "WEBDAV_HTTP_418"},     {500, "WEBDAV_HTTP_500"},     {409, "WEBDAV_HTTP_409"}};
  for (const auto& [status, code] : cases) EXPECT_EQ(webdav_status_error(status), code) << status;
}

TEST(Huella, PinTextsReadByTheirHexDigits) {
  const std::string colons =
      "0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9:0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9";
  std::string bare, lower;
  for (char c : colons)
    if (c != ':') bare += c, lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto expected = parse_huella(colons);
  ASSERT_TRUE(expected);
  // The first and last of the 32 bytes show that the digits are paired in reading order, the high
  // half first.
  EXPECT_EQ((*expected)[0], 0x0A);
  EXPECT_EQ((*expected)[31], 0xF9);
  // Characters that are not hex digits are skipped wherever they stand. The third text replaces
  // the first six digits with "0a 1b-2c", the same six with separators, and ends in letters that
  // are not hex.
  for (const auto& same : {bare, lower, std::string("0a 1b-2c") + lower.substr(6) + " zz ñ"})
    EXPECT_EQ(parse_huella(same), expected) << same;

  // The count must be exactly 64 digits. These have 63, 65, 70 and 0: the label "SHA256
  // Fingerprint=" adds A, 2, 5, 6, F and e.
  for (const auto& bad : {bare.substr(1), bare + "0", "SHA256 Fingerprint=" + colons, std::string()})
    EXPECT_FALSE(parse_huella(bad)) << bad;
}
