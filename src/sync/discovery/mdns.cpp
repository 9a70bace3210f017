// Our own small multicast DNS responder and browser for one service type, on
// IPv4 (the local server listens on IPv4 only), over Asio UDP.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/string.hpp>

#include <array>
#include <map>
#include <thread>

#include "core/record_json.h"
#include "core/utf8.h"
#include "discovery/dns.h"
#include "sync/commands.h"
#include "sync/discovery.h"
#include "sync/local_server.h"

namespace nuvel::sync {
namespace net = boost::asio;
using net::ip::udp;

namespace {

constexpr std::uint16_t kMdnsPort = 5353;
const net::ip::address_v4 kMdnsGroup = net::ip::make_address_v4("224.0.0.251");
const udp::endpoint kMdnsTarget{kMdnsGroup, kMdnsPort};
constexpr std::size_t kMaxPacket = 9000;  // the largest mDNS message
// Host records live shorter than service records (the usual mDNS lifetimes).
constexpr std::uint32_t kHostTtl = 120;
constexpr std::uint32_t kServiceTtl = 4500;
// What a browse keeps from what strangers send it.
constexpr std::size_t kMaxKept = 256;

// An mDNS socket on the group, sharing port 5353 with any other responder or
// browser on this computer (every member gets each multicast datagram).
bool open_mdns_socket(udp::socket& socket, const net::ip::address_v4& interface) {
  boost::system::error_code ec;
  socket.open(udp::v4(), ec);
  if (!ec) socket.set_option(udp::socket::reuse_address(true), ec);
  if (!ec) socket.bind({net::ip::address_v4::any(), kMdnsPort}, ec);
  if (!ec) socket.set_option(net::ip::multicast::join_group(kMdnsGroup, interface), ec);
  if (!ec && !interface.is_unspecified()) socket.set_option(net::ip::multicast::outbound_interface(interface), ec);
  if (!ec) socket.set_option(net::ip::multicast::hops(255), ec);
  if (!ec) socket.set_option(net::ip::multicast::enable_loopback(true), ec);
  return !ec;
}

// Cuts a label to the 63 bytes DNS allows, never inside a UTF-8 sequence.
std::string fit_label(std::string label) {
  if (label.size() <= dns::kMaxLabel) return label;
  std::size_t end = dns::kMaxLabel;
  while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) --end;
  label.resize(end);
  return label;
}

// After a failed receive, the next one waits a moment instead of spinning.
template <class Next>
void receive_later(net::steady_timer& timer, Next next) {
  timer.expires_after(std::chrono::milliseconds(250));
  timer.async_wait([next](boost::system::error_code ec) {
    if (!ec) next();
  });
}

// Only mDNS peers are heard: they send from port 5353 (over IPv4 here). A
// query from any other port goes unanswered, since answering it would let a
// stranger, from anywhere, turn this computer into a reflector aimed at a
// third party.
bool from_mdns_peer(const udp::endpoint& from) { return from.port() == kMdnsPort && from.address().is_v4(); }

// Standard queries and answers only (opcode 0, no error).
bool standard(const dns::Message& m) { return (m.flags & 0x780F) == 0; }

// ---- The responder ----

class Responder final : public Announcement {
 public:
  Responder(dns::Name instance, dns::Name host, net::ip::address_v4 address, std::uint16_t port, std::string txt)
      : socket_(io_), timer_(io_), retry_(io_) {
    const dns::Name type = dns::name_from_text(kServiceType);
    auto bytes = address.to_bytes();
    ptr_ = {type, dns::kTypePtr, dns::kClassIn, false, kServiceTtl, instance, 0, {}, {}};
    srv_ = {instance, dns::kTypeSrv, dns::kClassIn, true, kHostTtl, host, port, {}, {}};
    txt_ = {instance, dns::kTypeTxt, dns::kClassIn, true, kServiceTtl, {}, 0, {std::move(txt)}, {}};
    a_ = {host, dns::kTypeA, dns::kClassIn, true, kHostTtl, {}, 0, {}, std::string(bytes.begin(), bytes.end())};
    services_ = {dns::name_from_text("_services._dns-sd._udp.local."),
                 dns::kTypePtr,
                 dns::kClassIn,
                 false,
                 kServiceTtl,
                 type,
                 0,
                 {},
                 {}};
    address_ = address;
  }

