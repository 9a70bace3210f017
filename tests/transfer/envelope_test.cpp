// The sealed envelope against vectors computed by an independent
// implementation, and every answer of the backup reader.
#include <argon2.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/base64.h"
#include "envelope.h"
#include "merge_test_util.h"
#include "transfer/document.h"

using namespace nuvel;
using namespace nuvel::transfer;

namespace {

// The folder comes from a macro set by the build. If the file cannot be opened the text stays
// empty and the parser throws, so missing vectors fail the test instead of passing with nothing
// checked.
Json load_data() {
  std::ifstream in(std::string(NUVEL_TRANSFER_TEST_DATA) + "/envelope_vectors.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

Json load_vectors() { return load_data().at("vectors"); }

// Two digits make one byte: "0aff" gives 0x0a, 0xff. A last odd digit is ignored, and a pair that
// does not start with a hex digit makes stoi throw.
std::string unhex(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

// High half first, so byte 0xab prints as "ab", the form the vectors' key_hex uses.
std::string hex(const BackupKey& key) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < BackupKey::kBytes; ++i) {
    out += digits[key.data()[i] >> 4];
    out += digits[key.data()[i] & 15];
  }
  return out;
}

// Dereferences the decoded value without a check, so it is meant for vector fields, which must be
// valid Base64.
std::string b64(const Json& v, const char* name) { return *decode_base64(v.at(name).get<std::string>()); }

// Folds success and failure into one text, so a table of cases can compare both the same way.
std::string answer(const Result<BackupRows>& r) { return r ? "ok" : r.error().text(); }

// Bit 0 is the lowest bit of the first byte: bit 37 is in byte 4 (37 / 8) under mask 0x20 (37 % 8
// = 5). The text is taken by value, so the caller's copy stays whole for the next flip.
std::string flip(std::string bytes, std::size_t bit) {
  bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
  return bytes;
}

// Takes raw bytes and lets the production type write the envelope, so altered parts still arrive
// well formed and the refusal comes from decryption, not from a damaged envelope.
Json envelope_of(const std::string& salt, const std::string& nonce, const std::string& sealed) {
  return Json::parse(SobreCifrado{salt, nonce, sealed}.to_text());
}

}  // namespace

// Checks each stage against its own expected value: derived key, sealed bytes, envelope text, rows
// read back. The first mismatch therefore tells which stage went wrong.
TEST(Envelope, KnownAnswerVectors) {
  for (const Json& v : load_vectors()) {
    const std::string password = v.at("password");
    const std::string document = v.at("document");
    auto key = derive_backup_key(password, b64(v, "salt"));
    ASSERT_TRUE(key.ok()) << key.error().text();
    EXPECT_EQ(hex(*key), v.at("key_hex").get<std::string>());

    auto sealed = seal_with_key(*key, b64(v, "nonce"), document);
    ASSERT_TRUE(sealed.ok());
    EXPECT_EQ(encode_base64(*sealed), v.at("sealed").get<std::string>());

    auto envelope = seal_backup_document_with(document, password, b64(v, "salt"), b64(v, "nonce"));
    ASSERT_TRUE(envelope.ok());
    // Compared as text, not as JSON, so member order and spacing are part of the format too.
    EXPECT_EQ(*envelope, v.at("envelope").get<std::string>());

    auto read = read_backup_rows(v.at("envelope").get<std::string>(), password);
    ASSERT_TRUE(read.ok()) << read.error().text();
    EXPECT_EQ(transfer::testing::describe(*read), transfer::testing::describe_tree(Json::parse(document)));
  }
}

// The vectors above come from another program on the same primitives; these
// published ones pin the primitives themselves.
TEST(Envelope, PrimitivesMatchPublishedVectors) {
  const Json published = load_data().at("published");
  const Json& gcm = published.at("aes_256_gcm");
  BackupKey key;
  const std::string key_bytes = unhex(gcm.at("key"));
  // Copies as many bytes as the vector holds, so its key must be exactly BackupKey::kBytes long to
  // fill the key without running past it.
  std::copy(key_bytes.begin(), key_bytes.end(), key.data());
  const std::string nonce = unhex(gcm.at("nonce")), plain = unhex(gcm.at("plain"));
  auto sealed = seal_with_key(key, nonce, plain);
  ASSERT_TRUE(sealed.ok());
  EXPECT_EQ(*sealed, unhex(gcm.at("sealed")));
  EXPECT_EQ(open_with_key(key, nonce, *sealed), plain);

  const Json& a = published.at("argon2id");
  // Not const, because the Argon2 context takes mutable pointers; the strings must also stay alive
  // until argon2_ctx returns.
  std::string pwd = unhex(a.at("password")), salt = unhex(a.at("salt")), secret = unhex(a.at("secret")),
              ad = unhex(a.at("associated"));
  unsigned char tag[32];
  auto u = [](std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); };
  // The fields are filled by position, so their order is that of the library's struct. The context
  // form is used because the library's simpler calls take neither a secret nor associated data,
  // which this vector has. Lanes is given twice, as the lane count and as the thread count; the
  // latter does not change the tag.
  argon2_context ctx{tag,
                     32,
                     u(pwd),
                     static_cast<std::uint32_t>(pwd.size()),
                     u(salt),
                     static_cast<std::uint32_t>(salt.size()),
                     u(secret),
                     static_cast<std::uint32_t>(secret.size()),
                     u(ad),
                     static_cast<std::uint32_t>(ad.size()),
                     a.at("passes"),
                     a.at("memory_kib"),
                     a.at("lanes"),
                     a.at("lanes"),
                     ARGON2_VERSION_13,
                     nullptr,
                     nullptr,
                     ARGON2_DEFAULT_FLAGS};
  ASSERT_EQ(argon2_ctx(&ctx, Argon2_id), ARGON2_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tag), 32), unhex(a.at("tag")));
}

