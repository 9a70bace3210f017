// The server's certificate, key and password.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <memory>
#include <optional>
#include <tuple>

#include "core/base64.h"
#include "credentials/store.h"
#include "files/files.h"
#include "sync/local_server.h"
#include "transfer/device_id.h"

namespace nuvel::sync {
namespace fs = std::filesystem;
namespace {

template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;
using KeyInfo = std::unique_ptr<PKCS8_PRIV_KEY_INFO, Freer<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>>;

constexpr const char* kCommonName = "Nuvel local sync server";

std::string openssl_error(const char* step) {
  char text[256] = {0};
  unsigned long code = ERR_get_error();
  if (code == 0) return std::string("could not ") + step;
  ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return std::string("could not ") + step + ": " + text;
}

// PEM with CR LF after every line, as Windows tools write it; OpenSSL reads
// either ending.
std::string pem(const char* label, std::string_view der) {
  const std::string base64 = encode_base64(der);
  std::string out = std::string("-----BEGIN ") + label + "-----\r\n";
  for (std::size_t at = 0; at < base64.size(); at += 64) out += base64.substr(at, 64) + "\r\n";
  out += std::string("-----END ") + label + "-----\r\n";
  return out;
}

// Far more than a certificate or a key in PEM form takes.
constexpr std::uint64_t kLargestServerFile = 64 * 1024;

// The whole file, or nothing when it is not there. Any other failure is an
// error: taking an unreadable file for a missing one would make a new
// identity and unpair every device.
Result<std::optional<std::string>> read_if_present(const fs::path& path) {
  auto content = files::read_file_if_present(path, kLargestServerFile);
  if (!content) return Error(path.string() + ": " + content.error().text());
  return content;
}

bool is_server_file_name(std::string_view name) {
  return name == "cert.pem" || name == "cert.der" || name == "key.pem";
}

Certificate read_pem_certificate(const std::string& text) {
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  Certificate certificate(bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr);
  BIO_free(bio);
  return certificate;
}

Key read_pem_key(const std::string& text) {
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  Key key(bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr);
  BIO_free(bio);
  return key;
}

std::string der_of(X509* certificate) {
  unsigned char* der = nullptr;
  int length = i2d_X509(certificate, &der);
  std::string bytes = length > 0 ? std::string(reinterpret_cast<char*>(der), static_cast<std::size_t>(length)) : "";
  OPENSSL_free(der);
  return bytes;
}

// The DER bytes of a set that holds together: the PEM certificate is the DER
// one and the key is its key. A set with a missing file, or one that does not
// hold together and so would publish a fingerprint the server cannot
// present, gives nothing and is made anew; a file that cannot be read is an
// error.
Result<std::optional<std::string>> reusable_certificate(const ServerFiles& set) {
  auto der = read_if_present(set.cert_der);
  if (!der) return der.error();
  auto cert_pem = read_if_present(set.cert_pem);
  if (!cert_pem) return cert_pem.error();
  auto key_pem = read_if_present(set.key_pem);
  if (!key_pem) return key_pem.error();
  const auto none = std::optional<std::string>();
  if (!*der || !*cert_pem || !*key_pem || (*der)->empty()) return none;
  ERR_clear_error();
  Certificate certificate = read_pem_certificate(**cert_pem);
  Key key = read_pem_key(**key_pem);
  bool holds = certificate && key && der_of(certificate.get()) == **der &&
               X509_check_private_key(certificate.get(), key.get()) == 1;
  ERR_clear_error();
  if (!holds) return none;
  return *der;
}

struct NewCertificate {
  std::string der;
  std::string key_pkcs8;
};

Result<NewCertificate> make_certificate() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) return Error(openssl_error("make the server key"));
  Certificate certificate(X509_new());
  if (!certificate) return Error(openssl_error("make the server certificate"));
  X509* x = certificate.get();