  bool start() {
    if (!open_mdns_socket(socket_, address_)) return false;
    // What this responder would send must be writable at all.
    if (!dns::serialize(response({ptr_, srv_, txt_, a_}, 0))) return false;
    receive();
    announce(2);
    thread_ = std::thread([this] { io_.run(); });
    return true;
  }

  ~Responder() override {
    if (!thread_.joinable()) return;
    // Goodbye: the records again with a lifetime of 0, so browsers drop them.
    net::post(io_, [this] {
      std::vector<dns::Record> records = {ptr_, srv_, txt_, a_};
      for (auto& r : records) r.ttl = 0;
      send(response(records, 0), kMdnsTarget);
      boost::system::error_code ignored;
      timer_.cancel();
      retry_.cancel();
      socket_.close(ignored);
      io_.stop();
    });
    thread_.join();
  }

 private:
  static dns::Message response(std::vector<dns::Record> records, std::uint16_t id) {
    dns::Message m;
    m.id = id;
    m.flags = dns::kFlagResponse | dns::kFlagAuthoritative;
    m.records = std::move(records);
    return m;
  }

  void send(const dns::Message& m, const udp::endpoint& to) {
    auto bytes = dns::serialize(m);
    boost::system::error_code ignored;
    if (bytes) socket_.send_to(net::buffer(*bytes), to, 0, ignored);
  }

  // Unsolicited announcements, a second apart.
  void announce(int left) {
    send(response({ptr_, srv_, txt_, a_}, 0), kMdnsTarget);
    if (--left <= 0) return;
    timer_.expires_after(std::chrono::seconds(1));
    timer_.async_wait([this, left](boost::system::error_code ec) {
      if (!ec) announce(left);
    });
  }

  void receive() {
    socket_.async_receive_from(net::buffer(buffer_), from_, [this](boost::system::error_code ec, std::size_t n) {
      if (ec == net::error::operation_aborted || !socket_.is_open()) return;
      if (ec) return receive_later(retry_, [this] { receive(); });
      if (from_mdns_peer(from_)) {
        if (auto m = dns::parse(std::string_view(buffer_.data(), n)); m && !m->is_response() && standard(*m))
          answer(*m);
      }
      receive();
    });
  }

  // A known answer in the query that still has half its lifetime or more
  // need not be sent again.
  static bool known(const dns::Message& query, const dns::Record& r) {
    for (const dns::Record& k : query.records)
      if (k.type == r.type && dns::same_name(k.name, r.name) && dns::same_name(k.target, r.target) &&
          k.ttl >= r.ttl / 2)
        return true;
    return false;
  }

  void answer(const dns::Message& query) {
    bool ptr = false, services = false, srv = false, txt = false, a = false;
    for (const dns::Question& q : query.questions) {
      if (q.klass != dns::kClassIn && q.klass != dns::kClassAny) continue;
      const bool any = q.type == dns::kTypeAny;
      if (dns::same_name(q.name, ptr_.name) && (any || q.type == dns::kTypePtr)) ptr = true;
      if (dns::same_name(q.name, services_.name) && (any || q.type == dns::kTypePtr)) services = true;
      if (dns::same_name(q.name, srv_.name)) {
        if (any || q.type == dns::kTypeSrv) srv = true;
        if (any || q.type == dns::kTypeTxt) txt = true;
      }
      if (dns::same_name(q.name, a_.name) && (any || q.type == dns::kTypeA)) a = true;
    }
    if (ptr && known(query, ptr_)) ptr = false;
    std::vector<dns::Record> records;
    if (ptr) records.push_back(ptr_);
    if (services) records.push_back(services_);
    // What a browser needs next comes along with the pointer.
    if (srv || ptr) records.push_back(srv_);
    if (txt || ptr) records.push_back(txt_);
    if (a || srv || ptr) records.push_back(a_);
    if (records.empty()) return;
    // Asked for a unicast answer or not, the answer goes to the group: port
    // 5353 is shared by every mDNS socket of a computer, and a unicast
    // datagram reaches only one of them, maybe not the asker's.
    send(response(std::move(records), 0), kMdnsTarget);
  }