TEST(Envelope, SealedDocumentsRoundTripAndNeverRepeat) {
  const std::string document = "{\n  \"settings\": [],\n  \"tasks\": []\n}";
  auto a = seal_backup_document(document, "clave");
  auto b = seal_backup_document(document, "clave");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);  // new salt and nonce every time
  Json envelope = Json::parse(*a);
  EXPECT_EQ(decode_base64(envelope["salt"].get<std::string>())->size(), 16u);
  // Base64 writes 4 characters for every 3 bytes begun: the 16-byte salt takes 24 with padding,
  // and a 12-byte nonce exactly 16 without.
  EXPECT_EQ(envelope["salt"].get<std::string>().size(), 24u);
  EXPECT_EQ(envelope["nonce"].get<std::string>().size(), 16u);
  EXPECT_EQ(envelope["kdf"], "argon2id");
  EXPECT_EQ(envelope["version"], 2);
  EXPECT_EQ(transfer::testing::describe(*read_backup_rows(*a, "clave")),
            transfer::testing::describe_tree(Json::parse(document)));
  EXPECT_EQ(answer(read_backup_rows(*a, "Clave")), kWrongPasswordText);
  EXPECT_EQ(answer(read_backup_rows(*a, "clave ")), kWrongPasswordText);  // never trimmed
}

