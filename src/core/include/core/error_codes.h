#pragma once
// The upper-case error codes that the page and the sync-file merge recognise
// by their exact text, so they are answered as written and never wrapped in
// other words. They live here and nowhere else: the interface's own test of
// its error texts reads the string literals of this file, so write no other
// literal here.

namespace nuvel {

// The credential store: no keyring service on the session bus (no bus, or
// nobody there provides the Secret Service), so no password can be kept.
inline constexpr const char* kNoKeyringText = "SIN_LLAVERO";
// The keyring answers but is locked (its unlock prompt dismissed or not
// shown), so nothing can be kept or read there until the user unlocks it.
inline constexpr const char* kKeyringLockedText = "LLAVERO_BLOQUEADO";
// The keyring service answers but has no default keyring to keep a password
// in (none was ever made and no prompt could make one, as on a minimal
// desktop), so nothing can be kept until the user makes one.
inline constexpr const char* kKeyringNoDefaultText = "LLAVERO_SIN_PREDETERMINADO";

// Backups and their password envelope.
inline constexpr const char* kPasswordRequiredText = "SE_REQUIERE_CONTRASEÑA";
inline constexpr const char* kWrongPasswordText = "CONTRASEÑA_INCORRECTA";
// Merging a document made before rows carried identities.
inline constexpr const char* kBackupWithoutIdentityText = "RESPALDO_SIN_IDENTIDAD";
// An export written to the chosen file read back empty, twice.
inline constexpr const char* kExportCameOutEmptyText = "EXPORTACION_VACIA";

// A WebDAV address that breaks the address rule.
inline constexpr const char* kUrlEmptyText = "URL_VACIA";
inline constexpr const char* kUrlInvalidText = "URL_INVALIDA";
inline constexpr const char* kUrlNotHttpsText = "URL_NO_HTTPS";
inline constexpr const char* kUrlWithCredentialsText = "URL_CON_CREDENCIALES";
inline constexpr const char* kUrlWithParametersText = "URL_CON_PARAMETROS";

// The WebDAV client: its configuration, the transport and the server's answers.
inline constexpr const char* kWebdavNoCredentialsText = "WEBDAV_SIN_CREDENCIALES";
inline constexpr const char* kWebdavInvalidPinText = "WEBDAV_HUELLA_INVALIDA";
inline constexpr const char* kWebdavClientText = "WEBDAV_CLIENTE";
inline constexpr const char* kWebdavInvalidNameText = "WEBDAV_NOMBRE_INVALIDO";
inline constexpr const char* kWebdavNetworkText = "WEBDAV_RED";
inline constexpr const char* kWebdavResponseTooLargeText = "WEBDAV_RESPUESTA_ENORME";
inline constexpr const char* kWebdavResponseInvalidText = "WEBDAV_RESPUESTA_INVALIDA";
inline constexpr const char* kWebdavParentMissingText = "WEBDAV_RUTA_PADRE";
inline constexpr const char* kWebdavCredentialsText = "WEBDAV_CREDENCIALES";
inline constexpr const char* kWebdavNotFoundText = "WEBDAV_NO_ENCONTRADO";
inline constexpr const char* kWebdavNoSpaceText = "WEBDAV_SIN_ESPACIO";
inline constexpr const char* kWebdavRedirectText = "WEBDAV_REDIRECCION";
// Followed by any other HTTP status in decimal.
inline constexpr const char* kWebdavHttpPrefix = "WEBDAV_HTTP_";

// The local sync server and pairing with it.
inline constexpr const char* kServerStoppedText = "SERVIDOR_INACTIVO";
inline constexpr const char* kNoLocalAddressText = "SIN_IP_LOCAL";
inline constexpr const char* kInvalidPairingCodeText = "CODIGO_INVALIDO";

}  // namespace nuvel
