/*
 * Turns a DNS packet into a Message and back. parse moves a Reader, a cursor over the caller's
 * bytes, through the header, the questions and then the records, and an entry that cannot be read
 * abandons the whole message. serialize appends to a Writer's growing string in that same order,
 * and write_record goes back to fill in each data length once the data is there. The two are not
 * mirror images: compressed names are written in full, and records read from all three sections
 * are written as answers.
 */
#include "discovery/dns.h"

#include <boost/beast/core/string.hpp>

#include <algorithm>

namespace nuvel::sync::dns {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxName = 255;  // on the wire, length bytes and root included

// Holds a view, so the packet's bytes must outlive it. The position never passes the end of the
// packet. A failed read may already have moved it, so callers stop at the first false.
class Reader {
 public:
  explicit Reader(std::string_view packet) : packet_(packet) {}

  bool u8(std::uint8_t& out) {
    if (pos_ + 1 > packet_.size()) return false;
    out = static_cast<std::uint8_t>(packet_[pos_++]);
    return true;
  }
  bool u16(std::uint16_t& out) {
    if (pos_ + 2 > packet_.size()) return false;
    out = static_cast<std::uint16_t>(byte(pos_) << 8 | byte(pos_ + 1));
    pos_ += 2;
    return true;
  }
  bool u32(std::uint32_t& out) {
    std::uint16_t high = 0, low = 0;
    if (!u16(high) || !u16(low)) return false;
    out = static_cast<std::uint32_t>(high) << 16 | low;
    return true;
  }
  bool bytes(std::size_t n, std::string& out) {
    // Compared by subtraction, which cannot wrap because the position is at most the packet's
    // size.
    if (n > packet_.size() - pos_) return false;
    out.assign(packet_.substr(pos_, n));
    pos_ += n;
    return true;
  }

  // A name at the current position, following compression pointers. Each
  // pointer must lead strictly backwards from where it stands and every label
  // counts towards the name's 255 bytes, so reading ends however the packet
  // is made: a loop of pointers runs out of bytes behind it, and one through
  // labels out of length.
  bool name(Name& out) {
    out.clear();
    std::size_t at = pos_;
    std::size_t wire_length = 1;  // the root label
    bool jumped = false;
    while (true) {
      if (at >= packet_.size()) return false;
      std::uint8_t length = byte(at);
      if ((length & 0xC0) == 0xC0) {
        if (at + 2 > packet_.size()) return false;
        // The low 14 bits are an offset from the start of the packet: bytes C0 0C give 12, the
        // first byte after the header.
        std::size_t target = static_cast<std::size_t>(length & 0x3F) << 8 | byte(at + 1);
        if (target >= at) return false;
        // Only the first pointer decides where reading resumes, right after its two bytes; the
        // rest of the name lies elsewhere.
        if (!jumped) pos_ = at + 2;
        jumped = true;
        at = target;
        continue;
      }
      if ((length & 0xC0) != 0) return false;  // the reserved label kinds
      if (length == 0) {
        if (!jumped) pos_ = at + 1;
        return true;
      }
      wire_length += 1 + length;
      if (wire_length > kMaxName || at + 1 + length > packet_.size()) return false;
      out.emplace_back(packet_.substr(at + 1, length));
      at += 1 + length;
    }
  }

  std::size_t pos() const { return pos_; }
  // Unchecked: a position past the end would make the subtraction in bytes() wrap.
  void seek(std::size_t pos) { pos_ = pos; }
  std::size_t size() const { return packet_.size(); }

 private:
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(packet_[i]); }
  std::string_view packet_;
  std::size_t pos_ = 0;
};

bool read_question(Reader& in, Question& q) {
  std::uint16_t klass = 0;
  if (!in.name(q.name) || !in.u16(q.type) || !in.u16(klass)) return false;
  // The top bit is split off so that the class compares plainly: 0x8001 becomes class 1 with the
  // flag set.
  q.unicast_response = (klass & 0x8000) != 0;
  q.klass = klass & 0x7FFF;
  return true;
}

bool read_record(Reader& in, Record& r) {
  std::uint16_t klass = 0, length = 0;
  if (!in.name(r.name) || !in.u16(r.type) || !in.u16(klass) || !in.u32(r.ttl) || !in.u16(length)) return false;
  r.cache_flush = (klass & 0x8000) != 0;
  r.klass = klass & 0x7FFF;
  const std::size_t start = in.pos();
  if (length > in.size() - start) return false;
  const std::size_t end = start + length;
  // Every part of the data must lie inside the record's own length.
  switch (r.type) {
    case kTypeA:
    case kTypeAaaa:
      if (length != (r.type == kTypeA ? 4 : 16)) return false;
      return in.bytes(length, r.address);
    // The end check also holds for a compressed target, since name() leaves the position after the
    // pointer and not where it led.
    case kTypePtr: return in.name(r.target) && in.pos() == end;
    case kTypeSrv: {
      std::uint16_t priority = 0, weight = 0;
      // Priority and weight are read only to step over them.
      return in.u16(priority) && in.u16(weight) && in.u16(r.port) && in.name(r.target) && in.pos() == end;
    }
    case kTypeTxt:
      while (in.pos() < end) {
        std::uint8_t n = 0;
        std::string text;
        // Measured against the record's end, as bytes() alone would let a text run on into the
        // next record.
        if (!in.u8(n) || in.pos() + n > end || !in.bytes(n, text)) return false;
        r.strings.push_back(std::move(text));
      }
      return true;
    default: in.seek(end); return true;
  }
}

