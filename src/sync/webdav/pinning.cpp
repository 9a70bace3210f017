#include "webdav/pinning_verifier.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

#include "core/text.h"

namespace nuvel::sync {
namespace {

// Replaces the whole chain check: the end-entity certificate is accepted
// when its digest is the pinned one, whatever issued it, whichever names it
// carries and whenever it expires. The handshake still proves that the
// server holds the certificate's private key.
int verify_pinned_certificate(X509_STORE_CTX* context, void* arg) {
  const auto* verifier = static_cast<const VerificadorHuella*>(arg);
  X509* certificate = X509_STORE_CTX_get0_cert(context);
  unsigned char* der = nullptr;
  const int length = certificate ? i2d_X509(certificate, &der) : -1;
  bool matches = false;
  if (length > 0) {
    Huella digest{};
    unsigned int digest_length = 0;
    matches =
        EVP_Digest(der, static_cast<std::size_t>(length), digest.data(), &digest_length, EVP_sha256(), nullptr) == 1 &&
        digest_length == digest.size() && CRYPTO_memcmp(digest.data(), verifier->esperada.data(), digest.size()) == 0;
  }
  OPENSSL_free(der);
  if (matches) return 1;
  X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

}  // namespace

std::optional<Huella> parse_huella(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (hex_digit_value(c) >= 0) digits += c;
  if (digits.size() != 2 * Huella().size()) return std::nullopt;
  Huella bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(hex_digit_value(digits[2 * i]) * 16 + hex_digit_value(digits[2 * i + 1]));
  return bytes;
}

void install_verifier(SSL_CTX* context, const VerificadorHuella& verifier) {
  SSL_CTX_set_cert_verify_callback(context, verify_pinned_certificate, const_cast<VerificadorHuella*>(&verifier));
}

}  // namespace nuvel::sync