  std::array<unsigned char, 16> serial{};
  if (RAND_bytes(serial.data(), static_cast<int>(serial.size())) != 1)
    return Error(openssl_error("draw the certificate's serial number"));
  serial[0] &= 0x7F;  // a positive number
  BIGNUM* number = BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr);
  bool ok = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x)) != nullptr;
  BN_free(number);

  ok = ok && X509_set_version(x, X509_VERSION_3) == 1;
  X509_NAME* name = X509_get_subject_name(x);
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(kCommonName),
                                        -1, -1, 0) == 1;
  ok = ok && X509_set_issuer_name(x, name) == 1;
  ok = ok && ASN1_TIME_set_string_X509(X509_getm_notBefore(x), "19750101000000Z") == 1;
  ok = ok && ASN1_TIME_set_string_X509(X509_getm_notAfter(x), "40960101000000Z") == 1;
  ok = ok && X509_set_pubkey(x, key.get()) == 1;
  Extension alt_name(ok ? X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "DNS:nuvel.local") : nullptr);
  ok = alt_name && X509_add_ext(x, alt_name.get(), -1) == 1;
  ok = ok && X509_sign(x, key.get(), EVP_sha256()) > 0;
  if (!ok) return Error(openssl_error("make the server certificate"));

  KeyInfo info(EVP_PKEY2PKCS8(key.get()));
  unsigned char* key_der = nullptr;
  int key_length = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), &key_der) : -1;
  if (key_length <= 0) return Error(openssl_error("write the server key"));
  NewCertificate made{der_of(x), std::string(reinterpret_cast<char*>(key_der), static_cast<std::size_t>(key_length))};
  OPENSSL_clear_free(key_der, static_cast<std::size_t>(key_length));
  return made;
}

Result<void> make_folder(const fs::path& folder, fs::perms perms) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error(folder.string() + ": " + ec.message());
  fs::permissions(folder, perms, ec);
  if (ec) return Error(folder.string() + ": " + ec.message());
  return success();
}

}  // namespace

ServerFiles server_files(const fs::path& data_dir) {
  const fs::path folder = data_dir / "servidor_local";
  return {folder, folder / "cert.pem", folder / "cert.der", folder / "key.pem", folder / "compartido"};
}

Result<std::string> prepare_server_files(const ServerFiles& set) {
  if (auto folder = make_folder(set.folder, fs::perms::owner_all); !folder) return folder.error();
  auto reused = reusable_certificate(set);
  if (!reused) return reused.error();
  std::optional<std::string> der = std::move(*reused);
  if (!der) {
    auto made = make_certificate();
    if (!made) return made.error();
    std::string key_pem = pem("PRIVATE KEY", made->key_pkcs8);
    // What a start that was killed while writing them left; nothing else
    // writes in this folder.
    files::remove_stale_temporaries(set.folder, is_server_file_name);
    // The key goes last: a set cut short by a failure never pairs an old key
    // with a new certificate unnoticed, since the next start checks the set.
    for (auto [path, bytes, access] : {std::tuple{&set.cert_pem, pem("CERTIFICATE", made->der), files::Access::shared},
                                       std::tuple{&set.cert_der, made->der, files::Access::shared},
                                       std::tuple{&set.key_pem, key_pem, files::Access::owner_only}}) {
      if (auto written = files::write_file_atomically(*path, bytes, access); !written) {
        OPENSSL_cleanse(key_pem.data(), key_pem.size());
        return Error(path->string() + ": " + written.error().text());
      }
    }
    OPENSSL_cleanse(key_pem.data(), key_pem.size());
    OPENSSL_cleanse(made->key_pkcs8.data(), made->key_pkcs8.size());
    der = std::move(made->der);
  }
  std::error_code ec;
  fs::create_directories(set.compartido, ec);
  if (ec) return Error(set.compartido.string() + ": " + ec.message());
  return *der;
}

std::string format_huella(std::string_view der) {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  EVP_Digest(der.data(), der.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : digest) {
    if (!text.empty()) text += ':';
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
  }
  return text;
}

Result<std::string> generate_server_password() {
  std::array<unsigned char, 24> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
    return Error("the system's secure random source does not answer");
  std::string password;
  transfer::encode_hex_lower(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()), password);
  OPENSSL_cleanse(random.data(), random.size());
  return password;
}

Result<std::string> obtain_server_password() {
  auto stored = credentials::read_credential(credentials::kLocalServerPasswordEntry);
  if (!stored) return stored.error();
  if (*stored && !(*stored)->empty()) return **stored;
  auto made = generate_server_password();
  if (!made) return made.error();
  if (auto written = credentials::write_credential(credentials::kLocalServerPasswordEntry, *made); !written)
    return written.error();
  return *made;
}

}  // namespace nuvel::sync
