// Finding local servers by multicast DNS: the message reader against packets
// built by hand, and the responder and browser on the network of a namespace
// of the test's own (see tests/sync/in_netns.sh), against each other and
// against an independent peer, Debian's python3-zeroconf.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "core/json.h"
#include "discovery/dns.h"
#include "sync/child_process.h"
#include "sync/discovery.h"
#include "sync/local_server.h"

using namespace nuvel;
using namespace nuvel::sync;
using namespace std::chrono_literals;

namespace {

const std::string kHuella =
    "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

std::string label(const std::string& text) { return static_cast<char>(text.size()) + text; }

// A response as another responder might write it: the instance's name points
// into the pointer record's owner, the SRV target into the instance's.
std::string compressed_response() {
  std::string p = bytes({0, 0, 0x84, 0, 0, 0, 0, 4, 0, 0, 0, 0});
  // 12: _nuvel-sync._tcp.local  PTR  "Mi PC" + pointer to 12
  p += label("_nuvel-sync") + label("_tcp") + label("local") + '\0';
  p += bytes({0, 12, 0, 1, 0, 0, 0x11, 0x94, 0, 8}) + label("Mi PC") + bytes({0xC0, 12});
  const int instance = 12 + 24 + 10;  // where "Mi PC" begins
  // SRV of the instance (pointer), priority 0 weight 0 port 8443, target "mi" + pointer to "local"
  p += bytes({0xC0, instance, 0, 33, 0x80, 1, 0, 0, 0, 120, 0, 11, 0, 0, 0, 0, 0x20, 0xFB}) + label("mi") +
       bytes({0xC0, 12 + 17});  // "local" begins at 29
  const int host = static_cast<int>(p.size()) - 5;
  // TXT of the instance: two strings.
  p += bytes({0xC0, instance, 0, 16, 0x80, 1, 0, 0, 0x11, 0x94, 0, 13}) + label("huella=AB") + label("x=");
  // A of the host: 10.9.8.7
  p += bytes({0xC0, host, 0, 1, 0x80, 1, 0, 0, 0, 120, 0, 4, 10, 9, 8, 7});
  return p;
}

// ---- The message reader ----

TEST(DnsMessages, ReadsCompressedNamesAndTheServiceRecords) {
  auto m = dns::parse(compressed_response());
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->is_response());
  ASSERT_EQ(m->records.size(), 4u);
  const auto& ptr = m->records[0];
  EXPECT_EQ(dns::name_text(ptr.name), "_nuvel-sync._tcp.local.");
  EXPECT_EQ(dns::name_text(ptr.target), "Mi PC._nuvel-sync._tcp.local.");
  EXPECT_EQ(ptr.ttl, 4500u);
  const auto& srv = m->records[1];
  EXPECT_TRUE(dns::same_name(srv.name, ptr.target));
  EXPECT_TRUE(srv.cache_flush);
  EXPECT_EQ(srv.klass, dns::kClassIn);
  EXPECT_EQ(srv.port, 8443);
  EXPECT_EQ(dns::name_text(srv.target), "mi.local.");
  EXPECT_EQ(m->records[2].strings, (std::vector<std::string>{"huella=AB", "x="}));
  EXPECT_TRUE(dns::same_name(m->records[3].name, dns::name_from_text("MI.Local.")));
  EXPECT_EQ(m->records[3].address, bytes({10, 9, 8, 7}));

  // What we write reads back the same.
  auto again = dns::parse(dns::serialize(*m).value());
  ASSERT_TRUE(again);
  ASSERT_EQ(again->records.size(), 4u);
  EXPECT_EQ(dns::name_text(again->records[1].target), "mi.local.");
  EXPECT_EQ(again->records[2].strings, m->records[2].strings);
  EXPECT_EQ(again->records[3].address, m->records[3].address);
  // Names that do not fit the format are not written.
  dns::Message too_long;
  too_long.questions.push_back({{std::string(64, 'a'), "local"}, dns::kTypePtr, dns::kClassIn, false});
  EXPECT_FALSE(dns::serialize(too_long));
}

