#pragma once
// The verifier a pinned client installs in each TLS context it makes.
#include <openssl/types.h>

#include "sync/pinning.h"

namespace nuvel::sync {

struct VerificadorHuella {
  Huella esperada;
};

// The server certificate of every handshake in `context` is then checked
// against `verifier` alone, which must outlive the context.
void install_verifier(SSL_CTX* context, const VerificadorHuella& verifier);

}  // namespace nuvel::sync
