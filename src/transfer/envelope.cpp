/*
 * Turns the text of a backup file into table rows, and seals a document under a password. Both
 * directions derive the key from the password and a salt kept in the envelope, then run
 * AES-256-GCM with the nonce kept beside it. Reading parses once to tell a plain document from an
 * envelope, decrypts and parses again if it is sealed, and puts both kinds through the same shape
 * check. Sealing ends in a JSON object with the raw bytes in base64.
 */
#include "envelope.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>

#include "core/base64.h"
#include "core/synced_tables.h"
#include "pretty_json.h"

namespace nuvel::transfer {
namespace {

// The derivation parameters are not stored in the envelope: every writer and
// reader must use exactly these, or old files stop opening.
constexpr std::uint32_t kArgonPasses = 2;
// 19456 KiB is 19 MiB, taken for every seal and every open.
constexpr std::uint32_t kArgonMemoryKiB = 19456;
constexpr std::uint32_t kArgonLanes = 1;
constexpr std::uint64_t kLargestPlainText = std::uint64_t{1} << 36;
// GCM takes int lengths; larger texts go through in pieces.
constexpr std::size_t kCipherChunk = std::size_t{1} << 30;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// Null on any failure, which the callers turn into their own. The steps have a fixed order: the
// cipher first, then the nonce length, and only then the key and nonce, since the nonce is read at
// the length set before it.
CipherContext gcm_context(const BackupKey& key, std::string_view nonce, bool encrypt) {
  if (nonce.size() != SobreCifrado::kNonceBytes) return nullptr;
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return nullptr;
  auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return nullptr;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1)
    return nullptr;
  if (init(ctx.get(), nullptr, nullptr, key.data(), bytes(nonce)) != 1) return nullptr;
  return ctx;
}

// Runs `in` through the cipher into `out` (same length, GCM is a stream mode).
bool cipher_update(EVP_CIPHER_CTX* ctx, bool encrypt, std::string_view in, std::string& out) {
  // `out` must already be as long as `in`, because the pieces are written in place at the same
  // offset. A 2.5 GiB text goes through as 1, 1 and 0.5 GiB; an empty one makes no call and
  // succeeds.
  auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
  for (std::size_t done = 0; done < in.size();) {
    const std::size_t piece = std::min(kCipherChunk, in.size() - done);
    int written = 0;
    if (update(ctx, bytes(out) + done, &written, bytes(in) + done, static_cast<int>(piece)) != 1) return false;
    if (static_cast<std::size_t>(written) != piece) return false;
    done += piece;
  }
  return true;
}

// A missing member, one that is not text and one that is not base64 all come back empty, so the
// reader answers each as a damaged envelope.
std::optional<std::string> base64_member(const BackupRows& envelope, BackupRows::Member member) {
  const TopMember& m = envelope.member(member);
  if (m.shape != TopMember::Shape::scalar || !m.scalar.is_text()) return std::nullopt;
  return decode_base64(m.scalar.text());
}

// A document names at least one of its tables; a table that is there but no
// list is a damaged document, not an empty table: read as empty, a replace
// would wipe that table.
bool looks_like_backup(const BackupRows& document) {
  if (!document.is_object()) return false;
  bool named = false;
  for (std::size_t i = 0; i < kExportedTables.size(); ++i) {
    const TopMember::Shape shape = document.table_member(i).shape;
    if (shape == TopMember::Shape::missing) continue;
    if (shape != TopMember::Shape::array) return false;
    const std::string_view name = kExportedTables[i];
    // Only these two names make a document count; other tables alone do not. The loop still runs
    // on after a match, so a document with a good "tasks" list and a later table that is a number
    // is refused.
    named = named || name == "tasks" || name == "settings";
  }
  return named;
}

}  // namespace

// A string's bytes up to its capacity are its own to read.
Result<BackupRows> read_backup_rows(const std::string& text, const std::optional<std::string>& password) {
  auto parsed = parse_backup_rows(text, text.capacity());
  if (!parsed) return Error(kNotJsonText);
  BackupRows document = std::move(*parsed);

  if (is_envelope(document)) {
    // Asked before anything is decoded or derived; an empty password counts as none.
    if (!password || password->empty()) return Error(kPasswordRequiredText);
    auto salt = base64_member(document, BackupRows::Member::salt);
    if (!salt) return Error(kDamagedEnvelopeText);
    auto nonce = base64_member(document, BackupRows::Member::nonce);
    // Checked here because gcm_context would also refuse the length, and that failure would reach
    // the user as a wrong password.
    if (!nonce || nonce->size() != SobreCifrado::kNonceBytes) return Error(kDamagedEnvelopeText);
    auto sealed = base64_member(document, BackupRows::Member::ciphertext);
    if (!sealed) return Error(kDamagedEnvelopeText);
    document = BackupRows();  // what it held may serve the opened text

    auto key = derive_backup_key(*password, *salt);
    if (!key) return key.error();
    auto plain = open_with_key(*key, *nonce, *sealed);
    // GCM cannot tell a wrong key from altered bytes, so a changed ciphertext gets this text too.
    if (!plain) return Error(kWrongPasswordText);
    if (auto fault = find_utf8_fault(*plain)) return Error(fault->message());
    // What was sealed is taken as it is: an envelope inside is not opened again.
    auto inner = parse_backup_rows(*plain, plain->capacity());
    if (!inner) return Error(kNotJsonText);
    document = std::move(*inner);
  }

  if (!looks_like_backup(document)) return Error(kNotBackupText);
  return document;
}