TEST(DnsMessages, RefusesEveryMalformedPacketWhole) {
  const std::string header = bytes({0, 0, 0x84, 0, 0, 1, 0, 0, 0, 0, 0, 0});  // one question
  const std::string answer = bytes({0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0});  // one record
  const std::string type_a = bytes({0, 1, 0, 1});
  std::string chain = header;  // labels and pointers that loop through each other
  chain += label("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa") + bytes({0xC0, 12});
  struct Case {
    const char* what;
    std::string packet;
  };
  const Case cases[] = {
      {"shorter than a header", bytes({0, 0, 0x84, 0, 0, 1})},
      {"a count beyond the bytes", header},
      {"a label past the end", header + bytes({5}) + "ab"},
      {"a name without its end", header + label("local")},
      {"a pointer to itself", header + bytes({0xC0, 12}) + type_a},
      {"a pointer forwards", header + bytes({0xC0, 14, 0}) + type_a},
      {"a pointer cut off", header + bytes({0xC0})},
      {"a loop through labels", chain + type_a},
      {"a reserved label kind", header + bytes({0x40, 0}) + type_a},
      {"a question cut off", header + bytes({0, 0, 1})},
      {"data longer than the packet", answer + bytes({0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 9, 1, 2, 3, 4})},
      {"an address of 5 bytes", answer + bytes({0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 5, 1, 2, 3, 4, 5})},
      {"a pointer target past its data", answer + bytes({0, 0, 12, 0, 1, 0, 0, 0, 1, 0, 2}) + label("ab") + '\0'},
      {"a text string past its data", answer + bytes({0, 0, 16, 0, 1, 0, 0, 0, 1, 0, 2, 5, 'a', 'b', 'c'})},
      {"a service record cut short", answer + bytes({0, 0, 33, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 0})},
  };
  for (const auto& c : cases) EXPECT_FALSE(dns::parse(c.packet)) << c.what;
  // The same shapes made sound are read.
  EXPECT_TRUE(dns::parse(header + label("local") + '\0' + type_a));
  EXPECT_TRUE(dns::parse(answer + bytes({0, 0, 16, 0, 1, 0, 0, 0, 1, 0, 3, 2, 'a', 'b'})));
}

TEST(DiscoveryNames, DisplayAndHostNames) {
  const std::pair<std::string, std::string> shown[] = {
      {"Nuvel de Mi-PC._nuvel-sync._tcp.local.", "Nuvel de Mi-PC"},
      {"Nuvel\\ de\\ Mi-PC._nuvel-sync._tcp.local.", "Nuvel de Mi-PC"},
      {"Otro._nuvel-sync._tcp.local", "Otro._nuvel-sync._tcp.local"},  // no final full stop: whole
      {"Otro\\ X._http._tcp.local.", "Otro X._http._tcp.local."},
      {"A\\.B\\\\._nuvel-sync._tcp.local.", "A\\.B\\\\"},  // no other escape undone
      {"._nuvel-sync._tcp.local.", ""},
  };
  for (const auto& [full, expected] : shown) EXPECT_EQ(display_name(full), expected) << full;
  EXPECT_EQ(announced_host("Mi PC"), "Mi-PC");
  EXPECT_EQ(announced_host("caf\xC3\xA9 \xFF"), "caf\xC3\xA9-\xEF\xBF\xBD");
}

// ---- On the namespace's network ----

// A local address on the default route, as a computer on a network has.
void give_local_address() {
  static bool given = std::system("ip addr add 10.9.8.7/32 dev lo && ip route add default dev lo src 10.9.8.7") == 0;
  ASSERT_TRUE(given);
  ASSERT_EQ(detect_local_ip(), "10.9.8.7");
}

// One run of the zeroconf peer. It withdraws and ends by itself once its
// input closes; the grace is for a peer that hangs.
struct Peer : testkit::ChildProcess {
  Peer(const std::string& mode, const std::string& argument)
      : ChildProcess({"/usr/bin/python3", std::string(NUVEL_SYNC_TEST_DIR) + "/discovery/zeroconf_peer.py", "10.9.8.7",
                      mode, argument},
                     10s) {}
};