  net::io_context io_;
  udp::socket socket_;
  net::steady_timer timer_, retry_;
  std::thread thread_;
  net::ip::address_v4 address_;
  dns::Record ptr_, srv_, txt_, a_, services_;
  std::array<char, kMaxPacket> buffer_{};
  udp::endpoint from_;
};

// ---- The browser ----

std::string key_of(const dns::Name& name) {
  std::string key = dns::name_text(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The value of the TXT property `huella`, its key matched without regard to
// case; the first one counts. Present without a value, or not UTF-8: "".
std::optional<std::string> huella_property(const std::vector<std::string>& strings) {
  for (const std::string& s : strings) {
    const boost::beast::string_view key = boost::beast::string_view(s).substr(0, s.find('='));
    if (!boost::beast::iequals(key, "huella")) continue;
    if (s.size() == key.size()) return std::string();
    std::string value = s.substr(key.size() + 1);
    return find_utf8_fault(value) ? std::string() : value;
  }
  return std::nullopt;
}

class Browser {
 public:
  explicit Browser(udp::socket& socket)
      : socket_(socket), resend_(socket.get_executor()), retry_(socket.get_executor()) {}

  void start(std::chrono::milliseconds duration) {
    ask({{type_, dns::kTypePtr}});
    // Asked again after one and three seconds, for answers that were lost.
    resend_at({std::chrono::seconds(1), std::chrono::seconds(3)}, duration);
    receive();
  }

  std::vector<ServidorDescubierto> entries;

 private:
  struct Instance {
    dns::Name name;
    bool resolved = false;
    bool asked = false;
    std::optional<std::pair<dns::Name, std::uint16_t>> srv;
    std::optional<std::vector<std::string>> txt;
  };
  struct Host {
    std::vector<std::string> v4, v6;
  };

  void ask(const std::vector<std::pair<dns::Name, std::uint16_t>>& questions) {
    dns::Message m;
    for (const auto& [name, type] : questions) m.questions.push_back({name, type, dns::kClassIn, false});
    auto bytes = dns::serialize(m);
    boost::system::error_code ignored;
    if (bytes) socket_.send_to(net::buffer(*bytes), kMdnsTarget, 0, ignored);
  }

  void resend_at(std::vector<std::chrono::seconds> times, std::chrono::milliseconds duration) {
    if (times.empty() || times.front() >= duration) return;
    auto first = times.front();
    resend_.expires_after(first);
    resend_.async_wait([this, times = std::move(times), duration, first](boost::system::error_code ec) mutable {
      if (ec) return;
      ask({{type_, dns::kTypePtr}});
      times.erase(times.begin());
      for (auto& t : times) t -= first;
      resend_at(std::move(times), duration - first);
    });
  }

  void receive() {
    socket_.async_receive_from(net::buffer(buffer_), from_, [this](boost::system::error_code ec, std::size_t n) {
      if (ec == net::error::operation_aborted) return;
      if (ec) return receive_later(retry_, [this] { receive(); });
      if (from_mdns_peer(from_)) {
        if (auto m = dns::parse(std::string_view(buffer_.data(), n)); m && m->is_response() && standard(*m)) take(*m);
      }
      receive();
    });
  }

  void take(const dns::Message& m) {
    for (const dns::Record& r : m.records) {
      if (r.klass != dns::kClassIn) continue;
      const bool gone = r.ttl == 0;
      if (r.type == dns::kTypePtr && dns::same_name(r.name, type_)) {
        std::string key = key_of(r.target);
        // A goodbye: a later announcement of the same name is a new finding.
        if (gone) {
          instances_.erase(key);
          continue;
        }
        if (!instances_.count(key) && instances_.size() < kMaxKept) {
          instances_[key].name = r.target;
          order_.push_back(key);
        }
      } else if ((r.type == dns::kTypeSrv || r.type == dns::kTypeTxt) && !gone) {
        auto found = instances_.find(key_of(r.name));
        if (found == instances_.end()) continue;
        if (r.type == dns::kTypeSrv) found->second.srv.emplace(r.target, r.port);
        if (r.type == dns::kTypeTxt) found->second.txt = r.strings;
      } else if ((r.type == dns::kTypeA || r.type == dns::kTypeAaaa) && !gone) {
        std::string key = key_of(r.name);
        if (!hosts_.count(key) && hosts_.size() >= kMaxKept) continue;
        Host& host = hosts_[key];
        auto& list = r.type == dns::kTypeA ? host.v4 : host.v6;
        if (std::find(list.begin(), list.end(), r.address) == list.end() && list.size() < 16) list.push_back(r.address);
      }
    }
    resolve();
  }

  void resolve() {
    for (const std::string& key : order_) {
      auto found = instances_.find(key);
      if (found == instances_.end() || found->second.resolved) continue;
      Instance& instance = found->second;
      const Host* host = nullptr;
      if (instance.srv) {
        auto h = hosts_.find(key_of(instance.srv->first));
        if (h != hosts_.end()) host = &h->second;
      }
      if (!instance.srv || !instance.txt || !host) {
        if (!instance.asked) {
          instance.asked = true;
          std::vector<std::pair<dns::Name, std::uint16_t>> questions = {{instance.name, dns::kTypeSrv},
                                                                        {instance.name, dns::kTypeTxt}};
          if (instance.srv) questions.push_back({instance.srv->first, dns::kTypeA});
          ask(questions);
        }
        continue;
      }
      instance.resolved = true;
      auto huella = huella_property(*instance.txt);
      if (!huella || entries.size() >= kMaxKept) continue;
      std::string ip;
      if (!host->v4.empty()) {
        net::ip::address_v4::bytes_type b;
        std::copy(host->v4.front().begin(), host->v4.front().end(), b.begin());
        ip = net::ip::address_v4(b).to_string();
      } else if (!host->v6.empty()) {
        net::ip::address_v6::bytes_type b;
        std::copy(host->v6.front().begin(), host->v6.front().end(), b.begin());
        ip = net::ip::address_v6(b).to_string();
      } else {
        continue;
      }
      entries.push_back({display_name(dns::name_text(instance.name)), *huella, ip, instance.srv->second});
    }
    // Names given up by a goodbye leave the order too.
    std::erase_if(order_, [this](const std::string& key) { return !instances_.count(key); });
  }

  udp::socket& socket_;
  net::steady_timer resend_, retry_;
  const dns::Name type_ = dns::name_from_text(kServiceType);
  std::map<std::string, Instance> instances_;
  std::vector<std::string> order_;
  std::map<std::string, Host> hosts_;
  std::array<char, kMaxPacket> buffer_{};
  udp::endpoint from_;
};

// This computer's address on its default route, when it has one.
std::optional<net::ip::address_v4> local_address() {
  auto local = detect_local_ip();
  if (!local) return std::nullopt;
  boost::system::error_code ec;
  auto address = net::ip::make_address_v4(*local, ec);
  if (ec) return std::nullopt;
  return address;
}

}  // namespace

void to_json(OrderedJson& j, const ServidorDescubierto& s) {
  static constexpr std::tuple fields{
      Field{"nombre", &ServidorDescubierto::nombre},
      Field{"huella", &ServidorDescubierto::huella},
      Field{"ip", &ServidorDescubierto::ip},
      Field{"puerto", &ServidorDescubierto::puerto},
  };
  fields_to_json(j, s, fields);
}

std::string announced_host(std::string_view host_name) {
  std::string h = to_valid_utf8(host_name);
  for (char& c : h)
    if (c == ' ') c = '-';
  return h;
}

std::string display_name(std::string_view full_name) {
  const std::string suffix = std::string(".") + kServiceType;
  if (full_name.size() >= suffix.size() && full_name.substr(full_name.size() - suffix.size()) == suffix)
    full_name.remove_suffix(suffix.size());
  std::string shown;
  for (std::size_t i = 0; i < full_name.size(); ++i) {
    if (full_name[i] == '\\' && i + 1 < full_name.size() && full_name[i + 1] == ' ') continue;
    shown += full_name[i];
  }
  return shown;
}

std::unique_ptr<Announcement> announce(std::uint16_t port, const std::string& huella) {
  auto address = local_address();
  if (!address) return nullptr;
  // A host name that cannot be read is announced under the product's own.
  boost::system::error_code ec;
  const std::string host_name = boost::asio::ip::host_name(ec);
  const std::string h = host_name.empty() ? "nuvel" : announced_host(host_name);

  dns::Name instance = dns::name_from_text(kServiceType);
  instance.insert(instance.begin(), fit_label("Nuvel de " + h));
  dns::Name host = dns::name_from_text(h);
  for (auto& label : host) label = fit_label(label);
  host.push_back("local");
  auto responder = std::make_unique<Responder>(instance, host, *address, port, "huella=" + huella);
  if (!responder->start()) return nullptr;
  return responder;
}

std::vector<ServidorDescubierto> browse_local_servers(std::chrono::milliseconds duration) {
  net::io_context io;
  udp::socket socket(io);
  if (!open_mdns_socket(socket, local_address().value_or(net::ip::address_v4::any()))) return {};
  Browser browser(socket);
  browser.start(duration);
  io.run_for(duration);
  return std::move(browser.entries);
}

Result<std::vector<ServidorDescubierto>> buscar_servidores_locales() {
  return browse_local_servers(std::chrono::seconds(4));
}

}  // namespace nuvel::sync
