#pragma once
// The password envelope around a backup document, and the one reader every
// restore path goes through (plain or sealed, the caller gets the document).
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "backup_rows.h"
#include "core/error_codes.h"
#include "core/json.h"
#include "core/result.h"
#include "core/sentences.h"

namespace nuvel::transfer {

// Reads a backup file's text: a plain document, or a sealed envelope opened
// with `password`. Answers the document's rows (backup_rows.h), what the
// import, the restore and the sync-file merge hand to the merge engine, or
// one of the fixed error texts; a sealed file without a password answers
// kPasswordRequiredText so the page can ask for one. A text with
// kBackupTextSlack bytes of spare capacity is read where it lies.
Result<BackupRows> read_backup_rows(const std::string& text, const std::optional<std::string>& password);

// Seals a document text under a non-empty password with a new salt and
// nonce: the envelope text, or the key derivation's message, or
// kSealFailedText (also when the secure random source fails: salt and nonce
// never come from anything weaker).
Result<std::string> seal_backup_document(std::string_view document, const std::string& password);

// ---- Building blocks, also for tests with fixed inputs ----

// Whether a document is a sealed envelope ("encrypted": true), whatever its
// password.
bool is_envelope(const BackupRows& value);

// `SobreCifrado`: salt, nonce and sealed bytes (ciphertext then tag), raw.
struct SobreCifrado {
  static constexpr std::size_t kSaltBytes = 16;
  static constexpr std::size_t kNonceBytes = 12;
  static constexpr std::size_t kTagBytes = 16;

  std::string salt;
  std::string nonce;
  std::string sealed;

  // The envelope's text, written by the document writer.
  std::string to_text() const;
};

// An AES-256 key that wipes itself.
class BackupKey {
 public:
  static constexpr std::size_t kBytes = 32;
  BackupKey() = default;
  BackupKey(const BackupKey&) = delete;
  BackupKey& operator=(const BackupKey&) = delete;
  BackupKey(BackupKey&& other) noexcept;
  BackupKey& operator=(BackupKey&&) = delete;
  ~BackupKey();
  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kBytes> bytes_{};
};

// Argon2id v19, 19456 KiB, 2 passes, 1 lane, no secret or associated data;
// the password's bytes unchanged. A refused input answers the derivation's
// message ("salt is too short" below 8 bytes).
Result<BackupKey> derive_backup_key(std::string_view password, std::string_view salt);

// AES-256-GCM with empty associated data: the ciphertext followed by the tag.
Result<std::string> seal_with_key(const BackupKey& key, std::string_view nonce, std::string_view plain);
// The plain bytes, or nothing when the tag does not match or the input is
// shorter than the tag.
std::optional<std::string> open_with_key(const BackupKey& key, std::string_view nonce, std::string_view sealed);

// Sealing with a given salt and nonce; seal_backup_document draws them.
Result<std::string> seal_backup_document_with(std::string_view document, std::string_view password,
                                              std::string_view salt, std::string_view nonce);

// Fills `out` from the operating system's secure random source; false when
// it fails, and then the bytes must not be used.
bool secure_random_bytes(unsigned char* out, std::size_t count);

}  // namespace nuvel::transfer