TEST(Envelope, EveryBitFlipIsRefused) {
  const Json v = load_vectors().at(0);
  const std::string salt = b64(v, "salt"), nonce = b64(v, "nonce"), sealed = b64(v, "sealed");
  // Derived once and shared by the loops below, since the derivation is slow by design and they
  // try every bit.
  auto key = derive_backup_key(v.at("password").get<std::string>(), salt);
  ASSERT_TRUE(key.ok());
  // The untouched input must open first; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(open_with_key(*key, nonce, sealed).has_value());

  for (std::size_t bit = 0; bit < sealed.size() * 8; ++bit)  // ciphertext and tag
    EXPECT_FALSE(open_with_key(*key, nonce, flip(sealed, bit)).has_value()) << "sealed bit " << bit;
  for (std::size_t bit = 0; bit < nonce.size() * 8; ++bit)
    EXPECT_FALSE(open_with_key(*key, flip(nonce, bit), sealed).has_value()) << "nonce bit " << bit;
  EXPECT_FALSE(open_with_key(*key, nonce, sealed.substr(0, sealed.size() - 1)).has_value());
  // 15 bytes cannot even hold the 16-byte tag, so this must be refused before a ciphertext length
  // is worked out by subtraction.
  EXPECT_FALSE(open_with_key(*key, nonce, sealed.substr(0, 15)).has_value());

  // Through the whole reader: a salt flip changes the key (each try pays one
  // derivation, so a few positions across the salt).
  const std::string password = v.at("password");
  // These bits fall in bytes 0, 4, 8 and 15, so the vector's salt must be at least 16 bytes long.
  for (std::size_t bit : {0u, 37u, 64u, 127u})
    EXPECT_EQ(answer(read_backup_rows(envelope_of(flip(salt, bit), nonce, sealed).dump(), password)),
              kWrongPasswordText)
        << "salt bit " << bit;
  // A changed nonce or ciphertext gives the same text as a wrong password, since a failed tag
  // check cannot tell them apart.
  EXPECT_EQ(answer(read_backup_rows(envelope_of(salt, flip(nonce, 5), sealed).dump(), password)), kWrongPasswordText);
  EXPECT_EQ(answer(read_backup_rows(envelope_of(salt, nonce, flip(sealed, 9)).dump(), password)), kWrongPasswordText);
}

TEST(Reader, PlainDocumentsAndErrorTexts) {
  // 200 levels is past the nesting limit and makes the text count as not JSON, while the case with
  // 100 levels is still accepted.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    std::string text;
    std::string expected;
  };
  // Two refusals are told apart. Text the parser rejects, be it for trailing content, a byte order
  // mark, an overflowing number or bad UTF-8, is not JSON; valid JSON that is no object, has no
  // known table or has one that is no list is not a backup. Only the boolean true marks a sealed
  // document: with 1 the tables are read as plain.
  const Case cases[] = {
      {"{\"tasks\": []}", "ok"},
      {"  \n{\"settings\": []}\r\n\t", "ok"},
      // A table that is there must be a list.
      {"{\"settings\": null}", kNotBackupText},
      {"{\"tasks\": 5, \"encrypted\": false}", kNotBackupText},
      {"{\"tasks\": [], \"deep\": " + std::string(100, '[') + std::string(100, ']') + "}", "ok"},
      {"", kNotJsonText},
      {"   ", kNotJsonText},
      {"{\"tasks\": []} x", kNotJsonText},
      {"{\"tasks\": []}{}", kNotJsonText},
      {"\xEF\xBB\xBF{\"tasks\": []}", kNotJsonText},
      {"{\"tasks\": [}", kNotJsonText},
      {"{\"tasks\": " + deep + "}", kNotJsonText},
      {"{\"tasks\": 1e400}", kNotJsonText},
      {"{\"tasks\": \"\xff\"}", kNotJsonText},
      {"[]", kNotBackupText},
      {"[{\"tasks\": []}]", kNotBackupText},
      {"12", kNotBackupText},
      {"\"tasks\"", kNotBackupText},
      {"null", kNotBackupText},
      {"{\"horarios\": []}", kNotBackupText},
      {"{\"encrypted\": \"true\", \"salt\": \"x\"}", kNotBackupText},
      {"{\"encrypted\": 1, \"tasks\": []}", "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(read_backup_rows(c.text, std::nullopt)), c.expected) << c.text.substr(0, 60);
    // A password given for a plain document changes nothing, neither the success nor the error
    // text.
    EXPECT_EQ(answer(read_backup_rows(c.text, "clave")), c.expected) << c.text.substr(0, 60);
  }
}

