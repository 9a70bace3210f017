#pragma once
// Finding local sync servers on the local network: a running server announces
// itself by multicast DNS service discovery, and other devices browse for it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace nuvel::sync {

inline constexpr const char* kServiceType = "_nuvel-sync._tcp.local.";

// One server found by a browse.
struct ServidorDescubierto {
  std::string nombre;
  std::string huella;
  std::string ip;  // IPv4 dotted, or IPv6 compressed without a zone index
  std::uint16_t puerto = 0;
};
void to_json(OrderedJson& j, const ServidorDescubierto& s);

// A running announcement; dropping it says goodbye on the network and ends it.
class Announcement {
 public:
  virtual ~Announcement() = default;
};

// Announces the server on `port` with its fingerprint at this computer's
// local address, as "Nuvel de H" on host H.local. (H: the host name with its
// spaces as "-"). Nothing when there is no local address or the network
// refuses; the server runs on either way.
std::unique_ptr<Announcement> announce(std::uint16_t port, const std::string& huella);

// H for a host name: ill-formed UTF-8 replaced by U+FFFD, each space by "-".
std::string announced_host(std::string_view host_name);

// A full service name as shown: the ".<service type>" ending left out when it
// is there, each backslash-escaped space turned into a space.
std::string display_name(std::string_view full_name);

// Browses for `duration` (4 seconds for the command) and answers one entry for
// each resolution, in order; an empty list when the network cannot be used.
std::vector<ServidorDescubierto> browse_local_servers(std::chrono::milliseconds duration);

}  // namespace nuvel::sync