// Only the boolean true counts. With "encrypted" as the number 1 or the text "true", the document
// is read as a plain one.
bool is_envelope(const BackupRows& value) {
  const TopMember& encrypted = value.member(BackupRows::Member::encrypted);
  return value.is_object() && encrypted.shape == TopMember::Shape::scalar &&
         encrypted.scalar.kind == RowValue::Kind::boolean && encrypted.scalar.boolean;
}

bool secure_random_bytes(unsigned char* out, std::size_t count) {
  // RAND_bytes takes an int, so a larger count would change in the cast below.
  if (count > static_cast<std::size_t>(INT_MAX)) return false;
  return RAND_bytes(out, static_cast<int>(count)) == 1;
}

// ---- Key and cipher ----

BackupKey::BackupKey(BackupKey&& other) noexcept : bytes_(other.bytes_) {
  // Moving an array copies it; without this the key would stay behind in the source.
  OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
}

// A plain memset on an object about to die may be optimised away; this call is not.
BackupKey::~BackupKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

Result<BackupKey> derive_backup_key(std::string_view password, std::string_view salt) {
  BackupKey key;
  const int rc = argon2id_hash_raw(kArgonPasses, kArgonMemoryKiB, kArgonLanes, password.data(), password.size(),
                                   salt.data(), salt.size(), key.data(), BackupKey::kBytes);
  if (rc == ARGON2_OK) return key;
  // Older peers answer this one in these words; the rest keep the library's.
  if (rc == ARGON2_SALT_TOO_SHORT) return Error("salt is too short");
  return Error(argon2_error_message(rc));
}

// For 100 bytes of text the result has 116: ciphertext at 0 to 99, tag at 100 to 115. The tag can
// be fetched only after the final call. A nonce must never be used twice with the same key, or GCM
// loses its protection.
Result<std::string> seal_with_key(const BackupKey& key, std::string_view nonce, std::string_view plain) {
  CipherContext ctx = gcm_context(key, nonce, true);
  if (!ctx) return Error(kSealFailedText);
  std::string sealed(plain.size() + SobreCifrado::kTagBytes, '\0');
  int tail = 0;
  if (!cipher_update(ctx.get(), true, plain, sealed) ||
      EVP_EncryptFinal_ex(ctx.get(), bytes(sealed) + plain.size(), &tail) != 1 || tail != 0 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(SobreCifrado::kTagBytes),
                          bytes(sealed) + plain.size()) != 1)
    return Error(kSealFailedText);
  return sealed;
}

std::optional<std::string> open_with_key(const BackupKey& key, std::string_view nonce, std::string_view sealed) {
  // Exactly 16 bytes is valid: the tag of an empty text, which opens to an empty string.
  if (sealed.size() < SobreCifrado::kTagBytes) return std::nullopt;
  const std::string_view cipher = sealed.substr(0, sealed.size() - SobreCifrado::kTagBytes);
  std::string tag(sealed.substr(cipher.size()));
  CipherContext ctx = gcm_context(key, nonce, false);
  if (!ctx) return std::nullopt;
  std::string plain(cipher.size(), '\0');
  unsigned char final_block[16];  // GCM writes nothing at the end; the call wants a place anyway
  int tail = 0;
  // The final call is what compares the tag, so the tag has to be set before it. By then `plain`
  // already holds decrypted but unproven bytes.
  const bool opened =
      cipher_update(ctx.get(), false, cipher, plain) &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), final_block, &tail) == 1 && tail == 0;
  if (!opened) {
    // Bytes that failed authentication are never handed on.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

// ---- The envelope ----

std::string SobreCifrado::to_text() const {
  Json envelope = Json::object();
  // read_backup_rows itself uses "encrypted", "salt", "nonce" and "ciphertext"; changing "app",
  // "kdf" or "version" alone does not alter how it opens a file.
  envelope["app"] = "Nuvel";
  envelope["ciphertext"] = encode_base64(sealed);
  envelope["encrypted"] = true;
  envelope["kdf"] = "argon2id";
  envelope["nonce"] = encode_base64(nonce);
  envelope["salt"] = encode_base64(salt);
  envelope["version"] = 2;
  return write_pretty_json(envelope);
}

Result<std::string> seal_backup_document_with(std::string_view document, std::string_view password,
                                              std::string_view salt, std::string_view nonce) {
  auto key = derive_backup_key(password, salt);
  if (!key) return key.error();
  if (document.size() > kLargestPlainText) return Error(kSealFailedText);
  auto sealed = seal_with_key(*key, nonce, document);
  if (!sealed) return sealed.error();
  // Salt and nonce are no secrets; they travel in the open because the reader cannot rebuild the
  // key and cipher state without them.
  SobreCifrado envelope{std::string(salt), std::string(nonce), std::move(*sealed)};
  return envelope.to_text();
}

// A new salt gives each document its own key even under an unchanged password, so no record of
// used nonces is needed.
Result<std::string> seal_backup_document(std::string_view document, const std::string& password) {
  std::array<unsigned char, SobreCifrado::kSaltBytes> salt{};
  std::array<unsigned char, SobreCifrado::kNonceBytes> nonce{};
  if (!secure_random_bytes(salt.data(), salt.size()) || !secure_random_bytes(nonce.data(), nonce.size()))
    return Error(kSealFailedText);
  return seal_backup_document_with(document, password,
                                   std::string_view(reinterpret_cast<const char*>(salt.data()), salt.size()),
                                   std::string_view(reinterpret_cast<const char*>(nonce.data()), nonce.size()));
}

}  // namespace nuvel::transfer