class Writer {
 public:
  void u16(std::uint16_t v) {
    out_ += static_cast<char>(v >> 8);
    out_ += static_cast<char>(v & 0xFF);
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
  }
  bool name(const Name& name) {
    std::size_t wire_length = 1;
    for (const std::string& label : name) {
      wire_length += 1 + label.size();
      // An empty label would write a zero byte, which ends a name when read; a length of 64 or
      // more would set the two top bits that mark pointers and reserved kinds.
      if (label.empty() || label.size() > kMaxLabel || wire_length > kMaxName) return false;
      out_ += static_cast<char>(label.size());
      out_ += label;
    }
    out_ += '\0';
    return true;
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

bool write_record(Writer& w, const Record& r) {
  if (!w.name(r.name)) return false;
  w.u16(r.type);
  w.u16(static_cast<std::uint16_t>(r.klass | (r.cache_flush ? 0x8000 : 0)));
  w.u32(r.ttl);
  // The data's length is unknown until its names and texts are written, so two zero bytes hold its
  // place. An index is kept because the string may move as it grows.
  const std::size_t length_at = w.out().size();
  w.u16(0);
  switch (r.type) {
    case kTypeA:
    case kTypeAaaa: w.out() += r.address; break;
    case kTypePtr:
      if (!w.name(r.target)) return false;
      break;
    case kTypeSrv:
      w.u16(0);
      w.u16(0);
      w.u16(r.port);
      if (!w.name(r.target)) return false;
      break;
    case kTypeTxt:
      for (const std::string& text : r.strings) {
        if (text.size() > 255) return false;
        w.out() += static_cast<char>(text.size());
        w.out() += text;
      }
      // An empty TXT record still holds one empty string.
      if (r.strings.empty()) w.out() += '\0';
      break;
    default: break;
  }
  // Less the two length bytes themselves: an A record with a 4-byte address gives 4.
  const std::size_t length = w.out().size() - length_at - 2;
  if (length > 0xFFFF) return false;
  w.out()[length_at] = static_cast<char>(length >> 8);
  w.out()[length_at + 1] = static_cast<char>(length & 0xFF);
  return true;
}

}  // namespace

Name name_from_text(std::string_view dotted) {
  Name name;
  std::size_t start = 0;
  while (start < dotted.size()) {
    std::size_t dot = dotted.find('.', start);
    if (dot == std::string_view::npos) dot = dotted.size();
    // Empty pieces are dropped, so the final dot adds no label and "a..b." gives {a, b}.
    if (dot > start) name.emplace_back(dotted.substr(start, dot - start));
    start = dot + 1;
  }
  return name;
}

std::string name_text(const Name& name) {
  std::string text;
  for (const std::string& label : name) text += label + ".";
  return text;
}

bool same_name(const Name& a, const Name& b) {
  // Given both ends, equal treats names with different label counts as unequal instead of reading
  // past the shorter.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const std::string& x, const std::string& y) { return boost::beast::iequals(x, y); });
}

std::optional<Message> parse(std::string_view packet) {
  if (packet.size() < kHeaderSize) return std::nullopt;
  Reader in(packet);
  Message m;
  std::uint16_t counts[4] = {};
  // These six reads cannot fail: they take exactly the 12 bytes checked above.
  in.u16(m.id);
  in.u16(m.flags);
  for (auto& count : counts) in.u16(count);
  // Counts are only claims: each entry is read against the bytes that are
  // really there, and nothing is reserved ahead for them.
  for (std::uint16_t i = 0; i < counts[0]; ++i) {
    Question q;
    if (!read_question(in, q)) return std::nullopt;
    m.questions.push_back(std::move(q));
  }
  // Summed in a wider type, as three 16-bit counts can reach 196605.
  const unsigned records = static_cast<unsigned>(counts[1]) + counts[2] + counts[3];
  for (unsigned i = 0; i < records; ++i) {
    Record r;
    if (!read_record(in, r)) return std::nullopt;
    m.records.push_back(std::move(r));
  }
  return m;
}

std::optional<std::string> serialize(const Message& m) {
  // Larger counts would be cut to 16 bits below and disagree with the entries written.
  if (m.questions.size() > 0xFFFF || m.records.size() > 0xFFFF) return std::nullopt;
  Writer w;
  w.u16(m.id);
  w.u16(m.flags);
  w.u16(static_cast<std::uint16_t>(m.questions.size()));
  w.u16(static_cast<std::uint16_t>(m.records.size()));
  w.u16(0);
  w.u16(0);
  for (const Question& q : m.questions) {
    if (!w.name(q.name)) return std::nullopt;
    w.u16(q.type);
    w.u16(static_cast<std::uint16_t>(q.klass | (q.unicast_response ? 0x8000 : 0)));
  }
  for (const Record& r : m.records)
    if (!write_record(w, r)) return std::nullopt;
  return std::move(w.out());
}

}  // namespace nuvel::sync::dns