Json entries_json(const std::vector<ServidorDescubierto>& entries) {
  OrderedJson j = entries;
  return Json::parse(j.dump());
}

class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    give_local_address();
    // A name with a space, as a user may give a computer.
    ASSERT_EQ(::sethostname("Mi PC", 5), 0);
  }
};

TEST_F(Discovery, OurBrowserFindsOurAnnouncementWhileItRuns) {
  EXPECT_TRUE(browse_local_servers(1500ms).empty());  // nothing announced yet
  auto announcement = announce(8443, kHuella);
  ASSERT_TRUE(announcement);

  // A query from any port but 5353 gets no answer (no reflection towards a
  // stranger's target); broken packets leave the responder answering.
  namespace net = boost::asio;
  net::io_context io;
  net::ip::udp::socket stranger(io, net::ip::udp::endpoint(net::ip::address_v4::any(), 0));
  dns::Message query;
  query.questions.push_back({dns::name_from_text(kServiceType), dns::kTypePtr, dns::kClassIn, false});
  const net::ip::udp::endpoint group(net::ip::make_address_v4("224.0.0.251"), 5353);
  stranger.send_to(net::buffer(dns::serialize(query).value()), group);
  stranger.send_to(net::buffer(dns::serialize(query).value()),
                   net::ip::udp::endpoint(net::ip::make_address_v4("10.9.8.7"), 5353));
  for (const std::string& broken :
       {bytes({0, 0, 0, 0, 0xFF, 0xFF}), bytes({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xC0, 12})})
    stranger.send_to(net::buffer(broken), group);
  pollfd p{stranger.native_handle(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 1000), 0) << "an answer reached a port other than 5353";

  auto found = browse_local_servers(2s);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(entries_json(found), Json::parse(R"([{"nombre":"Nuvel de Mi-PC","huella":")" + kHuella +
                                             R"(","ip":"10.9.8.7","puerto":8443}])"));
  // Two browses at once each find it.
  std::vector<ServidorDescubierto> other;
  std::thread second([&] { other = browse_local_servers(2s); });
  EXPECT_EQ(browse_local_servers(2s).size(), 1u);
  second.join();
  EXPECT_EQ(other.size(), 1u);

  announcement.reset();
  EXPECT_TRUE(browse_local_servers(1500ms).empty());
}

TEST_F(Discovery, AnIndependentPeerFindsOurAnnouncement) {
  auto announcement = announce(8443, kHuella);
  ASSERT_TRUE(announcement);
  Peer peer("browse", "2.5");
  Json seen = Json::parse(peer.read_until("]\n", 20s));
  ASSERT_EQ(seen.size(), 1u) << seen.dump();
  EXPECT_EQ(seen[0]["name"], "Nuvel de Mi-PC._nuvel-sync._tcp.local.");
  EXPECT_EQ(seen[0]["server"], "Mi-PC.local.");
  EXPECT_EQ(seen[0]["port"], 8443);
  EXPECT_EQ(seen[0]["addresses"], Json::array({"10.9.8.7"}));
  EXPECT_EQ(seen[0]["properties"], Json({{"huella", kHuella}}));
}

TEST_F(Discovery, OurBrowserListsAnIndependentPeersServicesByTheirTxtAndAddresses) {
  const Json services = Json::parse(R"([
    {"instance": "Nuvel de Otro", "port": 8443, "addresses": ["10.9.8.7", "fd00::7"], "properties": {"huella": "AA:BB"}},
    {"instance": "Mayusculas", "port": 9000, "addresses": ["10.9.8.7"], "properties": {"HUELLA": "CC:DD", "x": "1"}},
    {"instance": "Sin huella", "port": 9001, "addresses": ["10.9.8.7"], "properties": {"otra": "EE"}},
    {"instance": "Vacia", "port": 9002, "addresses": ["10.9.8.7"], "properties": {"huella": null}},
    {"instance": "No UTF-8", "port": 9003, "addresses": ["10.9.8.7"], "properties": {"huella": [255, 65]}}
  ])");
  Peer peer("announce", services.dump());
  ASSERT_NE(peer.read_until("ready\n", 30s).find("ready"), std::string::npos);
  Json found = entries_json(browse_local_servers(3s));
  std::sort(found.begin(), found.end(), [](const Json& a, const Json& b) { return a["puerto"] < b["puerto"]; });
  EXPECT_EQ(found, Json::parse(R"([
    {"nombre": "Nuvel de Otro", "huella": "AA:BB", "ip": "10.9.8.7", "puerto": 8443},
    {"nombre": "Mayusculas", "huella": "CC:DD", "ip": "10.9.8.7", "puerto": 9000},
    {"nombre": "Vacia", "huella": "", "ip": "10.9.8.7", "puerto": 9002},
    {"nombre": "No UTF-8", "huella": "", "ip": "10.9.8.7", "puerto": 9003}
  ])"));
}