TEST(Reader, EnvelopeErrorTexts) {
  const Json v = load_vectors().at(0);
  const std::string password = v.at("password");
  const Json good = Json::parse(v.at("envelope").get<std::string>());
  // Changes one member of a fresh copy of the good envelope, so each case has a single fault. A
  // discarded value means that the member is removed; null cannot serve for that, as it is itself
  // a value under test.
  auto with = [&](const char* member, const Json& value) {
    Json e = good;
    if (value.is_discarded())
      e.erase(member);
    else
      e[member] = value;
    return e.dump();
  };
  const Json missing(Json::value_t::discarded);

  // Asked for before anything in the envelope is looked at.
  EXPECT_EQ(answer(read_backup_rows("{\"encrypted\": true}", std::nullopt)), kPasswordRequiredText);
  // Even an intact envelope asks for the password first, so the caller can prompt for it and read
  // again.
  EXPECT_EQ(answer(read_backup_rows(good.dump(), std::nullopt)), kPasswordRequiredText);
  EXPECT_EQ(answer(read_backup_rows(good.dump(), "")), kPasswordRequiredText);

  struct Case {
    const char* member;
    Json value;
    std::string expected;
  };
  // The expected text shows which check refuses. A missing member, a wrong type, bad Base64 or a
  // nonce that is not 12 bytes means a damaged envelope. A salt that decodes but is too short gets
  // the key derivation's own message. A ciphertext that decodes to 15 bytes, less than a tag,
  // counts as a wrong password.
  const Case cases[] = {
      {"salt", missing, kDamagedEnvelopeText},
      {"salt", 16, kDamagedEnvelopeText},
      {"salt", "AAXJHhBBTgyDSWcUGS6IDw", kDamagedEnvelopeText},  // padding missing
      {"salt", "AAECAwQFBgcI\nCQoLDA0ODw==", kDamagedEnvelopeText},
      {"nonce", missing, kDamagedEnvelopeText},
      {"nonce", nullptr, kDamagedEnvelopeText},
      {"nonce", "AAECAwQFBgc=", kDamagedEnvelopeText},              // 8 bytes
      {"nonce", "AAXJHhBBTgyDSWcUGS6IDw==", kDamagedEnvelopeText},  // 16 bytes
      {"ciphertext", missing, kDamagedEnvelopeText},
      {"ciphertext", Json::array(), kDamagedEnvelopeText},
      {"ciphertext", "***", kDamagedEnvelopeText},
      {"salt", "AAECAw==", "salt is too short"},  // 4 bytes
      {"salt", "", "salt is too short"},
      {"ciphertext", "", kWrongPasswordText},
      {"ciphertext", "AAXJHhBBTgyDSWcUGS6I", kWrongPasswordText},  // shorter than the tag
      // Members outside the seal are not read.
      {"app", missing, "ok"},
      {"kdf", "scrypt", "ok"},
      {"version", Json::object(), "ok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer(read_backup_rows(with(c.member, c.value), password)), c.expected)
        << c.member << " = " << c.value.dump();
  EXPECT_EQ(answer(read_backup_rows(good.dump(), "otra")), kWrongPasswordText);
}

TEST(Reader, WhatTheEnvelopeHolds) {
  const std::string salt(32, 's'), nonce(12, 'n');  // a longer salt than the writer's is fine
  // Seals the inner text and reads it back with the right password, so an error from either step
  // comes out as the answer and the password itself is never the cause.
  auto sealed_answer = [&](const std::string& inner) {
    auto envelope = seal_backup_document_with(inner, "pw", salt, nonce);
    if (!envelope) return envelope.error().text();
    return answer(read_backup_rows(*envelope, "pw"));
  };
  EXPECT_EQ(sealed_answer("{\"settings\": []}"), "ok");
  // The same bad byte in an unsealed document only gives the not-JSON text; here the answer names
  // the position, index 1, just after the "a".
  EXPECT_EQ(sealed_answer("a\xff"), "invalid utf-8 sequence of 1 bytes from index 1");
  // Once the seal has opened, the inner text gets the same refusals as a plain document, not the
  // wrong-password text.
  EXPECT_EQ(sealed_answer("not json"), kNotJsonText);
  EXPECT_EQ(sealed_answer("{\"horarios\": []}"), kNotBackupText);
  // An envelope sealed inside is taken as it is, never opened twice.
  EXPECT_EQ(sealed_answer("{\"encrypted\": true, \"salt\": \"\"}"), kNotBackupText);
  // With a table present, the inner "encrypted" member is ignored and the rows are read as they
  // stand.
  EXPECT_EQ(sealed_answer("{\"encrypted\": true, \"tasks\": []}"), "ok");
}
