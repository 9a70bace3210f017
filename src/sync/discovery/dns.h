#pragma once
// The DNS message format as multicast DNS uses it: names (compressed on
// read, written whole), questions, and the PTR, SRV, TXT, A and AAAA records
// of service discovery. Packets come from anyone on the network, so the
// reader checks every length, count and pointer and refuses the whole packet
// at the first fault.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvel::sync::dns {

inline constexpr std::uint16_t kTypeA = 1;
inline constexpr std::uint16_t kTypePtr = 12;
inline constexpr std::uint16_t kTypeTxt = 16;
inline constexpr std::uint16_t kTypeAaaa = 28;
inline constexpr std::uint16_t kTypeSrv = 33;
inline constexpr std::uint16_t kTypeAny = 255;
inline constexpr std::uint16_t kClassIn = 1;
inline constexpr std::uint16_t kClassAny = 255;

inline constexpr std::size_t kMaxLabel = 63;  // bytes

inline constexpr std::uint16_t kFlagResponse = 0x8000;
inline constexpr std::uint16_t kFlagAuthoritative = 0x0400;

// A name as its labels, without the empty root label. Labels are bytes:
// compared without regard to ASCII case, as DNS does.
using Name = std::vector<std::string>;
Name name_from_text(std::string_view dotted);  // "a.b.local." -> {a, b, local}
std::string name_text(const Name& name);       // labels joined by ".", with a final "."
bool same_name(const Name& a, const Name& b);

struct Question {
  Name name;
  std::uint16_t type = 0;
  std::uint16_t klass = kClassIn;
  bool unicast_response = false;  // the top bit of the class (QU)
};

struct Record {
  Name name;
  std::uint16_t type = 0;
  std::uint16_t klass = kClassIn;
  bool cache_flush = false;  // the top bit of the class
  std::uint32_t ttl = 0;
  // By type: PTR and SRV name `target`; SRV adds `port`; TXT has `strings`;
  // A has 4 bytes and AAAA 16 in `address`. Other types keep nothing.
  Name target;
  std::uint16_t port = 0;
  std::vector<std::string> strings;
  std::string address;
};

struct Message {
  std::uint16_t id = 0;
  std::uint16_t flags = 0;
  std::vector<Question> questions;
  // Answers, authority and additional records, in that order.
  std::vector<Record> records;
  bool is_response() const { return (flags & kFlagResponse) != 0; }
};

// Nothing for a packet that is not one well-formed message.
std::optional<Message> parse(std::string_view packet);

// Answers, questions and records in the answer section; nothing when a name
// or a text does not fit the format (a label over 63 bytes, a name over 255).
std::optional<std::string> serialize(const Message& message);

}  // namespace nuvel::sync::dns