// A responder of the test's own that sends what a careless or hostile one
// might: broken packets among good ones, only an IPv6 address, a service that
// says goodbye and comes back.
TEST_F(Discovery, OurBrowserTakesWhatItCanFromAnyResponder) {
  namespace net = boost::asio;
  net::io_context io;
  net::ip::udp::socket socket(io);
  socket.open(net::ip::udp::v4());
  socket.set_option(net::ip::udp::socket::reuse_address(true));
  socket.bind({net::ip::address_v4::any(), 5353});
  const net::ip::udp::endpoint group(net::ip::make_address_v4("224.0.0.251"), 5353);
  const dns::Name type = dns::name_from_text(kServiceType);
  auto service = [&](const std::string& instance, const std::string& host, std::uint16_t port,
                     std::vector<std::string> addresses, std::uint32_t ttl) {
    dns::Name name = type;
    name.insert(name.begin(), instance);
    dns::Message m;
    m.flags = dns::kFlagResponse | dns::kFlagAuthoritative;
    auto record = [&](const dns::Name& owner, std::uint16_t kind) -> dns::Record& {
      dns::Record& r = m.records.emplace_back();
      r.name = owner;
      r.type = kind;
      r.cache_flush = kind != dns::kTypePtr;
      r.ttl = ttl;
      return r;
    };
    record(type, dns::kTypePtr).target = name;
    dns::Record& srv = record(name, dns::kTypeSrv);
    srv.target = {host, "local"};
    srv.port = port;
    record(name, dns::kTypeTxt).strings = {"huella=EE"};
    for (const auto& address : addresses)
      record({host, "local"}, address.size() == 4 ? dns::kTypeA : dns::kTypeAaaa).address = address;
    return dns::serialize(m).value();
  };
  const std::string v6 = bytes({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  const std::string v4 = bytes({10, 9, 8, 9});
  std::string broken = service("Rota", "rota", 1, {v4}, 120);
  broken.resize(broken.size() - 3);
  const std::vector<std::string> first = {
      bytes({0, 0, 0x84, 0, 0xFF, 0xFF, 0xFF, 0xFF}),  // counts and nothing behind them
      broken,
      service("Solo seis", "seis", 7000, {v6}, 120),
      service("Dos", "dos", 7001, {v6, v4}, 120),
  };
  const std::vector<std::string> later = {service("Dos", "dos", 7001, {v6, v4}, 0),
                                          service("Dos", "dos", 7001, {v4}, 120)};
  std::thread sender([&] {
    // Each packet three times, a while apart: one resolution each; then the
    // goodbye and the return, once.
    for (int round = 0; round < 4; ++round) {
      for (const auto& packet : round < 3 ? first : later) socket.send_to(net::buffer(packet), group);
      std::this_thread::sleep_for(300ms);
    }
  });
  Json found = entries_json(browse_local_servers(3s));
  sender.join();
  EXPECT_EQ(found, Json::parse(R"([
    {"nombre": "Solo seis", "huella": "EE", "ip": "fe80::1", "puerto": 7000},
    {"nombre": "Dos", "huella": "EE", "ip": "10.9.8.9", "puerto": 7001},
    {"nombre": "Dos", "huella": "EE", "ip": "10.9.8.9", "puerto": 7001}
  ])"));
}

}  // namespace
